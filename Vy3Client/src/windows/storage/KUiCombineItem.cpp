/*
 * Runs the forge window as a small state machine over m_nStage: 0 is idle, 1 and 2 play effects, 3
 * waits for a free forge, 4 has sent the request and awaits the answer, and 5 shows the result.
 * The user's confirmation starts it, Pulse moves it on, and the ShowResult operation brings stage
 * 5. Cells are filled from the world's room, through FillCells or the OnItemPlaced operation, and
 * never directly by a click. While the stage is not 0 the window cannot be closed and the
 * conditions are not checked on room changes.
 */
#include "windows/storage/KUiCombineItem.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiItemShared.h"
#include "core/CoreCalls.h"

using namespace itemwin;

namespace {

// The literals are split where a hex escape is followed by a letter that is also a hex digit, as
// in \xB8 and c. Joined together, the escape would take in that letter too.
const char kChooseItems[] = "Xin x\xB8" "c nh\xCBn v\xCBt ph\xC8m b\xB9n mu\xE8n x\xF6 l\xFD.";
const char kConditionsMet[] = "<c=green>\xA7\xB7 \xAE\xF1 \xAEi\xD2u ki\xD6n<c>";
// This one is a snprintf format: its single %d takes the cost as an int, so an edited text must
// keep exactly that conversion. The other messages are shown as plain text.
const char kNotEnoughMoney[] = "Ch\xAD" "a \xAE\xF1 \xAEi\xD2u ki\xD6n: <c=red>Ng\xA9n l\xAD\xEEng kh\xABng \xAE\xF1 %d<c>";
const char kNotSuitable[] = "Ch\xAD" "a \xAE\xF1 \xAEi\xD2u ki\xD6n: <c=red>V\xCBt ph\xC8m kh\xABng ph\xEF h\xEEp <c>";
const char kHolding[] = "B\xB9n \xAE" "ang c\xC7m v\xCBt ph\xC8m tr\xAAn tay, kh\xABng th\xD3 x\xF6 l\xFD!";
const char kLeave[] = "Tho\xB8t ";
const char kAskUpgrade[] = "B\xB9n mu\xE8n th\xA8ng c\xCAp v\xCBt ph\xC8m?";
const char kAskCombine[] = "B\xB9n mu\xE8n h\xEEp th\xB5nh v\xCBt ph\xC8m?";
const char kAskProcess[] = "B\xB9n mu\xE8n x\xF6 l\xFD v\xCBt ph\xC8m?";
const char kAgree[] = "\xA7\xE5ng \xFD ";
const char kWait[] = "Ch\xEA ch\xF3t";

constexpr int kCombineMode = 0x200;
// The question box's parameter.
constexpr WPARAM kConfirmParam = 1;

}  // namespace

// Section ItemN is cell N - 1, and that cell number is also the nX of the world's room records.
// Changing the order would show items in the wrong cells.
const KUiControlTable<KUiCombineItem> KUiCombineItem::kControls = {
    {"Item1", UI_MEMBER(KUiCombineItem, m_Cells[0]), "KWndObjectBox"},
    {"Item2", UI_MEMBER(KUiCombineItem, m_Cells[1]), "KWndObjectBox"},
    {"Item3", UI_MEMBER(KUiCombineItem, m_Cells[2]), "KWndObjectBox"},
    {"Item4", UI_MEMBER(KUiCombineItem, m_Cells[3]), "KWndObjectBox"},
    {"Item5", UI_MEMBER(KUiCombineItem, m_Cells[4]), "KWndObjectBox"},
    {"Item6", UI_MEMBER(KUiCombineItem, m_Cells[5]), "KWndObjectBox"},
    {"Item7", UI_MEMBER(KUiCombineItem, m_Cells[6]), "KWndObjectBox"},
    {"Item8", UI_MEMBER(KUiCombineItem, m_Cells[7]), "KWndObjectBox"},
    {"Item9", UI_MEMBER(KUiCombineItem, m_Cells[8]), "KWndObjectBox"},
    {"TitleImage", UI_MEMBER(KUiCombineItem, m_Title), "KWndImage"},
    {"ListInfo", UI_MEMBER(KUiCombineItem, m_Info), "KWndMessageListBox"},
    {"BtnCombine", UI_MEMBER(KUiCombineItem, m_BtnCombine), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiCombineItem, m_BtnCancel), "KWndButton"},
    {"CloseBtn", UI_MEMBER(KUiCombineItem, m_BtnClose), "KWndButton"},
    {"EffectBegin", UI_MEMBER(KUiCombineItem, m_EffectBegin), "KWndImage"},
    {"EffectWaiting", UI_MEMBER(KUiCombineItem, m_EffectWaiting), "KWndImage"},
    {"EffectEnd", UI_MEMBER(KUiCombineItem, m_EffectEnd), "KWndImage"},
    {"TxtMoneyCost", UI_MEMBER(KUiCombineItem, m_Cost), "KWndText32"},
};

// The last two rows name no control, so their handlers sort out the sender themselves: OnAnswer by
// kConfirmParam, OnCellPick by comparing the window with each cell.
const KUiHandlerTable<KUiCombineItem> KUiCombineItem::kHandlers = {
    {UI_MEMBER(KUiCombineItem, m_BtnCombine), WND_NOTIFY_CLICK, &KUiCombineItem::OnCombine},
    {UI_MEMBER(KUiCombineItem, m_BtnCancel), WND_NOTIFY_CLICK, &KUiCombineItem::OnCancel},
    {UI_MEMBER(KUiCombineItem, m_BtnClose), WND_NOTIFY_CLICK, &KUiCombineItem::OnCloseButton},
    {nullptr, WND_NOTIFY_RESULT, &KUiCombineItem::OnAnswer},
    {nullptr, WND_NOTIFY_OBJ_CHANGED, &KUiCombineItem::OnCellPick},
};

// Each operation acts only on a window that already exists and never creates one. It returns 1
// even when there was nothing to update.
const KUiOperationTable KUiCombineItem::kOperations = {
    UiOpEntry<UIOP(KUiCombineItem, OnItemPlaced)>(
     [](const KUiObjectDesc* record, int added) {
         if (KUiCombineItem* w = Existing()) w->UpdateRoom(record, added != 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiCombineItem, Reset)>(
     []() {
         if (KUiCombineItem* w = Existing()) w->Reset();
         return 1;
     }),
    UiOpEntry<UIOP(KUiCombineItem, SetMode)>(
     [](int type) {
         if (KUiCombineItem* w = Existing()) w->SetMode(type);
         return 1;
     }),
    // (forge kind, text)
    UiOpEntry<UIOP(KUiCombineItem, ShowResult)>(
     [](int, const char* text) {
         if (KUiCombineItem* w = Existing(); w && text) w->ShowResult(text);
         return 1;
     }),
};

KUiCombineItem::KUiCombineItem() {
    for (KWndObjectBox& cell : m_Cells) {
        cell.SetObjectGenre(UOD_ITEM);
        cell.SetContainerId(UOP_COMBINE_BOX);
    }
}

void KUiCombineItem::OnSchemeLoaded(IIniFile& ini) {
    char color[32] = {};
    ini.GetString("Main", "EnoughColor", "0,0,0", color, sizeof(color));
    m_uEnoughColor = ParseColorText(color);
    ini.GetString("Main", "NotEnoughColor", "0,0,0", color, sizeof(color));
    m_uNotEnoughColor = ParseColorText(color);
    // Keys "0" to "3" hold the title images of forge types 1 to 4, so type 3 uses key "2". A
    // missing key leaves an empty name.
    for (int i = 0; i < 4; ++i) {
        const char key[2] = {static_cast<char>('0' + i), 0};
        ini.GetString("TitleInfo", key, "", m_TitleImages[i], sizeof(m_TitleImages[i]));
    }
    m_EffectBegin.Hide();
    m_EffectWaiting.Hide();
    m_EffectEnd.Hide();
}

KUiCombineItem* KUiCombineItem::OpenWindow() {
    const int type = CoreQuery::ForgeType(App().Core(), 0, 0);
    // A window that runs a mode opens only while no other mode is in force.
    if (type == 0 || App().UiContext().GetModeMask()) return nullptr;
    KUiCombineItem* window = Create();
    if (!window) return nullptr;
    // The mode's id is written into the window, and CloseWindow hands the same id back to end the
    // mode. The mode therefore begins only once the window exists.
    App().UiContext().BeginMode(kCombineMode, &window->m_nModeId);
    window->SetMode(type);
    if (UiWindowIsVisible(UiWindowId::KUiItem)) PlayUiSound(0);
    else UiOpen<UiWindowId::KUiItem>();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiCombineItem::CloseWindow(bool destroy) {
    KUiCombineItem* window = Existing();
    // Stage 0 is required so that the window outlives a running request and its result effect. The
    // close button, which calls this, is disabled over the same stages.
    if (!window || window->m_nStage != 0) return;
    CoreAction::ForgeOp5(App().Core(), window->m_nType, 0);
    App().UiContext().EndMode(&window->m_nModeId);
    KUiSingleton<KUiCombineItem>::CloseWindow(destroy);
}

// Without a core the forge counts as busy. Every handler that asks here first can then use the
// core, and so can stage 4, which SetStage and Pulse enter only when this is false.
bool KUiCombineItem::Busy() const { return !App().HasCore() || CoreQuery::ForgeBusy(App().Core(), 0, 0) != 0; }

// The order matters: the type and stage 0 are set before FillCells, because each filled cell then
// runs CheckConditions with that type. The opening text thus stays only while the room is empty;
// otherwise the result of the check replaces it.
void KUiCombineItem::SetMode(int type) {
    if (type != m_nType && type >= 1 && type <= 4) m_Title.SetImage(1, m_TitleImages[type - 1], false);
    m_nType = type;
    SetStage(0);
    m_nCost = 0;
    ShowInfo(kChooseItems);
    FillCells();
}

void KUiCombineItem::FillCells() {
    for (KWndObjectBox& cell : m_Cells) cell.Clear();
    std::vector<KUiObjectDesc> entries;
    UiQueryFixedRoom(LST_COMBINE_ROOM, kCells, UOP_COMBINE_BOX, entries);
    // Each entry goes the same way as a single change reported by the world. In stage 0 the
    // conditions are checked once per item, and the last check, with all cells filled, is the one
    // that stays on screen.
    for (const KUiObjectDesc& entry : entries) UpdateRoom(&entry, true);
}

void KUiCombineItem::UpdateRoom(const KUiObjectDesc* record, bool added) {
    // nX is the cell number, 0 to 8; a record outside that range is ignored before it can index
    // the array.
    if (!record || record->nX < 0 || record->nX >= kCells) return;
    KWndObjectBox& cell = m_Cells[record->nX];
    if (added) cell.SetObject(record->nKind, record->nIndex, record->nWidth, record->nHeight);
    else cell.Clear();
    // During the effects and the result the check is skipped, since its message would overwrite
    // the one being shown.
    if (m_nStage == 0) CheckConditions();
}

void KUiCombineItem::ShowInfo(const char* text) {
    char encoded[256];
    const int n = std::snprintf(encoded, sizeof(encoded), "%s", text);
    if (n < 0) return;
    // snprintf returns the length the text would have had: for 300 bytes it says 300 while only
    // 255 were stored, hence the limit. The copy is needed because the text is encoded in place.
    const int length = TEncodeText(encoded, std::min<int>(n, static_cast<int>(sizeof(encoded)) - 1));
    m_Info.Clear();
    m_Info.AddOneMessage(encoded, length);
}

// Pulse calls this too, so the colour follows the player's money while the window is open. Money
// equal to the cost counts as enough: 500 against 500 takes the enough colour, 499 the other.
void KUiCombineItem::ShowCost() {
    m_Cost.SetMoneyText(m_nCost, "");
    m_Cost.SetTextColor(CoreQuery::Money(App().Core(), 0, 0) < m_nCost ? m_uNotEnoughColor : m_uEnoughColor);
}

// Answer 0 means the conditions are met and 2 that the money falls short; the rest are shown as
// unsuitable items. Only 0 and 2 replace m_nCost, so after another answer the earlier cost stays.
// Callers may go on only with 0.
int KUiCombineItem::CheckConditions() {
    int cost = 0;
    const int answer = CoreQuery::Forge82(App().Core(), m_nType, &cost);
    if (answer == 0) {
        ShowInfo(kConditionsMet);
    } else if (answer == 2) {
        m_nCost = cost;
        char text[128];
        std::snprintf(text, sizeof(text), kNotEnoughMoney, cost);
        ShowInfo(text);
    } else {
        ShowInfo(kNotSuitable);
    }
    if (answer == 0) m_nCost = cost;
    ShowCost();
    return answer;
}

// Stage 5 is set before FillCells on purpose: UpdateRoom then skips the check, and the result text
// is not replaced. The text must not be null; the operation that calls this tests it.
void KUiCombineItem::ShowResult(const char* text) {
    SetStage(5);
    m_nCost = 0;
    char shown[256];
    std::snprintf(shown, sizeof(shown), "%s", text);
    ShowInfo(shown);
    FillCells();
}

void KUiCombineItem::Reset() {
    m_nStage = 0;
    EnableControls(true);
}

void KUiCombineItem::EnableControls(bool enable) {
    for (KWndObjectBox& cell : m_Cells) cell.Enable(enable);
    m_BtnClose.Enable(enable);
    m_BtnCombine.Enable(enable);
    m_BtnCancel.Enable(enable);
}

// Does the work of entering a stage and restarts its clock. Asking for the stage already in force
// does nothing, so a repeated call neither extends the time-out nor sends the request twice.
void KUiCombineItem::SetStage(int stage) {
    if (stage == m_nStage) return;
    m_nStage = stage;
    m_uStageStart = UiGetCurrentTime();
    switch (stage) {
        case 0:
            EnableControls(true);
            m_EffectEnd.Hide();
            break;
        case 1:
            EnableControls(false);
            m_EffectBegin.SetFrame(0);
            m_EffectBegin.Show();
            m_EffectBegin.PlayAnimation(0, 0, 0, -1);
            break;
        case 2:
            m_EffectBegin.SetFrame(0);
            m_EffectBegin.Hide();
            m_EffectWaiting.SetFrame(0);
            m_EffectWaiting.Show();
            m_EffectWaiting.PlayAnimation(0, 0, 0, -1);
            break;
        case 3:
            m_EffectWaiting.SetFrame(0);
            m_EffectWaiting.Hide();
            // A free forge moves on at once, without waiting for the next pulse. The nested call
            // is sound because m_nStage and the start time were set above and nothing follows the
            // switch.
            if (!Busy()) SetStage(4);
            break;
        case 4:
            // The one place where the request is sent, once on entering the stage. From here
            // ShowResult or the answer time-out in Pulse leads on.
            App().Core().ItemOperation(3, nullptr, 0);
            break;
        case 5:
            m_EffectEnd.SetFrame(0);
            m_EffectEnd.Show();
            m_EffectEnd.PlayAnimation(0, 0, 0, -1);
            break;
        default: break;
    }
}

// Frames count from 0, so an image of 10 frames has ended at frame 9. An image that is not playing
// counts as ended, so one that never started does not hold the stage up.
bool KUiCombineItem::AnimationEnded(const KWndImage& image) {
    return !image.IsPlaying() || image.GetFrame() >= image.GetFrameCount() - 1;
}

void KUiCombineItem::Pulse() {
    KWndShowAnimate::Pulse();
    m_nType = CoreQuery::ForgeType(App().Core(), 0, 0);
    ShowCost();
    // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a present
    // time of 0x100 give 512 ms.
    const uint32_t elapsed = UiGetCurrentTime() - m_uStageStart;
    const bool timedOut = elapsed >= kStageTimeout;
    switch (m_nStage) {
        case 1:
            if (AnimationEnded(m_EffectBegin) || timedOut) SetStage(2);
            break;
        case 2:
            if (AnimationEnded(m_EffectWaiting) || timedOut) SetStage(3);
            break;
        case 3:
            if (!Busy()) SetStage(4);
            else if (timedOut) SetStage(0);  // the forge never became free: nothing was sent
            break;
        case 4:
            // No answer from the server: the controls come back, nothing is
            // reported as done.
            if (elapsed >= kAnswerTimeout) {
                SetStage(0);
                CheckConditions();
            }
            break;
        case 5:
            if (AnimationEnded(m_EffectEnd) || timedOut) {
                SetStage(0);
                App().Core().ItemOperation(4, nullptr, 0);
            }
            break;
        default: break;
    }
}

void KUiCombineItem::OnCombine() {
    if (Busy()) return;
    if (UiGetHeldObject(nullptr)) {
        // No window is passed for the answer here, since this box only informs. The question below
        // passes this window and kConfirmParam, which bring the answer to OnAnswer.
        ShowInformation3(kHolding, nullptr, kLeave, nullptr, 0);
        return;
    }
    if (CheckConditions() != 0) return;
    const char* question = m_nType == 1 || m_nType == 2 ? kAskUpgrade
                           : m_nType == 3               ? kAskCombine
                           : m_nType == 4               ? kAskProcess
                                                        : nullptr;
    // A type outside 1 to 4 has no question, and so nothing can be started for it.
    if (question) ShowInformation3(question, this, kAgree, kWait, kConfirmParam);
}

void KUiCombineItem::OnAnswer(WPARAM uParam, LPARAM nParam) {
    if (uParam != kConfirmParam || nParam != 0) return;
    // Everything is tested again, because items, money or the forge may have changed while the
    // question was open. Stage 1 only starts the effect; the request itself follows at stage 4.
    if (Busy() || m_nStage != 0) return;
    if (CheckConditions() == 0) SetStage(1);
}

void KUiCombineItem::OnCancel() {
    if (Busy() || m_nStage != 0) return;
    CoreAction::ForgeOp4(App().Core(), m_nType, 0);
}

void KUiCombineItem::OnCloseButton() {
    if (Busy()) return;
    CloseWindow(false);
}

void KUiCombineItem::OnCellPick(WPARAM uParam, LPARAM nParam) {
    if ((!App().UiContext().TestMode(0) && !App().UiContext().TestMode(1)) || m_nStage != 0 || !App().HasCore()) return;
    const auto [from, to] = WndObjChangeOf(uParam, nParam);
    // When both ends of the change are given, the target cell decides; the source is used only
    // without a target.
    const KUiCellRef* ref = to ? to : from;
    if (!ref) return;
    int cell = -1;
    for (int i = 0; i < kCells; ++i)
        if (ref->window == &m_Cells[i]) cell = i;
    if (cell < 0) return;
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        if (held.nKind != UOD_ITEM) return;
        // The record names the target cell as its position but keeps the held item's own place,
        // which tells where the item comes from.
        const KUiObjectDesc put{UOD_ITEM, held.nIndex, cell, 0, held.nWidth, held.nHeight, held.nPlace};
        // Taken in, a bag item leaves the bag grid, as when a right click in
        // the bag lays it in.
        if (CoreAction::ForgePutItem(App().Core(), &put, 0))
            if (KUiItem* items = KUiItem::Existing()) items->LeaveBag(held);
        return;
    }
    KUiObjectDesc in{};
    if (!UiGetObject(m_Cells[cell], &in) || in.nKind == 0) return;
    // The same call takes an item out: here the place is the combine box itself. The cell is not
    // cleared at this point; it changes when the world reports the room through UpdateRoom.
    const KUiObjectDesc take{in.nKind, in.nIndex, cell, 0, in.nWidth, in.nHeight, UOP_COMBINE_BOX};
    CoreAction::ForgePutItem(App().Core(), &take, 0);
}

int KUiCombineItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    RunHandlers(this, kHandlers, uMsg, uParam, nParam);
    // Every other message is swallowed: the base procedure never sees it.
    return 0;
}

UI_DEFINE_WINDOW(KUiCombineItem)
