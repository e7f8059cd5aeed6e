// PK mode: whom the player may attack.  The server owns the mode and the
// player's PK value; the client asks for a change and shows what it is told.
#pragma once

#include <cstdint>

class KPlayer;

// The PK rules of pkparam.ini (times kept in world frames).
struct KPkParams {
    int damageRate = 20;
    int npcDamageRate = 100;
    int fightExpLimitPercent = -50;
    int enmityExpLimitPercent = -50;
    int subPkExpLimitPercent = -50;
    int subPkValue = -1;
    int stateChangeLimitTime = 180 * 18;
    int enmityRespondTime = 10 * 18;
    int enmityDuration = 60 * 18;
    int enmityRespondSkillId = 21;
    int enmityProcessSkillId = 23;
};
extern KPkParams g_PkParams;

class KPlayerPK {
public:
    explicit KPlayerPK(KPlayer* owner) : m_pOwner(owner) {}
    // Reads pkparam.ini; a missing file keeps the values and answers 0.
    static int LoadParams();

    // Asks the server for a mode and side; 1 when the request went out.
    int RequestSwitch(int mode, int side);
    void ApplyOption(int) {}
    void SetMode(int mode, int side, int show);
    void SetPKValue(int value);
    void Reset();

    int GetMode() const { return m_nMode; }
    int GetSide() const { return m_nSide; }
    int GetPKValue() const { return m_nPKValue; }

private:
    KPlayer* m_pOwner;
    int m_nMode = 0;
    int m_nSide = 0;
    int m_nPKValue = 0;
};
