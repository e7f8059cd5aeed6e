/*
 * Serves the social code with bounded text copies, access to the client's character, and chat and
 * system messages. Both CopyName forms end in the string_view one, which does the copying, and
 * HeldCharacter uses it before it writes its chat line. No state is kept here: the global player
 * and character tables are read anew on each call.
 */
#include "social/SocialCommon.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/KSysMsg.h"
#include "core/KWorldStartup.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/Player.h"

namespace social {

KPlayer& Me() { return g_Player[1]; }

KNpc* MyNpc() { return g_nClientPlayerNpc > 0 ? g_GetNpc(g_nClientPlayerNpc) : nullptr; }

const char* MyName() {
    const KNpc* npc = MyNpc();
    return npc ? npc->m_szName : "";
}

bool TeamRestricted() { return (Me().m_dwRestrictionFlags & 0x400u) != 0; }

void CopyName(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    // The scan ends at size - 1 bytes, so an unterminated source is read no further than the copy
    // can hold.
    CopyName(out, size, text ? std::string_view(text, strnlen(text, size - 1)) : std::string_view());
}

void CopyName(char* out, size_t size, std::string_view text) {
    if (!out || size == 0) return;
    size_t n = 0;
    // One byte stays free for the terminator: size 4 and "abcdef" give "abc".
    while (n < text.size() && n + 1 < size && text[n] != 0) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

KNpc* HeldCharacter(const KUiPlayerRef* ref) {
    if (!ref) return nullptr;
    if (KNpc* npc = g_GetNpc(NpcSet.SearchID(ref->uId))) return npc;
    char text[256] = {};
    g_GetResString(PLAYER_GONE_TEXT, text, sizeof text);
    if (!text[0]) return nullptr;
    // The text comes from the game folder: it is never a format, only its
    // first "%s" takes the name.
    char name[NAME_SIZE];
    CopyName(name, ref->szName);
    std::string line(text);
    if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, name);
    g_ShowChatLine(line.c_str());
    return nullptr;
}

size_t BoundedLength(const char* text, size_t limit) {
    if (!text) return 0;
    // With limit 3 and "abcdef" the loop reads bytes 0 to 3 and gives 4, which tells the caller
    // the text is too long.
    size_t n = 0;
    while (n <= limit && text[n] != 0) ++n;
    return n;
}

void ShowNamed(const char* format, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, format, name ? name : "");
    g_ShowSystemMessage(text);
}

void ShowAnswerable(const char* text, int mode, int kind, const KAnswerRecord& record) {
    g_ShowSystemMessageEx(text, mode, kind, 3, &record, sizeof record);
}

}  // namespace social
