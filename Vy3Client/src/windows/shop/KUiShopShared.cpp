/*
 * Helpers behind the count and price boxes of the shop windows. Typed text is read by TypedNumber
 * as a 64-bit number, limited by ClampTyped or StepCount, and put back through WriteNumber, which
 * touches the box only when its text differs. The rest turn box keys into window messages, place a
 * box near the cursor, fetch prices and lock the item window.
 */
#include "windows/shop/KUiShopShared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/KWndClassRegistry.h"
#include "engine/KIniFile.h"
#include "ui/KWndEdit.h"
#include "ui/KWndWindow.h"
#include "windows/items/KUiItem.h"

namespace shopwin {

// Stops at the first character that is not a digit, so "12a" gives 12 and "a12" gives 0.
int64_t TypedNumber(const KWndEdit& edit) {
    const char* text = edit.GetTextBuffer();
    const int length = edit.GetLength();
    if (!text) return 0;
    int i = 0;
    while (i < length && text[i] == ' ') ++i;
    const bool negative = i < length && text[i] == '-';
    if (negative) ++i;
    int64_t value = 0;
    // Capping at INT32_MAX + 1 each round keeps the product within 64 bits and still lets a
    // negative number reach INT32_MIN; the return line trims positive values to INT32_MAX.
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    return negative ? -value : std::min<int64_t>(value, INT32_MAX);
}

// Compares text, not value: "007" for 7 is rewritten as "7", while "7 " is left alone.
void WriteNumber(KWndEdit& edit, int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    const char* shown = edit.GetTextBuffer();
    int length = shown ? edit.GetLength() : 0;
    while (length > 0 && shown[length - 1] == ' ') --length;
    if (!shown || static_cast<size_t>(length) != std::strlen(text) || std::strncmp(text, shown, length) != 0)
        edit.SetIntText(value);
}

int ClampTyped(KWndEdit& edit, int most) {
    const int64_t typed = TypedNumber(edit);
    const int value = typed < 0 ? 0 : static_cast<int>(std::min<int64_t>(typed, std::max(most, 0)));
    WriteNumber(edit, value);
    return value;
}

// An empty box counts as 0, so a step down from it gives 1; with most 5, a step of 10 from 3 gives
// 5.
void StepCount(KWndEdit& edit, int delta, int most) {
    const int64_t count = std::max<int64_t>(TypedNumber(edit), 0) + delta;
    WriteNumber(edit, static_cast<int>(delta > 0 ? std::min<int64_t>(count, most) : std::max<int64_t>(count, 1)));
}

void ReadPayColors(IIniFile& ini, const char* section, uint32_t* color, uint32_t* cantPay) {
    char text[32] = {};
    ini.GetString(section, "Color", "", text, sizeof(text));
    *color = ParseColorText(text);
    ini.GetString(section, "CantBuyColor", "", text, sizeof(text));
    *cantPay = ParseColorText(text);
}

// A result of 0 tells the caller that the key needs no further handling.
uint32_t BoxMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam, const KWndEdit& edit) {
    if (uMsg != WND_NOTIFY_EDIT_KEY || uParam != WndToParam(&edit)) return uMsg;
    if (nParam == VK_ESCAPE) return WND_MSG_ESCAPE;
    if (nParam == VK_RETURN) return WND_MSG_ENTER;
    return 0;
}

void PlaceNearCursor(KWndWindow& box) {
    int w = 0, h = 0, x = 0, y = 0;
    box.GetSize(&w, &h);
    ClampPopupPosition(&x, &y, w, h, false, false, -1, -1, false);
    box.SetPosition(x, y);
}

bool AskPrice(int (*query)(iCoreShell&, const KUiObjectDesc*, KUiPriceInfo*), KUiObjectDesc& record,
              KUiPriceInfo& info) {
    info = KUiPriceInfo{};
    if (!query(App().Core(), &record, &info)) return false;
    info.szName[sizeof(info.szName) - 1] = 0;
    info.szCurrency[sizeof(info.szCurrency) - 1] = 0;
    return true;
}

void LockItemPickup(bool locked) {
    if (KUiItem* items = KUiItem::Existing()) items->LockPickup(locked);
}

}  // namespace shopwin
