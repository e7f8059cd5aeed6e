/*
 * Keeps the program's one pointer to the world library's shell and puts an idle shell in its place
 * whenever none is set, so callers of Core() need no null test.
 */
#include "services/KAppContext.h"

#include "core/iCoreShell.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Every operation of the shell list, doing nothing and answering zero.
class KIdleCoreShell final : public iCoreShell {
public:
#define CORE_SHELL_OP(R, Name, Params, Args) \
    R Name Params override { return static_cast<R>(0); }
#include "core/CoreShellList.inc"
#undef CORE_SHELL_OP
};
#pragma GCC diagnostic pop

KIdleCoreShell g_IdleCoreShell;

}  // namespace

KAppContext::KAppContext() : m_pCore(&g_IdleCoreShell) {}

// Compares addresses, so the idle shell counts as no core.
bool KAppContext::HasCore() const { return m_pCore != &g_IdleCoreShell; }

void KAppContext::SetCore(iCoreShell* shell) { m_pCore = shell ? shell : &g_IdleCoreShell; }

KAppContext& App() {
    static KAppContext context;
    return context;
}
