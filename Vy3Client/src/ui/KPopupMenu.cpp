/*
 * Runs a single popup menu whose state lives in one static object. PopupMenu_Popup takes a record
 * with its items, measures whatever the caller left open and writes sizes and position back into
 * the record. Mouse hits and painting then work from those same numbers, so what is drawn and what
 * is hit agree. A choice goes through Choose, which closes the menu if it should and then notifies
 * the owner window. The record belongs to the caller unless it carries PM_F_FREE_RECORD; then
 * closing the menu frees it, and pointers to it are dead.
 */
#include "ui/KPopupMenu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/KWndClassRegistry.h"
#include "engine/KEncodeText.h"
#include "engine/KTextLayout.h"
#include "represent/iRepresentShell.h"
#include "ui/KTipStyle.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"
#include "ui/WndMessage.h"

namespace {

constexpr int kMaxItems = 1000;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineBreak = 10;

// A null data means that no menu is open; the other fields count only while it is set.
struct KPopupMenuState {
    KPopupMenuData* data = nullptr;
    // The owner as given (to recognise it while it is destroyed) and held
    // weakly (to answer it only while it exists).
    KWndWindow* owner = nullptr;
    KWndRef ownerRef;
    int menuId = 0;
    // Height of the whole menu with both image borders; the record itself holds only the height of
    // one item.
    int height = 0;
};

KPopupMenuState& S() {
    static KPopupMenuState s_State;
    return s_State;
}

// Callers may write the record's fields, so the count is held to the room there is: 12 items in a
// record for 10 count as 10. The inner max keeps the clamp's bounds in order if the capacity is
// negative.
int ItemCount(const KPopupMenuData& d) { return std::clamp<int>(d.nItemCount, 0, std::max<int>(d.nCapacity, 0)); }

// An item's text length, kept within its buffer.
int TextLength(const KPopupMenuItem& item) {
    return std::clamp<int>(item.nTextLen, 0, static_cast<int>(sizeof(item.szText)));
}

// Widest line (in half-character units) and line count of a text laid out
// without wrapping.
int MeasureText(const char* text, int length, int font, int* widest) {
    *widest = 0;
    if (length <= 0) return 0;
    return TGetEncodedTextLineCount(text, length, 0, widest, font, 0, 0, 0);
}

int ImageBorderHeight(const KPopupMenuData& d) {
    return (d.uFlags & PM_F_IMAGE_BORDER) ? TipStyle().imgHeight : 0;
}

// The state is emptied before the record is freed, so nothing here points at freed memory. A
// record with PM_F_FREE_RECORD must come from the malloc family, as PopupMenu_NewData's does.
// Calling this with no menu open does no harm.
void Close() {
    KPopupMenuState& s = S();
    KPopupMenuData* data = s.data;
    s.data = nullptr;
    s.owner = nullptr;
    s.ownerRef = KWndRef();
    s.menuId = 0;
    s.height = 0;
    if (data && (data->uFlags & PM_F_FREE_RECORD)) std::free(data);
}

// Closes the menu unless it stays open, then answers the owner.  Nothing of
// the menu is touched after the answer: the owner may open another menu.
void Choose(int itemId, uint32_t notification, bool forceClose) {
    KPopupMenuState& s = S();
    if (!s.data) return;
    // The owner and the menu id are copied first because Close wipes both.
    KWndRef owner = s.ownerRef;
    const int menuId = s.menuId;
    if (forceClose || !(s.data->uFlags & PM_F_STAY_OPEN)) Close();
    if (KWndWindow* w = owner.Get()) {
        // Menu id in the high half, item id in the low half: menu 2 and item 5 give 0x00020005.
        // The masks keep a negative or large id out of the other half.
        const uint32_t value = (static_cast<uint32_t>(menuId & 0xFFFF) << 16) | static_cast<uint32_t>(itemId & 0xFFFF);
        w->WndProc(notification, WndToParam(w), static_cast<LPARAM>(value));
    }
}

// Lines, filled rectangles and frames share this one record type; kind tells the shell which of
// them the two corners describe.
void FillRect(iRepresentShell* shell, int left, int top, int right, int bottom, uint32_t color, int kind) {
    KDrawLine r{};
    r.x1 = left;
    r.y1 = top;
    r.x2 = right;
    r.y2 = bottom;
    std::memcpy(&r.color, &color, sizeof(color));
    shell->DrawBatch(1, &r, kind, 1);
}

// Lines are drawn opaque (the style's colours carry no alpha byte).
void DrawLine(iRepresentShell* shell, int x1, int y1, int x2, int y2, uint32_t color) {
    FillRect(shell, x1, y1, x2, y2, color | 0xFF000000u, DRAW_KIND_LINES);
}

// The style image tiled along a row from left to right, the last tile cut.
void DrawImageRow(iRepresentShell* shell, int left, int right, int y) {
    const KTipStyle& style = TipStyle();
    // A width of 0 would keep the loop below from advancing.
    if (style.imgWidth <= 0) return;
    KDrawImagePart part{};
    std::memcpy(part.name, style.image, sizeof(part.name));
    part.name[sizeof(part.name) - 1] = '\0';
    part.type = IMAGE_TYPE_SPRITE;
    part.alpha = 255;
    part.pos = -1;
    part.frame = style.frame;
    part.y = y;
    // With tiles 32 wide, a row from 0 to 80 gets whole tiles at 0 and 32 and one at 64 cut to 16.
    for (int x = left; x < right; x += style.imgWidth) {
        part.x = x;
        if (x + style.imgWidth <= right) {
            KDrawImage image = part;
            shell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 1);
        } else {
            part.left = 0;
            part.top = 0;
            part.right = right - x;
            part.bottom = style.imgHeight;
            shell->DrawBatch(1, &part, DRAW_KIND_IMAGE_PARTS, 1);
        }
    }
}

void DrawItemText(iRepresentShell* shell, const KPopupMenuData& d, const KPopupMenuItem& item, int left, int top,
                  uint32_t color, uint32_t border) {
    const int font = d.byFontSize;
    // The font size is a divisor below.
    if (font < 1) return;
    KRichTextParam p{};
    p.x = left + d.nTextIndent;
    p.y = top + d.byTextMargin;
    p.z = REPRESENT_SCREEN_Z;
    // One line more than fits whole: an item 26 high with font 12 allows 3.
    p.maxLines = static_cast<int16_t>(d.nItemHeight / font + 1);
    p.color = color;
    p.borderColor = border;
    const int length = TextLength(item);
    if (d.uFlags & PM_F_TWO_COLUMNS)
        DrawColumnText(item.szText, length, d.nWidth - 2 * d.nTextIndent, font, &p);
    else if (length > 0)
        shell->DrawRichText(font, &p, item.szText, length, 0);
}

class KPopupMenuHost final : public KUiPopupHost {
public:
    int HandleInput(UINT message, WPARAM wParam, LPARAM lParam) override {
        return PopupMenu_HandleInput(message, wParam, lParam);
    }
    void Paint() override { PopupMenu_Paint(); }
    void OnOwnerGone(KWndWindow* window) override { PopupMenu_OnWindowGone(window); }
};

}  // namespace

// The record and its items are one zeroed block, to be released with free. A count outside 1 to
// kMaxItems gives null here, while PopupMenu_InitData cuts a large count down.
KPopupMenuData* PopupMenu_NewData(int count) {
    if (count < 1 || count > kMaxItems) return nullptr;
    auto* data = static_cast<KPopupMenuData*>(std::calloc(1, PopupMenu_DataSize(count)));
    if (data) PopupMenu_InitData(data, count);
    return data;
}

// The memory must have room for count items, up to kMaxItems of them. Width and item height are
// left at 0, which asks PopupMenu_Popup to measure them.
int PopupMenu_InitData(KPopupMenuData* data, int count) {
    if (!data || count < 1) return 0;
    count = std::min(count, kMaxItems);
    const KTipStyle& style = TipStyle();
    data->nX = data->nY = POPUP_MENU_AT_CURSOR;
    data->nRequestedX = data->nRequestedY = POPUP_MENU_AT_CURSOR;
    data->nWidth = 0;
    // Zero means no right column; a negative value set by the caller has PopupMenu_Popup measure
    // one.
    data->nRightColumn = 0;
    data->nItemHeight = 0;
    data->nItemCount = static_cast<int16_t>(count);
    data->nCapacity = static_cast<int16_t>(count);
    data->nSelected = -1;
    // Replaces all flags, so PM_F_FREE_RECORD and the others have to be set after this call.
    data->uFlags = style.borderLineColor ? PM_F_BORDER_LINES : 0;
    data->byFontSize = 12;
    data->byTextMargin = 1;
    data->nTextIndent = POPUP_MENU_STYLE_INDENT;
    data->uBorderLineColor = style.borderLineColor;
    data->uSelItemBgColor = style.selItemBgColor;
    data->uTextColor = style.textColor;
    data->uTextBorderColor = style.textBorderColor;
    data->uSelTextColor = style.selTextColor;
    data->uSelTextBorderColor = style.selTextBorderColor;
    KPopupMenuItem* items = data->Items();
    for (int i = 0; i < count; ++i) {
        std::memset(&items[i], 0, sizeof(items[i]));
        items[i].uTextColor = style.textColor;
        items[i].uBgColor = style.itemBgColor;
        items[i].nItemId = static_cast<int16_t>(i);
    }
    return 1;
}

// Measured values are stored in the record and count as given when it is popped up again. A caller
// who changes the texts must therefore reset the width and item height to 0 to have them measured
// anew, and set nX again to return to the cursor.
void PopupMenu_Popup(KPopupMenuData* data, KWndWindow* owner, int menuId, int placement) {
    KPopupMenuState& s = S();
    // Popping the open record up again must not free it on the way.
    if (data && data == s.data) s.data = nullptr;
    // A menu that was open is dropped without a message to its owner.
    Close();
    if (!data) return;
    const int count = ItemCount(*data);
    if (count < 1) {
        // An empty menu does not open, yet a record given away is still freed, so the caller must
        // not use it after this call either way.
        if (data->uFlags & PM_F_FREE_RECORD) std::free(data);
        return;
    }
    data->nItemCount = static_cast<int16_t>(count);
    s.data = data;
    s.owner = owner;
    s.ownerRef = KWndRef(owner);
    s.menuId = menuId;

    const KTipStyle& style = TipStyle();
    // Dropping the flag here keeps the height, the hit test and the painting in agreement when the
    // style has no usable image.
    if (!style.image[0] || style.imgWidth <= 0) data->uFlags &= ~PM_F_IMAGE_BORDER;
    if (data->nTextIndent == POPUP_MENU_STYLE_INDENT) data->nTextIndent = style.indent;
    const bool twoColumns = (data->uFlags & PM_F_TWO_COLUMNS) != 0;
    const bool borderLines = (data->uFlags & PM_F_BORDER_LINES) != 0;
    const int font = data->byFontSize;

    int widest = 0, widestRight = 0, mostLines = 0;
    const KPopupMenuItem* items = data->Items();
    for (int i = 0; i < count; ++i) {
        const int length = TextLength(items[i]);
        int width = 0;
        mostLines = std::max(mostLines, MeasureText(items[i].szText, length, font, &width));
        widest = std::max(widest, width);
        if (twoColumns && data->nRightColumn < 0) {
            // What follows an item's first tab is its right column.
            const int tab = TFindSpecialCtrlInEncodedText(items[i].szText, length, 0, kTab);
            if (tab >= 0) {
                MeasureText(items[i].szText + tab + 1, length - tab - 1, font, &width);
                widestRight = std::max(widestRight, width);
            }
        }
    }
    int rightColumn = data->nRightColumn;
    // Widths are counted in half characters: 6 units in font 12 make 36 pixels.
    if (rightColumn < 0) rightColumn = twoColumns ? font * widestRight / 2 : 0;
    data->nRightColumn = static_cast<int16_t>(std::min(rightColumn, WND_MAX_SIDE));

    if (data->nWidth == 0) {
        // With font 12, a widest line of 10 units and an indent of 4, two columns give 12 * 13 / 2
        // + 8 = 86. A single column gives 60 + 8 plus the right column's width.
        const int width = twoColumns ? font * (widest + 3) / 2 + data->nTextIndent * 2
                                     : font * widest / 2 + data->nTextIndent * 2 + data->nRightColumn;
        data->nWidth = static_cast<int16_t>(std::clamp(width, 0, WND_MAX_SIDE));
    }
    if (data->nItemHeight <= 0) {
        // One line of font 12 with margin 1 and border lines makes 12 + 2 + 1 = 15.
        const int height = font * mostLines + data->byTextMargin * 2 + (borderLines ? 1 : 0);
        // The lower bound of 1 matters because PopupMenu_OnMouse divides by the item height.
        data->nItemHeight = static_cast<int16_t>(std::clamp(height, 1, WND_MAX_SIDE));
    }
    if (data->nSelected >= count || data->nSelected < -1) data->nSelected = -1;

    // Each item's height includes one border line, and the last of these falls just below the
    // menu: 5 items of 15 make 74, not 75.
    int height = count * data->nItemHeight - (borderLines ? 1 : 0);
    if (data->uFlags & PM_F_IMAGE_BORDER) height += 2 * style.imgHeight;
    s.height = std::max(height, 0);

    // nX alone decides; when it asks for the cursor, nY is not used.
    const bool atCursor = data->nX == POPUP_MENU_AT_CURSOR;
    // Saved first, because nX and nY are overwritten with the final position below.
    data->nRequestedX = data->nX;
    data->nRequestedY = data->nY;
    int x = atCursor ? 0 : data->nX + data->nWidth / 2;
    int y = atCursor ? 0 : data->nY;
    ClampPopupPosition(&x, &y, data->nWidth, std::min(s.height, WND_MAX_SIDE), !atCursor, true, -1, -1,
                       placement != 0);
    data->nX = static_cast<int16_t>(std::clamp(x, -WND_MAX_SIDE, WND_MAX_SIDE));
    data->nY = static_cast<int16_t>(std::clamp(y, -WND_MAX_SIDE, WND_MAX_SIDE));
}

void PopupMenu_Cancel() { Close(); }

void PopupMenu_OnWindowGone(KWndWindow* window) {
    // Compared with the plain pointer, which is not dereferenced, so this works while the window
    // is being destroyed. No answer is sent.
    if (window && S().data && S().owner == window) Close();
}

// Returns 1 when the menu used the message and 0 when it should go on to others. After a choice or
// a click the menu may be closed and its record freed, so nothing of it is read past those calls.
int PopupMenu_HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
    KPopupMenuState& s = S();
    if (!s.data) return 0;
    if (message == WM_KEYDOWN) {
        const int selected = s.data->nSelected;
        const int count = ItemCount(*s.data);
        switch (wParam) {
            case VK_RETURN:
                // Enter without a selected item is left to others.
                if (selected < 0) return 0;
                PopupMenu_SelectItem(selected, true);
                return 1;
            case VK_ESCAPE: Close(); return 1;
            case VK_UP:
                // The selection does not wrap: Up on the first item, like Down on the last, is
                // passed on.
                if (selected <= 0) return 0;
                PopupMenu_SelectItem(selected - 1, false);
                return 1;
            case VK_DOWN:
                if (selected >= count - 1) return 0;
                // With nothing selected, Down starts at the first item.
                PopupMenu_SelectItem(selected < 0 ? 0 : selected + 1, false);
                return 1;
            default: return 0;
        }
    }
    // The other mouse messages in this range are reported as handled too, though only moves and
    // left presses have an effect.
    if ((message >= WM_MOUSEMOVE && message <= 525) || message == WM_MOUSEHOVER) {
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)
            PopupMenu_OnMouse(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), message == WM_LBUTTONDOWN);
        return 1;
    }
    return 0;
}

bool PopupMenu_SelectItem(int index, bool choose) {
    KPopupMenuData* d = S().data;
    if (!d || index < 0 || index >= ItemCount(*d)) return false;
    d->nSelected = static_cast<int16_t>(index);
    // The id is read as unsigned, so -1 is sent as 65535. The record may be gone once Choose
    // returns.
    if (choose) Choose(static_cast<uint16_t>(d->Items()[index].nItemId), WND_NOTIFY_MENU_SELECT, false);
    return true;
}

void PopupMenu_OnMouse(int x, int y, bool click) {
    KPopupMenuState& s = S();
    KPopupMenuData* d = s.data;
    if (!d) return;
    int selected = -1;
    uint32_t notification = WND_NOTIFY_MENU_SELECT;
    // The right and bottom edges are outside: a menu at x 100 with width 86 covers 100 to 185.
    const bool inside = x >= d->nX && x < d->nX + d->nWidth && y >= d->nY && y < d->nY + s.height;
    if (inside) {
        // Taking off the top image row makes the items start at nY: with nY 100, a border of 8 and
        // items of 15, y 125 becomes 117 and 17 / 15 selects item 1. In the border, y 103 becomes
        // 95 and selects nothing.
        const int itemY = y - ImageBorderHeight(*d);
        if (itemY >= d->nY) {
            selected = (itemY - d->nY) / d->nItemHeight;
            // The bottom image row gives an index past the last item.
            if (selected >= ItemCount(*d)) selected = -1;
        }
        // The strip at the right edge answers with its own notification: at x 100 with width 90
        // and a right column of 20 it begins at 170.
        if (d->nRightColumn > 0 && x >= d->nX + d->nWidth - d->nRightColumn)
            notification = WND_NOTIFY_MENU_SELECT_RIGHT;
    }
    // A plain move also lands here, so leaving the items clears the selection.
    d->nSelected = static_cast<int16_t>(selected);
    if (!click) return;
    // A click on an image border or outside the menu still answers the owner, with the id that
    // stands for no item.
    const int itemId = selected >= 0 ? static_cast<uint16_t>(d->Items()[selected].nItemId) : POPUP_MENU_NO_ITEM;
    // A click outside the menu always closes it, so that a menu that stays
    // open after a choice can still be dismissed with the mouse.
    Choose(itemId, notification, !inside);
}

void PopupMenu_Paint() {
    KPopupMenuState& s = S();
    const KPopupMenuData* d = s.data;
    iRepresentShell* shell = UiRepresent();
    if (!d || !shell) return;
    const KTipStyle& style = TipStyle();
    const int count = ItemCount(*d);
    const int left = d->nX, top = d->nY, right = left + d->nWidth, bottom = top + s.height;
    const bool borderLines = (d->uFlags & PM_F_BORDER_LINES) != 0;
    int itemsTop = top;
    if (d->uFlags & PM_F_IMAGE_BORDER) {
        DrawImageRow(shell, left, right, top);
        DrawImageRow(shell, left, right, bottom - style.imgHeight);
        itemsTop += style.imgHeight;
    }
    if (d->uBorderLineColor) {
        // The side lines stand one pixel outside the item area, which the hit test does not count
        // as part of the menu.
        DrawLine(shell, left - 1, top, left - 1, bottom, d->uBorderLineColor);
        DrawLine(shell, right, top, right, bottom, d->uBorderLineColor);
    }
    const KPopupMenuItem* items = d->Items();
    for (int i = 0; i < count; ++i) {
        const int itemTop = itemsTop + i * d->nItemHeight;
        if (borderLines) DrawLine(shell, left - 1, itemTop - 1, right, itemTop - 1, d->uBorderLineColor);
        // The selected item is painted after the loop, since its box may be enlarged and its
        // neighbours would cover the overlap.
        if (i == d->nSelected) continue;
        FillRect(shell, left, itemTop, right, itemTop + d->nItemHeight, items[i].uBgColor, DRAW_KIND_ALPHA_RECTS);
        // The record's text colour works only as a switch here, 0 hiding all texts; the colour
        // drawn is the item's own.
        if (d->uTextColor) DrawItemText(shell, *d, items[i], left, itemTop, items[i].uTextColor, d->uTextBorderColor);
    }
    if (borderLines && count > 0) {
        const int itemsBottom = itemsTop + count * d->nItemHeight;
        DrawLine(shell, left - 1, itemsBottom - 1, right, itemsBottom - 1, d->uBorderLineColor);
    }
    if (d->nSelected >= 0 && d->nSelected < count) {
        const KPopupMenuItem& item = items[d->nSelected];
        const int itemTop = itemsTop + d->nSelected * d->nItemHeight;
        int l = left, t = itemTop, r = right, b = itemTop + d->nItemHeight;
        if (d->uFlags & PM_F_LARGE_SELECTION) {
            l -= 4;
            t -= 4;
            r += 4;
            // With border lines the item's last pixel row is already the line, so one pixel less
            // is added: an item 15 high at 100 gets a box from 96 to 118.
            b += borderLines ? 3 : 4;
        }
        FillRect(shell, l, t, r, b, d->uSelItemBgColor ? d->uSelItemBgColor : item.uBgColor, DRAW_KIND_ALPHA_RECTS);
        if (d->uTextColor) {
            // Without a selection text colour the item keeps its own colour and the normal text
            // border.
            if (d->uSelTextColor)
                DrawItemText(shell, *d, item, left, itemTop, d->uSelTextColor, d->uSelTextBorderColor);
            else
                DrawItemText(shell, *d, item, left, itemTop, item.uTextColor, d->uTextBorderColor);
        }
        if (d->uBorderLineColor) FillRect(shell, l, t, r, b, d->uBorderLineColor, DRAW_KIND_FRAME_RECTS);
    }
}

const KPopupMenuData* PopupMenu_Current() { return S().data; }
// May be null while a menu is open, if the owner is gone or none was given.
KWndWindow* PopupMenu_Owner() { return S().data ? S().ownerRef.Get() : nullptr; }
int PopupMenu_MenuId() { return S().data ? S().menuId : 0; }
int PopupMenu_Height() { return S().data ? S().height : 0; }

// Draws line by line, the part before the first tab at the left and the rest flush right within
// columnWidth. Returns the number of lines gone through, empty ones included; a break at the very
// end adds none.
int DrawColumnText(const char* text, int length, int columnWidth, int fontSize, KRichTextParam* param) {
    iRepresentShell* shell = UiRepresent();
    if (!text || length < 0 || !shell || fontSize < 1 || !param) return 0;
    const int32_t startY = param->y;
    const int32_t startX = param->x;
    // A limit of 0 or less means practically no limit.
    const int maxLines = param->maxLines > 0 ? param->maxLines : 0x7FFF;
    int drawn = 0;
    for (int start = 0; start < length && drawn < maxLines;) {
        int end = TFindSpecialCtrlInEncodedText(text, length, start, kLineBreak);
        if (end < 0) end = length;
        // The search stops at the line's end, so a tab from a later line is not taken for this
        // one.
        const int tab = TFindSpecialCtrlInEncodedText(text, end, start, kTab);
        const int leftEnd = tab >= 0 ? tab : end;
        KRichTextParam p = *param;
        p.skipLines = 0;
        p.maxLines = 1;
        if (leftEnd > start) {
            p.x = startX;
            shell->DrawRichText(fontSize, &p, text + start, leftEnd - start, 0);
        }
        if (tab >= 0 && end > tab + 1) {
            int units = 0;
            MeasureText(text + tab + 1, end - tab - 1, fontSize, &units);
            // Right-aligned by measured width: from x 10 with a column of 100, 6 units in font 12
            // start at 110 - 36 = 74.
            p.x = startX + columnWidth - fontSize * units / 2;
            shell->DrawRichText(fontSize, &p, text + tab + 1, end - tab - 1, 0);
        }
        ++drawn;
        // Lines are one pixel further apart than the font size: font 12 from y 20 gives 20, 33 and
        // 46.
        param->y += fontSize + 1;
        start = end + 1;
    }
    // The caller gets its parameter back with the y it passed in.
    param->y = startY;
    return drawn;
}

KUiPopupHost* PopupMenu_Host() {
    static KPopupMenuHost s_Host;
    return &s_Host;
}
