// The chat history control: a growing stack of messages, each a row of
// coloured text pieces laid out in lines across the window's width, some of
// them clickable link labels (a map position, an item, a character).  The
// control grows upward as messages come (its bottom edge stays put) and is
// meant to sit in a clipping parent that scrolls it.  A message is composed
// with BeginMessage, any number of AppendPart / AppendText, then
// CommitMessage; owners call TrimMessages after each commit so that at most
// 100 messages stay.  The mouse hovers and clicks links, a left click selects
// a message and a right click on one is reported to the parent.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/KChatLinks.h"
#include "ui/KWndImage.h"

class KWndMessageList : public KWndImage {
public:
    enum PartType { PART_TEXT = 1, PART_LINK = 2 };
    static constexpr int kMaxMessages = 100;
    static constexpr int kPartTextSize = 2048;
    static constexpr size_t kNameSize = 32;

    struct Part {
        int type = PART_TEXT;
        std::string text;  // encoded text (a piece) or plain text (a label)
        int x = 0, y = 0, height = 0, width = 0;
        int id = 0;
        uint32_t color = 0xFFFFFFFFu, borderColor = 0xFFFFFFFFu;
    };
    struct Message {
        char name[kNameSize] = {};
        int id = 0;
        std::vector<std::unique_ptr<Part>> parts;
        int height = 0, x = 0, y = 0;
    };
    // A link record: the one of its kind is used.
    struct Link {
        int kind = CHAT_LINK_POS;
        KPosLinkData pos;
        KItemLinkData item;
        KCharLinkData chr;
    };

    KWndMessageList();
    ~KWndMessageList() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    // The messages shown count as one number, stepped by every change of
    // them (commit, trim, clear).
    bool PaintState(std::string* out) const override;
    // Keeps the bottom edge where it is.
    void Resize(int width, int height) override;

    int BeginMessage();
    // A text piece (encoded here); its part id, -1 for a null or empty text.
    // length -1: up to the terminator; at most 2047 bytes are taken.
    // colour and border 0: the list's own; strip removes colour controls.
    int AppendPart(const char* text, int length, uint32_t color, uint32_t border, int strip);
    // Text in which link tags become link labels (a tag that does not parse
    // disappears); trusted: item links need no valid check value.
    void AppendText(const char* text, int length, uint32_t color, uint32_t border, int strip, int trusted);
    int CommitMessage(const char* name);
    void TrimMessages();
    // The name the message was committed with (without terminator, at most
    // 32 bytes); its length, 0 when unknown or empty.
    int GetMessageText(int id, char* buffer, int size) const;
    void Clear();

    int GetMessageCount() const { return static_cast<int>(m_Messages.size()); }
    int GetMessageCounter() const { return m_nMessageCounter; }
    const std::list<Message>& GetMessages() const { return m_Messages; }
    const std::vector<std::unique_ptr<Part>>& GetPending() const { return m_Pending; }
    int GetSelectedId() const { return m_nSelectedId; }
    int GetHoveredPartId() const { return m_nHoveredPart; }
    const Link* FindLink(int partId) const;
    int GetFontSize() const { return m_nFontSize; }

private:
    int AppendLinkLabel(const char* text, uint32_t color, uint32_t border);
    // A pending part; its id.  Colour and border 0: the list's own.
    int NewPart(int type, std::string text, uint32_t color, uint32_t border);
    void AddLink(const char* key, const char* content, size_t length, uint32_t border, int trusted);
    void FreeParts(Message& message);
    void RemoveFirstMessage();
    // Point relative to the list.
    const Part* PartAt(int px, int py, const Message** message, bool linksOnly) const;
    const Message* MessageAt(int px, int py) const;
    void ClickLink(int partId);

    std::vector<std::unique_ptr<Part>> m_Pending;
    std::list<Message> m_Messages;
    int m_nFontSize = 12;
    int m_nSpacing = 3;
    int m_nLineGap = 5;
    int m_nSelectedId = 0;
    int m_nHoveredPart = 0;
    int m_nMessageCounter = 0;
    int m_nPartCounter = 0;
    uint32_t m_uColor = 0, m_uBorderColor = 0;
    uint32_t m_uSelBgColor = 0;
    bool m_bHasSelBg = false;
    int m_nHitWholeLineWidth = 1;
    int m_nLineHitWidth = 60;
    std::map<int, Link> m_Links;
    uint32_t m_uContent = 0;  // stepped whenever m_Messages changes
};

// Splits encoded text after byte `last` (moved back to a character
// boundary) so that colour and border spans stay balanced: the first piece
// closes the spans still open, the second opens them again.  An item cut off
// by the end of the text counts as one item.  False when no item ends at or
// before `last`.
bool SplitEncodedText(const std::string& text, int last, std::string* first, std::string* second);
