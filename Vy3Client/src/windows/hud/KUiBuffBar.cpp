/*
 * Shows the client's active states as icon cells, in a full bar with countdowns and in a mini list
 * without them. Both fill their cells through QueryStates and place them with LayOutStateGrid. The
 * full bar keeps the records in m_States: UpdateData replaces them, Pulse counts them down between
 * updates, and hit testing and cover read them. Cancelling goes from a cell's notification to the
 * core, either at once or after a question.
 */
#include "windows/hud/KUiBuffBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiObjectCells.h"

namespace {

// FormatRemaining divides by this while Pulse takes off one tick per call, so the shown seconds
// match real ones only if Pulse runs 18 times a second.
constexpr int kTicksPerSecond = 18;

// "Bạn muốn hủy trạng thái này?", "Đồng ý ", "Hủy bỏ ".
constexpr const char* kCancelQuestion = "B\xB9n mu\xE8n h\xF1y tr\xB9ng th\xB8i n\xB5y?";
constexpr const char* kAgree = "\xA7\xE5ng \xFD ";
constexpr const char* kRefuse = "H\xF1y b\xE1 ";

// Asks the world library for the states of the client (full list 0, the
// header's list 1) into a zeroed array; the number of records to show.
int QueryStates(KUiStateRecord (&states)[UI_STATE_LIST_SIZE], int which) {
    // Records beyond the returned count stay zero, and the bar takes a remaining time of 0 as an
    // empty cell. Without a core, the whole list is therefore empty.
    std::memset(states, 0, sizeof(states));
    if (!App().HasCore()) return 0;
    const int n = CoreQuery::Player75(App().Core(), states, which);
    // Callers index their arrays up to this count, so a negative or too large answer is brought
    // into range.
    return std::clamp(n, 0, UI_STATE_LIST_SIZE);
}

void SetCellObject(KWndObjectBox& cell, const KUiStateRecord& state) {
    cell.SetObject(state.nKind, state.nKey, 1, 1);
}

}  // namespace

// Places the cells in rows, using cell 0 as the model and starting point, so it must be set up
// beforehand and count must be at least 1. With 8 per row and an offset of 30,40, cell 10 lies in
// column 2 of row 1 and moves by 60,40. texts may be null; otherwise the texts move in step with
// their cells.
void LayOutStateGrid(IIniFile& ini, const char* section, KWndObjectBox* cells, KWndText32* texts, int count) {
    int perRow = 1;
    ini.GetInteger(section, "RowCount", 1, &perRow);
    // A row count of 0 in the scheme would divide by zero below.
    perRow = std::max(perRow, 1);
    int dx = 0, dy = 0;
    if (!ini.GetInteger2(section, "Offset", &dx, &dy)) dx = dy = 0;
    dx = std::clamp(dx, -WND_MAX_SIDE, WND_MAX_SIDE);
    dy = std::clamp(dy, -WND_MAX_SIDE, WND_MAX_SIDE);
    int cellX = 0, cellY = 0, textX = 0, textY = 0;
    cells[0].GetPosition(&cellX, &cellY);
    if (texts) texts[0].GetPosition(&textX, &textY);
    for (int i = 1; i < count; ++i) {
        const int moveX = (i % perRow) * dx, moveY = (i / perRow) * dy;
        // Copied first, so that the position and pickup setting made afterwards are the ones that
        // hold.
        cells[0].CopyTo(&cells[i]);
        cells[i].SetPosition(cellX + moveX, cellY + moveY);
        cells[i].EnablePickup(false);
        if (!texts) continue;
        texts[0].CopyTo(&texts[i]);
        texts[i].SetPosition(textX + moveX, textY + moveY);
    }
}

// ------------------------------------------------------------------ buff bar

const KUiControlTable<KUiBuffBar> KUiBuffBar::kControls = {
    {"BuffList", UI_MEMBER(KUiBuffBar, m_Cells[0]), "KWndObjectBox"},
    {"CountDownList", UI_MEMBER(KUiBuffBar, m_Times[0]), "KWndText32"},
};

KUiBuffBar::KUiBuffBar() {
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) {
        m_Cells[i].SetObjectGenre(UOD_CLIENT_STATE);
        m_Cells[i].EnablePickup(false);
        if (i == 0) continue;  // cell 0 and text 0 join from the control table
        AppendChild(&m_Cells[i]);
        AppendChild(&m_Times[i]);
    }
}

void KUiBuffBar::OnSchemeLoaded(IIniFile& ini) {
    // LayOutStateGrid turns pickup off only from cell 1 on, so cell 0 needs it done here after the
    // scheme has been applied.
    m_Cells[0].EnablePickup(false);
    LayOutStateGrid(ini, "BuffList", m_Cells, m_Times, UI_STATE_LIST_SIZE);
}

// Writes the time as its largest unit and the next smaller one, leaving out a zero second part and
// dropping anything finer. 1620 ticks are 90 seconds and give "1m30s", 1080 give "1m", and 25
// hours 10 minutes give "1d1h". Fewer than 18 ticks read "N/A", and a negative time gives an empty
// text. Returns 0 only when there is no room to write.
int KUiBuffBar::FormatRemaining(char* buffer, int size, int ticks) {
    if (!buffer || size <= 0) return 0;
    if (ticks < 0) {
        buffer[0] = '\0';
        return 1;
    }
    if (ticks < kTicksPerSecond) {
        std::snprintf(buffer, static_cast<size_t>(size), "N/A");
        return 1;
    }
    const int seconds = ticks / kTicksPerSecond, minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    const auto write = [&](int big, const char* bigUnit, int small, const char* smallUnit) {
        if (small) std::snprintf(buffer, static_cast<size_t>(size), "%d%s%d%s", big, bigUnit, small, smallUnit);
        else std::snprintf(buffer, static_cast<size_t>(size), "%d%s", big, bigUnit);
    };
    if (days > 0) write(days, "d", hours - 24 * days, "h");
    else if (hours > 0) write(hours, "h", minutes - 60 * hours, "m");
    else if (minutes > 0) write(minutes, "m", seconds - 60 * minutes, "s");
    else write(seconds, "s", 0, "");
    return 1;
}

void KUiBuffBar::ShowTime(int index) {
    char text[32];
    FormatRemaining(text, sizeof(text), m_States[index].nRemaining);
    m_Times[index].SetText(text);
}

void KUiBuffBar::UpdateData() {
    // Clears every cell first, as the new list may be shorter than the old one.
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) {
        m_Cells[i].Clear();
        m_Times[i].SetText("");
    }
    const int count = QueryStates(m_States, 0);
    for (int i = 0; i < count; ++i) {
        SetCellObject(m_Cells[i], m_States[i]);
        ShowTime(i);
    }
}

void KUiBuffBar::Pulse() {
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) {
        KUiStateRecord& state = m_States[i];
        // Negative times show no text and do not run. Stopping at 0 keeps a finished state from
        // turning negative; its cell remains until the next UpdateData.
        if (state.nRemaining <= 0 || state.nPaused) continue;
        --state.nRemaining;
        ShowTime(i);
    }
}

int KUiBuffBar::PtInWindow(int x, int y, int includePenetrating) {
    if (!KWndWindow::PtInWindow(x, y, includePenetrating)) return 0;
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i)
        if (m_States[i].nRemaining != 0 && m_Cells[i].PtInWindow(x, y, 0)) return i + 1;
    return 0;
}

void KUiBuffBar::GetCover(std::vector<int32_t>* out) const {
    RECT box{};
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) {
        // Skips the same cells that PtInWindow does, so the box spans only cells and texts of
        // states with time left or a negative time.
        if (m_States[i].nRemaining == 0) continue;
        GrowCover(m_Cells[i], &box);
        GrowCover(m_Times[i], &box);
    }
    AppendCover(box, out);
}

void KUiBuffBar::AskCancel(int cell) {
    // The answer names the cell, which may hold another state by then.
    ShowInformation3(kCancelQuestion, this, kAgree, kRefuse, cell + 1, -1);
}

void KUiBuffBar::OnCancelAnswer(WPARAM parameter, LPARAM button) {
    // Undoes the + 1 from AskCancel: cell 4 travels as 5. A parameter of 0 becomes -1 and is
    // rejected below.
    const int cell = static_cast<int>(parameter) - 1;
    if (button != 0 || cell < 0 || cell >= UI_STATE_LIST_SIZE || !App().HasCore()) return;
    KUiObjectDesc object{};
    // Takes the state from the cell as it is now; a cell emptied while the question was open ends
    // the matter here.
    if (!UiGetObject(m_Cells[cell], &object) || object.nKind != UOD_CLIENT_STATE) return;
    CoreAction::CancelState(App().Core(), object.nIndex, 1);
}

int KUiBuffBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The cells' notifications carry the cell's object in their first word.
    KUiObjectDesc notified{};
    const KUiObjectDesc* object =
        (uMsg == WND_NOTIFY_OBJ_PICKUP || uMsg == WND_NOTIFY_OBJ_RCLICK) && UiNotifiedObject(uParam, &notified)
            ? &notified
            : nullptr;
    switch (uMsg) {
        case WND_NOTIFY_OBJ_PICKUP:
            if (object && object->nKind == UOD_CLIENT_STATE && App().HasCore())
                CoreAction::CancelState(App().Core(), object->nIndex, 0);
            break;
        case WND_NOTIFY_OBJ_RCLICK:
            if (!object || object->nKind != UOD_CLIENT_STATE) break;
            // The notification names the sending window, so its index is found by comparing
            // addresses.
            for (int i = 0; i < UI_STATE_LIST_SIZE; ++i)
                if (WndFromLParam(nParam) == &m_Cells[i]) AskCancel(i);
            break;
        case WND_NOTIFY_RESULT: OnCancelAnswer(uParam, nParam); break;
        default: break;
    }
    return 0;
}

const KUiOperationTable KUiBuffBar::kOperations = {
    UiOpEntry<UIOP(KUiBuffBar, UpdateData)>(
     []() {
         // Does nothing when the bar is not open, yet still reports 1.
         if (KUiBuffBar* bar = KUiBuffBar::Existing()) bar->UpdateData();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiBuffBar)

// ----------------------------------------------------------------- mini list

KUiBuffBarMini::KUiBuffBarMini() {
    // Every cell joins here, including cell 0, because LoadScheme initialises the windows itself
    // instead of using a control table.
    for (KWndObjectBox& cell : m_Cells) {
        cell.SetObjectGenre(UOD_CLIENT_STATE);
        cell.EnablePickup(false);
        AppendChild(&cell);
    }
}

void KUiBuffBarMini::LoadScheme(const char* folder) {
    KHeldIni ini(UiOpenSchemeFile(folder, kSchemeFile));
    // A missing scheme file leaves the present layout as it is.
    if (!ini) return;
    Init(ini.Get(), "Main");
    // Cell 0 is set up before the grid is laid out, since the others are copied from it.
    m_Cells[0].Init(ini.Get(), "BuffList");
    m_Cells[0].EnablePickup(false);
    LayOutStateGrid(*ini, "BuffList", m_Cells, nullptr, UI_STATE_LIST_SIZE);
}

void KUiBuffBarMini::UpdateData() {
    for (KWndObjectBox& cell : m_Cells) cell.Clear();
    // The records are needed only to fill the cells; the mini list shows no times and keeps none.
    KUiStateRecord states[UI_STATE_LIST_SIZE];
    const int count = QueryStates(states, 1);
    for (int i = 0; i < count; ++i) SetCellObject(m_Cells[i], states[i]);
}

int KUiBuffBarMini::PtInWindow(int x, int y, int includePenetrating) {
    if (!KWndWindow::PtInWindow(x, y, includePenetrating)) return 0;
    KUiObjectDesc object{};
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i)
        if (UiGetObject(m_Cells[i], &object) && m_Cells[i].PtInWindow(x, y, 0)) return i + 1;
    return 0;
}
