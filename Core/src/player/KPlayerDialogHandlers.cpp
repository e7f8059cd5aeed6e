// The server's UI messages and notices, and the user's answers to them.
#include <cstring>

#include "core/CoreIds.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldRegistrations.h"
#include "engine/KDebug.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "protocol/S2CDispatch.h"

namespace {

KPlayer& Me() { return g_Player[1]; }

// S2C_SCRIPT_DIALOG: the UI message record; a data length that claims more
// than the message holds drops it.
void OnScriptDialog(plat::ByteReader& msg) {
    KUiMessage m;
    if (!g_ParseUiMessage(msg.data(), msg.size(), m)) {
        g_DebugLog("UI message dropped: its data length runs past the message");
        return;
    }
    g_OnServerUiMessage(Me(), m);
}

// S2C_NOTICE: the notice record, checked the same way.
void OnNotice(plat::ByteReader& msg) { Me().m_cNotice.OnServerRequest(msg.data(), msg.size()); }

// The answer record {0, 0, value, text}.
int Answer(int kind, int value, const char* text) {
    uint8_t record[UI_ANSWER_SIZE] = {};
    plat::StoreLE32(record + 9, static_cast<uint32_t>(value));
    if (text) {
        const size_t n = strnlen(text, UI_ANSWER_SIZE - 13 - 1);
        std::memcpy(record + 13, text, n);
    }
    return Me().SendUiAnswer(record, kind);
}

bool ScriptDialogWaits() { return g_UiPending.dialog || g_UiPending.textInput || g_UiPending.wheel || Me().m_nDialogPending; }

int MessageBoxAnswer(int, int) { return Answer(3, 0, nullptr); }
int DialogAnswer(int, int choice) { return ScriptDialogWaits() ? Answer(0, choice, nullptr) : 1; }
int InputString(const char* text, int value) {
    return ScriptDialogWaits() ? Answer(16, value, text) : 1;
}
int WheelAnswer(int, int value) {
    if (ScriptDialogWaits()) Answer(17, value, nullptr);
    return 1;
}


}  // namespace

void RegisterDialogShellRows() {
    RegisterShellRow<ShellRow::Action::MsgBoxAnswer, MessageBoxAnswer>();
    RegisterShellRow<ShellRow::Action::DialogAnswer, DialogAnswer>();
    RegisterShellRow<ShellRow::Action::InputString, InputString>();
    RegisterShellRow<ShellRow::Action::RollingWheelAnswer, WheelAnswer>();
}

void RegisterPlayerDialogHandlers() {
    RegisterS2CHandler(S2C_SCRIPT_DIALOG, 16, OnScriptDialog);
    RegisterS2CHandler(S2C_NOTICE, 13, OnNotice);
}
