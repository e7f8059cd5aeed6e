/*
 * Runs a modal message box that shows one text at a time and takes one answer for it. Texts arrive
 * directly through ShowText, or as talk records through QueueTalk, which holds them in m_Queue
 * until the box is free. Buttons, keys and clicks all lead to Answer, which tells the target of
 * the shown text and then shows the next queued text or hides the box. m_Target and m_Answer
 * belong to the text on screen: ShowText sets them, Answer uses them up, and Close drops them
 * together with the queue.
 */
#include "windows/dialogs/KUiInformation2.h"

#include <algorithm>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

// Drawn in this order (the last on top).
const KUiControlTable<KUiInformation2> KUiInformation2::kControls = {
    {"BtnCancel", UI_MEMBER(KUiInformation2, m_BtnCancel), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiInformation2, m_BtnConfirm), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiInformation2, m_BtnClose), "KWndButton"},
    {"ClickImg", UI_MEMBER(KUiInformation2, m_ClickImg), "KWndImage"},
    {"Info", UI_MEMBER(KUiInformation2, m_Info), "KWndText512"},
    {"ImgBack", UI_MEMBER(KUiInformation2, m_ImgBack), "KWndImage"},
};

const KUiHandlerTable<KUiInformation2> KUiInformation2::kHandlers = {
    {UI_MEMBER(KUiInformation2, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiInformation2::OnConfirm},
    {UI_MEMBER(KUiInformation2, m_BtnCancel), WND_NOTIFY_CLICK, &KUiInformation2::OnCancel},
    {UI_MEMBER(KUiInformation2, m_BtnClose), WND_NOTIFY_CLICK, &KUiInformation2::OnCancel},
};

const KUiOperationTable KUiInformation2::kOperations = {
    UiOpEntry<UIOP(KUiInformation2, Close)>([] {
        if (KUiInformation2* box = Existing()) box->Close();
        return 1;
    }),
    UiOpEntry<UIOP(KUiInformation2, Initialize)>([] { return Create() ? 1 : 0; }),
    // (scheme folder)
    UiOpEntry<UIOP(KUiInformation2, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
    // One line of the world (a refusal, a notice), shown at once when the
    // box is free and otherwise behind what it shows, so that neither the
    // line nor an answer the world waits for is lost.
    UiOpEntry<UIOP(KUiInformation2, ShowTalkRecord)>([](const KUiTalkRecord* record) {
        // A null record is refused before Create, so it never brings a box into being.
        KUiInformation2* box = record ? Create() : nullptr;
        if (!box) return 0;
        box->QueueTalk(record, 1);
        return 1;
    }),
    // (records, count)
    UiOpEntry<UIOP(KUiInformation2, QueueTalk)>([](const KUiTalkRecord* records, int count) {
        KUiInformation2* box = Create();
        if (!box) return 0;
        box->QueueTalk(records, count);
        return 1;
    }),
};

UI_DEFINE_WINDOW(KUiInformation2)

KUiInformation2::~KUiInformation2() { WndRoot_RemoveModal(this); }

// Puts the text on screen at once and leaves the queue alone; queued texts follow when this one is
// answered.
void KUiInformation2::ShowText(const char* text, int length, bool confirm, Target target, KWndWindow* window,
                               intptr_t param) {
    if (!text) return;
    m_Target = target;
    if (target == Target::Window) m_Answer.Set(window, static_cast<WPARAM>(param));
    else m_Answer.Clear();
    // A negative length means the text runs up to its terminator.
    if (length < 0) length = static_cast<int>(std::strlen(text));
    m_Info.SetText(text, length);
    if (g_UiServices.playUiSound) g_UiServices.playUiSound(0);
    BringToTop();
    Show();
    WndRoot_SetModal(this);
    // The visibility of m_BtnConfirm is also the box's mode: TopChildFromPoint and WndProc read it
    // to tell a question from a click-anywhere text, so both branches must set it.
    if (confirm) {
        m_ClickImg.Hide();
        for (KWndButton* b : {&m_BtnConfirm, &m_BtnCancel}) {
            b->Enable(1);
            b->Show();
        }
    } else {
        m_ClickImg.Show();
        m_ClickImg.PlayAnimation(1, 0, 0, -1);
        for (KWndButton* b : {&m_BtnConfirm, &m_BtnCancel}) {
            b->Enable(0);
            b->Hide();
        }
    }
}

// Takes the next record off the queue; the caller must have checked that m_nNext is below the
// queue's size.
void KUiInformation2::ShowNextQueued() {
    const KUiTalkRecord& r = m_Queue[m_nNext++];
    // The record's length is only an upper limit: -1 becomes 0, 600 becomes 576, and a zero byte
    // before that ends the text earlier. The local buffer is one byte longer than the record's, so
    // a full 576-byte text still ends in a zero.
    const int length = std::clamp<int>(r.length, 0, static_cast<int>(sizeof(r.text)));
    const int shown = static_cast<int>(strnlen(r.text, static_cast<size_t>(length)));
    char text[sizeof(r.text) + 1] = {};
    std::memcpy(text, r.text, static_cast<size_t>(shown));
    ShowText(text, shown, false, r.needAnswer ? Target::World : Target::None, nullptr, 0);
    // Shown records stay at the front until the last one is taken. r points into the vector, so it
    // must not be used after the clear.
    if (m_nNext >= m_Queue.size()) {
        m_Queue.clear();
        m_nNext = 0;
    }
}

void KUiInformation2::Answer(int answer) {
    // The target is taken and reset before anyone is told, so this answer can't be delivered twice
    // if the call comes back into the box.
    const Target target = m_Target;
    m_Target = Target::None;
    WndRoot_RemoveModal(this);
    // Whoever hears the answer may destroy this box, so no member is touched afterwards unless
    // self still holds. The box is not hidden yet at that point, so talk queued during the call
    // only joins m_Queue and is shown below.
    KWndRef self(this);
    if (target == Target::World) {
        CoreAction::MsgBoxAnswer(App().Core(), 0, 0);
    } else if (target == Target::Window) {
        // Undoes the disabling in ShowInformation2 before the result arrives, so the window can
        // already act on it.
        if (KWndWindow* window = m_Answer.Window()) window->Enable(1);
        m_Answer.Answer(answer);
    }
    if (!self) return;
    if (m_nNext < m_Queue.size()) ShowNextQueued();
    else Hide();
}

void KUiInformation2::QueueTalk(const KUiTalkRecord* records, int count) {
    if (!records || count < 1) return;
    // The new queue is built aside and swapped in, so a failed allocation leaves the old queue and
    // m_nNext untouched. Records already shown are dropped on the way: 3 records with m_nNext at
    // 2, plus 2 new ones, give a queue of 3 starting at 0.
    std::vector<KUiTalkRecord> next;
    try {
        next.assign(m_Queue.begin() + static_cast<std::ptrdiff_t>(m_nNext), m_Queue.end());
        next.insert(next.end(), records, records + count);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_Queue.swap(next);
    m_nNext = 0;
    // A visible box is left as it is; Answer fetches the next record.
    if (!IsVisible()) ShowNextQueued();
}

void KUiInformation2::Close() {
    m_ClickImg.Hide();
    for (KWndButton* b : {&m_BtnConfirm, &m_BtnCancel}) {
        b->Enable(0);
        b->Hide();
    }
    WndRoot_RemoveModal(this);
    Hide();
    m_Queue.clear();
    m_nNext = 0;
    m_Target = Target::None;
    m_Answer.Clear();
}

KWndWindow* KUiInformation2::TopChildFromPoint(int x, int y) {
    // Without buttons the box itself takes every point.
    if (!m_BtnConfirm.IsVisible()) return this;
    return KWndShowAnimate::TopChildFromPoint(x, y);
}

int KUiInformation2::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    switch (uMsg) {
        // Clicks that no handler row took end here and don't reach the base class.
        case WND_NOTIFY_CLICK: return 1;
        case WM_KEYDOWN:
            if (uParam == VK_RETURN || uParam == VK_SPACE) {
                Answer(m_BtnConfirm.IsVisible() ? 1 : 0);
                return 1;
            }
            if (uParam != VK_ESCAPE) break;
            [[fallthrough]];
        case WND_MSG_ESCAPE: {
            // A text with a target gets one answer of 0, and the text queued behind it stays on
            // screen.
            if (m_Target != Target::None) {
                Answer(0);
                return 1;
            }
            // Every queued text that needs no answer goes, up to and
            // including the first that does.
            KWndRef self(this);
            // Answer resets m_Target and may set it for the next text, so the state is read before
            // the call. With A and B needing no answer, C needing one and D behind it, Esc runs
            // through A, B and C and leaves D showing.
            while (self && IsVisible()) {
                const bool waited = m_Target != Target::None;
                Answer(0);
                if (waited) break;
            }
            return 1;
        }
        case WND_MSG_ENTER:
            Answer(m_BtnConfirm.IsVisible() ? 1 : 0);
            return 1;
        case WM_LBUTTONDOWN:
            if (!m_BtnConfirm.IsVisible()) {
                Answer(0);
                return 1;
            }
            break;
        default:
            break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void ShowInformation2(const char* text, int length, bool confirm, KWndWindow* target, intptr_t param) {
    if (!text) return;
    // The box is obtained before the target is disabled, so a failed creation leaves the target
    // usable.
    KUiInformation2* box = KUiInformation2::Create();
    if (!box) return;
    if (target) target->Enable(0);
    box->ShowText(text, length, confirm, target ? KUiInformation2::Target::Window : KUiInformation2::Target::None,
                  target, param);
}

void ShowInformation2ForWorld(const char* text, int length, bool confirm) {
    if (!text) return;
    if (KUiInformation2* box = KUiInformation2::Create())
        box->ShowText(text, length, confirm, KUiInformation2::Target::World, nullptr, 0);
}
