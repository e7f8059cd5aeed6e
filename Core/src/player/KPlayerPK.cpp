/*
 * Keeps the client player's PK mode, side and value in step with the server, and loads the PK
 * rules. A shell row asks RequestSwitch for a change, which checks the local conditions and sends
 * a packet without touching the stored mode. The stored mode changes later, when OnPk receives the
 * server's answer and calls SetMode; OnPkValue does the same for the PK value. The rules sit in
 * the global g_PkParams, which LoadParams fills and a world reset puts back to its defaults, so
 * RequestSwitch works with the default limits until the file is read.
 */
#include "player/KPlayerPK.h"

#include <cstdio>

#include "core/CoreConsole.h"
#include "core/CoreIds.h"
#include "core/KSysMsg.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

KPkParams g_PkParams;

namespace {

// A null answer means there is nothing to announce, as for mode 1 with side 0; SetMode then stays
// silent. Modes 0 and 3 ignore the side.
const char* SideText(int mode, int side) {
    if (mode == 0) return "T\xBEt PK.";
    if (mode == 3) return "\xA7\xB7 chuy\xD3n sang phe \xA7\xE1.";
    if (mode != 1 && mode != 2) return nullptr;
    switch (side) {
    case 1: return "\xA7\xB7 chuy\xD3n sang phe Cam.";
    case 2: return "\xA7\xB7 chuy\xD3n sang phe T\xDDm.";
    case 3: return "\xA7\xB7 chuy\xD3n sang phe Xanh.";
    case 8: return "\xA7\xB7 chuy\xD3n sang phe V\xB5ng.";
    default: return nullptr;
    }
}

}  // namespace

// The fallbacks repeat the member defaults of KPkParams, so the two lists must be changed
// together.
int KPlayerPK::LoadParams() {
    KHeldIni ini(g_OpenIniFile("\\settings\\player\\pkparam.ini"));
    if (!ini) {
        g_CoreConsole("[ERROR] PKParam setting file loading failed!\n");
        return 0;
    }
    KPkParams& p = g_PkParams;
    // The file gives seconds while the fields hold world frames at 18 a second: 180 becomes 3240.
    // The fallback is in seconds too.
    auto seconds = [&ini](const char* section, const char* key, int fallback, int* out) {
        int v = fallback;
        ini->GetInteger(section, key, fallback, &v);
        *out = v * 18;
    };
    ini->GetInteger("PKRegular", "PKDamageRate", 20, &p.damageRate);
    ini->GetInteger("PKRegular", "NpcPKDamageRate", 100, &p.npcDamageRate);
    ini->GetInteger("PKRegular", "FightExpLimitPercent", -50, &p.fightExpLimitPercent);
    ini->GetInteger("PKRegular", "EnmityExpLimitPercent", -50, &p.enmityExpLimitPercent);
    ini->GetInteger("PKRegular", "SubPKExpLimitPercent", -50, &p.subPkExpLimitPercent);
    ini->GetInteger("PKRegular", "SubPKValue", -1, &p.subPkValue);
    seconds("PKRegular", "PKStateChangeLimitTime", 180, &p.stateChangeLimitTime);
    seconds("Enmity", "EnmityRespondTime", 10, &p.enmityRespondTime);
    seconds("Enmity", "EnmityDuration", 60, &p.enmityDuration);
    ini->GetInteger("Enmity", "EnmityRespondSkillId", 21, &p.enmityRespondSkillId);
    ini->GetInteger("Enmity", "EnmityProcessSkillId", 23, &p.enmityProcessSkillId);
    return 1;
}

void KPlayerPK::Reset() {
    m_nMode = 0;
    m_nSide = 0;
    m_nPKValue = 0;
}

int KPlayerPK::RequestSwitch(int mode, int side) {
    if (mode == m_nMode && side == m_nSide) return 0;
    const KNpc* npc = m_pOwner ? g_GetNpc(m_pOwner->m_nIndex) : nullptr;
    if (!npc) return 0;
    if (npc->IsNewbieProtected()) {
        g_ShowSystemMessage("T\xA9n th\xF1 kh\xABng th\xD3 chuy\xD3n PK.");
        return 0;
    }
    int percent = 0;
    m_pOwner->GetExpPercent(&percent);
    // The limit itself is refused: with the default of -50, -50 percent stops the request and -49
    // lets it through.
    if (percent <= g_PkParams.fightExpLimitPercent) {
        g_ShowSystemMessage("\xA7i\xD3m kinh nghi\xD6m <c=green>b\xDE \xA9m<c> kh\xABng th\xD3 chuy\xD3n PK.");
        return 0;
    }
    if (m_pOwner->IsLocked()) {
        // The literals are split because a hex escape takes in every hex digit after it; joined,
        // \xE3 followed by "a" would be read as one escape.
        g_ShowChatLine("Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.");
        return 0;
    }
    // The mode changes when the server answers.
    return KClientPacket::Extended(C2S_PK_MODE, 0x81)
                   .u8(static_cast<uint8_t>(mode))
                   .u8(static_cast<uint8_t>(side))
                   .Send()
               ? 1
               : 0;
}

void KPlayerPK::SetMode(int mode, int side, int show) {
    // The comparison has to come before the new side is stored. A change of mode alone, such as 1
    // to 2 on the same side, is stored without a message.
    const bool sideChanged = side != m_nSide;
    m_nSide = side;
    m_nMode = mode;
    if (!sideChanged || !show) return;
    if (const char* text = SideText(mode, side)) g_ShowSystemMessage(text);
}

void KPlayerPK::SetPKValue(int value) {
    if (value == m_nPKValue) return;
    // The stored value stays within 0..10, so 12 is kept and shown as 10 and -3 as 0.
    m_nPKValue = value < 0 ? 0 : (value > 10 ? 10 : value);
    g_ShowSystemMessageF("Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>%d<c>", m_nPKValue);
}

namespace {

KPlayer& Me() { return g_Player[1]; }

// S2C_PK: {u16 length, u8 sub-type, ...}; sub-type 2 {u8 mode, u8 side}.
void OnPk(plat::ByteReader& msg) {
    msg.skip(2);
    const uint8_t sub = msg.u8();
    // Other sub-types are dropped unread, and a message cut short leaves the mode as it was.
    if (!msg.ok() || sub != 2) return;
    const uint8_t mode = msg.u8();
    const uint8_t side = msg.u8();
    if (!msg.ok()) return;
    Me().m_cPK.SetMode(mode, side, 1);
}

// S2C_PK_VALUE: {i32 value}.
void OnPkValue(plat::ByteReader& msg) {
    const int32_t value = msg.i32();
    if (!msg.ok()) return;
    Me().m_cPK.SetPKValue(value);
}

int PkMode(int mode, int side) {
    return Me().m_cPK.RequestSwitch(mode, side);
}

int PkOption(const int* record, int) {
    if (Me().IsLocked()) {
        g_ShowSystemMessage("Nh\xA9n v\xCBt trong tr\xB9ng th\xB8i kh\xE3" "a!");
        return 0;
    }
    // A null record counts as option 0.
    Me().m_cPK.ApplyOption(record ? *record : 0);
    return 1;
}

}  // namespace

void RegisterPkShellRows() {
    RegisterShellRow<ShellRow::Action::PkMode, PkMode>();
    RegisterShellRow<ShellRow::Action::PkOption, PkOption>();
}

void RegisterPlayerPK() {
    RegisterWorldReset("PK rules", [] { g_PkParams = KPkParams{}; });
    RegisterS2CHandler(S2C_PK, 4, OnPk);
    RegisterS2CHandler(S2C_PK_VALUE, 0, OnPkValue);
}
