/*
 * Holds the one hook table, built on the first call.
 */
#include "map/KMapHooks.h"

KMapHooks& g_MapHooks() {
    static KMapHooks hooks;
    return hooks;
}
