/*
 * Runs the interface without a real screen, mouse or clock. The harness swaps its own shell and
 * system into the global services, lays out windows from scheme text and remembers them by section
 * name. Input helpers turn a name into the window's centre and send the messages a real mouse or
 * keyboard would cause. Drawing calls then end up as records in the shell, and probe windows log
 * the messages they receive. Destroying the harness closes windows, resets the root and puts the
 * former services back, in that order.
 */
#include "support/ui_harness.h"

#include <cstdio>
#include <cstring>

#include "engine/KColors.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "ui/KWndButton.h"
#include "ui/UiClock.h"
#include "ui/WndMessage.h"
#include "ui/KChatLinks.h"
#include "windows/KUiTipWindows.h"
#include "windows/chat/KChatLinkWorld.h"

// --- shell -------------------------------------------------------------------------

void UiRecordingShell::DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color,
                                     int lineWidth, int z, uint32_t borderColor) {
    RecordingRepresentShell::DrawPlainText(fontId, text, length, x, y, color, lineWidth, z, borderColor);
    Text t;
    t.font = fontId;
    t.x = x;
    t.y = y;
    t.color = color;
    t.borderColor = borderColor;
    t.lineWidth = lineWidth;
    t.z = z;
    // A length of 0 or less means zero-terminated text here, and a null text is recorded as empty.
    t.text = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text ? text : "");
    texts.push_back(std::move(t));
}

int UiRecordingShell::DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) {
    RecordingRepresentShell::DrawRichText(fontId, param, text, length, lineWidth);
    Text t;
    t.rich = true;
    t.font = fontId;
    // Without a parameter block the record keeps its default position and colours.
    if (param) {
        t.x = param->x;
        t.y = param->y;
        t.z = param->z;
        t.color = param->color;
        t.borderColor = param->borderColor;
        t.maxLines = param->maxLines;
        t.skipLines = param->skipLines;
    }
    t.lineWidth = lineWidth;
    // Unlike plain text, a length of 0 or less is recorded as empty and the text is not read up to
    // its terminator.
    t.text = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
    texts.push_back(std::move(t));
    return 1;
}

int UiRecordingShell::GetPixelAlpha(const char* name, int frame, int x, int y, int type) {
    RecordingRepresentShell::GetPixelAlpha(name, frame, x, y, type);
    // Without a pixelAlpha callback each pixel answers 255, fully opaque; a test sets the callback
    // to give an image transparent places.
    return pixelAlpha ? pixelAlpha(name ? name : "", frame, x, y) : 255;
}

void UiRecordingShell::AddImage(const std::string& name, int width, int height, int frames, int interval) {
    // The sizes are narrowed to 16 bits, so they must stay within 32767. Adding a name again
    // replaces its entry.
    KImageInfo info{};
    info.width = static_cast<int16_t>(width);
    info.height = static_cast<int16_t>(height);
    info.frames = static_cast<int16_t>(frames);
    info.interval = static_cast<int16_t>(interval);
    images[name] = info;
}

std::vector<KDrawImagePart> UiRecordingShell::ImageParts() const {
    std::vector<KDrawImagePart> out;
    // Joins the parts of the separate batches into one list in drawing order, leaving out batches
    // of other kinds.
    for (const Batch& b : batches)
        if (b.kind == DRAW_KIND_IMAGE_PARTS)
            for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImagePart>(i));
    return out;
}

// --- messages ----------------------------------------------------------------------

std::string UiMessageName(uint32_t msg) {
    switch (msg) {
// Each entry becomes a case that returns the constant's own spelling. Two constants of equal value
// would be duplicate cases and fail to compile; a number not listed is printed in decimal.
#define N(x) \
    case x: return #x;
        N(WND_NOTIFY_RESULT) N(WND_MSG_MOUSE_ENTER) N(WND_MSG_MOUSE_LEAVE) N(WND_MSG_CHILD_MOUSE_ENTER)
        N(WND_MSG_CHILD_MOUSE_LEAVE) N(WND_MSG_SET_FOCUS) N(WND_MSG_KILL_FOCUS) N(WND_MSG_CAPTURE_LOST)
        N(WND_NOTIFY_RCLICK) N(WND_NOTIFY_MOVED) N(WND_NOTIFY_MOUSE_ENTER) N(WND_NOTIFY_MOUSE_LEAVE)
        N(WND_MSG_PARENT_MOVED) N(WND_NOTIFY_CAPTURE_LOST) N(WND_NOTIFY_CLICK) N(WND_NOTIFY_BUTTON_DOWN)
        N(WND_NOTIFY_BUTTON_RCLICK) N(WND_NOTIFY_BUTTON_HELD) N(WND_NOTIFY_BUTTON_OVER) N(WND_NOTIFY_BUTTON_DBLCLK)
        N(WND_NOTIFY_RDBLCLK) N(WND_NOTIFY_EDIT_CHANGE) N(WND_NOTIFY_EDIT_KEY) N(WND_NOTIFY_ANIM_LOOP)
        N(WND_NOTIFY_ANIM_END) N(WND_MSG_ESCAPE) N(WND_MSG_ENTER) N(WND_MSG_SHOWN) N(WND_MSG_HIDDEN)
        N(WM_MOUSEMOVE) N(WM_LBUTTONDOWN) N(WM_LBUTTONUP) N(WM_LBUTTONDBLCLK) N(WM_RBUTTONDOWN) N(WM_RBUTTONUP)
        N(WM_MOUSEWHEEL) N(WM_MOUSEHOVER) N(WM_KEYDOWN) N(WM_KEYUP) N(WM_CHAR) N(WM_IME_CHAR)
#undef N
    default: return std::to_string(msg);
    }
}

std::vector<std::string> UiMessageLog::Lines(std::initializer_list<uint32_t> only) const {
    std::vector<std::string> out;
    for (const UiMessage& m : entries) {
        // An empty filter keeps each message.
        bool keep = only.size() == 0;
        for (uint32_t o : only) keep = keep || o == m.msg;
        if (keep) out.push_back(m.window + ":" + UiMessageName(m.msg));
    }
    return out;
}

int UiMessageLog::Count(const std::string& window, uint32_t msg) const {
    int n = 0;
    for (const UiMessage& m : entries) n += (m.window == window && m.msg == msg) ? 1 : 0;
    return n;
}

const UiMessage* UiMessageLog::Last(const std::string& window, uint32_t msg) const {
    // Searches from the newest entry back. The result points into the log itself, so it should be
    // used before further messages are added.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->window == window && it->msg == msg) return &*it;
    return nullptr;
}

int UiProbe::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Logged before it is handled, so a message stands ahead of those its handling causes.
    log_.Add({name_, uMsg, uParam, nParam});
    // A handler replaces the default processing completely; it must call KWndWindow::WndProc
    // itself where that is still wanted.
    if (handler) return handler(uMsg, uParam, nParam);
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

// --- harness -----------------------------------------------------------------------

UiHarness::UiHarness() {
    // The whole structure is saved by value and then reset to defaults, so services a former test
    // installed do not show through.
    saved_ = g_UiServices;
    g_UiServices = KUiServices();
    g_UiServices.represent = &shell;
    g_UiServices.system = &system;
    // As at the program's start-up: object cells ask the world library.
    g_UiServices.objects = WorldObjectSource();
    SetChatLinkHost(WorldChatLinkHost());
    g_SetDefaultColorTable();
    // The root's state is global and outlives a test, so its settings are given explicitly here:
    // an 800 by 600 screen with a visible cursor at 0, 0.
    WndRoot_Reset();
    WndRoot_SetScreenSize(800, 600);
    UiAllowPartialSchemes(true);
    WndRoot_EnableBackgroundInput(false);
    WndRoot_ShowBackgroundWindow(false);
    WndRoot_SetDebugOutline(false);
    WndRoot_SetCursorShape(0);
    WndRoot_ShowCursor(true);
    WndRoot_SetCursorPos(0, 0);
    // Comes after the system service is installed, because the interface clock takes its time from
    // there.
    UiUpdateCurrentTime();
}

UiHarness::~UiHarness() {
    // The registered closers run first, while the root and the harness services still work.
    // Restoring the services earlier would leave the closing windows with the former ones.
    for (const auto& close : closers_) close();
    WndRoot_Reset();
    UiAllowPartialSchemes(false);
    g_UiServices = saved_;
}

bool UiHarness::Layout(const std::string& gameName, const std::string& iniText,
                       std::initializer_list<std::pair<KWndWindow*, const char*>> windows) {
    game.Write(gameName, iniText);
    // Opened under the name just written. If that fails, no window is initialised and no name is
    // registered.
    IIniFile* ini = g_OpenIniFile(gameName.c_str());
    if (!ini) return false;
    bool ok = true;
    for (const auto& [window, section] : windows) {
        if (!window) continue;
        // Init stands before ok, so short-circuiting cannot skip it: one failure makes the result
        // false but the remaining windows are still laid out.
        ok = window->Init(ini, section) && ok;
        // A window is registered even if its Init failed, and a section used twice finds the later
        // window.
        if (section) names_[section] = window;
    }
    ini->Release();
    return ok;
}

bool UiHarness::Layout(const std::string& iniText, std::initializer_list<std::pair<KWndWindow*, const char*>> windows) {
    char name[64];
    // The counter gives each unnamed layout its own file, so a second layout in a test does not
    // overwrite the first.
    std::snprintf(name, sizeof(name), "\\ui\\harness\\layout%d.ini", ++fileNumber_);
    return Layout(name, iniText, windows);
}

KWndWindow* UiHarness::Find(const std::string& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

std::pair<int, int> UiHarness::Centre(const std::string& name) const {
    KWndWindow* w = Find(name);
    // An unknown name yields a point far outside the screen, so a misspelt section shows up as
    // input without effect and not as a crash.
    if (!w) return {-1000, -1000};
    int x = 0, y = 0, width = 0, height = 0;
    w->GetAbsolutePos(&x, &y);
    w->GetSize(&width, &height);
    // A window at 100, 50 of size 46 by 16 gives 123, 58.
    return {x + width / 2, y + height / 2};
}

// While the left button is held the move carries MK_LBUTTON, which lets windows recognise a drag
// between LButtonDown and LButtonUp.
void UiHarness::MouseMove(int x, int y) { Send(WM_MOUSEMOVE, leftDown_ ? WPARAM{MK_LBUTTON} : WPARAM{0}, MAKE_POS_LPARAM(x, y)); }

void UiHarness::MouseMove(const std::string& name) {
    auto [x, y] = Centre(name);
    MouseMove(x, y);
}

void UiHarness::LButtonDown(int x, int y) {
    leftDown_ = true;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
}

void UiHarness::LButtonUp(int x, int y) {
    leftDown_ = false;
    Send(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
}

void UiHarness::LButtonDown(const std::string& name) {
    auto [x, y] = Centre(name);
    LButtonDown(x, y);
}

void UiHarness::LButtonUp(const std::string& name) {
    auto [x, y] = Centre(name);
    LButtonUp(x, y);
}

void UiHarness::Click(int x, int y) {
    // The move comes first so that the window under the cursor learns of the mouse before the
    // press, as with a real one.
    MouseMove(x, y);
    LButtonDown(x, y);
    LButtonUp(x, y);
}

void UiHarness::Click(const std::string& name) {
    auto [x, y] = Centre(name);
    Click(x, y);
}

void UiHarness::DoubleClick(const std::string& name) {
    auto [x, y] = Centre(name);
    Click(x, y);
    // Windows replaces the second press of a double click by this message, so the full order is
    // down, up, double click, up.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
    Send(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
}

void UiHarness::RightClick(const std::string& name) {
    auto [x, y] = Centre(name);
    RightClick(x, y);
}

void UiHarness::RightClick(int x, int y) {
    MouseMove(x, y);
    // leftDown_ is not touched, so the right button does not count as held in later moves.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
    Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
}

void UiHarness::Hover(const std::string& name) {
    auto [x, y] = Centre(name);
    MouseMove(x, y);
    Send(WM_MOUSEHOVER, leftDown_ ? WPARAM{MK_LBUTTON} : WPARAM{0}, MAKE_POS_LPARAM(x, y));
}

void UiHarness::Wheel(int notches) {
    // The distance sits in the high word of wParam. One notch is 120; -1 gives -120, which becomes
    // 0xFF880000 after the shift. Casting to unsigned first keeps the sign bits out of the upper
    // half of a 64-bit WPARAM.
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(notches * WHEEL_DELTA) << 16), 0);
}

void UiHarness::KeyDown(UINT vk, LPARAM lParam) { Send(WM_KEYDOWN, vk, lParam); }
void UiHarness::KeyUp(UINT vk, LPARAM lParam) { Send(WM_KEYUP, vk, lParam); }
void UiHarness::Char(uint32_t ch) { Send(WM_CHAR, ch, 1); }

void UiHarness::Type(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // A byte above 128 starts a two-byte character: 0xC4 0xE3 goes out as one WM_IME_CHAR with
        // 0xC4E3. Bytes that IsSpecialAllowChar accepts, and a lead byte with nothing after it,
        // are sent singly.
        if (b > 128 && !IsSpecialAllowChar(b) && i + 1 < bytes.size()) {
            uint32_t ch = (uint32_t{b} << 8) | static_cast<unsigned char>(bytes[i + 1]);
            Send(WM_IME_CHAR, ch, 1);
            // Skips the second byte, which would otherwise be sent again as a character of its
            // own.
            ++i;
        } else {
            Send(WM_CHAR, b, 1);
        }
    }
}

void UiHarness::Advance(uint32_t ms) {
    // The time must move before the interface clock is refreshed from it. Nothing sleeps and no
    // message is sent, so timed behaviour shows only when the test next drives the windows.
    system.now += ms;
    UiUpdateCurrentTime();
}
