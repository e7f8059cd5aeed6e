// A world shell double for the dialogue windows' tests: installed as
// the program's world shell for its lifetime, it records the requests the windows send
// (with the text or name they pass, read at the call) and answers the
// queries from what the test sets.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "support/app_fake_core_shell.h"

class DialogsWorldShell : public RecordingCoreShell {
public:
    struct Call {
        std::string op;
        int id = 0;
        intptr_t param = 0;  // the second parameter (an index, a choice, an answer)
        std::string text;    // the text or name the first parameter points at
        bool operator==(const Call&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Call& c) {
            return out << c.op << "(" << c.id << ", \"" << c.text << "\", " << c.param << ")";
        }
    };

    DialogsWorldShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~DialogsWorldShell() { App().SetCore(saved_); }
    DialogsWorldShell(const DialogsWorldShell&) = delete;
    DialogsWorldShell& operator=(const DialogsWorldShell&) = delete;

    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id == ACT_PLAY_SOUND) {
            ++sounds;
            return 1;
        }
        Record("DoAction", id, a, b);
        return id == ACT_REVIVE ? reviveAnswer : 1;
    }
    int TeamAction(int id, intptr_t record, intptr_t param) override { return Record("TeamAction", id, record, param); }
    int GuildAction(int id, intptr_t record, intptr_t param) override {
        return Record("GuildAction", id, record, param);
    }
    int ReplyTradeInvite(const KUiPlayerRef* player, int accept) override {
        return RecordReply("ReplyTradeInvite", player, accept);
    }
    int ReplyWagerInvite(const KUiPlayerRef* player, int accept) override {
        return RecordReply("ReplyWagerInvite", player, accept);
    }
    int QueryData(int id, intptr_t a, intptr_t b) override { return queryData ? queryData(id, a, b) : 0; }

    // The requests sent, in order (sounds are counted apart).
    std::vector<Call> calls;
    int sounds = 0;
    int reviveAnswer = 1;
    std::function<int(int, intptr_t, intptr_t)> queryData;

private:
    int Record(const char* op, int id, intptr_t a, intptr_t b) {
        calls.push_back({op, id, b, a ? std::string(reinterpret_cast<const char*>(a)) : std::string()});
        return 1;
    }
    int RecordReply(const char* op, const KUiPlayerRef* player, int accept) {
        std::string name;
        if (player) name.assign(player->szName, strnlen(player->szName, sizeof player->szName));
        calls.push_back({op, 0, accept, name});
        return 1;
    }
    iCoreShell* saved_;
};
