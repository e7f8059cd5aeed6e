/*
 * Carries the application's user-interface calls to the global life-cycle functions, the UI
 * context and the window-opener table. The add-in server follows the same life cycle: it starts
 * once the interface is up, is polled before every pulse, gets a new budget after every paint and
 * stops after the interface has gone. Login-stage windows are reached through optional entries of
 * the opener table, so a call whose entry is unset does nothing or answers false; only the yes/no
 * question has a substitute.
 */
#include "services/KGameUiHooks.h"

#include "context/KState.h"
#include "engine/KIniFile.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "services/KAddinServer.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/KUiSysMsg.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "ui/KInlinePicSink.h"
#include "ui/UiClock.h"
#include "ui/WndMessage.h"

namespace {
KUiWindowOpeners& Openers() { return App().WindowOpeners(); }
}  // namespace

// Built on the first call; later calls return the same object.
KGameUiHooks& GameUiHooks() {
    static KGameUiHooks s_Hooks;
    return s_Hooks;
}

int KGameUiHooks::UiInit() {
    // The leading :: is needed here and in the calls below: without it the name would find this
    // method again and recurse without end.
    const int result = ::UiInit();
    // A zero result means the interface did not come up, and the add-in server is then left
    // stopped.
    if (result) AddinServer().Start();
    return result;
}
int KGameUiHooks::UiStart() { return ::UiStart(); }
void KGameUiHooks::UiSetScreenSize(int width, int height) { ::UiSetScreenSize(width, height); }
void KGameUiHooks::UiUpdateCurrentTime() { ::UiUpdateCurrentTime(); }
void KGameUiHooks::UiPulse() {
    // Polled first, so that whatever the add-ins bring about is already in place when the windows
    // take their pulse in the same round.
    AddinServer().Poll();
    ::UiPulse();
}
void KGameUiHooks::UiPaint(int frame) {
    ::UiPaint(frame);
    // The script work until the next paint draws on a new frame's budget.
    AddinServer().BeginFrame();
}
void KGameUiHooks::UiProcessInput(UINT message, WPARAM wParam, LPARAM lParam) {
    ::UiProcessInput(message, wParam, lParam);
}
void KGameUiHooks::UiEnterGame() { ::UiEnterGame(); }
void KGameUiHooks::UiExitGame() { ::UiExitGame(); }
// Takes things down in the reverse of UiInit's order of success: the windows go while the server
// still runs, then the server stops, whatever the result was.
int KGameUiHooks::UiExit() {
    const int result = ::UiExit();
    AddinServer().Stop();
    return result;
}
void KGameUiHooks::UiDeletePortrait() { ::UiDeletePortrait(); }
IClientCallback* KGameUiHooks::GetClientCallback() { return &ClientCallback(); }

// The caller owns the result and sees it only as a plain pointer. It has to come back through
// DestroyInlinePicSink, which knows the real type.
void* KGameUiHooks::CreateInlinePicSink(iRepresentShell* shell) {
    // Without "\Ui\ChatPics.ini" the sink stays unregistered but still
    // takes the windows' run-time pictures.
    auto* sink = new KInlinePicSink;
    sink->Init(shell);
    return sink;
}

void KGameUiHooks::DestroyInlinePicSink(void* sink) {
    // The cast holds only for a pointer that CreateInlinePicSink returned. Null is accepted and
    // ignored, and Exit must run before the delete.
    auto* s = static_cast<KInlinePicSink*>(sink);
    if (!s) return;
    s->Exit();
    delete s;
}

bool KGameUiHooks::OpenEscapeMenu() { return UiOpen<UiWindowId::KUiESCDlg>() != 0; }
// The question is the system's own box unless a window module offers one.
int KGameUiHooks::AskYesNo(const char* text, const char* caption, const char* yes, const char* no) {
    // An opener gets the strings as they came, in the game's encoding; only the system box below
    // needs them converted.
    if (Openers().AskYesNo) return Openers().AskYesNo(text, caption, yes, no);
    // Null becomes an empty string, so a missing caption or button text still converts.
    auto utf8 = [](const char* s) { return plat::GameToUtf8(s ? s : "", plat::CodePage::Tcvn3); };
    // The platform call wants the caption before the text, the other way round from this method.
    return plat::AskYesNoIfShown(utf8(caption), utf8(text), utf8(yes), utf8(no));
}

bool KGameUiHooks::AskQuitInGame(const char* text, const char* yes, const char* no) {
    // False means either that the player declined or that no module offers the question.
    return Openers().AskQuitInGame && Openers().AskQuitInGame(text, yes, no);
}
void KGameUiHooks::OpenStartScreen() {
    if (Openers().OpenStartScreen) Openers().OpenStartScreen();
}
void KGameUiHooks::OpenServerSelection() {
    if (Openers().OpenServerSelection) Openers().OpenServerSelection();
}
void KGameUiHooks::CloseLoginMenu() {
    if (Openers().CloseLoginMenu) Openers().CloseLoginMenu();
}
void KGameUiHooks::OpenLoginMenu() {
    if (Openers().OpenLoginMenu) Openers().OpenLoginMenu();
}
void KGameUiHooks::LeaveCharacterSelection() {
    if (Openers().LeaveCharacterSelection) Openers().LeaveCharacterSelection();
}
void KGameUiHooks::OpenCharacterSelection(int roleCount) {
    if (Openers().OpenCharacterSelection) Openers().OpenCharacterSelection(roleCount);
}
void KGameUiHooks::ShowConnectInfo(int message, int followUp, int roleIndex) {
    if (Openers().ShowConnectInfo) Openers().ShowConnectInfo(message, followUp, roleIndex);
}
void KGameUiHooks::HideServerSelection() {
    if (Openers().HideServerSelection) Openers().HideServerSelection();
}
void KGameUiHooks::ShowDisconnect(bool kicked) {
    if (Openers().ShowDisconnect) Openers().ShowDisconnect(kicked);
}
bool KGameUiHooks::IsDisconnectOpen() { return Openers().IsDisconnectOpen ? Openers().IsDisconnectOpen() : false; }
void KGameUiHooks::CloseWindowsOnTimeout(int state) {
    if (Openers().CloseWindowsOnTimeout) Openers().CloseWindowsOnTimeout(state);
}
bool KGameUiHooks::AddSystemMessage(const char* text) { return UiShowSystemMessage(text); }

IIniFile* KGameUiHooks::GetSettingIni() { return App().UiContext().GetSettingIni(); }
IIniFile* KGameUiHooks::GetCommonIni() { return App().UiContext().GetCommonIni(); }
void KGameUiHooks::SaveCommonIni() {
    // Writes the file but keeps it open, so pointers obtained from GetCommonIni stay valid.
    if (IIniFile* common = App().UiContext().GetCommonIni()) SavePrivateIni(common, USER_COMMON_INI);
}
void KGameUiHooks::SavePlayerUiConfig() { App().UiContext().SavePlayerUiConfig(); }
void KGameUiHooks::SetPlayerFolder(const char* account, const char* roleName) {
    App().UiContext().SetPlayerFolder(account, roleName);
}
void KGameUiHooks::CreateUserFolder() { App().UiContext().CreateUserFolder(); }
void KGameUiHooks::DeletePlayerFolder() { App().UiContext().DeletePlayerFolder(); }
// Closes the common settings without writing them: changes made since the last SaveCommonIni are
// dropped. The context's files go first, then those of the base class.
void KGameUiHooks::ReleaseFiles() {
    App().UiContext().CloseSettingIni();
    App().UiContext().CloseCommonIni(false);
    KUiHooks::ReleaseFiles();
}
