// Control tables for windows whose pages hold their controls in arrays:
// one entry per element, laid out from its own section, a child of its page.
#pragma once

#include <cstddef>
#include <utility>

#include "ui/KWndButton.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

// Shows page `shown` of the pages and hides the others, unchecking their
// tabs (the shown page's tab is left as it is).
inline void UiShowOnlyPage(KWndPage* const* pages, KWndButton* const* tabs, int count, int shown) {
    for (int i = 0; i < count; ++i) {
        if (i == shown) continue;
        tabs[i]->CheckButton(false);
        pages[i]->Hide();
        pages[i]->SetActive(false);
    }
    pages[shown]->Show();
    pages[shown]->SetActive(true);
}

// The page member Page of window W, as a table entry's member or parent.
template <class W, auto Page>
KWndWindow* UiPageOf(W& w) {
    return &(w.*Page);
}

template <class W, auto Page, auto Array, size_t I>
KWndWindow* UiPageElement(W& w) {
    return &((w.*Page).*Array)[I];
}

template <class W, auto Page, auto Array, size_t N, size_t... I>
void UiAddPageElements(KUiControlTable<W>& table, const char* const (&sections)[N], const char* className,
                       std::index_sequence<I...>) {
    (table.push_back({sections[I], &UiPageElement<W, Page, Array, I>, className, &UiPageOf<W, Page>}), ...);
}

// Appends one entry per element of the array member Array of page Page,
// element i laid out from sections[i].
template <class W, auto Page, auto Array, size_t N>
void UiAddPageElements(KUiControlTable<W>& table, const char* const (&sections)[N], const char* className) {
    UiAddPageElements<W, Page, Array>(table, sections, className, std::make_index_sequence<N>());
}
