// An iRepresentShell that records what the world library asks of it: every
// draw batch (its records copied), frames begun and ended, and the other
// calls by name.  Image information is answered from `images`.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "represent/iRepresentShell.h"

class RecordingRepresentShell : public iRepresentShell {
public:
    struct Batch {
        int kind = 0;
        int count = 0;
        int singlePlane = 0;
        std::vector<uint8_t> records;  // count records of the kind's size

        // Record i reinterpreted as T (copied out).
        template <typename T>
        T Record(int i) const {
            T out{};
            const size_t size = records.size() / (count > 0 ? static_cast<size_t>(count) : 1);
            if (i >= 0 && i < count && sizeof(T) <= size) std::memcpy(&out, records.data() + size * i, sizeof(T));
            return out;
        }
    };
    struct Call {
        std::string op;
        std::vector<intptr_t> args;
        std::string text;
    };

    // The record size of a DrawBatch kind (0 for an unknown kind).
    static size_t RecordSize(int kind);

    void Release() override { calls.push_back({"Release", {}, {}}); }
    bool Initialize(int w, int h, int fs, int version) override;
    bool ResetDevice(int w, int h, int fs, int version) override;
    bool LoadFont(const char* file, int unused, int fontId) override;
    void DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color, int lineWidth, int z,
                       uint32_t borderColor) override;
    int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) override;
    int HitTestRichText(int x, int y, int fontId, KRichTextParam* param, const char* text, int length,
                        int lineWidth) override;
    void UnloadFont(int fontId) override;
    uint32_t CreateImage(const char* name, int width, int height, int type) override;
    void DestroyImage(const char* name) override;
    void DestroyAllImages() override;
    void* LockImageBits(const char* name, KImageBitsInfo* out) override;
    void UnlockImageBits(const char* name, int unused) override;
    bool GetImageInfo(const char* name, KImageInfo* out, int type) override;
    bool GetImageFrameInfo(const char* name, int frame, int* offset, int* size, int type) override;
    int GetPixelAlpha(const char* name, int frame, int x, int y, int type) override;
    void SetImagePurgeLimits(int entryThreshold, int fetchInterval) override;
    int QueryImageStore(int a, int b, int c) override;
    void DrawBatch(int count, void* records, int kind, int singlePlane) override;
    void DrawBatchOnImage(int count, KDrawImage* records, int kind, const char* target, uint32_t targetId,
                          int16_t* targetPos) override;
    void ClearImage(const char* name, uint32_t idHint, int32_t posHint) override;
    void SetCamera(int x, int y, int z) override;
    bool CopyScreenToImage(const char* name, int srcX, int srcY, int dstX, int dstY, int width, int height) override;
    bool BeginFrame(int clear, uint32_t rgb) override;
    void EndFrame() override;
    void ScreenToWorld(int* x, int* y, int z) override;
    void NotifyScenePosition(int a, int b, intptr_t c) override;
    void ReservedHook27(int a, int b) override;
    int SetInlinePicSink(IInlinePicEngineSink* sink) override;
    int RemoveInlinePicSink(IInlinePicEngineSink* sink) override;
    bool SaveScreenshot(const char* path, int asJpeg, uint32_t quality) override;
    void ReservedHook31(int a) override;
    int QueryOption(int a, int b) override;

    // Calls with this op name.
    std::vector<Call> CallsOf(const std::string& op) const;
    void Clear() {
        batches.clear();
        calls.clear();
        framesBegun = framesEnded = 0;
    }

    std::vector<Batch> batches;
    std::vector<Call> calls;
    // Answers of GetImageInfo by name; GetImageFrameInfo gives every frame
    // of a listed image its whole size at offset (0, 0).
    std::map<std::string, KImageInfo> images;
    // When set, DrawBatch writes into the caller's image records (after
    // recording them) an id of the record's name (ImageIdOf) and position 5,
    // as the presentation shell hands back its store's id and position.
    bool fillImageIds = false;
    static uint32_t ImageIdOf(const char* name);
    bool beginFrameResult = true;
    int framesBegun = 0;
    int framesEnded = 0;
};
