#include "windows/dialogs/KReviveWnd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "ui/WndMessage.h"
#include "windows/dialogs/KUiMsgBox.h"

namespace {

// The dialog's text with the task value put in for its (at most two)
// integer places.  The text comes from a data file, so it is never used as a
// format: only "%d" (and "%i") are replaced, "%%" becomes "%", and any
// other '%' is kept as it stands.
std::string FillValue(const char* format, int value) {
    std::string out;
    const std::string number = std::to_string(value);
    int placed = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out.push_back('%');
            ++p;
        } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 'i') && placed < 2) {
            out += number;
            ++placed;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

}  // namespace

const KUiControlTable<KReviveWnd> KReviveWnd::kControls = {};
const KUiHandlerTable<KReviveWnd> KReviveWnd::kHandlers = {};
const KUiOperationTable KReviveWnd::kOperations = {
    UiOpEntry<UIOP(KReviveWnd, AutoLocalRevive)>([] {
        AutoLocalRevive();
        return 1;
    }),
};

void KReviveWnd::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("Main", "Msg", "", m_szMessage, sizeof m_szMessage);
    static const char* const kKeys[3] = {"FirstBtn", "SecondBtn", "ThirdBtn"};
    for (int i = 0; i < 3; ++i) ini.GetString("Main", kKeys[i], "", m_szButtons[i], sizeof m_szButtons[i]);
}

int KReviveWnd::OpenWith() {
    KReviveWnd* window = Create();
    if (!window) return 0;
    WndRoot_AddWindow(window, kLayer);
    window->m_bOpen = true;
    window->Show();
    return 1;
}

void KReviveWnd::CloseWindow(bool destroy) {
    if (KReviveWnd* window = Existing()) {
        window->m_bOpen = false;
        // The choice goes with the dialog: left up, the box would ask a
        // living character how to come back and hold every click on the
        // world.  A box that asks another question stays.
        if (KUiInformation* box = KUiInformation::Existing(); box && box->AnswerTarget() == window) box->Close();
    }
    KUiSingleton<KReviveWnd>::CloseWindow(destroy);
}

int KReviveWnd::ChooseRevive(int choice) {
    if (!App().HasCore() || !CoreAction::Revive(App().Core(), 0, choice)) return 0;
    CloseWindow(false);
    return choice == 2 ? 1 : 0;
}

void KReviveWnd::AutoLocalRevive() {
    if (GetIfVisible()) ChooseRevive(2);
}

// The box is shared: while it asks another question (the quit question, a
// notice) or another modal window is up (the game menu), the choice waits
// and comes back once they are gone.  Taking the box over them every frame
// would leave a dead character's player no way out of the game.
void KReviveWnd::Pulse() {
    if (!App().HasCore() || !m_bOpen) return;
    KUiInformation* box = KUiInformation::Existing();
    const bool shown = box && box->IsVisible();
    const bool ours = shown && box->AnswerTarget() == this;
    if (shown && !ours) return;
    if (KWndWindow* modal = WndRoot_GetModal(0); modal && modal != box) return;
    const int value = CoreQuery::TaskTemp1(App().Core(), 0, 0);
    char text[512] = {};
    const std::string filled = FillValue(m_szMessage, value);
    const size_t size = std::min(filled.size(), sizeof text - 1);
    std::memcpy(text, filled.data(), size);
    const int length = TEncodeText(text, static_cast<int>(size));
    // Shown already: asked again only when the value in the text changed.
    if (ours && box->GetTextLength() == length && box->GetText() &&
        std::memcmp(box->GetText(), text, static_cast<size_t>(length)) == 0)
        return;
    const char* labels[3] = {m_szButtons[0], m_szButtons[1], m_szButtons[2]};
    if (!box) box = KUiInformation::Create();
    if (box) box->ShowMessage(text, this, labels, 0, length);
}

int KReviveWnd::WndProc(uint32_t uMsg, WPARAM, LPARAM nParam) {
    if (uMsg == WND_MSG_ESCAPE) {
        // Esc on the choice does what it does for a living character (the
        // game menu, as the folder binds it); the choice steps aside for it.
        CloseInformation();
        if (g_UiServices.executeHotKey) g_UiServices.executeHotKey(VK_ESCAPE, UiSystem()->KeyModifiers());
        return 1;
    }
    if (uMsg != WND_NOTIFY_RESULT) return 0;
    ChooseRevive(nParam == 1 || nParam == 2 ? static_cast<int>(nParam) : 0);
    return 1;
}

UI_DEFINE_WINDOW(KReviveWnd)
