#include "core/CoreHooks.h"

// Constant-initialised (all null) before any static initialiser runs.
constinit KWorldHooks g_WorldHooks = {};
constinit KCoreShellHooks g_CoreShellHooks = {};
