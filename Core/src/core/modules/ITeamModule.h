// The player's team.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

struct KUiTeamCreate;

class ITeamModule {
public:
    virtual void Clear() {}

    // Shell operation (core/CoreShellList.inc).
    virtual int ApplyJoinTeam(const KUiPlayerRef* /*player*/) { return 0; }

    // What the rest of the world reads of the client's team: whether a
    // character in view belongs to a member (1), the member count (0 when in
    // no team), whether the client player leads it, and the name of the
    // member of a player id (null when none).
    virtual int IsMemberNpc(int /*npc*/) { return 0; }
    virtual int MemberCount() { return 0; }
    virtual int IsLeader() { return 0; }
    virtual const char* MemberName(uint32_t /*playerId*/) { return nullptr; }
    // The team's name ("" when it has none).
    virtual const char* TeamName() { return ""; }
    // A character was synchronised (player sync, death): its member's life
    // follows.
    virtual void OnNpcSync(int /*npc*/) {}
    // The team's pick and experience modes.
    virtual int PickMode() { return 0; }
    virtual int ExpMode() { return 0; }
    // Invites a player (by id, else by name), with the team notice a leader
    // sends (null: none); 1 when the invitation went out.
    virtual int Invite(uint32_t /*playerId*/, const char* /*name*/, const KUiTeamCreate* /*notice*/) { return 0; }

protected:
    ~ITeamModule() = default;
};
