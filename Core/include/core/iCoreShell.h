// The world library's shell: the one object through which the game program
// starts, drives, queries and stops the world.  Get it with
// CoreGetShell(CORE_INTERFACE_VERSION); it lives from load to unload and is
// never freed by the caller.  Every operation is made on the main thread.
//
// Multiplexed operations take an id and two arguments; an argument that may
// carry a caller-owned record is pointer-sized (intptr_t).  An id that an
// operation does not handle answers 0 and changes nothing.
#pragma once

#include <cstdint>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/IClientCallback.h"

#define CORE_INTERFACE_VERSION 19

class iRepresentShell;
class KMusic;
class KTimer;
struct IClient;

class iCoreShell {
public:
    // First half of start-up: 1, or 0 when the script manager fails.
    virtual int InitGlobalEnv() = 0;
    // Second half of start-up: settings and managers with loading progress; 1, or 0
    // when a manager fails.
    virtual int StartWorld() = 0;
    // Releases the table managers in reverse order; 1.
    virtual int StopWorld() = 0;
    // Final clean-up (scene, loader thread, script manager, colour table); 1.
    virtual int Cleanup() = 0;
    // Length of a server message of that id (low byte used): above 0 the
    // fixed total length, -1 variable, 0 unknown; -1 outside 0x41..0xFD.
    virtual int GetPacketLength(int protocol) = 0;
    virtual int ReservedQuery(int a, int b, int c) = 0;
    virtual int DoAction(int id, intptr_t param1, intptr_t param2) = 0;
    virtual int ItemOperation(int kind, KUiObjectDesc* object, int param) = 0;
    virtual int TradeOperation(int kind, intptr_t record, int param) = 0;
    virtual int GuildAction(int id, intptr_t record, intptr_t param) = 0;
    virtual int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) = 0;
    virtual int FindNpcAtPoint(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind,
                               int param) = 0;
    virtual int IsNpcAtPoint(int x, int y) = 0;
    virtual int FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) = 0;
    virtual int FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) = 0;
    virtual int SetNpcChatText(const KUiPlayerRef* npc, const char* text, int length) = 0;
    virtual int ApplyJoinTeam(const KUiPlayerRef* player) = 0;
    virtual int InviteTrade(const KUiPlayerRef* player) = 0;
    virtual int InviteRockPaperScissors(const KUiPlayerRef* player) = 0;
    virtual int ApplyJoinGuild(const KUiPlayerRef* player) = 0;
    virtual int SetTitle(int titleId, int value) = 0;
    virtual int CastSkill(int x, int y, int skillId) = 0;
    virtual int AttackNpc(int npcIndex, int skillId) = 0;
    virtual int SelectNpc(int npcIndex) = 0;
    virtual int SetTargetObject(int objectIndex) = 0;
    virtual int SelectMyself() = 0;
    virtual int MoveTo(int x, int y, int mode) = 0;
    virtual int WalkInDirection(int direction, int mode) = 0;
    virtual int TurnCharacter(int turn) = 0;
    virtual int DropItemAt(int a, int b, int c) = 0;
    virtual int GetNpcRelation(int npcIndex, int relationFlags) = 0;
    virtual int GetNpcFieldById(uint32_t npcId) = 0;
    virtual int SceneAction(int id, intptr_t record, intptr_t param) = 0;
    virtual int ReservedOperation(int a, int b, int c) = 0;
    virtual int TeamAction(int id, intptr_t record, intptr_t param) = 0;
    virtual int QueryData(int id, intptr_t param1, intptr_t param2) = 0;
    virtual int QueryList(int id, intptr_t param1, intptr_t param2) = 0;
    // First two words of an entry of a global list, low word first.
    virtual int64_t GetGlobalRecord(int unused, int list, int index) = 0;
    virtual void DrawObjectIcon(int kind, int index, int x, int y, int width, int height, intptr_t param) = 0;
    virtual void DrawScene() = 0;
    virtual int GetPing() = 0;
    virtual int SetClientCallback(IClientCallback* callback) = 0;
    // One server message of `length` bytes (its id in byte 0), dispatched to
    // the handler of its id.  The length is the message's real size, as the
    // frame splitter found it (CoreHandleServerFrame).
    virtual void HandlePacket(const void* message, uint32_t length) = 0;
    virtual int SetRepresentShell(iRepresentShell* shell) = 0;
    virtual void SetMusicPlayer(KMusic* music) = 0;
    // Sizes the scene's view; returns the new bottom edge.
    virtual int SetViewSize(int width, int height) = 0;
    // One game tick; 1.
    virtual int Pulse() = 0;
    virtual void Reserved47() = 0;
    virtual IClient* SetNetClient(IClient* client) = 0;
    // Sends a packet that the game program built (dropped without a connection).
    virtual void SendPacket(const void* data, uint32_t size) = 0;
    // A non-null timer replaces the current one; returns the argument.
    virtual KTimer* SetTimer(KTimer* timer) = 0;
    virtual void SetAutoCamera(int flag) = 0;
    virtual void UpdateView() = 0;
    virtual int GetAutoAiOption(int option, intptr_t record, intptr_t param) = 0;
    virtual int SetAutoAiOption(int option, intptr_t record, intptr_t value) = 0;
    virtual int StopAutoPath() = 0;

protected:
    ~iCoreShell() = default;
};

// The library's one export: the shell when the low 16 bits of `version` are
// CORE_INTERFACE_VERSION, else null.  The same object on every call.
extern "C" iCoreShell* CoreGetShell(int version);

// Splits one game-server frame into its messages, sizing each with the length
// table, and hands each to the shell's dispatcher with its real length.  A
// message that cannot be sized, or whose length field lies, ends the frame.
// Returns the number of messages dispatched.
extern "C" int CoreHandleServerFrame(const void* frame, uint32_t length);
