// Random path-map and little-map files.  An input whose first byte is even
// is a path-map file: it goes through the reader and a few searches between
// points the data chooses, with waypoints and paths read back.  An odd first
// byte is followed by a 16-bit length, the map's settings text of that
// length, and the little map's picture file: the little map loads them,
// follows a few focus points, and paints with its dots.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "map/KPathMap.h"
#include "platform/ScratchFolder.h"
#include "represent/iRepresentShell.h"
#include "scene/KSceneMiniMap.h"

namespace {

// The byte index wraps round the input, so short inputs reuse bytes instead of running out. The
// result lies in 0 to range - 1, or is 0 for empty data or a range that isn't positive. A byte of
// 10 with range 900 gives 1310 % 900 = 410.
int Pick(const uint8_t* data, size_t size, size_t at, int range) {
    if (range <= 0 || size == 0) return 0;
    return static_cast<int>(data[at % size]) * 131 % range;
}

// The map is static, so each load after the first acts on an object that an earlier input has
// already used.
void PathFile(const uint8_t* data, size_t size) {
    static KPathMap map;
    if (!map.LoadFromBytes(data, size, 1)) return;
    const int w = map.Width(), h = map.Height();
    // Origins and picks count cells of 32 units. Picks stay below the width and height, so both
    // ends of a search start inside the map's own extent.
    const int ox = map.OriginX() * 32, oy = map.OriginY() * 32;
    for (size_t i = 0; i < 4; ++i) {
        // Each round uses four bytes, 0 to 15 over the four rounds. With a single byte of data all
        // picks read that byte, so start and end coincide.
        const int x0 = ox + Pick(data, size, i * 4, w) * 32, y0 = oy + Pick(data, size, i * 4 + 1, h) * 32;
        const int x1 = ox + Pick(data, size, i * 4 + 2, w) * 32, y1 = oy + Pick(data, size, i * 4 + 3, h) * 32;
        // The last argument alternates between 0 and 1; a failed search leaves nothing to read
        // back.
        if (!map.FindPath(x0, y0, x1, y1, static_cast<int>(i & 1))) continue;
        int wx, wy, cx, cy;
        map.GetWaypoint(x0, y0, &wx, &wy, 2);
        map.MapToCell(x0, y0, &cx, &cy);
        map.GetPath(cx, cy);
    }
}

// Images that lock into plain buffers; everything else draws nothing.
class Shell final : public iRepresentShell {
public:
    // Keyed by image name. The shell is static where it is used, so pixels drawn for one input are
    // still there for the next.
    std::map<std::string, std::vector<uint16_t>> bits;
    void Release() override {}
    bool Initialize(int, int, int, int) override { return true; }
    bool ResetDevice(int, int, int, int) override { return true; }
    bool LoadFont(const char*, int, int) override { return true; }
    void DrawPlainText(int, const char*, int, int, int, uint32_t, int, int, uint32_t) override {}
    int DrawRichText(int, KRichTextParam*, const char*, int, int) override { return 0; }
    int HitTestRichText(int, int, int, KRichTextParam*, const char*, int, int) override { return 0; }
    void UnloadFont(int) override {}
    uint32_t CreateImage(const char*, int, int, int) override { return 1; }
    void DestroyImage(const char*) override {}
    void DestroyAllImages() override {}
    void* LockImageBits(const char* name, KImageBitsInfo* out) override {
        auto& b = bits[name];
        // The size is the same on every lock, so only a name's first lock allocates, zero-filled,
        // and pointers handed out earlier stay valid. The 256 below is the row length in bytes:
        // 128 pixels of 2 bytes.
        b.resize(128 * 128);
        *out = {128, 128, 256, 2, b.data()};
        return b.data();
    }
    void UnlockImageBits(const char*, int) override {}
    bool GetImageInfo(const char*, KImageInfo*, int) override { return false; }
    bool GetImageFrameInfo(const char*, int, int*, int*, int) override { return false; }
    int GetPixelAlpha(const char*, int, int, int, int) override { return 0; }
    void SetImagePurgeLimits(int, int) override {}
    int QueryImageStore(int, int, int) override { return 0; }
    void DrawBatch(int, void*, int, int) override {}
    void DrawBatchOnImage(int, KDrawImage*, int, const char*, uint32_t, int16_t*) override {}
    void ClearImage(const char*, uint32_t, int32_t) override {}
    void SetCamera(int, int, int) override {}
    bool CopyScreenToImage(const char*, int, int, int, int, int, int) override { return false; }
    bool BeginFrame(int, uint32_t) override { return true; }
    void EndFrame() override {}
    void ScreenToWorld(int*, int*, int) override {}
    void NotifyScenePosition(int, int, intptr_t) override {}
    void ReservedHook27(int, int) override {}
    int SetInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    int RemoveInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    bool SaveScreenshot(const char*, int, uint32_t) override { return false; }
    void ReservedHook31(int) override {}
    int QueryOption(int, int) override { return 0; }
};

class SomeDots final : public KMiniMapWorld {
public:
    bool ClientExists() override { return true; }
    bool ClientPixel(int* x, int* y, int* dir) override {
        *x = *y = 100;
        *dir = 70;
        return true;
    }
    void Dots(std::vector<KMiniMapDot>* out, bool* inTeam) override {
        *inTeam = true;
        // A row of dots from x 90 to 139, just above the client's point at 100, 100. The class
        // runs from -1 to 7 and starts over every nine dots, and odd dots are teammates.
        for (int i = 0; i < 50; ++i) {
            KMiniMapDot d;
            d.x = 90 + i;
            d.y = 95;
            d.cls = i % 9 - 1;
            d.teammate = i & 1;
            out->push_back(d);
        }
    }
};

// Opening with "wb" empties the file even when size is 0, so nothing of the previous input's file
// remains.
void Write(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

void MiniMapFiles(const uint8_t* data, size_t size) {
    static plat::ScratchFolder root("minimap-fuzz");
    // Runs once, after the folder above is constructed; if the directory can't be made, every
    // input returns early.
    static const bool made = [] {
        g_SetRootPath(root.Path().c_str());
        std::error_code ec;
        std::filesystem::create_directories(root.Path() + "/maps", ec);
        return !ec;
    }();
    if (!made || size < 2) return;
    // The length is little-endian and capped at what follows it: bytes 16, 0 in a 10-byte input
    // give 8, leaving an empty picture file. The size check above keeps size - 2 from wrapping.
    const size_t settings = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    Write(root.Path() + "/maps/f.wor", data + 2, settings);
    Write(root.Path() + "/maps/f24.jpg", data + 2 + settings, size - 2 - settings);
    IIniFile* ini = g_OpenIniFile("\\maps\\f.wor");
    if (!ini) return;
    // Static, so both outlive the local little map that is given their addresses.
    static Shell shell;
    static SomeDots dots;
    KSceneMiniMap mm;
    mm.SetWorld(&dots);
    mm.LoadMap(&shell, ini, "\\maps\\f");
    ini->Release();
    mm.SetShowFlags(&shell, 7);
    // Sizes run from -50 to 849, so zero and negative ones occur too.
    mm.SetSize(&shell, Pick(data, size, 3, 900) - 50, Pick(data, size, 4, 900) - 50);
    for (int i = 0; i < 4; ++i) {
        // A pick is at most 255 * 131 = 33405, far below the range, so x runs from -524288 to
        // 711697 and y from 0 to 1770465.
        mm.SetFocus(&shell, Pick(data, size, 5 + i, 1 << 20) * 37 - (1 << 19), Pick(data, size, 9 + i, 1 << 20) * 53);
        mm.Paint(&shell, 5, 5, true);
    }
    int l, t, r, b;
    mm.GetPictureRect(&l, &t, &r, &b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The selecting byte is dropped first, so either function may get an empty input.
    if (data[0] & 1) MiniMapFiles(data + 1, size - 1);
    else PathFile(data + 1, size - 1);
    return 0;
}
