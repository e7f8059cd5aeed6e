#include "social/KChatTeamList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "engine/KFilePath.h"
#include "item/KPlayerItems.h"
#include "engine/KIniFile.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "platform/ByteReader.h"
#include "player/KPlayer.h"
#include "player/KSysMsg.h"
#include "protocol/ClientPacket.h"
#include "social/SocialCommon.h"

using social::Me;
using social::MyNpc;

namespace {

constexpr const char* kFirstGroup = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
constexpr const char* kStranger = "\xC4\xB0\xC9\xFA\xC8\xCB";

const char* TargetName(int kind) {
    switch (kind) {
    case 1: return "\xCB\xF9\xD3\xD0\xCD\xE6\xBC\xD2";
    case 2: return "\xB8\xBD\xBD\xFC\xCD\xE6\xBC\xD2";
    case 3: return "\xBA\xC3\xD3\xD1";
    case 4: return "\xB6\xD3\xD3\xD1";
    case 5: return "\xCD\xAC\xC3\xC5";
    case 6: return "\xB0\xEF\xD6\xDA";
    case 7: return "Battle";
    case 9: return "\xCF\xB5\xCD\xB3";
    default: return "";
    }
}

const char* ChannelName(int channel) {
    switch (channel) {
    case 4: return "\xB6\xD3\xCE\xE9\xC6\xB5\xB5\xC0";
    case 5: return "\xC3\xC5\xC5\xC9\xC6\xB5\xB5\xC0";
    case 8: return "\xCB\xBD\xC1\xC4\xC6\xB5\xB5\xC0";
    default: return "";
    }
}

void ShowNamed(const char* format, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, format, name);
    g_ShowSystemMessage(text);
}

void FillTarget(KUiChatTarget& rec, int kind, int a, int b, const char* name) {
    std::memset(&rec, 0, sizeof rec);
    rec.nKind = kind;
    rec.nA = a;
    rec.nB = b;
    social::CopyName(rec.szName, name);
}

// A player record with the name and the two ids, and a state word.
KUiPlayerEntry FriendRecord(const CChatFriend& f, uint32_t index, int state) {
    KUiPlayerEntry rec{};
    social::CopyName(rec.ref.szName, f.name);
    rec.ref.uId = f.id;
    rec.ref.nIndex = static_cast<int32_t>(index);
    rec.ref.nResKind = state;
    return rec;
}

bool ValidGroup(int group) { return group >= 0 && group < KChatTeamList::GROUPS; }

}  // namespace

std::string g_ChatFolder(const char* characterName) {
    std::string part;
    for (size_t i = 0; characterName && characterName[i] && i < 31; ++i) {
        const unsigned char c = static_cast<unsigned char>(characterName[i]);
        const bool unsafe = c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
        part.push_back(unsafe ? '_' : static_cast<char>(c));
    }
    if (part.empty()) return {};
    // "." and ".." (and any name of dots alone) would name the folder itself
    // or its parent.
    if (part.find_first_not_of('.') == std::string::npos) part.assign(part.size(), '_');
    return "\\chat\\" + part;
}

KChatTeamList& g_ChatTeamList() {
    // Lives to the end of the process: the player's reset may reach it while
    // the statics are destroyed.
    static KChatTeamList* list = new KChatTeamList;
    return *list;
}

KChatTeamList::~KChatTeamList() { CloseIni(); }

void KChatTeamList::CloseIni() {
    if (m_pIni) m_pIni->Release();
    m_pIni = nullptr;
}

void KChatTeamList::Reset() {
    m_bLoaded = 0;
    m_nTargetKind = 2;
    m_Applications.clear();
    m_nReserved = 0;
    m_nChannelMask = ALWAYS_ON;
    m_nTargetA = m_nTargetB = 0;
    for (KFriendGroup& g : m_Groups) g = KFriendGroup();
    social::CopyName(m_Groups[0].name, kFirstGroup);
    m_bFriendSync = 0;
}

// ------------------------------------------------------------------ chat lines

void KChatTeamList::OnChatPacket(const uint8_t* message, uint32_t size) {
    plat::ByteReader msg(message, size);
    msg.skip(3);
    const int kind = msg.u8();
    const size_t nameLength = msg.u8();
    const size_t headerLength = msg.u8();
    const size_t textLength = msg.u16();
    const uint32_t sender = msg.u32();
    // A name of 32 bytes or more, a header beyond the record's 16 bytes or a
    // text of 512 or more: the line is dropped.
    if (!msg.ok() || kind < 1 || kind > 9 || nameLength >= 32 || headerLength > CHAT_HEADER_MAX ||
        textLength > CHAT_TEXT_MAX)
        return;
    const uint8_t* name = msg.view(nameLength);
    const uint8_t* header = msg.view(headerLength);
    const uint8_t* text = msg.view(textLength);
    if (!msg.ok()) return;

    const KNpc* own = MyNpc();
    if ((kind == 1 || kind == 3 || kind == 6 || kind == 7) && sender == Me().m_dwID) return;
    if ((kind == 2 || kind == 4 || kind == 5) && own && sender == own->m_dwID) return;
    if (kind == 2 && NpcSet.SearchID(sender) <= 0) return;

    if (kind != 3) {
        char line[CHAT_TEXT_MAX + 1] = {};
        std::memcpy(line, text, textLength);
        KUiChatRecord rec{};
        rec.byHeaderLength = static_cast<uint8_t>(headerLength);
        rec.wTextLength = static_cast<uint16_t>(textLength);
        social::CopyName(rec.szSender, std::string_view(reinterpret_cast<const char*>(name), nameLength));
        std::memcpy(rec.header, header, headerLength);
        g_OnCoreNotify(NTF_CHAT_20, reinterpret_cast<intptr_t>(line), reinterpret_cast<intptr_t>(&rec));
        return;
    }

    // A private line: from a friend, or from a character in view.
    KUiPlayerEntry who{};
    bool known = false;
    for (const KFriendGroup& g : m_Groups) {
        for (const CChatFriend& f : g.members)
            if (f.id == sender) {
                who = FriendRecord(f, f.second, 0);
                who.ref.uId = sender;
                known = true;
                break;
            }
        if (known) break;
    }
    if (!known) {
        const KNpc* npc = g_GetNpc(NpcSet.SearchPlayerByNameId(sender));
        if (!npc) return;
        social::CopyName(who.ref.szName, npc->m_szName);
        who.ref.uId = sender;
    }
    KUiPrivateLine line{};
    if (headerLength == 4)
        for (int i = 0; i < 4; ++i) line.header[i] = header[3 - i];
    line.wTextLength = static_cast<uint16_t>(textLength);
    std::memcpy(line.szText, text, textLength);
    g_OnCoreNotify(NTF_CHAT_25, reinterpret_cast<intptr_t>(&line), reinterpret_cast<intptr_t>(&who));
}

namespace {

bool SendLine(int kind, const KUiChatRecord& record, const char* text, int a, int b) {
    const size_t length = std::min<size_t>({record.wTextLength, CHAT_TEXT_MAX, social::BoundedLength(text, CHAT_TEXT_MAX)});
    if (length == 0) return false;
    const size_t header = std::min<size_t>(record.byHeaderLength, CHAT_HEADER_MAX);
    KClientPacket::Extended(C2S_CHAT, static_cast<uint8_t>(kind))
        .u8(record.byFlag)
        .u8(static_cast<uint8_t>(header))
        .u16(static_cast<uint16_t>(length))
        .u32(static_cast<uint32_t>(a))
        .u32(static_cast<uint32_t>(b))
        .bytes(record.header, header)
        .bytes(text, length)
        .Send();
    return true;
}

}  // namespace

int KChatTeamList::SendChat(const KUiChatRecord* record, const char* text) {
    if (!record || !text || record->byFlag != 0) return 0;
    return SendLine(m_nTargetKind, *record, text, m_nTargetA, m_nTargetB) ? 1 : 0;
}

int KChatTeamList::SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* record, const char* text) {
    if (!record || !text) return 0;
    return SendLine(3, *record, text, static_cast<int>(id), static_cast<int>(value)) ? 1 : 0;
}

void KChatTeamList::SetChatTarget(int kind, int a, int b) {
    if (kind < 1 || kind > 9) return;
    m_nTargetKind = kind;
    if (kind == 3 || kind == 8) {
        m_nTargetA = a;
        m_nTargetB = b;
    }
    g_OnCoreNotify(NTF_CHAT_21, 0, 0);
}

void KChatTeamList::SendChannelMask() const {
    KClientPacket::Standard(C2S_CHAT_5E).u32(static_cast<uint32_t>(m_nChannelMask)).Send();
}

void KChatTeamList::EnableChannel(int channel) {
    if (channel < 1 || channel > 9) return;
    m_nChannelMask |= 1 << (channel - 1);
    SaveChannels(social::MyName());
    SendChannelMask();
}

void KChatTeamList::DisableChannel(int channel) {
    if (channel < 1 || channel > 9) return;
    if (channel >= 3 && channel <= 8) m_nChannelMask &= ~(1 << (channel - 1));
    SaveChannels(social::MyName());
    SendChannelMask();
}

int KChatTeamList::CheckChatCost(int kind, int show) const {
    const KNpc* npc = MyNpc();
    const int level = npc ? npc->m_nLevel : 0;
    const int mana = npc ? npc->m_nMana : 0;
    const int maxMana = npc ? npc->m_nManaMax : 0;
    int code = 0, argument = 0;
    auto needMana = [&](int64_t need) {
        if (mana < need) {
            code = 3;
            argument = static_cast<int>(need);
        }
    };
    switch (kind) {
    case 1: {
        const int64_t money = g_PlayerItems.GetTotalMoney();
        if (money < 10) code = 1, argument = 10;
        break;
    }
    case 2:
        if (level < 10) code = 2, argument = 10;
        needMana(maxMana / 2);
        break;
    case 3:
        needMana(maxMana / 10);
        break;
    case 4:
        if (level < 20) code = 2, argument = 20;
        needMana(int64_t{maxMana} * 4 / 5);
        break;
    default:
        return 0;
    }
    if (show && code) {
        char text[128];
        if (code == 1) std::snprintf(text, sizeof text, "Ti\xD2n kh\xABng \xAE\xF1 %d l\xAD\xEEng.", argument);
        if (code == 2) std::snprintf(text, sizeof text, "\xA7\xBCng c\xCAp kh\xABng \xAE\xF1 %d c\xCAp.", argument);
        if (code == 3) std::snprintf(text, sizeof text, "N\xE9i l\xF9" "c kh\xABng \xAE\xF1 %d \xAEi\xD3m.", argument);
        g_ShowSystemMessage(text);
    }
    return code;
}

int KChatTeamList::GetTargetKinds(KUiChatTarget* out, int count) const {
    const bool inTeam = Me().m_nTeamId > 0;
    if (!out) return inTeam ? 3 : 2;
    int n = 0;
    auto add = [&](int kind) {
        if (n < count) FillTarget(out[n++], kind, 0, 0, TargetName(kind));
    };
    add(2);
    if (inTeam) add(4);
    if (Me().m_cFaction.GetFaction() >= 0) add(5);
    for (int i = n; i < count; ++i) std::memset(&out[i], 0, sizeof out[i]);
    return n;
}

int KChatTeamList::GetChannels(KUiChatTarget* out, int count) const {
    if (!out) return 3;
    int n = 0;
    for (int channel : {4, 5, 8})
        if (n < count) FillTarget(out[n++], channel, 0, (m_nChannelMask >> (channel - 1)) & 1, ChannelName(channel));
    for (int i = n; i < count; ++i) std::memset(&out[i], 0, sizeof out[i]);
    return n;
}

int KChatTeamList::GetChatTarget(KUiChatTarget* out) const {
    if (!out) return 0;
    const char* name = TargetName(m_nTargetKind);
    if (m_nTargetKind == 8) {
        const KNpc* npc = g_GetNpc(NpcSet.SearchID(static_cast<uint32_t>(m_nTargetA)));
        name = npc ? npc->m_szName : kStranger;
    }
    FillTarget(*out, m_nTargetKind, m_nTargetA, m_nTargetB, name);
    return 1;
}

// ------------------------------------------------------------------ groups

int KChatTeamList::CreateGroup(const char* own, const char* name) {
    if (!own || !own[0] || !name || !name[0]) return -1;
    // A name that does not fit the group's 32 bytes is refused.
    if (social::BoundedLength(name, 31) > 31) return -1;
    for (const KFriendGroup& g : m_Groups)
        if (g.name[0] && std::strcmp(g.name, name) == 0) {
            g_ShowSystemMessage("Th\xB5nh l\xCBp chia t\xE6 h\xB6o h\xF7u th\xCAt b\xB9i.");
            g_ShowSystemMessage("\xA7\xB7 t\xE5n t\xB9i t\xE6 \xAE\xE9i c\xEFng t\xAAn.");
            return -1;
        }
    for (int i = 1; i < GROUPS; ++i)
        if (!m_Groups[i].name[0] && m_Groups[i].members.empty()) {
            social::CopyName(m_Groups[i].name, name);
            Save(own);
            return i;
        }
    g_ShowSystemMessage("Th\xB5nh l\xCBp chia t\xE6 h\xB6o h\xF7u th\xCAt b\xB9i.");
    g_ShowSystemMessage("\xA7\xB7 \xAE\xB9t \xAE\xD5n s\xE8 t\xE8i \xAE" "a c\xF1" "a t\xE6 \xAE\xE9i.");
    return -1;
}

int KChatTeamList::RenameGroup(int group, const char* name, const char* own) {
    if (group < 1 || group >= GROUPS || !m_Groups[group].name[0]) return 0;
    if (!name || !name[0] || social::BoundedLength(name, 31) > 31) return 0;
    for (int i = 0; i < GROUPS; ++i)
        if (i != group && m_Groups[i].name[0] && std::strcmp(m_Groups[i].name, name) == 0) {
            g_ShowSystemMessage("Thay \xAE\xE6i t\xAAn t\xE6 \xAE\xE9i th\xCAt b\xB9i.");
            g_ShowSystemMessage("\xA7\xB7 t\xE5n t\xB9i t\xE6 \xAE\xE9i c\xEFng t\xAAn.");
            return 0;
        }
    social::CopyName(m_Groups[group].name, name);
    Save(own);
    return 1;
}

int KChatTeamList::DeleteGroup(int group, const char* own) {
    if (group == 0) {
        g_ShowSystemMessage("X\xE3" "a t\xE6 \xAE\xE9i th\xCAt b\xB9i.");
        g_ShowSystemMessage("T\xE6 \xAE\xE9i n\xB5y kh\xABng \xAE\xAD\xEE" "c ph\xD0p x\xE3" "a.");
        return 0;
    }
    if (group < 1 || group >= GROUPS || !m_Groups[group].name[0]) return 0;
    KFriendGroup& g = m_Groups[group];
    m_Groups[0].members.insert(m_Groups[0].members.end(), g.members.begin(), g.members.end());
    g = KFriendGroup();
    Save(own);
    return 1;
}

int KChatTeamList::MoveFriend(uint32_t id, int from, int to) {
    if (!ValidGroup(from) || !ValidGroup(to) || !m_Groups[to].name[0]) return 0;
    std::vector<CChatFriend>& source = m_Groups[from].members;
    auto it = std::find_if(source.begin(), source.end(), [id](const CChatFriend& f) { return f.id == id; });
    if (it == source.end()) return 0;
    const CChatFriend moved = *it;
    source.erase(it);
    m_Groups[to].members.push_back(moved);
    Save(social::MyName());
    return 1;
}

int KChatTeamList::RemoveFriend(uint32_t id, int group, const char* own) {
    if (!ValidGroup(group)) return 0;
    std::vector<CChatFriend>& members = m_Groups[group].members;
    auto it = std::find_if(members.begin(), members.end(), [id](const CChatFriend& f) { return f.id == id; });
    if (it == members.end()) return 0;
    members.erase(it);
    Save(own);
    KClientPacket::Standard(C2S_FRIEND_REMOVE).u32(id).Send();
    g_OnCoreNotify(NTF_FRIEND_LIST_CHANGED, 0, group);
    return 1;
}

int KChatTeamList::FindFriendGroup(uint32_t id) const {
    for (int i = 0; i < GROUPS; ++i) {
        if (i > 0 && !m_Groups[i].name[0]) continue;
        for (const CChatFriend& f : m_Groups[i].members)
            if (f.id == id) return i;
    }
    return -1;
}

int KChatTeamList::NextGroup(int index, KUiFriendGroup* out) const {
    if (!out || index > 9) return -1;
    for (int i = std::max(index, 0); i < GROUPS; ++i)
        if (m_Groups[i].name[0]) {
            social::CopyName(out->szName, m_Groups[i].name);
            out->nCount = m_Groups[i].Count();
            return i;
        }
    return -1;
}

int KChatTeamList::GetGroupMembers(int group, KUiPlayerEntry* out, int capacity) const {
    if (!out || !ValidGroup(group) || !m_Groups[group].name[0]) return 0;
    int n = 0;
    for (const CChatFriend& f : m_Groups[group].members) {
        if (n >= capacity) break;
        KUiPlayerEntry& rec = out[n++];
        social::CopyName(rec.ref.szName, f.name);
        rec.ref.uId = f.id;
        rec.ref.nIndex = static_cast<int32_t>(f.second);
        rec.ref.nResKind = f.second ? 0 : 4;
    }
    return n;
}

// ------------------------------------------------------------------ friends

void KChatTeamList::AddFriend(uint32_t id, uint32_t second, const char* name, int group) {
    if (!name || !name[0] || !ValidGroup(group)) return;
    CChatFriend f;
    f.id = id;
    f.second = second;
    social::CopyName(f.name, name);
    m_Groups[group].members.push_back(f);
    g_OnCoreNotify(NTF_FRIEND_LIST_CHANGED, 0, group);
}

int KChatTeamList::HasFriend(uint32_t second) const {
    for (const KFriendGroup& g : m_Groups)
        for (const CChatFriend& f : g.members)
            if (f.second == second) return 1;
    return 0;
}

int KChatTeamList::TakeFriend(uint32_t id, char* name, int size) {
    for (int i = 0; i < GROUPS; ++i) {
        std::vector<CChatFriend>& members = m_Groups[i].members;
        auto it = std::find_if(members.begin(), members.end(), [id](const CChatFriend& f) { return f.id == id; });
        if (it == members.end()) continue;
        if (name && size > 0) social::CopyName(name, static_cast<size_t>(size), it->name);
        members.erase(it);
        return i;
    }
    return -1;
}

void KChatTeamList::OnFriendOnline(uint32_t id, int state) {
    if (state <= 0) return;
    for (int i = 0; i < GROUPS; ++i) {
        if (!m_Groups[i].name[0]) continue;
        for (CChatFriend& f : m_Groups[i].members)
            if (f.id == id) {
                f.second = static_cast<uint32_t>(state);
                KUiPlayerEntry rec = FriendRecord(f, f.second, 0);
                g_OnCoreNotify(NTF_FRIEND_STATE, reinterpret_cast<intptr_t>(&rec), i);
                ShowNamed("%s tr\xAAn m\xB9ng.", f.name);
                return;
            }
    }
}

void KChatTeamList::OnFriendOffline(uint32_t id) {
    for (int i = 0; i < GROUPS; ++i)
        for (CChatFriend& f : m_Groups[i].members)
            if (f.id == id) {
                f.second = 0;
                KUiPlayerEntry rec = FriendRecord(f, 0, 4);
                g_OnCoreNotify(NTF_FRIEND_STATE, reinterpret_cast<intptr_t>(&rec), i);
                ShowNamed("%s r\xEAi m\xB9ng", f.name);
                return;
            }
}

// ------------------------------------------------------------------ the group file

void KChatTeamList::Save(const char* own) {
    // The groups are kept in memory only: the folder is made, nothing written.
    const std::string folder = g_ChatFolder(own);
    if (!folder.empty()) g_CreatePath(folder.c_str());
}

void KChatTeamList::SaveChannels(const char* own) { Save(own); }

int KChatTeamList::FindFriendTeam(const char* own, const char* friendName) {
    const std::string folder = g_ChatFolder(own);
    if (folder.empty() || !friendName || !friendName[0]) return -1;
    if (!m_bLoaded) {
        const std::string path = folder + "\\Team.cht";
        IIniFile* ini = g_OpenIniFile(path.c_str());
        if (!ini) {
            Save(own);
            ini = g_OpenIniFile(path.c_str());
        }
        if (ini) {
            CloseIni();
            m_pIni = ini;
            social::CopyName(m_Groups[0].name, kFirstGroup);
            for (int i = 1; i < GROUPS; ++i) {
                char key[4], name[32] = {};
                std::snprintf(key, sizeof key, "%d", i);
                m_pIni->GetString("TeamName", key, "", name, sizeof name);
                if (name[0]) social::CopyName(m_Groups[i].name, name);
            }
        }
        m_bLoaded = 1;
    }
    if (!m_pIni) return -1;
    for (int g = 0; g < GROUPS; ++g) {
        char key[4], groupName[32] = {};
        std::snprintf(key, sizeof key, "%d", g);
        m_pIni->GetString("TeamName", key, "", groupName, sizeof groupName);
        if (!groupName[0]) continue;
        char section[40];
        std::snprintf(section, sizeof section, "T_%s", groupName);
        int count = 0;
        m_pIni->GetInteger(section, "FriendNo", 0, &count);
        // A count beyond any friend list makes the section unusable.
        if (count < 0 || count > MAX_FRIENDS_IN_FILE) continue;
        for (int i = 0; i < count; ++i) {
            char memberKey[8], member[32] = {};
            std::snprintf(memberKey, sizeof memberKey, "%d", i);
            m_pIni->GetString(section, memberKey, "", member, sizeof member);
            if (member[0] && std::strcmp(member, friendName) == 0) return g;
        }
    }
    return -1;
}
