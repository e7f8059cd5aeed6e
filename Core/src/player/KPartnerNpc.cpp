// A partner's character in the world: made beside its owner, set up from the
// partner settings, called out and withdrawn, following its owner, choosing
// targets, feeding itself and chatting, dying, and its icon.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/WorldModules.h"
#include "core/modules/IPartnerModule.h"
#include "engine/KQzScriptSet.h"
#include "engine/KRandom.h"
#include "item/KPlayerItems.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "player/KPlayerSetting.h"
#include "core/CoreGlobals.h"
#include "represent/iRepresentShell.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"

namespace {

// Serves as the AI's vision and active radius and as the follow distance; SetupNpc also stores its
// square, 600 * 600 = 360000, so that distances can be compared without a square root.
constexpr int kFollowDistance = 600;
constexpr int kAiInterval = 18;
constexpr int kSummonResistance = 75;
constexpr int kSummonSpeed = 10;
constexpr int kSummonAttackSlot = 10;  // AI parameter 11
constexpr uint32_t kTalkFrames = 5400;
constexpr uint32_t kRememberFrames = 270;
constexpr int kGiveUpCounter = 10;
constexpr int kFollowOffsetX = 60;
constexpr int kPetCamp = 6;
constexpr const char* kPartnerScript = "\\script\\partner\\partner.lua";
constexpr int kAttributeSummon = 14;  // the summon that shares its owner's attributes
constexpr int kOwnerStrength = 0, kOwnerDexterity = 1, kOwnerVitality = 2;

// A player without a character has m_nIndex 0, which gives null here instead of a lookup. The
// methods below use this for their owner checks.
KNpc* OwnerNpc(const KPlayer* owner) {
    return owner && owner->m_nIndex > 0 ? g_GetNpc(owner->m_nIndex) : nullptr;
}

// Callers subtract two of these values as unsigned 32-bit numbers, so an interval stays right when
// the counter wraps around.
uint32_t WorldFrame() { return g_SubWorldSet.m_nLoopRate; }

void Say(KNpc& npc, const std::string& line) {
    if (!line.empty()) npc.SetChatText(line.c_str(), static_cast<int>(line.size()));
}

}  // namespace

// The stored index alone proves nothing, since the slot may hold another character by now. The
// character counts as this partner's only while its back pointer names this record, so whoever
// creates or reloads it must set m_pPartnerCtrl before calling a method that looks it up here.
KNpc* KPartner::Npc() const {
    KNpc* npc = g_GetNpc(m_nNpcIndex);
    return npc && npc->m_nIndex == m_nNpcIndex && npc->m_pPartnerCtrl == this ? npc : nullptr;
}

// An existing character is returned as it is, without a look at npcId. A new one is made at the
// owner's map position, tied to this record, taken off the map and only then set up.
KNpc* KPartner::CreateNpc(uint32_t npcId) {
    KNpc* owner = OwnerNpc(m_pOwner);
    if (!m_pOwner || !owner) return nullptr;
    if (KNpc* made = Npc()) return made;
    const KPartnerSetting::KRow* row = g_PartnerSetting().Find(m_nSettingId);
    const int templateId = row ? row->npcIndex : 0;
    // The template id goes into the upper 16 bits of the value passed to AddNpcAtMapPos and the
    // level into the lower 16: template 500 at level 20 gives 500 * 65536 + 20 = 32768020.
    if (templateId <= 0 || templateId > 0xFFFD) return nullptr;
    int x, y;
    owner->GetMapPos(&x, &y);
    if (npcId) {
        // Never the owner's own character, whatever the id says.
        const int old = NpcSet.SearchID(npcId);
        if (old == owner->m_nIndex) return nullptr;
        // Another character that already holds the server's id makes way, so that SetNpcId below
        // does not leave two with the same id.
        if (old > 0) NpcSet.Remove(old);
    }
    // Keeps the level from spilling into the template half of the packed value, and turns a level
    // of 0 or less into 1.
    const int level = std::clamp(m_nLevel, 1, 0xFFFF);
    const int index = NpcSet.AddNpcAtMapPos(m_nSeries, (static_cast<uint32_t>(templateId) << 16) | uint32_t(level), 0,
                                            x, y, kind_partner);
    if (index < 1 || index > 255) return nullptr;
    if (npcId) NpcSet.SetNpcId(index, npcId);
    // The index and the back pointer must both be in place before SetupNpc, because it finds the
    // character through Npc(). The notes on owner shares go as well, since a new character holds
    // none.
    m_nNpcIndex = index;
    ForgetOwnerShares();
    KNpc& npc = g_Npc[index];
    npc.m_pPartnerCtrl = this;
    // Off the map until it is called out: only then do the regions run and
    // draw it.
    npc.LeaveMap();
    if (!SetupNpc()) return &npc;
    ApplyFeature();
    ApplyOwnerCamp();
    return &npc;
}

// Puts the character into its withdrawn, neutral state: camp 0, no targets, standard AI distances.
// The camp and the look are not restored here, so callers go on with ApplyFeature and
// ApplyOwnerCamp. Without a settings row the sex and the AI mode are 0; only a missing character
// makes it return 0.
int KPartner::SetupNpc() {
    KNpc* npc = Npc();
    if (!npc) return 0;
    const KPartnerSetting::KRow* row = g_PartnerSetting().Find(m_nSettingId);
    npc->SetKind(kind_partner);
    npc->SetCamp(0);
    npc->SetActState(do_partner);
    npc->m_AI.m_nTargetNpc = npc->m_AI.m_nTargetObj = 0;
    npc->m_nLastAttacker = 0;
    npc->m_nAutoTarget = 0;
    npc->ResetTempValues();
    npc->m_nFemale = row ? row->sex : 0;
    npc->SetLevel(m_nLevel);
    npc->SetSeries(m_nSeries);
    KNpcAISetting ai;
    ai.mode = row ? row->aiMode : 0;
    ai.period = kAiInterval;
    ai.visionRadius = kFollowDistance;
    ai.activeRadius = kFollowDistance;
    m_nFollowDistance = kFollowDistance;
    m_nFollowDistance2 = int64_t(kFollowDistance) * kFollowDistance;
    if (m_nKind == partner_summon) {
        if (row) {
            npc->SetName(row->name);
            SetName(row->name);
        }
        // The summon learns its base skill at its own level, at least 1. The AI gets the attack
        // radius squared, so a radius of 400 is stored as 160000; an unknown skill or one without
        // a radius gives 0.
        if (row && row->baseSkill > 0) {
            g_NpcSkillList(npc->m_nIndex).AddSkill(row->baseSkill, std::max(m_nLevel, 1), 0, -1, 0);
            const KFightSkill* skill = g_GetFightSkill(row->baseSkill, std::max(m_nLevel, 1));
            const int radius = skill ? skill->GetAttackRadius() : 0;
            ai.params[kSummonAttackSlot] = radius > 0 ? radius * radius : 0;
        }
        // The value and its ceiling are raised together, base and current alike, so the summon's
        // resistances stand right at their cap.
        for (int k = 0; k < 6; ++k) {
            KNpcDamageKind& d = npc->m_DamageKinds[k];
            d.resBase = d.res = d.resMaxBase = d.resMax = kSummonResistance;
        }
        npc->m_WalkSpeed.base = npc->m_WalkSpeed.total = kSummonSpeed;
        npc->m_RunSpeed.base = npc->m_RunSpeed.total = kSummonSpeed;
    } else if (m_nKind == partner_pet) {
        // A name already on the record stays. The owner's name is taken once and kept in m_szName,
        // so later setups reuse it.
        if (!m_szName[0]) {
            if (const KNpc* owner = OwnerNpc(m_pOwner)) SetName(owner->m_szName);
        }
        npc->SetName(m_szName);
    }
    // Comes after the branches above because the summon branch still fills in the skill radius.
    npc->m_AI.Setup(ai);
    return 1;
}

// A summon mirrors its owner's camp, current camp and fight mode, while a pet has a fixed camp of
// its own and leaves its fight mode alone. Both carry the owner's player id.
void KPartner::ApplyOwnerCamp() {
    KNpc* npc = Npc();
    const KNpc* owner = OwnerNpc(m_pOwner);
    if (!npc || !owner) return;
    if (m_nKind == partner_summon) {
        npc->SetCamp(owner->m_nCamp);
        npc->SetCurrentCamp(owner->m_nCurrentCamp);
        npc->SetFightMode(owner->m_nFightMode);
    } else {
        npc->SetCamp(kPetCamp);
        npc->SetCurrentCamp(kPetCamp);
    }
    npc->m_dwPlayerId = owner->m_dwID;
}

void KPartner::ApplyFeature() {
    KNpc* npc = Npc();
    // Feature 0 means the look of the partner's own template, so nothing is changed.
    if (!npc || m_nFeature == 0) return;
    if (npc->m_Look.changeActive && npc->m_Look.lookTemplate == m_nFeature) return;
    // The appearance change keeps the character's five parts.
    KNpcLook look = npc->m_Look;
    look.mode = 32;
    look.value1 = look.value2 = 0;
    look.lookTemplate = m_nFeature;
    npc->ChangeFeature(look, 1);
}

// Loading replaces the character's values, so the notes on owner shares are dropped with them;
// kept, they would make the next share look already applied. The back pointer must be set before
// SetupNpc, which does nothing without it. The owner's shares are not applied here: Refresh does
// that.
void KPartner::Reload() {
    KNpc* npc = Npc();
    const KPartnerSetting::KRow* row = g_PartnerSetting().Find(m_nSettingId);
    if (!npc || !row || row->npcIndex <= 0) return;
    npc->Load(row->npcIndex, std::max(m_nLevel, 1), m_nSeries);
    ForgetOwnerShares();
    npc->m_pPartnerCtrl = this;
    SetupNpc();
    ApplyFeature();
    ApplyOwnerCamp();
}

// Runs only while m_nNeedsRefresh is set, which is the case for a new record and after each
// withdrawal. The attributes come before the equipment, because ApplyOwnerEquipment adds the
// damage bonuses that ApplyOwnerAttributes works out.
void KPartner::Refresh() {
    KNpc* npc = Npc();
    if (!m_nNeedsRefresh || !npc) return;
    npc->RestoreAfterRevive();
    SetupNpc();
    ApplyFeature();
    ApplyOwnerCamp();
    ApplyOwnerAttributes();
    CopyOwnerStates();
    ApplyOwnerEquipment();
    // Filled last: the owner's shares applied above can raise the maximum, and filling earlier
    // would leave the summon short of full life.
    npc->m_nLife = npc->m_nLifeMax;
    m_nNeedsRefresh = 0;
}

void KPartner::ApplyOwnerAttributes() {
    KNpc* npc = Npc();
    const KNpc* owner = OwnerNpc(m_pOwner);
    if (m_nKind != partner_summon || m_nSettingId != kAttributeSummon || !npc || !owner) return;
    const int series = owner->m_nSeries;
    // Each half is converted and cut to a whole number on its own before two of them are
    // subtracted. Repeated changes therefore add up to exactly the value of the latest half,
    // without rounding drift. With a factor of 1.5, going from half 41 to 50 adds 75 - 61 = 14.
    const auto value = [series](int half, KBaseValueRow::Factor f) {
        return static_cast<int>(static_cast<float>(half) * g_PlayerSetting.GetFactor(series, f));
    };
    // What a new half adds beyond the half the character holds: the
    // character keeps its values while withdrawn, so an unchanged half adds
    // nothing (only a character loaded afresh holds none).
    const auto step = [&](int which, int current, auto apply) {
        // The apply callback needs both the new half and the one held so far, so the note is
        // overwritten only afterwards.
        const int half = current / 2;
        apply(half, m_AppliedHalves[which]);
        m_AppliedHalves[which] = half;
    };
    // Strength only sets the bonuses; ApplyOwnerEquipment puts them on the character. A strength
    // of 101 gives 50 for the maximum damage and 25 for the minimum.
    if (const int str = m_pOwner->m_CurAttrib[kOwnerStrength]) {
        m_nDamageBonusHigh = str / 2;
        m_nDamageBonusLow = m_nDamageBonusHigh / 2;
        m_AppliedHalves[0] = str / 2;
    }
    if (const int dex = m_pOwner->m_CurAttrib[kOwnerDexterity])
        step(1, dex, [&](int half, int from) {
            npc->AddAttackRating(value(half, KBaseValueRow::ATTACK_RATE_DEX) - value(from, KBaseValueRow::ATTACK_RATE_DEX), 0, 0);
            npc->AddDefense(value(half, KBaseValueRow::EVADE_DEX) - value(from, KBaseValueRow::EVADE_DEX), 0, 0);
        });
    if (const int vit = m_pOwner->m_CurAttrib[kOwnerVitality])
        step(2, vit, [&](int half, int from) {
            npc->AddMaxLife(value(half, KBaseValueRow::LIFE_VIT) - value(from, KBaseValueRow::LIFE_VIT), 0, 0);
        });
}

// Clears only the notes and takes nothing off the character. Call it just for a character that was
// newly made or loaded; on any other the next application would add the same shares again.
void KPartner::ForgetOwnerShares() {
    std::fill(std::begin(m_AppliedHalves), std::end(m_AppliedHalves), 0);
    std::fill(std::begin(m_AppliedDamage), std::end(m_AppliedDamage), 0);
    m_EquipShare.clear();
}

// States are removed before the copying, so a repeated call starts over from the owner's present
// list. Entries with time 0 are passed over.
void KPartner::CopyOwnerStates() {
    KNpc* npc = Npc();
    const KNpc* owner = OwnerNpc(m_pOwner);
    if (m_nKind != partner_summon || !npc || !owner) return;
    npc->RemoveStates(1, 0, -1, 0, 0, nullptr);
    for (const auto& [skillId, state] : owner->m_SkillStates) {
        if (state.time == 0) continue;
        npc->AddSkillState(state.caster, skillId, state.level, state.attribs, state.time, 1, state.option,
                           state.valueB, state.valueC, state.endValue, state.paused);
    }
}

void KPartner::ApplyOwnerEquipment() {
    KNpc* npc = Npc();
    if (m_nKind != partner_summon || !npc) return;
    g_PlayerItems.ApplyEquipmentToPartner(*npc, m_EquipShare);
    // The bonuses beyond those the character already holds.
    npc->m_nMinDamage += m_nDamageBonusLow - m_AppliedDamage[0];
    npc->m_nMaxDamage += m_nDamageBonusHigh - m_AppliedDamage[1];
    m_AppliedDamage[0] = m_nDamageBonusLow;
    m_AppliedDamage[1] = m_nDamageBonusHigh;
}

// Changes this record and its character only; the control keeps its own called-out state. Both
// refusals come before anything is changed, and a withdrawal is not refused.
int KPartner::SetOut(int out, int withEffect) {
    KNpc* npc = Npc();
    if (out) {
        const KNpc* owner = OwnerNpc(m_pOwner);
        if (owner && (owner->m_nDoing == do_death || owner->m_nDoing == do_revive)) return 0;
        // A pet at 3599 health is refused and one at 3600 may come out. Summons are not checked.
        if (m_nKind == partner_pet && m_nHealth < CALL_OUT_HEALTH) return 0;
        if (withEffect && npc) npc->PlayInstantSpecial(17);
        // Does its work only after a withdrawal or on the first call, so calling out a partner
        // that is already out does not refill its life.
        Refresh();
        m_nNeedsRefresh = 0;
        if (npc) {
            if (owner) {
                int ox, oy;
                owner->GetMapPos(&ox, &oy);
                // An owner outside a region has no place to put the partner, so its position is
                // left alone.
                if (owner->m_nRegion >= 0) npc->SetPosition(ox, oy);
            }
            npc->m_nAlive = 1;
            npc->EndSkill();
            npc->SendCommand(cmd_stand);
            // The partner shares its owner's hiding and is then drawn half transparent, 128 of
            // 255.
            npc->m_nHide = owner ? owner->m_nHide : 0;
            npc->m_nAlpha = npc->m_nHide > 0 ? 128 : 255;
        }
    } else {
        if (npc) {
            npc->m_AI.m_nTargetNpc = npc->m_AI.m_nTargetObj = 0;
            npc->SendCommand(cmd_partner);
            npc->SetActState(do_partner);
            npc->ClearSkillStates();
            npc->ResetTempValues();
            npc->m_nPendingSkill = 0;
            npc->LeaveMap();
        }
        // Makes the next call-out go through Refresh, which sets the character up again with full
        // life.
        m_nNeedsRefresh = 1;
    }
    m_nOut = out ? 1 : 0;
    return 1;
}

// A partner known to the control is withdrawn through it, because SetOut alone would leave the
// control's called-out state behind. Only a partner that is neither current nor in slot 0 is
// withdrawn directly.
void KPartner::OnNpcDead() {
    KPlayerPartnerCtrl& ctrl = g_PartnerCtrl();
    if (this == ctrl.GetCurrentPartner())
        ctrl.CallOutCurrent(0, 0);
    else if (this == ctrl.GetPartner(0))
        ctrl.CallOutSummon(0, 0);
    else
        SetOut(0, 0);
    m_nNeedsRefresh = 1;
    if (KNpc* npc = Npc()) npc->SetActState(do_partner);
}

void KPartner::AutoFeed() {
    KNpc* npc = Npc();
    if (m_nKind != partner_pet || !m_pOwner || !npc || m_nSlot < 0) return;
    const KPlayerPartnerCtrl& ctrl = g_PartnerCtrl();
    const KPetFunctionLimit* feed = g_PartnerSetting().Limit(1);
    const uint32_t now = WorldFrame();
    // Frame 0 is a possible time of speaking, so m_nTalkedOnce tells a pet that has not spoken yet
    // from one that has. The first line therefore needs no wait.
    const bool talkDue = !m_nTalkedOnce || now - m_uLastTalkFrame >= kTalkFrames;
    if (feed && m_nHealth < feed->needHealth) {
        int item = 0;
        // The script picks the item. Its answer is read from the owner only when the call
        // succeeded, since m_nScriptResult means nothing after a failure. FeedItem merely sends a
        // request, so the pet's health does not change here.
        if (ctrl.Switch(KPlayerPartnerCtrl::sw_auto_feed) &&
            m_pOwner->CallScriptFunction(KQzScriptSet::ScriptId(kPartnerScript), "onAutoFeed", 1, "d", 0))
            item = m_pOwner->m_nScriptResult;
        if (item > 0) {
            g_PartnerCtrl().FeedItem(item);
        } else if (talkDue) {
            Say(*npc, g_PartnerSetting().HealthLessLine());
            m_uLastTalkFrame = now;
            m_nTalkedOnce = 1;
        }
    }
    const std::vector<std::string>& lines = g_PartnerSetting().ChatLines();
    // The time is checked afresh instead of using talkDue: a hungry line spoken just above has
    // restarted the clock, and the pet should not say two lines in one call.
    if (ctrl.Switch(KPlayerPartnerCtrl::sw_chat) && !lines.empty() && (!m_nTalkedOnce || now - m_uLastTalkFrame >= kTalkFrames)) {
        Say(*npc, lines[g_Random(static_cast<uint32_t>(lines.size()))]);
        m_uLastTalkFrame = now;
        m_nTalkedOnce = 1;
    }
}

void KPartner::FollowOwner() {
    KNpc* npc = Npc();
    const KNpc* owner = OwnerNpc(m_pOwner);
    if (!npc || !owner) return;
    int x, y, ox, oy;
    npc->GetMapPos(&x, &y);
    owner->GetMapPos(&ox, &oy);
    // The partner's place is 60 units along x from its owner and level with it: for an owner at
    // 1000, 500 it runs to 1060, 500.
    if (x != ox + kFollowOffsetX) npc->SendCommand(cmd_run, ox + kFollowOffsetX, oy);
}

// Keeps a memory between calls, so each call counts as one look at the target. It gives up on a
// target whose life does not move.
int KPartner::CheckTarget(int index) {
    const uint32_t now = WorldFrame();
    if (index <= 0) return 0;
    for (auto& e : m_Targets.given) {
        if (e.npc != index) continue;
        // A target given up is refused for 270 frames, the last one included. After that its entry
        // is cleared and the checks below decide.
        if (now - e.frame <= kRememberFrames) return 0;
        e = {};
    }
    const KNpc* n = g_GetNpc(index);
    if (!n || n->m_nDoing == do_death || n->m_nDoing == do_revive || n->m_nTemplateId == 0) return 0;
    // A new target is accepted at once; its life now is the mark for later looks.
    if (index != m_Targets.current) {
        m_Targets.current = index;
        m_Targets.life = n->m_nLife;
        m_Targets.counter = 0;
        return 1;
    }
    // If the life never moves, the first look starts the count at 0 and the next eleven raise it
    // to 11, all returning 1. The thirteenth look finds 11 > 10 and refuses.
    if (m_Targets.counter > kGiveUpCounter) {
        if (n->m_nKind != kind_player && n->m_nKind != kind_partner) {
            // The four entries form a ring: after index 3 the next is 0, so a fifth target
            // overwrites the oldest entry.
            m_Targets.given[m_Targets.next] = {index, now};
            m_Targets.next = m_Targets.next >= 3 ? 0 : m_Targets.next + 1;
        } else {
            // Players and partners are not remembered. Forgetting the current target lets the next
            // look start a new watch.
            m_Targets.current = 0;
        }
        return 0;
    }
    m_Targets.counter = n->m_nLife == m_Targets.life ? m_Targets.counter + 1 : 0;
    return 1;
}

// Draws nothing when the setting, its icon path, the renderer or the image itself is missing.
void KPartner::DrawIcon(int x, int y) const {
    const KPartnerSetting::KRow* row = g_PartnerSetting().Find(m_nSettingId);
    if (!row || !row->iconImage[0] || !g_pRepresentShell) return;
    KImageInfo info{};
    if (!g_pRepresentShell->GetImageInfo(row->iconImage, &info, IMAGE_TYPE_SPRITE)) return;
    KDrawImage image{};
    image.type = IMAGE_TYPE_SPRITE;
    image.mode = DRAW_MODE_ALPHA;
    image.pos = -1;
    image.alpha = 255;
    image.x = x;
    image.y = y;
    std::snprintf(image.name, sizeof image.name, "%s", row->iconImage);
    g_pRepresentShell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 0);
}

// The type and value are kept on the record even while there is no character to show them.
void KPartner::ApplyNameType(int type, int value) {
    m_nNameType = type;
    m_nNameTypeValue = value;
    KNpc* npc = Npc();
    if (!npc) return;
    if (type <= 0) {
        npc->m_szBracketTag[0] = 0;
        return;
    }
    if (const char* text = g_PartnerSetting().NameType(type))
        std::snprintf(npc->m_szBracketTag, sizeof npc->m_szBracketTag, "[%s]", text);
}

void KPartner::RemoveNpc() {
    // Must be looked up before the index is cleared, because Npc() finds the character by that
    // index. The back pointer is then cut before the removal, so the character no longer leads to
    // this record.
    KNpc* npc = Npc();
    m_nNpcIndex = 0;
    if (!npc) return;
    npc->m_pPartnerCtrl = nullptr;
    NpcSet.Remove(npc->m_nIndex);
}
