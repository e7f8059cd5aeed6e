/*
 * Turns the world library's notifications into calls on the game's windows, and keeps the
 * blacklist of player names. OnCoreNotify takes an id with two words, the dispatcher picks the
 * member function, and that function updates, opens or closes windows through the UiCall and
 * UiOpen families. Chat and friend events also consult the blacklist, held by name in BlackMap.
 * Blacklist_Add and Blacklist_Remove change the map first and then tell the chat centre, while
 * BlacklistNotify brings changes to the blacklist unit back into the map. Blacklist_Init empties
 * the map, so it has to run before names are loaded.
 */
#include "services/KClientCallback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "net/KLogin.h"
#include "net/KNetConnectAgent.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiScriptText.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "services/KChatRecords.h"
#include "services/KUiSysMsg.h"

// "Sá» Äen" in TCVN3.
const char* const BLACKLIST_UNIT = "S\xE6 \xAE" "en";

namespace {

using P = intptr_t;

// Texts reach the windows as pointers: a text parameter must be a non-null
// pointer; a length must be within the bounds windows accept.
constexpr int kMaxTextLength = 1536;

// Maps a player's name to the blacklist group it sits in; an empty group is allowed. It is created
// on first use, and its sorted order is the order in which Blacklist_Save writes the names.
std::map<std::string, std::string>& BlackMap() {
    static std::map<std::string, std::string> s_Map;
    return s_Map;
}

bool HasName(const char* name) { return name && *name; }

void ShowSystemText(const std::string& text) {
    UiCall<UIOP(KUiMsgPad, ShowSystemText)>(text.c_str(), static_cast<int>(text.size()));
}

// Shared last step of the give-item, combine and item-change notifications; it does nothing while
// the KUiItem window is not visible.
void CommonTail() { UiCallIfVisible<UIOP(KUiItem, UpdateMoney)>(); }

// A 64-byte record naming a player: the name, then -1, 0, 0 in its later
// fields.
std::vector<uint8_t> NameRecord(const char* name) {
    std::vector<uint8_t> record(64, 0);
    // The name field takes 52 bytes, so a longer name is cut to 51 characters and its terminator.
    // The three 4-byte integers then start at offset 52 and end exactly at 64.
    std::snprintf(reinterpret_cast<char*>(record.data()), 52, "%s", name);
    const int32_t tail[3] = {-1, 0, 0};
    std::memcpy(record.data() + 52, tail, sizeof(tail));
    return record;
}

void PostSystemMessage(const std::string& text, uint8_t group, uint8_t kind, uint8_t priority, uint8_t extraLength,
                       const std::vector<uint8_t>& extra = {}) {
    // The length passed on never exceeds the bytes in hand: 0x40 with a 64-byte NameRecord gives
    // 64, while an empty vector gives a null pointer and 0.
    UiShowSystemMessage(text.c_str(), group, kind, priority, extra.empty() ? nullptr : extra.data(),
                        std::min<size_t>(extraLength, extra.size()));
}

// The format must hold exactly one %s and no other conversion. Results past 511 characters are
// cut.
std::string Format(const char* format, const char* name) {
    char text[512];
    std::snprintf(text, sizeof(text), format, name);
    return text;
}

void ShowTip(const char* section, const char* key) {
    // The handle owns the opened file and lets go of it on each return; a file that cannot be
    // opened means no tip.
    KHeldIni ini(g_OpenIniFile("\\Ui\\\xD4\xD3\xBB\xE2.ini", 0, 0));
    if (!ini) return;
    char text[257] = {};
    // The empty default makes a missing key look like an empty tip, which the test below drops.
    ini->GetString(section, key, "", text, 256);
    text[256] = '\0';
    // The message pad encodes the markup itself.
    if (text[0]) ShowSystemText(text);
}

// The record lives on this stack frame, so the chat centre may use it during the call only. Kind 0
// is sent for changed groups, 1 for a changed list and 2 for one entry's state.
int UpdateChatView(int kind, P a, P b) {
    const KUiChatViewUpdate update{kind, a, b};
    return UiCall<UIOP(KUiChatCentre, UpdateView)>(&update);
}

// Packs up to three texts into the argument block of a chat centre operation; unused slots are
// null, and so is the fourth. The second argument's type follows from the operation.
template <UiOp op>
int ChatCentre(const char* a, const char* b = nullptr, const char* c = nullptr, UiSecond<op> value = {}) {
    KUiTextArgs args{{a, b, c, nullptr}};
    return UiCall<op>(&args, value);
}

}  // namespace

KClientCallback& ClientCallback() {
    static KClientCallback s_Callback;
    return s_Callback;
}

// The integer form ends here: the dispatcher calls the function of the
// notification.  An id the list does not have answers id - 1, as it always has.
int KClientCallback::OnCoreNotify(int id, intptr_t p1, intptr_t p2) {
    int answer = 0;
    // The answer counts only when the dispatcher knew the id; an unknown id of 500 would give 499.
    return DispatchCoreNotify(*this, id, p1, p2, answer) ? answer : id - 1;
}

// The status window is refreshed only while visible, but the message pad and the header bar are
// told every time.
int KClientCallback::OnPlayerBaseChanged(int, int) {
    UiCallIfVisible<UIOP(KUiStatus, UpdatePlayerInfo)>();
    UiCall<UIOP(KUiMsgPad, SubscribeAllChannels)>();
    UiCall<UIOP(KUiHeaderControlBar, Refresh)>();
    return 0;
}

int KClientCallback::OnPlayerAttribChanged(int, int) { return UiCallIfVisible<UIOP(KUiStatus, UpdateData)>(); }

// Only objects of kind 0x40004 concern the shortcut bar. Note that the two arguments change places
// on the way to the window.
int KClientCallback::OnShortcutChanged(const KUiObjectDesc* object, int change) {
    if (object && object->nKind == 0x40004 && UiWindowIsVisible(UiWindowId::KUiShortcutBar))
        return UiCall<UIOP(KUiShortcutBar, OnShortcutChanged)>(change, object);
    return 0;
}

// For kind 1 the value itself is the key: 20 reads key "20" of LevelUpTips. Kind 2 shows one fixed
// tip, and only for a nonzero value.
int KClientCallback::OnFriendText(int kind, int value) {
    if (kind == 1) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", value);
        ShowTip("LevelUpTips", key);
    } else if (kind == 2 && value) {
        ShowTip("FactionTips", "Join");
    }
    return 0;
}

// No window hears of these; they answer as an unknown id does.
int KClientCallback::OnSkillListChanged(int, int) { return NTF_SKILL_LIST_CHANGED - 1; }
int KClientCallback::OnPlayersInView(const void*, int) { return NTF_NPC_10 - 1; }
int KClientCallback::OnChatLine(const char*, const KUiChatRecord*) { return NTF_CHAT_20 - 1; }
int KClientCallback::OnChatTargetChanged(int, int) { return NTF_CHAT_21 - 1; }
int KClientCallback::OnPrivateLine(const KUiPrivateLine*, const KUiPlayerEntry*) { return NTF_CHAT_25 - 1; }
int KClientCallback::OnUiValues(int, const KUiValuePair*) { return NTF_SERVER_UI_36 - 1; }

int KClientCallback::OnSkillChanged(const KUiObjectDesc*, int) { return 0; }

// A null team means there is none any more: the team window still receives the null, and the pad
// drops its channels of kind 0 instead of subscribing again.
int KClientCallback::OnTeamChanged(const KUiTeamInfo* team, int) {
    UiCallIfVisible<UIOP(KUiTeamManage, UpdateTeam)>(team);
    return team ? UiCall<UIOP(KUiMsgPad, SubscribeAllChannels)>() : UiCall<UIOP(KUiMsgPad, RemoveChannelOfKind)>(0);
}

int KClientCallback::OnShopOpen(int, int open) {
    if (open) return UiOpen<UiWindowId::KUiShop>();
    UiWindowClose(UiWindowId::KUiShop, false);
    return 0;
}

int KClientCallback::OnShopRefresh(int, int) { return UiCallIfVisible<UIOP(KUiShop, UpdateData)>(); }

// A refresh also serves as an opening: when the market is not visible it is opened rather than
// updated.
int KClientCallback::OnMarketRefresh(const uint8_t*, int) {
    if (UiWindowIsVisible(UiWindowId::KUiMarket)) return UiCall<UIOP(KUiMarket, UpdateData)>();
    return UiOpen<UiWindowId::KUiMarket>();
}

int KClientCallback::OnWorldEntered(int, int) {
    // The hook is optional, so it is tested before the call.
    if (App().WindowOpeners().CloseDisconnect) App().WindowOpeners().CloseDisconnect(false);
    App().UiContext().OnWorldEntered();
    App().Login().OnWorldEntered();
    WndRoot_EnableBackgroundInput(true);
    // Clearing comes before subscribing; the other way round would wipe the channels just asked
    // for.
    UiCall<UIOP(KUiMsgPad, ClearChannels)>();
    UiCall<UIOP(KUiMsgPad, SubscribeAllChannels)>();
    UiCallIfVisible<UIOP(KUiShortcutBar, UpdateData)>();
    // State 1 marks the scene as entered and closes the pair begun by OnMapLoading, which sends
    // state 0 with the map's id.
    UiCall<UIOP(KUiGameSpace, OnSceneState)>(1, 0);
    return 0;
}

// The kind selects one of three selection windows, and all of them take the same record head;
// other kinds are ignored.
int KClientCallback::OnNpcDialog(const void* dialog, int kind) {
    const auto* head = static_cast<const KUiDialogRecordHead*>(dialog);
    switch (kind) {
        case 0: return UiOpen<UiWindowId::KUiMsgSel>(head);
        case 1: return UiOpen<UiWindowId::KUiMsgSel2>(head);
        case 2: return UiOpen<UiWindowId::KUiMsgSel3>(head);
        default: return 0;
    }
}

int KClientCallback::OnTalk(const void* parts, int count) {
    return parts ? UiCall<UIOP(KUiInformation2, QueueTalk)>(static_cast<const KUiTalkRecord*>(parts), count) : 0;
}

int KClientCallback::OnMessageLine(const void* line, int) {
    return line ? UiCall<UIOP(KUiInformation2, ShowTalkRecord)>(static_cast<const KUiTalkRecord*>(line)) : 0;
}

int KClientCallback::OnFriendGroupsChanged(int, int) { return UpdateChatView(0, 0, 0); }
int KClientCallback::OnFriendListChanged(int, int group) { return UpdateChatView(1, 0, group); }
// The entry travels as a word because the update record has integer fields only; kind 2 is the one
// that carries a pointer there.
int KClientCallback::OnFriendState(const KUiPlayerEntry* entry, int group) {
    return UpdateChatView(2, UiToWord(entry), group);
}

int KClientCallback::OnSystemMessage(const void* record, const void* extra) {
    return record ? UiCall<UIOP(KUiSysMsgCentre, AddSystemMessage)>(static_cast<const KSysMsgLine*>(record), extra) : 0;
}

namespace {

// A news line and its time (16 bytes, or none) as the news bars take them.
template <UiOp op>
int AddNews(const void* news, const uint8_t* time) {
    if (!news) return 0;
    KNewsTime when{};
    // Copying avoids reading a KNewsTime straight through a byte pointer that may not be aligned
    // for it. The copy lasts until this function returns, and a missing time reaches the bar as
    // null.
    if (time) std::memcpy(&when, time, sizeof when);
    return UiCall<op>(static_cast<const KNewsMessageRecord*>(news), time ? &when : nullptr);
}

}  // namespace

int KClientCallback::OnNews(const void* news, const uint8_t* time) {
    return AddNews<UIOP(KUiNewsMessage, AddTimedMessage)>(news, time);
}

int KClientCallback::OnNewsEx(const void* news, const uint8_t* time) {
    return AddNews<UIOP(KUiNewsMessageEx, AddTimedMessage)>(news, time);
}

int KClientCallback::OnCursorShape(int, int shape) {
    WndRoot_SetCursorShape(shape);
    return 0;
}

int KClientCallback::OnStoreBox(int, int) { return UiOpen<UiWindowId::KUiStoreBox>(); }

// The mini map's mode is set to 0 only when the map is not visible, so a mini map on screen keeps
// its mode through a change of map.
int KClientCallback::OnMapLoading(int mapId, int) {
    if (!UiWindowIsVisible(UiWindowId::KUiMiniMap)) UiCall<UIOP(KUiMiniMap, SetMode)>(0);
    return UiCall<UIOP(KUiGameSpace, OnSceneState)>(0, mapId);
}

int KClientCallback::OnMapFlag(int x, int y) { return UiCall<UIOP(KUiMiniMap, SetFlagPos)>(x, y); }
int KClientCallback::OnTaskNote(const void*, int) { return 0; }
int KClientCallback::OnViewEquip(const void* summary, int) {
    return UiOpen<UiWindowId::KUiParadeEquip>(static_cast<const KUiViewedPlayer*>(summary));
}
int KClientCallback::OnRankList(const KRankRecord* entries, uint32_t listAndCount) {
    return UiCall<UIOP(KUiStrengthRank, OnRankData)>(entries, listAndCount);
}
int KClientCallback::OnGuildList(const KUiTerritoryPlayer* who, const KUiTerritoryData* data) {
    return UiCall<UIOP(KUiGuildManager, OnGuildList)>(who, data);
}
int KClientCallback::OnGuildData(const KUiTerritoryListHead* head, const KUiTerritoryMember* members) {
    return UiCall<UIOP(KUiGuildManager, OnGuildData)>(head, members);
}
int KClientCallback::OnGuildEvent(const void* event, int flag) {
    return UiCall<UIOP(KUiGuildManager, OnGuildEvent)>(static_cast<const KUiTerritoryEvent*>(event), flag);
}
int KClientCallback::OnGuildNotice(const char* notice, int) {
    return notice ? UiCall<UIOP(KUiGuildManager, SetBoardText)>(notice) : 0;
}
// A sheet already on screen is left alone, so a repeated notification does not replace what the
// player is filling in.
int KClientCallback::OnGuildCreate(const char* text, int) {
    return text && !UiWindowIsVisible(UiWindowId::KUiGuildCreateSheet)
               ? UiOpen<UiWindowId::KUiGuildCreateSheet>(text)
               : 0;
}
int KClientCallback::OnMarketOpen(int, int) { return UiOpen<UiWindowId::KUiMarket>(); }

// A zero open flag only refreshes the item window. Otherwise a visible window is updated and keeps
// its text, since the text is used on opening alone.
int KClientCallback::OnGiveItemOpen(const char* text, int open) {
    if (open == 0) {
        CommonTail();
        return 0;
    }
    if (UiWindowIsVisible(UiWindowId::KUiGiveItem)) return UiCall<UIOP(KUiGiveItem, UpdateData)>();
    return UiOpen<UiWindowId::KUiGiveItem>(text);
}

int KClientCallback::OnGiveItemAnswer(int flag, int) { return UiCallIfVisible<UIOP(KUiGiveItem, OnServerAnswer)>(flag); }
int KClientCallback::OnGiveItemCleared(int, int) {
    UiCallIfVisible<UIOP(KUiGiveItem, UpdateData)>();
    CommonTail();
    return 0;
}
int KClientCallback::OnRollingWheel(const char*, uint32_t value) {
    return UiOpen<UiWindowId::KUiRollingWheel>(static_cast<int>(value));
}
// One request at a time: while the input window is visible, a further request is dropped and
// answered with 0.
int KClientCallback::OnTextInput(const void* input, int) {
    if (!input || UiWindowIsVisible(UiWindowId::KUiTextInput)) return 0;
    return UiOpen<UiWindowId::KUiTextInput>(static_cast<const KUiTextInputRequest*>(input));
}
int KClientCallback::OnItemsChanged(int changed, int) {
    if (changed) CommonTail();
    return 0;
}
int KClientCallback::OnItemWindow(int, int rows) { return UiCall<UIOP(KUiItem, OnNotify)>(rows); }
int KClientCallback::OnStoreWindow(int, int count) { return UiCall<UIOP(KUiStoreBox, OnNotify)>(count); }

int KClientCallback::OnCombineMode(int kind, int open) {
    if (!kind) return 0;
    if (!open) {
        // The forge closed and let go of its items: the bag grids, which left
        // out what was laid into it, show them again.
        CommonTail();
        return 0;
    }
    // A visible window is switched to the new kind in place instead of being opened a second time.
    if (UiWindowIsVisible(UiWindowId::KUiCombineItem)) return UiCall<UIOP(KUiCombineItem, SetMode)>(kind);
    return UiOpen<UiWindowId::KUiCombineItem>();
}
int KClientCallback::OnCombineResult(int kind, const char* text) {
    return kind ? UiCallIfVisible<UIOP(KUiCombineItem, ShowResult)>(kind, text) : 0;
}
// The item window is refreshed even for kind 0, which leaves the combine window's mode as it is.
int KClientCallback::OnCombineSetMode(int kind, int) {
    if (kind) UiCallIfVisible<UIOP(KUiCombineItem, SetMode)>(kind);
    CommonTail();
    return 0;
}
int KClientCallback::OnCombineReset(int, int) { return UiCallIfVisible<UIOP(KUiCombineItem, Reset)>(); }
// All windows are closed first, and only then is the stall told its state, so the closing cannot
// undo what the new state shows.
int KClientCallback::OnStallState(int, int state) {
    UiCloseAllWindows(false);
    return UiCall<UIOP(KUiPlayerStall, SetStallState)>(state);
}
int KClientCallback::OnStallRefresh(int, int) { return UiCallIfVisible<UIOP(KUiPlayerStall, UpdateData)>(); }
// The owner's name is used only when the window opens; a shop already visible just reloads its
// data.
int KClientCallback::OnPlayerShop(const char* owner, int open) {
    if (!open) {
        UiWindowClose(UiWindowId::KUiPlayerShop, false);
        return 0;
    }
    if (UiWindowIsVisible(UiWindowId::KUiPlayerShop)) return UiCall<UIOP(KUiPlayerShop, UpdateData)>();
    return UiOpen<UiWindowId::KUiPlayerShop>(owner);
}
int KClientCallback::OnBattleReport(const KBattleReportRow* rows, const KBattleReportHeader* header) {
    return rows ? UiCall<UIOP(KUiBattleReport, ShowReport)>(rows, header) : 0;
}
int KClientCallback::OnBattleText(const char* text, int) {
    return text ? UiCall<UIOP(KUiBattleReport, AddText)>(text) : 0;
}
// States 0 and 2 move the client to another state and answer with the result of SetState. State 1
// only marks the connection as kicked and then falls through to answer 0.
int KClientCallback::OnAppState(int state, int) {
    if (state == 0) return SetState(CLIENT_STATE_DEAD);
    if (state == 1) App().NetAgent().SetKicked();
    if (state == 2) return SetState(CLIENT_STATE_SELSVR);
    return 0;
}
int KClientCallback::OnRevive(int state, int) {
    if (state == 1) return UiOpen<UiWindowId::KReviveWnd>();
    if (state == 2) UiWindowClose(UiWindowId::KReviveWnd, false);
    return 0;
}
int KClientCallback::OnMsgSel(int, int) { return UiCall<UIOP(KUiMsgSel, CloseAndClear)>(); }
// Closes the item window together with the shop, whether or not the shop itself was visible.
int KClientCallback::OnShopClose(int, int) {
    if (UiWindowIsVisible(UiWindowId::KUiShop)) UiWindowClose(UiWindowId::KUiShop, false);
    if (UiWindowIsVisible(UiWindowId::KUiItem)) UiWindowClose(UiWindowId::KUiItem, false);
    return 0;
}
int KClientCallback::OnTeamMoney(int, int) { return UiCall<UIOP(KUiTeamManage, OnTeamChanged)>(); }
int KClientCallback::OnBuffBar(int, int) {
    UiCallIfVisible<UIOP(KUiBuffBar, UpdateData)>();
    return UiCall<UIOP(KUiHeaderControlBar, RefreshMiniBuffBar)>();
}
// Kinds 16 and 17 each open or close a bar of their own by the value. Kind 19 ignores the value
// and only makes sure that the pet bar is open.
int KClientCallback::OnPartnerBar(int kind, int value) {
    if (kind == 16) {
        if (value) return UiOpen<UiWindowId::KUiPetControlBar>();
        UiWindowClose(UiWindowId::KUiPetControlBar, false);
    } else if (kind == 17) {
        if (value) return UiOpen<UiWindowId::KUiPartnerControlBar>();
        UiWindowClose(UiWindowId::KUiPartnerControlBar, false);
    } else if (kind == 19 && !UiWindowIsVisible(UiWindowId::KUiPetControlBar)) {
        return UiOpen<UiWindowId::KUiPetControlBar>();
    }
    return 0;
}
int KClientCallback::OnTaskNoteAdd(const void* record, int kind) {
    return record ? UiCall<UIOP(KUiTaskNote, ShowTaskText)>(kind, record) : 0;
}
int KClientCallback::OnSkillGroupPeers(int skill, int) {
    if (!skill) return 0;
    // The skill tree fills in the two peers. They go to the core only if it reports success and a
    // real shell is installed; otherwise the answer is 0.
    int peers[2] = {0, 0};
    if (UiCall<UIOP(KUiSkillTree, GetSlotGroupPeers)>(skill, peers) && App().HasCore())
        return App().Core().SetAutoAiOption(54, peers[0], peers[1]);
    return 0;
}
int KClientCallback::OnShortcutSkillUse(int skill, int target) {
    return UiCall<UIOP(KUiSkillTree, UseShortcutSkill)>(skill, target);
}
// The window number decides how the record is read: 1 and 2 take its opening text, while 3 takes
// the whole record as delegation info.
int KClientCallback::OnUiScriptCallback(const void* record, int window) {
    // The record opens with its text.
    const char* text = static_cast<const char*>(record);
    if (window == 1) return UiCall<UIOP(KUiItem, ShowMessage)>(text);
    if (window == 2) return UiCall<UIOP(KUiStoreBox, ShowMessage)>(text);
    if (window == 3) return UiCall<UIOP(KUiDelegation, ShowInfo)>(static_cast<const KDelegationInfo*>(record));
    return 0;
}
int KClientCallback::OnLockState(int, int) {
    UiCall<UIOP(KUiTopIconBar, UpdateLockIcon)>();
    UiCall<UIOP(KUiSecurityLock, UpdateState)>();
    return UiCall<UIOP(KUiStoreBox, Refresh)>();
}
// The item window has to be open before the mode is set, so it is opened here when needed.
int KClientCallback::OnItemActionMode(int, uint32_t mode) {
    if (!UiWindowIsVisible(UiWindowId::KUiItem)) UiOpen<UiWindowId::KUiItem>();
    return UiCall<UIOP(KUiItem, SetItemActionMode)>(mode);
}
int KClientCallback::OnTitle(int, int) { return UiCall<UIOP(KUiStatus, RefreshTitles)>(); }
int KClientCallback::OnSeriesKill(int count, int) { return count ? UiCall<UIOP(KUiSeriesKill, Show)>(count) : 0; }
int KClientCallback::OnPetLog(const char* line, int pad) { return UiCall<UIOP(KUiPetLogRecord, AddLog)>(line, pad); }
// A nonzero second word means the setting was refused, and it is passed on with the value; zero
// means the choice stands and its image is shown.
int KClientCallback::OnAutoAi(int value, int refused) {
    return refused ? UiCall<UIOP(KUiAutoAI, OnSettingRefused)>(value, refused)
                   : UiCall<UIOP(KUiAutoAI, ShowChoiceImage)>(value);
}
int KClientCallback::OnAutoPath(int kind, int value) { return UiCall<UIOP(KUiPlayerBar, ShowBar)>(kind, value); }
int KClientCallback::OnRevive2(int, int) { return UiCall<UIOP(KReviveWnd, AutoLocalRevive)>(); }
// An id of 0 stands for no selection and closes the window.
int KClientCallback::OnSelectNpc(uint32_t npcId, int) {
    if (npcId) return UiOpen<UiWindowId::KUiSelectNpc>(npcId);
    UiWindowClose(UiWindowId::KUiSelectNpc, false);
    return 0;
}
int KClientCallback::OnProcessTimer(const uint8_t* record, int) {
    if (record) return UiOpen<UiWindowId::KUiProcessTimer>(record);
    UiWindowClose(UiWindowId::KUiProcessTimer, true);
    return 0;
}
// A nonzero value only updates the members of a visible bar. Zero opens the bar if needed and
// tells the team window as well.
int KClientCallback::OnTeamBar(int value, int) {
    if (value) return UiCallIfVisible<UIOP(KUiTeamBar, UpdateMembers)>(value);
    if (!UiWindowIsVisible(UiWindowId::KUiTeamBar)) UiOpen<UiWindowId::KUiTeamBar>();
    return UiCall<UIOP(KUiTeamManage, OnTeamChanged)>();
}

// Kind 1 changes what the cursor holds, and kind 2 reports a change in one cell and is routed by
// the object's place. The flag is handed to the window unread, except for places 5 and 7.
int KClientCallback::ObjectEvent(int kind, KUiObjectDesc* object, int flag) {
    if (kind == 1) {
        // The old object is let go before the new one is taken up. A null object or one of kind 0
        // therefore just empties the hand.
        WndRoot_ClearHeldObject();
        if (object && object->nKind != 0) UiCall<UIOP(KUiHeldObject, StartHold)>(object);
        return 0;
    }
    if (kind != 2 || !object) return 0;
    const KUiObjectDesc* record = object;
    // Each place belongs to one window, except 18 and 19, which are the own and the other side of
    // either the trade or the wager.
    switch (object->nPlace) {
        case 3: return UiCall<UIOP(KUiShortcutBar, SetCell)>(record, flag);
        case 4: return UiCall<UIOP(KUiItem, UpdateEquipRoom)>(record, flag);
        case 5:
        case 7:
            UiCall<UIOP(KUiItem, UpdateBagRoom)>(record, flag);
            // For these two places a zero flag is also reported to the status window, after the
            // bag has been updated.
            if (flag == 0) UiCall<UIOP(KUiStatus, UpdateItem)>(record);
            return 0;
        case 6:
        case 14:
        case 15:
        case 16: return UiCall<UIOP(KUiStoreBox, UpdateRoom)>(record, flag);
        case 18:
        case 19: {
            const bool own = object->nPlace == 18;
            // The test is for existence, not visibility, so a hidden trade still receives its
            // items. The trade is asked first, and the wager gets the object only when there is no
            // trade.
            if (UiWindowExists(UiWindowId::KUiTrade))
                return own ? UiCall<UIOP(KUiTrade, UpdateOwnRoom)>(record, flag)
                           : UiCall<UIOP(KUiTrade, UpdateOtherRoom)>(record, flag);
            if (UiWindowExists(UiWindowId::KUiGambling))
                return own ? UiCall<UIOP(KUiGambling, UpdateOwnRoom)>(record, flag)
                           : UiCall<UIOP(KUiGambling, UpdateOtherRoom)>(record, flag);
            return 0;
        }
        case 20: return UiCall<UIOP(KUiGiveItem, UpdateRoom)>(record, flag);
        case 21: return UiCall<UIOP(KUiCombineItem, OnItemPlaced)>(record, flag);
        case 22: return UiCall<UIOP(KUiShop, UpdateGoods)>(record, flag);
        default: return 0;
    }
}

// Kinds 1 and 2 open the trade or the wager with the other player's name. Later kinds go to
// whichever of the two windows they belong to and are dropped when it does not exist.
void KClientCallback::TradeEvent(int kind, intptr_t data, int param) {
    if (kind == 1 || kind == 2) {
        if (!data) return;
        // Other windows are closed before the new one opens; in the reverse order the new window
        // would be closed too.
        UiCloseAllWindows(false);
        const char* name = UiFromWord<const char*>(data);
        if (kind == 1) UiOpen<UiWindowId::KUiTrade>(name);
        else UiOpen<UiWindowId::KUiGambling>(name);
        return;
    }
    // Odd kinds are the trade's, even ones (and 11) the wager's; the word
    // carries the money record, the item's name, the lock's text or the
    // other hand.
    if (kind == 3 || kind == 5 || kind == 7 || kind == 9) {
        if (!UiWindowExists(UiWindowId::KUiTrade)) return;
        switch (kind) {
            case 3: UiCall<UIOP(KUiTrade, OnMoneyNotice)>(UiFromWord<const int32_t*>(data), param); break;
            case 5: UiCall<UIOP(KUiTrade, OnItemNotice)>(UiFromWord<const char*>(data)); break;
            case 7: UiCall<UIOP(KUiTrade, OnLockState)>(UiFromWord<const char*>(data), param); break;
            // Only kind 9 is left here, as the outer test lets through 3, 5, 7 and 9.
            default: UiCall<UIOP(KUiTrade, OnTradeEnd)>(); break;
        }
    } else if (kind == 4 || kind == 6 || kind == 8 || kind == 10 || kind == 11) {
        if (!UiWindowExists(UiWindowId::KUiGambling)) return;
        switch (kind) {
            case 4: UiCall<UIOP(KUiGambling, OnMoneyNotice)>(UiFromWord<const int32_t*>(data), param); break;
            case 6: UiCall<UIOP(KUiGambling, OnItemNotice)>(UiFromWord<const char*>(data)); break;
            case 8: UiCall<UIOP(KUiGambling, OnLockState)>(UiFromWord<const char*>(data), param); break;
            // Here the word is a plain integer and not a pointer, unlike in kinds 4, 6 and 8.
            case 10: UiCall<UIOP(KUiGambling, OnResult)>(UiFromWord<int>(data), param); break;
            default: UiCall<UIOP(KUiGambling, OnWagerEnd)>(); break;
        }
    }
}

// Checks a channel line, settles which channel it belongs to, and adds it to the message pad. For
// a channel of kind 4 that is open, the text is also handed to the speaker's character in the
// world.
void KClientCallback::ChannelMessage(int channelId, const char* sender, const char* text, int length, int open) {
    if (!open) {
        ShowSystemText("\xB1\xA7\xC7\xB8, \xC6\xB5\xB5\xC0\xBB\xB9\xCE\xB4\xBF\xAA\xB7\xC5,"
                       "\xCF\xFB\xCF\xA2\xCE\xDE\xB7\xA8\xB7\xA2\xB5\xBD!");
        return;
    }
    // Lengths from 0 to 1536 pass, both ends included; a line of 1537 is dropped whole, not cut.
    if (!text || length < 0 || length > kMaxTextLength) return;
    // An id of -1 names no channel, so the line goes to the first channel of kind 5 among the
    // first 256. If there is none, it is dropped. The blacklist is not consulted on this path.
    if (channelId == -1) {
        const int count = UiCall<UIOP(KUiMsgPad, GetChannelCount)>();
        int found = -1;
        for (int i = 0; i < count && i < 256; ++i) {
            if (UiCall<UIOP(KUiMsgPad, IsChannelOfKind)>(i, 5)) {
                found = UiCall<UIOP(KUiMsgPad, GetChannelId)>(i);
                break;
            }
        }
        if (found < 0) return;
        channelId = found;
    } else {
        // A line for a channel the pad does not have is dropped before the sender is looked up in
        // the blacklist.
        if (UiCall<UIOP(KUiMsgPad, GetChannelIndexById)>(channelId) < 0) return;
        if (Blacklist_Contains(sender)) return;
    }
    // A missing sender becomes an empty string, so the pad receives no null text. The record lives
    // for this call only.
    const KChatLineRecord message{sender ? sender : "", text, length};
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(channelId, &message);
    // IsChannelOpen takes an index and IsChannelIdOfKind takes an id, hence the lookup in the
    // first test only.
    if (UiCall<UIOP(KUiMsgPad, IsChannelOpen)>(UiCall<UIOP(KUiMsgPad, GetChannelIndexById)>(channelId)) &&
        UiCall<UIOP(KUiMsgPad, IsChannelIdOfKind)>(channelId, 4) &&
        App().HasCore() && HasName(sender)) {
        KUiPlayerRef npc{};
        // Starts at -1 so that it cannot pass for kind 1 if the search leaves it unset.
        int npcKind = -1;
        if (App().Core().FindNpcByName(sender, &npc, &npcKind) && npcKind == 1)
            App().Core().SetNpcChatText(&npc, text, length);
    }
}

// A nonzero online flag brings a line to show; zero means the receiver could not be reached, and
// the player is told so by name.
void KClientCallback::PrivateMessage(const char* sender, const char* receiver, const char* text, int length,
                                     int online) {
    if (online) {
        // The same length limits hold as for channel lines, and a blacklisted sender is dropped
        // without a notice.
        if (!text || length < 0 || length > kMaxTextLength || Blacklist_Contains(sender)) return;
        const KChatPrivateRecord message{sender ? sender : "", receiver ? receiver : "", text, length};
        UiCall<UIOP(KUiMsgPad, ShowPlayerMessage)>(&message);
        return;
    }
    // A letter that is also a hex digit would join the escape before it, so the c after F7 is
    // written as \x63.
    ShowSystemText(Format("Ng\xAD\xEAi ch\xAAi %s kh\xAB\x6E\x67 tr\xF7\x63 tuy\xD5\x6E!", receiver ? receiver : ""));
}

void KClientCallback::ChannelIdAssigned(const char* channelName, int channelId, int value) {
    if (!channelName) return;
    const KChatBindingRecord channel{channelName, channelId, value};
    UiCall<UIOP(KUiMsgPad, AddChannel)>(&channel);
    // The settings are loaded before the auto-play window is synchronised, so that it shows the
    // loaded values. This runs again for every channel assigned.
    App().UiContext().LoadAutoPlaySettingsOnEntry();
    UiCall<UIOP(KUiAutoAI, SyncState)>();
}

void KClientCallback::FriendInvited(const char* name) {
    if (!HasName(name)) return;
    // The name record goes along as 64 bytes of extra data, which lets the message carry the
    // player it is about.
    PostSystemMessage(Format("%s xin th\xAAm l\xB5m h\xB6o h\xE6u!", name), 0x04, 0x0A, 0x03, 0x40, NameRecord(name));
}

// Answer 0 makes the two players friends, 1 and 2 only post a message, and other values do
// nothing.
void KClientCallback::FriendInviteAnswered(const char* name, int answer) {
    if (!HasName(name)) return;
    switch (answer) {
        case 0: {
            PostSystemMessage(Format("B\xB9n v\xB5 %s tr\xD8 th\xB5nh h\xB6o h\xE6u!", name), 0x04, 0x09, 0x02, 0x40,
                              NameRecord(name));
            // A new friend is taken out of the blacklist unit first. The map is not touched here;
            // BlacklistNotify::DeleteUnitMember erases the entry when it is told of the deletion.
            if (Blacklist_Contains(name))
                ChatCentre<UIOP(KUiChatCentre, DeleteUnitMember)>(BLACKLIST_UNIT, name, nullptr, 0);
            ChatCentre<UIOP(KUiChatCentre, CreateUnitMemberInUnit0)>("", name);
            // The status is set after the member has been created, since it is looked up by name.
            ChatCentre<UIOP(KUiChatCentre, SetUnitMemberStatus)>(name, nullptr, nullptr, 1);
            break;
        }
        case 1: PostSystemMessage(Format("%s t\xAB ch\xE8i l\xE5i m\xE1i h\xB6o h\xE6u!", name), 0x04, 0x01, 0x01, 0x00); break;
        case 2: PostSystemMessage(Format("Th\xAAm %s l\xB5m h\xB6o h\xE6u th\xCBt b\xB9i", name), 0, 0, 0, 0); break;
        default: break;
    }
}

void KClientCallback::FriendOnlineChanged(const char* name, int online) {
    if (!HasName(name)) return;
    // The chat centre's answer decides whether to speak: 0 or less ends here without a message.
    // After that only the values 1 and 0 post one.
    if (ChatCentre<UIOP(KUiChatCentre, SetUnitMemberStatus)>(name, nullptr, nullptr, online) <= 0) return;
    if (online == 1) PostSystemMessage(Format("%s tr\xAA\x6E m\xB9ng.", name), 0, 0, 0, 0);
    if (online == 0) PostSystemMessage(Format("%s r\xEAi m\xB9ng", name), 0, 0, 0, 0);
}

// Missing group and data texts become empty strings, so the chat centre gets null only in the
// unused fourth slot.
void KClientCallback::FriendGroupSet(const char* name, const char* groupName, const char* data, int status) {
    if (!HasName(name)) return;
    ChatCentre<UIOP(KUiChatCentre, SetMemberGroup)>(name, groupName ? groupName : "", data ? data : "", status);
}

void KClientCallback::FriendAdded(const char* groupName, const char* name) {
    if (!HasName(name)) return;
    ChatCentre<UIOP(KUiChatCentre, AddMemberToGroup)>(name, groupName ? groupName : "", "", 1);
}

// --- blacklist -------------------------------------------------------------------

void Blacklist_Add(const char* name, const char* group) {
    if (!HasName(name)) return;
    // When the list is full, a new name is refused, but a name already in it may still change its
    // group.
    if (BlackMap().size() >= BLACKLIST_MAX && BlackMap().count(name) == 0) return;
    // The map is filled before the chat centre is told, so Blacklist_Contains already answers true
    // during that call.
    BlackMap()[name] = group ? group : "";
    ChatCentre<UIOP(KUiChatCentre, CreateUnitMember)>(BLACKLIST_UNIT, group ? group : "", name);
}

void Blacklist_Remove(const char* name) {
    if (!HasName(name)) return;
    // The chat centre hears of it only if the name was really listed. Erasing first means that a
    // notification coming back finds nothing left to erase.
    if (BlackMap().erase(name)) ChatCentre<UIOP(KUiChatCentre, DeleteUnitMember)>(BLACKLIST_UNIT, name, nullptr, 1);
}

// Accepts a null or empty name and answers false, so callers may pass a sender unchecked.
bool Blacklist_Contains(const char* name) { return HasName(name) && BlackMap().count(name) != 0; }

// Empties the map alone; the chat centre's unit keeps its members.
void Blacklist_Clear() { BlackMap().clear(); }

void Blacklist_Init() {
    Blacklist_Clear();
    // The notifier's address is handed over here. It is a function-local static that lives until
    // the program ends, so the pointer stays valid.
    UiCall<UIOP(KUiChatCentre, CreateUnit)>(BLACKLIST_UNIT, &BlacklistNotifier());
}

// An empty answer has two meanings, not listed or listed without a group; Blacklist_Contains tells
// them apart.
std::string Blacklist_GetGroup(const char* name) {
    if (!HasName(name)) return {};
    const auto it = BlackMap().find(name);
    return it == BlackMap().end() ? std::string() : it->second;
}

void Blacklist_SetGroup(const char* name, const char* group) {
    // The index operator enters a name that is not yet in the map, so this can add as well as
    // regroup.
    if (HasName(name)) BlackMap()[name] = group ? group : "";
}

// Writes one script call per name under running numbers and returns the next free one: three names
// from 5 fill keys 5, 6 and 7 and give 8. Without settings or a section nothing is written and
// firstNumber comes back unchanged.
int Blacklist_Save(IIniFile* settings, const char* section, int firstNumber) {
    if (!settings || !section) return firstNumber;
    int number = firstNumber;
    for (const auto& [name, group] : BlackMap()) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", number++);
        settings->WriteString(section, key, ScriptCall("AddBlackList", {name, group}).c_str());
    }
    return number;
}

// --- friend-list notifiers -----------------------------------------------------------

namespace {

// Builds a script call from the function's name and its quoted arguments and sends it to the
// interface scripts. A null argument, or an empty first one, sends nothing and answers 1.
int Broadcast(const char* function, std::initializer_list<const char*> args) {
    std::vector<std::string_view> views;
    for (const char* arg : args) {
        if (!arg) return 1;
        views.emplace_back(arg);
    }
    // Only the first argument, the unit, must have text; later ones may be empty, as for a member
    // without a group.
    if (views.empty() || views[0].empty()) return 1;
    std::string line = std::string(function) + "(";
    // The separator goes before every argument but the first, so two arguments give name(a, b)
    // with a and b quoted.
    for (size_t i = 0; i < views.size(); ++i) line += (i ? ", " : "") + ScriptQuote(views[i]);
    line += ")";
    return App().UiContext().BroadcastEvent(line.c_str());
}

// Compares the bytes of the text, not the pointers, as the unit's name may come from elsewhere.
bool IsBlacklistUnit(const char* unit) { return unit && std::strcmp(unit, BLACKLIST_UNIT) == 0; }

// Files every listed member under the given group in the map; a null list changes nothing.
void RegroupMembers(const KFriendMembers* list, const char* group) {
    if (!list) return;
    for (const std::string& name : *list) Blacklist_SetGroup(name.c_str(), group);
}

}  // namespace

int AddinNotify::CreateUnit(const char* unit) { return Broadcast("CreateUnit", {unit}); }
int AddinNotify::DeleteUnit(const char* unit) { return Broadcast("DeleteUnit", {unit}); }
int AddinNotify::CreateUnitGroup(const char* unit, const char* group) {
    return Broadcast("CreateUnitGroup", {unit, group});
}
// The member list is not broadcast. It is in the signature for BlacklistNotify, whose override
// needs it to regroup the map.
int AddinNotify::RenameUnitGroup(const char* unit, const char* group, const char* newName, const KFriendMembers*) {
    return Broadcast("RenameUnitGroup", {unit, group, newName});
}
int AddinNotify::DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers*) {
    return Broadcast("DeleteUnitGroup", {unit, group});
}
int AddinNotify::MoveUnitGroup(const char* unit, const char* group, const char* target, const KFriendMembers*) {
    return Broadcast("MoveUnitGroup", {unit, group, target});
}
int AddinNotify::CreateUnitMember(const char* unit, const char* group, const char* member) {
    return Broadcast("CreateUnitMember", {unit, group, member});
}
int AddinNotify::DeleteUnitMember(const char* unit, const char* member) {
    return Broadcast("DeleteUnitMember", {unit, member});
}
int AddinNotify::MoveUnitMember(const char* unit, const char* member, const char* group) {
    return Broadcast("MoveUnitMember", {unit, member, group});
}
int AddinNotify::SetUnitMemberStatus(const char* unit, const char* member, const char* status) {
    return Broadcast("SetUnitMemberStatus", {unit, member, status});
}

// Scripts are told first and the map follows. The answer is the broadcast's, and the map is
// updated whatever that answer is.
int BlacklistNotify::RenameUnitGroup(const char* unit, const char* group, const char* newName,
                                     const KFriendMembers* members) {
    const int result = AddinNotify::RenameUnitGroup(unit, group, newName, members);
    if (IsBlacklistUnit(unit)) RegroupMembers(members, newName ? newName : "");
    return result;
}

int BlacklistNotify::DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) {
    const int result = AddinNotify::DeleteUnitGroup(unit, group, members);
    // Deleting a group does not free its members: they stay blacklisted with an empty group.
    if (IsBlacklistUnit(unit)) RegroupMembers(members, "");
    return result;
}

int BlacklistNotify::MoveUnitGroup(const char* unit, const char* group, const char* target,
                                   const KFriendMembers* members) {
    const int result = AddinNotify::MoveUnitGroup(unit, group, target, members);
    // The members are filed under the target, which replaces their former group in the map.
    if (IsBlacklistUnit(unit)) RegroupMembers(members, target ? target : "");
    return result;
}

int BlacklistNotify::DeleteUnitMember(const char* unit, const char* member) {
    const int result = AddinNotify::DeleteUnitMember(unit, member);
    // Erases from the map directly, because Blacklist_Remove would ask the chat centre to delete
    // the member once more. A name already gone does no harm.
    if (IsBlacklistUnit(unit) && HasName(member)) BlackMap().erase(member);
    return result;
}

int BlacklistNotify::MoveUnitMember(const char* unit, const char* member, const char* group) {
    const int result = AddinNotify::MoveUnitMember(unit, member, group);
    // A null group files the member under the empty one; other units leave the map alone.
    if (IsBlacklistUnit(unit)) Blacklist_SetGroup(member, group ? group : "");
    return result;
}

namespace {
class KAddinNotifier final : public AddinNotify {};
class KBlacklistNotifier final : public BlacklistNotify {};
}  // namespace

// Serves units that need only the broadcast; the blacklist unit uses BlacklistNotifier, which also
// keeps the map in step.
AddinNotify& AddinNotifier() {
    static KAddinNotifier s_Notifier;
    return s_Notifier;
}

BlacklistNotify& BlacklistNotifier() {
    static KBlacklistNotifier s_Notifier;
    return s_Notifier;
}
