// The item world with the client player bound to its character: the
// recording callback and connection lent, a fixed tick count, an armour of
// six attributes the character takes, and helpers that sync items into the
// player's rooms through the server's messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "item/KPlayerItems.h"
#include "item_world.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "support/WorldMessages.h"

namespace itemtest {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kNpcId = 0x00ABCDEF;
constexpr uint32_t kPlayerId = 0x11223344;

// The standard client header with the bound player's id and the fixed tick.
inline Bytes Header(uint8_t id) { return {id, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}; }
inline Bytes With(Bytes head, std::initializer_list<uint8_t> tail) {
    head.insert(head.end(), tail);
    return head;
}
// The server's move result.
inline Bytes Moved(int ok, KItemPos from, KItemPos to) {
    return {0x6B,
            static_cast<uint8_t>(ok),
            static_cast<uint8_t>(from.room),
            static_cast<uint8_t>(from.x),
            static_cast<uint8_t>(from.y),
            static_cast<uint8_t>(to.room),
            static_cast<uint8_t>(to.x),
            static_cast<uint8_t>(to.y)};
}

class ItemPlayerWorld : public ItemWorld {
protected:
    void SetUp() override {
        ItemWorld::SetUp();
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\n");
        ASSERT_EQ(NpcSet.Init(), 1);
        LendCallback();
        LendNetClient();
        FixedTicks::now = 0xA0B0C0D0u;
        const int npc = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
        NpcSet.SetNpcId(npc, kNpcId);
        NpcSet.SetPlayerId(npc, kPlayerId);
        Dispatch(TestCurrentPlayer(kNpcId));
        ASSERT_EQ(g_nClientPlayerNpc, npc);
        // An armour of six attributes the character takes, and a base life
        // and mana for the percentages to work on.
        skilltest::Table armour;
        armour.Row({{"Name", "Gi\xB8p"}, {"Genre", "1"}, {"DetailType", "3"}, {"ParticularType", "1"}, {"Level", "0"},
                    {"ResID", "7"}, {"ReqProp1Type", "5"}, {"ReqProp1Value", "10"},
                    {"BasicProp1Type", "lifemax_v"}, {"BasicProp1PA1Min", "100"}, {"BasicProp1PA1Max", "100"},
                    {"BasicProp2Type", "manamax_v"}, {"BasicProp2PA1Min", "50"}, {"BasicProp2PA1Max", "50"},
                    {"BasicProp3Type", "armordefense_v"}, {"BasicProp3PA1Min", "20"}, {"BasicProp3PA1Max", "20"},
                    {"BasicProp4Type", "addexdefence_v"}, {"BasicProp4PA1Min", "5"}, {"BasicProp4PA1Max", "5"},
                    {"BasicProp5Type", "lifemax_p"}, {"BasicProp5PA1Min", "15"}, {"BasicProp5PA1Max", "15"},
                    {"BasicProp6Type", "manamax_p"}, {"BasicProp6PA1Min", "7"}, {"BasicProp6PA1Max", "7"}});
        itemtest::Fill(Bank().m_General[2], armour.Text());
        Npc().AddMaxLife(333, 0, 0);
        Npc().AddMaxMana(77, 0, 0);
        net.sent.clear();
        callback.calls.clear();
        callback.onNotify = [this](int id, intptr_t p1, intptr_t) {
            if (id == NTF_SYSTEM_MESSAGE) messages.push_back(reinterpret_cast<const KSysMsgRecord*>(p1)->text);
            if (id == NTF_MESSAGE_LINE) messages.push_back(reinterpret_cast<const KChatLineRecord*>(p1)->text);
            return 0;
        };
    }
    void TearDown() override {
        NpcSet.Release();
        ItemWorld::TearDown();
    }
    void Dispatch(const Bytes& m) { DispatchServerMessage(m.data(), static_cast<uint32_t>(m.size())); }
    KNpc& Npc() { return g_Npc[g_nClientPlayerNpc]; }
    // An item synced into a room cell by the server; the pool index there.
    int Sync(int room, int x, int y, const testkit::ItemRecordFields& f) {
        Dispatch(testkit::SyncItem(static_cast<uint8_t>(room), static_cast<uint8_t>(x), static_cast<uint8_t>(y), f));
        return g_PlayerItems.GetItemAtXY(room, x, y);
    }
    static testkit::ItemRecordFields Fields(uint32_t id, uint8_t genre, uint16_t detail, uint8_t level) {
        testkit::ItemRecordFields f;
        f.serverId = id;
        f.genre = genre;
        f.detail = detail;
        f.level = level;
        f.durability = 200;
        return f;
    }
    // The item world's sword, a potion (stacks to 10) and the armour.
    int SyncSword(uint32_t id, int room, int x, int y) { return Sync(room, x, y, Fields(id, 1, 1, 10)); }
    int SyncPotion(uint32_t id, int room, int x, int y, int stack = 1) {
        testkit::ItemRecordFields f = Fields(id, 6, 1, 1);
        f.stack = static_cast<uint16_t>(stack);
        return Sync(room, x, y, f);
    }
    int SyncArmour(uint32_t id, int room, int x, int y) { return Sync(room, x, y, Fields(id, 1, 3, 1)); }
    // Whether a system message or chat line so far holds the text.
    bool Told(const char* text) const {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> messages;
    FixedTicks ticks;

    // The character values worn equipment changes, in one comparable record.
    std::vector<int> NpcValues() { return ValuesOf(Npc()); }
    static std::vector<int> ValuesOf(const KNpc& n) {
        std::vector<int> v{n.m_nLifeBase, n.m_nLifePercent, n.m_nLifeMax,     n.m_nManaBase,
                           n.m_nManaPercent, n.m_nManaMax, n.m_Defence.total, n.m_ExDefence.total};
        for (const KNpcDamageKind& d : n.m_DamageKinds) {
            v.push_back(d.damage);
            v.push_back(d.magic);
            v.push_back(d.res);
        }
        return v;
    }
};

}  // namespace itemtest
