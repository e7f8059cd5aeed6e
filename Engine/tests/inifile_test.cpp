// Ini files: parsing rules, typed getters, writers, saving and opening.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/KFile.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "platform/FileSystem.h"
#include "support/EngineFileFixture.h"

namespace {

// Loads text into a pooled object released at the end of the scope.
struct Ini {
    explicit Ini(const std::string& text) {
        impl = static_cast<KIniFileImpl*>(g_CreateIniFile());
        impl->LoadBuffer(text.data(), text.size());
    }
    ~Ini() { impl->Release(); }
    KIniFileImpl* operator->() { return impl; }
    std::string Get(const char* section, const char* key) {
        char buf[256];
        return impl->GetString(section, key, "<none>", buf, sizeof buf) ? buf : "<none>";
    }
    KIniFileImpl* impl;
};

const char kSample[] =
    "top=1\r\n"
    "; a comment=1\r\n"
    "# another=1\n"
    "/ slash=1\r"
    "  indented=1\n"
    "\x80high=1\n"
    "noequals\n"
    "\n\r\n"
    "[Main]\r\n"
    "name = Veyra \r\n"
    "Name=case\r\n"
    "dup=first\r\n"
    "$sym=s\n"
    ".dot=d\n"
    "_u=u\n"
    "-m=m\n"
    "eq=a=b\n"
    "[Empty]\n"
    "[Other] ; trailing\n"
    "x=1\n"
    "[Main]\n"
    "dup=second\n"
    "late=yes";  // no final line break

}  // namespace

TEST(IniFile, ParsesLinesByTheFileRules) {
    Ini ini(kSample);
    // Keys before the first section live in [MAIN].
    EXPECT_EQ(ini.Get("MAIN", "top"), "1");
    EXPECT_EQ(ini.Get("[MAIN]", "top"), "1");
    // Comments, indented lines, high bytes and lines without '=' are ignored.
    for (const char* k : {"; a comment", "# another", "/ slash", "  indented", "\x80high", "noequals"})
        EXPECT_EQ(ini.Get("MAIN", k), "<none>") << k;
    // Spaces around '=' are kept in both key and value.
    EXPECT_EQ(ini.Get("Main", "name "), " Veyra ");
    EXPECT_EQ(ini.Get("Main", "name"), "<none>");
    // Case-sensitive names; a repeated key keeps the later value and a
    // repeated section continues the first.
    EXPECT_EQ(ini.Get("Main", "Name"), "case");
    EXPECT_EQ(ini.Get("main", "Name"), "<none>");
    EXPECT_EQ(ini.Get("Main", "dup"), "second");
    EXPECT_EQ(ini.Get("Main", "late"), "yes");
    EXPECT_EQ(ini.Get("Main", "eq"), "a=b");
    for (const char* k : {"$sym", ".dot", "_u", "-m"}) EXPECT_NE(ini.Get("Main", k), "<none>") << k;
    // A section without keys is not kept; one with text after its bracket is
    // reachable only by its whole line.
    EXPECT_EQ(ini->IsSectionExist("Empty"), 0);
    EXPECT_EQ(ini->IsSectionExist("Other"), 0);
    EXPECT_EQ(ini.Get("[Other] ; trailing", "x"), "1");
    EXPECT_EQ(ini->GetSectionCount(), 3);

    // Walking gives file order, names without brackets.
    char name[64];
    std::string order, prev;
    while (ini->GetNextSection(prev.c_str(), name)) {
        order += "|";
        order += name;
        prev = name;
    }
    EXPECT_EQ(order, "|MAIN|Main|[Other] ; trailing");
    char key[64];
    ASSERT_EQ(ini->GetNextKey("Main", "", key), 1);
    EXPECT_STREQ(key, "name ");
    ASSERT_EQ(ini->GetNextKey("Main", "dup", key), 1);
    EXPECT_STREQ(key, "$sym");
    EXPECT_EQ(ini->GetNextKey("Main", "late", key), 0);
    EXPECT_EQ(ini->GetNextKey("Main", "absent", key), 0);
    EXPECT_EQ(ini->GetNextSection("absent", name), 0);
}

TEST(IniFile, OddInputsAreHandled) {
    struct Case {
        std::string text;
        int sections;
    };
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) & 0xFF);
    const Case cases[] = {
        {"", 0},
        {"[A]\rk=1\rj=2\r[B]\rk=3", 2},  // CR-only line breaks
        {"k=v", 1},
        {std::string("a=b\0c\n[S\0T]\nx=y\n", 17), 2},
        {garbage, -1},
        {"[" + std::string(100, 'L') + "]\nkey=1\n", 1},
    };
    for (const Case& c : cases) {
        Ini ini(c.text);
        if (c.sections >= 0) {
            EXPECT_EQ(ini->GetSectionCount(), c.sections) << c.text.size();
        }
        char name[64] = "";
        for (int n = 0; n < 100 && ini->GetNextSection(name, name); ++n) {
        }
    }
    Ini cr("[A]\rk=1\rj=2\r[B]\rk=3");
    EXPECT_EQ(cr.Get("A", "j"), "2");
    EXPECT_EQ(cr.Get("B", "k"), "3");

    // Section names are cut to 63 bytes, lookups of the long name too.
    std::string longName(100, 'L');
    Ini lng("[" + longName + "]\nkey=1\n");
    EXPECT_EQ(lng.Get(longName.c_str(), "key"), "1");
    char name[64];
    ASSERT_EQ(lng->GetNextSection("", name), 1);
    EXPECT_EQ(std::string(name), "[" + std::string(62, 'L'));

    // Over-long keys and values are kept whole; walking cuts key names.
    std::string bigKey(5000, 'k'), bigValue(100000, 'v');
    Ini big("[S]\n" + bigKey + "=" + bigValue + "\n");
    std::string out(bigValue.size() + 1, '\0');
    EXPECT_EQ(big->GetString("S", bigKey.c_str(), "", out.data(), static_cast<unsigned>(out.size())), 1);
    EXPECT_EQ(std::strlen(out.c_str()), bigValue.size());
    char key[64];
    ASSERT_EQ(big->GetNextKey("S", "", key), 1);
    EXPECT_EQ(std::strlen(key), 63u);
}

// Every walk of the sections reaches each one once and ends, whatever the
// names hold: an empty name must not restart the walk, a zero byte or a name
// that looks bracketed once stripped must not jump back to another section.
TEST(IniFile, SectionWalkVisitsEverySectionOnce) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "[A]\nk=1\n[]\nk=2\n[B]\nk=3\n",
        "[]\nk=1\n[A]\nk=2\n[B]\nk=3\n",
        "[a]\nk=1\n[b]\nk=2\n[a\0b]\nk=3\n[c]\nk=4\n"s,
        "[x]\nk=1\n[\0]\nk=2\n[y]\nk=3\n"s,
        "[x]\nk=1\n[[x]]\nk=2\n[y]\nk=3\n",
        "[[]]\nk=1\n[]\nk=2\n[z]\nk=3\n",
        "top=1\n[MAIN]\nk=2\n[]\nk=3\n[ ]\nk=4\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        Ini ini(text);
        const int count = ini->GetSectionCount();
        char name[64] = "";
        std::string prev;
        std::vector<std::string> seen;
        while (static_cast<int>(seen.size()) <= count && ini->GetNextSection(prev.c_str(), name)) {
            seen.emplace_back(name);
            prev = name;
            // The walked name reaches the section's keys.
            EXPECT_EQ(ini->IsSectionExist(name), 1) << name;
            char key[64];
            EXPECT_EQ(ini->GetNextKey(name, "", key), 1) << name;
        }
        EXPECT_EQ(static_cast<int>(seen.size()), count);
        std::vector<std::string> unique = seen;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    }
    // Plain names still come without their brackets, and the empty name still
    // starts the walk.
    Ini plain("[A]\nk=1\n[]\nk=2\n");
    char name[64];
    ASSERT_EQ(plain->GetNextSection("", name), 1);
    EXPECT_STREQ(name, "A");
    ASSERT_EQ(plain->GetNextSection("A", name), 1);
    EXPECT_STREQ(name, "[]");
    EXPECT_EQ(plain.Get(name, "k"), "2");
    EXPECT_EQ(plain->GetNextSection(name, name), 0);
}

TEST(IniFile, GettersAndTheirDefaults) {
    Ini ini(
        "[S]\n"
        "str=hello\n"
        "int=-42junk\n"
        "long=1234567890123456789012345678901234567890\n"
        "pair=3,-4\n"
        "one=7\n"
        "fpair=1.5,-0.25\n"
        "multi= 1 , -2,3,4\n"
        "empty=\n"
        "rect=10,20,30\n"
        "hex=0A1B\n"
        "hex3=0A1\n"
        "hex5=0A1B2\n"
        "hexlow=0a1b\n"
        "t=True\n"
        "lt=true\n"
        "f=3.75\n");
    char buf[8];
    EXPECT_EQ(ini->GetString("S", "str", "dflt", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "hello");
    // A value that does not fit gives the default, cut to the buffer.
    EXPECT_EQ(ini->GetString("S", "str", "default-text", buf, 5), 0);
    EXPECT_STREQ(buf, "defa");
    EXPECT_EQ(ini->GetString("S", "missing", nullptr, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    buf[0] = 'x';
    EXPECT_EQ(ini->GetString("S", "str", "d", buf, 0), 0);
    EXPECT_EQ(buf[0], 'x');

    int i = 0, j = 0;
    EXPECT_EQ(ini->GetInteger("S", "int", 5, &i), 1);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(ini->GetInteger("S", "long", 5, &i), 0);  // 40 bytes: no fit
    EXPECT_EQ(i, 5);
    EXPECT_EQ(ini->GetInteger("Nope", "int", 6, &i), 0);
    EXPECT_EQ(i, 6);

    EXPECT_EQ(ini->GetInteger2("S", "pair", &i, &j), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, -4);
    j = 99;
    EXPECT_EQ(ini->GetInteger2("S", "one", &i, &j), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(j, 99);
    i = 11;
    EXPECT_EQ(ini->GetInteger2("S", "missing", &i, &j), 0);
    EXPECT_EQ(i, 11);

    float f = 0, g = 0;
    EXPECT_EQ(ini->GetFloat("S", "f", 1.0f, &f), 1);
    EXPECT_EQ(f, 3.75f);
    EXPECT_EQ(ini->GetFloat("S", "missing", 1.5f, &f), 0);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(ini->GetFloat2("S", "fpair", &f, &g), 1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(g, -0.25f);

    int m[16] = {};
    EXPECT_EQ(ini->GetMultiInteger("S", "multi", m, 17), 0);
    EXPECT_EQ(ini->GetMultiInteger("S", "multi", m, 0), 0);
    EXPECT_EQ(ini->GetMultiInteger("S", "multi", m, 2), 2);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], -2);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(ini->GetMultiInteger("S", "multi", m, 16), 4);
    EXPECT_EQ(m[3], 4);
    m[0] = 9;
    EXPECT_EQ(ini->GetMultiInteger("S", "empty", m, 3), 1);
    EXPECT_EQ(m[0], 0);

    RECT r{9, 9, 9, 9};
    EXPECT_EQ(ini->GetRect("S", "rect", &r), 1);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(ini->GetRect("S", "missing", &r), 0);

    unsigned char bytes[2] = {0, 0};
    EXPECT_EQ(ini->GetStruct("S", "hex", bytes, 2), 1);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x1B);
    for (const char* k : {"hex3", "hex5", "hexlow", "missing"}) EXPECT_EQ(ini->GetStruct("S", k, bytes, 2), 0) << k;

    int b = 7;
    EXPECT_EQ(ini->GetBool("S", "t", &b), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ini->GetBool("S", "lt", &b), 1);
    EXPECT_EQ(b, 0);
    b = 7;
    EXPECT_EQ(ini->GetBool("S", "missing", &b), 1);
    EXPECT_EQ(b, 7);
}

TEST(IniFile, WritersEraseAndSaveText) {
    Ini ini("k=v");
    EXPECT_EQ(ini->SaveText(), "[MAIN]\r\nk=v\r\n\r\n");

    EXPECT_EQ(ini->WriteInteger("Stats", "hp", -12), 1);
    EXPECT_EQ(ini->WriteInteger2("[Stats]", "pos", 3, 4), 1);
    EXPECT_EQ(ini->WriteFloat("Stats", "speed", 1.5f), 1);
    EXPECT_EQ(ini->WriteFloat2("Stats", "scale", 0.25f, -2.0f), 1);
    const unsigned char data[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(ini->WriteStruct("Stats", "blob", data, 3), 1);
    unsigned char big[256] = {};
    EXPECT_EQ(ini->WriteStruct("Stats", "big", big, 256), 0);
    EXPECT_EQ(ini->WriteStruct("Stats", "max", big, 255), 1);
    EXPECT_EQ(ini->WriteString("MAIN", "k", "new"), 1);  // replaces in place
    EXPECT_EQ(ini->WriteString("Stats", "name", nullptr), 1);
    EXPECT_EQ(ini->GetMultiLong("a", "b", nullptr, 1), 1);
    EXPECT_EQ(ini->WriteMultiInteger("a", "b", nullptr, 1), 1);
    EXPECT_EQ(ini->IsSectionExist("a"), 0);
    ini->EraseKey("Stats", "max");

    EXPECT_EQ(ini->SaveText(),
              "[MAIN]\r\nk=new\r\n\r\n"
              "[Stats]\r\nhp=-12\r\npos=3,4\r\nspeed=1.500000\r\nscale=0.250000,-2.000000\r\n"
              "blob=00AB7F\r\nname=\r\n\r\n");
    unsigned char back[3];
    EXPECT_EQ(ini->GetStruct("Stats", "blob", back, 3), 1);
    EXPECT_EQ(std::memcmp(back, data, 3), 0);

    // Erasing the last key of a section erases the section.
    ini->EraseKey("MAIN", "k");
    EXPECT_EQ(ini->IsSectionExist("MAIN"), 0);
    EXPECT_EQ(ini->GetSectionCount(), 1);
    ini->EraseSection("Stats");
    EXPECT_EQ(ini->GetSectionCount(), 0);
    EXPECT_EQ(ini->SaveText(), "");
}

TEST(IniFile, NumbersIgnoreTheProcessLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* used = nullptr;
    for (const char* n : names)
        if (std::setlocale(LC_NUMERIC, n)) {
            used = n;
            break;
        }
    if (!used) GTEST_SKIP() << "no locale with a decimal comma installed";
    Ini ini("f=2.5\n");
    float f = 0;
    EXPECT_EQ(ini->GetFloat("MAIN", "f", 0, &f), 1);
    EXPECT_EQ(f, 2.5f);
    ini->WriteFloat("MAIN", "g", 0.5f);
    EXPECT_EQ(ini.Get("MAIN", "g"), "0.500000");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

using IniFileOnDisk = EngineFileFixture;

TEST_F(IniFileOnDisk, OpenSaveAndReopen) {
    EXPECT_EQ(g_OpenIniFile("\\settings\\missing.ini"), nullptr);
    IIniFile* out = reinterpret_cast<IIniFile*>(1);
    EXPECT_FALSE(g_OpenFile(&out, "\\settings\\missing.ini"));
    EXPECT_EQ(out, nullptr);

    WriteFile("settings/game.ini", "[Client]\r\nWidth=800\r\n");
    ASSERT_TRUE(g_OpenFile(&out, "\\settings\\game.ini"));
    int w = 0;
    EXPECT_EQ(out->GetInteger("Client", "Width", 0, &w), 1);
    EXPECT_EQ(w, 800);
    out->WriteInteger("Client", "Height", 600);
    EXPECT_EQ(out->Save("\\user\\new\\game.ini"), 1);  // folders are created
    EXPECT_EQ(out->Save(""), 0);
    out->Release();
    EXPECT_EQ(ReadFile("user/new/game.ini"), "[Client]\r\nWidth=800\r\nHeight=600\r\n\r\n");

    // Opening for writing gives an empty object for a missing file and
    // creates it.
    IIniFile* w1 = g_OpenIniFile("\\user\\fresh.ini", 1, 1);
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->GetSectionCount(), 0);
    EXPECT_TRUE(Exists("user/fresh.ini"));
    w1->Release();
    // An existing file opened for writing is read.
    IIniFile* w2 = g_OpenIniFile("\\user\\new\\game.ini", 1, 1);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(w2->GetInteger("Client", "Height", 0, &w), 1);
    EXPECT_EQ(w, 600);
    w2->Release();
    // Released objects come back clean from the pool.
    IIniFile* again = g_CreateIniFile();
    EXPECT_EQ(again->GetSectionCount(), 0);
    again->Release();
}

namespace {
struct SaveNote {
    std::string name, reason;
    int saved, cause;
};
std::vector<SaveNote> g_saves;
void NoteSave(const char* name, int saved, const char* reason, int cause) {
    g_saves.push_back({name, reason, saved, cause});
}
}  // namespace

// A save that fails at any step leaves the old file byte for byte and
// nothing beside it, and says which step failed and why.
TEST_F(IniFileOnDisk, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::string old = "[Main]\r\nScheme=Old\r\nKey0=F1\r\n\r\n";
    WriteFile("user/p/uiconfig.ini", old);
    IIniFile* ini = g_CreateIniFile();
    ini->WriteString("Main", "Scheme", "New");
    g_SetFileSaveObserver(NoteSave);
    struct Case {
        plat::WriteStep step;
        int error;
        const char* reason;
        int cause;
    } const cases[] = {
        {plat::WriteStep::Create, EACCES, "create: Permission denied", SAVE_CAUSE_NO_RIGHT},
        {plat::WriteStep::Create, EROFS, "create: Read-only file system", SAVE_CAUSE_NO_RIGHT},
        {plat::WriteStep::Write, ENOSPC, "write: No space left on device", SAVE_CAUSE_NO_ROOM},
        {plat::WriteStep::Write, EFBIG, "write: File too large", SAVE_CAUSE_NO_ROOM},
        {plat::WriteStep::Sync, EIO, "sync: Input/output error", SAVE_CAUSE_OTHER},
        {plat::WriteStep::Close, EDQUOT, "close: Disk quota exceeded", SAVE_CAUSE_NO_ROOM},
        {plat::WriteStep::Rename, EXDEV, "rename: Invalid cross-device link", SAVE_CAUSE_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        g_saves.clear();
        plat::InjectWriteFailureForTests(c.step, c.error);
        EXPECT_EQ(ini->SavePrivate("\\user\\p\\uiconfig.ini"), 0);
        plat::InjectWriteFailureForTests(plat::WriteStep::None, 0);
        EXPECT_EQ(ReadFile("user/p/uiconfig.ini"), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "user/p"), {}), 1);
        ASSERT_EQ(g_saves.size(), 1u);
        EXPECT_EQ(g_saves[0].saved, 0);
        EXPECT_EQ(g_saves[0].name, "\\user\\p\\uiconfig.ini");
        EXPECT_EQ(g_saves[0].reason, c.reason);
        EXPECT_EQ(g_saves[0].cause, c.cause);
    }
    g_saves.clear();
    EXPECT_EQ(ini->Save("\\..\\outside.ini"), 0);  // never above the root
    ASSERT_EQ(g_saves.size(), 1u);
    EXPECT_EQ(g_saves[0].saved, 0);
    EXPECT_EQ(g_saves[0].cause, SAVE_CAUSE_OTHER);
    g_saves.clear();
    EXPECT_EQ(ini->SavePrivate("\\user\\p\\uiconfig.ini"), 1);
    ASSERT_EQ(g_saves.size(), 1u);
    EXPECT_EQ(g_saves[0].saved, 1);
    EXPECT_EQ(g_saves[0].cause, SAVE_CAUSE_NONE);
    EXPECT_EQ(ReadFile("user/p/uiconfig.ini"), "[Main]\r\nScheme=New\r\n\r\n");
    EXPECT_EQ(std::filesystem::status(root / "user/p/uiconfig.ini").permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    g_SetFileSaveObserver(nullptr);
    ini->Release();
}

// The holder releases what it holds exactly once: when it goes, when it
// takes another object, never for the object it already holds, and not
// after handing it on by a move.
TEST(IniFile, AHolderReleasesItsObjectOnce) {
    struct Counted {
        int releases = 0;
        void Release() { ++releases; }
    };
    Counted a, b;
    {
        KHeld<Counted> held(&a);
        held.Reset(&a);
        EXPECT_EQ(a.releases, 0);
        held.Reset(&b);
        EXPECT_EQ(a.releases, 1);
        KHeld<Counted> moved(std::move(held));
        EXPECT_FALSE(held);
        EXPECT_EQ(moved.Get(), &b);
        KHeld<Counted> assigned;
        assigned = std::move(moved);
        EXPECT_EQ(b.releases, 0);
    }
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(b.releases, 1);
    // A real ini object goes back to the pool with its holder.
    KHeldIni ini(g_CreateIniFile());
    ASSERT_TRUE(ini);
    ini->WriteString("S", "k", "v");
    ini.Reset();
    EXPECT_FALSE(ini);
}
