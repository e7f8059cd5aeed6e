/*
 * Asks the player for a new guild's name, checks it and passes it to the world library. OpenWindow
 * puts the server's text in the list and then calls Show, which empties the input and takes focus
 * and modality. OnDone runs GuildNameProblem: a refusal goes to the error line and leaves the
 * sheet open, while an accepted name is sent and the sheet closes.
 */
#include "windows/guild/KUiGuildCreateSheet.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"

namespace {

// "Tên lãnh địa Không được có khoảng trắng, kí tự đặc biệt."
const char* const kBadChars = "T\xAAn l\xB7nh \xAE\xDE" "a Kh\xABng \xAE\xAD\xEE" "c c\xE3 kho\xB6ng tr\xBEng, k\xDD t\xF9 \xAE\xC6" "c bi\xD6t.";
// "Tên lãnh địa phải từ 6 đến 16 ký tự."
const char* const kBadLength = "T\xAAn l\xB7nh \xAE\xDE" "a ph\xB6i t\xF5 6 \xAE\xD5n 16 k\xFD t\xF9.";
// "Tên lãnh địa chứa từ ngữ không thích hợp."
const char* const kRejected = "T\xAAn l\xB7nh \xAE\xDE" "a ch\xF8" "a t\xF5 ng\xF7 kh\xABng th\xDD" "ch h\xEEp.";

// Takes an unsigned byte so that bytes from 0x80 up compare as positive numbers. A space or
// punctuation mark is refused, and a byte above 0x80 depends on IsSpecialAllowChar.
bool NameByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0x80 ||
           (c > 0x80 && IsSpecialAllowChar(c));
}

}  // namespace

// The first failing check decides the text, so characters come before length: "ab c" is reported
// for its space, not for its 4 bytes.
const char* GuildNameProblem(const char* name, const char* withoutName) {
    if (!name || !name[0] || !App().HasCore()) return withoutName;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i)
        if (!NameByte(static_cast<unsigned char>(name[i]))) return kBadChars;
    // The loop may have let a high byte through, but the last byte may not be above 0x80; a final
    // 0x80 itself passes. The empty name was returned earlier, so length - 1 cannot wrap.
    if (static_cast<unsigned char>(name[length - 1]) > 0x80) return kBadChars;
    if (length < 6 || length > 16) return kBadLength;
    if (!App().ChatFilter().CheckText(name)) return kRejected;
    return nullptr;
}

const KUiControlTable<KUiGuildCreateSheet> KUiGuildCreateSheet::kControls = {
    {"ListInfo", UI_MEMBER(KUiGuildCreateSheet, m_Info), "KWndMessageListBox"},
    {"ErrorBox", UI_MEMBER(KUiGuildCreateSheet, m_Error), "KWndText80"},
    {"Input", UI_MEMBER(KUiGuildCreateSheet, m_Input), "KWndEdit32"},
    {"BtnDone", UI_MEMBER(KUiGuildCreateSheet, m_Done), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiGuildCreateSheet, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiGuildCreateSheet, m_Close), "KWndButton"},
};
const KUiHandlerTable<KUiGuildCreateSheet> KUiGuildCreateSheet::kHandlers = {
    {UI_MEMBER(KUiGuildCreateSheet, m_Done), WND_NOTIFY_CLICK, &KUiGuildCreateSheet::OnDone},
    {UI_MEMBER(KUiGuildCreateSheet, m_Cancel), WND_NOTIFY_CLICK, &KUiGuildCreateSheet::OnCancel},
    {UI_MEMBER(KUiGuildCreateSheet, m_Close), WND_NOTIFY_CLICK, &KUiGuildCreateSheet::OnCancel},
};

KUiGuildCreateSheet::~KUiGuildCreateSheet() { WndRoot_RemoveModal(this); }

void KUiGuildCreateSheet::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("ErrorBox", "WithoutName", "", m_WithoutName, sizeof m_WithoutName);
}

KUiGuildCreateSheet* KUiGuildCreateSheet::OpenWindow(const char* text) {
    KUiGuildCreateSheet* sheet = Create();
    if (!sheet) return nullptr;
    if (text && text[0]) {
        std::string encoded(text, strnlen(text, 512));
        // The text is encoded in place and cut to the returned length; a negative result counts as
        // 0 and adds no message.
        encoded.resize(static_cast<size_t>(std::max(TEncodeText(encoded.data(), static_cast<int>(encoded.size())), 0)));
        if (!encoded.empty()) sheet->m_Info.AddOneMessage(encoded.data(), static_cast<int>(encoded.size()));
        // The newest lines stay in view.
        const int lines = sheet->m_Info.GetLinesBefore(sheet->m_Info.GetCount());
        // With 30 lines and 10 visible the top becomes 20; when everything fits the result is 0 or
        // less and the view stays.
        const int top = lines - sheet->m_Info.GetVisibleLines();
        if (top > 0) sheet->m_Info.SetTopLine(top);
    }
    PlayUiSound(0);
    sheet->BringToTop();
    sheet->Show();
    return sheet;
}

int KUiGuildCreateSheet::OpenWith(const char* text) {
    return OpenWindow(text) ? 1 : 0;
}

void KUiGuildCreateSheet::Show() {
    m_Input.ClearText();
    m_Error.SetText("");
    KWndImage::Show();
    WndRoot_SetFocus(&m_Input, 0);
    WndRoot_SetModal(this);
}

void KUiGuildCreateSheet::Hide() {
    // Focus is dropped only when the input holds it, so another control's focus is left alone.
    if (WndRoot_GetFocus() == &m_Input) WndRoot_SetFocus(nullptr, 0);
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiGuildCreateSheet::OnDone() {
    char name[kNameBytes + 1] = {};
    m_Input.GetText(name, kNameBytes);
    name[kNameBytes] = '\0';
    if (const char* problem = GuildNameProblem(name, m_WithoutName)) {
        m_Error.SetText(problem);
        return;
    }
    CoreGuild::Create(App().Core(), name, 1);
    CloseWindow(true);
}

int KUiGuildCreateSheet::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiGuildCreateSheet)
