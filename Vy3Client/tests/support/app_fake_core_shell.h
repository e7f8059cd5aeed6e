// A stand-in for the world library's shell: records the calls the game
// program makes and keeps the messages handed to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/iCoreShell.h"

// Every operation of the shell, from the shell's one list: records its name
// in `ops` and answers 0.
class RecordingCoreShell : public iCoreShell {
public:
// Params and Args come from the list with their own parentheses, so `Unused Args` becomes a call.
// The cast of 0 fits whatever R is: zero, a null pointer, or nothing for void.
#define CORE_SHELL_OP(R, Name, Params, Args) \
    R Name Params override {                 \
        Unused Args;                         \
        ops.push_back(#Name);                \
        return static_cast<R>(0);            \
    }
#include "core/CoreShellList.inc"
#undef CORE_SHELL_OP

    std::vector<std::string> ops;

private:
    // Takes any number of arguments, none included, so one macro body serves operations of every
    // arity without unused-parameter warnings.
    template <typename... T>
    static void Unused(const T&...) {}
};

// Gives some operations results and state that a test can set or read; those not overridden here
// keep the base's log entry and 0 answer.
class FakeCoreShell : public RecordingCoreShell {
public:
    int InitGlobalEnv() override { ops.push_back("InitGlobalEnv"); return initResult; }
    int StartWorld() override { ops.push_back("StartWorld"); return 1; }
    int StopWorld() override { ops.push_back("StopWorld"); return 1; }
    int Cleanup() override { ops.push_back("Cleanup"); return 1; }
    // The id goes to `actions` alone, so `ops` shows nothing of where an action fell among the
    // other calls.
    int DoAction(int id, intptr_t, intptr_t) override {
        actions.push_back(id);
        return 1;
    }
    int SetClientCallback(IClientCallback* callback) override {
        ops.push_back("SetClientCallback");
        clientCallback = callback;
        return 1;
    }
    // Copies the bytes, so the caller may reuse its buffer after the call; `message` must have
    // `length` readable bytes.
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
    // Hands back the client set before: setting A and then null returns null first, then A.
    IClient* SetNetClient(IClient* client) override {
        ops.push_back(client ? "SetNetClient" : "SetNetClient(null)");
        IClient* old = netClient;
        netClient = client;
        return old;
    }
    KTimer* SetTimer(KTimer* t) override {
        ops.push_back("SetTimer");
        // A null leaves the stored timer in place, though null is still what the call returns.
        if (t) timer = t;
        return t;
    }
    void SetAutoCamera(int flag) override {
        ops.push_back("SetAutoCamera");
        autoCamera = flag;
    }
    void UpdateView() override { ++views; }

    std::vector<int> actions;
    std::vector<std::vector<uint8_t>> packets;
    int initResult = 1;
    int pulseResult = 1;
    int pulses = 0;
    int views = 0;
    IClientCallback* clientCallback = nullptr;
    iRepresentShell* represent = nullptr;
    KMusic* music = nullptr;
    IClient* netClient = nullptr;
    KTimer* timer = nullptr;
    // autoCamera starts at -1 so that a call with flag 0 can be told from no call.
    int viewWidth = 0, viewHeight = 0, autoCamera = -1;
};
