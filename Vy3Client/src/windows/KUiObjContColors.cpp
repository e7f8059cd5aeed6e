// The object-cell colours as the scheme's loading reaches them: Load (the
// scheme's common settings) reads section ObjContColor.
#include "engine/KIniFile.h"
#include "services/UiWindowRegistry.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

UI_DEFINE_WINDOW_OPS(KObjContColors) {
    KUiWindowOps ops;
    ops.Exists = [] { return true; };
    static const KUiOperationTable kOps = {
        // (common settings ini)
        UiOpEntry<UIOP(KObjContColors, Load)>(
         [](IIniFile* ini) {
             if (!ini) return 0;
             KWndColor::LoadObjContColors(ini, "ObjContColor");
             return 1;
         }),
    };
    ops.operations = &kOps;
    return ops;
}
