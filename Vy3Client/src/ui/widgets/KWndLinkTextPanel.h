// A text with colour runs ("<c=Name>...<c>") and clickable map links
// ("<pos=...>", "<npcpos=...>"), broken into lines of the panel's width.
// The text becomes a list of elements (plain pieces and link pieces) that a
// chain of tag parsers refines; the elements are laid out on line windows,
// and link clicks and hovers go to the panel's parent (wParam the panel,
// lParam the link element, whose tag content says what it points to).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/KWndWindow.h"

class KWndElementBase : public KWndWindow {
public:
    ~KWndElementBase() override;
    void PaintWindow() override;

    // The colour and text of a plain piece; false for a link.
    virtual bool GetTextPair(std::string* color, std::string* text) const = 0;
    virtual const std::string& GetText() const = 0;
    virtual bool IsText() const = 0;
    virtual bool IsLink() const = 0;
    // Measures the shown text: bytes that are not line feeds, and whether
    // one is there.
    void UpdateMetrics();

    int GetMeasuredLength() const { return m_nLength; }
    bool HasLineFeed() const { return m_bLineFeed; }
    KWndWindow* GetChild() const { return m_pChild.get(); }

protected:
    std::unique_ptr<KWndWindow> m_pChild;
    bool m_bLineFeed = false;
    int m_nLength = 0;
};

class KWndTextElement : public KWndElementBase {
public:
    KWndTextElement(std::string color, std::string text, int fontSize);
    bool GetTextPair(std::string* color, std::string* text) const override;
    const std::string& GetText() const override { return m_Text; }
    bool IsText() const override { return true; }
    bool IsLink() const override { return false; }
    const std::string& GetColor() const { return m_Color; }
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }

private:
    std::string m_Color, m_Text;
};

class KWndLinkElement : public KWndElementBase {
public:
    // content: the tag without its angle brackets ("pos=3,100,200").
    explicit KWndLinkElement(std::string content);
    bool GetTextPair(std::string*, std::string*) const override { return false; }
    const std::string& GetText() const override { return m_Display; }
    bool IsText() const override { return false; }
    bool IsLink() const override { return true; }
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    const std::string& GetContent() const { return m_Content; }

private:
    std::string m_Display, m_Content;
};

using KElementList = std::vector<std::unique_ptr<KWndElementBase>>;

class KBasePaser {
public:
    virtual ~KBasePaser() = default;
    virtual void Parse() = 0;
    void SetElements(KElementList elements) { m_Elements = std::move(elements); }
    KElementList TakeElements() { return std::move(m_Elements); }
    void DeleteElements() { m_Elements.clear(); }
    void SetFontSize(int size) { m_nFontSize = size; }

protected:
    KElementList m_Elements;
    int m_nFontSize = 12;
};

class KColorTagParser : public KBasePaser {
public:
    void Parse() override;
};

class KMapLinkParser : public KBasePaser {
public:
    void Parse() override;
};

class KWndLinkTextLine : public KWndWindow {
public:
    ~KWndLinkTextLine() override;
    void PaintWindow() override;
    void AddElement(std::unique_ptr<KWndElementBase> element);
    // Takes the element out (without deleting it); 1 when it was there.
    int RemoveElement(KWndElementBase* element);
    const KElementList& GetElements() const { return m_Elements; }

private:
    KElementList m_Elements;
};

class KWndLinkTextPanel : public KWndWindow {
public:
    KWndLinkTextPanel();
    ~KWndLinkTextPanel() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    int SetText(const char* text);
    // The first link, line by line, whose tag content is the text; always 1.
    int FindLink(const char* content, KWndLinkElement** out) const;
    int RemoveParser(KBasePaser* parser);

    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }
    const KWndLinkTextLine& GetLine(int i) const { return *m_Lines[static_cast<size_t>(i)]; }

private:
    void DeleteLines();
    void Layout(KElementList elements);
    void PlaceLines();

    std::string m_Text;
    std::vector<std::unique_ptr<KBasePaser>> m_Parsers;
    std::vector<std::unique_ptr<KWndLinkTextLine>> m_Lines;
    int m_nFontSize = 12;
    std::string m_FontColor = "Gray";
    int m_nLineGap = 2;
};
