// The guild window's rules, apart from its controls: the paging of the
// managers and members pages, which action buttons a post may use, the
// flood guard of the actions and the guild request each answer sends.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"

// Rows a page of the managers and members pages shows.
constexpr int GUILD_PAGE_ROWS = 8;
constexpr int GUILD_ACTION_BUTTONS = 7;
// Milliseconds of UI clock between two actions of one flood stamp.
constexpr uint32_t GUILD_FLOOD_MS = 10000;
constexpr int GUILD_FLOOD_STAMPS = 6;

// Pages a list of entries takes (at least one).
int GuildPageCount(int entries);
// The entry the page starts with: page x rows, or the last entry when that
// lies beyond the list (0 for an empty list).
int GuildPageFirstRow(int entries, int page);

// The action buttons after the own post changed: all off, then 0 for posts
// 1..3, 4 for the lord, and 6 always (quiet: all off only).
void GuildActionRules(int ownPost, bool quiet, bool (&enabled)[GUILD_ACTION_BUTTONS]);
// A member chosen on a list of the given post: buttons 1..3 as the own post
// allows.  False (selection forgotten) for an empty name or the own name.
bool GuildSelectionRules(int ownPost, int listPost, const char* name, const char* ownName,
                         bool (&enabled)[GUILD_ACTION_BUTTONS]);

// At most one action of a stamp every GUILD_FLOOD_MS.
class KGuildFloodGuard {
public:
    // True (and the stamp set to now) when the action may go ahead; a stamp
    // outside 0..5 is always refused.
    bool Allow(int stamp, uint32_t now);

private:
    uint32_t m_Stamps[GUILD_FLOOD_STAMPS] = {};
};

// Answer kinds of the guild's confirmation box.
enum GUILD_ANSWER { GUILD_ANSWER_EXPEL = 0, GUILD_ANSWER_MAKE_LORD = 2, GUILD_ANSWER_LEAVE = 3 };

// The guild request of a "yes" to a confirmation of the given kind; false
// for other kinds.
bool GuildAnswerRequest(int kind, int listPost, int ownPost, int ownNpc, KUiTerritoryManage& out);
// Sends it through the world library with the member's name (the own name
// when none is chosen), cut to 31 bytes.  False when nothing was sent.
bool SendGuildAnswer(int kind, int value, int listPost, int ownPost, int ownNpc, const char* name);
