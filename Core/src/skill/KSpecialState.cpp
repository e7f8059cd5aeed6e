/*
 * Starts and ends the special states of a character. A switch from the server lands in
 * g_OnSyncSpecialState, which writes the state's record, sets its mask bit, runs its action from
 * kApply and adds the state effect of its setting. g_RemoveSpecialState undoes this through
 * kRemove, so the two tables must mirror each other. Both paths refresh the buff bar for the
 * client's own character.
 */
#include "skill/KSpecialState.h"

#include <cstdint>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "npc/Npc.h"
#include "skill/KFightSkillSetting.h"

namespace {

using Action = void (*)(KNpc& npc, KSpecialState& record);

// Counts instead of flags: with hurt and confuse both on, the counters stand at 2, and ending one
// still leaves the other's lock.
void Lock(KNpc& npc, int by) {
    npc.m_nBlocking += by;
    npc.m_nCastWait += by;
}

const Action kApply[SPECIAL_STATE_COUNT] = {
    [](KNpc& n, KSpecialState& r) {
        Lock(n, 1);
        n.DoHurt(r.value, n.m_nHurtDX, n.m_nHurtDY);
    },
    nullptr,
    nullptr,
    [](KNpc& n, KSpecialState&) { Lock(n, 1); },
    [](KNpc& n, KSpecialState&) { n.m_nAlpha = 128; },
    nullptr,
};

const Action kRemove[SPECIAL_STATE_COUNT] = {
    [](KNpc& n, KSpecialState&) { Lock(n, -1); },
    nullptr,
    nullptr,
    [](KNpc& n, KSpecialState&) { Lock(n, -1); },
    [](KNpc& n, KSpecialState&) { n.m_nAlpha = 255; },
    nullptr,
};

void NotifyBuffBar(const KNpc& npc) {
    if (npc.IsClientPlayer()) ntf::BuffBar(0, 0);
}

}  // namespace

void g_OnSyncSpecialState(KNpc& npc, int state, int value, int time, int h1, int h2) {
    if (state < 0 || state >= SPECIAL_STATE_COUNT) return;
    KSpecialState& record = npc.m_Special[state];
    if (value == 0) {
        if (record.value != 0) {
            record.value = 0;
            g_RemoveSpecialState(npc, state);
        }
        return;
    }
    // A restart undoes the old run first, which keeps the lock counters at one per running state.
    if (record.value != 0 && kRemove[state]) kRemove[state](npc, record);
    record.value = value;
    record.time = time;
    npc.m_uSpecialMask |= 1u << state;
    // Stored before the apply action, since that of state 0 passes this vector to DoHurt.
    npc.m_nHurtDX = h1;
    npc.m_nHurtDY = h2;
    if (kApply[state]) kApply[state](npc, record);
    const KSpecialStateSetting* setting = g_GetSpecialStateSetting(state);
    const int effect = setting ? setting->nStateSpecialId : 0;
    // An effect already present is left as it is; a negative value is passed as INT32_MAX.
    if (effect != 0 && !npc.m_StateEffects.count(effect))
        npc.SetStateEffect(effect, value < 0 ? INT32_MAX : value, value, setting->nStatePriority);
    NotifyBuffBar(npc);
}

void g_RemoveSpecialState(KNpc& npc, int state) {
    if (state < 0 || state >= SPECIAL_STATE_COUNT) return;
    if (kRemove[state]) kRemove[state](npc, npc.m_Special[state]);
    npc.m_uSpecialMask &= ~(1u << state);
    const KSpecialStateSetting* setting = g_GetSpecialStateSetting(state);
    const int effect = setting ? setting->nStateSpecialId : 0;
    if (effect != 0) npc.m_StateEffects.erase(effect);
    NotifyBuffBar(npc);
}
