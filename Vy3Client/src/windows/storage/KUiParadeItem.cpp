/*
 * Shows another player's record in a window, together with the equipment that player wears.
 * OpenWindow copies the record, terminates its texts and leaves the copy in s_Pending, where the
 * constructor of the new window picks it up through m_Creator. Fill then writes the labels from
 * m_Player and calls the page's UpdateData. The record carries texts and numbers only, so
 * UpdateData asks the core for the items and the partner as they stand at that moment. CloseWindow
 * has the core clear its viewed items before the window goes.
 */
#include "windows/storage/KUiParadeItem.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "windows/KUiRoleNames.h"
#include "services/UiLifeCycle.h"
#include "windows/items/KUiItemShared.h"
#include "core/CoreCalls.h"

using namespace itemwin;

namespace {

// A text field of the record, cut at its end when it is not terminated.
void CopyField(char (&out)[32], const char (&in)[32]) {
    // All 32 bytes are copied and the last is then set to zero, so a text that fills the whole
    // array loses its last character and 31 remain. Shorter texts are unchanged.
    std::memcpy(out, in, sizeof(out));
    out[sizeof(out) - 1] = 0;
}

// An empty text shows as three dashes. The value must not be null, since its first character is
// read.
void SetOrDashes(KWndText& text, const char* value) { text.SetText(value[0] ? value : "---"); }

void SetNumber(KWndText& text, long long value) {
    // The longest long long, the minimum with its sign, takes 20 characters and a terminator, so
    // 24 are enough.
    char shown[24];
    std::snprintf(shown, sizeof(shown), "%lld", value);
    text.SetText(shown);
}

}  // namespace

// --- page -------------------------------------------------------------------------------

KUiParadeEquip::KUiParadeEquip() {
    // The index of a cell is its equipment part. UpdateData relies on this when it uses an item's
    // nX as the index.
    for (int part = 0; part < kEquipPartCount; ++part) {
        m_Cells[part].SetPart(part);
        if (!UiEquipPartTakesInput(part)) m_Cells[part].Enable(false);
    }
    m_PetBox.EnablePickup(false);
}

void KUiParadeEquip::UpdateData() {
    // The partner's box is emptied first, so that a player without a partner does not keep the one
    // shown before.
    m_PetBox.Clear();
    int32_t pet[6] = {};  // the partner's kind and index, then four words not shown
    if (CoreList::Object17(App().Core(), pet, 0) >= 0 && pet[0] != 0) m_PetBox.SetObject(pet[0], pet[1], 0, 0);
    // Every cell is emptied before the query, because the answer lists only worn items and says
    // nothing about parts that became bare.
    for (KUiParadeItemBox& cell : m_Cells) cell.ShowItem(nullptr);
    std::vector<KUiObjectDesc> worn;
    // The items arrive in a list in which nX names the part. The range check below keeps an entry
    // with another position from writing outside m_Cells.
    UiQueryFixedRoom(LST_OBJECTS_NEAR, kEquipPartCount, UOP_EQUIPMENT, worn);
    for (const KUiObjectDesc& item : worn)
        if (item.nKind == UOD_ITEM && item.nX >= 0 && item.nX < kEquipPartCount) m_Cells[item.nX].ShowItem(&item);
}

// --- window -----------------------------------------------------------------------------

namespace {
using P = KUiParadeItem;
// Builds the table in two steps: the fixed controls first, then one row per equipment part. The
// two PetObjBox rows read the same section, one for the background image and one for the object
// box over it.
KUiControlTable<P> MakeControls() {
    KUiControlTable<P> table = {
        {"BtnClose", UI_MEMBER(P, m_BtnClose), "KWndButton"},
        {"BtnLink", UI_MEMBER(P, m_BtnLink), "KWndButton"},
        {"Face", UI_MEMBER(P, m_Face), "KWndImage"},
        {"TxtName", UI_MEMBER(P, m_Name), "KWndText32"},
        {"TxtTitle", UI_MEMBER(P, m_Title), "KWndText32"},
        {"TxtGuildName", UI_MEMBER(P, m_GuildName), "KWndText32"},
        {"TxtPKValue", UI_MEMBER(P, m_PKValue), "KWndText32"},
        {"TxtMateName", UI_MEMBER(P, m_MateName), "KWndText32"},
        {"TxtPowerValue", UI_MEMBER(P, m_Power), "KWndText32"},
        {"TxtGuildPoint", UI_MEMBER(P, m_GuildPoint), "KWndText32"},
        {"ImgBackground", UI_MEMBER(P, m_Page), "KWndImage"},
        {"PetObjBox", UI_MEMBER(P, m_Page.m_PetBg), "KWndImage", UI_MEMBER(P, m_Page)},
        {"PetObjBox", UI_MEMBER(P, m_Page.m_PetBox), "KWndObjectBox", UI_MEMBER(P, m_Page)},
    };
    // The cells, children of the page, one per equipment part.
    static KWndWindow* (*const kCell[kEquipPartCount])(P&) = {
        UI_MEMBER(P, m_Page.m_Cells[0]),  UI_MEMBER(P, m_Page.m_Cells[1]),  UI_MEMBER(P, m_Page.m_Cells[2]),
        UI_MEMBER(P, m_Page.m_Cells[3]),  UI_MEMBER(P, m_Page.m_Cells[4]),  UI_MEMBER(P, m_Page.m_Cells[5]),
        UI_MEMBER(P, m_Page.m_Cells[6]),  UI_MEMBER(P, m_Page.m_Cells[7]),  UI_MEMBER(P, m_Page.m_Cells[8]),
        UI_MEMBER(P, m_Page.m_Cells[9]),  UI_MEMBER(P, m_Page.m_Cells[10]), UI_MEMBER(P, m_Page.m_Cells[11]),
        UI_MEMBER(P, m_Page.m_Cells[12]), UI_MEMBER(P, m_Page.m_Cells[13]), UI_MEMBER(P, m_Page.m_Cells[14]),
        UI_MEMBER(P, m_Page.m_Cells[15]), UI_MEMBER(P, m_Page.m_Cells[16]),
    };
    // Section and cell are paired by the part number, so both arrays must keep the order of the
    // equipment parts. If kEquipPartCount grows, kCell needs a new entry too, or the added slot
    // holds a null pointer.
    for (int part = 0; part < kEquipPartCount; ++part)
        table.push_back({kEquipPartSections[part], kCell[part], "KUiParadeItemBox", UI_MEMBER(P, m_Page)});
    return table;
}
}  // namespace

const KUiControlTable<KUiParadeItem> KUiParadeItem::kControls = MakeControls();

const KUiHandlerTable<KUiParadeItem> KUiParadeItem::kHandlers = {
    {UI_MEMBER(KUiParadeItem, m_BtnClose), WND_NOTIFY_CLICK, &KUiParadeItem::OnClose},
    {UI_MEMBER(KUiParadeItem, m_BtnLink), WND_NOTIFY_CLICK, &KUiParadeItem::OnLink},
};

void KUiParadeItem::OnSchemeLoaded(IIniFile&) {
    // The page's figure follows the player the window was made for.
    int frame = 0;
    // Each figure has two frames, the second for sex 0. Figure 2 with sex 0 gives (2 - 1) * 2 + 1
    // = 3, and with another sex 2. Figures outside 1..3 use frame 0.
    if (m_Creator.figure >= 1 && m_Creator.figure <= 3) frame = (m_Creator.figure - 1) * 2 + (m_Creator.sex == 0 ? 1 : 0);
    m_Page.SetFrame(frame);
    m_Page.m_PetBox.EnablePickup(false);
}

// Carries the record into the constructor, which takes no arguments: the default initializer of
// m_Creator copies it.
KUiViewedPlayer KUiParadeItem::s_Pending{};

KUiParadeItem* KUiParadeItem::OpenWindow(const KUiViewedPlayer* record) {
    if (!record) return nullptr;
    // Works on a copy, as the caller's record is const and its texts may lack a terminator. Fill
    // passes these arrays on as plain C strings.
    KUiViewedPlayer player = *record;
    CopyField(player.name, record->name);
    CopyField(player.title, record->title);
    CopyField(player.mateName, record->mateName);
    CopyField(player.guildName, record->guildName);
    // Must be set before Create, because m_Creator is copied during construction. m_Player is
    // assigned only after Create returns, too late for anything that runs inside it.
    s_Pending = player;
    KUiParadeItem* window = Create();
    if (!window) return nullptr;
    window->m_Player = player;
    window->Fill();
    window->BringToTop();
    PlayUiSound(0);
    window->Show();
    return window;
}

void KUiParadeItem::CloseWindow(bool destroy) {
    if (!Existing()) return;
    // Done only when the window exists, so a second close does not send the clear again.
    CoreAction::ViewEquipClear(App().Core(), 0, 0);
    KUiSingleton<KUiParadeItem>::CloseWindow(destroy);
}

void KUiParadeItem::Fill() {
    m_Face.SetImage(1, GetPortraitImage(m_Player.sex, m_Player.portrait, 1), false);
    m_Face.SetFrame(0);
    m_Name.SetText(m_Player.name);
    SetOrDashes(m_Title, m_Player.title);
    SetOrDashes(m_MateName, m_Player.mateName);
    SetOrDashes(m_GuildName, m_Player.guildName);
    SetNumber(m_PKValue, m_Player.pkValue);
    SetNumber(m_Power, m_Player.power);
    SetNumber(m_GuildPoint, m_Player.guildPoints);
    m_Page.UpdateData();
}

void KUiParadeItem::OnLink() {
    char name[32] = {};
    // The name is read back from the label, with a null text taken as empty. An empty name inserts
    // no link into the chat bar.
    std::snprintf(name, sizeof(name), "%s", m_Name.GetTextPtr() ? m_Name.GetTextPtr() : "");
    if (name[0]) UiCall<UIOP(KUiChatBar, InsertCharLink)>(name, 0);
}

int KUiParadeItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // A handled message returns 0 here, and the rest goes to the animated base window.
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

// The program knows the window by its page's name.
UI_DEFINE_WINDOW_OPS(KUiParadeEquip) { return UiListedWindowOps<KUiParadeItem, UiWindowId::KUiParadeEquip>(); }
