/*
 * Binds at run time to an external C interpreter library and passes scripts to it. One EicLibrary
 * instance is shared by all KEicScript objects, so Init or Exit on one object changes what the
 * others see. Init opens the library and prepares the interpreter, Load stores a script name, and
 * Execute hands that name to the interpreter.
 */
#include "engine/KEicScript.h"

#include "engine/KDebug.h"
#include "engine/KStrBase.h"
#include "platform/DynLib.h"

namespace {
typedef void (*EicInit)();
typedef void (*EicStdCLib)();
typedef int (*EicRun)(int count, char** arguments);

// One library handle and one set of entry points for the whole module.
struct EicLibrary {
    plat::DynLib lib;
    EicInit init = nullptr;
    EicRun run = nullptr;
    EicStdCLib stdCLib = nullptr;
};

// The instance is built on first use and then lives until the program ends.
EicLibrary& Eic() {
    static EicLibrary e;
    return e;
}

// Returns at once when the library is open already. Otherwise all three entry points must resolve,
// or the library is closed again, so an open handle implies usable pointers.
int LoadEicLibrary() {
    EicLibrary& e = Eic();
    if (e.lib.IsOpen()) return 1;
    // Only the program's own folder is searched, never a search path.
    if (!e.lib.Open("eiclib")) {
        g_DebugLog("Can't load Eiclib.dll!");
        return 0;
    }
    e.init = e.lib.Function<EicInit>("EiC_init_EiC");
    e.run = e.lib.Function<EicRun>("EiC_run");
    e.stdCLib = e.lib.Function<EicStdCLib>("EiC_stdCLib");
    if (e.init && e.run && e.stdCLib) {
        g_DebugLog("Eiclib.dll load Ok!");
        return 1;
    }
    // The pointers are cleared together with the handle, because addresses inside a closed library
    // must not be called.
    g_DebugLog("There are errors in Eiclib.dll!");
    e.lib.Close();
    e.init = nullptr;
    e.run = nullptr;
    e.stdCLib = nullptr;
    return 0;
}
}  // namespace

int KEicScript::IsLibraryLoaded() { return Eic().lib.IsOpen() ? 1 : 0; }

int KEicScript::Init() {
    // The two calls below go through pointers that are set just when loading succeeded.
    if (!LoadEicLibrary()) return 0;
    Eic().init();
    Eic().stdCLib();
    return 1;
}

void KEicScript::Exit() {
    EicLibrary& e = Eic();
    if (!e.lib.IsOpen()) return;
    e.lib.Close();
    e.init = nullptr;
    e.run = nullptr;
    e.stdCLib = nullptr;
}

int KEicScript::Load(const char* name) {
    if (!IsLibraryLoaded()) return 0;
    g_StrCpyLen(m_szScriptName, name, sizeof m_szScriptName);
    return 1;
}

int KEicScript::Compile(const char*) { return IsLibraryLoaded(); }

int KEicScript::RegisterFunction(const char*, void*) { return IsLibraryLoaded(); }

int KEicScript::Execute(int, char**) {
    if (!IsLibraryLoaded()) return 0;
    // The argument list has one entry, the stored script name, and ends with a null pointer as a C
    // argv does. The caller's own arguments are not passed on.
    char* argv[2] = {m_szScriptName, nullptr};
    Eic().run(1, argv);
    return 1;
}
