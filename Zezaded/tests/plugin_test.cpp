// The plug-in as the game program uses it: loaded by name from the program's
// folder, driven only through its export and interfaces.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/DynLib.h"
#include "platform/ProcessInfo.h"
#include "support/FakeServer.h"
#include "zezaded/IClient.h"

TEST(Plugin, LoadsByNameAndTalksToAServer) {
    // The program folder is process-wide state, so it is set before Open looks the library up by
    // bare name and set again at the end of the test.
    plat::SetProgramDirForTests(VY_BIN_DIR);
    plat::DynLib lib;
    ASSERT_TRUE(lib.Open("Zezaded")) << lib.error();
    auto create = lib.Function<CreateInterfaceFn>(CLIENT_CREATE_INTERFACE_EXPORT);
    ASSERT_NE(create, nullptr);

    void* p = nullptr;
    ASSERT_EQ(create(IID_IClientFactory, &p), S_OK);
    auto* factory = static_cast<IClientFactory*>(p);
    const uint32_t size = 524288;
    EXPECT_EQ(factory->SetBufferSize(&size), S_OK);
    ASSERT_EQ(factory->CreateClient(IID_IClient, &p), S_OK);
    auto* client = static_cast<IClient*>(p);
    ASSERT_EQ(client->Startup(), S_OK);
    fake::Events events;
    events.Install(client);

    fake::Server server;
    // Accept waits for the connection that Connect below makes, so it runs on a second thread;
    // get() joins that thread before this one uses the server again.
    auto greeter = std::async(std::launch::async, [&] {
        return server.Accept() && server.Write(fake::Greeting(server.receiveKey, server.sendKey));
    });
    ASSERT_EQ(fake::Connect(client, server.Port()), S_OK);
    ASSERT_TRUE(greeter.get());

    const std::string hello = "B0123456789abcdef";
    const uint32_t n = static_cast<uint32_t>(hello.size());
    EXPECT_EQ(client->SendPacket(hello.data(), &n), S_OK);
    std::string got;
    // Reading the frame also moves server.sendKey on to the key the frame announced, while
    // receiveKey stays the same for the server's frames.
    ASSERT_TRUE(server.ReadClientFrame(&got));
    EXPECT_EQ(got, hello);
    ASSERT_TRUE(server.Write(fake::ServerFrame("welcome", server.receiveKey)));
    ASSERT_TRUE(fake::WaitPacket(client, &got));
    EXPECT_EQ(got, "welcome");

    EXPECT_EQ(client->Disconnect(), S_OK);
    EXPECT_EQ(client->Cleanup(), S_OK);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
    // Both objects must be gone before lib.Close(), because their code lives in the loaded
    // library; a count of 0 shows that no reference is left.
    EXPECT_EQ(client->Release(), 0u);
    EXPECT_EQ(factory->Release(), 0u);
    lib.Close();
    plat::SetProgramDirForTests("");
}
