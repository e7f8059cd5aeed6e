// The world of the team, friend, guild and trade tests: the client player
// bound to a character in view, the system messages it is told (with the
// player record of answerable ones) and the packets it sends.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "support/PlayerWorld.h"

namespace socialtest {

using Bytes = std::vector<uint8_t>;

// A client request of the extended form: id, u16 count of the bytes after
// the id, sub-command, body.
inline Bytes Request(uint8_t id, uint8_t sub, const Bytes& body) {
    Bytes b{id, 0, 0, sub};
    b.insert(b.end(), body.begin(), body.end());
    b[1] = static_cast<uint8_t>(b.size() - 1);
    b[2] = static_cast<uint8_t>((b.size() - 1) >> 8);
    return b;
}
inline Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace socialtest

struct SeenMessage {
    std::string text;
    int mode = 0, kind = 0, option = 0, extraLength = 0;
    KUiPlayerEntry extra{};
};

class SocialWorld : public PlayerWorldFixture {
protected:
    static constexpr uint32_t kMyNpcId = 500;
    static constexpr uint32_t kMyPlayerId = 7000;

    void SetUp() override {
        PlayerWorldFixture::SetUp();
        me = AddCharacter(kMyNpcId, 30, kMyPlayerId);
        std::strcpy(g_Npc[me].m_szName, "Hero");
        g_nClientPlayerNpc = me;
        g_Player[1].m_dwID = kMyPlayerId;
        callback.onNotify = [this](int id, intptr_t a, intptr_t b) {
            if (id == NTF_SYSTEM_MESSAGE && a) {
                const auto* rec = reinterpret_cast<const KSysMsgRecord*>(a);
                SeenMessage m{rec->text, rec->mode, rec->kind, rec->option, rec->extraLength, {}};
                if (b && rec->extraLength == sizeof(KUiPlayerEntry)) std::memcpy(&m.extra, reinterpret_cast<const void*>(b), sizeof m.extra);
                messages.push_back(m);
            }
            return onNotify ? onNotify(id, a, b) : 0;
        };
    }
    void TearDown() override {
        g_nClientPlayerNpc = 0;
        g_Player[1].Reset();
        PlayerWorldFixture::TearDown();
    }
    // A player character in view.
    int AddPlayer(uint32_t npcId, uint32_t playerId, const char* name, int level = 20) {
        const int index = AddCharacter(npcId, level, playerId);
        std::strcpy(g_Npc[index].m_szName, name);
        return index;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const SeenMessage& m : messages) out.push_back(m.text);
        return out;
    }
    bool Told(const std::string& text) const {
        for (const SeenMessage& m : messages)
            if (m.text == text) return true;
        return false;
    }
    std::vector<uint8_t> Sent(size_t i) const { return i < net.sent.size() ? net.sent[i] : std::vector<uint8_t>(); }

    int me = 0;
    std::vector<SeenMessage> messages;
    std::function<int(int, intptr_t, intptr_t)> onNotify;
};
