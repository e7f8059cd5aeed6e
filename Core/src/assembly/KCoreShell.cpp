/*
 * Joins the one shell object to the world's modules and to the objects the game program lends.
 * Macros expand the operation list into bodies for the forwarded, multiplexed and reserved
 * operations, while operations that touch a global or combine steps are written out by hand. The
 * exported functions install the world before they hand out the shell or walk a frame, since both
 * rely on its registrations. The setters keep bare pointers in globals, and Pulse and DrawScene
 * then advance and paint the world through the modules.
 */
#include "assembly/KCoreShell.h"

#include <type_traits>

#include "core/CoreGlobals.h"
#include "core/WorldRegistrations.h"
#include "core/modules/AllModules.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "protocol/ClientPacket.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"

KCoreShell g_CoreShell;

namespace {
int g_nBlinkCounter = 0;

// A multiplexed operation: the answer of the handler registered for
// (op, id), 0 for an id without one.
int RunShellIdHandler(int op, int id, intptr_t p1, intptr_t p2) {
    ShellIdHandler handler = FindShellIdHandler(op, id);
    return handler ? handler(p1, p2) : 0;
}

// Takes anything by reference and does nothing, so a reserved operation uses its parameters
// without a compiler warning. Args brings its own parentheses, which turns "Unused Args" into a
// call.
template <typename... T>
void Unused(const T&...) {}

#define VY_UNPAREN(...) __VA_ARGS__
}  // namespace

int g_GetBlinkCounter() { return g_nBlinkCounter; }
// A cycle of 19 values: 17 steps to 18, and 18 wraps to 0.
void g_StepBlinkCounter() { g_nBlinkCounter = g_nBlinkCounter >= 18 ? 0 : g_nBlinkCounter + 1; }

extern "C" iCoreShell* CoreGetShell(int version) {
    if ((version & 0xFFFF) != CORE_INTERFACE_VERSION) return nullptr;
    // The world is wired when the program first takes the shell.
    EnsureWorldInstalled();
    return &g_CoreShell;
}

extern "C" CoreFrameResult CoreSplitServerFrame(const void* frame, uint32_t length, CoreFrameReceiver receiver,
                                                void* context) {
    // Without a receiver nothing is walked, so even a non-empty frame answers zero messages at
    // offset 0.
    if (!receiver) return {0, 0, CORE_FRAME_DONE};
    // The handlers' least lengths size the messages: the world is wired first.
    EnsureWorldInstalled();
    return SplitServerFrame(static_cast<const uint8_t*>(frame), length, receiver, context);
}

extern "C" int CoreHandleServerFrame(const void* frame, uint32_t length) {
    EnsureWorldInstalled();
    return SplitServerFrame(static_cast<const uint8_t*>(frame), length);
}

int KCoreShell::GetPacketLength(int protocol) { return S2CGetLength(protocol); }

// The forwarded, multiplexed and reserved operations, from the list.  The
// static_asserts keep each forwarding module's function in step with the list.
#define CORE_SHELL_OWN(R, Name, Params, Args)
#define CORE_SHELL_NONE(R, Name, Params, Args) \
    R KCoreShell::Name Params {                \
        Unused Args;                           \
        return static_cast<R>(0);              \
    }
// The assertion compares the exact member-function type, so a changed parameter, return type or
// const in a module stops the build instead of converting silently in the forwarded call.
#define CORE_SHELL_FWD(R, Name, Params, Args, module)                                                     \
    static_assert(std::is_same_v<decltype(&std::remove_pointer_t<decltype(g_Modules.module)>::Name),       \
                                 R(std::remove_pointer_t<decltype(g_Modules.module)>::*) Params>);        \
    R KCoreShell::Name Params { return g_Modules.module->Name Args; }
// Args arrives in parentheses; VY_UNPAREN strips them so that its items follow op as separate
// arguments.
#define CORE_SHELL_MUX(R, Name, Params, Args, op) \
    R KCoreShell::Name Params { return RunShellIdHandler(op, VY_UNPAREN Args); }
#include "core/CoreShellList.inc"

void KCoreShell::DrawObjectIcon(int kind, int index, int x, int y, int width, int height, KObjectIconStyle style) {
    if (!g_pRepresentShell) return;
    g_Modules.scene->PaintObject(kind, index, x, y, width, height, style);
}

void KCoreShell::DrawScene() {
    if (!g_pRepresentShell) return;
    g_StepBlinkCounter();
    g_Modules.scene->Paint();
}

int KCoreShell::GetPing() { return g_nPing; }

int KCoreShell::SetClientCallback(IClientCallback* callback) {
    g_pClientCallback = callback;
    return 1;
}

void KCoreShell::HandlePacket(const void* message, uint32_t length) {
    g_ProtocolProcess.HandlePacket(static_cast<const uint8_t*>(message), length);
}

// The pointer is replaced before the scene resolves its images, so that work runs with the new
// shell already in place.
int KCoreShell::SetRepresentShell(iRepresentShell* shell) {
    g_pRepresentShell = shell;
    return g_Modules.scene->ResolveImagesAgain();
}

void KCoreShell::SetMusicPlayer(KMusic* music) {
    g_pMusicPlayer = music;
    // The scene stores the volume after the curve; apply it as it stands.
    if (music) g_Modules.music->ApplyVolume(g_Modules.scene->MusicVolume());
}

int KCoreShell::SetViewSize(int width, int height) {
    return g_Modules.scene->SetViewSize(width, height);
}

int KCoreShell::Pulse() {
    // Messages go first, so both pulses work on the state those messages left.
    g_Modules.map->ProcessMessages();
    g_Modules.map->Pulse();
    g_Modules.scene->Pulse();
    return 1;
}

IClient* KCoreShell::SetNetClient(IClient* client) {
    g_pNetClient = client;
    return client;
}

void KCoreShell::SendPacket(const void* data, uint32_t size) { g_SendClientPacket(data, size); }

KTimer* KCoreShell::SetTimer(KTimer* timer) {
    // A null timer leaves the earlier one in use, yet null is still returned, so the answer does
    // not tell which timer is in force.
    if (timer) g_pCoreTimer = timer;
    return timer;
}

void KCoreShell::SetAutoCamera(int flag) { g_bAutoCamera = flag; }

void KCoreShell::UpdateView() {
    g_Modules.scene->FollowFocus();
}

void RegisterCoreShell() {
    RegisterWorldReset("blink counter", [] { g_nBlinkCounter = 0; });
}
