// Auto-play's options by number, its settings file and its switches.
#include "player/KAutoAi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/CoreAutoPlay.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IChatModule.h"
#include "core/modules/ISceneModule.h"
#include "engine/KIniFile.h"
#include "player/KAutoPath.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "skill/KSkillTable.h"

namespace {

constexpr const char* kConfigFile = "\\settings\\autoaicfg.ini";
constexpr const char* kSystemSender = "H\xD6 th\xE8ng";
constexpr int kGroupSkillFaction = 2;
constexpr int kRefusedOption = 52;
// The scene's display switches that option 19 writes.
constexpr int kDisplaySwitches[] = {1, 4, 6, 7};

// The steady clock never runs backwards, so a change of the system time cannot upset an interval
// measured with it.
int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A skill id from the settings file: one outside the skill table is none.
int CheckedSkill(int id) { return id > 0 && id < MAX_SKILL_ID ? id : 0; }

// Replaces the list with the kinds stored under numbered keys: a Count of 2 reads 0_Genre to
// 0_Level, then 1_Genre to 1_Level. No Count leaves the list empty, and one too large is cut to
// MAX_LIST_ITEMS.
void ReadItemList(IIniFile& ini, const char* section, std::vector<KITEM_INDEX>& out) {
    out.clear();
    int count = 0;
    ini.GetInteger(section, "Count", 0, &count);
    count = std::clamp(count, 0, KAutoAi::MAX_LIST_ITEMS);
    for (int i = 0; i < count; ++i) {
        char key[32];
        KITEM_INDEX kind;
        std::snprintf(key, sizeof key, "%d_Genre", i);
        ini.GetInteger(section, key, 0, &kind.Genre);
        std::snprintf(key, sizeof key, "%d_DetailType", i);
        ini.GetInteger(section, key, 0, &kind.DetailType);
        std::snprintf(key, sizeof key, "%d_Particular", i);
        ini.GetInteger(section, key, 0, &kind.ParticularType);
        std::snprintf(key, sizeof key, "%d_Level", i);
        ini.GetInteger(section, key, 0, &kind.Level);
        out.push_back(kind);
    }
}

// Null while the client has no character; index 0 counts as none, so callers must test the answer.
KNpc* ClientNpc() {
    const int me = g_nClientPlayerNpc;
    return me > 0 && me < MAX_NPC ? &g_Npc[me] : nullptr;
}

int FactionKind() { return g_Player[1].m_cFaction.GetFaction(); }

bool PetSkillsOn() {
    const KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    return pets.CalledOut() && pets.Switch(KPlayerPartnerCtrl::sw_auto_skill);
}

}  // namespace

// The time is read through a pointer, so another source of milliseconds can take its place.
int64_t (*g_AutoAiClock)() = SteadyMilliseconds;

// Puts each option back to its default by assigning a fresh object. Unlike SetEnabled(0) it shows
// no line and sends no notice, and as the object itself stays, references from g_AutoAi remain
// valid.
void KAutoAi::Reset() {
    *this = KAutoAi();
    ResetRuntime();
}

// Clears the progress of a run and leaves the options, the item lists, the route and the enabled
// switch alone, so it can run at each switch-on. It ends a suspension as well.
void KAutoAi::ResetRuntime() {
    movePoint = lastReachedPoint = 0;
    assistIndex = comboIndex = 0;
    suspended = 0;
    std::fill(std::begin(recentIds), std::end(recentIds), 0u);
    recentCount = 0;
    lastAttackX = lastAttackY = 0;
    stuckTarget = stuckX = stuckY = 0;
    wait = pulseCounter = slowCounter = 0;
    nextSlowFrame = 0;
    lastLifeUse = lastManaUse = 0;
}

int KAutoAi::LoadConfig(int runtimeOnly) {
    // The short form keeps the options and does not open the file. It goes through SetEnabled only
    // when auto-play is on, so the switch-off line is not shown for nothing.
    if (runtimeOnly) {
        ResetRuntime();
        if (enabled) SetEnabled(0);
        return 1;
    }
    enabled = 0;
    // Happens before the file is opened: if that fails the answer is 0 and the options are at
    // their defaults, not at their former values.
    Reset();
    IIniFile* ini = g_OpenIniFile(kConfigFile);
    if (!ini) return 0;
    ReadItemList(*ini, "LifeItem", lifeItems);
    ReadItemList(*ini, "ManaItem", manaItems);
    ReadItemList(*ini, "TownPortalItem", portalItems);
    int id = 0;
    ini->GetInteger("Main", "ReviveSkillId", 0, &id);
    reviveSkill = CheckedSkill(id);
    for (int f = 0; f < 4; ++f) {
        char key[16];
        std::snprintf(key, sizeof key, "Faction_%d", f);
        // Cleared on each pass, so a key that leaves id unwritten cannot inherit the skill of the
        // faction before it.
        id = 0;
        ini->GetInteger("AuraSkill", key, 0, &id);
        auraSkills[f] = CheckedSkill(id);
    }
    ini->Release();
    return 1;
}

void KAutoAi::ShowLine(const char* text) const {
    g_Modules.chat->SendChannelText(-1, kSystemSender, text, static_cast<int>(std::strlen(text)));
}

// ---------------------------------------------------------------- switches

void KAutoAi::SetEnabled(int on) {
    enabled = on;
    if (on) {
        // Also clears suspended, so a new run starts active even if the last one was suspended.
        ResetRuntime();
        if (KNpc* me = ClientNpc()) {
            // The place where the character stands at switch-on becomes both the anchor and its
            // home point.
            me->GetMapPos(&anchorX, &anchorY);
            me->m_nHomeX = anchorX;
            me->m_nHomeY = anchorY;
            // The names cross here: activeRadius feeds the vision radius, and the AI's active
            // radius comes from rangeLimit. Option 8 follows the same pairing.
            me->m_AI.m_nVisionRadius = activeRadius;
            me->m_AI.m_nActiveRadius = rangeLimit;
            me->m_AI.m_nTargetNpc = 0;
            me->m_AI.m_nTargetObj = 0;
        }
        targets = TargetMemory();
        pickUpQueue.clear();
        // Auto-play and the route walk exclude each other. The off branch of StartAutoPath never
        // calls SetEnabled, so the two cannot call each other in a circle.
        StartAutoPath(0);
        ShowLine("\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: B\xCBt!");
    } else {
        ShowLine("\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: T\xBEt!");
    }
    ntf::AutoAi(on, 0);
    ntf::AutoPath(2, on);
}

void KAutoAi::SetSuspended(int on) {
    // A repeated value stops here, so the queue is not cleared and the notice not sent a second
    // time.
    if (on == suspended) return;
    suspended = on;
    if (on) skillQueue.clear();
    // While g_AutoPath is walking, no notice goes out. Otherwise it carries 1 only for enabled and
    // not suspended: enabled 1 with suspended 1 sends 0.
    if (!g_AutoPath.IsActive()) ntf::AutoPath(2, enabled && !suspended ? 1 : 0);
}

void KAutoAi::StartAutoPath(int on) {
    if (!on) {
        // Silent when no route walk is on, which lets SetEnabled call this at each switch-on
        // without showing the stop message.
        if (!autoPathOn) return;
        // Stopping forgets the route, so SetRoute must be called again before the next start.
        route.clear();
        autoPathOn = 0;
        g_ShowSystemMessage("T\xF9 \xAE\xE9ng t\xD7m \xAE\xAD\xEAng \xAE\xB7 d\xF5ng!");
        return;
    }
    if (route.empty()) {
        // The literal is split after \xAD because the "a" that follows is a hex digit and would be
        // read as part of the escape.
        g_ShowSystemMessage("B\xB9n ch\xAD" "a t\xD7m ki\xD5m M\xF4" "c ti\xAAu di chuy\xD3n!");
        return;
    }
    // The route needs an entry for the map the player is on, and that entry must be marked as a
    // start. The refusals return before anything is stopped, so a running auto-play goes on.
    const auto it = route.find(SubWorld[0].m_SubWorldID);
    if (it == route.end()) {
        g_ShowSystemMessage("B\xB9n \xAE" "ang \xEB b\xB6n \xAE\xE5 kh\xABng c\xE3 trong m\xF4" "c ti\xAAu di chuy\xD3n!");
        return;
    }
    if (it->second.start != 1) {
        g_ShowSystemMessage("B\xB9n \xAE" "ang \xEB b\xB6n \xAE\xE5 kh\xABng ph\xB6i l\xB5 \xAEi\xD3m \xAEi!");
        return;
    }
    if (g_AutoPath.IsActive()) g_AutoPath.Stop();
    if (enabled) SetEnabled(0);
    autoPathOn = 1;
    g_ShowSystemMessage("B\xBEt \xAE\xC7u t\xF9 \xAE\xE9ng t\xD7m \xAE\xAD\xEAng!");
}

void KAutoAi::QueueGroupSkills(int first, int second) {
    if (FactionKind() != kGroupSkillFaction || !PetSkillsOn()) return;
    // Replaces what was queued instead of adding to it, so at most the latest pair waits.
    skillQueue = {first, second};
}

// ---------------------------------------------------------------- options

int KAutoAi::SetOption(int id, int first, int v) {
    // v is the value for most ids; the paired ones carry the value in first and a selector in v,
    // so SetOption(38, 1, 2) sets moveTarget.on to 1. The answer is 0 for handled and unknown ids
    // alike, except for 52 and 59.
    switch (id) {
        case 0: SetEnabled(v); break;
        case 1: SetSuspended(v); break;
        case 2: useMedicine = v; break;
        case 3: useLifeItem = v; break;
        case 4: lifeThreshold = v; break;
        case 5: useManaItem = v; break;
        case 6: manaThreshold = v; break;
        case 7: autoFight = v; break;
        case 8:
            activeRadius = v;
            if (KNpc* me = ClientNpc()) me->m_AI.m_nVisionRadius = v;
            break;
        case 9: limitAttackRadius = v; break;
        case 10: attackRadius = v; break;
        case 11:
            rightHandSkill = v;
            UseFightSkill();
            break;
        case 12: ignoreBosses = v; break;
        case 13: attackNpcs = v; break;
        case 14: attackPlayers = v; break;
        case 15: seriesFilter = v; break;
        case 16: preferredSeries = v; break;
        case 17: stayNearAnchor = v; break;
        case 19:
            // A negative value changes neither the stored word nor the scene; any other goes to
            // all the listed switches alike.
            if (v < 0) break;
            plainWords[id] = v;
            for (int word : kDisplaySwitches) g_Modules.scene->SetDisplaySwitch(word, v);
            break;
        case 23: useTownPortal = v; break;
        case 24: portalNoLifeItem = v; break;
        case 25: portalNoManaItem = v; break;
        case 26: portalLife = v; break;
        case 27: portalMana = v; break;
        case 28: portalFreeCells = v; break;
        case 29: portalDurability = v; break;
        case 30: autoRevive = v; break;
        case 31: createTeam = v; break;
        // Held to 1..3600, then stored times 18: 0 gives 18, 10 gives 180 and 5000 gives 64800.
        case 32: inviteInterval = (v == 0 ? 1 : std::clamp(v, 1, 3600)) * 18; break;
        case 34: refuseTeam = v; break;
        case 35: follow = v; break;
        case 37: followRange = v; break;
        // Multi-point training's numbers: the switch (2) or the range (3).
        case 38:
            if (v == 2) moveTarget.on = first;
            if (v == 3) moveTarget.range = first;
            break;
        case 39: pickUpFilter = v; break;
        case 40: keepFilter = v; break;
        case 41: minLevelRequirement = v; break;
        case 42: minAttributes = v; break;
        case 43:
            // first is the key and v the limit. A limit of 0 or less removes the entry, and key -1
            // is ignored.
            if (first == -1) break;
            if (v > 0)
                itemLimits[first] = v;
            else
                itemLimits.erase(first);
            break;
        case 44: assist = v; break;
        // The index travels in the option word: one outside the list is dropped.
        case 45:
            if (v >= 0 && v < 3) assistSkills[v] = first;
            break;
        case 46: heal = v; break;
        case 47: healTeam = v; break;
        case 48: healPet = v; break;
        case 49: healPercent = v; break;
        case 50:
            combo = v;
            // Only a notice: combo stays set even when the pet is not out or its skill switch is
            // off.
            if (v && !PetSkillsOn()) ntf::AutoAi(0, 12);
            break;
        case 51:
            if (v >= 0 && v < 4) comboSkills[v] = first;
            break;
        case kRefusedOption:
            // Refused with 0 and nothing stored for this faction. Switching off, with v at 0, is
            // accepted for every faction and answers 1.
            if (v > 0 && FactionKind() == kGroupSkillFaction) return 0;
            plainWords[id] = v;
            return 1;
        case 54: QueueGroupSkills(first, v); break;
        case 58: StartAutoPath(v); break;
        case 59: return enabled;
        case 18: case 20: case 21: case 22: case 33: case 53: case 55: case 56:
            plainWords[id] = v;
            break;
        default: break;
    }
    return 0;
}

void KAutoAi::SetFollowName(const char* name) {
    // A null or empty name keeps the old one, so this call cannot clear it. A long name is cut to
    // fit.
    if (name && name[0]) std::snprintf(followName, sizeof followName, "%s", name);
}

void KAutoAi::SetMovePoint(int index, int32_t x, int32_t y) {
    if (index < 0 || index >= KAutoMoveTarget::MAX_POINTS) return;
    moveTarget.points[index][0] = x;
    moveTarget.points[index][1] = y;
    // One map id serves all the points, so setting a point on another map moves the earlier ones
    // to that map as well.
    moveTarget.mapId = SubWorld[0].m_SubWorldID;
}

void KAutoAi::SetRoute(const KAutoRoute* given) {
    route.clear();
    if (!given) return;
    const int count =
        given->nCount >= 0 && given->nCount <= KAutoRoute::MAX_STEPS ? given->nCount : KAutoRoute::MAX_STEPS;
    for (int i = 0; i < count; ++i) {
        const KAutoRouteStep& s = given->steps[i];
        // emplace does not overwrite: of two steps on the same map the first one stays.
        route.emplace(s.nMapId, KAutoRouteEntry{s.nMapId, s.nX, s.nY, s.nStart});
    }
}

int KAutoAi::GetOption(int id) const {
    // These numbers are not those of SetOption: stayNearAnchor is written as 17 and read as 0,
    // createTeam is written as 31 and read as 10.
    switch (id) {
        case 0: return stayNearAnchor;
        case 1: return preferredSeries;
        case 2: return pickUpFilter;
        case 3: return keepFilter;
        case 4: return minLevelRequirement;
        case 5: return minAttributes;
        case 6: return follow;
        case 8: return followRange;
        case 9: return moveTarget.IsSet() ? 1 : 0;
        case 10: return createTeam;
        case 11: return refuseTeam;
        default: return 0;
    }
}

int KAutoAi::GetFollowName(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    // Cut to size - 1 characters and always terminated; with no name set the buffer becomes empty
    // and the answer is 0.
    std::snprintf(buffer, static_cast<size_t>(size), "%s", followName);
    return followName[0] ? 1 : 0;
}

KAutoAi& g_AutoAi() {
    // Made at the first call and never deleted, so it can still be used while other static objects
    // are destroyed at exit.
    static KAutoAi* ai = new KAutoAi;
    return *ai;
}

void RegisterAutoAi() {
    RegisterWorldReset("auto-play options", [] { g_AutoAi().Reset(); });
}
