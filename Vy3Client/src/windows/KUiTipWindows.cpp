/*
 * Connects the toolkit's tips, popup menu and object cells to the world library.
 * InstallTipAndPopupMenu hands the toolkit one shared object source, whose methods turn a cell
 * into an object description and pass it to the core shell. Tip requests from that source end in
 * ShowGameObjectTip, which fills two records from the library and lays them out in the single tip
 * window. The shell is looked up on each call, and without it queries give 0 or false and drawing
 * does nothing. Two operation tables let the registry reach the tip and its style.
 */
#include "windows/KUiTipWindows.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "ui/KMouseOver.h"
#include "ui/KPopupMenu.h"
#include "ui/KTipStyle.h"
#include "ui/UiServices.h"
#include "windows/KUiWindowPattern.h"

namespace {

constexpr uint32_t kObjectTipColor = 0xFFFFFFFFu;
constexpr uint32_t kTradeAltMode = 0x10;

// A record's text field as a terminated string.
template <size_t N>
std::string Field(const char (&field)[N]) {
    // The length is bounded by the array, so a field filled to its last byte without a terminator
    // is still read only within its bounds.
    return std::string(field, strnlen(field, N));
}

// The object boxes' and matrices' answers, from the world library.
class KWorldObjectSource final : public KUiObjectSource {
public:
    int State(const KWndObjectCell& cell) override {
        iCoreShell* shell = App().CoreOrNull();
        const KUiObjectDesc object = UiDescOf(cell);
        return shell ? CoreList::CanEquip(*shell, &object, 0) : 0;
    }
    uint32_t QualityColor(const KWndObjectCell& cell) override {
        iCoreShell* shell = App().CoreOrNull();
        const KUiObjectDesc object = UiDescOf(cell);
        return shell ? static_cast<uint32_t>(CoreList::ItemField400(*shell, &object, 0)) : 0;
    }
    void DrawIcon(int kind, int index, int x, int y, int width, int height, const KUiIconStyle& style) override {
        iCoreShell* shell = App().CoreOrNull();
        if (!shell) return;
        const KUiIconStyle::ItemOptions& o = style.item;
        // The icon style keeps only the address of these options, so they must live until
        // DrawObjectIcon returns; don't move them into the branch below.
        const KItemPaintOptions options{.Centred = o.centred,
                                        .ShowKindCount = o.showKindCount,
                                        .ShowStack = o.showStack,
                                        .CoolDown = o.coolDown,
                                        .Big = o.big,
                                        .Female = o.female,
                                        .Alpha = o.alpha};
        KObjectIconStyle icon;
        // PLAIN changes only the placement and ITEM only the options; another mode draws with the
        // style's defaults.
        if (style.mode == KUiIconStyle::PLAIN) icon.placement = KIconPlacement::AtPoint;
        else if (style.mode == KUiIconStyle::ITEM) icon.item = &options;
        shell->DrawObjectIcon(kind, index, x, y, width, height, icon);
    }
    int SortField(const KWndObjectCell& cell, int field) override {
        // The position in this table is the field number callers pass: 0 genre, 1 detail, 2
        // particular, 3 level. Reordering it would change what they sort by; a number outside
        // gives 0.
        static constexpr int (*kFields[])(iCoreShell&, const KUiObjectDesc*, int) = {
            &CoreList::ItemGenre, &CoreList::ItemDetail, &CoreList::ItemParticular, &CoreList::ItemLevel};
        iCoreShell* shell = App().CoreOrNull();
        if (!shell || field < 0 || field >= static_cast<int>(std::size(kFields))) return 0;
        const KUiObjectDesc object = UiDescOf(cell);
        return kFields[field](*shell, &object, 0);
    }
    void MoveItem(const KWndObjectCell& fromCell, const KWndObjectCell& toCell) override {
        const KUiObjectDesc from = UiDescOf(fromCell), to = UiDescOf(toCell);
        if (iCoreShell* shell = App().CoreOrNull())
            CoreAction::PutItem(*shell, &from, &to);
    }
    // The world answers whether the client has no character in the world.
    bool HasNoCharacter() override {
        iCoreShell* shell = App().CoreOrNull();
        return shell && CoreQuery::PlayerIsMale(*shell, 0, 0) == 0;
    }
    void ShowTip(KWndWindow* window, int parameter, int kind, int index, int place, int x, int y,
                 int backgroundFrame) override {
        ShowGameObjectTip(window, parameter, kind, index, place, x, y, backgroundFrame);
    }
};

}  // namespace

void ShowGameObjectTip(KWndWindow* window, int parameter, int kind, int index, int place, int x, int y,
                       int backgroundFrame) {
    KMouseOver& tip = MouseOver();
    // Comes before the shell check so that the old tip is dropped even when no new one can be
    // built.
    tip.Cancel();
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return;
    KUiObjectDesc object{};
    object.nKind = kind;
    object.nIndex = index;
    object.nPlace = place;
    const uint32_t modes = App().UiContext().GetModeMask();
    // The whole mask is compared, not one bit: exactly 0x10 takes the alternative trade query, any
    // other nonzero mask such as 0x11 the ordinary trade query, and 0 the plain object query.
    int (*const query)(iCoreShell&, const KUiObjectDesc*, void*) = modes == kTradeAltMode ? &CoreQuery::ItemTipTradeAlt
                                                                    : modes                 ? &CoreQuery::ItemTipTrade
                                                                                            : &CoreQuery::ObjectTip;

    // Two records of almost 5 KB each: on the heap, zeroed.
    auto main = std::make_unique<KUiObjectTipRecord>();
    auto worn = std::make_unique<KUiObjectTipRecord>();
    // Both records start zeroed, so a query that writes no text leaves text[0] at 0 and its part
    // of the tip is skipped below.
    query(*shell, &object, main.get());
    CoreQuery::ItemEquippedTip(*shell, &object, worn.get());

    // The old texts go before the new ones are set, because the worn item's texts are added to the
    // tip and not put in place of what it holds.
    tip.ClearTexts(backgroundFrame);
    tip.SetOwner(window, parameter, x, y, false, 0);
    if (main->text[0])
        tip.SetTipTexts(Field(main->title).c_str(), Field(main->text).c_str(), Field(main->picture1).c_str(),
                        Field(main->picture2).c_str(), kObjectTipColor, main->mark, main->level, 0);
    // Tested apart from the main record, so either description can appear without the other. The
    // temporary strings last until the call ends.
    if (worn->text[0])
        tip.AddTipTexts(Field(worn->title).c_str(), Field(worn->text).c_str(), Field(worn->picture1).c_str(),
                        Field(worn->picture2).c_str(), kObjectTipColor, worn->mark, worn->level);
    tip.Show();
    tip.BringToTop();
    int ax = 0, ay = 0;
    // The position is read back from the tip, which was given x and y through SetOwner, and then
    // applied once the texts are in and the tip is shown.
    tip.GetAnchor(&ax, &ay);
    tip.Place(ax, ay);
}

void DrawHeldObjectIcon(int x, int y, const KWndObjectCell& object) {
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return;
    // A skill centred on the cursor; an item around it by its cells, with the
    // number of such items in the bags.
    static constexpr KItemPaintOptions kHeldItem{.ShowKindCount = 1, .Female = -1};
    KObjectIconStyle style;
    // The four centred kinds all have 4 in their low 16 bits and differ only above them. Kinds not
    // listed keep the default style.
    switch (object.nKind) {
        case 4:
        case 0x10004:
        case 0x20004:
        case 0x40004: style.placement = KIconPlacement::Centred; break;
        case UOD_ITEM: style.item = &kHeldItem; break;
        default: break;
    }
    shell->DrawObjectIcon(object.nKind, object.nIndex, x, y, 0, 0, style);
}

// The tip window and the tip style as the interface's start-up and scheme
// changes reach them.
namespace {

// The registry entry stores this table's address, so the table must have static lifetime; the same
// holds for the style's table below.
const KUiOperationTable kTipOperations = {
    UiOpEntry<UIOP(KMouseOver, Initialize)>(
     []() {
         // The folder is asked for at each call, so initializing again after a scheme change uses
         // the new one.
         char folder[128];
         UiCurrentSchemeFolder(folder, sizeof(folder));
         MouseOver().Initialize(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KMouseOver, HideTip)>(
     []() {
         MouseOver().HideTip();
         return 1;
     }),
};

const KUiOperationTable kTipStyleOperations = {
    // (scheme folder)
    UiOpEntry<UIOP(KTipStyle, LoadScheme)>(
     [](const char* folder) {
         LoadTipStyle(folder);
         return 1;
     }),
};

}  // namespace

UI_DEFINE_WINDOW_OPS(KMouseOver) {
    return UiResidentWindowOps(kTipOperations, [] { return MouseOver().IsVisible() != 0; });
}

// No visibility test is passed, since the style only answers operations and has no window to show.
UI_DEFINE_WINDOW_OPS(KTipStyle) { return UiResidentWindowOps(kTipStyleOperations); }

void InstallTipAndPopupMenu() {
    g_UiServices.tip = MouseOver_Host();
    g_UiServices.popup = PopupMenu_Host();
    g_UiServices.objects = WorldObjectSource();
}

// The source has no state of its own, so one static instance serves every caller. The caller must
// not delete it.
KUiObjectSource* WorldObjectSource() {
    static KWorldObjectSource source;
    return &source;
}
