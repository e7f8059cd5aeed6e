/*
 * Shows one page of a set at a time and keeps the tab buttons in step with it. Pages start hidden
 * and pass mouse input and clicks to their parent. AddPage pairs a page with its tab, a click on a
 * tab leads to ActivatePage, and the set's parent is told of the change unless the call was
 * silent.
 */
#include "ui/widgets/KWndPageSet.h"

int KWndPage::Init(IIniFile* ini, const char* section) {
    m_bActive = 0;
    const int r = KWndImage::Init(ini, section);
    Hide();
    return r;
}

int KWndPage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WND_NOTIFY_CLICK:
            return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, uParam, nParam) : 0;
        default:
            return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

int KWndPageSet::Init(IIniFile* ini, const char* section) {
    m_nActive = 0;
    return KWndShowAnimate::Init(ini, section);
}

bool KWndPageSet::AddPage(KWndPage* page, KWndButton* tab) {
    if (!page || !tab) return false;
    if (page->GetParent() != this) AppendChild(page);
    m_Pages.emplace_back(page, tab);
    if (m_Pages.size() == 1) {
        // ActivatePage refuses the index that is already active, and Init leaves 0 here, so
        // without -1 the first page would not be shown.
        m_nActive = -1;
        ActivatePage(0, true);
    } else {
        page->Hide();
        page->SetActive(false);
        const int current = m_nActive;
        // Activating the same page again puts the new tab above the pages and sets its check
        // state.
        m_nActive = -1;
        ActivatePage(current < 0 ? 0 : current, true);
    }
    return true;
}

bool KWndPageSet::ActivatePage(int index, bool silent) {
    if (index < 0 || index >= GetPageCount() || index == m_nActive) return false;
    if (m_nActive >= 0 && m_nActive < GetPageCount()) {
        m_Pages[static_cast<size_t>(m_nActive)].first->SetActive(false);
        m_Pages[static_cast<size_t>(m_nActive)].first->Hide();
    }
    m_nActive = index;
    KWndPage* page = m_Pages[static_cast<size_t>(index)].first;
    page->Show();
    page->SetActive(true);
    // The tabs lie above the pages, in page order.
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        KWndButton* tab = m_Pages[i].second;
        // Detaching and appending moves each tab behind the pages in the child list, in page
        // order.
        tab->Detach();
        AppendChild(tab);
        tab->CheckButton(static_cast<int>(i) == index);
    }
    if (!silent && m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_PAGE_CHANGE, WndToParam(this), index);
    return true;
}

KWndPage* KWndPageSet::GetActivePage() const {
    return (m_nActive >= 0 && m_nActive < GetPageCount()) ? m_Pages[static_cast<size_t>(m_nActive)].first : nullptr;
}

int KWndPageSet::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        KWndWindow* from = WndFromParam(uParam);
        for (size_t i = 0; i < m_Pages.size(); ++i) {
            if (m_Pages[i].second != from) continue;
            // The page-change notification may lead the parent to destroy this set, so its members
            // are touched again just if the reference still holds.
            KWndRef self(this);
            if (static_cast<int>(i) != m_nActive) ActivatePage(static_cast<int>(i), false);
            if (!self) return 1;
            // Also needed for a click on the active tab, where ActivatePage is not called and the
            // button's check could otherwise be off.
            for (size_t j = 0; j < m_Pages.size(); ++j) m_Pages[j].second->CheckButton(j == i);
            break;
        }
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
