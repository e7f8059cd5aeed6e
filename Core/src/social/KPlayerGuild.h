// The client player's territory membership: its requests (client packet 0xFD)
// and the server's territory messages (0xFD), which it turns into events and
// records for the guild windows.  Main thread only.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"

class KPlayerGuild {
public:
    enum { RANK_COMMONER = 1, RANK_MINISTER = 2, RANK_OFFICIAL = 3, RANK_LORD = 4 };
    static constexpr int MINISTER_SEATS = 14, OFFICIAL_SEATS = 7;

    void Clear();
    bool IsMember() const { return m_dwTerritoryId != 0; }
    static const char* RankName(int rank);  // "" outside 1..4

    // --- requests (1 when sent)
    int RequestCreate(int camp, const char* name);
    int RequestApply(uint32_t id);
    int RequestJoin(uint32_t id);
    int RequestInvite(uint32_t id, const char* name);
    int ReplyInvite(uint32_t id, const char* name, int answer);
    int ReplyApply(uint32_t id, const char* name, int answer);
    int SendMemberKind(int kind, int value);  // kinds 3, 2, 1: sub-commands 7, 8, 9
    int RequestChangeRank(int fromRank, int fromSeat, int toRank, int toSeat, const char* name);
    int RequestAssign(int kind, int seat, const char* name);
    int RequestAppoint(int p1, int p2, const char* name);
    int RequestLeave();
    int RequestDonate(int hundreds);
    int RequestChangeCamp(int camp);
    int RequestSetNotice(const char* text);
    int GetInfo(KUiTerritoryInfo* out) const;

    // --- the server's territory message (sub-type, the whole message)
    void OnPacket(int subType, const uint8_t* message, uint32_t size);

    uint32_t m_dwTerritoryId = 0;  // the name id of the territory's name
    int m_nReserved = 0;
    uint32_t m_dwLordId = 0;
    int m_nRank = 0;
    int m_nCamp = 0;
    int m_nReserved2[2] = {};
    char m_szName[32] = {};
    char m_szLord[32] = {};
    int m_bRequestPending = 0;
    int m_Permissions[3] = {};  // member kinds 3, 2, 1

private:
    void ShowOwnTerritory(const char* name, int rank);
    void Store(const char* name, const char* lord, int rank, int camp);
};

KPlayerGuild& g_PlayerGuild();
