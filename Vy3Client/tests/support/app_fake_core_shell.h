// A stand-in for the world library's shell: records the calls the game
// program makes, sizes game-server messages from a small table and keeps the
// messages handed to it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/iCoreShell.h"

class FakeCoreShell : public iCoreShell {
public:
    int InitGlobalEnv() override { ops.push_back("InitGlobalEnv"); return initResult; }
    int StartWorld() override { ops.push_back("StartWorld"); return 1; }
    int StopWorld() override { ops.push_back("StopWorld"); return 1; }
    int Cleanup() override { ops.push_back("Cleanup"); return 1; }
    // Ids of the table: the length given; others: 0 (unknown).
    int GetPacketLength(int protocol) override {
        const auto it = lengths.find(protocol & 0xFF);
        return it == lengths.end() ? 0 : it->second;
    }
    int DoAction(int id, intptr_t, intptr_t) override {
        actions.push_back(id);
        return 1;
    }
    int SetClientCallback(IClientCallback* callback) override {
        ops.push_back("SetClientCallback");
        clientCallback = callback;
        return 1;
    }
    void HandlePacket(const void* message, uint32_t length) override {
        const auto* b = static_cast<const uint8_t*>(message);
        packets.emplace_back(b, b + length);
    }
    int SetRepresentShell(iRepresentShell* shell) override {
        ops.push_back("SetRepresentShell");
        represent = shell;
        return 1;
    }
    void SetMusicPlayer(KMusic* m) override {
        ops.push_back(m ? "SetMusicPlayer" : "SetMusicPlayer(null)");
        music = m;
    }
    int SetViewSize(int width, int height) override {
        ops.push_back("SetViewSize");
        viewWidth = width;
        viewHeight = height;
        return height;
    }
    int Pulse() override {
        ++pulses;
        return pulseResult;
    }
    IClient* SetNetClient(IClient* client) override {
        ops.push_back(client ? "SetNetClient" : "SetNetClient(null)");
        IClient* old = netClient;
        netClient = client;
        return old;
    }
    KTimer* SetTimer(KTimer* t) override {
        ops.push_back("SetTimer");
        if (t) timer = t;
        return t;
    }
    void SetAutoCamera(int flag) override {
        ops.push_back("SetAutoCamera");
        autoCamera = flag;
    }
    void UpdateView() override { ++views; }

    int ReservedQuery(int, int, int) override { ops.push_back("ReservedQuery"); return 0; }
    int ItemOperation(int, KUiObjectDesc*, int) override { ops.push_back("ItemOperation"); return 0; }
    int TradeOperation(int, intptr_t, int) override { ops.push_back("TradeOperation"); return 0; }
    int GuildAction(int, intptr_t, intptr_t) override { ops.push_back("GuildAction"); return 0; }
    int ProcessMouseInput(unsigned int, uintptr_t, intptr_t) override { ops.push_back("ProcessMouseInput"); return 0; }
    int FindNpcAtPoint(int, int, int, int, KUiPlayerRef*, int*, int) override { ops.push_back("FindNpcAtPoint"); return 0; }
    int IsNpcAtPoint(int, int) override { ops.push_back("IsNpcAtPoint"); return 0; }
    int FindNpcByName(const char*, KUiPlayerRef*, int*) override { ops.push_back("FindNpcByName"); return 0; }
    int FindObjectAtPoint(int, int, int, int*, int*) override { ops.push_back("FindObjectAtPoint"); return 0; }
    int SetNpcChatText(const KUiPlayerRef*, const char*, int) override { ops.push_back("SetNpcChatText"); return 0; }
    int ApplyJoinTeam(const KUiPlayerRef*) override { ops.push_back("ApplyJoinTeam"); return 0; }
    int InviteTrade(const KUiPlayerRef*) override { ops.push_back("InviteTrade"); return 0; }
    int InviteRockPaperScissors(const KUiPlayerRef*) override { ops.push_back("InviteRockPaperScissors"); return 0; }
    int ApplyJoinGuild(const KUiPlayerRef*) override { ops.push_back("ApplyJoinGuild"); return 0; }
    int SetTitle(int, int) override { ops.push_back("SetTitle"); return 0; }
    int CastSkill(int, int, int) override { ops.push_back("CastSkill"); return 0; }
    int AttackNpc(int, int) override { ops.push_back("AttackNpc"); return 0; }
    int SelectNpc(int) override { ops.push_back("SelectNpc"); return 0; }
    int SetTargetObject(int) override { ops.push_back("SetTargetObject"); return 0; }
    int SelectMyself() override { ops.push_back("SelectMyself"); return 0; }
    int MoveTo(int, int, int) override { ops.push_back("MoveTo"); return 0; }
    int WalkInDirection(int, int) override { ops.push_back("WalkInDirection"); return 0; }
    int TurnCharacter(int) override { ops.push_back("TurnCharacter"); return 0; }
    int DropItemAt(int, int, int) override { ops.push_back("DropItemAt"); return 0; }
    int GetNpcRelation(int, int) override { ops.push_back("GetNpcRelation"); return 0; }
    int GetNpcFieldById(uint32_t) override { ops.push_back("GetNpcFieldById"); return 0; }
    int SceneAction(int, intptr_t, intptr_t) override { ops.push_back("SceneAction"); return 0; }
    int ReservedOperation(int, int, int) override { ops.push_back("ReservedOperation"); return 0; }
    int TeamAction(int, intptr_t, intptr_t) override { ops.push_back("TeamAction"); return 0; }
    int QueryData(int, intptr_t, intptr_t) override { ops.push_back("QueryData"); return 0; }
    int QueryList(int, intptr_t, intptr_t) override { ops.push_back("QueryList"); return 0; }
    int64_t GetGlobalRecord(int, int, int) override { ops.push_back("GetGlobalRecord"); return 0; }
    void DrawObjectIcon(int, int, int, int, int, int, intptr_t) override { ops.push_back("DrawObjectIcon"); }
    void DrawScene() override { ops.push_back("DrawScene"); }
    int GetPing() override { ops.push_back("GetPing"); return 0; }
    void Reserved47() override { ops.push_back("Reserved47"); }
    void SendPacket(const void*, uint32_t) override { ops.push_back("SendPacket"); }
    int GetAutoAiOption(int, intptr_t, intptr_t) override { ops.push_back("GetAutoAiOption"); return 0; }
    int SetAutoAiOption(int, intptr_t, intptr_t) override { ops.push_back("SetAutoAiOption"); return 0; }
    int StopAutoPath() override { ops.push_back("StopAutoPath"); return 0; }

    std::vector<std::string> ops;
    std::vector<int> actions;
    std::vector<std::vector<uint8_t>> packets;
    std::map<int, int> lengths;
    int initResult = 1;
    int pulseResult = 1;
    int pulses = 0;
    int views = 0;
    IClientCallback* clientCallback = nullptr;
    iRepresentShell* represent = nullptr;
    KMusic* music = nullptr;
    IClient* netClient = nullptr;
    KTimer* timer = nullptr;
    int viewWidth = 0, viewHeight = 0, autoCamera = -1;
};
