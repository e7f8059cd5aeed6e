// The world library's shell: the one iCoreShell the game program drives.  It
// has no data; the world lives in the library's static tables.
#pragma once

#include "core/iCoreShell.h"

class KCoreShell final : public iCoreShell {
public:
#define CORE_SHELL_OP(R, Name, Params, Args) R Name Params override;
#include "core/CoreShellList.inc"
#undef CORE_SHELL_OP
};

extern KCoreShell g_CoreShell;

// The draw blink counter (0..18) that DrawScene steps while a presentation
// shell is lent.
int g_GetBlinkCounter();
void g_StepBlinkCounter();
