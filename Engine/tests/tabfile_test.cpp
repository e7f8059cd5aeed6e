// Tab-separated tables: shape, cells, lookups by text and letters, opening.
#include <cstring>
#include <string>

#include "engine/KTabFile.h"
#include "support/EngineFileFixture.h"

namespace {

struct Table {
    explicit Table(const std::string& text) {
        impl = static_cast<KTabFileImpl*>(g_CreateTabFile());
        ok = impl->LoadBuffer(text.data(), text.size());
    }
    ~Table() { impl->Release(); }
    KTabFileImpl* operator->() { return impl; }
    std::string Cell(int row, int column) {
        char buf[64];
        return impl->GetString(row, column, "<none>", buf, sizeof buf) ? buf : "<none>";
    }
    KTabFileImpl* impl;
    bool ok;
};

const char kItems[] =
    "Name\tLevel\tPrice\tNote\r\n"
    "Sword\t3\t12.5\tsharp\r\n"
    "Shield\t\t7\n"                      // empty cell, short row
    "Bow\t5\t1.25\tlong\tEXTRA\tMORE\r"  // cells beyond the width
    "\r"                                 // empty line (CR only): a row of empty cells
    "Tail\t9";                           // no line break: not a row

}  // namespace

TEST(TabFile, ShapeFollowsLineBreaks) {
    struct Case {
        std::string text;
        int width, height;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a\tb\tc", 3, 0},  // one line without a break
        {"a\tb\tc\n", 3, 1},
        {"a\r\nb\r\n", 1, 2},
        {"a\rb\rc\r", 1, 3},     // CR only
        {"a\n\rb\n", 1, 3},      // LF CR is two breaks
        {"\t\t\t\n1\t2\t3\t4\t5\n", 4, 2},
        {"\n\n\n", 1, 3},
    };
    for (const Case& c : cases) {
        Table t(c.text);
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t->GetWidth(), c.width) << c.text;
        EXPECT_EQ(t->GetHeight(), c.height) << c.text;
    }
    Table cr("a\tb\rc\td\r");
    EXPECT_EQ(cr.Cell(2, 2), "d");
}

TEST(TabFile, CellsAndDefaults) {
    Table t(kItems);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t->GetWidth(), 4);
    EXPECT_EQ(t->GetHeight(), 5);
    EXPECT_EQ(t.Cell(2, 1), "Sword");
    EXPECT_EQ(t.Cell(2, 4), "sharp");
    EXPECT_EQ(t.Cell(4, 4), "long");
    // Missing: empty cell, short row, empty line, outside the table, the last
    // line without a break.
    for (auto [r, c] : {std::pair{3, 2}, {3, 4}, {5, 1}, {0, 1}, {2, 0}, {2, 5}, {6, 1}, {-1, -1}})
        EXPECT_EQ(t.Cell(r, c), "<none>") << r << "," << c;

    char small[4];
    EXPECT_EQ(t->GetString(2, 1, "d", small, sizeof small), 1);  // cut, still found
    EXPECT_STREQ(small, "Swo");
    EXPECT_EQ(t->GetString(3, 2, "default", small, sizeof small), 0);
    EXPECT_STREQ(small, "def");
    small[0] = 'x';
    EXPECT_EQ(t->GetString(2, 1, "d", small, 0), 1);
    EXPECT_EQ(small[0], 'x');

    int i = 0;
    EXPECT_EQ(t->GetInteger(2, 2, -1, &i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(t->GetInteger(3, 2, -1, &i), 1);  // number form: 1 even when missing
    EXPECT_EQ(i, -1);
    float f = 0;
    EXPECT_EQ(t->GetFloat(2, 3, 0, &f), 1);
    EXPECT_EQ(f, 12.5f);
    EXPECT_EQ(t->GetFloat(3, 4, 2.0f, &f), 0);
    EXPECT_EQ(f, 2.0f);
}

TEST(TabFile, RowByTextKeepsTheFirstOfRepeatedKeysAndFollowsAReload) {
    Table t("Key\tValue\nA\t1\nB\t2\nA\t3\n\t4\n\t5\n");
    int v = 0;
    EXPECT_EQ(t->FindRow("A"), 2);
    EXPECT_EQ(t->GetInteger("A", "Value", 0, &v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(t->FindRow(""), 5);  // the first row whose first cell is empty
    EXPECT_EQ(t->FindRow("A\t1"), -1);

    std::string other = "Key\tValue\nC\t9\nA\t8\n";
    ASSERT_TRUE(t->LoadBuffer(other.data(), other.size()));
    EXPECT_EQ(t->FindRow("A"), 3);
    EXPECT_EQ(t->FindRow("B"), -1);
    EXPECT_EQ(t->FindRow(""), -1);
}

TEST(TabFile, RowsAndColumnsByText) {
    Table t(kItems);
    EXPECT_EQ(t->FindRow("Name"), 1);  // the heading row is searched too
    EXPECT_EQ(t->FindRow("Bow"), 4);
    EXPECT_EQ(t->FindRow("bow"), -1);
    EXPECT_EQ(t->FindRow("Sw"), -1);
    EXPECT_EQ(t->FindColumn("Price"), 3);
    EXPECT_EQ(t->FindColumn("EXTRA"), -1);  // beyond the width
    EXPECT_EQ(t->FindColumn(nullptr), -1);

    char buf[16];
    EXPECT_EQ(t->GetString("Bow", "Note", "", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "long");
    EXPECT_EQ(t->GetString("Axe", "Note", "none", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "none");
    int i = 0;
    EXPECT_EQ(t->GetInteger("Bow", "Level", 0, &i), 1);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(t->GetInteger("Shield", "Level", 8, &i), 0);
    EXPECT_EQ(i, 8);
    float f = 0;
    EXPECT_EQ(t->GetFloat("Bow", "Price", 0, &f), 1);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(t->GetInteger(2, "Level", 0, &i, 1), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(t->GetInteger(2, "B", 0, &i, 0), 1);  // letters
    EXPECT_EQ(i, 3);
    EXPECT_EQ(t->GetInteger(3, "b", 4, &i, 0), 0);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(t->GetString(4, "d", "", buf, sizeof buf, 0), 1);
    EXPECT_STREQ(buf, "long");
    EXPECT_EQ(t->GetFloat(4, "Price", 0, &f, 1), 1);

    struct Letters {
        const char* text;
        int column;
    };
    for (const Letters& l : {Letters{"a", 1}, {"z", 26}, {"aa", 27}, {"az", 52}, {"ba", 53}, {"AZ", 52},
                             {"azz", 52}, {"", -1}})
        EXPECT_EQ(KTabFileImpl::ColumnFromLetters(l.text), l.column) << l.text;
}

TEST(TabFile, HostileTextsStayBounded) {
    // A first line of many tabs followed by many line breaks: the full grid
    // would be hundreds of billions of cells.
    std::string wide(500000, '\t');
    wide += std::string(500000, '\n');
    Table t(wide);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t->GetWidth(), 500001);
    EXPECT_EQ(t->GetHeight(), 500000);
    EXPECT_EQ(t.Cell(500000, 500001), "<none>");
    EXPECT_EQ(t->FindColumn("x"), -1);
    EXPECT_EQ(t->FindRow(""), 1);

    // 1 MB of tabs and line breaks mixed, and garbage bytes.
    std::string mixed;
    for (uint32_t i = 0; i < (1u << 20); ++i) mixed += "\t\n\r x"[(i * 7919u) % 5];
    Table m(mixed);
    ASSERT_TRUE(m.ok);
    EXPECT_GT(m->GetHeight(), 0);
    for (int r = 1; r <= m->GetHeight(); r += 997) m.Cell(r, 1);
    std::string garbage;
    for (int i = 0; i < 65536; ++i) garbage += static_cast<char>((i * 131 + 7) & 0xFF);
    Table g(garbage);
    ASSERT_TRUE(g.ok);
    for (int r = 0; r <= g->GetHeight() + 1; ++r)
        for (int c = 0; c <= 3; ++c) g.Cell(r, c);

    // Clear empties the table.
    g->Clear();
    EXPECT_EQ(g->GetWidth(), 0);
    EXPECT_EQ(g->GetHeight(), 0);
    EXPECT_EQ(g.Cell(1, 1), "<none>");
}

using TabFileOnDisk = EngineFileFixture;

TEST_F(TabFileOnDisk, Open) {
    WriteFile("settings/npc.txt", "Id\tName\r\n1\tGuard\r\n");
    WriteFile("settings/empty.txt", "");
    ITabFile* t = nullptr;
    ASSERT_TRUE(g_OpenFile(&t, "\\settings\\npc.txt"));
    char buf[16];
    EXPECT_EQ(t->GetString("1", "Name", "", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Guard");
    t->Release();

    ITabFile* e = g_OpenTabFile("\\settings\\empty.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWidth(), 0);
    EXPECT_EQ(e->GetHeight(), 0);
    e->Release();

    EXPECT_EQ(g_OpenTabFile("\\settings\\missing.txt"), nullptr);
    EXPECT_FALSE(g_OpenFile(&t, "\\settings\\missing.txt"));
    EXPECT_EQ(t, nullptr);
    // Tables are read-only: a write request gives null (and creates the file).
    EXPECT_EQ(g_OpenTabFile("\\settings\\npc.txt", 1, 1), nullptr);
    EXPECT_EQ(g_OpenTabFile("\\settings\\made.txt", 1, 1), nullptr);
    EXPECT_TRUE(Exists("settings/made.txt"));
    EXPECT_EQ(ReadFile("settings/npc.txt"), "Id\tName\r\n1\tGuard\r\n");

    ITabFile* fresh = g_CreateTabFile();
    EXPECT_EQ(fresh->GetHeight(), 0);
    EXPECT_EQ(fresh->Reserved10(1, 2, 3, 4), 0);
    fresh->Release();
}
