/*
 * Finds the client player and characters for the shell's answers and checks the texts callers hand
 * in. ClientNpc and RunScript start from Me(), while CopyText and both name checks measure with
 * BoundedLength. A length equal to the size means no terminator was found: the checks refuse it,
 * CopyText cuts.
 */
#include "shell/KShellCommon.h"

#include <cstdarg>
#include <cstring>

#include "core/KSysMsg.h"
#include "engine/KQzScriptSet.h"
#include "npc/Npc.h"
#include "player/Player.h"

namespace shell {

KPlayer& Me() { return g_Player[1]; }

KNpc* ClientNpc() { return g_GetNpc(Me().m_nIndex); }

int ClientNpcIndex() {
    const KNpc* npc = ClientNpc();
    return npc ? Me().m_nIndex : 0;
}

KNpc* NpcOfId(uint32_t id) { return id ? g_GetNpc(NpcSet.SearchID(id)) : nullptr; }

KNpc* NpcAt(intptr_t index) {
    // The range is tested before the cast, which could otherwise fold a large value into a valid
    // index.
    return index >= 1 && index < MAX_NPC ? g_GetNpc(static_cast<int>(index)) : nullptr;
}

size_t BoundedLength(const char* text, size_t size) {
    if (!text) return 0;
    const void* end = std::memchr(text, 0, size);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : size;
}

void CopyText(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    // One byte stays free for the terminator: size 32 copies at most 31.
    const size_t n = text ? BoundedLength(text, size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

int Say(const char* text) { return g_ShowSystemMessage(text); }

int RunScript(const char* path, const char* function, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int ran = Me().ExecuteScript(KQzScriptSet::ScriptId(path), function, 0, format, args);
    va_end(args);
    return ran;
}

bool IsPlainName(const char* name, size_t size) {
    const size_t n = BoundedLength(name, size);
    if (n == 0 || n >= size) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool StaysInGameFolder(const char* path, size_t size) {
    const size_t n = BoundedLength(path, size);
    if (n == 0 || n >= size) return false;
    size_t start = 0;
    // Runs one past the end with a made-up separator, so the last step is checked too: in "a\.."
    // start is 2, i reaches 4, and the path is refused.
    for (size_t i = 0; i <= n; ++i) {
        // Unsigned, or bytes from 0x80 up could compare below 0x20.
        const unsigned char c = i < n ? static_cast<unsigned char>(path[i]) : '\\';
        if (c < 0x20 || c == ':') return false;
        if (c != '\\' && c != '/') continue;
        if (i - start == 2 && path[start] == '.' && path[start + 1] == '.') return false;
        start = i + 1;
    }
    return true;
}

}  // namespace shell
