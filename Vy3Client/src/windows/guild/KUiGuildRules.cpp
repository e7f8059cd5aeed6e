/*
 * Pure decisions behind the guild window, plus one function that acts on them. Paging and button
 * rules work only on their arguments, and the flood guard keeps one time per stamp.
 * SendGuildAnswer has GuildAnswerRequest fill the record, then passes it to the core.
 */
#include "windows/guild/KUiGuildRules.h"

#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"

int GuildPageCount(int entries) {
    if (entries <= 0) return 1;
    // Rounds up: 8 entries give 15 / 8 = 1 page, 9 give 16 / 8 = 2.
    return (entries + GUILD_PAGE_ROWS - 1) / GUILD_PAGE_ROWS;
}

int GuildPageFirstRow(int entries, int page) {
    if (entries <= 0 || page <= 0) return 0;
    const int first = page * GUILD_PAGE_ROWS;
    return first < entries ? first : entries - 1;
}

void GuildActionRules(int ownPost, bool quiet, bool (&enabled)[GUILD_ACTION_BUTTONS]) {
    for (bool& on : enabled) on = false;
    if (quiet) return;
    if (ownPost >= 1 && ownPost <= 3) enabled[0] = true;
    if (ownPost == 4) enabled[4] = true;
    enabled[6] = true;
}

bool GuildSelectionRules(int ownPost, int listPost, const char* name, const char* ownName,
                         bool (&enabled)[GUILD_ACTION_BUTTONS]) {
    // Cleared before the name check, so a refused selection leaves these three off; the other
    // buttons keep their state.
    enabled[1] = enabled[2] = enabled[3] = false;
    if (!name || !name[0] || (ownName && std::strncmp(name, ownName, 31) == 0)) return false;
    if (ownPost == 3 && (listPost == 1 || listPost == 2)) enabled[1] = enabled[2] = true;
    if (ownPost == 4 && (listPost == 1 || listPost == 2)) enabled[1] = enabled[2] = enabled[3] = true;
    if (ownPost == 4 && listPost == 3) enabled[2] = enabled[3] = true;
    return true;
}

bool KGuildFloodGuard::Allow(int stamp, uint32_t now) {
    if (stamp < 0 || stamp >= GUILD_FLOOD_STAMPS) return false;
    // Unsigned subtraction keeps the elapsed time right when the clock wraps past zero. A refused
    // call leaves the stamp alone, so retrying does not lengthen the wait.
    if (now - m_Stamps[stamp] < GUILD_FLOOD_MS) return false;
    m_Stamps[stamp] = now;
    return true;
}

bool GuildAnswerRequest(int kind, int listPost, int ownPost, int ownNpc, KUiTerritoryManage& out) {
    out = KUiTerritoryManage{};
    switch (kind) {
    case GUILD_ANSWER_EXPEL: out.nType = 1; out.nParam[0] = listPost; out.nParam[1] = ownNpc; return true;
    case GUILD_ANSWER_MAKE_LORD: out.nType = 3; out.nParam[0] = listPost; out.nParam[1] = ownNpc; return true;
    case GUILD_ANSWER_LEAVE: out.nType = 4; out.nParam[0] = ownPost; out.nParam[1] = -1; return true;
    default: return false;
    }
}

bool SendGuildAnswer(int kind, int value, int listPost, int ownPost, int ownNpc, const char* name) {
    KUiTerritoryManage manage;
    if (!value || !App().HasCore() || !GuildAnswerRequest(kind, listPost, ownPost, ownNpc, manage)) return false;
    // Zero-filled, so a name cut at 31 bytes still ends in a terminator.
    char buffer[108] = {};
    if (name) std::strncpy(buffer, name, 31);
    CoreGuild::Manage(App().Core(), &manage, buffer);
    return true;
}
