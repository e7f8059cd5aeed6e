// What is drawn over a character, as draw records on the recording shell:
// the information-drawing settings, flying texts, life bars, names, the chat
// text and its bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/iCoreShell.h"
#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcOverheadPlace.h"
#include "npc/KNpcSet.h"
#include "player/KPlayerTitle.h"
#include "scene/KObjectPaint.h"
#include "support/WorldFixture.h"

namespace {

struct DrawLink : KNpcLink {
    int GetClientNpc() override { return client; }
    uint32_t GetMilliseconds() override { return ms; }
    int client = 0;
    uint32_t ms = 10000;
};

std::string Tab(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "\t" : "") + r[i];
        out += "\r\n";
    }
    return out;
}

KImageInfo Info(int frames, int width, int height) {
    KImageInfo i{};
    i.frames = int16_t(frames);
    i.width = int16_t(width);
    i.height = int16_t(height);
    i.directions = 1;
    return i;
}

class NpcOverhead : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendRepresentShell();
        g_Modules.mapView = &link;
        for (int s = 1; s <= 3; ++s) represent.images["\\spr\\c" + std::to_string(s) + ".spr"] = Info(4, 6 + s, 8 + s);
        for (const char* piece : {"\\spr\\lt.spr", "\\spr\\rt.spr", "\\spr\\edge.spr"})
            represent.images[piece] = Info(1, 4, 4);
        represent.images["\\spr\\tail.spr"] = Info(1, 10, 6);
        represent.images["\\spr\\ride.spr"] = Info(1, 12, 12);
        represent.images["\\spr\\frame.spr"] = Info(1, 52, 6);
        represent.images["\\spr\\bar.spr"] = Info(3, 48, 4);
        represent.images["\\spr\\digits.spr"] = Info(10, 5, 7);
        represent.images["\\spr\\exceed.spr"] = Info(1, 8, 8);
    }
    void TearDown() override {
        g_SetOverheadScreen(nullptr, 0);
        g_DrawOverheads();  // forgets what a test left noted
        for (int i = 1; i < 6; ++i) g_Npc[i].Reset();
        g_NpcInfoDraw.Clear();
        g_NpcLifeBar = KNpcLifeBarSetting{};
        WorldFixture::TearDown();
    }
    void WriteInfoFiles(const std::string& charRow = "5", const std::string& format = "-%d") {
        auto& f = Folder();
        f.Write("\\Ui\\NpcBoBo.ini",
                "[Actions]\r\n0=\\spr\\ride.spr\r\n1=\\spr\\missing.spr\r\n"
                "[Symbol]\r\nNumberImage=\\spr\\digits.spr\r\nExceedImage=\\spr\\exceed.spr\r\n"
                "[NpcLifeBar_0]\r\nBkgndImage=\\spr\\frame.spr\r\nLifeBarImage=\\spr\\bar.spr\r\nLifeBarPos=2,1\r\n"
                "[ChatImage]\r\nImageLT=\\spr\\lt.spr\r\nImageRT=\\spr\\rt.spr\r\nImageLB=\\spr\\lt.spr\r\n"
                "ImageRB=\\spr\\rt.spr\r\nImageTop=\\spr\\edge.spr\r\nImageBottom=\\spr\\edge.spr\r\n"
                "ImageLeft=\\spr\\edge.spr\r\nImageRight=\\spr\\edge.spr\r\nImageTail=\\spr\\tail.spr\r\n");
        std::vector<std::vector<std::string>> chars = {{"Char", "Image_Size1", "Image_Size2", "Image_Size3"}};
        for (const std::string& c : {std::string("-"), std::string("3"), charRow})
            chars.push_back({c, "\\spr\\c1.spr", "\\spr\\c2.spr", "\\spr\\c3.spr"});
        f.Write("\\settings\\npc\\charimage.txt", Tab(chars));
        f.Write("\\settings\\npc\\flytype.txt",
                Tab({{"FlyTypeId", "StartHeightPercent", "MinDTime", "MaxDTime", "FlyTime", "FlyHeight", "FlashTime",
                      "Size", "Color", "CharFormat"},
                     {"2", "50", "100", "500", "1000", "60", "200", "1", "3", format},
                     {"8", "50", "100", "500", "1000", "60", "200", "1", "3", "%d"},
                     {"7", "0", "0", "0", "100", "0", "0", "3", "0", "%d"}}));
    }
    KNpc& Make(int i, int kind, int level) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_nKind = kind;
        n.SetLevel(level);
        return n;
    }
    // The life-bar settings, and the client character (index 1) at level 30.
    void LoadLifeBarsWithClientAtLevel30() {
        WriteInfoFiles();
        ASSERT_EQ(g_NpcLifeBar.Load(), 1);
        Make(1, kind_player, 30);
        link.client = 1;
    }
    std::vector<KDrawImage> Images() const {
        std::vector<KDrawImage> out;
        for (const auto& b : represent.batches)
            if (b.kind == DRAW_KIND_IMAGES)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImage>(i));
        return out;
    }
    DrawLink link;
};

TEST(NpcInfoFormat, OnlyOneIntegerConversionIsAccepted) {
    struct Case {
        const char* format;
        bool ok;
    } cases[] = {{"%d", true},   {"-%d", true},  {"+%5d%%", true}, {"%x", true},   {"%-03u", true},
                 {"%s", false},  {"%n", false},  {"%d%d", false},  {"abc", false}, {"%", false},
                 {"%*d", false}, {"%ld", false}, {"%%", false},    {"%p", false}};
    for (const Case& c : cases) EXPECT_EQ(g_IsIntegerFormat(c.format), c.ok) << c.format;
    EXPECT_FALSE(g_IsIntegerFormat(nullptr));
}

TEST_F(NpcOverhead, InformationSettingsLoadAndRefuseBadCharacterRows) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    EXPECT_TRUE(g_NpcInfoDraw.m_Markers[0].IsValid());
    EXPECT_FALSE(g_NpcInfoDraw.m_Markers[1].IsValid());  // its image info cannot be read
    EXPECT_TRUE(g_NpcInfoDraw.GetCharImages(2)[int('5')].IsValid());
    EXPECT_FALSE(g_NpcInfoDraw.GetCharImages(2)[int('6')].IsValid());
    EXPECT_EQ(g_NpcInfoDraw.GetCharImages(0), nullptr);
    EXPECT_EQ(g_NpcInfoDraw.GetCharImages(4), nullptr);
    ASSERT_NE(g_NpcInfoDraw.GetFlyType(2), nullptr);
    EXPECT_EQ(g_NpcInfoDraw.GetFlyType(2)->flashTime, 200);
    EXPECT_STREQ(g_NpcInfoDraw.GetFlyType(2)->format, "-%d");
    EXPECT_EQ(g_NpcInfoDraw.GetFlyType(8), nullptr);  // the row of id 8 is skipped
    EXPECT_EQ(g_NpcInfoDraw.GetFlyType(7)->size, 3);
    EXPECT_EQ(g_NpcInfoDraw.m_Bubble[KNpcInfoDraw::BUBBLE_TAIL].Width(), 10);

    for (const char* bad : {"ab", "", "\x80"}) {
        WriteInfoFiles(bad);
        EXPECT_EQ(g_NpcInfoDraw.Load(), 0) << bad;
    }
    // A format that is not one integer conversion shows the plain number.
    WriteInfoFiles("5", "%s");
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    EXPECT_STREQ(g_NpcInfoDraw.GetFlyType(2)->format, "%d");
    Folder().Remove("\\settings\\npc\\flytype.txt");
    EXPECT_EQ(g_NpcInfoDraw.Load(), 0);
}

TEST_F(NpcOverhead, FlyingTextsFlashRiseAndEnd) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    KNpcInfoDraw::KFlyChar fly;
    EXPECT_EQ(fly.Init(1, 5), 0);  // kind 1 has no images
    EXPECT_EQ(fly.Init(7, 5), 0);  // size 3 has no flash size
    EXPECT_EQ(fly.Init(9, 5), 0);
    ASSERT_EQ(fly.Init(2, 35), 1);
    EXPECT_STREQ(fly.text, "-35");
    EXPECT_EQ(fly.width, 3 * 7);
    EXPECT_EQ(fly.flashWidth, 3 * 8);
    fly.start = 1000;
    struct Case {
        uint32_t now;
        int result;
        const char* image;  // of the first character, "" none drawn
    } cases[] = {{999, 1, ""},          {1000, 1, "\\spr\\c1.spr"}, {1100, 1, "\\spr\\c1.spr"},
                 {1101, 1, "\\spr\\c2.spr"}, {1199, 1, "\\spr\\c2.spr"}, {1200, 1, "\\spr\\c1.spr"},
                 {2199, 1, "\\spr\\c1.spr"}, {2200, 0, ""}};
    for (const Case& c : cases) {
        represent.Clear();
        EXPECT_EQ(fly.Draw(100, 50, 0, 80, c.now), c.result) << c.now;
        const auto images = Images();
        if (!c.image[0]) {
            EXPECT_TRUE(images.empty()) << c.now;
            continue;
        }
        ASSERT_EQ(images.size(), 3u) << c.now;
        EXPECT_STREQ(images[0].name, c.image) << c.now;
        EXPECT_EQ(images[0].frame, 3);  // the kind's colour
    }
    // Rising: at 600 ms of 1200 half the fly height, above half the head.
    represent.Clear();
    fly.Draw(100, 50, 0, 80, 1600);
    const auto images = Images();
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0].z, 30 + 40 + 9 / 2);
    EXPECT_EQ(images[0].x, 100 - 21 / 2);
}

TEST_F(NpcOverhead, FlyingTextsOfOneKindAreSpreadButNeverTooLate) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    KNpc& npc = Make(1, kind_normal, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(npc.AddFlyChar(2, i), 1);
    EXPECT_EQ(npc.AddFlyChar(1, 1), 0);
    ASSERT_EQ(npc.m_FlyChars.size(), 10u);
    std::vector<int> starts;
    for (const auto& f : npc.m_FlyChars) starts.push_back(int(f.start) - int(link.ms));
    EXPECT_EQ(starts.back(), 500);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 100) << i;
    // Drawing drops the texts that ended, and only those.
    link.ms += 900;  // the first two (started at -400 and -300) are over
    npc.DrawFlyChars(0, 0, 100);
    EXPECT_EQ(npc.m_FlyChars.size(), 8u);
}

TEST_F(NpcOverhead, LifeBarShowsLevelDigitsOrTheStrongEnemyMark) {
    ASSERT_NO_FATAL_FAILURE(LoadLifeBarsWithClientAtLevel30());
    struct Case {
        int level, life;
        std::vector<int> digits;  // empty: the strong-enemy mark
        int barFrame, barWidth;
    } cases[] = {
        {49, 100, {4, 9}, 0, 48}, {50, 60, {}, 0, 28}, {7, 30, {7}, 1, 14}, {120, 10, {}, 2, 4},
    };
    for (const Case& c : cases) {
        KNpc& npc = Make(2, kind_normal, c.level);
        npc.m_nLifeMax = 100;
        npc.m_nLife = c.life;
        represent.Clear();
        npc.DrawLifeBar(200, 100, 80, 1);
        const auto images = Images();
        ASSERT_GE(images.size(), 2u) << c.level;
        EXPECT_STREQ(images[0].name, "\\spr\\frame.spr");
        EXPECT_EQ(images[0].x, 200 - 26);
        EXPECT_EQ(images[0].z, int(((6 + 1) * 1024 + ((80 * 887) & ~1023)) / 887));
        if (c.digits.empty()) {
            ASSERT_EQ(images.size(), 2u) << c.level;
            EXPECT_STREQ(images[1].name, "\\spr\\exceed.spr");
        } else {
            ASSERT_EQ(images.size(), 1 + c.digits.size()) << c.level;
            for (size_t i = 0; i < c.digits.size(); ++i) {
                EXPECT_STREQ(images[1 + i].name, "\\spr\\digits.spr");
                EXPECT_EQ(images[1 + i].frame, c.digits[i]) << c.level;
            }
        }
        // The frame and the level in one call, then the bar.
        ASSERT_EQ(represent.batches.size(), 2u) << c.level;
        const auto& parts = represent.batches.back();
        ASSERT_EQ(parts.kind, DRAW_KIND_IMAGE_PARTS);
        const auto bar = parts.Record<KDrawImagePart>(0);
        EXPECT_EQ(bar.frame, c.barFrame) << c.level;
        EXPECT_EQ(bar.right, c.barWidth) << c.level;
        EXPECT_EQ(bar.x, 200 - 26 + 2);
    }
    // No bar without the switch or a selection, for kind 3, without life,
    // or for the hidden blood type.
    KNpc& npc = Make(2, kind_normal, 10);
    npc.m_nLifeMax = 100;
    NpcSet.SetShowFlag(NPC_SHOW_LIFEBARS, 0);
    represent.Clear();
    npc.DrawLifeBar(0, 0, 0, 0);
    EXPECT_TRUE(represent.batches.empty());
    NpcSet.SetShowFlag(NPC_SHOW_LIFEBARS, 1);
    npc.m_nBloodType = 3;
    npc.DrawLifeBar(0, 0, 0, 1);
    npc.m_nBloodType = 0;
    npc.m_nKind = kind_dialoger;
    npc.DrawLifeBar(0, 0, 0, 1);
    npc.m_nKind = kind_normal;
    npc.m_nLifeMax = 0;
    npc.DrawLifeBar(0, 0, 0, 1);
    EXPECT_TRUE(represent.batches.empty());
    // A partner shows its percentage beside the bar.
    KNpc& pet = Make(3, kind_partner, 10);
    pet.m_nLifeMax = 200;
    pet.m_nLife = 150;
    pet.DrawLifeBar(0, 0, 0, 0);
    const auto texts = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "75%");
}

TEST_F(NpcOverhead, InformationImagesHandTheStoresHintsToTheirNextDrawing) {
    // A shell that fills in look-up hints as the image store does.
    struct HintingShell : RecordingRepresentShell {
        std::vector<std::pair<uint32_t, int>> seen;
        void DrawBatch(int count, void* records, int kind, int plane) override {
            auto* r = static_cast<KDrawImage*>(records);
            seen.emplace_back(r->nameId, r->pos);
            r->nameId = 1000u + uint8_t(r->name[5]);
            r->pos = 7;
            RecordingRepresentShell::DrawBatch(count, records, kind, plane);
        }
    } hinting;
    struct HintLink : DrawLink {
        iRepresentShell* shell = nullptr;
        iRepresentShell* GetRepresent() override { return shell; }
    } hintLink;
    hintLink.shell = &hinting;
    g_Modules.mapView = &hintLink;
    hinting.images = represent.images;
    KNpcInfoImage image;
    ASSERT_EQ(image.Load("\\spr\\frame.spr"), 1);
    image.Draw(0, 0, 0, 0, 255);
    image.Draw(0, 0, 0, 0, 255);
    ASSERT_EQ(image.Load("\\spr\\bar.spr"), 1);  // another name: no hints yet
    image.Draw(0, 0, 0, 0, 255);
    g_Modules.mapView = &link;
    const std::vector<std::pair<uint32_t, int>> want = {{0u, -1}, {1000u + 'f', 7}, {0u, -1}};
    EXPECT_EQ(hinting.seen, want);
}

TEST_F(NpcOverhead, BatchedImagesAreDrawnInOrderAndKeepTheirHints) {
    represent.fillImageIds = true;
    KNpcInfoImage frame, digits, other;
    ASSERT_EQ(frame.Load("\\spr\\frame.spr"), 1);
    ASSERT_EQ(digits.Load("\\spr\\digits.spr"), 1);
    ASSERT_EQ(other.Load("\\spr\\exceed.spr"), 1);
    const KNpcInfoImage none;
    const int total = KNpcInfoBatch::kRecords + 5;
    {
        KNpcInfoBatch batch;
        EXPECT_EQ(batch.Add(frame, 1, 2, 3, 0, 300), 1);
        EXPECT_EQ(batch.Add(none, 0, 0, 0, 0, 255), 0);
        for (int i = 1; i < total - 1; ++i) batch.Add(digits, 10 * i, 2, 3, i % 10, 255);
        batch.Add(other, 7, 8, 9, 0, -4);
        // Loaded anew before the batch is drawn: its record keeps the name
        // it had, the image keeps no hint of that name.
        ASSERT_EQ(other.Load("\\spr\\ride.spr"), 1);
        EXPECT_TRUE(represent.batches.size() == 1u);  // the full batch went out
    }
    ASSERT_EQ(represent.batches.size(), 2u);
    EXPECT_EQ(represent.batches[0].count, KNpcInfoBatch::kRecords);
    EXPECT_EQ(represent.batches[1].count, total - KNpcInfoBatch::kRecords);
    const auto images = Images();
    ASSERT_EQ(images.size(), size_t(total));
    EXPECT_STREQ(images[0].name, "\\spr\\frame.spr");
    EXPECT_EQ(images[0].alpha, 255);
    for (int i = 1; i < total - 1; ++i) {
        EXPECT_EQ(images[size_t(i)].x, 10 * i);
        EXPECT_EQ(images[size_t(i)].frame, i % 10);
    }
    EXPECT_STREQ(images.back().name, "\\spr\\exceed.spr");
    EXPECT_EQ(images.back().alpha, 0);
    // The images drawn hand the hints to their next drawing; the first
    // records went out without any.
    EXPECT_EQ(images[0].nameId, 0u);
    EXPECT_EQ(frame.nameId, RecordingRepresentShell::ImageIdOf("\\spr\\frame.spr"));
    EXPECT_EQ(frame.pos, 5);
    EXPECT_EQ(digits.nameId, RecordingRepresentShell::ImageIdOf("\\spr\\digits.spr"));
    EXPECT_EQ(other.nameId, 0u);
    EXPECT_EQ(other.pos, -1);
    represent.Clear();
    digits.Draw(0, 0, 0, 1, 255);
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_EQ(Images()[0].nameId, RecordingRepresentShell::ImageIdOf("\\spr\\digits.spr"));
}

TEST_F(NpcOverhead, LifeBarFollowsChangedSettingsImagesLevelAndLife) {
    ASSERT_NO_FATAL_FAILURE(LoadLifeBarsWithClientAtLevel30());
    KNpc& pet = Make(3, kind_partner, 9);
    pet.m_nLifeMax = 200;
    pet.m_nLife = 150;
    auto draw = [&] {
        represent.Clear();
        pet.DrawLifeBar(200, 100, 80, 0);
        return Images();
    };
    represent.fillImageIds = true;
    auto barRecord = [&] { return represent.batches.back().Record<KDrawImagePart>(0); };
    auto images = draw();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_STREQ(images[0].name, "\\spr\\frame.spr");
    EXPECT_EQ(images[1].frame, 9);
    // The bar hands the store's hints to its next drawing.
    EXPECT_EQ(barRecord().nameId, 0u);
    draw();
    EXPECT_EQ(barRecord().nameId, RecordingRepresentShell::ImageIdOf("\\spr\\bar.spr"));
    EXPECT_EQ(barRecord().pos, 5);
    ASSERT_EQ(represent.CallsOf("DrawPlainText").size(), 1u);
    EXPECT_EQ(represent.CallsOf("DrawPlainText")[0].text, "75%");

    // Another level and life show at once.
    pet.SetLevel(10);
    pet.m_nLife = 148;
    images = draw();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[1].frame, 1);
    EXPECT_EQ(images[2].frame, 0);
    EXPECT_EQ(represent.CallsOf("DrawPlainText")[0].text, "74%");

    // Settings naming another frame: its image and width; a bar image that
    // cannot be read yet is asked for again on the next drawing.
    represent.images["\\spr\\frame2.spr"] = Info(1, 40, 6);
    Folder().Write("\\Ui\\NpcBoBo.ini",
                   "[Symbol]\r\nNumberImage=\\spr\\digits.spr\r\n"
                   "[NpcLifeBar_0]\r\nBkgndImage=\\spr\\frame2.spr\r\nLifeBarImage=\\spr\\bar2.spr\r\n");
    ASSERT_EQ(g_NpcLifeBar.Load(), 1);
    EXPECT_TRUE(draw().empty());
    represent.images["\\spr\\bar2.spr"] = Info(3, 30, 4);
    images = draw();
    ASSERT_FALSE(images.empty());
    EXPECT_STREQ(images[0].name, "\\spr\\frame2.spr");
    EXPECT_EQ(images[0].x, 200 - 20);
    EXPECT_EQ(barRecord().right, 30 * 74 / 100);
    EXPECT_STREQ(barRecord().name, "\\spr\\bar2.spr");
    EXPECT_EQ(barRecord().nameId, 0u);  // never the hint of the image before
}

TEST_F(NpcOverhead, NamesInCampColoursWithTagsAndTitles) {
    KNpc& p = Make(1, kind_player, 10);
    p.SetName("Hero");
    p.SetCurrentCamp(3);
    std::snprintf(p.m_szBracketTag, sizeof p.m_szBracketTag, "[Guild]");
    p.m_nNameColor = 0;
    p.SetTitleText("Champion");
    std::snprintf(p.m_szNameTag, sizeof p.m_szNameTag, "tag");
    p.DrawName(100, 50, 40, 0);
    const auto texts = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "[Guild]");
    EXPECT_EQ(uint32_t(texts[0].args[4]), 0xFFFFFF00u);  // no colour word: yellow
    EXPECT_EQ(texts[1].text, "Hero");
    EXPECT_EQ(uint32_t(texts[1].args[4]), 0xFF6DCFF6u);
    EXPECT_EQ(texts[1].args[6], 40 + 4 + 12);
    EXPECT_EQ(texts[2].text, "tag");
    EXPECT_EQ(texts[3].text, "Champion");
    EXPECT_EQ(uint32_t(texts[3].args[4]), 0xFF00CCu);

    struct Case {
        int camp;
        uint32_t colour;
    } camps[] = {{0, 0xFFFFFFFF}, {1, 0xFFFFA85E}, {4, 0xFFFF0000}, {9, 0xFFFEDBFD}};
    for (const Case& c : camps) {
        KNpc& n = Make(2, kind_partner, 10);
        n.SetName("Pet");
        n.SetCurrentCamp(c.camp);
        represent.Clear();
        n.DrawName(0, 0, 0, 0);
        ASSERT_FALSE(represent.CallsOf("DrawPlainText").empty());
        EXPECT_EQ(uint32_t(represent.CallsOf("DrawPlainText")[0].args[4]), c.colour) << c.camp;
    }
    // An ordinary character with a name colour uses font 16; selected ones
    // get a black border; kind 4 shows no name; names off hide unselected.
    KNpc& n = Make(3, kind_normal, 10);
    n.SetName("Wolf");
    n.m_nNameColor = int(0xFF112233);
    represent.Clear();
    n.DrawName(0, 0, 0, 1);
    auto calls = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 16);
    EXPECT_EQ(uint32_t(calls[0].args[7]), 0xFF000000u);
    n.m_nKind = 4;
    n.DrawName(0, 0, 0, 1);
    n.m_nKind = kind_normal;
    NpcSet.SetShowFlag(NPC_SHOW_NAMES, 0);
    n.DrawName(0, 0, 0, 0);
    NpcSet.SetShowFlag(NPC_SHOW_NAMES, 1);
    EXPECT_EQ(represent.CallsOf("DrawPlainText").size(), 1u);
}

// A title with an image shows the image, animated, in place of its text;
// one without shows the text; each title's state effect goes with it.
TEST_F(NpcOverhead, TitlesShowTheirAnimatedImageOrTheirTextAndTheirEffect) {
    Folder().Write("\\settings\\picture\\title_image.txt", "ID\tImageName\n3\t\\spr\\title.spr\n");
    Folder().Write("\\settings\\player\\title.txt",
                   "TitleId\tTitleName\tSpeicalGraphic\tImageId\n"
                   "1\tHero\t40\t3\n"
                   "2\tSage\t41\t0\n"
                   "4\tLost\t42\t9\n");
    ASSERT_EQ(g_LoadTitleSettings(), 1);
    KImageInfo info = Info(4, 40, 20);
    info.interval = 1;  // taken as 45 ms
    represent.images["\\spr\\title.spr"] = info;
    KNpc& p = Make(1, kind_player, 10);
    p.SetName("Hero");
    p.SetTitleText("Hero of the realm");
    p.SetTitle(1);
    EXPECT_TRUE(p.m_StateEffects.count(40));
    EXPECT_EQ(p.m_nTitleInterval, 45);
    link.ms = 45 * 6;  // frame 6 % 4
    represent.Clear();
    p.DrawName(100, 50, 40, 0);
    const auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_STREQ(images[0].name, "\\spr\\title.spr");
    EXPECT_EQ(images[0].frame, 2);
    EXPECT_EQ(images[0].x, 100 - 20);
    EXPECT_GT(images[0].z, 40 + 4 + 12) << "above the name";
    for (const auto& t : represent.CallsOf("DrawPlainText")) EXPECT_NE(t.text, "Hero of the realm");

    // Another title: the first one's effect goes; no image, so the text.
    p.SetTitle(2);
    EXPECT_FALSE(p.m_StateEffects.count(40));
    EXPECT_TRUE(p.m_StateEffects.count(41));
    represent.Clear();
    p.DrawName(100, 50, 40, 0);
    EXPECT_TRUE(Images().empty());
    ASSERT_FALSE(represent.CallsOf("DrawPlainText").empty());
    EXPECT_EQ(represent.CallsOf("DrawPlainText").back().text, "Hero of the realm");

    // A title whose image the shell cannot read, an unknown title and none
    // all fall back to the text; none drops the last effect.
    for (int id : {4, 77, 0}) {
        p.SetTitle(id);
        represent.Clear();
        p.DrawName(100, 50, 40, 0);
        EXPECT_TRUE(Images().empty()) << id;
    }
    EXPECT_TRUE(p.m_StateEffects.empty());
    g_ClearTitleSettings();
}

TEST_F(NpcOverhead, ChatTextIsShownCutAndBoxed) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    KNpc& npc = Make(1, kind_normal, 10);
    const std::string linked = "Look <pos=100,200> here";
    npc.SetChatText(linked.c_str(), int(linked.size()));
    EXPECT_EQ(npc.m_nChatLength, 0);
    npc.SetChatText("\tHidden", 7);
    EXPECT_EQ(npc.m_nChatLength, 0);
    npc.SetChatText("Look here", 9);
    EXPECT_STREQ(npc.m_szChat, "Look here");
    EXPECT_EQ(npc.m_uChatStart, link.ms);
    const std::string longText(600, 'a');
    npc.SetChatText(longText.c_str(), int(longText.size()));
    EXPECT_GT(npc.m_nChatLength, 0);
    EXPECT_LE(npc.m_nChatLength, 511);
    EXPECT_GE(npc.m_nChatLines, 1);
    EXPECT_LE(npc.m_nChatLines, 4);

    // A long line is broken between its words, not where a line fills up:
    // "Chao ban! Troi hom nay " is 23 half-width characters and "mua" does
    // not fit after it.
    const std::string greeting = "Chao ban! Troi hom nay mua to qua.";
    npc.SetChatText(greeting.c_str(), int(greeting.size()));
    EXPECT_STREQ(npc.m_szChat, "Chao ban! Troi hom nay\nmua to qua.");
    EXPECT_EQ(npc.m_nChatLines, 2);
    EXPECT_EQ(npc.m_nChatWidest, 22);

    // The line width the text is drawn with is in pixels: a line of the 24
    // half-width characters it was cut to fits, as in the box around it.
    npc.SetChatText("hello peer 42", 13);
    represent.Clear();
    npc.DrawChatText(300, 100, 50);
    EXPECT_TRUE(represent.CallsOf("DrawRichText").empty()) << "drawn once the frame's names are known";
    g_DrawOverheads();
    ASSERT_EQ(represent.CallsOf("DrawRichText").size(), 1u);
    EXPECT_EQ(represent.CallsOf("DrawRichText")[0].args[4], 24 * 12 / 2);
    EXPECT_GE(represent.CallsOf("DrawRichText")[0].args[4], npc.m_nChatWidest * 12 / 2);

    npc.SetChatText("Hi", 2);
    represent.Clear();
    const int top = npc.DrawChatText(300, 100, 50);
    EXPECT_GT(top, 50);
    g_DrawOverheads();
    ASSERT_FALSE(represent.batches.empty());
    EXPECT_EQ(represent.batches[0].kind, DRAW_KIND_ALPHA_RECTS);
    const auto box = represent.batches[0].Record<KDrawAlphaRect>(0);
    EXPECT_EQ(box.color.a, 0x0F);
    EXPECT_EQ(box.x2 - box.x1, npc.m_nChatWidest * 12 / 2 + 12);
    ASSERT_EQ(represent.CallsOf("DrawRichText").size(), 1u);
    EXPECT_EQ(represent.CallsOf("DrawRichText")[0].text, "Hi");
    // Nothing said: nothing drawn, the top stays.
    KNpc& quiet = Make(2, kind_normal, 10);
    represent.Clear();
    EXPECT_EQ(quiet.DrawChatText(0, 0, 50), 50);
    g_DrawOverheads();
    EXPECT_TRUE(represent.batches.empty());
}

// Where a record drawn in the world lies in the picture: a point of the
// ground's y at height z shows at y / 2 less 887/1024 of z (the camera's
// offset left out).
int PictureY(int y, int z) { return y / 2 - int((int64_t(z) * 887) >> 10); }
struct Box {
    int left, top, right, bottom;
};
bool Meet(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A bubble's box holds its lines and no more: as high on the screen as its
// lines of 12-pixel text, one pixel apart, with 3 pixels above and below;
// the text starts 3 pixels into it; the frame's corners stand at its top
// and bottom edges (not at heights of a different scale).
TEST_F(NpcOverhead, ABubbleFitsItsLines) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"Hi", 1},
        {"Chao ban! Troi hom nay mua to qua.", 2},
        {"Chao ban! Troi hom nay mua to qua. Ngay mai troi se nang dep.", 3},
        {"Chao ban! Troi hom nay mua to qua. Ngay mai troi se nang dep. Di choi di ban oi!", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KNpc& npc = Make(1, kind_normal, 10);
        npc.SetChatText(c.text, int(strlen(c.text)));
        ASSERT_EQ(npc.m_nChatLines, c.lines);
        represent.Clear();
        npc.DrawChatText(300, 400, 50);
        g_DrawOverheads();
        ASSERT_FALSE(represent.batches.empty());
        ASSERT_EQ(represent.batches[0].kind, DRAW_KIND_ALPHA_RECTS);
        const auto rect = represent.batches[0].Record<KDrawAlphaRect>(0);
        const int top = PictureY(rect.y1, rect.z1), bottom = PictureY(rect.y2, rect.z2);
        EXPECT_EQ(bottom, PictureY(400, 50 + 24)) << "standing on the head";
        EXPECT_NEAR(bottom - top, c.lines * 13 + 6, 1);
        const auto texts = represent.CallsOf("DrawRichText");
        ASSERT_EQ(texts.size(), 1u);
        const int textTop = PictureY(int(texts[0].args[2]), int(texts[0].args[5]));
        EXPECT_NEAR(textTop - top, 3, 1);
        int cornersAbove = 0, cornersBelow = 0;
        for (const KDrawImage& piece : Images()) {
            if (std::string(piece.name) != "\\spr\\lt.spr") continue;
            const int at = PictureY(piece.y, piece.z);
            if (std::abs(at - (top - 4)) <= 1) ++cornersAbove;
            if (std::abs(at - bottom) <= 1) ++cornersBelow;
        }
        EXPECT_EQ(cornersAbove, 1) << "the left-top corner over the box's top edge";
        EXPECT_EQ(cornersBelow, 1) << "the left-bottom corner at the box's bottom edge";
    }
}

// Characters standing close: each bubble stands over its speaker, clear of
// the other bubbles and of the names drawn in the same frame (a bubble that
// would cover one is lifted over it; bubbles side by side stack).
TEST_F(NpcOverhead, BubblesOfNeighboursStandApartAndClearOfTheNames) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    struct Who {
        int x, y;
        const char* name;
        const char* says;  // null: silent, its name shows
    };
    struct Case {
        const char* what;
        std::vector<Who> people;
    } cases[] = {
        {"two speakers side by side", {{300, 400, "An", "Xin chao cac ban"}, {330, 400, "Binh", "Chao ban!"}}},
        {"a speaker before a neighbour whose name is over his head",
         {{300, 400, "An", "Xin chao cac ban"}, {320, 380, "Wolf", nullptr}}},
        {"a neighbour behind on the other side",
         {{300, 400, "An", "Troi hom nay mua to qua"}, {240, 370, "Shopkeeper", nullptr}}},
        {"three speakers in a row and a name among them",
         {{280, 400, "An", "Xin chao"}, {300, 396, "Binh", "Chao ban! Troi hom nay mua to qua."},
          {320, 404, "Cuong", "Di dau vay?"}, {310, 380, "Wolf", nullptr}}},
        {"speakers one behind the other", {{300, 400, "An", "Xin chao"}, {300, 360, "Binh", "Chao ban!"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.people.size(); ++i) {
            KNpc& npc = Make(int(i) + 1, kind_normal, 10);
            npc.SetName(c.people[i].name);
            if (c.people[i].says) npc.SetChatText(c.people[i].says, int(strlen(c.people[i].says)));
        }
        represent.Clear();
        for (size_t i = 0; i < c.people.size(); ++i) g_PaintObject(6, int(i) + 1, c.people[i].x, c.people[i].y, 0, 0, 4);
        g_EndNamesPass();
        std::vector<Box> names, bubbles;
        for (const auto& call : represent.CallsOf("DrawPlainText")) {
            const int font = int(call.args[0]), x = int(call.args[2]), top = PictureY(int(call.args[3]), int(call.args[6]));
            names.push_back({x, top, x + int(call.text.size()) * font / 2, top + font});
        }
        for (const auto& b : represent.batches) {
            if (b.kind != DRAW_KIND_ALPHA_RECTS) continue;
            for (int i = 0; i < b.count; ++i) {
                const auto r = b.Record<KDrawAlphaRect>(i);
                // With the frame: the corners (4 pixels) round it, the tail
                // (6 pixels) below it.
                bubbles.push_back({r.x1 - 4, PictureY(r.y1, r.z1) - 4, r.x2 + 4, PictureY(r.y2, r.z2) + 6});
            }
        }
        size_t speakers = 0, silent = 0;
        for (const Who& w : c.people) (w.says ? speakers : silent)++;
        ASSERT_EQ(bubbles.size(), speakers);
        EXPECT_EQ(names.size(), silent);
        for (size_t a = 0; a < bubbles.size(); ++a) {
            for (size_t b = a + 1; b < bubbles.size(); ++b) EXPECT_FALSE(Meet(bubbles[a], bubbles[b])) << a << " " << b;
            for (const Box& n : names) EXPECT_FALSE(Meet(bubbles[a], n)) << "bubble " << a << " over a name";
        }
        // Each over its own speaker: a bubble centred on each.
        std::vector<bool> used(bubbles.size(), false);
        for (const Who& w : c.people) {
            if (!w.says) continue;
            bool found = false;
            for (size_t k = 0; k < bubbles.size() && !found; ++k)
                if (!used[k] && std::abs((bubbles[k].left + bubbles[k].right) / 2 - w.x) <= 1) used[k] = found = true;
            EXPECT_TRUE(found) << w.name;
        }
        for (size_t i = 0; i < c.people.size(); ++i) g_Npc[i + 1].Reset();
    }
}

// What the names pass drew, as rectangles of the picture: the texts (names
// and ground labels) and the bubbles with their frame round them.
struct Drawn {
    std::vector<Box> boxes;
    std::vector<std::string> what;  // a text, or "bubble:" and what it says
    int tails = 0;
};
Drawn DrawnBy(const RecordingRepresentShell& represent) {
    Drawn d;
    for (const auto& call : represent.CallsOf("DrawPlainText")) {
        const int font = int(call.args[0]), x = int(call.args[2]), top = PictureY(int(call.args[3]), int(call.args[6]));
        d.boxes.push_back({x, top, x + int(call.text.size()) * font / 2, top + font});
        d.what.push_back(call.text);
    }
    const auto said = represent.CallsOf("DrawRichText");
    size_t bubble = 0;
    for (const auto& b : represent.batches) {
        if (b.kind == DRAW_KIND_IMAGES)
            for (int i = 0; i < b.count; ++i) d.tails += std::string(b.Record<KDrawImage>(i).name) == "\\spr\\tail.spr";
        if (b.kind != DRAW_KIND_ALPHA_RECTS) continue;
        for (int i = 0; i < b.count; ++i) {
            const auto r = b.Record<KDrawAlphaRect>(i);
            // The frame's corners (4 pixels) round it, its tail (6) below.
            d.boxes.push_back({r.x1 - 4, PictureY(r.y1, r.z1) - 4, r.x2 + 4, PictureY(r.y2, r.z2) + 6});
            // What it says, its lines joined again as they were broken.
            std::string text = bubble < said.size() ? said[bubble++].text : std::string();
            std::replace(text.begin(), text.end(), '\n', ' ');
            d.what.push_back("bubble:" + text);
        }
    }
    return d;
}

// Small scenes on an 800 x 600 view with windows over it: whatever stands
// where a window, the view's edge or another text would hide it is moved
// into free room near its owner, so that every name, label and bubble can
// be read: inside the view, under no window, over no other one.
TEST_F(NpcOverhead, EveryNameLabelAndBubbleOnTheViewCanBeRead) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    const Box view{0, 0, 800, 600};
    struct Who {
        int x, y, height;  // ground point; the head stands `height` over it
        const char* name;
        const char* says;  // null: silent, its name shows
    };
    struct Label {
        int x, y;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Box> windows;
        std::vector<Who> people;
        std::vector<Label> labels;
    } cases[] = {
        {"two names at one place", {}, {{400, 800, 60, "Soi hoang", nullptr}, {400, 800, 60, "Lang thang", nullptr}}, {}},
        {"a name over a ground label", {}, {{400, 800, 30, "Lang thang", nullptr}}, {{400, 800, "Kiem sat x2"}}},
        {"a character between two see-through panels",
         {{0, 250, 380, 450}, {420, 250, 800, 450}},
         {{400, 800, 60, "Soi hoang dau dan", nullptr}},
         {}},
        {"a character half past the view's right edge", {}, {{810, 800, 60, "Lao Han Tuong", nullptr}}, {}},
        {"a bubble beside an open window",
         {{0, 0, 300, 600}},
         {{320, 800, 60, "Khach", "Xin chao cac ban, hom nay dep troi qua"}},
         {}},
        {"a bubble that would go under the header, a name under the mini-map",
         {{0, 0, 300, 90}, {640, 0, 800, 160}},
         {{150, 200, 0, "Khach", "Xin chao cac ban"}, {720, 380, 60, "Soi hoang", nullptr}},
         {}},
        {"a bubble of a speaker half under an open window: beside it, not over it",
         {{40, 70, 400, 520}},
         {{400, 584, 60, "Khach", "xin chao, co ai o day khong?"}},
         {}},
        {"a bubble that must go far round a window, to where another stands",
         {{0, 0, 400, 560}},
         {{618, 1100, 60, "An", "Xin chao cac ban, hom nay dep troi qua"},
          {300, 1130, 60, "Binh", "Chao ban! Troi hom nay mua to qua."}},
         {}},
        {"a crowd round two dropped things beside a window",
         {{0, 0, 330, 600}},
         {{340, 800, 60, "An", nullptr},
          {350, 800, 60, "Binh", "Di dau vay?"},
          {360, 810, 60, "Cuong", nullptr},
          {345, 790, 60, "Soi hoang", nullptr}},
         {{350, 800, "Kiem sat"}, {352, 806, "3 van luong"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> screen = {view.left, view.top, view.right, view.bottom};
        for (const Box& w : c.windows) screen.insert(screen.end(), {w.left, w.top, w.right, w.bottom});
        for (size_t i = 0; i < c.people.size(); ++i) {
            KNpc& npc = Make(int(i) + 1, kind_normal, 10);
            npc.SetName(c.people[i].name);
            npc.m_nHeight = c.people[i].height;
            if (c.people[i].says) npc.SetChatText(c.people[i].says, int(strlen(c.people[i].says)));
        }
        // The pass meets them in the order of their depth, which changes as
        // they walk: the places do not.
        std::vector<Drawn> orders;
        for (const bool backwards : {false, true}) {
            CoreScene::ScreenCover(*Shell(), screen.data(), int(c.windows.size()));
            represent.Clear();
            for (size_t k = 0; k < c.people.size(); ++k) {
                const size_t i = backwards ? c.people.size() - 1 - k : k;
                g_PaintObject(6, int(i) + 1, c.people[i].x, c.people[i].y, 0, 0, 4);
            }
            for (size_t k = 0; k < c.labels.size(); ++k) {
                const size_t i = backwards ? c.labels.size() - 1 - k : k;
                overhead::NoteGroundLabel(int(i) + 1, c.labels[i].text, 0xFFFFFFFF, c.labels[i].x, c.labels[i].y, 48);
            }
            g_EndNamesPass();
            orders.push_back(DrawnBy(represent));
        }
        const Drawn& d = orders[0];
        EXPECT_EQ(d.boxes.size(), c.people.size() + c.labels.size());
        for (size_t a = 0; a < d.boxes.size(); ++a) {
            const Box& b = d.boxes[a];
            SCOPED_TRACE(d.what[a] + " at " + std::to_string(b.left) + "," + std::to_string(b.top) + " " +
                         std::to_string(b.right) + "," + std::to_string(b.bottom));
            EXPECT_TRUE(b.left >= view.left && b.top >= view.top && b.right <= view.right && b.bottom <= view.bottom)
                << "cut by the view's edge";
            for (const Box& w : c.windows) EXPECT_FALSE(Meet(b, w)) << "under a window";
            for (size_t o = a + 1; o < d.boxes.size(); ++o) EXPECT_FALSE(Meet(b, d.boxes[o])) << "over " << d.what[o];
            // Near its owner: within a few lines' height and a bubble's width.
            int ownerX = 0, ownerY = 0;
            for (const Who& w : c.people)
                if (d.what[a] == w.name || (w.says && d.what[a] == std::string("bubble:") + w.says))
                    ownerX = w.x, ownerY = PictureY(w.y, w.height);
            for (const Label& l : c.labels)
                if (d.what[a] == l.text) ownerX = l.x, ownerY = PictureY(l.y, 48);
            EXPECT_LE(std::abs((b.left + b.right) / 2 - std::clamp(ownerX, view.left, view.right)), 200);
            EXPECT_LE(std::abs((b.top + b.bottom) / 2 - ownerY), 160);
        }
        EXPECT_EQ(orders[1].what.size(), d.what.size());
        for (size_t a = 0; a < d.boxes.size(); ++a)
            for (size_t o = 0; o < orders[1].boxes.size(); ++o)
                if (orders[1].what[o] == d.what[a]) {
                    EXPECT_EQ(orders[1].boxes[o].left, d.boxes[a].left) << d.what[a];
                    EXPECT_EQ(orders[1].boxes[o].top, d.boxes[a].top) << d.what[a];
                }
        for (size_t i = 0; i < c.people.size(); ++i) g_Npc[i + 1].Reset();
    }
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// What nothing hides stays where it always stood; what belongs to a
// character a window hides is not drawn; a bubble under its speaker has no
// tail pointing away from him.
TEST_F(NpcOverhead, WhatNothingHidesStaysAndABubbleUnderItsSpeakerHasNoTail) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    const int32_t header[] = {0, 0, 800, 600, 0, 0, 800, 90};
    KNpc& npc = Make(2, kind_normal, 10);
    npc.SetName("Soi hoang");
    npc.m_nHeight = 60;
    auto paint = [&](const int32_t* screen, int x, int y) {
        CoreScene::ScreenCover(*Shell(), screen, 1);
        represent.Clear();
        g_PaintObject(6, 2, x, y, 0, 0, 4);
        g_EndNamesPass();
        return DrawnBy(represent);
    };
    // Free: the same with or without the screen known.
    for (const bool says : {false, true}) {
        SCOPED_TRACE(says ? "a bubble" : "a name");
        if (says) npc.SetChatText("Xin chao", 8);
        const Drawn free = paint(header, 400, 800), plain = paint(nullptr, 400, 800);
        ASSERT_EQ(free.boxes.size(), 1u);
        ASSERT_EQ(plain.boxes.size(), 1u);
        EXPECT_EQ(free.boxes[0].left, plain.boxes[0].left);
        EXPECT_EQ(free.boxes[0].top, plain.boxes[0].top);
        EXPECT_EQ(free.tails, says ? 1 : 0);
    }
    // A speaker a window hides whole: what he says is hidden with him, not
    // shown off beside the window far from anyone seen, nor cut short by
    // its edge; his name likewise.
    const int32_t panel[] = {0, 0, 800, 600, 390, 300, 410, 600};
    EXPECT_TRUE(paint(panel, 400, 800).boxes.empty());
    npc.m_nChatLength = 0;
    EXPECT_TRUE(paint(panel, 400, 800).boxes.empty());
    npc.SetChatText("Xin chao", 8);
    // The speaker at the top, under the header: the bubble goes under him.
    npc.m_nHeight = 0;
    const Drawn under = paint(header, 400, 200);
    ASSERT_EQ(under.boxes.size(), 1u);
    EXPECT_GE(under.boxes[0].top, 100);
    EXPECT_EQ(under.tails, 0);
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A character walking past another, one pixel a frame: its name keeps
// clear of the other's at every step and moves with it, leaving its place
// over the head at most twice on the way (once to make room, once back),
// never hopping to and fro.
TEST_F(NpcOverhead, ANameMovesSmoothlyPastAnotherAsItsOwnerWalks) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    const int32_t screen[] = {0, 0, 800, 600};
    KNpc& standing = Make(2, kind_normal, 10);
    standing.SetName("Soi hoang");
    standing.m_nHeight = 60;
    KNpc& walking = Make(3, kind_normal, 10);
    walking.SetName("Lang thang");
    walking.m_nHeight = 60;
    CoreScene::ScreenCover(*Shell(), screen, 0);
    int jumps = 0;
    Box last{};
    for (int x = 300; x <= 500; ++x) {
        SCOPED_TRACE(x);
        represent.Clear();
        g_PaintObject(6, 2, 400, 800, 0, 0, 4);
        g_PaintObject(6, 3, x, 800, 0, 0, 4);
        g_EndNamesPass();
        const Drawn d = DrawnBy(represent);
        ASSERT_EQ(d.boxes.size(), 2u);
        EXPECT_FALSE(Meet(d.boxes[0], d.boxes[1]));
        const Box& name = d.what[0] == "Lang thang" ? d.boxes[0] : d.boxes[1];
        if (x > 300 && (std::abs(name.left - last.left) > 2 || std::abs(name.top - last.top) > 2)) ++jumps;
        last = name;
    }
    EXPECT_LE(jumps, 2);
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

TEST_F(NpcOverhead, BubbleFrameIsAtLeastTheTailWide) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    g_NpcInfoDraw.DrawBubbleFrame(100, 50, 0, 0, 12);
    const auto images = Images();
    ASSERT_GE(images.size(), 5u);
    EXPECT_STREQ(images[0].name, "\\spr\\tail.spr");
    EXPECT_EQ(images[1].x, 100 - 4);  // left-top, outside the box
    EXPECT_EQ(images[2].x, 100 + 22); // right-top past the raised width 10 + 12
    EXPECT_EQ(images[1].y, 50 - 2 * 4);
    EXPECT_EQ(images[0].y, 50 + 2 * 12);  // under the box's bottom edge
    EXPECT_EQ(images[0].x, 100 + 11 - 5);  // in its middle
}

TEST_F(NpcOverhead, TheScenesNamesPassDrawsTheOverheadAndTheBodyPassDoesNot) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    KNpc& npc = Make(2, kind_normal, 10);
    npc.SetName("Wolf");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& c : represent.CallsOf("DrawPlainText")) out.push_back(c.text);
        return out;
    };
    represent.Clear();
    g_PaintObject(6, 2, 300, 200, 0, 0, 2);
    EXPECT_TRUE(names().empty());
    represent.Clear();
    g_PaintObject(6, 2, 300, 200, 0, 0, 4);
    EXPECT_TRUE(names().empty()) << "drawn once the pass's names are all known";
    g_EndNamesPass();
    EXPECT_EQ(names(), std::vector<std::string>{"Wolf"});
    // What the character says takes the room over its head: no name then.
    npc.SetChatText("Hi", 2);
    represent.Clear();
    g_PaintObject(6, 2, 300, 200, 0, 0, 4);
    g_EndNamesPass();
    EXPECT_TRUE(names().empty());
    ASSERT_EQ(represent.CallsOf("DrawRichText").size(), 1u);
    EXPECT_EQ(represent.CallsOf("DrawRichText")[0].text, "Hi");
}

TEST(NpcInfoDates, DateToTicks) {
    // The server's present moment: 2001-05-06 12:00:00 as local seconds.
    const int64_t noon = int64_t(11448) * 86400 + 12 * 3600;
    struct Case {
        int mode, value, ticks;
    } cases[] = {
        {0, 105061210, 0},  {1, 77, 77},          {3, 1, -1},
        {2, 105061210, 10800},           // ten minutes ahead, 18 ticks a second
        {2, 105061200, 0},  {2, 105061159, 0},  // now and earlier
        {2, 105071200, 86400 * 18},      // a day ahead
        {2, 113061200, -1}, {2, 105321200, -1}, {2, 105062400, -1}, {2, 105061260, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(g_DateToTicks(c.mode, c.value, noon), c.ticks) << c.mode << " " << c.value;
}

}  // namespace
