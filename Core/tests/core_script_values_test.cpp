// The client script functions that read and change values: bits and bytes,
// the player's tasks, life and place, items of the pool, and the tab and ini
// files scripts load (inside the game folder only, saved under the user
// folder only), each shown from a small script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/KScriptFuns.h"
#include "core/modules/IItemModule.h"
#include "engine/KFilePath.h"
#include "item/KItem.h"
#include "npc/KNpc.h"
#include "player/KPlayer.h"
#include "support/PlayerWorld.h"
#include "support/ScriptRunner.h"

namespace {

class ScriptValues : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        me = AddCharacter(100, 12, 77);
        g_Player[1].m_nIndex = me;
        run.SetGlobal("PlayerIndex", 1);
    }
    void TearDown() override {
        // Files loaded by a script are kept by name outside its Lua state, so without this a later
        // test would still find the tables named here.
        scriptfn::ClearScriptFiles();
        PlayerWorldFixture::TearDown();
    }
    ScriptRunner run;
    int me = 0;
};

TEST_F(ScriptValues, BitsAndBytesOfValues) {
    // Bits and bytes are counted from 1: 5 is 101 in binary, so bit 1 is set and bit 2 is not, and
    // 258 is 0x0102, so byte 2 is 1. Positions out of range read as 0, but the setters differ:
    // SetBit(7, 0) returns its input while SetByte(9, 0, 1) returns 0. A byte value is cut to 8
    // bits, so 256 writes 0 and 65535 becomes 0xFF00.
    struct Case {
        const char* expression;
        // Lua numbers are doubles, which hold signed and unsigned 32-bit values exactly. That
        // allows an exact comparison with both -2147483648 and results of inputs such as
        // 4294967295.
        double expected;
    } cases[] = {
        {"GetBit(5, 1)", 1},          {"GetBit(5, 2)", 0},          {"GetBit(5, 33)", 0},
        {"GetBit(-1, 32)", 1},        {"SetBit(0, 3)", 4},          {"SetBit(4, 3, 0)", 4},
        {"SetBit(7, 0)", 7},          {"SetBit(0, 32)", -2147483648.0},
        {"GetByte(258, 2)", 1},       {"GetByte(258, 5)", 0},       {"SetByte(0, 2, 255)", 65280},
        {"SetByte(65535, 1, 256)", 65280}, {"SetByte(9, 0, 1)", 0}, {"GetByte(4294967295, 4)", 255},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run.Run(std::string("v = ") + c.expression)) << c.expression;
        EXPECT_EQ(run.Number("v"), c.expected) << c.expression;
    }
}

TEST_F(ScriptValues, PlayerValuesNeedTheValidPlayer) {
    KNpc& npc = g_Npc[me];
    // Current, maximum and base life all differ, so each result shows which of the three its kind
    // number read; kind 3 is none of them and gives 0.
    npc.m_nLife = 50, npc.m_nLifeMax = 80, npc.m_nLifeBase = 70;
    npc.m_nMana = 5, npc.m_nManaMax = 9;
    npc.m_nFemale = 1;
    // A task value is stored under one number, with the first script argument in the high 16 bits
    // and the second in the low ones. The value 0xA005 has bit 1 set and 0xA0 as its second byte.
    g_Player[1].m_cTask.SetValue((3u << 16) | 4, 0x0000A005);
    g_Player[1].m_cTask.SetTempValue(4, 17);
    ASSERT_TRUE(run.Run("a = GetLife(0) b = GetLife(1) c = GetLife(2) d = GetLife(3) m = GetMana(1) "
                        "s = GetSex() t = GetTask(3, 4) tb = GetTaskBit(3, 4, 1) ty = GetTaskByte(3, 4, 2) "
                        "tt = GetTaskTemp(4) dead = IsDead() f = GetFactionId() lv = GetPlayerLevel()"));
    EXPECT_EQ(run.Number("a"), 50);
    EXPECT_EQ(run.Number("b"), 80);
    EXPECT_EQ(run.Number("c"), 70);
    EXPECT_EQ(run.Number("d"), 0);
    EXPECT_EQ(run.Number("m"), 9);
    EXPECT_EQ(run.Number("s"), 1);
    EXPECT_EQ(run.Number("t"), 0xA005);
    EXPECT_EQ(run.Number("tb"), 1);
    EXPECT_EQ(run.Number("ty"), 0xA0);
    EXPECT_EQ(run.Number("tt"), 17);
    EXPECT_EQ(run.Number("dead"), 0);
    EXPECT_EQ(run.Number("f"), 0);
    EXPECT_EQ(run.Number("lv"), 12);
    // SetLife: kind 0 only, never above the maximum nor below 0.
    ASSERT_TRUE(run.Run("SetLife(0, 99999)"));
    EXPECT_EQ(npc.m_nLife, 80);
    ASSERT_TRUE(run.Run("SetLife(1, 10) SetLife(0, -5)"));
    EXPECT_EQ(npc.m_nLife, 0);
    // The call with kind 1 ran before the one that set life to 0, so its effect could be seen here
    // alone; the maximum must still be 80.
    EXPECT_EQ(npc.m_nLifeMax, 80);
    // Without the valid player the failure results.
    run.SetGlobal("PlayerIndex", 0);
    ASSERT_TRUE(run.Run("a = GetLife(0) dead = IsDead() f = GetFactionId() x, y, z = GetWorldPos() SetLife(0, 5)"));
    EXPECT_EQ(run.Number("a"), 0);
    // Failure is -1 and not 0, because 0 is the answer for a living character.
    EXPECT_EQ(run.Number("dead"), -1);
    EXPECT_EQ(run.Number("f"), -1);
    // The three coordinates must all be numbers: a nil would read as -999999 and spoil the sum.
    EXPECT_EQ(run.Number("x") + run.Number("y") + run.Number("z"), 0);
    EXPECT_EQ(npc.m_nLife, 0);
    // A player entry without its character is no valid player either.
    run.SetGlobal("PlayerIndex", 1);
    // The index is valid again, but entry 1 no longer points at a character.
    g_Player[1].m_nIndex = 0;
    ASSERT_TRUE(run.Run("dead = IsDead() n = GetNpcWorldPos(300)"));
    EXPECT_EQ(run.Number("dead"), -1);
    EXPECT_EQ(run.Number("n"), 0);
}

TEST_F(ScriptValues, ItemsComeFromTheArgumentOrItemIndex) {
    KItem& item = g_Item[9];
    // The pool is global, so the item is emptied here and again at the end, lest values pass from
    // one test to another.
    item.Clear();
    std::strcpy(item.m_Name, "Ao giap");
    item.m_ServerId = 1234;
    item.m_Genre = 2, item.m_DetailType = 3, item.m_ParticularType = 4, item.m_Level = 5, item.m_Series = 1;
    item.m_BindType = 3;
    // Entry i holds 100 + i, so a result tells its own position. Scripts count from 1: the third
    // value is entry 2, or 102, and the twelfth is 111. The pair form asked for pair 2 gives
    // entries 2 and 3 as Attrib and Level.
    for (int i = 0; i < 12; ++i) item.m_GenParam[i] = 100 + i;
    item.m_ExtParam[2] = 33;
    // The number given by the script is used here as the index itself, without the shift by one
    // seen for the other parameters.
    item.m_ReqAttrib[1] = {6, 60};
    run.SetGlobal("ItemIndex", 9);
    ASSERT_TRUE(run.Run("n = GetItemName() i = GetItemID(9) w = GetItemName(4000) "
                        "g, d, p, l, s = GetItemProp() bb = IsBindByBindType(9) bi = IsBindByBindType() "
                        "gen = GetItemGenInfo(3, 0) all = GetItemGenInfo(9, 0, 0) e = GetItemGenInfo(2, 1) "
                        "x = GetItemExtParam(3) xs = GetItemExtParam(0) rk, rv = GetItemReqAttrib(1) "
                        "nk, nv = GetItemReqAttrib(0) ok = GetItemRandMASS(9, 1, 2)"));
    EXPECT_EQ(run.String("n"), "Ao giap");
    EXPECT_EQ(run.Number("i"), 1234);
    EXPECT_EQ(run.String("w"), "");
    EXPECT_EQ(run.Number("g"), 2);
    EXPECT_EQ(run.Number("s"), 1);
    EXPECT_EQ(run.Number("bb"), 1);
    EXPECT_EQ(run.Number("bi"), 0);  // no ItemIndex fallback
    EXPECT_EQ(run.Number("gen"), 102);
    // The tables are taken apart by a second script because the runner reads plain globals; both
    // scripts share one Lua state, so all, e and xs are still there.
    ASSERT_TRUE(run.Run("allCount = getn(all) all12 = all[12] eA = e.Attrib eL = e.Level xs3 = xs[3]"));
    EXPECT_EQ(run.Number("allCount"), 12);
    EXPECT_EQ(run.Number("all12"), 111);
    EXPECT_EQ(run.Number("eA"), 102);
    EXPECT_EQ(run.Number("eL"), 103);
    EXPECT_EQ(run.Number("x"), 33);
    EXPECT_EQ(run.Number("xs3"), 33);
    EXPECT_EQ(run.Number("rk"), 6);
    EXPECT_EQ(run.Number("rv"), 60);
    EXPECT_EQ(run.Number("nk"), -1);
    // Without an item the failure results.
    run.SetGlobal("ItemIndex", 0);
    // GetItemProp gives all its results even on failure, each of them -1, so a script can unpack
    // them without checking first.
    ASSERT_TRUE(run.Run("n = GetItemName() g, d, p, l, s, w = GetItemProp() gen = GetItemGenInfo(1, 0) "
                        "c = GetItemStackCount()"));
    EXPECT_EQ(run.String("n"), "");
    EXPECT_EQ(run.Number("g"), -1);
    EXPECT_EQ(run.Number("w"), -1);
    EXPECT_EQ(run.Number("gen"), -999999);  // nil
    EXPECT_EQ(run.Number("c"), 0);
    // The two changes: a base maximum byte and the maker name.
    ASSERT_TRUE(run.Run("SetItemBaseMaxValue(9, 2, 300) SetItemBaseMaxValue(9, 10, 1) SetItemExtTip(9, 'Smith')"));
    // The value is stored in one byte, so 300 becomes 44.
    EXPECT_EQ(item.m_MaxRolled[2], 300 & 0xFF);
    EXPECT_STREQ(item.m_ExtTip, "Smith");
    item.Clear();
}

TEST_F(ScriptValues, BagQueriesAskTheItemListWithAnyForMissingValues) {
    // Takes the place of the item list and keeps the last query, so the test can see what the
    // script function filled in.
    struct Bags final : IItemModule {
        int32_t last[6] = {};
        int CountItemsInBags(const int32_t (&q)[6]) override {
            std::memcpy(last, q, sizeof last);
            return -4;  // never handed on negative
        }
        int CountFreeBagCells() override { return 12; }
    } bags;
    ScopedOverride<IItemModule*> slot(g_Modules.items, &bags);
    ASSERT_TRUE(run.Run("c = GetItemCountInBags(6, 1) f = CountFreeBagCell()"));
    EXPECT_EQ(run.Number("c"), 0);
    EXPECT_EQ(run.Number("f"), 12);
    // The script gave two of the six values; those it left out arrive as -1, which the first
    // missing one and the last one show.
    EXPECT_EQ(bags.last[0], 6);
    EXPECT_EQ(bags.last[1], 1);
    EXPECT_EQ(bags.last[2], -1);
    EXPECT_EQ(bags.last[5], -1);
}

TEST_F(ScriptValues, TabFilesAreSharedByNameAndReleasedWithTheLastUnload) {
    Folder().Write("\\settings\\a.txt", "Name\tLevel\nWolf\t5\nBear\t9\n");
    Folder().Write("\\settings\\b.txt", "X\n");
    // Loading the same path under the same name twice succeeds both times and counts as two uses.
    ASSERT_TRUE(run.Run("l1 = TabFile_Load('\\\\settings\\\\a.txt', 'T') l2 = TabFile_Load('\\\\settings\\\\a.txt', 'T') "
                        "l3 = TabFile_Load('\\\\settings\\\\b.txt', 'T') l4 = TabFile_Load('\\\\settings\\\\a.txt', 'U', 1) "
                        "w = TabFile_GetColumCount('T') h = TabFile_GetRowCount('T') "
                        "c1 = TabFile_GetCell('T', 3, 2) c2 = TabFile_GetCell('T', 2, 'Name') "
                        "c3 = TabFile_GetCell('T', 9, 1, 'none') c4 = TabFile_GetCell('Z', 1, 1)"));
    EXPECT_EQ(run.Number("l1"), 1);
    EXPECT_EQ(run.Number("l2"), 1);
    EXPECT_EQ(run.Number("l3"), 0);  // another path under a cached name
    EXPECT_EQ(run.Number("l4"), 0);
    EXPECT_EQ(run.Number("w"), 2);
    // The heading line counts as row 1, so the file has three rows. Row 3, column 2 is therefore
    // Bear's 9, and row 2 under 'Name' is Wolf.
    EXPECT_EQ(run.Number("h"), 3);
    EXPECT_EQ(run.String("c1"), "9");
    EXPECT_EQ(run.String("c2"), "Wolf");
    // Row 9 does not exist, so the fourth argument is returned; without one the result is an empty
    // text, as for the unknown table 'Z'.
    EXPECT_EQ(run.String("c3"), "none");
    EXPECT_EQ(run.String("c4"), "");
    // Two loads need two unloads: after the first the three rows are still there, after the second
    // the table is gone, and a third has nothing left to release.
    ASSERT_TRUE(run.Run("u1 = TabFile_UnLoad('T') h1 = TabFile_GetRowCount('T') u2 = TabFile_UnLoad('T') "
                        "h2 = TabFile_GetRowCount('T') u3 = TabFile_UnLoad('T')"));
    EXPECT_EQ(run.Number("u1"), 1);
    EXPECT_EQ(run.Number("h1"), 3);
    EXPECT_EQ(run.Number("u2"), 1);
    EXPECT_EQ(run.Number("h2"), 0);
    EXPECT_EQ(run.Number("u3"), 0);
}

TEST_F(ScriptValues, ScriptFilesStayInsideTheGameFolder) {
    Folder().Write("\\settings\\a.txt", "Name\nWolf\n");
    // Every refused path names a file that exists: through a parent or an
    // empty or dot part, by the system's own absolute path, or with a drive.
    std::string absolute = Folder().PathOf("\\settings\\a.txt").string();
    // Four backslashes here are one in the path that Lua sees, so the eight in the third entry
    // make two in a row, which is an empty part.
    const std::string refused[] = {"\\\\settings\\\\..\\\\settings\\\\a.txt", "settings\\\\.\\\\a.txt",
                                   "\\\\settings\\\\\\\\a.txt", absolute, "c:" + absolute, ""};
    for (const std::string& path : refused) {
        // Each path goes to both loaders, since tab and ini files must keep to the same rule.
        ASSERT_TRUE(run.Run("r = TabFile_Load('" + path + "', 'R') i = IniFile_Load('" + path + "', 'I')"));
        EXPECT_EQ(run.Number("r"), 0) << path;
        EXPECT_EQ(run.Number("i"), 0) << path;
    }
    // The same file loads under its ordinary path, with or without the leading backslash. The
    // refusals above were therefore due to the form of the path.
    ASSERT_TRUE(run.Run("r = TabFile_Load('settings\\\\a.txt', 'R') i = IniFile_Load('\\\\settings\\\\a.txt', 'I')"));
    EXPECT_EQ(run.Number("r"), 1);
    EXPECT_EQ(run.Number("i"), 1);
}

TEST_F(ScriptValues, IniFilesAreReadWrittenAndSavedUnderTheUserFolderOnly) {
    Folder().Write("\\settings\\o.ini", "[Main]\nName=Old\n");
    // The new value changes the loaded copy first and reaches the disk just through a save. The
    // second refused target begins in the user folder but leaves it through a parent part, so
    // checking the start of the path alone would not be enough.
    ASSERT_TRUE(run.Run("l = IniFile_Load('\\\\settings\\\\o.ini', 'O') v = IniFile_GetData('O', 'Main', 'Name') "
                        "IniFile_SetData('O', 'Main', 'Name', 'New') "
                        "bad = IniFile_SaveFile('O', '\\\\settings\\\\o.ini') "
                        "bad2 = IniFile_SaveFile('O', '\\\\user\\\\..\\\\config.ini') "
                        "ok = IniFile_SaveFile('O', '\\\\user\\\\saved.ini') v2 = IniFile_GetData('O', 'Main', 'Name') "
                        "none = IniFile_SaveFile('X', '\\\\user\\\\x.ini') miss = IniFile_GetData('X', 'A', 'B')"));
    EXPECT_EQ(run.Number("l"), 1);
    EXPECT_EQ(run.String("v"), "Old");
    EXPECT_EQ(run.Number("bad"), 0);
    EXPECT_EQ(run.Number("bad2"), 0);
    EXPECT_EQ(run.Number("ok"), 1);
    EXPECT_EQ(run.String("v2"), "New");  // the name now stands for the saved file
    EXPECT_EQ(run.Number("none"), 0);
    EXPECT_EQ(run.String("miss"), "");
    // The file that was loaded keeps its old content, although its loaded copy was changed.
    EXPECT_EQ(Folder().Read("\\settings\\o.ini"), "[Main]\nName=Old\n");
    // Looks for the changed line only, so the test does not depend on how the rest of the saved
    // file is laid out.
    EXPECT_NE(Folder().Read("\\user\\saved.ini").find("Name=New"), std::string::npos);
}

}  // namespace
