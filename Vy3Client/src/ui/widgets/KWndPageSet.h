// Tabbed windows: a page set holds pages, each with a tab button, and shows
// one page at a time.
#pragma once

#include <utility>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"

// The active flag is bookkeeping for the page set: SetActive neither shows nor hides the page, so
// ActivatePage calls Show or Hide alongside it.
class KWndPage : public KWndImage {
public:
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    bool IsActive() const { return m_bActive != 0; }
    void SetActive(bool active) { m_bActive = active ? 1 : 0; }

private:
    int m_bActive = 0;
};

class KWndPageSet : public KWndShowAnimate {
public:
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    bool AddPage(KWndPage* page, KWndButton* tab);
    bool ActivatePage(int index, bool silent = false);
    KWndPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }

private:
    // Neither pointer is null, as AddPage refuses such pairs. The order here is the page index and
    // the tab order.
    std::vector<std::pair<KWndPage*, KWndButton*>> m_Pages;
    // May be out of range while there are no pages, so GetActivePage checks it before use.
    int m_nActive = -1;
};
