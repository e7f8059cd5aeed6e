// The windows' questions about the player's partners and their partner
// request (KCoreShell::QueryData 84..92, KCoreShell::DoAction ACT_PARTNER).
// "The partner" is the current one, the pet of slot 1 or 2.
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/CoreStatusRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldModules.h"
#include "core/modules/IPartnerModule.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "shell/KShellCommon.h"

using namespace shell;

namespace {

const KPartner* Current() { return g_PartnerCtrl().GetCurrentPartner(); }

const KPartnerSetting::KRow* SettingOf(const KPartner& p) { return g_PartnerSetting().Find(p.m_nSettingId); }

// QRY_PARTNER_INFO: the partner's character when it has one, else what the
// record knows (its level and name, no life).
int Info(intptr_t record, intptr_t) {
    auto* out = Record<KUiPartnerInfo>(record);
    const KPartner* p = Current();
    if (!out || !p) return 0;
    const KNpc* npc = NpcOfId(p->m_dwNpcId);
    out->nLevel = npc ? npc->m_nLevel : p->GetValue(pv_level);
    out->nLife = npc ? npc->m_nLife : 0;
    out->nMaxLife = npc ? npc->m_nLifeMax : 0;
    CopyText(out->szName, sizeof out->szName, npc && npc->m_szName[0] ? npc->m_szName : p->GetName());
    return 1;
}

// QRY_PLAYER_FIELD_85: the current slot (the partner's icon object), 0 none.
int CurrentSlot(intptr_t, intptr_t) { return Current() ? g_PartnerCtrl().CurrentSlot() : 0; }

// QRY_PLAYER_FIELD_86: the current partner is out.
int CalledOut(intptr_t, intptr_t) { return Current() && g_PartnerCtrl().CalledOut() ? 1 : 0; }

// QRY_PLAYER_ATTR: 7..15 the pet-function switches, 16 out, 18 the target
// lock that request 36 switches.
int Attribute(intptr_t index, intptr_t) {
    const KPlayerPartnerCtrl& ctrl = g_PartnerCtrl();
    if (index >= 7 && index <= 15) return ctrl.Switch(static_cast<int>(index) - 7);
    if (index == 16) return CalledOut(0, 0);
    if (index == 18) return ctrl.TargetLock();
    return 0;
}

// QRY_PARTNER_NAME: name and portrait.
int Name(intptr_t record, intptr_t) {
    auto* out = Record<KUiPartnerName>(record);
    const KPartner* p = Current();
    if (!out || !p) return 0;
    const KPartnerSetting::KRow* row = SettingOf(*p);
    CopyText(out->szName, sizeof out->szName, p->GetName());
    CopyText(out->szPortrait, sizeof out->szPortrait, row ? row->headImage : "");
    return 1;
}

// QRY_PARTNER_LEVEL: health (1/3600 units) and spirit (low 16 bits).
int Vitals(intptr_t record, intptr_t) {
    auto* out = Record<int32_t>(record);
    const KPartner* p = Current();
    if (!out || !p) return 0;
    out[0] = p->GetValue(pv_health);
    out[1] = p->GetValue(pv_spirit) & 0xFFFF;
    return 1;
}

// QRY_PARTNER_TEXTS: the animation's centre, the name and the animation.
int Texts(intptr_t record, intptr_t) {
    auto* out = Record<KUiPetTexts>(record);
    const KPartner* p = Current();
    if (!out || !p) return 0;
    const KPartnerSetting::KRow* row = SettingOf(*p);
    out->nPictureX = row ? row->centerX : 0;
    out->nPictureY = row ? row->centerY : 0;
    CopyText(out->szName, sizeof out->szName, p->GetName());
    CopyText(out->szPicture, sizeof out->szPicture, row ? row->animateImage : "");
    return 1;
}

// QRY_PARTNER_LEVEL_OK: healthy enough for its bar.
int HealthyEnough(intptr_t, intptr_t) {
    const KPartner* p = Current();
    return p && p->GetValue(pv_health) >= g_PartnerSetting().HideUiNeedHealth() ? 1 : 0;
}

// QRY_PARTNER_COPY: the name types, by number, into the caller's map.
int NameTypes(intptr_t record, intptr_t) {
    auto* out = Record<KUiPetPrefixMap>(record);
    if (!out || !Current()) return 0;
    out->clear();
    const KPartnerSetting& s = g_PartnerSetting();
    for (int type = 1; const char* text = s.NameType(type); ++type) (*out)[type] = text;
    return 1;
}

// ACT_PARTNER (sub-id, value): 6 feeds the item of a KUiObjectDesc.
int Partner(intptr_t subId, intptr_t value) {
    if (subId < 0 || subId > 255) return 1;
    g_Modules.partners->Operation(static_cast<int>(subId), value, static_cast<int>(value));
    return 1;
}

const ShellIdRegistrar kRegistrars[] = {
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_INFO, Info},
    {SHELL_OP_QUERY_DATA, QRY_PLAYER_FIELD_85, CurrentSlot},
    {SHELL_OP_QUERY_DATA, QRY_PLAYER_FIELD_86, CalledOut},
    {SHELL_OP_QUERY_DATA, QRY_PLAYER_ATTR, Attribute},
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_NAME, Name},
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_LEVEL, Vitals},
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_TEXTS, Texts},
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_LEVEL_OK, HealthyEnough},
    {SHELL_OP_QUERY_DATA, QRY_PARTNER_COPY, NameTypes},
    {SHELL_OP_DO_ACTION, ACT_PARTNER, Partner},
};

}  // namespace
