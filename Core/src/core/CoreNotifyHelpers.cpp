/*
 * Joins typed notification functions to the untyped id and two words that IClientCallback takes.
 * CoreNotifyList.inc is expanded into senders that pack their arguments for g_OnCoreNotify, and
 * into a switch that unpacks them for an ICoreNotify, so one list entry keeps both ends in step.
 */
#include "core/CoreNotifyHelpers.h"

#include "core/CoreGlobals.h"
#include "core/IClientCallback.h"

int g_OnCoreNotify(int id, intptr_t param1, intptr_t param2) {
    return g_pClientCallback ? g_pClientCallback->OnCoreNotify(id, param1, param2) : 0;
}

namespace ntf {
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) \
    int NAME(A a, B b) { return g_OnCoreNotify(ID, ToWord(a), ToWord(b)); }
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
}  // namespace ntf

bool DispatchCoreNotify(ICoreNotify& to, int id, intptr_t param1, intptr_t param2, int& answer) {
    switch (id) {
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B)                                     \
    case ID:                                                                    \
        answer = to.On##NAME(ntf::FromWord<A>(param1), ntf::FromWord<B>(param2)); \
        return true;
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
        // answer is left untouched here, so a caller may read it only after true.
        default: return false;
    }
}

int g_CoreObjectEvent(int kind, KUiObjectDesc* object, int flag) {
    return g_pClientCallback ? g_pClientCallback->ObjectEvent(kind, object, flag) : 0;
}

void g_CoreTradeEvent(int kind, intptr_t data, int param) {
    if (g_pClientCallback) g_pClientCallback->TradeEvent(kind, data, param);
}

int g_GetCurveValue(const int* table, int i, int n) {
    // i >= n also turns away an n of 0 or less, so the division below never meets a zero; i 50 of
    // n 100 reads entry 32.
    if (!table || i < 0 || i >= n) return -1;
    // i < n, so i * 64 / n is 0..63; the product fits easily in 64 bits.
    const int64_t entry = static_cast<int64_t>(i) * 64 / n;
    return table[entry];
}
