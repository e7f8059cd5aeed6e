/*
 * Turns the game program's calls into calls on the world's hook tables and shared globals.
 * CoreGetShell hands out the single shell object; the program lends its services through the Set
 * methods, feeds server data in through CoreHandleServerFrame or HandlePacket, and drives the
 * world with Pulse and DrawScene. Player operations go to g_CoreShellHooks, some of them first to
 * a handler found by id, while stepping and painting go to g_WorldHooks. Hooks are tested before
 * they are called, so an unplugged one costs only its own work and gives a default answer.
 */
#include "core/KCoreShell.h"

#include "core/CoreGlobals.h"
#include "core/CoreHooks.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldReset.h"
#include "protocol/ClientPacket.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"

KCoreShell g_CoreShell;

namespace {
int g_nBlinkCounter = 0;
// The counter outlives a world, being static, so the world reset has to put it back to 0.
const WorldResetRegistrar kReset("blink counter", [] { g_nBlinkCounter = 0; });

// Calls a shell hook when one is plugged; otherwise the operation answers 0,
// as for an id it does not handle.
template <typename R, typename... P, typename... A>
R Forward(R (*hook)(P...), A... args) {
    // The hook's parameter types and the argument types are deduced apart, so an argument is
    // converted to the hook's own type at this call. R comes from the hook, and R{} is 0 for the
    // int and int64_t hooks used below.
    if (hook) return hook(args...);
    return R{};
}

// A multiplexed operation: the handler of its id, else the operation's hook.
int Multiplexed(int op, int (*hook)(int, intptr_t, intptr_t), int id, intptr_t p1, intptr_t p2) {
    // A handler found here replaces the hook altogether, even when it answers 0. It gets no id,
    // because the lookup has already used it; the hook below does get it, since it serves many
    // ids.
    if (ShellIdHandler handler = FindShellIdHandler(op, id)) return handler(p1, p2);
    return hook ? hook(id, p1, p2) : 0;
}
}  // namespace

int g_GetBlinkCounter() { return g_nBlinkCounter; }
// 18 is the last value before the wrap, so a full cycle takes 19 steps: 0, 1, ... 18, 0.
void g_StepBlinkCounter() { g_nBlinkCounter = g_nBlinkCounter >= 18 ? 0 : g_nBlinkCounter + 1; }

extern "C" iCoreShell* CoreGetShell(int version) {
    // Only the low 16 bits are compared; whatever the caller puts in the high half is ignored. A
    // version that differs gets null, so the result must be tested before use.
    return (version & 0xFFFF) == CORE_INTERFACE_VERSION ? &g_CoreShell : nullptr;
}

extern "C" int CoreHandleServerFrame(const void* frame, uint32_t length) {
    // The whole frame goes to the splitter here, whereas KCoreShell::HandlePacket gives its bytes
    // straight to g_ProtocolProcess.
    return SplitServerFrame(static_cast<const uint8_t*>(frame), length);
}

int KCoreShell::GetPacketLength(int protocol) { return S2CGetLength(protocol); }

// The reserved methods consult neither handler nor hook: they ignore their arguments and answer 0
// or nothing.
int KCoreShell::ReservedQuery(int, int, int) { return 0; }
int KCoreShell::ReservedOperation(int, int, int) { return 0; }
void KCoreShell::Reserved47() {}

int KCoreShell::DoAction(int id, intptr_t p1, intptr_t p2) {
    // The SHELL_OP constant selects the id handlers and the second argument the fallback hook.
    // Both must name the same operation: the two are plain values to the compiler, so a mismatched
    // pair would build and send ids to another operation's handlers.
    return Multiplexed(SHELL_OP_DO_ACTION, g_CoreShellHooks.doAction, id, p1, p2);
}
int KCoreShell::ItemOperation(int kind, KUiObjectDesc* object, int param) {
    return Forward(g_CoreShellHooks.itemOperation, kind, object, param);
}
int KCoreShell::TradeOperation(int kind, intptr_t record, int param) {
    return Forward(g_CoreShellHooks.tradeOperation, kind, record, param);
}
int KCoreShell::GuildAction(int id, intptr_t record, intptr_t param) {
    return Multiplexed(SHELL_OP_GUILD_ACTION, g_CoreShellHooks.guildAction, id, record, param);
}
int KCoreShell::ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) {
    return Forward(g_CoreShellHooks.processMouseInput, message, flags, position);
}
int KCoreShell::FindNpcAtPoint(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind,
                               int param) {
    return Forward(g_CoreShellHooks.findNpcAtPoint, x, y, relationMode, remember, out, kind, param);
}
int KCoreShell::IsNpcAtPoint(int x, int y) { return Forward(g_CoreShellHooks.isNpcAtPoint, x, y); }
int KCoreShell::FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) {
    return Forward(g_CoreShellHooks.findNpcByName, name, out, kind);
}
int KCoreShell::FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) {
    return Forward(g_CoreShellHooks.findObjectAtPoint, x, y, remember, index, kind);
}
int KCoreShell::SetNpcChatText(const KUiPlayerRef* npc, const char* text, int length) {
    return Forward(g_CoreShellHooks.setNpcChatText, npc, text, length);
}
int KCoreShell::ApplyJoinTeam(const KUiPlayerRef* p) { return Forward(g_CoreShellHooks.applyJoinTeam, p); }
int KCoreShell::InviteTrade(const KUiPlayerRef* p) { return Forward(g_CoreShellHooks.inviteTrade, p); }
int KCoreShell::InviteRockPaperScissors(const KUiPlayerRef* p) {
    return Forward(g_CoreShellHooks.inviteRockPaperScissors, p);
}
int KCoreShell::ApplyJoinGuild(const KUiPlayerRef* p) { return Forward(g_CoreShellHooks.applyJoinGuild, p); }
int KCoreShell::SetTitle(int titleId, int value) { return Forward(g_CoreShellHooks.setTitle, titleId, value); }
int KCoreShell::CastSkill(int x, int y, int skillId) { return Forward(g_CoreShellHooks.castSkill, x, y, skillId); }
int KCoreShell::AttackNpc(int npcIndex, int skillId) {
    return Forward(g_CoreShellHooks.attackNpc, npcIndex, skillId);
}
int KCoreShell::SelectNpc(int npcIndex) { return Forward(g_CoreShellHooks.selectNpc, npcIndex); }
int KCoreShell::SetTargetObject(int objectIndex) { return Forward(g_CoreShellHooks.setTargetObject, objectIndex); }
int KCoreShell::SelectMyself() { return Forward(g_CoreShellHooks.selectMyself); }
int KCoreShell::MoveTo(int x, int y, int mode) { return Forward(g_CoreShellHooks.moveTo, x, y, mode); }
int KCoreShell::WalkInDirection(int direction, int mode) {
    return Forward(g_CoreShellHooks.walkInDirection, direction, mode);
}
int KCoreShell::TurnCharacter(int turn) { return Forward(g_CoreShellHooks.turnCharacter, turn); }
int KCoreShell::DropItemAt(int a, int b, int c) { return Forward(g_CoreShellHooks.dropItemAt, a, b, c); }
int KCoreShell::GetNpcRelation(int npcIndex, int relationFlags) {
    return Forward(g_CoreShellHooks.getNpcRelation, npcIndex, relationFlags);
}
int KCoreShell::GetNpcFieldById(uint32_t npcId) { return Forward(g_CoreShellHooks.getNpcFieldById, npcId); }
int KCoreShell::SceneAction(int id, intptr_t record, intptr_t param) {
    return Multiplexed(SHELL_OP_SCENE_ACTION, g_CoreShellHooks.sceneAction, id, record, param);
}
int KCoreShell::TeamAction(int id, intptr_t record, intptr_t param) {
    return Multiplexed(SHELL_OP_TEAM_ACTION, g_CoreShellHooks.teamAction, id, record, param);
}
int KCoreShell::QueryData(int id, intptr_t p1, intptr_t p2) {
    return Multiplexed(SHELL_OP_QUERY_DATA, g_CoreShellHooks.queryData, id, p1, p2);
}
int KCoreShell::QueryList(int id, intptr_t p1, intptr_t p2) {
    return Multiplexed(SHELL_OP_QUERY_LIST, g_CoreShellHooks.queryList, id, p1, p2);
}
int64_t KCoreShell::GetGlobalRecord(int unused, int list, int index) {
    // The hook's return type sets R, so the 64-bit answer passes through Forward without being cut
    // to int.
    return Forward(g_CoreShellHooks.getGlobalRecord, unused, list, index);
}
int KCoreShell::GetAutoAiOption(int option, intptr_t record, intptr_t param) {
    return Multiplexed(SHELL_OP_GET_AUTOAI, g_CoreShellHooks.getAutoAiOption, option, record, param);
}
int KCoreShell::SetAutoAiOption(int option, intptr_t record, intptr_t value) {
    return Multiplexed(SHELL_OP_SET_AUTOAI, g_CoreShellHooks.setAutoAiOption, option, record, value);
}
int KCoreShell::StopAutoPath() { return Forward(g_CoreShellHooks.stopAutoPath); }

void KCoreShell::DrawObjectIcon(int kind, int index, int x, int y, int width, int height, intptr_t param) {
    // Either one missing means nothing can be painted. Unlike DrawScene, this leaves the blink
    // counter alone, so drawing many icons in a frame does not speed up the blinking.
    if (!g_pRepresentShell || !g_WorldHooks.paintObject) return;
    g_WorldHooks.paintObject(kind, index, x, y, width, height, param);
}

void KCoreShell::DrawScene() {
    if (!g_pRepresentShell) return;
    // Stepped before the paint hook, so everything painted in this frame reads the same new value.
    // It also steps when no paint hook is plugged, but stands still without a presentation shell.
    g_StepBlinkCounter();
    if (g_WorldHooks.scenePaint) g_WorldHooks.scenePaint();
}

int KCoreShell::GetPing() { return g_nPing; }

int KCoreShell::SetClientCallback(IClientCallback* callback) {
    g_pClientCallback = callback;
    return 1;
}

void KCoreShell::HandlePacket(const void* message, uint32_t length) {
    g_ProtocolProcess.HandlePacket(static_cast<const uint8_t*>(message), length);
}

int KCoreShell::SetRepresentShell(iRepresentShell* shell) {
    // Stored before the hook runs, so the hook already finds the new shell in the global. The hook
    // is called for a null shell too; with no hook the answer is 1, as there is nothing to fail.
    g_pRepresentShell = shell;
    return g_WorldHooks.sceneResolveImagesAgain ? g_WorldHooks.sceneResolveImagesAgain() : 1;
}

void KCoreShell::SetMusicPlayer(KMusic* music) {
    g_pMusicPlayer = music;
    // The scene stores the volume after the curve; apply it as it stands.
    if (music && g_WorldHooks.sceneMusicVolume && g_WorldHooks.applyMusicVolume)
        g_WorldHooks.applyMusicVolume(g_WorldHooks.sceneMusicVolume());
}

int KCoreShell::SetViewSize(int width, int height) {
    // Without a hook no size is taken over, hence 0 here, where SetRepresentShell answers 1.
    return g_WorldHooks.sceneSetViewSize ? g_WorldHooks.sceneSetViewSize(width, height) : 0;
}

int KCoreShell::Pulse() {
    // The order is fixed: messages, then the sub-world's pulse, then the scene's, so each stage
    // sees what the earlier ones changed in this same pulse. Each hook is tested by itself, so a
    // missing one does not hold back the others.
    if (g_WorldHooks.subWorldProcessMessages) g_WorldHooks.subWorldProcessMessages();
    if (g_WorldHooks.subWorldPulse) g_WorldHooks.subWorldPulse();
    if (g_WorldHooks.scenePulse) g_WorldHooks.scenePulse();
    return 1;
}

IClient* KCoreShell::SetNetClient(IClient* client) {
    // Null is stored as well and so takes the client back, unlike SetTimer, which ignores null.
    g_pNetClient = client;
    return client;
}

void KCoreShell::SendPacket(const void* data, uint32_t size) { g_SendClientPacket(data, size); }

KTimer* KCoreShell::SetTimer(KTimer* timer) {
    // A null leaves the earlier timer in place, yet the method still returns the null it was
    // given, not the timer kept.
    if (timer) g_pCoreTimer = timer;
    return timer;
}

void KCoreShell::SetAutoCamera(int flag) { g_bAutoCamera = flag; }

void KCoreShell::UpdateView() {
    if (g_WorldHooks.sceneFollowFocus) g_WorldHooks.sceneFollowFocus();
}
