// What is drawn over a character, as draw records on the recording shell:
// the information-drawing settings, flying texts, life bars, names, the chat
// text and its bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "player/KPlayerTitle.h"
#include "scene/KObjectPaint.h"
#include "support/NpcOverheadFixture.h"

namespace {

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
