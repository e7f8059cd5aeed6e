/*
 * Runs two modal boxes that work as a chain when a member changes post. The assign box takes its
 * member through SetData, records the chosen post, fills the question with FillGuildText and hides
 * itself behind the confirmation box. The confirmation box sends its answer back to the target it
 * was given, here the assign box, which on yes sends the request to the world library and on
 * either answer shows its owner again and closes.
 */
#include "windows/guild/KUiGuildDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"

namespace {

// Indexed by post number; posts start at 1, so entry 0 is only a blank filler.
const char* const kPostNames[4] = {"", "D\xA9n ch\xF3ng", "\xA7\xB9i th\xC7n", "B\xE6 ch\xDDnh"};

// Keeps at most 31 bytes and terminates them; a null text gives an empty name. The array reference
// makes sizeof the full 32 bytes, not the size of a pointer.
void CopyName(char (&out)[32], const char* text) {
    const size_t n = text ? strnlen(text, sizeof out - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

// Builds the whole text first and then cuts it to size - 1 bytes. "%s to %s, 100%%" with "An" and
// "B" gives "An to B, 100%". Inserted names are not scanned again, so a "%s" inside a name stays
// as typed, as does a third "%s" in the text.
void FillGuildText(char* out, size_t size, const char* text, const char* a, const char* b) {
    if (!out || size == 0) return;
    std::string s;
    const char* args[2] = {a ? a : "", b ? b : ""};
    int used = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            s += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && used < 2) {
            s += args[used++];
            ++p;
        } else {
            s += *p;
        }
    }
    const size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// --- the confirmation box ---------------------------------------------------

const KUiControlTable<KUiGuildConfirm> KUiGuildConfirm::kControls = {
    {"Info", UI_MEMBER(KUiGuildConfirm, m_Info), "KWndText256"},
    {"BtnClose", UI_MEMBER(KUiGuildConfirm, m_Close), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiGuildConfirm, m_Confirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiGuildConfirm, m_Cancel), "KWndButton"},
};
const KUiHandlerTable<KUiGuildConfirm> KUiGuildConfirm::kHandlers = {
    {UI_MEMBER(KUiGuildConfirm, m_Confirm), WND_NOTIFY_CLICK, &KUiGuildConfirm::OnYes},
    {UI_MEMBER(KUiGuildConfirm, m_Cancel), WND_NOTIFY_CLICK, &KUiGuildConfirm::OnNo},
    {UI_MEMBER(KUiGuildConfirm, m_Close), WND_NOTIFY_CLICK, &KUiGuildConfirm::OnNo},
    {nullptr, WND_MSG_ENTER, &KUiGuildConfirm::OnYes},
    {nullptr, WND_MSG_ESCAPE, &KUiGuildConfirm::OnNo},
};

KUiGuildConfirm::~KUiGuildConfirm() { WndRoot_RemoveModal(this); }

KUiGuildConfirm* KUiGuildConfirm::OpenWindow(const char* text, const char* name, KWndWindow* target,
                                             WPARAM parameter) {
    KUiGuildConfirm* box = Create();
    // An empty text returns here before the target, the name or the display is touched, so a
    // non-null result does not prove that the box was shown.
    if (!box || !text || !text[0]) return box;
    PlayUiSound(0);
    // A box opened without a target must drop any earlier one, or its buttons could answer the
    // wrong window.
    if (target) box->m_Target.Set(target, parameter);
    else box->m_Target.Clear();
    std::string encoded(text, strnlen(text, 255));
    encoded.resize(static_cast<size_t>(std::max(TEncodeText(encoded.data(), static_cast<int>(encoded.size())), 0)));
    box->m_Info.SetText(encoded.data(), static_cast<int>(encoded.size()));
    CopyName(box->m_Name, name);
    box->BringToTop();
    box->Show();
    return box;
}

void KUiGuildConfirm::Show() {
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiGuildConfirm::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

// Answers only when there is a name of 1 to 31 bytes, so a caller that needs a yes must pass one.
// A plain message has an empty name and just closes.
void KUiGuildConfirm::OnYes() {
    const size_t length = strnlen(m_Name, sizeof m_Name);
    if (length >= 1 && length <= 31) m_Target.Answer(WndTextToParam(m_Name));
    m_Target.Clear();
    CloseWindow(true);
}

void KUiGuildConfirm::OnNo() {
    m_Target.Answer(0);
    CloseWindow(true);
}

int KUiGuildConfirm::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiGuildConfirm)

// --- the assign box -----------------------------------------------------------

const KUiControlTable<KUiGuildAssignBox> KUiGuildAssignBox::kControls = {
    {"BtnDirector", UI_MEMBER(KUiGuildAssignBox, m_Director), "KWndButton"},
    {"BtnManager", UI_MEMBER(KUiGuildAssignBox, m_Manager), "KWndButton"},
    {"BtnMember", UI_MEMBER(KUiGuildAssignBox, m_Member), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiGuildAssignBox, m_Confirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiGuildAssignBox, m_Cancel), "KWndButton"},
    {"PlayerName", UI_MEMBER(KUiGuildAssignBox, m_PlayerName), "KWndText32"},
    {"ErrorBox", UI_MEMBER(KUiGuildAssignBox, m_Error), "KWndText80"},
};
const KUiHandlerTable<KUiGuildAssignBox> KUiGuildAssignBox::kHandlers = {
    {UI_MEMBER(KUiGuildAssignBox, m_Director), WND_NOTIFY_CLICK, &KUiGuildAssignBox::OnDirector},
    {UI_MEMBER(KUiGuildAssignBox, m_Manager), WND_NOTIFY_CLICK, &KUiGuildAssignBox::OnManager},
    {UI_MEMBER(KUiGuildAssignBox, m_Member), WND_NOTIFY_CLICK, &KUiGuildAssignBox::OnMember},
    {UI_MEMBER(KUiGuildAssignBox, m_Confirm), WND_NOTIFY_CLICK, &KUiGuildAssignBox::OnConfirm},
    {UI_MEMBER(KUiGuildAssignBox, m_Cancel), WND_NOTIFY_CLICK, &KUiGuildAssignBox::OnClose},
    {nullptr, WND_NOTIFY_RESULT, &KUiGuildAssignBox::OnAnswer},
    {nullptr, WND_MSG_ENTER, &KUiGuildAssignBox::OnConfirm},
    {nullptr, WND_MSG_ESCAPE, &KUiGuildAssignBox::OnClose},
};

KUiGuildAssignBox::~KUiGuildAssignBox() { WndRoot_RemoveModal(this); }

void KUiGuildAssignBox::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("Main", "AssignString", "", m_AssignString, sizeof m_AssignString);
    ini.GetString("Main", "ErrorFigure", "", m_ErrorFigure, sizeof m_ErrorFigure);
}

KUiGuildAssignBox* KUiGuildAssignBox::OpenWindow() {
    if (!App().HasCore()) return nullptr;
    KUiGuildAssignBox* box = Create();
    if (!box) return nullptr;
    PlayUiSound(0);
    box->BringToTop();
    box->Show();
    return box;
}

// The owner is hidden here and comes back in OnClose; the weak handle lets that step be skipped if
// the owner is gone by then.
void KUiGuildAssignBox::SetOwner(KWndWindow* owner) {
    m_Owner = KWndRef(owner);
    if (owner) owner->Hide();
}

void KUiGuildAssignBox::SetData(int askerPost, const char* name, const char* postName, int presentPost,
                                int askerNpc) {
    // Refused data leaves the fields as they were. If no name was ever set, OnConfirm then shows
    // the error text instead of asking.
    if ((askerPost != 3 && askerPost != 4) || !name || !name[0] || presentPost < 1 || presentPost > 3) return;
    m_nAskerPost = askerPost;
    CopyName(m_Name, name);
    CopyName(m_PostName, postName);
    m_nPresentPost = presentPost;
    m_nAskerNpc = askerNpc;
    m_PlayerName.SetText(m_Name);
    // The button of the post already held is disabled: a present post of 2 leaves only m_Director
    // and m_Manager's neighbour m_Member to choose from.
    m_Director.Enable(presentPost != 3);
    m_Manager.Enable(presentPost != 2);
    m_Member.Enable(presentPost != 1);
}

// Starts with no choice, and Confirm stays disabled until Choose is called.
void KUiGuildAssignBox::Show() {
    m_nChosen = -1;
    m_Director.CheckButton(false);
    m_Manager.CheckButton(false);
    m_Member.CheckButton(false);
    m_Confirm.Enable(false);
    m_Error.SetText("");
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiGuildAssignBox::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiGuildAssignBox::Choose(int post) {
    m_Director.CheckButton(post == 3);
    m_Manager.CheckButton(post == 2);
    m_Member.CheckButton(post == 1);
    m_nChosen = post;
    m_Confirm.Enable(true);
}

void KUiGuildAssignBox::OnConfirm() {
    // The Enter key also leads here, even while the Confirm button is disabled, so the choice is
    // checked again.
    if (m_nChosen < 1 || m_nChosen > 3 || !m_Name[0]) {
        m_Error.SetText(m_ErrorFigure);
        return;
    }
    char question[256];
    FillGuildText(question, sizeof question, m_AssignString, m_Name, kPostNames[m_nChosen]);
    KUiGuildConfirm::OpenWindow(question, m_Name, this, 0);
    // The box is only hidden, not closed, because OnAnswer still needs the member's name and the
    // chosen post.
    Hide();
}

// OnConfirm asked with parameter 0, so other results are ignored. A value of 0 means no: nothing
// is sent, but the box still closes and the owner returns.
void KUiGuildAssignBox::OnAnswer(WPARAM parameter, LPARAM value) {
    if (parameter != 0) return;
    if (value && App().HasCore() && m_nChosen >= 1) {
        KUiTerritoryManage manage{};
        manage.nType = 2;
        // The request carries the old and the new post: moving a member from post 1 to post 3 sets
        // nParam[0] to 1 and nParam[2] to 3.
        manage.nParam[0] = m_nPresentPost;
        manage.nParam[2] = m_nChosen;
        char buffer[108] = {};
        // At most 31 bytes go into a zeroed buffer, so the name ends with a zero.
        std::memcpy(buffer, m_Name, strnlen(m_Name, 31));
        CoreGuild::Manage(App().Core(), &manage, buffer);
    }
    OnClose();
}

void KUiGuildAssignBox::OnClose() {
    if (KWndWindow* owner = m_Owner.Get()) owner->Show();
    m_Owner = KWndRef();
    CloseWindow(true);
}

int KUiGuildAssignBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiGuildAssignBox)
