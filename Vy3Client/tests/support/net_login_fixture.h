// The fixture of the login tests: the real connection library, a fake
// gateway and game server on 127.0.0.1, a small game folder, recording UI
// hooks and a stand-in world library.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "context/KAppContext.h"
#include "app/KClientStates.h"
#include "context/KState.h"
#include "net/KGatewayProtocol.h"
#include "net/KLogin.h"
#include "net/KNetClock.h"
#include "net/KNetConnectAgent.h"
#include "platform/ProcessInfo.h"
#include "support/TestGameFolder.h"
#include "support/app_fake_core_shell.h"
#include "support/app_recording_hooks.h"
#include "support/net_fake_server.h"

// Runs the client's login against a fake gateway inside one test process. The client side lives in
// the shared App() objects, so SetUp puts them into a known state and TearDown resets them before
// the fixture's members go. The usual path is ConnectGateway, SendLogin, then an answer made by
// one of the message builders and sent through the gateway. Nothing here pulses the agent outside
// Pump, so a test must pump before it looks for the effect of an answer.
constexpr uint32_t kTestMachineId = 0x00C0FFEE;

class NetLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetProgramDirForTests(VY_BIN_DIR);
        // The gateway is constructed with the fixture, so its port is known here; it must be in
        // the file before the login connects.
        folder.Write("\\Config.ini", "[GameServer]\r\nPort=" + std::to_string(gateway.Port()) + "\r\n");
        App().SetCore(&core);
        KLogin::SetMachineIdForTests(kTestMachineId, true);
        ResetStateMachineForTests();
        App().States().PlaceAt(CLIENT_STATE_SELSVR);
        ASSERT_EQ(App().NetAgent().Init(), 1);
        App().Login().Reset();
        App().Login().SetRememberAccount(true);
        std::snprintf(entry.Title, sizeof(entry.Title), "%s", "Test Server - fast");
        std::snprintf(entry.Address, sizeof(entry.Address), "%s", "127.0.0.1");
        // Passes the address of a member, as SetCore does above; TearDown passes null to both
        // before the members are destroyed.
        App().Login().SelectServer(&entry);
        KLogin::MakePasswordBlock(kPassword, block);
    }
    void TearDown() override {
        App().Login().Reset();
        App().Login().Forget();
        App().Login().SetRememberAccount(false);
        App().NetAgent().Exit();
        App().SetCore(nullptr);
        App().Login().SelectServer(nullptr);
        // Removes a clock that a test may have installed; SetUp installs none.
        SetNetClockForTests(nullptr);
        KLogin::SetMachineIdForTests(0, false);
        ResetStateMachineForTests();
    }

    // Runs frames until the condition holds (at most timeoutMs).
    bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Pulses before the first check, and checks before looking at the time, so even a
            // limit of 0 ms gives one pulse and one check.
            App().NetAgent().Pulse();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs frames for a while (for answers that must change nothing).
    void PumpFor(int ms) {
        Pump([] { return false; }, ms);
    }

    // Connects to the gateway through the server selection.
    void ConnectGateway() {
        App().Login().ConnectSelectedServer();
        ASSERT_TRUE(gateway.WaitConnection());
        // No Pump comes before this check, so the connect call itself must have brought the status
        // this far.
        ASSERT_EQ(App().Login().GetStatus(), LOGIN_S_CONNECTED);
        ASSERT_EQ(App().Login().IsConnectSucceeded(), 1);
    }
    // Connects and sends the login request; the request's payload.
    std::vector<uint8_t> ConnectAndLogin() {
        ConnectGateway();
        return SendLogin();
    }
    std::vector<uint8_t> SendLogin() {
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns the payload.
        EXPECT_EQ(App().Login().Login(kAccount, block, 1), 1);
        std::vector<uint8_t> req;
        EXPECT_TRUE(gateway.ReadFrame(&req));
        return req;
    }

    static std::vector<uint8_t> LoginResult(uint32_t word, const std::string& account, const std::string& block,
                                            uint32_t machine = kTestMachineId) {
        // 118 counts the bytes after the leading 'A': 2 + 4 + 32 + 64 + 4 + 4 + 8. The whole
        // message is 119 bytes, and a change of any field must change that number too.
        return MsgWriter()
            .u8('A')
            .u16(118)
            .u32(word)
            .text(account, 32)
            .text(block, 64)
            .u32(0x12345678)
            .u32(machine)
            .zeros(8)
            .b;
    }
    // Repeats the account and block that SendLogin passed and, by default argument, the machine id
    // set in SetUp.
    std::vector<uint8_t> Accepted() { return LoginResult(0x00050001, kAccount, block); }

    static std::vector<uint8_t> RoleEntry(const std::string& name, uint8_t level = 10) {
        return MsgWriter()
            .text(name, 32)
            .u32(1700000000)
            .u32(0x0100007F)
            .u8(1)
            .u8(3)
            .u8(2)
            .u8(4)
            .u32(5000)
            .u32(1)
            .u32(11)
            .u8(level)
            .b;
    }
    static std::vector<uint8_t> RoleList(int8_t count, const std::vector<std::string>& names) {
        MsgWriter w;
        // The head is 11 bytes and each RoleEntry 57, so two names make 125. The count is separate
        // from the names, so a test can send one that disagrees with them; -1 goes out as 0xFF.
        w.u8('7').zeros(9).u8(static_cast<uint8_t>(count));
        for (const std::string& n : names) {
            const auto e = RoleEntry(n);
            w.bytes(e.data(), e.size());
        }
        return w.b;
    }
    static std::vector<uint8_t> GameServer(const std::string& role, uint8_t answer, uint32_t address, uint16_t port,
                                           uint8_t keyByte = 0x5A) {
        MsgWriter w;
        w.u8('4');
        // Sixteen consecutive values, wrapping after 0xFF; the default gives 0x5A to 0x69.
        for (int i = 0; i < 16; ++i) w.u8(static_cast<uint8_t>(keyByte + i));
        w.zeros(32).text(role, 32).u8(answer).u32(address).u16(port);
        return w.b;
    }
    static std::vector<uint8_t> CreateDeleteResult(uint8_t result) {
        MsgWriter w;
        w.u8(0x8A).zeros(64).u8(result);
        return w.b;
    }

    // Logs in and receives a role list of the given names (state SelChar).
    void LoginWithRoles(const std::vector<std::string>& names) {
        ConnectAndLogin();
        ASSERT_TRUE(gateway.SendFrame(Accepted()));
        // The accepted status must be seen before the state changes and the role list is sent, so
        // that each answer is handled in its own step.
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
        SetState(CLIENT_STATE_SELCHAR);  // the connection box moved on to the login screen
        ASSERT_TRUE(gateway.SendFrame(RoleList(static_cast<int8_t>(names.size()), names)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    }

    static constexpr const char* kAccount = "player";
    static constexpr const char* kPassword = "s3cret-Pass";
    char block[64] = {};
    KServerEntry entry{};
    RecordingUiHooks hooks;
    TestGameFolder folder;
    FakeCoreShell core;
    FakePeer gateway;
};
