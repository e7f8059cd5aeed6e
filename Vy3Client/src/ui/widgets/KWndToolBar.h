// A bar whose buttons are not fixed in code: its layout section names them
// ("Button0", "Button1"... each a section with a registered "ClassType"), and
// the bar creates them through the window class registry, so that a scheme
// can put any registered control on it.  The bar owns what it created.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/KWndImage.h"

class KWndToolBar : public KWndImage {
public:
    KWndToolBar() = default;
    ~KWndToolBar() override;

    void UpdateData() override;
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    int GetButtonCount() const { return static_cast<int>(m_Entries.size()); }
    // The button created from the section, or null.
    KWndWindow* GetButton(const char* section) const;

private:
    struct Entry {
        std::unique_ptr<KWndWindow> window;
        char section[32] = {};
    };
    std::vector<Entry> m_Entries;
};
