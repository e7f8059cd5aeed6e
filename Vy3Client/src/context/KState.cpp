/*
 * Walks the client through its numbered states one neighbour at a time, so going from 1 to 4
 * passes 2 and 3. The table starts filled with one shared idle object, and a null install puts it
 * back, so the walk calls its entries without a null check.
 */
#include "context/KState.h"

#include "context/KAppContext.h"

namespace {

// A state that does nothing, standing where none is installed.
class KIdleState final : public KState {};

KIdleState g_IdleState;

bool InRange(int n) { return static_cast<unsigned>(n) < CLIENT_STATE_COUNT; }

}  // namespace

KStateMachine::KStateMachine() {
    for (KState*& state : m_pTable) state = &g_IdleState;
}

int KStateMachine::SetState(int n) {
    if (!InRange(n)) return 0;
    int& cur = m_nCurrent;
    if (n == cur) return 1;
    while (cur != n) {
        m_pTable[cur]->Leave();
        // The position moves before Enter is called, so a refused upward step leaves the machine
        // on the refusing state, which is then activated; a downward walk ignores Enter's answer.
        if (n > cur) {
            ++cur;
            if (!m_pTable[cur]->Enter()) break;
        } else {
            --cur;
            m_pTable[cur]->Enter();
        }
    }
    m_pTable[cur]->Activate();
    return 1;
}

KState* KStateMachine::StateObject(int n) const { return InRange(n) ? m_pTable[n] : nullptr; }

void KStateMachine::SetStateObject(int n, KState* state) {
    if (InRange(n)) m_pTable[n] = state ? state : &g_IdleState;
}

bool KStateMachine::HasStateObject(int n) const { return InRange(n) && m_pTable[n] != &g_IdleState; }

void KStateMachine::PlaceAt(int n) {
    if (InRange(n)) m_nCurrent = n;
}

void KStateMachine::Reset() {
    m_bQuit = 0;
    m_nCurrent = CLIENT_STATE_DEAD;
}

int SetState(int n) { return App().States().SetState(n); }

int GetCurrentState() { return App().States().Current(); }

int IsQuitRequested() { return App().States().IsQuitRequested(); }
