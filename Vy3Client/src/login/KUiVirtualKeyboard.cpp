/*
 * Draws an on-screen keyboard and sends the characters clicked on it to a target edit field. The
 * keys are not child windows: each has a position, positions map to grid cells, and painting and
 * mouse handling share that mapping. The layout is arranged from random numbers on every opening
 * and whenever the key for it is pressed. Mouse messages set the pressed and hovered keys, a
 * release calls Act, and Act switches shift, rearranges or calls SendChar. The target is held
 * through a reference that is checked before use.
 */
#include "login/KUiVirtualKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/KIniFile.h"
#include "platform/TextEncoding.h"
#include "ui/UiServices.h"
#include "ui/KWndEdit.h"
#include "ui/KWndRoot.h"

namespace {

// Both symbol tables pair by index, and the index also names the key's image, so neither may be
// reordered alone.
const char kSymbolsLower[11] = {'`', '-', '=', '[', ']', '\\', ';', '\'', ',', '.', '/'};
const char kSymbolsUpper[11] = {'~', '_', '+', '{', '}', '|', ':', '"', '<', '>', '?'};
const char kDigitsUpper[10] = {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')'};

}  // namespace

// Fills in one number or character by hand, so text from the scheme is never used as a printf
// format. "k%d" with 97 gives "k97" and "k%c" gives "ka"; a second conversion is copied unchanged.
// Output that does not fit is cut and still terminated.
void FormatKeyImageName(char* out, size_t size, const char* format, int value) {
    if (!out || !size) return;
    size_t o = 0;
    bool used = false;
    auto put = [&](char c) {
        if (o + 1 < size) out[o++] = c;
    };
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (*p == '%' && !used && p[1] == 'c') {
            put(static_cast<char>(value));
            used = true;
            ++p;
        } else if (*p == '%' && !used && (p[1] == 'd' || p[1] == 'i' || p[1] == 'u')) {
            char num[16];
            std::snprintf(num, sizeof(num), "%d", value);
            for (const char* c = num; *c; ++c) put(*c);
            used = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[o] = 0;
}

// Indices 3 to 12 are digits, 13 to 38 letters and 39 to 49 symbols; OnSchemeLoaded relies on the
// same ranges. Each key starts at the position of its index.
KUiVirtualKeyboard::KUiVirtualKeyboard() {
    for (int i = 0; i < 11; ++i) m_SymbolOffsets[i] = i;
    m_Keys[KEY_SHIFT].lower = m_Keys[KEY_SHIFT].upper = CHAR_SHIFT;
    m_Keys[KEY_BACK].lower = m_Keys[KEY_BACK].upper = CHAR_BACK;
    m_Keys[KEY_RANGE].lower = m_Keys[KEY_RANGE].upper = CHAR_RANGE;
    for (int d = 0; d < 10; ++d) {
        Key& k = m_Keys[3 + d];
        k.lower = static_cast<char>(d == 9 ? '0' : '1' + d);
        k.upper = kDigitsUpper[d];
    }
    for (int l = 0; l < 26; ++l) {
        m_Keys[13 + l].lower = static_cast<char>('a' + l);
        m_Keys[13 + l].upper = static_cast<char>('A' + l);
    }
    for (int j = 0; j < 11; ++j) {
        m_Keys[39 + j].lower = kSymbolsLower[j];
        m_Keys[39 + j].upper = kSymbolsUpper[j];
    }
    for (Key& k : m_Keys) InitImageDrawParam(k.image);
    for (int i = 0; i < KEY_COUNT; ++i) m_Keys[i].position = i;
}

KUiVirtualKeyboard::~KUiVirtualKeyboard() = default;

const KUiControlTable<KUiVirtualKeyboard> KUiVirtualKeyboard::kControls = {};

UI_DEFINE_WINDOW(KUiVirtualKeyboard)

void KUiVirtualKeyboard::SetTarget(KWndEdit* edit) { m_Target = KWndRef(edit); }

void KUiVirtualKeyboard::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "FrameFly", 0, &m_nFrameFly);
    m_nFrameFly = std::clamp(m_nFrameFly, 0, WND_MAX_SIDE);
    ini.GetInteger("Key", "KeyWidth", 0, &m_nKeyWidth);
    ini.GetInteger("Key", "KeyHeight", 0, &m_nKeyHeight);
    m_nKeyWidth = std::clamp(m_nKeyWidth, 0, WND_MAX_SIDE);
    m_nKeyHeight = std::clamp(m_nKeyHeight, 0, WND_MAX_SIDE);
    char shift[128] = {}, back[128] = {}, range[128] = {}, num[128] = {}, letter[128] = {}, symbol[128] = {};
    ini.GetString("Key", "KeyShift", "", shift, sizeof(shift));
    ini.GetString("Key", "KeyBack", "", back, sizeof(back));
    ini.GetString("Key", "KeyRange", "", range, sizeof(range));
    ini.GetString("Key", "KeyNumFormat", "", num, sizeof(num));
    ini.GetString("Key", "KeyLetterFormat", "", letter, sizeof(letter));
    ini.GetString("Key", "KeyCharFormat", "", symbol, sizeof(symbol));
    // A name longer than the image's field would name another file: none.
    auto setName = [](Key& k, const char* name) {
        const int n = std::snprintf(k.image.name, sizeof(k.image.name), "%s", name);
        if (n < 0 || n >= static_cast<int>(sizeof(k.image.name))) k.image.name[0] = '\0';
    };
    setName(m_Keys[KEY_SHIFT], shift);
    setName(m_Keys[KEY_BACK], back);
    setName(m_Keys[KEY_RANGE], range);
    char name[160];
    // Digits and letters name their image by character, symbols by table index: the minus key,
    // index 40, uses 1. A character such as the slash would not do in a file name. Shift changes
    // no image name.
    for (int i = 3; i < KEY_COUNT; ++i) {
        Key& k = m_Keys[i];
        if (i < 13) FormatKeyImageName(name, sizeof(name), num, k.lower);
        else if (i < 39) FormatKeyImageName(name, sizeof(name), letter, k.lower);
        else FormatKeyImageName(name, sizeof(name), symbol, i - 39);
        setName(k, name);
    }
    for (Key& k : m_Keys) {
        k.image.type = IMAGE_TYPE_SPRITE;
        k.image.frame = 0;
    }
}

void KUiVirtualKeyboard::Reset() {
    m_bShift = false;
    m_nPressed = -1;
    m_nHover = -1;
}

void KUiVirtualKeyboard::Arrange() {
    std::random_device device;
    const int a = static_cast<int>(device() & 0x7FFF);
    Arrange(a, device);
}

void KUiVirtualKeyboard::OnOpened() {
    Reset();
    Arrange();
}

// Division drops the remainder, so a strip at the right may belong to no cell. Margins wider than
// the window give 0, which KeyFromPoint must reject before dividing.
int KUiVirtualKeyboard::GetCellWidth() const { return std::max(0, (m_Width - 2 * m_nFrameFly) / COLUMNS); }

int KUiVirtualKeyboard::GetCellHeight() const { return std::max(0, (m_Height - 2 * m_nFrameFly) / ROWS); }

// Shift and backspace take two cells each, and backspace must follow shift directly. With shift at
// position 5 it covers cells 5 and 6, backspace at 6 covers 7 and 8, and position 7 lands in cell
// 9.
int KUiVirtualKeyboard::CellOfKey(int key) const {
    if (key < 0 || key >= KEY_COUNT) return -1;
    const int s = m_Keys[KEY_SHIFT].position;
    const int p = m_Keys[key].position;
    if (p <= s) return p;
    if (p == s + 1) return p + 1;  // the backspace key's first cell
    return p + 2;
}

// The reverse of CellOfKey. The two wide keys are answered first because CellOfKey gives just
// their first cell.
int KUiVirtualKeyboard::KeyOfCell(int cell) const {
    if (cell < 0 || cell >= COLUMNS * ROWS) return -1;
    const int s = m_Keys[KEY_SHIFT].position;
    if (cell == s || cell == s + 1) return KEY_SHIFT;
    if (cell == s + 2 || cell == s + 3) return KEY_BACK;
    for (int k = 0; k < KEY_COUNT; ++k)
        if (k != KEY_SHIFT && k != KEY_BACK && CellOfKey(k) == cell) return k;
    return -1;
}

int KUiVirtualKeyboard::KeyFromPoint(int x, int y) const {
    const int cw = GetCellWidth(), ch = GetCellHeight();
    if (cw <= 0 || ch <= 0) return -1;
    const int dx = x - m_nAbsoluteLeft - m_nFrameFly;
    const int dy = y - m_nAbsoluteTop - m_nFrameFly;
    // Checked before dividing, since -3 / 20 is 0 and a point in the margin would hit the first
    // column.
    if (dx < 0 || dy < 0) return -1;
    const int column = dx / cw, row = dy / ch;
    // Without the column check, a point in the leftover strip would count as the first cell of the
    // next row.
    if (column >= COLUMNS || row >= ROWS) return -1;
    return KeyOfCell(row * COLUMNS + column);
}

// Frame 0 is the key at rest, 1 pressed or shift switched on, 2 under the mouse.
void KUiVirtualKeyboard::SetKeyFrame(int key, int frame) {
    if (key >= 0 && key < KEY_COUNT) m_Keys[key].image.frame = static_cast<int16_t>(frame);
}

void KUiVirtualKeyboard::PaintWindow() {
    KWndShowAnimate::PaintWindow();
    const int cw = GetCellWidth(), ch = GetCellHeight();
    // Centres the key in its cell: a cell 40 wide with a key of 30 gives 5, and a key wider than
    // the cell gives 0.
    const int offset = std::max(0, (cw - m_nKeyWidth) / 2);
    for (int k = 0; k < KEY_COUNT; ++k) {
        const int cell = CellOfKey(k);
        if (cell < 0) continue;
        KDrawImage img = m_Keys[k].image;
        // Rows are spaced by the cell height, the same measure the mouse uses.
        img.x = m_nFrameFly + offset + (cell % COLUMNS) * cw;
        img.y = m_nFrameFly + offset + (cell / COLUMNS) * ch;
        DrawImage(img, 1);
    }
}

void KUiVirtualKeyboard::SendChar(uint32_t ch) {
    KWndWindow* edit = m_Target.Get();
    if (!edit) return;
    // Moving the focus or handling the character may destroy either window, so both are checked
    // again through references. The focus comes back here afterwards.
    KWndRef target(edit);
    KWndRef self(this);
    WndRoot_SetFocus(edit, 0);
    if (KWndWindow* t = target.Get()) t->WndProc(WM_CHAR, ch, 0);
    if (self) WndRoot_SetFocus(this, 0);
}

void KUiVirtualKeyboard::Act(int key) {
    if (key < 0 || key >= KEY_COUNT) return;
    const char c = m_bShift ? m_Keys[key].upper : m_Keys[key].lower;
    if (c == CHAR_SHIFT) {
        // Shift stays on until it is pressed again.
        m_bShift = !m_bShift;
        SetKeyFrame(KEY_SHIFT, m_bShift ? 1 : 0);
    } else if (c == CHAR_RANGE) {
        Arrange();
    } else {
        SendChar(static_cast<uint8_t>(c));
    }
}

void KUiVirtualKeyboard::CancelTip() {
    KUiTipHost* tip = g_UiServices.tip;
    if (tip && tip->IsOwner(this)) tip->Cancel();
}

int KUiVirtualKeyboard::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
    switch (uMsg) {
        case WM_MOUSEHOVER:
            if (KeyFromPoint(x, y) == KEY_RANGE) {
                if (KUiTipHost* tip = g_UiServices.tip) {
                    // "Lay the keys out anew".
                    static const std::string text =
                        plat::Utf8ToGame("S\u1eafp x\u1ebfp l\u1ea1i b\u00e0n ph\u00edm", plat::CodePage::Tcvn3);
                    tip->ShowText(this, x, y, text.c_str(), static_cast<int>(text.size()), 0xFFFFFF);
                }
            } else {
                CancelTip();
            }
            return 1;
        case WM_MOUSEMOVE: {
            if (m_nPressed >= 0) return 1;
            const int key = KeyFromPoint(x, y);
            if (key >= 0 && key != KEY_RANGE) CancelTip();
            if (key != m_nHover) {
                if (m_nHover >= 0) SetKeyFrame(m_nHover, m_nHover == KEY_SHIFT && m_bShift ? 1 : 0);
                if (key >= 0) SetKeyFrame(key, key == KEY_SHIFT && m_bShift ? 1 : 2);
                m_nHover = key;
            }
            return 1;
        }
        case WM_LBUTTONDOWN: {
            const int key = KeyFromPoint(x, y);
            if (key >= 0) {
                SetKeyFrame(key, 1);
                m_nPressed = key;
            }
            return 1;
        }
        case WM_LBUTTONUP: {
            const int pressed = m_nPressed;
            // The key pressed is the one that acts, even if the release is over another key; a
            // release off the keys cancels it.
            if (pressed >= 0 && KeyFromPoint(x, y) >= 0) {
                SetKeyFrame(pressed, 2);
                m_nPressed = -1;
                // Called last: Act may set the shift frame over the one set above, and no member
                // is used after it returns.
                Act(pressed);
            } else if (pressed >= 0) {
                SetKeyFrame(pressed, 0);
                m_nPressed = -1;
            }
            return 1;
        }
        case WND_MSG_MOUSE_LEAVE:
            if (m_nPressed >= 0) SetKeyFrame(m_nPressed, m_nPressed == KEY_SHIFT && m_bShift ? 1 : 0);
            if (m_nHover >= 0 && m_nHover != m_nPressed)
                SetKeyFrame(m_nHover, m_nHover == KEY_SHIFT && m_bShift ? 1 : 0);
            m_nPressed = -1;
            m_nHover = -1;
            CancelTip();
            return 1;
        case WM_CHAR:
            // Typed characters arrive here because SendChar returns the focus to this window, so
            // they are passed on too.
            SendChar(static_cast<uint32_t>(uParam));
            return 1;
        default:
            break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
