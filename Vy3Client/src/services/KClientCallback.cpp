#include "services/KClientCallback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/KGlobals.h"
#include "app/KState.h"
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
#include "windows/chat/KChatRecords.h"
#include "windows/dialogs/KUiSysMsg.h"

// "Sá» Äen" in TCVN3.
const char* const BLACKLIST_UNIT = "S\xE6 \xAE" "en";

namespace {

using P = intptr_t;

// Texts reach the windows as pointers: a text parameter must be a non-null
// pointer; a length must be within the bounds windows accept.
constexpr int kMaxTextLength = 1536;

std::map<std::string, std::string>& BlackMap() {
    static std::map<std::string, std::string> s_Map;
    return s_Map;
}

bool HasName(const char* name) { return name && *name; }

int Call(UiOp op, P a = 0, P b = 0) { return UiWindowCall(op, a, b); }
int CallIfVisible(UiOp op, P a = 0, P b = 0) { return UiWindowCallIfVisible(op, a, b); }

void ShowSystemText(const std::string& text) {
    Call(UIOP(KUiMsgPad, ShowSystemText), reinterpret_cast<P>(text.c_str()), static_cast<P>(text.size()));
}

void CommonTail() { CallIfVisible(UIOP(KUiItem, UpdateMoney), 0); }

// A 64-byte record naming a player: the name, then -1, 0, 0 in its later
// fields.
std::vector<uint8_t> NameRecord(const char* name) {
    std::vector<uint8_t> record(64, 0);
    std::snprintf(reinterpret_cast<char*>(record.data()), 52, "%s", name);
    const int32_t tail[3] = {-1, 0, 0};
    std::memcpy(record.data() + 52, tail, sizeof(tail));
    return record;
}

void PostSystemMessage(const std::string& text, uint8_t group, uint8_t kind, uint8_t priority, uint8_t extraLength,
                       const std::vector<uint8_t>& extra = {}) {
    UiShowSystemMessage(text.c_str(), group, kind, priority, extra.empty() ? nullptr : extra.data(),
                        std::min<size_t>(extraLength, extra.size()));
}

std::string Format(const char* format, const char* name) {
    char text[512];
    std::snprintf(text, sizeof(text), format, name);
    return text;
}

void ShowTip(const char* section, const char* key) {
    KHeldIni ini(g_OpenIniFile("\\Ui\\\xD4\xD3\xBB\xE2.ini", 0, 0));
    if (!ini) return;
    char text[257] = {};
    ini->GetString(section, key, "", text, 256);
    text[256] = '\0';
    // The message pad encodes the markup itself.
    if (text[0]) ShowSystemText(text);
}

int UpdateChatView(int kind, P a, P b) {
    const KUiChatViewUpdate update{kind, a, b};
    return Call(UIOP(KUiChatCentre, UpdateView), reinterpret_cast<P>(&update));
}

int ChatCentre(UiOp op, const char* a, const char* b = nullptr, const char* c = nullptr, P value = 0) {
    KUiTextArgs args{{a, b, c, nullptr}};
    return Call(op, reinterpret_cast<P>(&args), value);
}

}  // namespace

KClientCallback& ClientCallback() {
    static KClientCallback s_Callback;
    return s_Callback;
}

int KClientCallback::OnCoreNotify(int id, intptr_t p1, intptr_t p2) {
    switch (id) {
        case NTF_PLAYER_BASE_CHANGED: {
            CallIfVisible(UIOP(KUiStatus, UpdatePlayerInfo));
            Call(UIOP(KUiMsgPad, SubscribeAllChannels));
            Call(UIOP(KUiHeaderControlBar, Refresh));
            return 0;
        }
        case NTF_PLAYER_ATTRIB_CHANGED: return CallIfVisible(UIOP(KUiStatus, UpdateData));
        case NTF_SHORTCUT_CHANGED: {
            const auto* object = reinterpret_cast<const KUiObjectDesc*>(p1);
            if (object && object->nKind == 0x40004 && UiWindowIsVisible(UiWindowId::KUiShortcutBar))
                return Call(UIOP(KUiShortcutBar, OnShortcutChanged), p2, reinterpret_cast<P>(object));
            return 0;
        }
        case NTF_FRIEND_TEXT: {
            if (p1 == 1) {
                char key[16];
                std::snprintf(key, sizeof(key), "%d", static_cast<int>(p2));
                ShowTip("LevelUpTips", key);
            } else if (p1 == 2 && p2) {
                ShowTip("FactionTips", "Join");
            }
            return 0;
        }
        case NTF_SKILL_CHANGED: return 0;
        case NTF_TEAM_CHANGED:
            CallIfVisible(UIOP(KUiTeamManage, UpdateTeam), p1);
            return p1 ? Call(UIOP(KUiMsgPad, SubscribeAllChannels)) : Call(UIOP(KUiMsgPad, RemoveChannelOfKind), 0);
        case NTF_SHOP_OPEN:
            if (p2) return UiWindowOpen(UiWindowId::KUiShop);
            UiWindowClose(UiWindowId::KUiShop, false);
            return 0;
        case NTF_SHOP_REFRESH: return CallIfVisible(UIOP(KUiShop, UpdateData));
        case NTF_MARKET_REFRESH:
            if (UiWindowIsVisible(UiWindowId::KUiMarket)) return Call(UIOP(KUiMarket, UpdateData));
            return UiWindowOpen(UiWindowId::KUiMarket);
        case NTF_WORLD_ENTERED:
            if (g_UiWindowOpeners.CloseDisconnect) g_UiWindowOpeners.CloseDisconnect(false);
            g_Login.OnWorldEntered();
            WndRoot_EnableBackgroundInput(true);
            Call(UIOP(KUiMsgPad, ClearChannels));
            Call(UIOP(KUiMsgPad, SubscribeAllChannels));
            CallIfVisible(UIOP(KUiShortcutBar, UpdateData));
            Call(UIOP(KUiGameSpace, OnSceneState), 1);
            return 0;
        case NTF_NPC_DIALOG: {
            static constexpr UiWindowId kWindows[] = {UiWindowId::KUiMsgSel, UiWindowId::KUiMsgSel2,
                                                      UiWindowId::KUiMsgSel3};
            if (p2 >= 0 && p2 <= 2) return UiWindowOpen(kWindows[p2], p1);
            return 0;
        }
        case NTF_TALK: return p1 ? Call(UIOP(KUiInformation2, QueueTalk), p1, p2) : 0;
        case NTF_MESSAGE_LINE: return p1 ? Call(UIOP(KUiInformation2, ShowTalkRecord), p1) : 0;
        case NTF_FRIEND_GROUPS_CHANGED: return UpdateChatView(0, 0, 0);
        case NTF_FRIEND_LIST_CHANGED: return UpdateChatView(1, 0, p2);
        case NTF_FRIEND_STATE: return UpdateChatView(2, p1, p2);
        case NTF_SYSTEM_MESSAGE: return p1 ? Call(UIOP(KUiSysMsgCentre, AddSystemMessage), p1, p2) : 0;
        case NTF_NEWS: return p1 ? Call(UIOP(KUiNewsMessage, AddTimedMessage), p1, p2) : 0;
        case NTF_NEWS_EX: return p1 ? Call(UIOP(KUiNewsMessageEx, AddTimedMessage), p1, p2) : 0;
        case NTF_CURSOR_SHAPE: WndRoot_SetCursorShape(static_cast<int>(p2)); return 0;
        case NTF_STORE_BOX: return UiWindowOpen(UiWindowId::KUiStoreBox);
        case NTF_MAP_LOADING:
            if (!UiWindowIsVisible(UiWindowId::KUiMiniMap)) Call(UIOP(KUiMiniMap, SetMode), 0);
            return Call(UIOP(KUiGameSpace, OnSceneState), 0, p1);
        case NTF_MAP_FLAG: return Call(UIOP(KUiMiniMap, SetFlagPos), p1, p2);
        case NTF_TASK_NOTE: return 0;
        case NTF_VIEW_EQUIP: return UiWindowOpen(UiWindowId::KUiParadeEquip, p1);
        case NTF_RANK_LIST: return Call(UIOP(KUiStrengthRank, OnRankData), p1, p2);
        case NTF_GUILD_LIST: return Call(UIOP(KUiGuildManager, OnGuildList), p1, p2);
        case NTF_GUILD_DATA: return Call(UIOP(KUiGuildManager, OnGuildData), p1, p2);
        case NTF_GUILD_EVENT: return Call(UIOP(KUiGuildManager, OnGuildEvent), p1, p2);
        case NTF_GUILD_NOTICE: return p1 ? Call(UIOP(KUiGuildManager, SetBoardText), p1) : 0;
        case NTF_GUILD_CREATE:
            return p1 && !UiWindowIsVisible(UiWindowId::KUiGuildCreateSheet)
                       ? UiWindowOpen(UiWindowId::KUiGuildCreateSheet, p1, p2)
                       : 0;
        case NTF_MARKET_OPEN: return UiWindowOpen(UiWindowId::KUiMarket);
        case NTF_GIVE_ITEM_OPEN:
            if (p2 == 0) {
                CommonTail();
                return 0;
            }
            if (UiWindowIsVisible(UiWindowId::KUiGiveItem)) return Call(UIOP(KUiGiveItem, UpdateData));
            return UiWindowOpen(UiWindowId::KUiGiveItem, p1, p2);
        case NTF_GIVE_ITEM_45: return CallIfVisible(UIOP(KUiGiveItem, OnServerAnswer), p1);
        case NTF_GIVE_ITEM_46: CallIfVisible(UIOP(KUiGiveItem, UpdateData)); CommonTail(); return 0;
        case NTF_ROLLING_WHEEL: return UiWindowOpen(UiWindowId::KUiRollingWheel, p1, p2);
        case NTF_TEXT_INPUT:
            return p1 && !UiWindowIsVisible(UiWindowId::KUiTextInput) ? UiWindowOpen(UiWindowId::KUiTextInput, p1) : 0;
        case NTF_52: if (p1) CommonTail(); return 0;
        case NTF_ITEM_WINDOW: return Call(UIOP(KUiItem, OnNotify), p2);
        case NTF_STORE_WINDOW: return Call(UIOP(KUiStoreBox, OnNotify), p2);
        case NTF_COMBINE_MODE:
            if (!p1 && !p2) {
                CommonTail();
            } else if (p1 && p2) {
                if (UiWindowIsVisible(UiWindowId::KUiCombineItem)) return Call(UIOP(KUiCombineItem, SetMode), p1);
                return UiWindowOpen(UiWindowId::KUiCombineItem);
            }
            return 0;
        case NTF_COMBINE_RESULT: return p1 ? CallIfVisible(UIOP(KUiCombineItem, ShowResult), p1, p2) : 0;
        case NTF_COMBINE_SET_MODE:
            if (p1) CallIfVisible(UIOP(KUiCombineItem, SetMode), p1);
            CommonTail();
            return 0;
        case NTF_COMBINE_RESET: return CallIfVisible(UIOP(KUiCombineItem, Reset));
        case NTF_STALL_STATE: UiCloseAllWindows(false); return Call(UIOP(KUiPlayerStall, SetStallState), p2);
        case NTF_STALL_REFRESH: return CallIfVisible(UIOP(KUiPlayerStall, UpdateData));
        case NTF_PLAYER_SHOP:
            if (!p2) {
                UiWindowClose(UiWindowId::KUiPlayerShop, false);
                return 0;
            }
            if (UiWindowIsVisible(UiWindowId::KUiPlayerShop)) return Call(UIOP(KUiPlayerShop, UpdateData));
            return UiWindowOpen(UiWindowId::KUiPlayerShop, p1);
        case NTF_BATTLE_REPORT: return p1 ? Call(UIOP(KUiBattleReport, ShowReport), p1, p2) : 0;
        case NTF_BATTLE_TEXT: return p1 ? Call(UIOP(KUiBattleReport, AddText), p1) : 0;
        case NTF_APP_STATE:
            if (p1 == 0) return SetState(CLIENT_STATE_DEAD);
            if (p1 == 1) g_NetConnectAgent.SetKicked();
            if (p1 == 2) return SetState(CLIENT_STATE_SELSVR);
            return 0;
        case NTF_REVIVE:
            if (p1 == 1) return UiWindowOpen(UiWindowId::KReviveWnd);
            if (p1 == 2) UiWindowClose(UiWindowId::KReviveWnd, false);
            return 0;
        case NTF_MSGSEL: return Call(UIOP(KUiMsgSel, CloseAndClear));
        case NTF_SHOP_CLOSE:
            if (UiWindowIsVisible(UiWindowId::KUiShop)) UiWindowClose(UiWindowId::KUiShop, false);
            if (UiWindowIsVisible(UiWindowId::KUiItem)) UiWindowClose(UiWindowId::KUiItem, false);
            return 0;
        case NTF_TEAM_MONEY: return Call(UIOP(KUiTeamManage, OnTeamChanged));
        case NTF_BUFF_BAR:
            CallIfVisible(UIOP(KUiBuffBar, UpdateData));
            return Call(UIOP(KUiHeaderControlBar, RefreshMiniBuffBar));
        case NTF_PARTNER_BAR:
            if (p1 == 16) {
                if (p2) return UiWindowOpen(UiWindowId::KUiPetControlBar);
                UiWindowClose(UiWindowId::KUiPetControlBar, false);
            } else if (p1 == 17) {
                if (p2) return UiWindowOpen(UiWindowId::KUiPartnerControlBar);
                UiWindowClose(UiWindowId::KUiPartnerControlBar, false);
            } else if (p1 == 19 && !UiWindowIsVisible(UiWindowId::KUiPetControlBar)) {
                return UiWindowOpen(UiWindowId::KUiPetControlBar);
            }
            return 0;
        case NTF_TASK_NOTE_ADD: return p1 ? Call(UIOP(KUiTaskNote, ShowTaskText), p2, p1) : 0;
        case NTF_SKILL_GROUP_PEERS: {
            if (!p1) return 0;
            int peers[2] = {0, 0};
            if (Call(UIOP(KUiSkillTree, GetSlotGroupPeers), p1, reinterpret_cast<P>(peers)) && g_pCoreShell)
                return g_pCoreShell->SetAutoAiOption(54, peers[0], peers[1]);
            return 0;
        }
        case NTF_SHORTCUT_SKILL_USE: return Call(UIOP(KUiSkillTree, UseShortcutSkill), p1, p2);
        case NTF_UI_SCRIPT_CALLBACK:
            if (p2 == 1) return Call(UIOP(KUiItem, ShowMessage), p1);
            if (p2 == 2) return Call(UIOP(KUiStoreBox, ShowMessage), p1);
            if (p2 == 3) return Call(UIOP(KUiDelegation, ShowInfo), p1);
            return 0;
        case NTF_LOCK_STATE:
            Call(UIOP(KUiTopIconBar, UpdateLockIcon));
            Call(UIOP(KUiSecurityLock, UpdateState));
            return Call(UIOP(KUiStoreBox, Refresh));
        case NTF_ITEM_ACTION_MODE:
            if (!UiWindowIsVisible(UiWindowId::KUiItem)) UiWindowOpen(UiWindowId::KUiItem);
            return Call(UIOP(KUiItem, SetItemActionMode), p2);
        case NTF_TITLE: return Call(UIOP(KUiStatus, RefreshTitles));
        case NTF_SERIES_KILL: return p1 ? Call(UIOP(KUiSeriesKill, Show), p1) : 0;
        case NTF_PET_LOG: return Call(UIOP(KUiPetLogRecord, AddLog), p1, p2);
        case NTF_AUTO_AI:
            return p2 ? Call(UIOP(KUiAutoAI, OnSettingRefused), p1, p2) : Call(UIOP(KUiAutoAI, ShowChoiceImage), p1);
        case NTF_AUTO_PATH: return Call(UIOP(KUiPlayerBar, ShowBar), p1, p2);
        case NTF_REVIVE_2: return Call(UIOP(KReviveWnd, AutoLocalRevive));
        case NTF_SELECT_NPC:
            if (p1) return UiWindowOpen(UiWindowId::KUiSelectNpc, p1);
            UiWindowClose(UiWindowId::KUiSelectNpc, false);
            return 0;
        case NTF_PROCESS_TIMER:
            if (p1) return UiWindowOpen(UiWindowId::KUiProcessTimer, p1);
            UiWindowClose(UiWindowId::KUiProcessTimer, true);
            return 0;
        case NTF_TEAM_BAR:
            if (p1) return CallIfVisible(UIOP(KUiTeamBar, UpdateMembers), p1);
            if (!UiWindowIsVisible(UiWindowId::KUiTeamBar)) UiWindowOpen(UiWindowId::KUiTeamBar);
            return Call(UIOP(KUiTeamManage, OnTeamChanged));
        default: return id - 1;
    }
}

int KClientCallback::ObjectEvent(int kind, KUiObjectDesc* object, int flag) {
    if (kind == 1) {
        WndRoot_ClearHeldObject();
        if (object && object->nKind != 0) UiWindowCall(UIOP(KUiHeldObject, StartHold), reinterpret_cast<P>(object));
        return 0;
    }
    if (kind != 2 || !object) return 0;
    const P record = reinterpret_cast<P>(object);
    switch (object->nPlace) {
        case 3: return Call(UIOP(KUiShortcutBar, SetCell), record, flag);
        case 4: return Call(UIOP(KUiItem, UpdateEquipRoom), record, flag);
        case 5:
        case 7:
            Call(UIOP(KUiItem, UpdateBagRoom), record, flag);
            if (flag == 0) Call(UIOP(KUiStatus, UpdateItem), record);
            return 0;
        case 6:
        case 14:
        case 15:
        case 16: return Call(UIOP(KUiStoreBox, UpdateRoom), record, flag);
        case 18:
        case 19: {
            const bool own = object->nPlace == 18;
            if (UiWindowExists(UiWindowId::KUiTrade))
                return Call(own ? UIOP(KUiTrade, UpdateOwnRoom) : UIOP(KUiTrade, UpdateOtherRoom), record, flag);
            if (UiWindowExists(UiWindowId::KUiGambling))
                return Call(own ? UIOP(KUiGambling, UpdateOwnRoom) : UIOP(KUiGambling, UpdateOtherRoom), record, flag);
            return 0;
        }
        case 20: return Call(UIOP(KUiGiveItem, UpdateRoom), record, flag);
        case 21: return Call(UIOP(KUiCombineItem, OnItemPlaced), record, flag);
        case 22: return Call(UIOP(KUiShop, UpdateGoods), record, flag);
        default: return 0;
    }
}

void KClientCallback::TradeEvent(int kind, intptr_t data, int param) {
    if (kind == 1 || kind == 2) {
        if (!data) return;
        UiCloseAllWindows(false);
        UiWindowOpen(kind == 1 ? UiWindowId::KUiTrade : UiWindowId::KUiGambling, data);
        return;
    }
    static constexpr UiOp kTrade[] = {UIOP(KUiTrade, OnMoneyNotice), UIOP(KUiTrade, OnItemNotice),
                                      UIOP(KUiTrade, OnLockState), UIOP(KUiTrade, OnTradeEnd)};
    static constexpr UiOp kWager[] = {UIOP(KUiGambling, OnMoneyNotice), UIOP(KUiGambling, OnItemNotice),
                                      UIOP(KUiGambling, OnLockState), UIOP(KUiGambling, OnResult),
                                      UIOP(KUiGambling, OnWagerEnd)};
    if (kind == 3 || kind == 5 || kind == 7 || kind == 9) {
        if (UiWindowExists(UiWindowId::KUiTrade)) Call(kTrade[(kind - 3) / 2], data, param);
    } else if (kind == 4 || kind == 6 || kind == 8 || kind == 10 || kind == 11) {
        const int slot = kind == 11 ? 4 : (kind - 4) / 2;
        if (UiWindowExists(UiWindowId::KUiGambling)) Call(kWager[slot], data, param);
    }
}

void KClientCallback::ChannelMessage(int channelId, const char* sender, const char* text, int length, int open) {
    if (!open) {
        ShowSystemText("\xB1\xA7\xC7\xB8, \xC6\xB5\xB5\xC0\xBB\xB9\xCE\xB4\xBF\xAA\xB7\xC5,"
                       "\xCF\xFB\xCF\xA2\xCE\xDE\xB7\xA8\xB7\xA2\xB5\xBD!");
        return;
    }
    if (!text || length < 0 || length > kMaxTextLength) return;
    if (channelId == -1) {
        const int count = Call(UIOP(KUiMsgPad, GetChannelCount));
        int found = -1;
        for (int i = 0; i < count && i < 256; ++i) {
            if (Call(UIOP(KUiMsgPad, IsChannelOfKind), i, 5)) {
                found = Call(UIOP(KUiMsgPad, GetChannelId), i);
                break;
            }
        }
        if (found < 0) return;
        channelId = found;
    } else {
        if (Call(UIOP(KUiMsgPad, GetChannelIndexById), channelId) < 0) return;
        if (Blacklist_Contains(sender)) return;
    }
    const KChatLineRecord message{sender ? sender : "", text, length};
    Call(UIOP(KUiMsgPad, AddChannelMessage), channelId, reinterpret_cast<P>(&message));
    if (Call(UIOP(KUiMsgPad, IsChannelOpen), Call(UIOP(KUiMsgPad, GetChannelIndexById), channelId)) &&
        Call(UIOP(KUiMsgPad, IsChannelIdOfKind), channelId, 4) &&
        g_pCoreShell && HasName(sender)) {
        KUiPlayerRef npc{};
        int npcKind = -1;
        if (g_pCoreShell->FindNpcByName(sender, &npc, &npcKind) && npcKind == 1)
            g_pCoreShell->SetNpcChatText(&npc, text, length);
    }
}

void KClientCallback::PrivateMessage(const char* sender, const char* receiver, const char* text, int length,
                                     int online) {
    if (online) {
        if (!text || length < 0 || length > kMaxTextLength || Blacklist_Contains(sender)) return;
        const KChatPrivateRecord message{sender ? sender : "", receiver ? receiver : "", text, length};
        Call(UIOP(KUiMsgPad, ShowPlayerMessage), reinterpret_cast<P>(&message));
        return;
    }
    ShowSystemText(Format("Ng\xAD\xEAi ch\xAAi %s kh\xAB\x6E\x67 tr\xF7\x63 tuy\xD5\x6E!", receiver ? receiver : ""));
}

void KClientCallback::ChannelIdAssigned(const char* channelName, int channelId, int value) {
    if (!channelName) return;
    const KChatBindingRecord channel{channelName, channelId, value};
    Call(UIOP(KUiMsgPad, AddChannel), reinterpret_cast<P>(&channel));
    g_UiContext.LoadAutoPlaySettings();
    Call(UIOP(KUiAutoAI, SyncState));
}

void KClientCallback::FriendInvited(const char* name) {
    if (!HasName(name)) return;
    PostSystemMessage(Format("%s xin th\xAAm l\xB5m h\xB6o h\xE6u!", name), 0x04, 0x0A, 0x03, 0x40, NameRecord(name));
}

void KClientCallback::FriendInviteAnswered(const char* name, int answer) {
    if (!HasName(name)) return;
    switch (answer) {
        case 0: {
            PostSystemMessage(Format("B\xB9n v\xB5 %s tr\xD8 th\xB5nh h\xB6o h\xE6u!", name), 0x04, 0x09, 0x02, 0x40,
                              NameRecord(name));
            if (Blacklist_Contains(name))
                ChatCentre(UIOP(KUiChatCentre, DeleteUnitMember), BLACKLIST_UNIT, name, nullptr, 0);
            ChatCentre(UIOP(KUiChatCentre, CreateUnitMemberInUnit0), "", name);
            ChatCentre(UIOP(KUiChatCentre, SetUnitMemberStatus), name, nullptr, nullptr, 1);
            break;
        }
        case 1: PostSystemMessage(Format("%s t\xAB ch\xE8i l\xE5i m\xE1i h\xB6o h\xE6u!", name), 0x04, 0x01, 0x01, 0x00); break;
        case 2: PostSystemMessage(Format("Th\xAAm %s l\xB5m h\xB6o h\xE6u th\xCBt b\xB9i", name), 0, 0, 0, 0); break;
        default: break;
    }
}

void KClientCallback::FriendOnlineChanged(const char* name, int online) {
    if (!HasName(name)) return;
    if (ChatCentre(UIOP(KUiChatCentre, SetUnitMemberStatus), name, nullptr, nullptr, online) <= 0) return;
    if (online == 1) PostSystemMessage(Format("%s tr\xAA\x6E m\xB9ng.", name), 0, 0, 0, 0);
    if (online == 0) PostSystemMessage(Format("%s r\xEAi m\xB9ng", name), 0, 0, 0, 0);
}

void KClientCallback::FriendGroupSet(const char* name, const char* groupName, const char* data, int status) {
    if (!HasName(name)) return;
    ChatCentre(UIOP(KUiChatCentre, SetMemberGroup), name, groupName ? groupName : "", data ? data : "", status);
}

void KClientCallback::FriendAdded(const char* groupName, const char* name) {
    if (!HasName(name)) return;
    ChatCentre(UIOP(KUiChatCentre, AddMemberToGroup), name, groupName ? groupName : "", "", 1);
}

// --- blacklist -------------------------------------------------------------------

void Blacklist_Add(const char* name, const char* group) {
    if (!HasName(name)) return;
    if (BlackMap().size() >= BLACKLIST_MAX && BlackMap().count(name) == 0) return;
    BlackMap()[name] = group ? group : "";
    ChatCentre(UIOP(KUiChatCentre, CreateUnitMember), BLACKLIST_UNIT, group ? group : "", name);
}

void Blacklist_Remove(const char* name) {
    if (!HasName(name)) return;
    if (BlackMap().erase(name)) ChatCentre(UIOP(KUiChatCentre, DeleteUnitMember), BLACKLIST_UNIT, name, nullptr, 1);
}

bool Blacklist_Contains(const char* name) { return HasName(name) && BlackMap().count(name) != 0; }

void Blacklist_Clear() { BlackMap().clear(); }

void Blacklist_Init() {
    Blacklist_Clear();
    Call(UIOP(KUiChatCentre, CreateUnit), reinterpret_cast<P>(BLACKLIST_UNIT),
         reinterpret_cast<P>(&BlacklistNotifier()));
}

std::string Blacklist_GetGroup(const char* name) {
    if (!HasName(name)) return {};
    const auto it = BlackMap().find(name);
    return it == BlackMap().end() ? std::string() : it->second;
}

void Blacklist_SetGroup(const char* name, const char* group) {
    if (HasName(name)) BlackMap()[name] = group ? group : "";
}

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

int Broadcast(const char* function, std::initializer_list<const char*> args) {
    std::vector<std::string_view> views;
    for (const char* arg : args) {
        if (!arg) return 1;
        views.emplace_back(arg);
    }
    if (views.empty() || views[0].empty()) return 1;
    std::string line = std::string(function) + "(";
    for (size_t i = 0; i < views.size(); ++i) line += (i ? ", " : "") + ScriptQuote(views[i]);
    line += ")";
    return g_UiContext.BroadcastEvent(line.c_str());
}

bool IsBlacklistUnit(const char* unit) { return unit && std::strcmp(unit, BLACKLIST_UNIT) == 0; }

void RegroupMembers(intptr_t members, const char* group) {
    const auto* list = reinterpret_cast<const std::vector<std::string>*>(members);
    if (!list) return;
    for (const std::string& name : *list) Blacklist_SetGroup(name.c_str(), group);
}

}  // namespace

int AddinNotify::CreateUnit(const char* unit) { return Broadcast("CreateUnit", {unit}); }
int AddinNotify::DeleteUnit(const char* unit) { return Broadcast("DeleteUnit", {unit}); }
int AddinNotify::CreateUnitGroup(const char* unit, const char* group) {
    return Broadcast("CreateUnitGroup", {unit, group});
}
int AddinNotify::RenameUnitGroup(const char* unit, const char* group, const char* newName, intptr_t) {
    return Broadcast("RenameUnitGroup", {unit, group, newName});
}
int AddinNotify::DeleteUnitGroup(const char* unit, const char* group, intptr_t) {
    return Broadcast("DeleteUnitGroup", {unit, group});
}
int AddinNotify::MoveUnitGroup(const char* unit, const char* group, const char* target, intptr_t) {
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

int BlacklistNotify::RenameUnitGroup(const char* unit, const char* group, const char* newName, intptr_t members) {
    const int result = AddinNotify::RenameUnitGroup(unit, group, newName, members);
    if (IsBlacklistUnit(unit)) RegroupMembers(members, newName ? newName : "");
    return result;
}

int BlacklistNotify::DeleteUnitGroup(const char* unit, const char* group, intptr_t members) {
    const int result = AddinNotify::DeleteUnitGroup(unit, group, members);
    if (IsBlacklistUnit(unit)) RegroupMembers(members, "");
    return result;
}

int BlacklistNotify::MoveUnitGroup(const char* unit, const char* group, const char* target, intptr_t members) {
    const int result = AddinNotify::MoveUnitGroup(unit, group, target, members);
    if (IsBlacklistUnit(unit)) RegroupMembers(members, target ? target : "");
    return result;
}

int BlacklistNotify::DeleteUnitMember(const char* unit, const char* member) {
    const int result = AddinNotify::DeleteUnitMember(unit, member);
    if (IsBlacklistUnit(unit) && HasName(member)) BlackMap().erase(member);
    return result;
}

int BlacklistNotify::MoveUnitMember(const char* unit, const char* member, const char* group) {
    const int result = AddinNotify::MoveUnitMember(unit, member, group);
    if (IsBlacklistUnit(unit)) Blacklist_SetGroup(member, group ? group : "");
    return result;
}

namespace {
class KAddinNotifier final : public AddinNotify {};
class KBlacklistNotifier final : public BlacklistNotify {};
}  // namespace

AddinNotify& AddinNotifier() {
    static KAddinNotifier s_Notifier;
    return s_Notifier;
}

BlacklistNotify& BlacklistNotifier() {
    static KBlacklistNotifier s_Notifier;
    return s_Notifier;
}
