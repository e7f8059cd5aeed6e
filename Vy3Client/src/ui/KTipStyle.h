// The style shared by the tip window and the popup menu, read from the
// scheme's "tipstyle.ini": the border image along the top and bottom edges
// (section MouseOverWnd) and the menu colours (section Menu).  One global
// record; main thread only.
#pragma once

#include <cstdint>

struct KTipStyle {
    int16_t imgWidth = 0;   // ImgWidth, at least 0
    int16_t imgHeight = 0;  // ImgHeight, at least 0
    int16_t indent = 0;     // Indent
    int16_t frame = 0;      // Frame
    char image[128] = {};   // Image
    // Menu colours (0x00RRGGBB; the two backgrounds carry 0x0A in the top
    // byte when present); 0 for a missing key.
    uint32_t borderLineColor = 0;
    uint32_t itemBgColor = 0;
    uint32_t selItemBgColor = 0;
    uint32_t textColor = 0;
    uint32_t textBorderColor = 0;
    uint32_t selTextColor = 0;
    uint32_t selTextBorderColor = 0;
};

const KTipStyle& TipStyle();
// Reads "<folder>\tipstyle.ini"; a missing file leaves an empty style.
void LoadTipStyle(const char* schemeFolder);
// Back to the empty style.
void ResetTipStyle();
