// The system message centre's side that the player sees and uses: opening a
// message (the question box and its answer to the world library, or the
// window the message is about), the slot buttons' clicks and hovering, and
// the icons' painting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KTextLayout.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiWindowRegistry.h"
#include "windows/dialogs/KUiLevelUp.h"
#include "ui/WndDrawRecords.h"
#include "windows/dialogs/KUiSysMsgCentre.h"

namespace {

// The answers of a question box.
const char* const kAccept = "\xA7\xE5ng \xFD";   // "Đồng ý"
const char* const kRefuse = "C\xF9 tuy\xD6t";    // "Cự tuyệt"
const char* const kIgnore = "Xem nh\xD1";         // "Xem nhẹ"
const char* const kClose = "\xA7\xE3ng";          // "Đóng"
// The literal is split after \xB8 because a hex escape swallows every hex digit behind it, and the
// following c is one.
const char* const kInlayQuestion = "Ban x\xB8" "c \xAE\xDEnh mu\xE8n kh\xB6m \xAD?";
const char* const kConfirm = "X\xB8" "c nh\xCBn";  // "Xác nhận"
const char* const kCancel = "H\xF1y b\xE1";         // "Hủy bỏ"

// The question of each kind that asks one, a player's name for its %s.
const char* QuestionOf(int kind) {
    // Null tells Open that the kind asks nothing and opens a window or box instead. Each format
    // must hold exactly one %s, since AskQuestion passes a single argument.
    switch (kind) {
        case SMK_TEAM_INVITE: return "%s m\xEAi b\xB9n tham gia \xAE\xE9i!";
        case SMK_TEAM_APPLY: return "%s xin gia nh\xCBp nh\xE3m c\xF1" "a b\xB9n!";
        case SMK_FRIEND_REQUEST: return "%s mong mu\xE8n c\xEFng ng\xAD\xEAi tr\xEB th\xB5nh b\xB9n h\xF7u!";
        case SMK_TRADE_INVITE: return "%s mu\xE8n giao d\xDE" "ch v\xEDi b\xB9n!";
        case SMK_HAND_GAME_INVITE: return "%s mu\xE8n o\xBCn t\xEF t\xD7 v\xEDi b\xB9n!";
        case SMK_GUILD_INVITE: return "%s m\xEAi b\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!";
        case SMK_GUILD_APPLY: return "%s mu\xE8n xin v\xB5o l\xB7nh \xAE\xDE" "a!";
        default: return nullptr;
    }
}

// The global message box with up to three buttons, for encoded text that
// may hold zero bytes in its colour runs.
void ShowBox(const std::string& text, KWndWindow* target, const char* first, const char* second, const char* third,
             intptr_t parameter) {
    // A null label stands for a button that is not wanted. The size goes along because the text's
    // length cannot be found from its first zero byte.
    const char* labels[3] = {first, second, third};
    if (KUiInformation* box = KUiInformation::Create())
        box->ShowMessage(text.c_str(), target, labels, parameter, static_cast<int>(text.size()));
}

}  // namespace

// The message pad takes the text with its markup: it encodes what it shows
// (encoding twice would drop the colour bytes' lead and draw the colour as
// letters).
void KUiSysMsgCentre::ShowPlainText(const KSysMsgLine& msg) {
    const std::string line = TextOf(msg);
    UiCall<UIOP(KUiMsgPad, ShowSystemText)>(line.c_str(), static_cast<int>(line.size()));
}

void KUiSysMsgCentre::AskInlay() {
    ShowBox(Encoded(kInlayQuestion), this, kConfirm, kCancel, nullptr, SMK_INLAY_CONFIRM);
}

void KUiSysMsgCentre::AskQuestion(KeptPtr record, const char* format) {
    const uint8_t length = record->msg.extraLength;
    // The extra data of these kinds starts with the player's name. The search for its end stops at
    // extraLength, so with no extra data the name is empty.
    const std::string name(reinterpret_cast<const char*>(record->extra),
                           strnlen(reinterpret_cast<const char*>(record->extra), length));
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    // Read before the record is moved into m_Pending, after which the local pointer is null.
    const int kind = record->msg.kind;
    // A newer question takes the place of the older, which can no longer be
    // answered.
    Recycle(std::move(m_Pending));
    m_Pending = std::move(record);
    // The box gets this window as its target and the kind as its parameter; WndProc passes the
    // result on to OnAnswer, which chooses the reply by that kind.
    ShowBox(Encoded(text), this, kAccept, kRefuse, kIgnore, kind);
}

// Owns the record from here on. A question hands it to AskQuestion, which keeps it in m_Pending
// until the answer; in the other cases it is recycled at the end, after the last use of pointers
// into its extra data.
void KUiSysMsgCentre::Open(KeptPtr record) {
    const int kind = record->msg.kind;
    if (const char* question = QuestionOf(kind)) {
        AskQuestion(std::move(record), question);
        return;
    }
    switch (kind) {
        case SMK_INFO_BOX: ShowBox(Encoded(TextOf(record->msg)), nullptr, kClose, nullptr, nullptr, 0); break;
        case SMK_LEVEL_UP: {
            // Copied out rather than cast, as the byte array promises no alignment for the struct.
            // If the extra data is too short, the window is opened with null instead of a
            // half-filled record.
            KUiLevelUpRecord level{};
            const bool known = record->msg.extraLength >= sizeof level;
            if (known) std::memcpy(&level, record->extra, sizeof level);
            KUiLevelUp::OpenWindow(known ? &level : nullptr);
            break;
        }
        case SMK_SKILLS: UiOpen<UiWindowId::KUiFightSkills>(); break;
        case SMK_STATUS:
            UiOpen<UiWindowId::KUiStatus>();
            UiOpen<UiWindowId::KUiFightSkills>();
            break;
        case SMK_TEAM_MANAGER: UiOpen<UiWindowId::KUiTeamManage>(true); break;
        case SMK_WHISPER: {
            const char* name = reinterpret_cast<const char*>(record->extra);
            UiCall<UIOP(KUiChatBar, BeginWhisper)>(name, 1);
            break;
        }
        default: break;
    }
    Recycle(std::move(record));
}

void KUiSysMsgCentre::OnAnswer(WPARAM kind, LPARAM button) {
    // Emptied before anything is called, so a second answer finds no question and sends nothing.
    // The local pointer keeps name and player valid until the reply is out.
    KeptPtr pending = std::move(m_Pending);
    if (!pending) return;
    // Button 0 is the accept label that AskQuestion puts first; refusing and ignoring both send 0.
    const int accept = button == 0 ? 1 : 0;
    const char* name = reinterpret_cast<const char*>(pending->extra);
    const auto* player = reinterpret_cast<const KUiPlayerRef*>(pending->extra);
    // Without a core no reply goes out, yet the record is still recycled below.
    if (App().HasCore()) {
        switch (kind) {
            case SMK_TEAM_INVITE: CoreTeam::ReplyInvite(App().Core(), player, accept); break;
            case SMK_TEAM_APPLY: CoreTeam::ReplyApply(App().Core(), player, accept); break;
            case SMK_FRIEND_REQUEST:
                if (accept) {
                    // The new friend leaves the unit that holds it and joins
                    // the friends, shown on line.
                    KUiTextArgs unit0{{"", name, nullptr, nullptr}};
                    UiCall<UIOP(KUiChatCentre, CreateUnitMemberInUnit0)>(&unit0);
                    KUiTextArgs status{{name, nullptr, nullptr, nullptr}};
                    UiCall<UIOP(KUiChatCentre, SetUnitMemberStatus)>(&status, 1);
                }
                CoreAction::FriendAdd(App().Core(), name, accept);
                break;
            case SMK_TRADE_INVITE: App().Core().ReplyTradeInvite(player, accept); break;
            case SMK_HAND_GAME_INVITE: App().Core().ReplyWagerInvite(player, accept); break;
            case SMK_GUILD_INVITE: CoreGuild::ReplyInvite(App().Core(), player, accept); break;
            case SMK_GUILD_APPLY: CoreGuild::ReplyApply(App().Core(), player, accept); break;
            default: break;
        }
    }
    Recycle(std::move(pending));
}

// ------------------------------------------------------------ window input

int KUiSysMsgCentre::SlotOfButton(WPARAM button) const {
    // The result is a button index and may lie beyond the occupied slots; RemoveMessage and
    // ShowHoverText check it against SlotCount themselves.
    for (int i = 0; i < kGroups; ++i)
        if (WndToParam(&m_Icons[i]) == button) return i;
    return -1;
}

// Clears first, so an unoccupied slot leaves no old text behind. The text is that of the slot's
// front message. m_bHoverShown is left to the callers.
void KUiSysMsgCentre::ShowHoverText(int slot) {
    m_MsgText.SetText("");
    if (slot < 0 || slot >= SlotCount()) return;
    const std::string text = Encoded(TextOf(m_Slots[static_cast<size_t>(slot)].front()->msg));
    // The cut is found by the encoded text's own splitter, since a plain cut at 31 bytes could
    // fall inside a multi-byte run; the clamp keeps its result between 0 and 31.
    const int cut = TSplitEncodedString(text.data(), static_cast<int>(text.size()), kHoverTextBytes, 1);
    m_MsgText.SetText(text.data(), std::clamp(cut, 0, kHoverTextBytes));
}

// Child messages that do not come from a slot button fall through to the base window.
int KUiSysMsgCentre::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_RESULT: OnAnswer(uParam, nParam); return 1;
        case WND_MSG_CHILD_MOUSE_ENTER: {
            const int slot = SlotOfButton(uParam);
            if (slot < 0) break;
            ShowHoverText(slot);
            m_bHoverShown = true;
            return 1;
        }
        case WND_MSG_CHILD_MOUSE_LEAVE:
            if (SlotOfButton(uParam) < 0) break;
            m_MsgText.SetText("");
            m_bHoverShown = false;
            return 1;
        case WND_NOTIFY_CLICK: {
            const int slot = SlotOfButton(uParam);
            if (slot < 0) break;
            // Index 0 is the slot's highest priority, so repeated clicks open its messages one by
            // one in that order.
            RemoveMessage(slot, 0, true);
            return 1;
        }
        case WND_NOTIFY_BUTTON_RCLICK:
            if (SlotOfButton(uParam) < 0) break;
            ClearAll();
            return 1;
        default: break;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

int KUiSysMsgCentre::PtInWindow(int x, int y, int includePenetrating) {
    if (!KWndWindow::PtInWindow(x, y, includePenetrating)) return 0;
    // Slots are packed from 0, so the first SlotCount() buttons are exactly the occupied ones.
    for (int i = 0; i < SlotCount(); ++i)
        if (m_Icons[i].PtInWindow(x, y, includePenetrating)) return i + 1;
    return 0;
}

// ------------------------------------------------------------------- paint

void KUiSysMsgCentre::GetCover(std::vector<int32_t>* out) const {
    RECT slots{};
    // Packed slots let one rectangle, grown icon by icon, stand for all of them.
    for (int i = 0; i < SlotCount(); ++i) GrowCover(m_Icons[i], &slots);
    AppendCover(slots, out);
    if (m_bHoverShown) {
        RECT text{};
        GrowCover(m_MsgText, &text);
        AppendCover(text, out);
    }
    if (m_nFlightX >= 0 && !m_Flight.empty()) {
        int width = 0, height = 0;
        m_Icons[m_nTargetSlot].GetSize(&width, &height);
        AppendCover({m_nFlightX, m_nFlightY, m_nFlightX + width, m_nFlightY + height}, out);
    }
}

void KUiSysMsgCentre::DrawGroupImage(int group, int kind, int x, int y, bool advance) {
    if (group < 1 || group > kGroups) return;
    KImageDrawParam& image = m_GroupImages[group - 1];
    if (!image.name[0]) return;
    // The image is shared by every icon of the group, so the frame set here lasts beyond this
    // call. A notice is pinned to its still frame; other kinds step on only if the caller allows
    // it.
    if (kind == SMK_NOTICE) image.frame = static_cast<int16_t>(m_GroupFrames[group - 1]);
    else if (advance) AdvanceImageFrame(image);
    // Drawn from a copy, so that the position does not end up in the shared image.
    KDrawImage at = image;
    at.x = x;
    at.y = y;
    DrawImage(at, 0);
}

bool KUiSysMsgCentre::PaintState(std::string* out) const {
    // Any waiting or flying icon makes this false, because its animation changes from one paint to
    // the next. The exact type test keeps a derived class, which may paint more, from inheriting
    // the answer.
    if (typeid(*this) != typeid(KUiSysMsgCentre) || !m_Slots.empty() || !m_Flight.empty() || !OwnPaintState(out))
        return false;
    // PaintWindow fills the hover rectangle according to this flag, so a change of it must show in
    // the state.
    out->push_back(m_bHoverShown ? '1' : '0');
    return true;
}

void KUiSysMsgCentre::PaintWindow() {
    KWndWindow::PaintWindow();
    if (m_bHoverShown) {
        int x = 0, y = 0, w = 0, h = 0;
        m_MsgText.GetAbsolutePos(&x, &y);
        m_MsgText.GetSize(&w, &h);
        FillScreenAlphaRect(x, y, w, h, kHoverColor, true);
    }
    // Marks the groups whose picture has already stepped in this paint; a flying icon of the same
    // group would otherwise advance it twice and double its speed. Indexing by group - 1 is valid
    // because Add keeps only groups 1 to kGroups.
    bool advanced[kGroups] = {};
    for (int i = 0; i < SlotCount(); ++i) {
        const KSysMsgLine& first = m_Slots[static_cast<size_t>(i)].front()->msg;
        int bx = 0, by = 0;
        m_Icons[i].GetPosition(&bx, &by);
        DrawGroupImage(first.group, first.kind, bx, by, true);
        advanced[first.group - 1] = true;
    }
    if (m_nFlightX >= 0 && !m_Flight.empty()) {
        const KSysMsgLine& flying = m_Flight.front()->msg;
        int wx = 0, wy = 0;
        GetAbsolutePos(&wx, &wy);
        // The flight is tracked in absolute coordinates but drawn relative to the window, like the
        // slot icons: at 746 in a strip that starts at 600 it is drawn at 146.
        DrawGroupImage(flying.group, flying.kind, m_nFlightX - wx, m_nFlightY - wy, !advanced[flying.group - 1]);
    }
}
