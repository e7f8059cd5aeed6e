/*
 * Keeps two lists of emotes and a fixed set of player phrases in one shared static table, and
 * offers them as operations that need no visible window. Load fills the lists and name colours
 * from an ini file; ConvertEmotes then registers the command words, so it has to run after Load.
 * Emotes are addressed by one running index, menu list first and phrase list behind it. A speaker
 * fetches a text by that index and passes it to FormatEmote, which puts in the coloured names.
 * Phrases are separate from the phrase emotes and have their own slot numbers.
 */
#include "windows/chat/KUiEmoteTable.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiScript.h"
#include "ui/KWndWindow.h"
#include "windows/KUiGameSpace.h"
#include "windows/KUiWindowPattern.h"

namespace {

// A phrase of the full 64 bytes leaves no room for a terminator, so length decides where the text
// ends.
struct Phrase {
    char text[KUiEmoteTable::kPhraseSize];
    int length;
};

struct Table {
    std::vector<KUiEmote> phraseEmotes;
    std::vector<KUiEmote> menuEmotes;
    Phrase phrases[KUiEmoteTable::kPhraseCount] = {};
    uint32_t ownNameColor = 0;
    uint32_t targetNameColor = 0;
};

// The table is built on first use, so callers do not depend on the order in which static objects
// are set up.
Table& T() {
    static Table t;
    return t;
}

// A missing key reads as "0,0,0", black. Only the low 24 bits are kept, the three colour bytes
// that NameRun writes out.
uint32_t ReadColor(IIniFile* ini, const char* key) {
    char buffer[64] = {};
    ini->GetString("Main", key, "0,0,0", buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = '\0';
    return ParseColorText(buffer) & 0xFFFFFFu;
}

// Reads a text of at most size-1 bytes and encodes it; the encoded length.
int ReadEncoded(IIniFile* ini, const char* section, const char* key, char* out, int size) {
    std::memset(out, 0, static_cast<size_t>(size));
    ini->GetString(section, key, "", out, static_cast<unsigned>(size));
    out[size - 1] = '\0';
    return TEncodeText(out, static_cast<int>(std::strlen(out)));
}

// Replaces the list with entries read by number: a count of 2 reads the keys "0_Name" and "1_Name"
// and so on. A negative count becomes 0 and a large one stops at 4096, which bounds the
// allocation.
void LoadList(IIniFile* ini, const char* section, std::vector<KUiEmote>& list) {
    int count = 0;
    ini->GetInteger(section, "Count", 0, &count);
    if (count < 0) count = 0;
    if (count > 4096) count = 4096;
    list.assign(static_cast<size_t>(count), KUiEmote{});
    for (int i = 0; i < count; ++i) {
        KUiEmote& e = list[static_cast<size_t>(i)];
        char key[32];
        std::snprintf(key, sizeof(key), "%d_Name", i);
        ini->GetString(section, key, "", e.name, sizeof(e.name));
        e.name[sizeof(e.name) - 1] = '\0';
        // The name is kept as read; only the two texts below are encoded.
        e.nameLength = static_cast<int>(std::strlen(e.name));
        std::snprintf(key, sizeof(key), "%d_String", i);
        e.textLength = ReadEncoded(ini, section, key, e.text, sizeof(e.text));
        std::snprintf(key, sizeof(key), "%d_StringOnlyMe", i);
        e.ownTextLength = ReadEncoded(ini, section, key, e.ownText, sizeof(e.ownText));
        std::snprintf(key, sizeof(key), "%d_Command", i);
        ini->GetString(section, key, "", e.command, sizeof(e.command));
        e.command[sizeof(e.command) - 1] = '\0';
    }
}

// The coloured run of a name: 2 R G B, the name, 3.
std::string NameRun(uint32_t color, const char* name) {
    std::string run;
    // Colour 0xFF8000 and the name Ann give the bytes 02 FF 80 00, Ann, 03. A colour byte can be
    // zero, so a line with such a run must be handled by its length and not by strlen.
    run.push_back(2);
    run.push_back(static_cast<char>((color >> 16) & 0xFF));
    run.push_back(static_cast<char>((color >> 8) & 0xFF));
    run.push_back(static_cast<char>(color & 0xFF));
    run += name ? name : "";
    run.push_back(3);
    return run;
}

void ReplacePlaceholder(std::string& text, char which, const std::string& run) {
    int start = 0;
    for (;;) {
        const int at =
            TFindSpecialCtrlInEncodedText(text.data(), static_cast<int>(text.size()), start, '$');
        // A dollar sign as the last byte has no letter behind it and ends the search.
        if (at < 0 || at + 1 >= static_cast<int>(text.size())) return;
        if (text[static_cast<size_t>(at) + 1] != which) {
            // Another letter follows, so the text stays and the search goes on one byte further.
            start = at + 1;
            continue;
        }
        text.replace(static_cast<size_t>(at), 2, run);
        // Continues behind the inserted run. For "\t$N waves" and the name Ann, at is 1, the run
        // has 8 bytes and start becomes 9; a placeholder inside the name is thus not expanded
        // again in this pass, and the loop ends.
        start = at + static_cast<int>(run.size());
    }
}

// Cuts the text at N - 1 bytes and always terminates it; a 64 byte command field keeps 63.
template <size_t N>
void Store(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

}  // namespace

// Empties both emote lists and the phrases; the two name colours stay as they were.
void KUiEmoteTable::Init() {
    T().phraseEmotes.clear();
    T().menuEmotes.clear();
    ClearPhrases();
}

void KUiEmoteTable::Load(IIniFile* ini) {
    // Without a file the earlier contents remain.
    if (!ini) return;
    T().ownNameColor = ReadColor(ini, "MyNameColor");
    T().targetNameColor = ReadColor(ini, "TargetColor");
    LoadList(ini, "Phrase", T().phraseEmotes);
    LoadList(ini, "Menu", T().menuEmotes);
}

// Registers each command word as an alias for SayEmote with three arguments given as text, the
// last being the running index. With 20 menu emotes, phrase emote 3 is registered with "23", the
// index Emote resolves. Entries without a command word are skipped.
void KUiEmoteTable::ConvertEmotes() {
    const int menuCount = static_cast<int>(T().menuEmotes.size());
    auto reg = [](const KUiEmote& e, int index) {
        if (!e.command[0]) return;
        Shortcut_RegisterAlias(e.command, "SayEmote", 3,
                               {"GetRecentPlayerName()", "GetCurrentChannelName()", std::to_string(index)});
    };
    for (int i = 0; i < menuCount; ++i) reg(T().menuEmotes[static_cast<size_t>(i)], i);
    for (size_t i = 0; i < T().phraseEmotes.size(); ++i)
        reg(T().phraseEmotes[i], menuCount + static_cast<int>(i));
}

int KUiEmoteTable::FormatEmote(const char* text, int length, const char* player, const char* target, char* out,
                               int size) {
    if (!text || length < 0 || !out) return -1;
    std::string line = "\t" + std::string(text, static_cast<size_t>(length));
    // The letters differ only in case: N is the speaker, n the target.
    ReplacePlaceholder(line, 'N', NameRun(T().ownNameColor, player));
    ReplacePlaceholder(line, 'n', NameRun(T().targetNameColor, target));
    // A line of exactly size bytes is refused as well, since the terminator needs one more: 128
    // bytes require a size of 129.
    if (static_cast<int>(line.size()) >= size) return -1;
    std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\0';
    return static_cast<int>(line.size());
}

// Resolves the running index. With 20 menu emotes, 19 is the last of them and 23 is phrase emote
// 3; a negative index or one past both lists gives null.
KUiEmote* KUiEmoteTable::Emote(int index) {
    const int menuCount = static_cast<int>(T().menuEmotes.size());
    if (index < 0) return nullptr;
    if (index < menuCount) return &T().menuEmotes[static_cast<size_t>(index)];
    const size_t p = static_cast<size_t>(index - menuCount);
    return p < T().phraseEmotes.size() ? &T().phraseEmotes[p] : nullptr;
}

int KUiEmoteTable::GetEmoteText(int index, char* buffer, int size, bool own) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    const KUiEmote* e = Emote(index);
    if (!e) return 0;
    const char* text = own ? e->ownText : e->text;
    const int length = own ? e->ownTextLength : e->textLength;
    // A text that does not fit together with its terminator is not cut: the result is 0 and the
    // buffer holds an empty string.
    if (length < 0 || length >= size) return 0;
    std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

int KUiEmoteTable::GetEmoteCount(bool menu) {
    return static_cast<int>(menu ? T().menuEmotes.size() : T().phraseEmotes.size());
}

// Covers the menu list only. The name is copied without a terminator, so the caller has to go by
// the returned length, and a name of exactly size bytes still fits.
int KUiEmoteTable::GetEmoteName(int index, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    if (index < 0 || index >= static_cast<int>(T().menuEmotes.size())) return 0;
    const KUiEmote& e = T().menuEmotes[static_cast<size_t>(index)];
    if (e.nameLength > size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, e.name, static_cast<size_t>(e.nameLength));
    return e.nameLength;
}

// Gives the position within the chosen list, not the running index; SetEmote adds the menu count
// for the phrase list. The comparison is exact, including case.
int KUiEmoteTable::FindEmoteByCommand(bool menu, const char* command) {
    if (!command) return -1;
    const auto& list = menu ? T().menuEmotes : T().phraseEmotes;
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i].command, command) == 0) return static_cast<int>(i);
    return -1;
}

// Overwrites an existing emote and never adds one. An index of -1 looks the command up, in the
// menu list before the phrase list; with an explicit index the command word itself can be changed.
// The texts are stored as given, without the encoding step of LoadList, and no alias is registered
// here.
int KUiEmoteTable::SetEmote(const char* command, const char* name, const char* text, const char* ownText,
                            int index) {
    if (!command || !name || !text || !ownText || !command[0]) return -1;
    if (index == -1) {
        index = FindEmoteByCommand(true, command);
        if (index < 0) {
            const int p = FindEmoteByCommand(false, command);
            if (p < 0) return -1;
            index = GetEmoteCount(true) + p;
        }
    }
    KUiEmote* e = Emote(index);
    if (!e) return -1;
    // Texts longer than the fields are cut at the field's size.
    Store(e->command, command);
    Store(e->name, name);
    e->nameLength = static_cast<int>(std::strlen(e->name));
    Store(e->text, text);
    e->textLength = static_cast<int>(std::strlen(e->text));
    Store(e->ownText, ownText);
    e->ownTextLength = static_cast<int>(std::strlen(e->ownText));
    return 1;
}

// The buffer needs 65 bytes for a full phrase and its terminator. A bad slot number returns 0 and
// leaves the buffer untouched.
int KUiEmoteTable::GetPhrase(int n, char* buffer) {
    if (!buffer || n < 0 || n >= kPhraseCount) return 0;
    const Phrase& p = T().phrases[n];
    std::memcpy(buffer, p.text, static_cast<size_t>(p.length));
    buffer[p.length] = '\0';
    return p.length;
}

int KUiEmoteTable::SetPhrase(int n, const char* text, int length) {
    if (n < 0 || n >= kPhraseCount) return 0;
    Phrase& p = T().phrases[n];
    // The slot is emptied first, so a null, empty or overlong text clears it. A length of 65 is
    // not cut to 64 but leaves the phrase empty and returns 0.
    p = Phrase{};
    if (text && length >= 1 && length <= kPhraseSize) {
        std::memcpy(p.text, text, static_cast<size_t>(length));
        p.length = length;
    }
    return p.length;
}

void KUiEmoteTable::ClearPhrases() {
    for (Phrase& p : T().phrases) p = Phrase{};
}

UI_DEFINE_WINDOW_OPS(KUiEmoteTable) {
    static const KUiOperationTable kOps = {
        UiOpEntry<UIOP(KUiEmoteTable, Load)>([] {
            KHeldIni ini(g_OpenIniFile("\\Ui\\Emote.ini", 0, 0));
            // Load ignores a null file, so the operation answers 1 whether or not the file could
            // be opened.
            KUiEmoteTable::Load(ini.Get());
            return 1;
        }),
        UiOpEntry<UIOP(KUiEmoteTable, ConvertEmotes)>([] { return KUiEmoteTable::ConvertEmotes(), 1; }),
        // (KEmoteLine*) -> the length of the line written
        UiOpEntry<UIOP(KUiEmoteTable, FormatEmote)>(
         [](KEmoteLine* line) {
             if (!line || !line->text) return 0;
             const int n = KUiEmoteTable::FormatEmote(line->text, static_cast<int>(std::strlen(line->text)),
                                                      line->ownName, line->target, line->line,
                                                      static_cast<int>(sizeof(line->line)));
             // Callers of the operation see 0 for a line that did not fit, not the -1 of
             // FormatEmote.
             return n < 0 ? 0 : n;
         }),
        // (index, KEmoteText*): the own text when there is no target
        UiOpEntry<UIOP(KUiEmoteTable, GetEmoteText)>(
         [](int index, KEmoteText* text) {
             if (!text) return 0;
             return KUiEmoteTable::GetEmoteText(index, text->text,
                                                static_cast<int>(sizeof(text->text)), text->targetEmpty);
         }),
        UiOpEntry<UIOP(KUiEmoteTable, GetEmoteCount)>([](int menu) { return KUiEmoteTable::GetEmoteCount(menu != 0); }),
        // (index, buffer of 128 bytes)
        UiOpEntry<UIOP(KUiEmoteTable, GetEmoteName)>(
         [](int index, char* b) {
             // Passing 127 keeps the last byte of the caller's 128 free of the name.
             return KUiEmoteTable::GetEmoteName(index, b, 127);
         }),
        // (n, buffer of at least 65 bytes)
        UiOpEntry<UIOP(KUiEmoteTable, GetPhrase)>(
         [](int n, char* b) { return KUiEmoteTable::GetPhrase(n, b); }),
        UiOpEntry<UIOP(KUiEmoteTable, SetPhrase)>(
         [](int n, const char* text) {
             // A null text is passed with length 0, which clears the slot.
             return KUiEmoteTable::SetPhrase(n, text,
                                             text ? static_cast<int>(std::strlen(text)) : 0);
         }),
        UiOpEntry<UIOP(KUiEmoteTable, ClearPhrases)>([] { return KUiEmoteTable::ClearPhrases(), 1; }),
        // (KUiTextArgs* {command, name, text, own text}, index)
        UiOpEntry<UIOP(KUiEmoteTable, SetEmote)>(
         [](const KUiTextArgs* args, int index) {
             if (!args) return -1;
             return KUiEmoteTable::SetEmote(args->a[0], args->a[1], args->a[2], args->a[3],
                                            index);
         }),
    };
    return UiResidentWindowOps(kOps);
}
