// The characters' client-side AI and the AI-file registry.
#include "npc/KNpcAI.h"

#include <cstdio>

#include "core/CoreNotify.h"
#include "core/WorldModules.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISkillModule.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KRandom.h"
#include "npc/KNpc.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcRelation.h"
#include "protocol/ClientPacket.h"

// Makes a character's own decisions on each tick and keeps the registry of loaded AI files.
// Activate splits two ways: the client player's character pursues m_nTargetNpc and m_nTargetObj,
// while other characters may run a timed wander step chosen by m_nMode. Movement and attacks
// mostly leave as the owner's queued command, which KNpc::Activate executes right after this step.
// m_Params is both settings and state: slots WAIT_LIMIT and WAIT_COUNT are rewritten as the wander
// timer. Setup has to supply the radii and parameters before the wander modes have anything to
// work with.
std::vector<std::unique_ptr<KNpcAIFile>> g_NpcAIFiles;

namespace {

constexpr int kRestTicks = 5;
constexpr int kPlayerStepPeriod = 10;
constexpr int64_t kInteractRange = 15376;  // 124 squared
// One more than kInteractRange because the stall test uses "<" and the dialogue test uses ">":
// both reach exactly 124 units.
constexpr int64_t kStallRange = 15377;
constexpr int64_t kFollowRange = 2304;     // 48 squared
constexpr int64_t kPickUpRange = 16384;    // 128 squared
constexpr int kGroupPeersOption = 16;
constexpr uint8_t kStallViewCommand = 4;

// Badly ordered settings can make the range zero or negative. DrawTurn with parameters 2 and 3 at
// 3 and 8 asks for Rand(-4), gets 0 and turns by 8.
int Rand(int n) { return n > 0 ? int(g_Random(uint32_t(n))) : 0; }

}  // namespace

// ---------------------------------------------------------------- life cycle

int KNpcAI::Reset() {
    m_nMode = m_nPeriod = 0;
    m_uNextTick = 0;
    m_nVisionRadius = m_nActiveRadius = m_nNoticeDistance = m_nReturnRadius = 0;
    m_nTargetNpc = m_nTargetObj = 0;
    for (int32_t& p : m_Params) p = 0;
    m_nFileIndex = -1;
    return 1;
}

// Overwrites all eleven parameters, so a running wait is replaced by the values in slots 4 and 5.
// ClearTargets must come last, since it copies the radii set here.
int KNpcAI::Setup(const KNpcAISetting& s) {
    m_nMode = s.mode;
    m_nPeriod = s.period;
    m_nVisionRadius = s.visionRadius;
    m_nActiveRadius = s.activeRadius;
    m_nFileIndex = s.fileIndex;
    for (int i = 0; i < PARAMS; ++i) m_Params[i] = s.params[i];
    return ClearTargets();
}

// Also rearms the two working radii from their configured values, so a half-finished walk home is
// forgotten along with the targets.
int KNpcAI::ClearTargets() {
    m_nReturnRadius = m_nActiveRadius;
    m_nNoticeDistance = m_nVisionRadius;
    m_nTargetNpc = m_nTargetObj = 0;
    return 1;
}

// ---------------------------------------------------------------- per tick

int KNpcAI::Activate() {
    KNpc& owner = *m_pOwner;
    if (owner.IsClientPlayer()) {
        PlayerStep();
        return 0;
    }
    const uint32_t now = g_NpcLink().GetFrame();
    // m_nPeriod limits just this block; the wander timer below counts ticks by itself.
    if (now >= m_uNextTick) {
        m_uNextTick = now + uint32_t(m_nPeriod);
        if (m_nMode == 21) g_Modules.autoPlay->AssignPartnerPickup(owner, 0);
        if (owner.m_nKind == kind_partner && owner.m_pPartnerCtrl) g_Modules.partners->PartnerStep(owner);
    }
    if (m_nMode == 21) g_Modules.autoPlay->AssignPartnerPickup(owner, 1);
    // The cast turns a negative kind into a large number, so it passes this test as a kind above
    // 3.
    if (uint32_t(owner.m_nKind) <= 3u || m_nMode <= 10) return 1;
    // The count is compared before it is raised: with a limit of 5, five ticks are spent waiting
    // and the sixth one acts.
    const int waited = m_Params[WAIT_COUNT]++;
    if (waited < m_Params[WAIT_LIMIT]) return 1;
    // Half of the elapsed waits turn into another rest instead of a move, which keeps characters
    // from moving in step.
    if (g_Random(2) != 0) {
        m_Params[WAIT_COUNT] = 0;
        m_Params[WAIT_LIMIT] = kRestTicks;
        return 0;
    }
    if (ReturnHome() == 0) RunMode();
    return 1;
}

// Two radii keep a character from dithering at the border. With an active radius of 400, going
// beyond 400 lowers the return radius to 200, so it is sent home until it is within 200, and then
// the limit is 400 again. Returns 1 while a walk home is ordered.
int KNpcAI::ReturnHome() {
    KNpc& owner = *m_pOwner;
    int x = 0, y = 0;
    owner.GetMapPos(&x, &y);
    const int64_t d2 = g_SquareDistance(x, y, owner.m_nHomeX, owner.m_nHomeY);
    const int64_t active = m_nActiveRadius;
    if (d2 > active * active) m_nReturnRadius = m_nActiveRadius >> 1;
    const int64_t back = m_nReturnRadius;
    if (d2 > back * back) {
        owner.SendCommand(cmd_walk, owner.m_nHomeX, owner.m_nHomeY, 0);
        m_nTargetNpc = 0;
        return 1;
    }
    m_nReturnRadius = m_nActiveRadius;
    return 0;
}

int KNpcAI::GetNoticedPlayer() {
    const int p = g_NpcLink().GetClientNpc();
    KNpc* player = g_GetNpc(p);
    if (!player) return 0;
    // An unknown position (-1) taken unsigned is far away.
    const uint64_t d2 = uint64_t(m_pOwner->GetSquareDistance(*player));
    const uint64_t vision = uint64_t(int64_t(m_nVisionRadius) * m_nVisionRadius);
    const uint64_t notice = uint64_t(int64_t(m_nNoticeDistance) * m_nNoticeDistance);
    if (d2 >= vision) return 0;
    // Comparing 16 * d2 with the squared notice distance tests for a quarter of that distance: a
    // notice distance of 400 notices a walking player below 100. A running player is noticed
    // anywhere within vision. The division guards the multiplication against overflow.
    if (g_Modules.player->IsRunMode(*player) || (d2 < UINT64_MAX / 16 && 16 * d2 < notice)) return p;
    return 0;
}

// Takes over the direction the other character faces, then walks parameter 6 units along it. The
// direction has to be set before Walk, which reads it. The wait lasts about as long as the walk at
// base speed: 200 units at speed 5 give 40 ticks.
int KNpcAI::FleeFrom(int npc) {
    KNpc& owner = *m_pOwner;
    int x = 0, y = 0;
    owner.GetMapPos(&x, &y);
    if (const KNpc* from = g_GetNpc(npc)) owner.SetDirection(from->m_nDir);
    const int speed = owner.m_WalkSpeed.base;
    m_Params[WAIT_LIMIT] = speed > 0 ? m_Params[6] / speed : 0;
    m_Params[WAIT_COUNT] = 0;
    Walk(x, y, m_Params[6]);
    return 1;
}

// ---------------------------------------------------------------- wandering

int KNpcAI::DrawDistance() { return (m_Params[0] - m_Params[1]) + Rand(m_Params[1] + 1); }

// Parameters 3 and 2 bound the size of the turn, so 4 and 10 give 4 to 10; without a positive
// lower bound the turn is exactly parameter 2. A coin toss picks the side.
int KNpcAI::DrawTurn() {
    int t = m_Params[3] > 0 ? m_Params[3] + Rand(m_Params[2] - m_Params[3] + 1) : m_Params[2];
    if (g_Random(2) != 0) t = -t;
    return t;
}

// Waits for as many ticks as the walk should take: 100 units at speed 6 give 16. A speed of 0
// gives no wait, so the next tick may decide again.
void KNpcAI::SetWait(int distance) {
    const int v = m_pOwner->m_WalkSpeed.total;
    m_Params[WAIT_COUNT] = 0;
    m_Params[WAIT_LIMIT] = v > 0 ? distance / v : 0;
}

int KNpcAI::TurnedDirection(int dir, int t) {
    // The sum is made in 64 bits so that an extreme t cannot overflow. Direction 5 turned by -10
    // gives -5 and then 59; direction 60 turned by 10 gives 6.
    const int64_t d = int64_t(dir) + t;
    if (d < 0 && d >= -NPC_DIRECTIONS) return int(d + NPC_DIRECTIONS);
    // Beyond one circle (hostile parameters) the result still names a direction.
    return int(((d % NPC_DIRECTIONS) + NPC_DIRECTIONS) % NPC_DIRECTIONS);
}

void KNpcAI::Turn(int t) { m_pOwner->SetDirection(TurnedDirection(m_pOwner->m_nDir, t)); }

void KNpcAI::Hover() { m_pOwner->m_nHeight = m_Params[6] - 4 + Rand(5); }

// The direction is masked to stay inside the tables, and the target is computed in 64 bits and
// clamped, so large distances cannot wrap to the opposite side of the map.
void KNpcAI::Walk(int x, int y, int distance) {
    const int d = m_pOwner->m_nDir & (NPC_DIRECTIONS - 1);
    const int64_t tx = int64_t(x) - int64_t(distance) * g_DirCosTable[d];
    const int64_t ty = int64_t(y) - int64_t(distance) * g_DirSinTable[d];
    const auto clamp = [](int64_t v) { return int(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); };
    m_pOwner->SendCommand(cmd_walk, clamp(tx), clamp(ty), 0);
}

// Runs one wander decision. The modes differ in whether they turn, rest or flee from the client
// player; Turn precedes Walk because Walk follows the owner's current direction.
int KNpcAI::RunMode() {
    KNpc& owner = *m_pOwner;
    int x = 0, y = 0;
    switch (m_nMode) {
    case 11:
    case 12: {
        Hover();
        owner.GetMapPos(&x, &y);
        const int t = DrawTurn();
        const int s = DrawDistance();
        if (m_nMode == 12 || owner.m_WalkSpeed.total > 0) SetWait(s);
        Turn(t);
        Walk(x, y, s);
        return 1;
    }
    case 13:
    case 15: {
        owner.GetMapPos(&x, &y);
        const int s = DrawDistance();
        SetWait(s);
        // Fleeing comes after SetWait, so the wait set by FleeFrom replaces the one for the
        // ordinary walk.
        if (const int p = GetNoticedPlayer(); p > 0) {
            FleeFrom(p);
            return 0;
        }
        Walk(x, y, s);
        return 1;
    }
    case 14: {
        const int r = Rand(10);
        // Three draws in ten stand still. The wait is left as it was, already elapsed, so the next
        // tick can draw again.
        if (r >= 3 && r <= 5) {
            owner.SendCommand(cmd_stand, 0, 0, 0);
            return 0;
        }
        owner.GetMapPos(&x, &y);
        const int t = DrawTurn();
        const int s = DrawDistance();
        SetWait(s);
        Turn(t);
        Walk(x, y, s);
        return 1;
    }
    case 16: {
        owner.GetMapPos(&x, &y);
        const int s = DrawDistance();
        if (const int p = GetNoticedPlayer(); p > 0) {
            FleeFrom(p);
            return 1;
        }
        SetWait(s);
        Turn(Rand(7));
        Walk(x, y, s);
        return 1;
    }
    case 17: {
        Hover();
        owner.GetMapPos(&x, &y);
        const int t = DrawTurn();
        const int s = DrawDistance();
        SetWait(s);
        if (ReturnHome() == 1) return 0;
        Turn(t);
        Walk(x, y, s);
        return 1;
    }
    default: return 1;
    }
}

// ---------------------------------------------------------------- the client player

void KNpcAI::PlayerStep() {
    IAutoPlayModule& autoPlay = *g_Modules.autoPlay;
    if (autoPlay.Pulse()) return;
    const uint32_t now = g_NpcLink().GetFrame();
    if (now >= m_uNextTick) {
        m_uNextTick = now + kPlayerStepPeriod;
        // Fighting is tried just when following had nothing to do, and a fight step that acted
        // ends the tick before the stored targets are looked at.
        if (autoPlay.UpdateFollow() == 0 && autoPlay.UpdateFight() != 0) return;
    }
    ActOnTargets();
}

void KNpcAI::ActOnTargets() {
    // Both targets are tested in turn, so an object can be handled in the same tick as a
    // character.
    if (m_nTargetNpc > 0) ApproachNpc(m_nTargetNpc);
    if (m_nTargetObj > 0) ApproachObject(m_nTargetObj);
}

void KNpcAI::StopOwner() {
    int x = 0, y = 0;
    m_pOwner->GetMapPos(&x, &y);
    m_pOwner->MoveTo(x, y, 1);
}

void KNpcAI::ApproachNpc(int n) {
    KNpc& owner = *m_pOwner;
    KNpc* target = g_GetNpc(n);
    if (!target) {
        m_nTargetNpc = 0;
        return;
    }
    // A slot with nobody in it is no target: whoever comes into it next is
    // a stranger to the player.
    if (target->m_nIndex < 1) {
        g_ForgetNpcAims(n);
        m_nTargetNpc = 0;
        return;
    }
    if (target->m_nDoing == do_death || target->m_nDoing == do_revive) {
        m_nTargetNpc = 0;
        g_Modules.player->SetSelectedNpc(0);
        return;
    }
    const int64_t d2 = owner.GetSquareDistance(*target);
    if (target->m_nKind == kind_dialoger) {
        if (g_Modules.player->InActionDelay(owner)) return;
        // Unsigned, so an unknown position (-1) becomes a huge distance and the player walks
        // closer instead of starting the dialogue.
        if (uint64_t(d2) > uint64_t(kInteractRange)) {
            owner.MoveToNpc(n, 0);
            return;
        }
        StopOwner();
        g_Modules.player->RequestInteract(n);
        m_nTargetNpc = 0;
        target->TurnToNpc(owner.m_nIndex);
        return;
    }
    if (target->m_nKind == kind_player && target->m_nStall == 1 && d2 < kStallRange) {
        StopOwner();
        KClientPacket::Extended(C2S_STALL, kStallViewCommand).u32(target->m_dwID).Send();
        // Dropping the target keeps the stall request from being sent again on the next tick.
        m_nTargetNpc = 0;
        target->TurnToNpc(owner.m_nIndex);
    }
    if (g_NpcRelation(owner.m_nIndex, n, relation_enemy)) {
        const int skill = owner.m_nActiveSkill;
        const int level = g_Modules.skills->GetSkillLevel(owner, skill);
        if (g_GetNpcDistance(owner.m_nIndex, n) <= g_Modules.skills->GetSkillRange(owner.m_nAttackRange, skill, level)) {
            // The -1 in place of x marks the next value as a character index, not a y coordinate.
            // The target is kept, so the attack is ordered again on later ticks.
            owner.SendCommand(cmd_skill, skill, -1, n);
            if (g_Modules.autoPlay->GetAutoAiOption(kGroupPeersOption))
                g_NpcLink().Tell().SkillGroupPeers(skill, 0);
            g_Modules.autoPlay->RecordTargetPosition(n);
        } else {
            owner.MoveToNpc(n, 0);
        }
        return;
    }
    if (target->m_nKind != kind_player || target->m_nIndex < 1) return;
    // Signed: an unknown position (-1) counts as near here.
    if (d2 < kFollowRange) {
        StopOwner();
        return;
    }
    owner.MoveToNpc(n, 0);
}

void KNpcAI::ApproachObject(int o) {
    int ox = 0, oy = 0;
    if (!g_Modules.objects->MapPos(o, &ox, &oy)) {
        m_nTargetObj = 0;
        return;
    }
    // Uses the map position stored at the end of an earlier tick. No walk is ordered here: the
    // object is acted on once the player is near enough.
    if (g_SquareDistance(m_pOwner->m_nMapX, m_pOwner->m_nMapY, ox, oy) < kPickUpRange)
        g_Modules.player->FinishObjectAction(o, 0);
}

// ---------------------------------------------------------------- AI files

int g_LoadNpcAIFile(KNpcAIFile& file, const char* fileName) {
    KHeldIni ini(fileName ? g_OpenIniFile(fileName) : nullptr);
    if (!ini) {
        std::printf("[Error] Can not find ai file, file name is %s!\n", fileName ? fileName : "");
        return 0;
    }
    // Maps each key to the condition type stored with its value. "Interval" is read twice, here as
    // a condition and below as a plain field with default 0.
    static const struct {
        const char* key;
        int type;
    } kConditions[] = {{"Interval", 1},       {"Times", 2},           {"LifePercent", 4},      {"EnemyCount", 5},
                       {"AttackerSeries", 6}, {"StateSeries", 7},     {"EnemyDistanceMin", 8}, {"EnemyDistanceMax", 9}};
    file.springs.clear();
    // All 99 sections get an entry, even absent ones, so the position in the list equals the
    // section number.
    for (int n = 0; n < KNpcAIFile::SPRINGS; ++n) {
        char section[16];
        std::snprintf(section, sizeof section, "Spring%d", n);
        KNpcAISpring spring;
        for (const auto& c : kConditions) {
            int value = -1;
            if (ini->GetInteger(section, c.key, -1, &value)) spring.conditions.emplace_back(c.type, value);
        }
        ini->GetInteger(section, "Interval", 0, &spring.interval);
        ini->GetInteger(section, "Frequency", 100, &spring.frequency);
        char shout[256] = {};
        if (ini->GetString(section, "Shouting", "", shout, 255)) spring.shouting = shout;
        for (int i = 0; i < 3; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "CastSkill%d", i + 1);
            ini->GetInteger(section, key, -1, &spring.skills[i]);
            std::snprintf(key, sizeof key, "SkillLevel%d", i + 1);
            ini->GetInteger(section, key, 1, &spring.skillLevels[i]);
        }
        ini->GetInteger(section, "ChangeTarget", -1, &spring.changeTarget);
        file.springs.push_back(std::move(spring));
    }
    ini->GetInteger("Main", "FindTarget", 0, &file.findTarget);
    return 1;
}

int g_AddNpcAIFile(const char* fileName) {
    auto file = std::make_unique<KNpcAIFile>();
    if (!g_LoadNpcAIFile(*file, fileName)) return -1;
    // The registry owns the file through a pointer, so its address stays valid when the list
    // grows. A failed load adds nothing.
    g_NpcAIFiles.push_back(std::move(file));
    return int(g_NpcAIFiles.size());
}
