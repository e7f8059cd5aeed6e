/*
 * Turns the picture numbers found in text into image records kept in two tables, one read from an
 * ini file by Init, the other filled at run time. Size, draw and look-key requests all resolve
 * their number through Find, which yields nothing until Init has stored a shell. Init registers
 * with the shell and the engine last, once the ini table is complete. Exit unregisters from both
 * but keeps the tables.
 */
#include "ui/KInlinePicSink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"

void* g_pInlinePicSink = nullptr;

KInlinePicSink* InlinePicSink() { return static_cast<KInlinePicSink*>(g_pInlinePicSink); }

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
// "\spr\Ui\<chat>\<emotes>", the folder names in GBK.
const char kDefaultPath[] = "\\spr\\Ui\\\xC1\xC4\xCC\xEC\\\xB1\xED\xC7\xE9";

}  // namespace

void KInlinePicSink::Prepare(KImageDrawParam& record, const char* name) {
    InitImageDrawParam(record);
    record.flags = DRAW_FLAG_CENTRED;
    record.type = IMAGE_TYPE_SPRITE;
    std::snprintf(record.name, sizeof(record.name), "%s", name);
}

// The result points into a vector, so it must not be kept across Init or AddCustomPic, which may
// move the entries. An empty name marks a free custom slot: 4099 means index 3 and resolves only
// while that slot has a name.
KInlinePicSink::Pic* KInlinePicSink::Find(uint16_t number) {
    if (!m_pShell) return nullptr;
    if (number < kFirstCustom) return number < m_ChatPics.size() ? &m_ChatPics[number] : nullptr;
    const size_t index = number - kFirstCustom;
    if (index >= m_CustomPics.size() || !m_CustomPics[index].record.name[0]) return nullptr;
    return &m_CustomPics[index];
}

const KImageDrawParam* KInlinePicSink::FindPic(uint16_t number) const {
    Pic* pic = const_cast<KInlinePicSink*>(this)->Find(number);
    return pic ? &pic->record : nullptr;
}

HRESULT KInlinePicSink::GetPicSize(uint16_t number, int* width, int* height) {
    const Pic* pic = Find(number);
    if (!pic) return kFail;
    if (width) *width = pic->info.width;
    if (height) *height = pic->info.height;
    return kOk;
}

HRESULT KInlinePicSink::DrawPic(uint16_t number, int x, int y) {
    Pic* pic = Find(number);
    if (!pic) return kFail;
    pic->record.x = x;
    pic->record.y = y;
    pic->record.z = REPRESENT_SCREEN_Z;
    KDrawImage image = pic->record;
    m_pShell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 1);
    // The frame steps on the UI clock, however often the picture is drawn.
    AdvanceImageFrame(pic->record);
    return kOk;
}

uint32_t KInlinePicSink::NextKey() {
    // Zero is left out, even after the counter wraps, because PicLookKey returns 0 for "no key".
    if (m_uNextKey == 0) m_uNextKey = 1;
    return m_uNextKey++;
}

uint32_t KInlinePicSink::PicLookKey(uint16_t number) {
    // One frame, known once the picture was drawn: its look stays.
    const Pic* pic = Find(number);
    return pic && pic->record.frameCount == 1 ? pic->key : 0;
}

HRESULT KInlinePicSink::AddCustomPic(uint16_t* number, const char* imageName) {
    if (number) *number = kNone;
    if (!number || !imageName || !imageName[0] || !m_pShell) return kFail;
    Pic pic{};
    Prepare(pic.record, imageName);
    if (!m_pShell->GetImageInfo(pic.record.name, &pic.info, IMAGE_TYPE_SPRITE)) return kFail;
    // A number given again shows another picture: another key.
    pic.key = NextKey();
    // The first freed slot is taken before the table grows: with slots 0 and 2 in use the new
    // picture gets slot 1, number 4097.
    size_t index = 0;
    while (index < m_CustomPics.size() && m_CustomPics[index].record.name[0]) ++index;
    // Numbers stop below 0xFFFF, which means "none".
    if (index >= static_cast<size_t>(kNone - kFirstCustom)) return kFail;
    if (index < m_CustomPics.size()) m_CustomPics[index] = pic;
    else m_CustomPics.push_back(pic);
    *number = static_cast<uint16_t>(kFirstCustom + index);
    return kOk;
}

HRESULT KInlinePicSink::RemoveCustomPic(uint16_t number) {
    if (number < kFirstCustom) return kFail;
    const size_t index = number - kFirstCustom;
    if (index >= m_CustomPics.size() || !m_CustomPics[index].record.name[0]) return kFail;
    // The slot stays in the vector, so the other custom numbers keep their meaning and
    // GetCustomPicCount still counts it.
    m_CustomPics[index].record.name[0] = 0;
    return kOk;
}

int KInlinePicSink::Init(iRepresentShell* shell) {
    m_pShell = shell;
    if (!shell) return 0;
    KHeldIni ini(g_OpenIniFile("\\Ui\\ChatPics.ini"));
    if (!ini) return 0;
    char path[32] = {};
    if (!ini->GetString("Main", "Path", kDefaultPath, path, sizeof(path)))
        std::snprintf(path, sizeof(path), "%s", kDefaultPath);
    int count = 0;
    ini->GetInteger("Main", "Count", 0, &count);
    // The cap equals kFirstCustom, so listed numbers cannot run into the custom range.
    if (count > kMaxChatPics) count = kMaxChatPics;
    m_ChatPics.clear();
    for (int n = 0; n < count; ++n) {
        char file[32] = {};
        const std::string key = std::to_string(n);
        // Pictures are numbered densely: the first missing (or too long)
        // key ends the list.
        if (!ini->GetString("Main", key.c_str(), "", file, sizeof(file))) break;
        Pic pic{};
        Prepare(pic.record, (std::string(path) + "\\" + file).c_str());
        // A picture whose image can't be queried still takes its place with blank info; skipping
        // it would shift the numbers of those after it.
        if (!shell->GetImageInfo(pic.record.name, &pic.info, IMAGE_TYPE_SPRITE)) pic.info = KImageInfo{};
        pic.key = NextKey();
        m_ChatPics.push_back(pic);
    }
    int result = 0;
    // The engine is advised only if the shell accepted the sink.
    if (shell->SetInlinePicSink(this) >= 0) result = AdviseEngine(this) >= 0 ? 1 : 0;
    return result;
}

int KInlinePicSink::Exit() {
    if (m_pShell) m_pShell->RemoveInlinePicSink(this);
    UnAdviseEngine(this);
    return 1;
}
