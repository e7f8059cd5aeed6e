// The client player's team: a copy of what the server says about it, the
// player's team requests (client packet 0x52) and the server's team message
// (0x63).  The team manager holds the copy and the one-bit guard that keeps a
// second request from going out before the server answered the first.  Main
// thread only.
#pragma once

#include <cstdint>

#include "core/IKManager.h"
#include "core/CoreRecords.h"
#include "engine/KIndexList.h"

struct KTeamMember {
    uint32_t id = 0;  // player id, 0 = free slot
    int level = 0;
    int faction = 0;
    int life = 0;  // percent
    int spare = 0;
    int npc = 0;  // the member's character while in view
    char name[32] = {};
};

class KTeam {
public:
    static constexpr int MAX_MEMBERS = 12;
    static constexpr int MAX_NAME = 19;

    void Clear() { *this = KTeam(); }

    // --- queries
    int GetInfo(KUiTeamInfo* out) const;
    int GetMemberList(KUiPlayerEntry* out, int count) const;
    int GetOtherMembers(KUiTeamMemberRec* out, int count) const;
    int GetMemberCount() const;
    int FindMember(uint32_t id) const;
    int IsMemberNpc(int npcIndex) const;
    bool IsLeader() const;

    // --- requests (1 when a request went out or something changed)
    int RequestCreate(const KUiTeamCreate* record);
    int Invite(uint32_t targetId, const char* targetName, const KUiTeamCreate* record);
    int RequestJoin(uint32_t targetId, const char* name);
    int RequestKick(uint32_t id);
    int RequestAppointLeader(uint32_t id);
    int RequestLeave();
    int RequestSetPickMode(int mode);
    int RequestSetExpMode(int mode);
    int RequestRename(const char* name, int mode);
    int ReplyApply(uint32_t id, const char* name, int answer);
    int ReplyInvite(uint32_t id, const char* name, int answer);

    // --- the server's team message (sub-type, the whole message)
    void OnPacket(int subType, const uint8_t* message, uint32_t size);
    // A character in view was synchronised: keeps its member's life current.
    void OnNpcSync(int npcIndex);
    // Links a slot to a character in view; 1 when linked.
    int SetMemberNpc(int slot, int npcIndex);

    int m_nTeamId = 0;
    int m_nAdmission = 0;
    int m_nPickMode = 0;
    int m_nExpMode = 0;
    int m_nPendingInvite = 0;
    int m_nAutoAccept = 0;
    KTeamMember m_Members[MAX_MEMBERS];
    // The team's name: the one the player founded it under, or the one the
    // server named when he joined it; it goes when he leaves the team.
    char m_szName[32] = {};
    char m_szFounding[32] = {};  // the name of the last founding request

private:
    void Leave();
    void SetInTeam(int id);
    void ShowModeLines() const;
    void Changed() const;
    void TakeMember(int slot, uint32_t id, int level, int faction, const char* name);
};

class KTeamManager final : public IKManager {
public:
    const char* GetName() override { return "Team"; }
    int Init() override;
    int Release() override;

    KIndexList m_Index;
    int m_bRequestPending = 0;
    KTeam m_Teams[2];
};

extern KTeamManager g_TeamManager;
// The client player's team (entry 1 of the manager's table).
inline KTeam& g_Team() { return g_TeamManager.m_Teams[1]; }
