// The world shell double of the chat's tests: the packets the chat sends,
// and the answer of the chat cost check (0: the player may speak).
#pragma once

#include <cstdint>
#include <vector>

#include "support/world_fake_shell.h"

struct ChatWorldShell : WorldFakeShell {
    void SendPacket(const void* data, uint32_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        packets.emplace_back(p, p + size);
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        WorldFakeShell::DoAction(id, a, b);
        return id == ACT_CHECK_CHAT_COST ? costRefused : 0;
    }
    std::vector<std::vector<uint8_t>> packets;
    int costRefused = 0;
};
