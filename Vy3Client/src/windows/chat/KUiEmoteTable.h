// The emote table: emotes (short lines naming the player and a target, in
// the menu list and the phrase list of "\Ui\Emote.ini", each with a command
// word typed after a slash) and the player's 10 stored phrases, which the
// command script saves as quoted SetPhrase lines.  One static object of the
// program; main thread only.
#pragma once

#include <cstdint>
#include <vector>

class IIniFile;

struct KUiEmote {
    char name[16];
    int nameLength;
    char text[128];  // encoded text
    int textLength;
    char ownText[128];
    int ownTextLength;
    char command[64];
};

class KUiEmoteTable {
public:
    static constexpr int kPhraseCount = 10;
    static constexpr int kPhraseSize = 64;

    static void Init();
    static void Load(IIniFile* ini);
    static void ConvertEmotes();
    // Replaces the placeholders of the player ("$N") and the target ("$n")
    // by coloured name runs behind a leading tab; gives the new length, or
    // -1 when the result would not fit in size bytes.
    static int FormatEmote(const char* text, int length, const char* player, const char* target, char* out,
                           int size);
    static int GetEmoteText(int index, char* buffer, int size, bool own);
    static int GetEmoteCount(bool menu);
    static int GetEmoteName(int index, char* buffer, int size);
    static int FindEmoteByCommand(bool menu, const char* command);
    static int SetEmote(const char* command, const char* name, const char* text, const char* ownText, int index);
    static int GetPhraseCount() { return kPhraseCount; }
    static int GetPhrase(int n, char* buffer);
    static int SetPhrase(int n, const char* text, int length);
    static void ClearPhrases();

private:
    static KUiEmote* Emote(int index);
};
