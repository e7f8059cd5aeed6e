/*
 * Builds child windows from an ini section, each created by its class name; the entries own the
 * windows while the window tree only links them, and messages the base leaves unhandled go to the
 * bar's parent.
 */
#include "ui/widgets/KWndToolBar.h"

#include <cstdio>
#include <cstring>

#include "ui/KWndClassRegistry.h"
#include "engine/KIniFile.h"

KWndToolBar::~KWndToolBar() {
    // Detached before the entries delete them, so the tree keeps no dead pointers.
    for (Entry& e : m_Entries)
        if (e.window) e.window->Detach();
}

int KWndToolBar::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    for (int n = 0;; ++n) {
        char key[24];
        std::snprintf(key, sizeof(key), "Button%d", n);
        Entry entry;
        // Button0, Button1 and so on end at the first missing number, while an entry without a
        // known class is only skipped.
        if (!ini->GetString(section, key, "", entry.section, sizeof(entry.section)) || !entry.section[0]) break;
        char className[32] = {};
        if (!ini->GetString(entry.section, "ClassType", "", className, sizeof(className)) || !className[0]) continue;
        entry.window.reset(GetWindowClassRegistry().CreateWindowByClass(className));
        if (!entry.window) continue;
        entry.window->Init(ini, entry.section);
        AppendChild(entry.window.get());
        m_Entries.push_back(std::move(entry));
    }
    return 1;
}

KWndWindow* KWndToolBar::GetButton(const char* section) const {
    for (const Entry& e : m_Entries)
        if (section && std::strcmp(e.section, section) == 0) return e.window.get();
    return nullptr;
}

void KWndToolBar::UpdateData() {
    for (Entry& e : m_Entries)
        if (e.window) e.window->UpdateData();
}

int KWndToolBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (KWndImage::WndProc(uMsg, uParam, nParam)) return 0;
    return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, uParam, nParam) : 0;
}
