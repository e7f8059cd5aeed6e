/*
 * Receives system messages and carries those that need an icon from arrival to removal. Add copies
 * a new one into a Kept record at the end of m_Flight. Pulse moves the front record's icon
 * leftwards until Land files it in the slot of its group, then the next one starts. RemoveMessage
 * takes a record out of its slot and hands it to Open or back to the spare list. Between calls no
 * slot in m_Slots is empty, which the unchecked front() calls rely on, and a negative m_nFlightX
 * means that no icon is flying.
 */
#include "windows/dialogs/KUiSysMsgCentre.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"

namespace {

// Without an ini the fallback is used. A negative setting becomes 0 before the cast, since -1
// would otherwise turn into an interval of 4294967295.
uint32_t ReadInterval(IIniFile* ini, const char* key, int fallback) {
    int value = fallback;
    if (ini) ini->GetInteger("Main", key, fallback, &value);
    return static_cast<uint32_t>(std::max(value, 0));
}

}  // namespace

// The bound stops one byte short of the array, so a text that fills it without a terminator is
// still read within its limits.
std::string KUiSysMsgCentre::TextOf(const KSysMsgLine& msg) {
    return std::string(msg.text, strnlen(msg.text, sizeof msg.text - 1));
}

// Encodes in place: the added zero gives the encoder a terminator but is not counted in the length
// passed. The result is cut to the length returned, or to nothing if that is negative, and callers
// must use its size because it may hold zero bytes.
std::string KUiSysMsgCentre::Encoded(std::string text) {
    text.push_back('\0');
    const int length = TEncodeText(text.data(), static_cast<int>(text.size() - 1));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

const KUiControlTable<KUiSysMsgCentre> KUiSysMsgCentre::kControls = {
    {"MsgText", UI_MEMBER(KUiSysMsgCentre, m_MsgText), "KWndText32"},
    {"MsgIcon_1", UI_MEMBER(KUiSysMsgCentre, m_Icons[0]), "KWndButton"},
    {"MsgIcon_2", UI_MEMBER(KUiSysMsgCentre, m_Icons[1]), "KWndButton"},
    {"MsgIcon_3", UI_MEMBER(KUiSysMsgCentre, m_Icons[2]), "KWndButton"},
    {"MsgIcon_4", UI_MEMBER(KUiSysMsgCentre, m_Icons[3]), "KWndButton"},
    {"MsgIcon_5", UI_MEMBER(KUiSysMsgCentre, m_Icons[4]), "KWndButton"},
    {"MsgIcon_6", UI_MEMBER(KUiSysMsgCentre, m_Icons[5]), "KWndButton"},
};
// Every message comes from a slot button or the message box: the window's
// procedure tells them apart itself.
const KUiHandlerTable<KUiSysMsgCentre> KUiSysMsgCentre::kHandlers = {};

const KUiOperationTable KUiSysMsgCentre::kOperations = {
    // (record, extra data)
    UiOpEntry<UIOP(KUiSysMsgCentre, AddSystemMessage)>(
        [](const KSysMsgLine* record, const void* extra) { return AddSystemMessage(record, extra) ? 1 : 0; }),
    // (scheme folder)
    UiOpEntry<UIOP(KUiSysMsgCentre, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
};

KUiSysMsgCentre::~KUiSysMsgCentre() = default;

// One section serves two purposes: button i marks the place of slot i, while the picture read here
// belongs to group i + 1. Slots are packed, so group 5 may well be drawn at button 0, which is why
// the buttons drop their own pictures.
void KUiSysMsgCentre::OnSchemeLoaded(IIniFile& ini) {
    IIniFile* settings = App().UiContext().GetSettingIni();
    m_uMoveInterval = ReadInterval(settings, "SysMsgMoveInterval", 20);
    m_uDisappearInterval = ReadInterval(settings, "SysMsgDisappearInterval", 30000);
    for (int i = 0; i < kGroups; ++i) {
        char section[16], image[128] = {};
        std::snprintf(section, sizeof section, "MsgIcon_%d", i + 1);
        m_Icons[i].DropImage();
        ini.GetString(section, "Image", "", image, sizeof image);
        int frame = 0;
        ini.GetInteger(section, "Frame", 0, &frame);
        KImageDrawParam& draw = m_GroupImages[i];
        InitImageDrawParam(draw);
        std::snprintf(draw.name, sizeof draw.name, "%s", image);
        draw.type = IMAGE_TYPE_SPRITE;
        draw.alpha = 255;
        draw.frame = 0;
        // The still frame that DrawGroupImage shows for a notice; other kinds step through the
        // animation instead.
        m_GroupFrames[i] = std::max(frame, 0);
    }
}

bool KUiSysMsgCentre::AddSystemMessage(const KSysMsgLine* record, const void* extra) {
    KUiSysMsgCentre* centre = Existing();
    if (!record || !centre || (record->extraLength && !extra)) return false;
    return centre->Add(*record, extra);
}

// The order of the tests matters: group 0 is plain text whatever its kind, and the inlay question
// is asked at once without a record. A dropped duplicate also returns true, as the message counts
// as handled.
bool KUiSysMsgCentre::Add(const KSysMsgLine& record, const void* extra) {
    if (record.group == 0) {
        ShowPlainText(record);
        return true;
    }
    if (record.kind == SMK_INLAY_CONFIRM) {
        AskInlay();
        return true;
    }
    // A group without an icon of its own is shown as a plain line, so that
    // nothing the world says is lost.
    if (record.group > kGroups) {
        ShowPlainText(record);
        return true;
    }
    if (record.kind != SMK_INFO_BOX && IsDuplicate(record, extra)) return true;
    KeptPtr kept = GetFreeRecord();
    kept->msg = record;
    // The struct copy above also brought along whatever lay behind the text's end; clearing first
    // leaves zeros there and a terminator in the last byte.
    std::memset(kept->msg.text, 0, sizeof kept->msg.text);
    std::memcpy(kept->msg.text, record.text, strnlen(record.text, sizeof record.text - 1));
    if (record.extraLength) std::memcpy(kept->extra, extra, record.extraLength);
    // Replaces the sender's stamp with the arrival time, from which Pulse counts a notice's
    // lifetime, flight included.
    kept->msg.stamp = UiGetCurrentTime();
    m_Flight.push_back(std::move(kept));
    // Only a record that finds the queue empty starts a flight; a later one must not reset the
    // icon already under way, and Land starts it in its turn.
    if (m_Flight.size() == 1) StartFlight();
    return true;
}

bool KUiSysMsgCentre::IsDuplicate(const KSysMsgLine& record, const void* extra) const {
    const std::string text = TextOf(record);
    auto same = [&](const KeptPtr& k) {
        return k->msg.group == record.group && k->msg.kind == record.kind && k->msg.priority == record.priority &&
               TextOf(k->msg) == text && (record.extraLength == 0 || !std::memcmp(k->extra, extra, record.extraLength));
    };
    if (std::any_of(m_Flight.begin(), m_Flight.end(), same)) return true;
    for (const auto& slot : m_Slots)
        if (slot.front()->msg.group == record.group) return std::any_of(slot.begin(), slot.end(), same);
    return false;
}

// A reused record is wiped, so no extra data of its former message stays behind the new one's.
KUiSysMsgCentre::KeptPtr KUiSysMsgCentre::GetFreeRecord() {
    if (m_Spare.empty()) return std::make_unique<Kept>();
    KeptPtr record = std::move(m_Spare.back());
    m_Spare.pop_back();
    *record = Kept{};
    return record;
}

// Accepts null, which AskQuestion relies on when no question is pending. Beyond kSpareLimit the
// record is freed on return.
void KUiSysMsgCentre::Recycle(KeptPtr record) {
    if (record && static_cast<int>(m_Spare.size()) < kSpareLimit) m_Spare.push_back(std::move(record));
}

int KUiSysMsgCentre::SlotSize(int slot) const {
    return slot >= 0 && slot < SlotCount() ? static_cast<int>(m_Slots[static_cast<size_t>(slot)].size()) : 0;
}

const KSysMsgLine* KUiSysMsgCentre::SlotMessage(int slot, int n) const {
    if (n < 0 || n >= SlotSize(slot)) return nullptr;
    return &m_Slots[static_cast<size_t>(slot)][static_cast<size_t>(n)]->msg;
}

// ------------------------------------------------------------------ flight

void KUiSysMsgCentre::RetargetFlight() {
    // Looks for the slot that holds the flying group, or else the first free one: with groups 3
    // and 5 waiting, group 1 heads for slot 2. Positions are absolute. An icon already flying
    // keeps its place and only its target changes.
    if (m_Flight.empty()) return;
    const uint8_t group = m_Flight.front()->msg.group;
    int slot = 0;
    while (slot < SlotCount() && m_Slots[static_cast<size_t>(slot)].front()->msg.group != group) ++slot;
    m_nTargetSlot = std::min(slot, kGroups - 1);
    int bx = 0, by = 0, wx = 0, wy = 0;
    m_Icons[m_nTargetSlot].GetPosition(&bx, &by);
    GetAbsolutePos(&wx, &wy);
    m_nTargetX = bx + wx;
    if (m_nFlightX < 0) {
        // In from the strip's own right end, not the screen's: the icons
        // keep to the strip wherever the layout puts it (a strip along the
        // screen's right edge still has them fly in from there), instead of
        // crossing the world from the far side at every message.
        int width = 0, height = 0, iconWidth = 0, iconHeight = 0;
        GetSize(&width, &height);
        m_Icons[m_nTargetSlot].GetSize(&iconWidth, &iconHeight);
        m_nFlightX = std::max(wx + width - iconWidth, m_nTargetX);
        m_nFlightY = by + wy;
    }
}

void KUiSysMsgCentre::StartFlight() {
    m_nFlightX = -1;
    if (m_Flight.empty()) return;
    m_uLastStep = UiGetCurrentTime();
    RetargetFlight();
}

void KUiSysMsgCentre::Land() {
    KeptPtr record = std::move(m_Flight.front());
    m_Flight.erase(m_Flight.begin());
    m_nFlightX = -1;
    if (m_nTargetSlot >= SlotCount()) m_Slots.emplace_back();
    auto& slot = m_Slots[static_cast<size_t>(std::min(m_nTargetSlot, SlotCount() - 1))];
    // Higher priority first; among equal priorities the newest first.
    auto at = std::find_if(slot.begin(), slot.end(),
                           [&](const KeptPtr& k) { return k->msg.priority <= record->msg.priority; });
    // Into priorities 5, 3, 3 a new 3 goes at index 1. Index 0 is what a click opens and the hover
    // text shows.
    slot.insert(at, std::move(record));
    StartFlight();
}

// Both loops run backwards because RemoveMessage may erase the message and, with its last one, the
// whole slot. Only notices in a slot expire, after (priority + 1) intervals: priority 2 at 30000
// lasts 90000.
void KUiSysMsgCentre::Pulse() {
    for (int i = SlotCount() - 1; i >= 0; --i) {
        for (int n = SlotSize(i) - 1; n >= 0; --n) {
            Kept& k = *m_Slots[static_cast<size_t>(i)][static_cast<size_t>(n)];
            if (k.msg.kind != SMK_NOTICE) continue;
            uint32_t stamp = k.msg.stamp;
            if (UiTimerElapsed((k.msg.priority + 1u) * m_uDisappearInterval, stamp)) RemoveMessage(i, n, false);
        }
    }
    if (m_nFlightX >= 0 && !m_Flight.empty() && UiTimerElapsed(m_uMoveInterval, m_uLastStep)) {
        m_nFlightX -= kFlightStep;
        // The last step may overshoot: from 100 above the target the offsets are 76, 52, 28, 4 and
        // -20, so the fifth step lands.
        if (m_nFlightX <= m_nTargetX) Land();
    }
}

// ------------------------------------------------------- opening, answers

void KUiSysMsgCentre::RemoveMessage(int slot, int n, bool open) {
    if (n < 0 || n >= SlotSize(slot)) return;
    auto& list = m_Slots[static_cast<size_t>(slot)];
    KeptPtr record = std::move(list[static_cast<size_t>(n)]);
    list.erase(list.begin() + n);
    if (!list.empty()) {
        ShowHoverText(slot);
    } else {
        // Later slots move down by one, so a flight bound for slot 2 may now belong in slot 1 and
        // has to be retargeted.
        m_Slots.erase(m_Slots.begin() + slot);
        RetargetFlight();
        m_MsgText.SetText("");
        m_bHoverShown = false;
    }
    // Opened last: what it opens may call back into the centre.
    if (open) Open(std::move(record));
    else Recycle(std::move(record));
}

void KUiSysMsgCentre::ClearAll() {
    for (int i = SlotCount() - 1; i >= 0; --i)
        for (int n = SlotSize(i) - 1; n >= 0; --n) RemoveMessage(i, n, false);
}

UI_DEFINE_WINDOW(KUiSysMsgCentre)
