// The world library's shell: the one iCoreShell the game program drives.  It
// has no data; the world lives in the library's static tables.
#pragma once

#include "core/iCoreShell.h"

// The methods that take an id or option, such as DoAction, QueryData and SetAutoAiOption, look for
// a handler of that id first and fall back to a general hook; most other operations pass to one
// hook each. An answer of 0 can therefore mean that nobody took the call as well as a real result
// of 0, and a caller that must tell them apart needs another sign.
class KCoreShell final : public iCoreShell {
public:
    int InitGlobalEnv() override;
    int StartWorld() override;
    int StopWorld() override;
    int Cleanup() override;
    int GetPacketLength(int protocol) override;
    int ReservedQuery(int a, int b, int c) override;
    int DoAction(int id, intptr_t param1, intptr_t param2) override;
    int ItemOperation(int kind, KUiObjectDesc* object, int param) override;
    int TradeOperation(int kind, intptr_t record, int param) override;
    int GuildAction(int id, intptr_t record, intptr_t param) override;
    int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) override;
    int FindNpcAtPoint(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind,
                       int param) override;
    int IsNpcAtPoint(int x, int y) override;
    int FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) override;
    int FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) override;
    int SetNpcChatText(const KUiPlayerRef* npc, const char* text, int length) override;
    int ApplyJoinTeam(const KUiPlayerRef* player) override;
    int InviteTrade(const KUiPlayerRef* player) override;
    int InviteRockPaperScissors(const KUiPlayerRef* player) override;
    int ApplyJoinGuild(const KUiPlayerRef* player) override;
    int SetTitle(int titleId, int value) override;
    int CastSkill(int x, int y, int skillId) override;
    int AttackNpc(int npcIndex, int skillId) override;
    int SelectNpc(int npcIndex) override;
    int SetTargetObject(int objectIndex) override;
    int SelectMyself() override;
    int MoveTo(int x, int y, int mode) override;
    int WalkInDirection(int direction, int mode) override;
    int TurnCharacter(int turn) override;
    int DropItemAt(int a, int b, int c) override;
    int GetNpcRelation(int npcIndex, int relationFlags) override;
    int GetNpcFieldById(uint32_t npcId) override;
    int SceneAction(int id, intptr_t record, intptr_t param) override;
    int ReservedOperation(int a, int b, int c) override;
    int TeamAction(int id, intptr_t record, intptr_t param) override;
    int QueryData(int id, intptr_t param1, intptr_t param2) override;
    int QueryList(int id, intptr_t param1, intptr_t param2) override;
    // The one query with an int64_t answer; storing it in an int loses the upper half.
    int64_t GetGlobalRecord(int unused, int list, int index) override;
    void DrawObjectIcon(int kind, int index, int x, int y, int width, int height, intptr_t param) override;
    // Meant for one call per drawn frame: each call steps the blink counter, so a second call in a
    // frame doubles the blink rate.
    void DrawScene() override;
    int GetPing() override;
    // The pointer is kept, not the object, so the callback must live until another one or null is
    // set. Null makes notifications silent again.
    int SetClientCallback(IClientCallback* callback) override;
    void HandlePacket(const void* message, uint32_t length) override;
    int SetRepresentShell(iRepresentShell* shell) override;
    void SetMusicPlayer(KMusic* music) override;
    int SetViewSize(int width, int height) override;
    // Answers 1 whether or not any hook ran, so the result says nothing about work done.
    int Pulse() override;
    void Reserved47() override;
    IClient* SetNetClient(IClient* client) override;
    void SendPacket(const void* data, uint32_t size) override;
    // A timer once lent cannot be withdrawn with null, only replaced, so it must live as long as
    // the world may use it.
    KTimer* SetTimer(KTimer* timer) override;
    void SetAutoCamera(int flag) override;
    void UpdateView() override;
    int GetAutoAiOption(int option, intptr_t record, intptr_t param) override;
    int SetAutoAiOption(int option, intptr_t record, intptr_t value) override;
    int StopAutoPath() override;
};

// A static object whose address CoreGetShell gives out; whoever receives it must not delete it.
extern KCoreShell g_CoreShell;

// The draw blink counter (0..18) that DrawScene steps while a presentation
// shell is lent.
int g_GetBlinkCounter();
// A call from anywhere but DrawScene moves the blinking on by one extra step.
void g_StepBlinkCounter();
