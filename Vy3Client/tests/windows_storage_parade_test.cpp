// Another player's equipment: the world's notice opens the window with the
// player's lines ("---" for what is missing), the worn items and the
// companion in read-only cells, the link button, and closing frees the
// viewed items; a window made again takes the new player's figure.  Also
// the page of the sample game folder as it is drawn: every item of the
// sample that can be worn shows whole inside its cell, over nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/sample_game_items.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "support/window_areas.h"
#include "ui/KWndRoot.h"
#include "windows/storage/KUiParadeItem.h"

namespace {

std::string Scheme() {
    std::string s = "[Main]\nLeft=100\nTop=40\nWidth=400\nHeight=420\n"
                    "[BtnClose]\nLeft=370\nTop=4\nWidth=24\nHeight=20\n"
                    "[BtnLink]\nLeft=300\nTop=4\nWidth=60\nHeight=20\n"
                    "[Face]\nLeft=10\nTop=10\nWidth=60\nHeight=60\n";
    const char* texts[] = {"TxtName", "TxtTitle", "TxtGuildName", "TxtPKValue", "TxtMateName", "TxtPowerValue",
                           "TxtGuildPoint"};
    for (int i = 0; i < 7; ++i)
        s += std::string("[") + texts[i] + "]\nLeft=80\nTop=" + std::to_string(10 + 16 * i) + "\nWidth=200\nHeight=16\n";
    s += "[ImgBackground]\nLeft=10\nTop=130\nWidth=380\nHeight=280\nImage=\\ui\\figure.spr\n"
         "[PetObjBox]\nLeft=340\nTop=240\nWidth=30\nHeight=30\n";
    for (int part = 0; part < kEquipPartCount; ++part)
        s += std::string("[") + kEquipPartSections[part] + "]\nLeft=" + std::to_string(10 + (part % 6) * 50) +
             "\nTop=" + std::to_string(10 + (part / 6) * 50) + "\nWidth=40\nHeight=40\n";
    return s;
}

class ViewWorld : public ItemWorldShell {
public:
    int QueryList(int id, intptr_t a, intptr_t b) override {
        if (id == LST_OBJECT_17 && a) {
            auto* out = reinterpret_cast<int32_t*>(a);
            std::memset(out, 0, 6 * sizeof(int32_t));
            if (hasPet) out[0] = 14, out[1] = 1;
            return 0;
        }
        return ItemWorldShell::QueryList(id, a, b);
    }
    bool hasPet = false;
};

KUiViewedPlayer Player(const char* name, uint8_t figure, uint8_t sex) {
    KUiViewedPlayer p{};
    std::snprintf(p.name, sizeof(p.name), "%s", name);
    p.power = 1234;
    p.guildPoints = 56;
    p.pkValue = 3;
    p.figure = figure;
    p.sex = sex;
    p.portrait = 2;
    return p;
}

struct ParadeTest : ::testing::Test {
    ParadeTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiParadeItem>(Scheme());
        ui.shell.AddImage("\\ui\\figure.spr", 380, 280, 6);
        std::vector<KUiObjectDesc> worn(17, KUiObjectDesc{});
        worn[0] = RoomItem(81, 0, 0);
        worn[3] = RoomItem(84, 3, 0, 1, 2);
        world.rooms[LST_OBJECTS_NEAR] = worn;
    }
    ~ParadeTest() override { KUiParadeItem::CloseWindow(true); }
    KUiParadeItem* Notify(const KUiViewedPlayer& p) {
        ClientCallback().OnCoreNotify(NTF_VIEW_EQUIP, reinterpret_cast<intptr_t>(&p), 0);
        KUiParadeItem* w = KUiParadeItem::GetIfVisible();
        if (w) {
            ui.NameControls(*w);
            ui.Name(&w->m_Page.m_Cells[3], "WeaponCell");
        }
        return w;
    }
    static std::string Text(const KWndText& t) { return t.GetTextPtr(); }

    UiHarness ui;
    ViewWorld world;
};

TEST_F(ParadeTest, TheNoticeShowsThePlayerAndTheWornItemsReadOnly) {
    world.hasPet = true;
    KUiViewedPlayer p = Player("Lan", 2, 1);
    std::snprintf(p.guildName, sizeof(p.guildName), "%s", "Hoa");
    KUiParadeItem* w = Notify(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w->m_Name), "Lan");
    EXPECT_EQ(Text(w->m_Title), "---");
    EXPECT_EQ(Text(w->m_MateName), "---");
    EXPECT_EQ(Text(w->m_GuildName), "Hoa");
    EXPECT_EQ(Text(w->m_PKValue), "3");
    EXPECT_EQ(Text(w->m_Power), "1234");
    EXPECT_EQ(Text(w->m_GuildPoint), "56");
    KUiObjectDesc o{};
    ASSERT_TRUE(UiGetObject(w->m_Page.m_Cells[0].m_Box, &o));
    EXPECT_EQ(o.nIndex, 81);
    ASSERT_TRUE(UiGetObject(w->m_Page.m_Cells[3].m_Box, &o));
    EXPECT_EQ(o.nIndex, 84);
    EXPECT_FALSE(UiGetObject(w->m_Page.m_Cells[1].m_Box, &o) && o.nKind);
    ASSERT_TRUE(UiGetObject(w->m_Page.m_PetBox, &o));
    EXPECT_EQ(o.nKind, 14);
    EXPECT_EQ(w->m_Page.GetFrame(), 2);  // figure 2, sex 1

    // Cells take no input.
    ui.Click("WeaponCell");
    EXPECT_TRUE(world.requests.empty());

    // A text longer than its field is cut, never read beyond it.
    KUiViewedPlayer wide = Player("x", 1, 0);
    std::memset(wide.name, 'N', sizeof(wide.name));
    w = Notify(wide);
    EXPECT_EQ(Text(w->m_Name), std::string(31, 'N'));
    EXPECT_EQ(w->m_Page.GetFrame(), 2);  // still the figure it was made for
}

TEST_F(ParadeTest, TheLinkButtonInsertsTheNameAndClosingFreesTheViewedItems) {
    RecordingWindowSet windows({"KUiChatBar"});
    std::string linked;
    windows.OnCall("KUiChatBar", "InsertCharLink", [&](intptr_t text, intptr_t) {
        linked = reinterpret_cast<const char*>(text);
        return 1;
    });
    Notify(Player("Lan", 1, 1));
    ui.Click("BtnLink");
    EXPECT_EQ(linked, "Lan");

    ui.Click("BtnClose");
    EXPECT_EQ(KUiParadeItem::Existing(), nullptr);
    int clears = 0;
    for (const auto& a : world.actions) clears += a.id == ACT_VIEW_EQUIP_CLEAR;
    EXPECT_EQ(clears, 1);
    WndRoot_FrameWalk();

    // Made again for a player of another figure.
    KUiParadeItem* w = Notify(Player("Binh", 3, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Page.GetFrame(), 5);
}

// --- the page of the sample game folder ---------------------------------------------------

std::string SampleScheme() { return ReadSampleGameFile(std::string("ui/001a/") + KUiParadeItem::kSchemeFile); }

// The figure as the page draws it: its picture at the page's image offset.
Area FigureArea(const KUiParadeEquip& page) {
    const SamplePicture figure = SamplePictureOf(page.GetDrawParam().name);
    const Area at = ScreenArea(page);
    return {at.x + page.GetDrawParam().x, at.y + page.GetDrawParam().y, figure.w, figure.h};
}

// The sample's window laid out from its scheme in the sample folder, showing
// a player who wears one item of the sample's equipment tables at a time on
// each part it can be worn on, and painted.  The world draws an item's
// picture at its own size centred on the box it is given: that picture must
// lie inside the box, the box inside its cell, and the picture must cover
// nothing else of the window (the figure, a neighbouring cell, the
// companion, the player's lines, the buttons).
TEST_F(ParadeTest, EverySampleItemAnotherPlayerWearsShowsWholeInItsCell) {
    const std::vector<SampleWornItem> items = SampleWornItems();
    ASSERT_FALSE(items.empty()) << SampleGameFolder() << ": build the sample-game target";
    ui.WriteScheme<KUiParadeItem>(SampleScheme());
    world.rooms[LST_OBJECTS_NEAR].clear();
    KUiParadeItem* w = Notify(Player("Lan", 1, 1));
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    const std::vector<KWndWindow*> parts = ShownParts(w);
    ui.Paint();
    const Area figure = FigureArea(w->m_Page);
    ASSERT_TRUE(figure.w > 0 && figure.h > 0) << "the figure " << w->m_Page.GetDrawParam().name << " cannot be read";

    for (const SampleWornItem& item : items) {
        const KUiParadeItemBox& cell = w->m_Page.m_Cells[item.part];
        SCOPED_TRACE(item.name + " (" + item.picture + " " + std::to_string(item.w) + "x" + std::to_string(item.h) +
                     ") worn on " + kEquipPartSections[item.part]);
        constexpr int kIndex = 700;
        std::vector<KUiObjectDesc> worn(kEquipPartCount, KUiObjectDesc{});
        worn[item.part] = RoomItem(kIndex, item.part, 0, std::max(1, item.w / 24), std::max(1, item.h / 24));
        world.rooms[LST_OBJECTS_NEAR] = worn;
        w->m_Page.UpdateData();
        world.icons.clear();
        ui.Paint();
        const auto* icon = world.IconOf(UOD_ITEM, kIndex);
        if (!icon) {
            ADD_FAILURE() << "the worn item is not drawn";
            continue;
        }
        const Area box{icon->x, icon->y, icon->w, icon->h};
        const Area shown = CentredOn(box, item.w, item.h);
        EXPECT_FALSE(figure.Meets(shown)) << "the picture " << Describe(shown) << " covers the figure "
                                          << Describe(figure);
        for (const std::string& fault : PictureFaults(box, item.w, item.h, cell, cell.m_Box, parts))
            ADD_FAILURE() << fault;
    }
}

// The sample's window: its panel picture is the window's size; each cell,
// the companion's box and the figure lie inside the page and apart from
// each other, and the page, the portrait, the player's lines and the
// buttons inside the window and apart, so that a cell that holds its
// pictures shows them over nothing else, cells of the parts the sample has
// no item for included.
TEST_F(ParadeTest, TheSampleWindowKeepsItsControlsApart) {
    ui.WriteScheme<KUiParadeItem>(SampleScheme());
    KUiParadeItem* w = Notify(Player("Lan", 1, 1));
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    ui.Paint();
    const SamplePicture panel = SamplePictureOf(w->GetDrawParam().name);
    EXPECT_TRUE(panel.w == ScreenArea(*w).w && panel.h == ScreenArea(*w).h)
        << "the panel " << panel.name << " is " << panel.w << "x" << panel.h << ", the window "
        << Describe(ScreenArea(*w));
    KUiParadeEquip& page = w->m_Page;
    const std::vector<std::pair<std::string, Area>> onPage = [&] {
        std::vector<std::pair<std::string, Area>> out = {{"the figure", FigureArea(page)},
                                                         {"PetObjBox", ScreenArea(page.m_PetBox)}};
        for (int part = 0; part < kEquipPartCount; ++part)
            out.emplace_back(kEquipPartSections[part], ScreenArea(page.m_Cells[part]));
        return out;
    }();
    const std::vector<std::pair<std::string, Area>> onWindow = {
        {"ImgBackground", ScreenArea(page)},        {"Face", ScreenArea(w->m_Face)},
        {"TxtName", ScreenArea(w->m_Name)},         {"TxtTitle", ScreenArea(w->m_Title)},
        {"TxtMateName", ScreenArea(w->m_MateName)}, {"TxtGuildName", ScreenArea(w->m_GuildName)},
        {"TxtPKValue", ScreenArea(w->m_PKValue)},   {"TxtPowerValue", ScreenArea(w->m_Power)},
        {"TxtGuildPoint", ScreenArea(w->m_GuildPoint)}, {"BtnLink", ScreenArea(w->m_BtnLink)},
        {"BtnClose", ScreenArea(w->m_BtnClose)}};
    const struct {
        const char* name;
        Area within;
        const std::vector<std::pair<std::string, Area>>& controls;
    } groups[] = {{"the page", ScreenArea(page), onPage}, {"the window", ScreenArea(*w), onWindow}};
    for (const auto& group : groups) {
        const auto& controls = group.controls;
        for (size_t i = 0; i < controls.size(); ++i) {
            const Area& a = controls[i].second;
            EXPECT_TRUE(a.w > 0 && a.h > 0) << controls[i].first << " has no size";
            EXPECT_TRUE(group.within.Holds(a))
                << controls[i].first << " " << Describe(a) << " leaves " << group.name << " " << Describe(group.within);
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.Meets(controls[j].second)) << controls[i].first << " " << Describe(a) << " overlaps "
                                                          << controls[j].first << " " << Describe(controls[j].second);
        }
    }
}

}  // namespace
