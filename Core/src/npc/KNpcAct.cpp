// Commands, doings and the per-tick step of a character.
#include <cstring>

#include "npc/KNpc.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcGold.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"

namespace {

// Turns queued commands and server commands into doings and advances the current doing by one step
// per tick. Activate fixes the order: culling, looks, timed states, AI, the queued command, the
// doing, and then position and texts on the drawn figure. The Do... methods start a doing by
// setting its frame count and going through SetActState, and ProcessDoing plays those frames and
// ends it. m_nReady ties them together: attacks and casts clear it, EndSkill sets it again, and
// the AI waits for it. A destination or cast x of -1 means that y holds a character index.
bool IsKnownDoing(int doing) {
    switch (doing) {
        case do_stand: case do_walk: case do_run: case do_magic: case do_attack: case do_sit: case do_hurt:
        case do_death: case do_partner: case do_special: case do_rush: case do_childcast: case do_flash:
        case do_revive:
            return true;
        default:
            return false;
    }
}

// Keeps a table value of 0 or less from giving m_nFrames 0, which DoAttack and DoCast reserve for
// action 8.
int AtLeast1(int v) { return v < 1 ? 1 : v; }

}  // namespace

// There is a single slot: a new command replaces one that has not run yet.
void KNpc::SendCommand(int id, int a, int b, int c) {
    m_Command.id = id;
    m_Command.a = a;
    m_Command.b = b;
    m_Command.c = c;
}

// The gate for changes of doing. An unknown doing returns 0 and changes nothing. Leaving a rush
// first takes back its speed bonus and state, and a real change of doing drops the remaining way
// points, so callers must take the next way point before calling this.
int KNpc::SetActState(int doing) {
    if (!IsKnownDoing(doing)) return 0;
    if (m_nDoing == do_rush && doing != do_rush) EndRush();
    // Worked out before m_nDoing changes, so that a step from dying to lying dead does not count
    // as a second fall.
    const bool falls = (doing == do_death || doing == do_revive) && !IsDead();
    if (doing == do_death || doing == do_revive) m_nResAction = act_death;
    if (doing != m_nDoing) ClearWayPoints();
    m_nDoing = doing;
    // Another character that falls is nobody's target any more, whichever
    // message told it (a death, a sync of a corpse).
    if (falls && !IsClientPlayer()) g_ForgetNpcAims(m_nIndex);
    return 1;
}

// Takes back exactly the bonus that DoRush added and then zeroes it, so a second call leaves the
// speed alone.
void KNpc::EndRush() {
    EndSkill();
    m_RunSpeed.total -= m_nRushBonus;
    m_nRushBonus = 0;
    if (m_nRushState) RemoveSkillState(m_nRushState);
    m_nRushState = 0;
}

// Returns 1 when the frame wraps to 0: with 10 frames, the tenth call after a start does so.
int KNpc::AdvanceFrame() {
    ++m_nFrame;
    if (m_nFrame >= m_nFrames) {
        m_nFrame = 0;
        return 1;
    }
    return 0;
}

// True on a single frame of a pass, which is what makes an effect happen once: 60 percent of 15
// frames is frame 9.
bool KNpc::IsFramePercent(int p) const { return int64_t(p) * m_nFrames / 100 == m_nFrame; }

// ---------------------------------------------------------------- the tick

void KNpc::Activate() {
    if (m_nIndex == 0) return;
    KNpcLink& link = g_NpcLink();
    const uint32_t loop = link.GetLoop();
    // One step per loop, however often the character is reached during it.
    if (m_uLastActivate == loop) return;
    m_uLastActivate = loop;
    ++m_uAge;
    if (m_nRegion < 0) return;

    const int client = link.GetClientNpc();
    // The client player's own partners are driven here, not by the server's
    // syncs: while out they stay, however old their last sync.
    const bool ownPartner = m_nKind == kind_partner && m_pPartnerCtrl;
    if (!IsClientPlayer() && !ownPartner) {
        // More than 31 cells away on either axis, or too long without a sync, takes the character
        // off the map.
        const bool far = g_GetNpcCellDistanceX(m_nIndex, client) > 31 || g_GetNpcCellDistanceY(m_nIndex, client) > 31;
        if (far || link.GetFrame() - m_uLastSync > NPC_CULL_SYNC_FRAMES) {
            LeaveMap();
            return;
        }
    }

    m_Res.SyncEffects(DrawnEffects());
    m_Res.SetRide(m_nRideLook);
    m_Res.SetAction(m_nResAction);
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < 5; ++p) m_Res.SetPart(l, p, m_Look.parts[l][p][0], m_Look.parts[l][p][1], 0);

    if (m_nKind == kind_partner && m_pPartnerCtrl && m_uAge % 90 == 0) g_Modules.partners->AutoFeed(*this);
    // Two 16-bit halves packed in one word: 0x00020005 calls Transform(5, 2), and all bits set
    // undoes to Transform(-1, 0). The field is cleared first so that a request made during the
    // call survives.
    if (m_nPendingTransform) {
        const uint32_t word = uint32_t(m_nPendingTransform);
        m_nPendingTransform = 0;
        if (word == 0xFFFFFFFFu) Transform(-1, 0);
        else Transform(int(word & 0xFFFFu), int(word >> 16));
    }

    // A result of 1 skips the whole rest of the tick: AI, command, doing and position.
    if (m_nAlive && ProcessStates()) return;

    // The AI runs before the command so that what it queues can start in this tick.
    if (m_nReady && m_nKind != kind_dialoger) m_AI.Activate();
    // The client player starts commands just when ready; for other characters readiness does not
    // hold a command back.
    ExecuteCommand(IsClientPlayer() ? m_nReady : 1);
    ProcessDoing();
    // The doing may have taken the character off the map, which leaves no position to draw.
    if (m_nRegion < 0) return;
    GetMapPos(&m_nMapX, &m_nMapY);
    m_Res.SetAction(m_nResAction);
    m_Res.UpdatePosition(m_nMapX, m_nMapY, m_nHeight, IsClientPlayer(), 0);
    const uint32_t now = link.GetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps. Chat text is cleared
    // after 15 seconds.
    if (m_nChatLength && now - m_uChatStart > 15000) {
        m_szChat[0] = 0;
        m_nChatLength = 0;
    }
    if (m_uHeadTextStart && now - m_uHeadTextStart > m_uHeadTextTime) {
        m_Res.SetHeadText(nullptr);
        m_uHeadTextStart = 0;
    }
}

// Clears the queued command together with the targets; otherwise an order given before the fall
// would run after the revival.
void KNpc::DropFight() {
    m_nAttackTarget = 0;
    m_AI.m_nTargetNpc = m_AI.m_nTargetObj = 0;
    m_nPendingSkill = 0;
    m_Command = KNpcCommandRec{};
}

// A revived character comes back idle: whatever it fought or was told
// before it fell, or while it lay dead, is not taken up again.
void KNpc::Revive() {
    DropFight();
    DoStand();
    EndSkill();
    m_nAlive = 1;
    PlayInstantSpecial(m_nKind == kind_normal ? 1 : 3);
}

// Starts the queued command if the character is free for it. A command that cannot start stays in
// the slot and is tried again on the next tick, unless a newer one replaces it.
void KNpc::ExecuteCommand(int mayStart) {
    // Standing restores readiness, but mayStart was worked out before this call, so a client
    // player who was not ready gains from it on the next tick.
    if (m_nDoing == do_stand && !m_nReady) m_nReady = 1;
    if (m_Command.id == cmd_none) return;
    if (IsDead() && m_Command.id != cmd_revive) return;
    // A copy, because the action may overwrite m_Command while it runs; the comparison at the end
    // depends on it.
    const KNpcCommandRec c = m_Command;
    bool ran = false;
    if (mayStart && (CanAct() || m_nCastWait < 1 || IsBlocked())) {
        if (m_nRegion < 0) return;
        switch (c.id) {
            case cmd_stand:
                if (CanAct()) {
                    DoStand();
                    ran = true;
                }
                break;
            case cmd_walk:
                if (CanAct() || IsBlocked()) {
                    WalkTo(c.a, c.b, 0);
                    ran = true;
                }
                break;
            case cmd_run:
                if (CanAct()) {
                    RunTo(c.a, c.b, 0);
                    ran = true;
                }
                break;
            case cmd_jump:
                if (CanAct() && m_nCastWait < 1 && m_nJumpLock == 0) {
                    JumpTo(c.a, c.b);
                    ran = true;
                }
                break;
            case cmd_skill:
                if (m_nCastWait < 1) {
                    if (SetActiveSkill(c.a))
                        UseSkill(c.b, c.c);
                    else
                        DoStand();
                    ran = true;
                }
                break;
            case cmd_sit:
                if (CanAct()) {
                    DoSit();
                    ran = true;
                }
                break;
            case cmd_death:
                DoDeath();
                ran = true;
                break;
            case cmd_unready:
                m_nReady = 0;
                ran = true;
                break;
            case cmd_partner:
                SetActState(do_partner);
                ran = true;
                break;
            case cmd_revive:
                Revive();
                ran = true;
                break;
            default:
                ran = true;  // unknown commands are dropped
                break;
        }
    } else {
        // The character may not start anything now, so just these three commands run and the
        // others wait in the slot.
        switch (c.id) {
            case cmd_partner:
                SetActState(do_partner);
                ran = true;
                break;
            case cmd_movedirect:
                MoveDirect(c.a, c.b);
                ran = true;
                break;
            case cmd_revive:
                Revive();
                ran = true;
                break;
            default:
                break;
        }
    }
    // Clear what ran unless the action itself queued another command.
    if (ran && m_Command.id == c.id && m_Command.a == c.a && m_Command.b == c.b && m_Command.c == c.c)
        m_Command = KNpcCommandRec{};
}

// Plays one frame of the current doing and carries out what falls due on it. A doing that ends
// itself calls DoStand, and EndSkill where the skill is to be released.
void KNpc::ProcessDoing() {
    m_nHeight = 0;
    switch (m_nDoing) {
        case do_stand:
            if (AdvanceFrame()) m_nResAction = act_stand;
            break;
        case do_walk:
            AdvanceFrame();
            MoveStep(m_nSpeedOverride > 0 ? m_nSpeedOverride : m_WalkSpeed.total);
            break;
        case do_run:
            AdvanceFrame();
            MoveStep(m_nSpeedOverride > 0 ? m_nSpeedOverride : m_RunSpeed.total);
            break;
        case do_magic:
        case do_attack: {
            if (AdvanceFrame()) {
                if (m_nFrames != 0) {
                    DoStand();
                    EndSkill();
                }
                break;
            }
            // The skill goes out at 60 percent of the animation, with the level looked up at that
            // moment.
            if (IsFramePercent(60)) {
                // The aim was at a character that has since left the map, so there is nothing to
                // cast at.
                if (m_nDestX == -1 && (!g_IsNpcIndex(m_nDestY) || g_Npc[m_nDestY].m_nRegion < 0)) {
                    if (m_nFrames == 0) EndSkill();
                    break;
                }
                ISkillModule& skills = *g_Modules.skills;
                const int level = skills.GetSkillLevel(*this, m_nActiveSkill);
                if (m_nActiveSkill > 0 && level > 0) skills.CastSkill(*this, m_nActiveSkill, level, m_nDestX, m_nDestY);
            }
            break;
        }
        case do_sit:
            // Holds the last frame instead of starting over, so the character stays seated.
            if (AdvanceFrame()) m_nFrame = m_nFrames > 0 ? m_nFrames - 1 : 0;
            // Rounds the fine position to a multiple of 1024: 1500 becomes 1024 and 1600 becomes
            // 2048. Rounding up can reach the cell's far edge, so the next lines pull it back
            // inside.
            m_nFineX = ((m_nFineX + 512) / 1024) * 1024;
            m_nFineY = ((m_nFineY + 512) / 1024) * 1024;
            if (m_nFineX >= NPC_CELL_WIDTH * 1024) m_nFineX = NPC_CELL_WIDTH * 1024 - 1024;
            if (m_nFineY >= NPC_CELL_HEIGHT * 1024) m_nFineY = NPC_CELL_HEIGHT * 1024 - 1024;
            break;
        case do_hurt:
            if (AdvanceFrame()) {
                DoStand();
                EndSkill();
            }
            break;
        case do_death:
            // The fall has played out. DoDead changes the doing to do_revive, so this does not run
            // again for the same death. Players stay as corpses; other kinds are posted for
            // removal.
            if (AdvanceFrame()) {
                m_nFrame = m_nFrames > 0 ? m_nFrames - 1 : 0;
                if (m_nKind == kind_partner && m_pPartnerCtrl) {
                    g_Modules.partners->OnDeath(*this);
                } else {
                    DoDead();
                    if (m_nKind != kind_player) PostRemoveMessage();
                }
            }
            break;
        case do_special:
            if (AdvanceFrame()) {
                if (m_nFrames != 0) DoStand();
                break;
            }
            if (IsFramePercent(60)) CastChildSkill(m_nCastX, m_nCastY);
            if (m_nFrames == 0) EndSkill();
            break;
        case do_rush: {
            if (!CanAct()) break;
            if (m_nActiveSkill > 0) RushStep(m_RunSpeed.total);
            if (m_nDoing != do_rush) break;  // arrived or stopped: the rush ended with the doing
            ++m_nRushCounter;
            // Compared after counting: with a launch delay of 3, the child skill is cast on the
            // fourth step of the rush.
            if (m_nRushCounter <= SkillValue(m_nActiveSkill, npc_skill_launch_delay, 0)) break;
            const int child = SkillValue(m_nActiveSkill, npc_skill_child_id);
            if (CastChildSkill(m_nCastX, m_nCastY)) {
                const int level = SkillLevel(m_nActiveSkill);
                DoAttack(g_Modules.skills->GetCastActionId(child, level));
            }
            EndRush();
            // Still rushing means that no attack took over, either because the child skill was not
            // cast or because its action was 8. The rush then ends in a stand.
            if (m_nDoing == do_rush) {
                DoStand();
                EndSkill();
            }
            break;
        }
        case do_childcast:
            if (m_nActiveSkill <= 0) {
                DoStand();
                EndSkill();
                m_nChildCounter = 0;
            } else if (AdvanceFrame()) {
                DoChildSkillCast();
            }
            break;
        case do_flash:
            if (m_nActiveSkill <= 0) {
                DoStand();
                EndSkill();
                m_nChildCounter = 0;
            } else if (AdvanceFrame()) {
                int x, y;
                GetMapPos(&x, &y);
                // Made before SetPosition, while the old position is still the one to draw from.
                m_Res.MakeAfterimages(x, y, m_nHeight, m_nDestX, m_nDestY, m_nHeight);
                // Another character that cannot be placed at the destination is posted for
                // removal; the client player simply stays.
                if (!SetPosition(m_nDestX, m_nDestY) && !IsClientPlayer())
                    g_NpcLink().PostRemoveNpc(m_nIndex, m_dwID);
                DoStand();
                EndSkill();
            }
            break;
        case do_revive:
            m_nFrame = m_nFrames > 0 ? m_nFrames - 1 : 0;
            break;
        default:
            break;
    }
}

// Counts down the timed states and returns 1 when the tick must be skipped.
int KNpc::ProcessStates() {
    if (m_nRegion < 0) return 0;
    KNpcLink& link = g_NpcLink();
    int result = 0;
    bool ended = false;
    if (m_uSpecialMask) {
        for (int s = 0; s < SPECIAL_STATES; ++s) {
            if (m_Special[s].value <= 0) continue;
            // A special state ends on the tick its value reaches 0, so a value of 2 lasts two
            // ticks.
            if (--m_Special[s].value == 0) {
                m_uSpecialMask &= ~(1u << s);
                g_Modules.skills->EndSpecialState(*this, s);
                ended = true;
            }
        }
        // Special state 1 blocks odd frames, so the character acts on just the even ones.
        if (m_Special[1].value > 0 && (link.GetFrame() & 1)) result = 1;
    }
    for (auto it = m_SkillStates.begin(); it != m_SkillStates.end();) {
        KStateNode& s = it->second;
        // A time of -1 has no end, and a paused state keeps its remaining time.
        if (s.time == -1 || s.paused) {
            ++it;
            continue;
        }
        // Tested before the countdown, so a state with time 2 goes to 1, then 0, and is removed on
        // the third tick.
        if (s.time <= 0) {
            if (!s.attribs.empty())
                TakeOffState(s);
            else if (IsClientPlayer() || (m_nKind == kind_partner && m_pPartnerCtrl))
                g_Modules.skills->RemoveStateAttribs(*this, s.skillId, s.level);
            it = m_SkillStates.erase(it);
            ended = true;
            continue;
        }
        --s.time;
        ++it;
    }
    for (auto it = m_StateEffects.begin(); it != m_StateEffects.end();) {
        KStateGraphicsNode& e = it->second;
        if (e.time == -1 || e.paused) {
            ++it;
        } else if (e.time <= 0) {
            it = m_StateEffects.erase(it);
            ended = true;
        } else {
            --e.time;
            ++it;
        }
    }
    if (ended && IsClientPlayer()) link.Tell().BuffBar(0, 0);
    return result;
}

// Applies a server command at once, without the queue and without the readiness test of
// ExecuteCommand.
void KNpc::OnServerCommand(int command, int a, int b, int c, int d) {
    // While a non-player is falling, nothing but a revival may interrupt the death.
    if (m_nKind != kind_player && m_nDoing == do_death && command != cmd_revive) return;
    switch (command) {
        case cmd_stand:
            DoStand();
            EndSkill();
            m_nAlive = 1;
            break;
        case cmd_skill:
            // Here c is the skill and a, b its target, unlike the queued cmd_skill, which carries
            // the skill first. A negative d makes it a placement: the character is put at (a, b)
            // and stands.
            if (d >= 0) {
                if (SetActiveSkill(c))
                    UseSkill(a, b);
                else
                    DoStand();
            } else {
                if (!IsDead()) SetPosition(a, b);
                DoStand();
                EndSkill();
                m_nAlive = 1;
            }
            break;
        case cmd_sit:
            DoSit();
            break;
        case cmd_death:
            DoDeath();
            break;
        case cmd_revive:
            DropFight();
            DoStand();
            EndSkill();
            m_nAlive = 1;
            PlayInstantSpecial(m_nKind == kind_player ? 3 : 1);
            break;
        default:
            break;
    }
}

// The flag lets the removal be posted once. It returns 0 when it was already posted or the
// character is off the map.
int KNpc::PostRemoveMessage() {
    if (m_nRemovePosted || m_nRegion < 0) return 0;
    m_nRemovePosted = 1;
    g_NpcLink().PostRemoveNpc(m_nIndex, m_dwID);
    return 1;
}

// ---------------------------------------------------------------- actions

void KNpc::DoStand() {
    m_nFrames = AtLeast1(m_nStandFrames);
    m_nFrame = 0;
    // Already standing: the frames start over, but the destination and the shown action are kept.
    if (m_nDoing == do_stand) return;
    SetActState(do_stand);
    GetMapPos(&m_nDestX, &m_nDestY);
    m_nResAction = act_stand;
}

void KNpc::DoWalk() {
    const int total = m_WalkSpeed.total;
    // Higher speed shortens the walk cycle: 12 frames at base 5 and total 10 give 6 + 1 = 7. A
    // total of 0 cannot be divided by and keeps the table value.
    m_nFrames = total != 0 ? int(int64_t(m_nWalkFrames) * m_WalkSpeed.base / total) + 1 : AtLeast1(m_nWalkFrames);
    m_nFrames = AtLeast1(m_nFrames);
    m_nResAction = act_walk;
    if (m_nDoing != do_walk) {
        int x, y;
        // The way point has to be taken before SetActState, which clears the list when the doing
        // changes.
        if (NextWayPoint(&x, &y)) {
            m_nDestX = x;
            m_nDestY = y;
        }
    }
    SetActState(do_walk);
    m_nFrame = 0;
}

void KNpc::DoRun() {
    const int speed = m_nSpeedOverride > 0 ? m_nSpeedOverride : m_RunSpeed.total;
    m_nFrames = speed != 0 ? int(int64_t(m_nRunFrames) * m_RunSpeed.base / speed) : m_nRunFrames;
    m_nFrames = AtLeast1(m_nFrames);
    m_nResAction = (m_nKind == kind_partner) ? 5 : act_walk;
    if (m_nDoing != do_run) {
        int x, y;
        if (NextWayPoint(&x, &y)) {
            m_nDestX = x;
            m_nDestY = y;
        }
    }
    SetActState(do_run);
    m_nFrame = 0;
}

// A moving character does not sit down at once: the wish is stored as the doing to take up on
// arrival.
void KNpc::DoSit() {
    if (m_nDoing == do_walk || m_nDoing == do_run) {
        m_nWayArrival = do_sit;
        return;
    }
    if (m_nDoing == do_sit) return;
    SetActState(do_sit);
    m_nFrames = AtLeast1(m_nSitFrames);
    m_nFrame = 0;
    m_nResAction = act_sit;
}

// Action 8 has no animation: the frame count is 0 and the doing stays as it was.
void KNpc::DoAttack(int action) {
    if (action == 8) {
        m_nFrames = 0;
        m_nFrame = 0;
        m_nReady = 0;
        return;
    }
    m_nResAction = action;
    // Ten points of attack speed save one frame: 20 frames at speed 50 become 15, and never fewer
    // than 1.
    m_nFrames = AtLeast1(m_nAttackFrames - m_AttackSpeed.total / 10);
    m_nFrame = 0;
    SetActState(do_attack);
    // Cleared after SetActState, because leaving a rush runs EndSkill, which would set it again.
    m_nReady = 0;
}

// The counterpart of DoAttack for non-physical skills, with cast frames and cast speed in place of
// the attack values.
void KNpc::DoCast(int action) {
    if (action == 8) {
        m_nFrames = 0;
        m_nFrame = 0;
        m_nReady = 0;
        return;
    }
    m_nResAction = action;
    m_nFrames = AtLeast1(m_nCastFrames - m_CastSpeed.total / 10);
    m_nFrame = 0;
    SetActState(do_magic);
    m_nReady = 0;
}

// Starts a skill at a point, or at character y when x is -1. Returns 0 without touching anything
// when the aim is not usable: a negative y, an empty slot or a character in another sub-world.
int KNpc::DoSkill(int skillId, int x, int y) {
    if (y < 0) return 0;
    if (x == -1) {
        if (!g_IsNpcIndex(y) || g_Npc[y].m_nIndex == 0 || g_Npc[y].m_nSubWorld != m_nSubWorld) return 0;
    }
    int tx = x, ty = y;
    // The looked-up position serves just to face the target. The stored destination keeps the
    // index, so the cast on a later frame still refers to the character and not to where it stood.
    if (x == -1) g_Npc[y].GetMapPos(&tx, &ty);
    m_nCastX = x;
    m_nCastY = y;
    m_nDestX = x;
    m_nDestY = y;
    int px, py;
    GetMapPos(&px, &py);
    const int dir = g_GetDirIndex(px, py, tx, ty);
    if (dir >= 0) m_nDir = dir;
    ISkillModule& skills = *g_Modules.skills;
    const int level = skills.GetSkillLevel(*this, skillId);
    int action = skills.GetCastActionId(skillId, level);
    // Actions above 8 have no animation of their own here and use the general skill one; 8 itself
    // leaves the shown action alone.
    if (action > 8) action = act_skill;
    if (action != 8) m_nResAction = action;
    // A movement skill (type 1) is cast at once.
    if (skills.GetSkillValue(*this, skillId, level, npc_skill_type, 0) == 1) {
        if (skills.CastSkill(*this, skillId, level, x, y)) {
            m_nReady = 0;
        } else {
            m_nAttackTarget = 0;
            DoStand();
        }
        return 1;
    }
    if (skills.IsPhysical(skillId, level))
        DoAttack(action);
    else
        DoCast(action);
    return 1;
}

void KNpc::DoHurt(int frames, int dx, int dy) {
    if (m_nRegion < 0 || IsDead()) return;
    SetActState(do_hurt);
    m_nFrames = AtLeast1(frames);
    m_nFrame = 0;
    m_nHurtDX = dx;
    m_nHurtDY = dy;
    m_nResAction = act_hurt;
}

void KNpc::DoDeath() {
    PlayInstantSpecial(8);
    SetActState(do_death);
    m_nReady = 0;
    m_nFrames = AtLeast1(m_nDeathFrames);
    m_nFrame = 0;
    m_nHeight = 0;
    // With m_nAlive at 0, Activate no longer calls ProcessStates, so the timed states stop
    // counting.
    m_nAlive = 0;
    m_nAttackTarget = 0;
    m_AI.m_nTargetNpc = m_AI.m_nTargetObj = 0;
    m_nPendingSkill = 0;
    m_PendingLevel[0] = m_PendingLevel[1] = 0;
    SetGoldTemplate(0);
    ++m_nChangeCounter;
    if (IsClientPlayer()) {
        // The item cool-downs start afresh before the revive window opens.
        g_Modules.items->ClearCoolDowns();
        g_NpcLink().Tell().Revive(1, 0);
    }
}

// Turns a finished death into a corpse in do_revive, which the first test keeps from being done
// twice.
void KNpc::DoDead() {
    if (m_nRegion < 0 || m_nDoing == do_revive) return;
    // Read before SetActState, which itself sets act_death for this doing and would hide the
    // difference.
    const bool wasDeathAction = m_nResAction == act_death;
    SetActState(do_revive);
    m_nReady = 0;
    // Permanent, marked and protected states outlive the death.
    RemoveStates(0, 1, -1, 0, 1, nullptr);
    ResetTempValues();
    // Every special state ends with its remove action (locks, alpha, effect).
    for (int s = 0; s < SPECIAL_STATES; ++s) {
        if (m_Special[s].value == 0) continue;
        m_Special[s].value = 0;
        g_Modules.skills->EndSpecialState(*this, s);
    }
    m_uSpecialMask = 0;
    m_nAttackTarget = 0;
    m_nAutoTarget = 0;
    // The fall was not being shown, so the corpse goes straight to the last frame of the death
    // animation.
    if (!wasDeathAction) {
        m_nResAction = act_death;
        m_nFrames = AtLeast1(m_nDeathFrames);
        m_nFrame = m_nFrames - 1;
    }
}

// Makes the character ready again. A skill chosen during a cast becomes active here, but not while
// m_nCastWait is still running; it then stays pending for a later call.
void KNpc::EndSkill() {
    m_nReady = 1;
    if (m_nCastWait < 1) {
        if (m_nPendingSkill > 0) {
            m_nActiveSkill = m_nPendingSkill;
            m_nPendingSkill = 0;
        }
        m_PendingLevel[0] = m_PendingLevel[1] = 0;
    }
}

// ---------------------------------------------------------------- skill doings

int KNpc::SkillLevel(int skillId) {
    return skillId > 0 ? g_Modules.skills->GetSkillLevel(*this, skillId) : 0;
}

// Reads the value at the character's own level of that skill; an id of 0 or less gives 0.
int KNpc::SkillValue(int skillId, int what, int arg) {
    if (skillId <= 0) return 0;
    return g_Modules.skills->GetSkillValue(*this, skillId, SkillLevel(skillId), what, arg);
}

// The active skill's child skill, learnt at the active skill's level and of
// skill type 0, cast at (x, y); 1 when it went out.
int KNpc::CastChildSkill(int x, int y) {
    const int child = SkillValue(m_nActiveSkill, npc_skill_child_id);
    if (child <= 0) return 0;
    const int level = SkillLevel(m_nActiveSkill);
    if (SkillLevel(child) <= 0 || SkillValue(child, npc_skill_type) != 0) return 0;
    return g_Modules.skills->CastSkill(*this, child, level, x, y);
}

// Borrows the frames and action of an attack, then renames the doing so that ProcessDoing casts
// the child skill instead of the active one.
void KNpc::DoSpecialMagic() {
    if (m_nDoing == do_special || m_nActiveSkill <= 0) return;
    const int level = SkillLevel(m_nActiveSkill);
    DoAttack(g_Modules.skills->GetCastActionId(m_nActiveSkill, level));
    m_Res.SetActionFlag(1);
    SetActState(do_special);
}

int KNpc::DoRush(int x, int y) {
    if (!CanAct() || m_nActiveSkill <= 0) return 0;
    if (x == -1) {
        if (!g_IsNpcIndex(y) || g_Npc[y].m_nRegion < 0) return 0;
        // The target's position is fixed at the start, so the rush does not follow a character
        // that moves on.
        g_Npc[y].GetMapPos(&x, &y);
    }
    const int length = SkillValue(m_nActiveSkill, npc_skill_param1);
    m_nFrames = m_RunSpeed.base < 1 ? 1 : m_RunSpeed.base;
    m_nFrame = 0;
    SetActState(do_rush);
    m_nRushLength = length;
    // A rush started during another does not pass through EndRush, so the old bonus comes off
    // first. Total 10 with length 30 runs at 40; a restart with length 20 runs at 30, not 60.
    m_RunSpeed.total -= m_nRushBonus;
    m_nRushBonus = length;
    m_RunSpeed.total += m_nRushBonus;
    m_nRushState = SkillValue(m_nActiveSkill, npc_skill_rush_state);
    m_nRushCounter = 0;
    m_nCastX = m_nDestX = x;
    m_nCastY = m_nDestY = y;
    m_nResAction = act_walk;
    return 1;
}

// Casts a series of child skills with a delay before each. The first call just sets the delay;
// with a child number of 3, the second, third and fourth calls cast, and the fourth ends the
// series.
void KNpc::DoChildSkillCast() {
    if (m_nActiveSkill <= 0) return;
    if (m_nChildCounter > 0) {
        if (IsClientPlayer()) GetMapPos(&m_nMapX, &m_nMapY);
        m_nResAction = act_skill;
        // Parameter 2 chooses between the destination and the stored cast point.
        const bool atDest = SkillValue(m_nActiveSkill, npc_skill_param2) == 1;
        CastChildSkill(atDest ? m_nDestX : m_nCastX, atDest ? m_nDestY : m_nCastY);
    }
    ++m_nChildCounter;
    if (m_nChildCounter > SkillValue(m_nActiveSkill, npc_skill_child_num)) {
        DoStand();
        EndSkill();
        m_nChildCounter = 0;
        return;
    }
    const int delay = SkillValue(m_nActiveSkill, npc_skill_launch_delay, m_nChildCounter);
    m_nFrames = delay < 1 ? 1 : delay;
    m_nFrame = 0;
    SetActState(do_childcast);
    m_nReady = 0;
}

// Prepares a jump that ProcessDoing carries out when the frames have run. The destination is
// written after the last test, so a refused flash leaves it unchanged.
int KNpc::DoFlash() {
    if (m_nActiveSkill <= 0) return 0;
    int x = m_nDestX, y = m_nDestY;
    if (x == -1) {
        if (!g_IsNpcIndex(y)) return 0;
        g_Npc[y].GetMapPos(&x, &y);
    }
    int distance = SkillValue(m_nActiveSkill, npc_skill_param1);
    if (!GetReachablePoint(&x, &y, &distance, 32, 1)) return 0;
    int px, py;
    GetMapPos(&px, &py);
    // A jump of 20 units or less is not worth making and is refused.
    if (g_SquareDistance(px, py, x, y) <= 20 * 20) return 0;
    m_nDestX = x;
    m_nDestY = y;
    SetActState(do_flash);
    m_nReady = 0;
    int frames = SkillValue(m_nActiveSkill, npc_skill_param2);
    if (frames < 1) frames = 1;
    // The client player waits the launch delay on top of the skill's own frames.
    if (IsClientPlayer()) frames += SkillValue(m_nActiveSkill, npc_skill_launch_delay, 0);
    m_nFrames = frames < 1 ? 1 : frames;
    m_nFrame = 0;
    return 1;
}
