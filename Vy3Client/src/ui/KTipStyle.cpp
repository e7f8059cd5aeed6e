/*
 * Loads the scheme's style into a local record and assigns it over the one static record at the
 * end. A load thus replaces the style as a whole, and keys missing from the new scheme don't keep
 * the old scheme's values. TipStyle returns a reference to that static record, so a caller that
 * holds it sees the new values after a load or reset.
 */
#include "ui/KTipStyle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "ui/KWndWindow.h"

namespace {

KTipStyle& Style() {
    static KTipStyle s_Style;
    return s_Style;
}

// The clamp keeps negative sizes out before the value is narrowed to 16 bits.
int16_t ReadSide(IIniFile* ini, const char* key) {
    int value = 0;
    ini->GetInteger("MouseOverWnd", key, 0, &value);
    return static_cast<int16_t>(std::clamp(value, 0, WND_MAX_SIDE));
}

// A colour key of section Menu; *present tells whether the key was there.
uint32_t ReadColor(IIniFile* ini, const char* key, bool* present = nullptr) {
    char text[64] = {};
    const int found = ini->GetString("Menu", key, "0,0,0", text, sizeof(text));
    if (present) *present = found != 0;
    // A missing key gives 0 whatever the fallback text is.
    return found ? ParseColorText(text) : 0;
}

}  // namespace

const KTipStyle& TipStyle() { return Style(); }

void ResetTipStyle() { Style() = KTipStyle{}; }

void LoadTipStyle(const char* schemeFolder) {
    KTipStyle style;
    char path[260];
    const int n = std::snprintf(path, sizeof(path), "%s\\%s", schemeFolder ? schemeFolder : "", "tipstyle.ini");
    // A path that would be cut to fit is not opened, since it would name another file; the style
    // then stays empty.
    KHeldIni held((n > 0 && n < static_cast<int>(sizeof(path))) ? g_OpenIniFile(path, 0, 0) : nullptr);
    if (IIniFile* ini = held.Get()) {
        style.imgWidth = ReadSide(ini, "ImgWidth");
        style.imgHeight = ReadSide(ini, "ImgHeight");
        int value = 0;
        ini->GetInteger("MouseOverWnd", "Indent", 0, &value);
        style.indent = static_cast<int16_t>(std::clamp(value, -WND_MAX_SIDE, WND_MAX_SIDE));
        ini->GetInteger("MouseOverWnd", "Frame", 0, &value);
        style.frame = static_cast<int16_t>(std::clamp(value, -WND_MAX_SIDE, WND_MAX_SIDE));
        ini->GetString("MouseOverWnd", "Image", "", style.image, sizeof(style.image));
        style.image[sizeof(style.image) - 1] = '\0';

        bool present = false;
        style.borderLineColor = ReadColor(ini, "BorderLineColor");
        style.itemBgColor = ReadColor(ini, "ItemBgColor", &present);
        // The top byte is set only for a key that was there, so 0 still means missing while a
        // black entry becomes 0x0A000000.
        if (present) style.itemBgColor = (style.itemBgColor & 0x00FFFFFFu) | 0x0A000000u;
        style.selItemBgColor = ReadColor(ini, "SelItemBgColor", &present);
        if (present) style.selItemBgColor = (style.selItemBgColor & 0x00FFFFFFu) | 0x0A000000u;
        style.textColor = ReadColor(ini, "TextColor");
        style.textBorderColor = ReadColor(ini, "TextBorderColor");
        style.selTextColor = ReadColor(ini, "SelTextColor");
        style.selTextBorderColor = ReadColor(ini, "SelTextBorderColor");
    }
    Style() = style;
}
