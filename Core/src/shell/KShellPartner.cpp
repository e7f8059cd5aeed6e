// The windows' questions about the player's partners and their partner
// request (KCoreShell::QueryData 84..92, KCoreShell::DoAction ACT_PARTNER).
// "The partner" is the current one, the pet of slot 1 or 2.
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/CoreStatusRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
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
int Info(KUiPartnerInfo* record, int) {
    auto* out = record;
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
int CurrentSlot(int, int) { return Current() ? g_PartnerCtrl().CurrentSlot() : 0; }

// QRY_PLAYER_FIELD_86: the current partner is out.
int CalledOut(int, int) { return Current() && g_PartnerCtrl().CalledOut() ? 1 : 0; }

// QRY_PLAYER_ATTR: 7..15 the pet-function switches, 16 out, 18 the target
// lock that request 36 switches.
int Attribute(int index, int) {
    const KPlayerPartnerCtrl& ctrl = g_PartnerCtrl();
    if (index >= 7 && index <= 15) return ctrl.Switch(index - 7);
    if (index == 16) return CalledOut(0, 0);
    if (index == 18) return ctrl.TargetLock();
    return 0;
}

// QRY_PARTNER_NAME: name and portrait.
int Name(KUiPartnerName* record, int) {
    auto* out = record;
    const KPartner* p = Current();
    if (!out || !p) return 0;
    const KPartnerSetting::KRow* row = SettingOf(*p);
    CopyText(out->szName, sizeof out->szName, p->GetName());
    CopyText(out->szPortrait, sizeof out->szPortrait, row ? row->headImage : "");
    return 1;
}

// QRY_PARTNER_LEVEL: health (1/3600 units) and spirit (low 16 bits).
int Vitals(int32_t* record, int) {
    auto* out = record;
    const KPartner* p = Current();
    if (!out || !p) return 0;
    out[0] = p->GetValue(pv_health);
    out[1] = p->GetValue(pv_spirit) & 0xFFFF;
    return 1;
}

// QRY_PARTNER_TEXTS: the animation's centre, the name and the animation.
int Texts(KUiPetTexts* record, int) {
    auto* out = record;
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
int HealthyEnough(int, int) {
    const KPartner* p = Current();
    return p && p->GetValue(pv_health) >= g_PartnerSetting().HideUiNeedHealth() ? 1 : 0;
}

// QRY_PARTNER_COPY: the name types, by number, into the caller's map.
int NameTypes(KUiPetPrefixMap* record, int) {
    auto* out = record;
    if (!out || !Current()) return 0;
    out->clear();
    const KPartnerSetting& s = g_PartnerSetting();
    for (int type = 1; const char* text = s.NameType(type); ++type) (*out)[type] = text;
    return 1;
}

// ACT_PARTNER (sub-id, value): 6 feeds the item of a KUiObjectDesc.
int Partner(int subId, intptr_t value) {
    if (subId < 0 || subId > 255) return 1;
    if (subId == 6)
        g_Modules.partners->FeedObject(core_word::FromWord<const KUiObjectDesc*>(value));
    else
        g_Modules.partners->Operation(subId, core_word::FromWord<int>(value));
    return 1;
}


}  // namespace

void RegisterPartnerShellRows() {
    RegisterShellRow<ShellRow::Query::PartnerInfo, Info>();
    RegisterShellRow<ShellRow::Query::PlayerField85, CurrentSlot>();
    RegisterShellRow<ShellRow::Query::PlayerField86, CalledOut>();
    RegisterShellRow<ShellRow::Query::PlayerAttr, Attribute>();
    RegisterShellRow<ShellRow::Query::PartnerName, Name>();
    RegisterShellRow<ShellRow::Query::PartnerLevel, Vitals>();
    RegisterShellRow<ShellRow::Query::PartnerTexts, Texts>();
    RegisterShellRow<ShellRow::Query::PartnerLevelOk, HealthyEnough>();
    RegisterShellRow<ShellRow::Query::PartnerCopy, NameTypes>();
    RegisterShellRow<ShellRow::Action::Partner, Partner>();
}
