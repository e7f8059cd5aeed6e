/*
 * Shows a grid of chat faces and answers the opener with the text of the one clicked. Popup stores
 * the owner, resets to the first page, places the window and takes the mouse; WndProc then
 * receives the clicks, answers the owner and calls Hide, which gives the mouse back. FaceInCell is
 * the one mapping from grid cell to face index, and both PaintWindow and FaceAt go through it, so
 * what is drawn and what is hit stay the same. That mapping depends on m_Page and on the grid
 * sizes that OnSchemeLoaded reads.
 */
#include "windows/chat/KUiFaceSelector.h"

#include <cstdio>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KHeld.h"
#include "platform/Win32Defs.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "windows/KUiGameSpace.h"
#include "windows/chat/KChatFaces.h"

namespace {
// Cells 58 and 59 of a page hold the page buttons.
constexpr int kPageCells = 58;

// The top byte is cleared so that a caller can put its own alpha there with a plain OR.
uint32_t ReadColor(IIniFile& ini, const char* key) {
    char text[64] = {};
    ini.GetString("Main", key, "0,0,0", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    return ParseColorText(text) & 0xFFFFFFu;
}

// Splits the value lowest byte first: 0x80102030 becomes 0x30, 0x20, 0x10 and then alpha 0x80.
KDrawColor Color(uint32_t argb) {
    return {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
            static_cast<uint8_t>(argb >> 24)};
}
}  // namespace

const KUiControlTable<KUiFaceSelector> KUiFaceSelector::kControls = {
    {"BtnLess", UI_MEMBER(KUiFaceSelector, m_Less), "KWndButton"},
    {"BtnMore", UI_MEMBER(KUiFaceSelector, m_More), "KWndButton"},
};
const KUiHandlerTable<KUiFaceSelector> KUiFaceSelector::kHandlers = {
    {UI_MEMBER(KUiFaceSelector, m_More), WND_NOTIFY_CLICK, &KUiFaceSelector::NextPage},
    {UI_MEMBER(KUiFaceSelector, m_Less), WND_NOTIFY_CLICK, &KUiFaceSelector::PreviousPage},
};

void KUiFaceSelector::OnSchemeLoaded(IIniFile& ini) {
    auto read = [&ini](const char* key, int fallback, int lo, int hi) {
        int v = fallback;
        ini.GetInteger("Main", key, fallback, &v);
        return v < lo ? lo : (v > hi ? hi : v);
    };
    m_Columns = read("ColumnCount", 0, 0, 64);
    m_BigColumns = read("BigColumnCount", 0, 0, 64);
    m_Rows = read("Row", 0, 0, 64);
    // The lower limit is 1 and not 0 because FaceAt divides by both cell sizes.
    m_CellWidth = read("BtnWidth", 1, 1, 256);
    m_CellHeight = read("BtnHeight", 1, 1, 256);
    m_IndentH = read("IndentH", 0, -256, 256);
    m_IndentV = read("IndentV", 0, -256, 256);
    const int alpha = read("BgAlpha", 0, 0, 255);
    m_BgColor = ReadColor(ini, "BgColor") | (static_cast<uint32_t>(alpha) << 24);
    m_OverColor = ReadColor(ini, "BgOver");
    m_BorderColor = ReadColor(ini, "BorderColor");
    // Only the width follows from the grid; the height stays as it was, which is why FaceAt checks
    // the row as well as the window's bounds.
    SetSize(m_CellWidth * m_Columns, m_Height);
}

// A count equal to Cells() still fits without pages.
bool KUiFaceSelector::Paging() const { return Cells() < static_cast<int>(ChatFaces().size()); }

// While paging, each page advances by Cells() - 2 faces, since two cells go to the buttons. With
// 60 cells and 100 faces, page 1 starts at face 58, cell 41 holds face 99, and cell 42 gives -1.
int KUiFaceSelector::FaceInCell(int cell) const {
    const int count = static_cast<int>(ChatFaces().size());
    if (cell < 0 || cell >= Cells()) return -1;
    if (!Paging()) return cell < count ? cell : -1;
    if (cell >= kPageCells) return -1;
    const int face = m_Page * (Cells() - 2) + cell;
    return face < count ? face : -1;
}

// Takes screen coordinates, as the mouse messages deliver them under capture. With cells 20 wide,
// a point 45 from the left edge falls in column 2.
int KUiFaceSelector::FaceAt(int x, int y) const {
    const int dx = x - m_nAbsoluteLeft, dy = y - m_nAbsoluteTop;
    if (dx < 0 || dy < 0 || dx >= m_Width || dy >= m_Height) return -1;
    const int column = dx / m_CellWidth, row = dy / m_CellHeight;
    if (column >= m_Columns || row >= m_Rows) return -1;
    return FaceInCell(row * m_Columns + column);
}

void KUiFaceSelector::ShowPage0() {
    m_Page = 0;
    m_Hovered = -1;
    m_Less.Hide();
    if (static_cast<int>(ChatFaces().size()) > Cells() - 2) m_More.Show();
    else m_More.Hide();
}

// Nothing here limits m_Page itself: hiding m_More on the last page is what stops the clicks.
void KUiFaceSelector::NextPage() {
    if (!Paging()) return;
    ++m_Page;
    const int count = static_cast<int>(ChatFaces().size());
    // This is (m_Page + 1) * (Cells() - 2) >= count, rearranged. With 60 cells and 116 faces, page
    // 1 gives 120 >= 120, so it is the last page.
    if ((m_Page + 1) * Cells() >= count + 2 * m_Page + 2) m_More.Hide();
    m_Less.Show();
}

void KUiFaceSelector::PreviousPage() {
    if (!Paging() || m_Page <= 0) return;
    --m_Page;
    // Having stepped back, there is a later page to return to, so no count is needed.
    m_More.Show();
    if (m_Page == 0) m_Less.Hide();
}

KUiFaceSelector* KUiFaceSelector::Popup(KWndWindow* owner, WPARAM parameter, int x, int y) {
    KUiFaceSelector* w = Create();
    if (!w) return nullptr;
    w->m_Owner.Set(owner, parameter);
    PlayUiSound(0);
    w->ShowPage0();
    if (x >= 0 && y >= 0) {
        int sw = 0, sh = 0;
        WndRoot_GetScreenSize(&sw, &sh);
        // The window sits above y, or starts at y when there is no room above: height 200 at y 150
        // would give -50, so the top becomes 150. The left edge is corrected last, so a window
        // wider than the screen keeps its left side visible.
        int px = x, py = y - w->m_Height;
        if (px + w->m_Width > sw) px = sw - w->m_Width;
        if (py < 0) py = y;
        if (px < 0) px = 0;
        w->SetPosition(px, py);
    }
    WndRoot_SetCapture(w, 1);
    w->Show();
    w->BringToTop();
    return w;
}

int KUiFaceSelector::OpenWith(KWndWindow* owner, WPARAM parameter) {
    return Popup(owner, parameter, -1, -1) ? 1 : 0;
}

// The capture is released here, in the override, so that closing by a click and closing by
// FreeFaceTable both give the mouse back.
void KUiFaceSelector::Hide() {
    WndRoot_ReleaseCapture(this);
    m_Hovered = -1;
    KWndWindow::Hide();
}

int KUiFaceSelector::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDOWN) {
        // The grid holds the mouse: the page buttons get their own input
        // from it.
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        for (KWndButton* b : {&m_Less, &m_More})
            if (b->IsVisible() && b->PtInWindow(x, y, 0)) {
                m_Hovered = -1;
                // Returning straight after this keeps a click on a page button away from the
                // switch below, where it would close the grid.
                b->WndProc(message, wParam, lParam);
                return 1;
            }
    }
    switch (message) {
        case WM_MOUSEMOVE:
            m_Hovered = FaceAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 1;
        case WM_LBUTTONUP: return 1;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            const int face = FaceAt(x, y);
            if (face >= 0) {
                // A copy, so the pointer handed to the owner stays valid during the answer even if
                // the face table changes meanwhile.
                const std::string text = ChatFaces()[static_cast<size_t>(face)].text;
                m_Owner.Answer(WndTextToParam(text.c_str()));
            }
            Hide();
            return 1;
        }
        case WND_NOTIFY_BUTTON_OVER:
            m_Hovered = -1;
            return KWndWindow::WndProc(message, wParam, lParam);
        default: break;
    }
    if (RunHandlers(this, kHandlers, message, wParam, lParam)) return 1;
    return KWndWindow::WndProc(message, wParam, lParam);
}

void KUiFaceSelector::PaintWindow() {
    KWndWindow::PaintWindow();
    KDrawAlphaRect back{};
    back.x2 = m_Width;
    back.y2 = m_Height;
    back.color = Color(m_BgColor);
    FillAlphaRect(back, 0);
    KDrawFrameRect line{};
    // ReadColor removed the top byte, so full opacity is put in here.
    line.color = Color(m_BorderColor | 0xFF000000u);
    // The loop includes m_Rows itself, which draws the closing line under the last row; the
    // columns do the same.
    for (int r = 0; r <= m_Rows; ++r) {
        line.x1 = 0;
        line.x2 = m_Columns * m_CellWidth;
        line.y1 = line.y2 = r * m_CellHeight;
        DrawFrameRect(line, 0);
    }
    for (int c = 0; c <= m_Columns; ++c) {
        line.y1 = 0;
        line.y2 = m_Rows * m_CellHeight;
        line.x1 = line.x2 = c * m_CellWidth;
        DrawFrameRect(line, 0);
    }
    // With no columns Cells() is 0, so the divisions by m_Columns are not reached.
    for (int cell = 0; cell < Cells(); ++cell) {
        const int face = FaceInCell(cell);
        if (face < 0) continue;
        const int x = (cell % m_Columns) * m_CellWidth, y = (cell / m_Columns) * m_CellHeight;
        if (Paging() && face == m_Hovered) {
            KDrawAlphaRect over{};
            over.x1 = x + 1;
            over.y1 = y + 1;
            over.x2 = x + m_CellWidth - 1;
            over.y2 = y + m_CellHeight - 1;
            over.color = Color(m_OverColor);
            FillAlphaRect(over, 0);
        }
        char tag[24];
        int n = std::snprintf(tag, sizeof(tag), "<pic=%d>", ChatFaces()[static_cast<size_t>(face)].picture);
        // Encodes the tag in place, and the returned length replaces the old one for drawing.
        n = TEncodeText(tag, n);
        DrawRichText(12, x + m_IndentH, y + m_IndentV, tag, n, 0, 0xFFFFFF, 0, 0, 1, nullptr, 0);
    }
}

const KUiOperationTable KUiFaceSelector::kOperations = {
    UiOpEntry<UIOP(KUiFaceSelector, LoadFaceTable)>([] {
        KHeldIni ini(g_OpenIniFile("\\Ui\\FaceDetail.ini", 0, 0));
        ChatFaces_Load(ini.Get());
        return 1;
    }),
    UiOpEntry<UIOP(KUiFaceSelector, FreeFaceTable)>([] {
        // The grid is hidden before the table goes, so that it does not stay open over faces that
        // no longer exist.
        if (KUiFaceSelector* w = Existing()) w->Hide();
        ChatFaces_Free();
        return 1;
    }),
    // (KEmoteText*) converted in place
    UiOpEntry<UIOP(KUiFaceSelector, ConvertFaceText)>(
     [](KEmoteText* text) {
         if (!text || text->length <= 0 || text->length >= static_cast<int>(sizeof(text->text))) return 0;
         char out[sizeof(text->text)];
         // The result goes to a separate buffer because the source is still being read, and the
         // limit of one byte less leaves room for the terminator.
         const int n = ChatFaces_Convert(out, static_cast<int>(sizeof(out)) - 1, text->text, text->length,
                                         UiSystem()->TextCodePage());
         std::memcpy(text->text, out, static_cast<size_t>(n));
         text->text[n] = '\0';
         text->length = n;
         return n;
     }),
};

UI_DEFINE_WINDOW(KUiFaceSelector)
