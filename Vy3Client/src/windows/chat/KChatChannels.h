// The chat channels: the definitions read from the message pad's scheme
// (how a channel is asked for, shown and limited), the entries the server
// has bound to them (id, cost kind, open flag), the per-channel flood queue
// and the four chat packets.  The message pad owns one table for as long as
// the player is in the world; every chat window reaches the channels
// through it.  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IIniFile;

constexpr int kChatChannelDefMax = 10;
constexpr int kChatQueueBytes = 10240;
constexpr int kChatMessageMax = 1536;

// The kinds of channel, found by their name inside a definition's format
// name: 0 team, 1 faction, 2 territory, 3 battle, 4 the plain chat that
// un-prefixed lines fall back to, 5 the game masters' channel.
constexpr int kChatKindCount = 6;
extern const char* const kChatKindNames[kChatKindCount];

// A picture of chat text, registered with the inline-picture sink by its
// file name: its picture id (0xFFFF none) and frame count.
struct KChatPicture {
    uint16_t id = 0xFFFF;
    int16_t frames = 0;
};
KChatPicture ChatRegisterPicture(const char* file);
void ChatReleasePicture(KChatPicture& picture);

struct KChatChannelDef {
    char name[32] = {};
    char shortNames[10][32] = {};
    uint32_t textColor = 0, borderColor = 0;        // encoded colour runs
    uint32_t otherTextColor = 0, otherBorderColor = 0;
    KChatPicture menuImage, closedMenuImage, textImage;
    char menuText[32] = {};
    char closedMenuText[32] = {};
    uint32_t menuBkColor = 0;
    char formatName[32] = {};
    int neverClose = 0;
    char sound[80] = {};
    int sendInterval = 0;  // ms
    int sendCapacity = 1;  // 1..10 messages waiting
};

// The values the format-name tags stand for ("" = the tag has none now).
struct KChatTagValues {
    std::string team, faction, territory, battle;
};

class KChatChannels {
public:
    struct Queued {
        uint32_t due;
        std::string text;
    };
    struct Entry {
        int id = -1;
        uint8_t costKind = 0;
        uint8_t open = 1;
        int def = -1;
        uint32_t lastSend = 0;
        int queueUsed = 0;  // bytes of the records, as the 10,240-byte buffer counts them
        std::vector<Queued> queue;
    };

    KChatChannels() = default;
    KChatChannels(const KChatChannels&) = delete;
    KChatChannels& operator=(const KChatChannels&) = delete;
    // Gives the definitions' pictures back.
    ~KChatChannels();

    // Reads section Channels and the section of each channel named there.
    void LoadDefinitions(IIniFile* ini);
    // The colours of a definition (the chat script's colour setting).
    KChatChannelDef* EditDefinition(int index) {
        return index >= 0 && index < GetDefinitionCount() ? &m_Defs[static_cast<size_t>(index)] : nullptr;
    }
    int GetDefinitionCount() const { return static_cast<int>(m_Defs.size()); }
    const KChatChannelDef* GetDefinition(int index) const;
    int GetDefaultChannel() const { return m_DefaultChannel; }
    const char* GetSystemSenderName() const { return m_SystemSender; }

    // The template values, asked of the world shell.
    static KChatTagValues CollectTagValues();
    // The subscription name of a format name; false when a tag is unknown
    // or has no value now.
    static bool ExpandFormatName(const char* format, const KChatTagValues& values, std::string* out);

    int GetChannelCount() const { return static_cast<int>(m_Entries.size()); }
    int GetChannelId(int index) const;
    int GetChannelIndexById(int id) const;
    int GetChannelIndexByName(const char* name) const;
    const char* GetChannelName(int index) const;
    int IsChannelOpen(int index) const;
    int IsChannelOfKind(int index, int kind) const;
    int GetChannelCostKind(int id) const;
    const Entry* GetEntry(int index) const;

    int SetChannelOpen(int index, int open);
    void SubscribeAllChannels();
    void SubscribeChannel(int def, const KChatTagValues& values);
    void RemoveChannelOfKind(int kind);
    void ClearChannels() { m_Entries.clear(); }
    void AddChannel(const char* name, int id, int costKind);
    void SendChannelMessage(int id, const char* text, int length);
    int QueueChannelMessage(int id, const char* text, int length);
    // Sends every queued message that is due now (the chat bar's pulse).
    void DrainQueues();

    // The packets, sent through the world shell.
    static void SendChannelPacket(int id, int costKind, const char* text, int length);
    static void SendPrivatePacket(const char* target, const char* text, int length);
    static void SendChannelOpen(int id, int open);
    static void SendSubscribe(const std::string& name);

private:
    int FindKindChannel(int kind) const;
    void ReleasePictures();

    std::vector<KChatChannelDef> m_Defs;
    char m_SystemSender[32] = {};
    int m_DefaultChannel = -1;
    std::vector<Entry> m_Entries;
};

// A system text of the chat (shown on the message pad).
void ChatShowSystemText(const char* text);
