// The window schemes of the sample game folder, as a newcomer meets them:
// every listed window on the window pattern is laid out from its scheme in
// the generated sample folder (build/sample-game), and
//   - a listed window has a scheme file, and each section of it is one the
//     window reads (a section no control reads is a misspelt or dead one),
//     and the file holds the section of the window and of each control
//     (the program refuses to open a window whose scheme lacks one);
//   - every control lies inside the control or window it sits in;
//   - every text fits its control in the sample's glyph fonts (a label on
//     its line, a multi-line text in its lines, a button's label across the
//     button): the text the scheme gives it, and the longest text the
//     sample world puts there;
//   - the windows of the default screen do not cover each other, and leave
//     the world around the character free;
//   - the mini-maps' rectangles show no more than the sample maps' pictures;
//   - the news bars, drawn over every window a player opens, lie over none
//     of their buttons;
//   - every portrait has the frames the windows draw of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KFont.h"
#include "engine/KIniFile.h"
#include "engine/KJpgImage.h"
#include "engine/KSprite.h"
#include "engine/KTextLayout.h"
#include "platform/TextEncoding.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchemeFolder = "\\ui\\001a";

fs::path SampleGame() { return fs::path(VY_BIN_DIR).parent_path() / "sample-game"; }

// An ini file that notes every section it is asked about.
class SectionNotes final : public IIniFile {
public:
    explicit SectionNotes(IIniFile* inner) : in_(inner) {}
    std::set<std::string> asked;

    int Save(const char* f) override { return in_->Save(f); }
    void Clear() override { in_->Clear(); }
    void Release() override {}
    int GetNextSection(const char* s, char* o) override { return in_->GetNextSection(s, o); }
    int GetNextKey(const char* s, const char* k, char* o) override { return in_->GetNextKey(Note(s), k, o); }
    int GetSectionCount() override { return in_->GetSectionCount(); }
    int IsSectionExist(const char* s) override { return in_->IsSectionExist(Note(s)); }
    void EraseSection(const char* s) override { in_->EraseSection(s); }
    void EraseKey(const char* s, const char* k) override { in_->EraseKey(s, k); }
    int GetString(const char* s, const char* k, const char* d, char* o, unsigned n) override {
        return in_->GetString(Note(s), k, d, o, n);
    }
    int GetInteger(const char* s, const char* k, int d, int* o) override { return in_->GetInteger(Note(s), k, d, o); }
    int GetInteger2(const char* s, const char* k, int* a, int* b) override {
        return in_->GetInteger2(Note(s), k, a, b);
    }
    int GetMultiInteger(const char* s, const char* k, int* o, int n) override {
        return in_->GetMultiInteger(Note(s), k, o, n);
    }
    int GetMultiLong(const char* s, const char* k, int32_t* o, int n) override {
        return in_->GetMultiLong(Note(s), k, o, n);
    }
    int GetFloat(const char* s, const char* k, float d, float* o) override { return in_->GetFloat(Note(s), k, d, o); }
    int GetFloat2(const char* s, const char* k, float* a, float* b) override { return in_->GetFloat2(Note(s), k, a, b); }
    int GetMultiFloat(const char* s, const char* k, float* o, int n) override {
        return in_->GetMultiFloat(Note(s), k, o, n);
    }
    int GetStruct(const char* s, const char* k, void* o, unsigned n) override {
        return in_->GetStruct(Note(s), k, o, n);
    }
    int GetRect(const char* s, const char* k, RECT* o) override { return in_->GetRect(Note(s), k, o); }
    int GetBool(const char* s, const char* k, int* o) override { return in_->GetBool(Note(s), k, o); }
    int WriteString(const char* s, const char* k, const char* t) override { return in_->WriteString(s, k, t); }
    int WriteInteger(const char* s, const char* k, int v) override { return in_->WriteInteger(s, k, v); }
    int WriteInteger2(const char* s, const char* k, int a, int b) override { return in_->WriteInteger2(s, k, a, b); }
    int WriteMultiInteger(const char* s, const char* k, int* v, int n) override {
        return in_->WriteMultiInteger(s, k, v, n);
    }
    int WriteMultiLong(const char* s, const char* k, int32_t* v, int n) override {
        return in_->WriteMultiLong(s, k, v, n);
    }
    int WriteFloat(const char* s, const char* k, float v) override { return in_->WriteFloat(s, k, v); }
    int WriteFloat2(const char* s, const char* k, float a, float b) override { return in_->WriteFloat2(s, k, a, b); }
    int WriteMultiFloat(const char* s, const char* k, float* v, int n) override {
        return in_->WriteMultiFloat(s, k, v, n);
    }
    int WriteStruct(const char* s, const char* k, const void* d, unsigned n) override {
        return in_->WriteStruct(s, k, d, n);
    }

private:
    const char* Note(const char* section) {
        if (section) asked.insert(Lower(section));
        return section;
    }
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    IIniFile* in_;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The longest texts the sample world puts into controls whose text comes
// from the world (UTF-8): the window, the control's section, the text.
struct SampleText {
    const char* window;
    const char* section;
    const char* text;
};
const SampleText kSampleTexts[] = {
    // The team bar: a member's name (the passer-by's is the longest).
    {"KUiTeamBar", "MemberInfo_Name", "Khách qua đường"},
    // The status window: the character's name and guild.
    {"KUiStatus", "StatusPage_Name", "Khách qua đường"},
    {"KUiStatus", "StatusPage_GuildName", "Thiên Long Hội"},
    {"KUiStatus", "StatusPage_Faction", "Kim Đao Môn"},
    // The pet bar: the pet's name.
    {"KUiPetControlBar", "TxtName", "Linh Long"},
    // The pet page: its figures at their largest.
    {"KUiStatus", "Pet_TxtLevelContent", "999"},
    {"KUiStatus", "Pet_TxtHealthContent", "100/100"},
    {"KUiStatus", "Pet_TxtSpiritContent", "300/300"},
    // The shop: the goods' names under their cells.
    {"KUiShop", "Goods_Name", "Kim sáng dược"},
    {"KUiShop", "Goods_Name", "Trường kiếm"},
    // The mall: the same goods beside their cells' boxes.
    {"KUiMarket", "Goods_Name", "Kim sáng dược"},
    {"KUiMarket", "Goods_Name", "Trường kiếm"},
    // The mini-map's title: the maps' names.
    {"KUiMiniMap", "SceneName", "Làng Thử Nghiệm"},
    // The old man's question in the dialogue window.
    {"KUiMsgSel", "InfoText", "Sói hoang quấy phá làng. Ngươi giúp ta chứ?"},
};

// The parts of a laid-out window: each window in the tree with the section
// it was laid out from (empty for parts the window makes itself).
struct Part {
    KWndWindow* window;
    std::string section;
};

void Collect(KWndWindow* w, const std::map<KWndWindow*, std::string>& sections, std::vector<Part>& out) {
    for (KWndWindow* c = w->GetFirstChild(); c; c = c->GetNextWnd()) {
        const auto it = sections.find(c);
        out.push_back({c, it == sections.end() ? std::string() : it->second});
        Collect(c, sections, out);
    }
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

Rect RectOf(KWndWindow* w) {
    Rect r;
    w->GetPosition(&r.x, &r.y);
    w->GetSize(&r.w, &r.h);
    return r;
}

// Where a part of a laid-out window lies on the screen, and whether it shows
// when the window does: the window itself stands at its own position.
Rect ScreenRect(KWndWindow* w) {
    Rect r = RectOf(w);
    for (KWndWindow* p = w->GetParent(); p; p = p->GetParent()) {
        int x = 0, y = 0;
        p->GetPosition(&x, &y);
        r.x += x;
        r.y += y;
    }
    return r;
}
bool ShownWith(KWndWindow* w, const KWndWindow* window) {
    for (; w && w != window; w = w->GetParent())
        if (!w->IsVisible()) return false;
    return true;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether an encoded text fits `lines` lines of `width` pixels in the font.
bool Fits(const std::string& text, int font, int width, int lines) {
    if (text.empty()) return true;
    const int units = width * 2 / font;
    if (units <= 0) return false;
    return TGetEncodedTextLineCount(text.data(), static_cast<int>(text.size()), units, nullptr, font, 0, lines + 1,
                                    1) <= lines;
}

class SchemeCheck : public ::testing::Test {
protected:
    SchemeCheck() {
        UiRegisterListedWindows();
        std::error_code ec;
        fs::copy(SampleGame() / "ui", ui.game.Root() / "ui", fs::copy_options::recursive, ec);
        copied = !ec;
    }

    // The scheme file of a window of the sample folder, opened with notes.
    struct Laid {
        KUiLaidOutWindow out;
        std::set<std::string> asked;       // sections read (lower case)
        std::vector<std::string> sections;  // sections of the file
        bool found = false;
        std::string missing;  // what the program logs missing while laying it out
    };
    Laid LayOut(const KUiWindowOps& ops) {
        Laid laid;
        KHeldIni held(UiOpenSchemeFile(kSchemeFolder, ops.schemeFile));
        laid.found = held.Get() != nullptr;
        if (!laid.found) return laid;
        char name[64] = {};
        for (const char* at = ""; held.Get()->GetNextSection(at, name);) {
            laid.sections.push_back(name);
            at = laid.sections.back().c_str();
        }
        SectionNotes notes(held.Get());
        // As the program lays windows out: the parts a window lays out from
        // other files (pages, sub-windows) must be whole too.
        const std::string log = "scheme-check-debug.log";
        std::remove(log.c_str());
        UiAllowPartialSchemes(false);
        g_SetDebugLogTarget(log.c_str());
        ops.LayOut(&notes, laid.out);
        g_SetDebugLogTarget(nullptr);
        UiAllowPartialSchemes(true);
        std::ifstream in(log);
        std::stringstream logged;
        logged << in.rdbuf();
        laid.missing = logged.str();
        laid.asked = notes.asked;
        return laid;
    }

    // Whether the window reads the section: itself, or as a part of a
    // control it reads ("Name_Text" of a button "Name" the window makes by
    // class when it shows), or the tip style's menu section of the shared
    // tip file.
    static bool Read(const Laid& laid, const char* file, const std::string& section) {
        const std::string name = Lower(section);
        if (laid.asked.count(name)) return true;
        const size_t cut = name.rfind('_');
        if (cut != std::string::npos && cut > 0 && laid.asked.count(name.substr(0, cut))) return true;
        return std::string(file) == "tipstyle.ini" && name == "menu";
    }

    // What fails in the laid-out window: controls outside their parent and
    // texts that do not fit, one line each.
    std::vector<std::string> Faults(const char* windowName, Laid& laid, IIniFile* ini) {
        std::vector<std::string> faults;
        std::map<KWndWindow*, std::string> sections;
        for (const KUiLaidOutControl& c : laid.out.controls) sections.emplace(c.control, c.section);
        // The world's longest texts go into their controls first.
        for (const SampleText& s : kSampleTexts) {
            if (std::string(s.window) != windowName) continue;
            const std::string text = plat::Utf8ToGame(s.text, plat::CodePage::Tcvn3);
            bool placed = false;
            for (const KUiLaidOutControl& c : laid.out.controls) {
                if (Lower(c.section) != Lower(s.section)) continue;
                if (auto* t = dynamic_cast<KWndText*>(c.control)) t->SetText(text.c_str());
                else if (auto* b = dynamic_cast<KWndLabeledButton*>(c.control)) b->SetLabel(text.c_str());
                placed = true;
            }
            if (placed || !ini) continue;
            // A section the window lays its own parts out from.
            int w = 0, h = 0, font = 12, multi = 0;
            ini->GetInteger(s.section, "Width", 0, &w);
            ini->GetInteger(s.section, "Height", 0, &h);
            ini->GetInteger(s.section, "Font", 12, &font);
            ini->GetInteger(s.section, "MultiLine", 0, &multi);
            const int lines = multi ? std::max(1, h / (font + 1)) : 1;
            if (w > 0 && !Fits(text, font, w, lines))
                faults.push_back(std::string(s.section) + ": \"" + s.text + "\" does not fit " + std::to_string(w) +
                                 " pixels");
        }
        std::vector<Part> parts;
        Collect(laid.out.window.get(), sections, parts);
        for (const Part& p : parts) {
            const std::string name = p.section.empty() ? "a part" : p.section;
            // Parts shown on demand (a state's icon, a team member's slot)
            // are laid out hidden; the message pad's background belongs to
            // the side layout, where the pad is as tall as it.
            if (!p.window->IsVisible() || (std::string(windowName) == "KUiMsgPad" && p.section == "Background"))
                continue;
            const Rect r = RectOf(p.window);
            KWndWindow* parent = p.window->GetParent();
            const Rect outer = RectOf(parent);
            if (r.w > 0 && r.h > 0 && outer.w > 0 && outer.h > 0 &&
                (r.x < 0 || r.y < 0 || r.x + r.w > outer.w || r.y + r.h > outer.h))
                faults.push_back(name + " (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                                 std::to_string(r.w) + "x" + std::to_string(r.h) + ") lies outside its " +
                                 std::to_string(outer.w) + "x" + std::to_string(outer.h) + " parent");
            if (auto* t = dynamic_cast<KWndText*>(p.window)) {
                const std::string text(t->GetTextPtr() ? t->GetTextPtr() : "", static_cast<size_t>(t->GetLength()));
                const bool multi = (t->GetStyle() & WNDTEXT_ES_MULTILINE) != 0;
                const int lines = multi ? std::max(1, r.h / (t->GetFontSize() + 1)) : 1;
                if (r.w > 0 && !Fits(text, t->GetFontSize(), r.w, lines))
                    faults.push_back(name + ": its text \"" + plat::GameToUtf8(text, plat::CodePage::Tcvn3) +
                                     "\" does not fit " + std::to_string(r.w) + "x" + std::to_string(r.h));
            } else if (auto* b = dynamic_cast<KWndLabeledButton*>(p.window)) {
                char label[64] = {};
                const int n = b->GetLabel(label, sizeof label);
                const int font = b->GetFontSize();
                if (n > 0 && (!Fits(std::string(label, static_cast<size_t>(n)), font, r.w - b->GetLabelXOffset(), 1) ||
                              b->GetLabelYOffset() + font > r.h))
                    faults.push_back(name + ": its label \"" + plat::GameToUtf8(label, plat::CodePage::Tcvn3) +
                                     "\" does not fit " + std::to_string(r.w) + "x" + std::to_string(r.h));
            }
        }
        // A text must not run under a button beside it (the button, drawn
        // over it, would hide letters).
        for (const Part& t : parts) {
            if (!dynamic_cast<KWndText*>(t.window) || static_cast<KWndText*>(t.window)->GetLength() == 0) continue;
            for (const Part& b : parts) {
                if (b.window->GetParent() != t.window->GetParent() || !dynamic_cast<KWndButton*>(b.window)) continue;
                const Rect a = RectOf(t.window), c = RectOf(b.window);
                // A tip area laid exactly on its label is meant to be there.
                const bool tipArea = a.x == c.x && a.y == c.y && a.w == c.w && a.h == c.h;
                if (!tipArea && a.w > 0 && a.h > 0 && c.w > 0 && c.h > 0 && Overlap(a, c))
                    faults.push_back((t.section.empty() ? "a text" : t.section) + " runs under the button " +
                                     (b.section.empty() ? "beside it" : b.section));
            }
        }
        return faults;
    }

    UiHarness ui;
    bool copied = false;
};

TEST_F(SchemeCheck, TheSampleFontsMeasureHalfTheirSizeAByte) {
    // The toolkit measures every byte as half the font size; each glyph of
    // the sample's fonts is drawn that wide, and its outline one pixel
    // more, so a text that fits its measure stays in its control.
    for (int size : {12, 14, 16}) {
        KFont font;
        const fs::path path = SampleGame() / "font" / (std::to_string(size) + ".asf");
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << ": build the sample-game target";
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(font.LoadFromMemory(bytes.data(), bytes.size(), 0), 1) << path;
        EXPECT_EQ(font.GetWidth(), size / 2 + 1) << path;
        EXPECT_EQ(TGetTextWidth("abcd", 4, size), 2 * size);
    }
}

TEST_F(SchemeCheck, EveryListedWindowAndItsSchemeAgreeSectionForSection) {
    ASSERT_TRUE(copied) << SampleGame() << ": build the sample-game target";
    int checked = 0;
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto id = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(id);
        if (!ops.LayOut || !ops.schemeFile) continue;
        SCOPED_TRACE(UiWindowName(id));
        Laid laid = LayOut(ops);
        EXPECT_TRUE(laid.found) << "no scheme " << ops.schemeFile << " in the sample folder";
        if (!laid.found) continue;
        ++checked;
        EXPECT_EQ(laid.missing.find("window scheme"), std::string::npos) << laid.missing;
        for (const std::string& section : laid.sections)
            EXPECT_TRUE(Read(laid, ops.schemeFile, section))
                << "section [" << section << "] of " << ops.schemeFile << " names nothing the window reads";
        // The window's own section and every control's that is not a slot
        // the scheme may leave out are in the file (or in the file the
        // window lays the control out from itself).
        KHeldIni scheme(UiOpenSchemeFile(kSchemeFolder, ops.schemeFile));
        EXPECT_TRUE(scheme->IsSectionExist(laid.out.mainSection))
            << ops.schemeFile << " has no section [" << laid.out.mainSection << "] for the window";
        for (const KUiLaidOutControl& control : laid.out.controls) {
            if (control.need == KUiSection::Optional) continue;
            KHeldIni other(control.file ? UiOpenSchemeFile(kSchemeFolder, control.file) : nullptr);
            IIniFile* in = control.file ? other.Get() : scheme.Get();
            const char* file = control.file ? control.file : ops.schemeFile;
            EXPECT_TRUE(in && in->IsSectionExist(control.section))
                << file << " has no section [" << control.section << "] for its " << control.className;
        }
    }
    EXPECT_GT(checked, 50);
}

TEST_F(SchemeCheck, ControlsLieInTheirWindowsAndTextsFit) {
    ASSERT_TRUE(copied) << SampleGame() << ": build the sample-game target";
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto id = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(id);
        if (!ops.LayOut || !ops.schemeFile) continue;
        Laid laid = LayOut(ops);
        if (!laid.found) continue;
        KHeldIni ini(UiOpenSchemeFile(kSchemeFolder, ops.schemeFile));
        for (const std::string& fault : Faults(UiWindowName(id), laid, ini.Get()))
            ADD_FAILURE() << UiWindowName(id) << " (" << ops.schemeFile << "): " << fault;
    }
}

// The windows a newcomer sees together in the world: the heads-up bars, the
// chat, the small mini-map with its flag panel, the pet's bars, the news
// bars, the selected character, the system message icons, the player bar's
// indicator, and the team bar once in a team.
constexpr UiWindowId kDefaultScreen[] = {
    UiWindowId::KUiHeaderControlBar, UiWindowId::KUiToolsControlBar,   UiWindowId::KUiBuffBar,
    UiWindowId::KSysMsgCentrePad,    UiWindowId::KUiMsgPad,            UiWindowId::KUiChatBar,
    UiWindowId::KUiShortcutBar,      UiWindowId::KUiTopIconBar,        UiWindowId::KUiMiniMap,
    UiWindowId::KUiSetMapFlagPos,    UiWindowId::KUiPetControlBar,     UiWindowId::KUiPartnerControlBar,
    UiWindowId::KUiNewsMessage,      UiWindowId::KUiNewsMessageEx,     UiWindowId::KUiTeamBar,
    UiWindowId::KUiSelectNpc,        UiWindowId::KUiSysMsgCentre,      UiWindowId::KUiPlayerBar,
};

// The world around the character: it stands in the middle of the 800 x 600
// view, its feet at (400, 300).  From 200 pixels left of it to 200 right,
// and from 150 above its feet (its name, its bubble) down to the rows of
// the chat and the shortcuts, the player sees what comes near: the wolf,
// the gate, the people he talks to.
constexpr Rect kAroundTheCharacter{200, 150, 400, 360};

TEST_F(SchemeCheck, TheDefaultScreensWindowsDoNotCoverEachOtherOrTheWorldAroundTheCharacter) {
    ASSERT_TRUE(copied) << SampleGame() << ": build the sample-game target";
    std::vector<std::pair<const char*, Rect>> rects;
    for (UiWindowId id : kDefaultScreen) {
        const KUiWindowOps& ops = UiRegisteredWindow(id);
        ASSERT_TRUE(ops.LayOut) << UiWindowName(id);
        Laid laid = LayOut(ops);
        ASSERT_TRUE(laid.found) << UiWindowName(id);
        const Rect r = RectOf(laid.out.window.get());
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 800 && r.y + r.h <= 600)
            << UiWindowName(id) << " leaves the 800 x 600 screen";
        EXPECT_FALSE(Overlap(r, kAroundTheCharacter))
            << UiWindowName(id) << " (" << r.x << "," << r.y << " " << r.w << "x" << r.h
            << ") covers the world around the character";
        rects.emplace_back(UiWindowName(id), r);
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(Overlap(rects[a].second, rects[b].second))
                << rects[a].first << " (" << rects[a].second.x << "," << rects[a].second.y << " "
                << rects[a].second.w << "x" << rects[a].second.h << ") covers " << rects[b].first << " ("
                << rects[b].second.x << "," << rects[b].second.y << " " << rects[b].second.w << "x"
                << rects[b].second.h << ")";
}

// The mini-maps' rectangles: the world library draws the map's little
// picture there, centred on the character but never past the picture's
// edges; a rectangle larger than the picture shows black beside it.  Every
// map of the sample fills both.
TEST_F(SchemeCheck, TheMiniMapsRectanglesLieWithinEveryMapsPicture) {
    ASSERT_TRUE(copied) << SampleGame() << ": build the sample-game target";
    std::error_code ec;
    fs::copy(SampleGame() / "maps", ui.game.Root() / "maps", fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(SampleGame() / "maps")) {
        if (entry.path().extension() != ".wor") continue;
        const std::string picture = "\\maps\\" + entry.path().stem().string() + "24.jpg";
        KVDImageContent* image = get_jpg_image(picture.c_str());
        ASSERT_NE(image, nullptr) << picture;
        const int width = image->nWidth, height = image->nHeight;
        release_image(image);
        ++pictures;
        for (const char* file : {"MiniMapSmall.ini", "MiniMapBig.ini"}) {
            KHeldIni ini(UiOpenSchemeFile(kSchemeFolder, file));
            ASSERT_TRUE(ini.Get()) << file;
            int w = 0, h = 0;
            ini->GetInteger("MapRect", "Width", 0, &w);
            ini->GetInteger("MapRect", "Height", 0, &h);
            EXPECT_TRUE(w > 0 && h > 0 && w <= width && h <= height)
                << file << ": a map rectangle of " << w << "x" << h << " beside the " << width << "x" << height
                << " picture of " << picture;
        }
    }
    EXPECT_GE(pictures, 2);
}

// The news bars stay on screen in the world, drawn over the windows a player
// opens and letting the mouse through to them: a button of such a window
// under a bar is hidden by the scrolling news, and the player cannot see
// what the click will hit.  So no button of any window lies under a bar.
TEST_F(SchemeCheck, TheNewsBarsLieOverNoWindowsButtons) {
    ASSERT_TRUE(copied) << SampleGame() << ": build the sample-game target";
    const UiWindowId barIds[] = {UiWindowId::KUiNewsMessage, UiWindowId::KUiNewsMessageEx};
    std::vector<std::pair<const char*, Rect>> bars;
    for (UiWindowId id : barIds) {
        Laid laid = LayOut(UiRegisteredWindow(id));
        ASSERT_TRUE(laid.found) << UiWindowName(id);
        bars.emplace_back(UiWindowName(id), RectOf(laid.out.window.get()));
    }
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto id = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(id);
        if (!ops.LayOut || !ops.schemeFile || std::find(std::begin(barIds), std::end(barIds), id) != std::end(barIds))
            continue;
        Laid laid = LayOut(ops);
        if (!laid.found) continue;
        std::map<KWndWindow*, std::string> sections;
        for (const KUiLaidOutControl& c : laid.out.controls) sections.emplace(c.control, c.section);
        std::vector<Part> parts;
        Collect(laid.out.window.get(), sections, parts);
        for (const Part& p : parts) {
            if (!dynamic_cast<KWndButton*>(p.window) || !ShownWith(p.window, laid.out.window.get())) continue;
            const Rect r = ScreenRect(p.window);
            if (r.w <= 0 || r.h <= 0) continue;
            for (const auto& [bar, area] : bars)
                EXPECT_FALSE(Overlap(r, area))
                    << bar << " (" << area.x << "," << area.y << " " << area.w << "x" << area.h << ") lies over "
                    << UiWindowName(id) << "'s button " << (p.section.empty() ? "(a part)" : p.section) << " ("
                    << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
        }
    }
}

// The character panels and the status page draw a portrait's first frame,
// the portrait header in the world its second, and the pet bar the second
// frame of the pet's head picture: a picture of one frame leaves the
// header's corner or the pet bar's empty.
std::string SpriteFrames(const std::string& gamePath, int* frames) {
    if (gamePath.empty()) return "no picture named";
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t start = path.find_first_not_of('/');
    std::ifstream file(SampleGame() / path.substr(start == std::string::npos ? path.size() : start), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    KSprite sprite;
    if (bytes.empty() || !sprite.LoadFromMemory(bytes.data(), bytes.size())) return gamePath + " does not load";
    *frames = sprite.GetFrames();
    return {};
}

TEST(SamplePortraits, EveryPortraitHasTheFramesTheWindowsDraw) {
    std::ifstream table(SampleGame() / "ui" / "001a" / "Portrait.ini");
    ASSERT_TRUE(table) << SampleGame() << ": build the sample-game target";
    int images = 0;
    std::string section;
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (section == "Main" || eq == std::string::npos) continue;
        int frames = 0;
        EXPECT_EQ(SpriteFrames(line.substr(eq + 1), &frames), "") << section;
        EXPECT_GE(frames, 2) << section << " " << line;
        ++images;
    }
    EXPECT_EQ(images, 8);  // four tables of two

    // The pets' head pictures, a column of the partner table.
    std::ifstream partners(SampleGame() / "settings" / "partner" / "partner.txt");
    ASSERT_TRUE(partners);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(partners, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream cut(line);
        for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_GE(rows.size(), 2u);
    const auto head = std::find(rows[0].begin(), rows[0].end(), "HEADIMAGE");
    ASSERT_NE(head, rows[0].end());
    const size_t column = static_cast<size_t>(head - rows[0].begin());
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].empty()) continue;
        ASSERT_GT(rows[r].size(), column) << "partner row " << r;
        int frames = 0;
        EXPECT_EQ(SpriteFrames(rows[r][column], &frames), "") << "partner row " << r;
        EXPECT_GE(frames, 2) << "partner row " << r << " " << rows[r][column];
    }
}

}  // namespace
