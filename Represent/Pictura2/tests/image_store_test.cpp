// The image store: name ids, the search, loading from loose files and
// packages, queries, derived palettes and purging.
#include <cstring>
#include <functional>

#include "platform/Memory.h"
#include "support/ShellFixture.h"

using pictest::FrameOf;
using pictest::SpriteOf;

namespace {

class ImageStoreTest : public pictest::ShellTest {
protected:
    void TearDown() override {
        plat::null::SetMemoryStatusForTests({uint64_t(8) << 30, uint64_t(4) << 30});
        ShellTest::TearDown();
    }
    KImageStore& store() { return shell->Store(); }
    void WriteLoose() {
        WriteFile("spr/four.spr", SpriteOf(30, 20, 5, 6, {0, 0xF80000, 0x00FC00},
                                           {FrameOf(4, 2, 1, 2, {{1, 0, 0}, {2, 128, 1}, {1, 255, 2}}),
                                            FrameOf(2, 2, 0, 0, {{2, 255, 1}}), FrameOf(2, 2, 0, 0, {{2, 255, 1}}),
                                            FrameOf(2, 2, 0, 0, {{2, 255, 2}})}));
    }
};

TEST_F(ImageStoreTest, NameIds) {
    EXPECT_EQ(ImageNameId(nullptr), 0u);
    EXPECT_EQ(ImageNameId(""), 0u);
    EXPECT_EQ(ImageNameId("Spr\\Hero.SPR"), ImageNameId("spr\\hero.spr"));
    EXPECT_NE(ImageNameId("spr/hero.spr"), ImageNameId("spr\\hero.spr"));
    EXPECT_NE(ImageNameId("ab"), ImageNameId("ba"));
    // Worked by hand: h = ((0 + 'a') mod p) * -17, then xor.
    EXPECT_EQ(ImageNameId("a"), (uint32_t(97) * uint32_t(-17)) ^ 0x12345678u);
    EXPECT_EQ(ImageNameId("abcdef", 3), ImageNameId("abc"));
}

TEST_F(ImageStoreTest, RememberedNameIdsAreTheHashedIds) {
    // Many names that share their start and end, so that memo slots are
    // taken over again and again, plus names that differ only in case, in
    // their last byte or by one byte more, and names too long to remember.
    std::vector<std::pair<std::string, size_t>> names;
    for (int i = 0; i < 700; ++i)
        names.push_back({"\\spr\\npc\\body\\man" + std::to_string(i) + "_walk.spr", SIZE_MAX});
    for (const char* n : {"abc", "abcd", "ABC", "abd", "a", "\\spr\\x.spr", "\\SPR\\X.SPR", "\\spr\\x.sp"})
        names.push_back({n, SIZE_MAX});
    names.push_back({std::string(128, 'q'), SIZE_MAX});
    names.push_back({std::string(129, 'q'), SIZE_MAX});
    names.push_back({std::string(300, 'r') + "x", SIZE_MAX});
    names.push_back({"abcdef", 3});  // read within 3 bytes: "abc"
    names.push_back({std::string(140, 'z'), 128});  // a record's field of 128 bytes, no end
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < names.size(); ++k) {
            // Each round in another order.
            const auto& [name, max] = names[round == 1 ? names.size() - 1 - k : (k * 7 + round) % names.size()];
            ASSERT_EQ(store().NameId(name.c_str(), max), ImageNameId(name.c_str(), max)) << name << " " << max;
        }
    EXPECT_EQ(store().NameId("abcdef", 3), store().NameId("abc"));
    EXPECT_EQ(store().NameId(""), 0u);
    EXPECT_EQ(store().NameId(nullptr), 0u);
}

TEST_F(ImageStoreTest, KeptIdsAndPositionsFindWhatTheNameFinds) {
    WriteLoose();
    // What a record that kept its id and position gets must equal what a
    // fresh lookup of the name gets, however the store changed meanwhile.
    uint32_t id = 0;
    int16_t pos = -1;
    auto same = [&](const char* name, int frame, int type, const char* when) {
        KFrameRef kept, fresh;
        void* a = store().Fetch(name, &id, &pos, frame, type, &kept, nullptr);
        void* b = store().Fetch(name, nullptr, nullptr, frame, type, &fresh, nullptr);
        EXPECT_EQ(a, b) << when;
        EXPECT_EQ(kept.frame, fresh.frame) << when;
        EXPECT_EQ(kept.runs, fresh.runs) << when;
        EXPECT_EQ(kept.width, fresh.width) << when;
        EXPECT_EQ(kept.offsetY, fresh.offsetY) << when;
        EXPECT_EQ(store().Search(id, -1), pos) << when;
        return a;
    };
    ASSERT_NE(same("spr\\four.spr", 1, 1, "first"), nullptr);
    const int16_t first = pos;
    // Images inserted before it move it; the kept position is a stale hint.
    int before = 0;
    for (int i = 0; before < 40; ++i) {
        const std::string n = "a" + std::to_string(i);
        if (ImageNameId(n.c_str()) > id) continue;
        ASSERT_NE(shell->CreateImage(n.c_str(), 1, 1, 0), 0u);
        ++before;
    }
    ASSERT_EQ(store().Search(id, -1), first + 40);
    pos = first;
    EXPECT_NE(same("spr\\four.spr", 3, 1, "moved"), nullptr);
    // A hint that points at another image still finds this one.
    pos = first;  // now another image's place
    EXPECT_NE(same("spr\\four.spr", 0, 1, "hint at another image"), nullptr);
    // A program image destroyed and made again under its name: the kept id
    // finds the new picture, never the freed one.
    uint32_t picId = 0;
    int16_t picPos = -1;
    ASSERT_NE(shell->CreateImage("pic", 2, 2, 0), 0u);
    ASSERT_NE(store().Fetch("pic", &picId, &picPos, 0, 0, nullptr, nullptr), nullptr);
    shell->DestroyImage("pic");
    ASSERT_NE(shell->CreateImage("pic", 5, 3, 0), 0u);
    auto* again = static_cast<KImagePicture*>(store().Fetch("pic", &picId, &picPos, 0, 0, nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 5);
    EXPECT_EQ(again, store().FindProgramImage("pic", 0, nullptr));
    // Destroyed and loaded again from the file, with other frames.
    shell->DestroyImage("spr\\four.spr");
    WriteFile("spr/four.spr", SpriteOf(30, 20, 5, 6, {0, 0xF80000}, {FrameOf(7, 3, 4, 5, {{7, 255, 1}})}));
    KFrameRef f;
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 0, 1, &f, nullptr), nullptr);
    EXPECT_EQ(f.width, 7);
    EXPECT_EQ(f.offsetX, 4);
    EXPECT_EQ(store().Fetch("spr\\four.spr", &id, &pos, 1, 1, &f, nullptr), nullptr) << "only one frame now";
    EXPECT_EQ(f.frame, nullptr);
}

TEST_F(ImageStoreTest, FramesReadWhenLoadedOrDecodedMatchTheirHeaders) {
    // Frames of distinct sizes and offsets, held whole (loose file) and one by
    // one (package), read again after a purge released the decoded ones.
    const struct {
        int w, h, ox, oy;
    } shapes[] = {{3, 2, 0, 0}, {5, 1, 7, 2}, {1, 4, 65535, 9}, {2, 2, 3, 65534}};
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& s : shapes) frames.push_back(FrameOf(s.w, s.h, s.ox, s.oy, {{s.w, 255, 1}}));
    WriteFile("spr/shapes.spr", SpriteOf(8, 8, 0, 0, {0, 0xFFFFFF}, frames));
    paktest::PakWriter w;
    w.SpriteByFrame("\\spr\\pshapes.spr", frames, true);
    ASSERT_GT(LoadPaks({{"a.pak", w.Build()}}), 0);
    auto check = [&](const char* name, const char* when) {
        for (int i = 0; i < 4; ++i) {
            int off[2], size[2];
            ASSERT_TRUE(shell->GetImageFrameInfo(name, i, off, size, 1)) << name << " " << i << " " << when;
            EXPECT_EQ(size[0], shapes[i].w) << name << " " << i << " " << when;
            EXPECT_EQ(size[1], shapes[i].h) << name << " " << i << " " << when;
            EXPECT_EQ(off[0], shapes[i].ox) << name << " " << i << " " << when;
            EXPECT_EQ(off[1], shapes[i].oy) << name << " " << i << " " << when;
            // The runs are read from the frame held now (a released one
            // would be caught by the address checker).
            EXPECT_EQ(shell->GetPixelAlpha(name, i, shapes[i].ox + shapes[i].w - 1, shapes[i].oy, 1), 255);
        }
    };
    check("spr\\shapes.spr", "loaded");
    check("\\spr\\pshapes.spr", "decoded");
    ASSERT_EQ(store().DecodedFrames(ImageNameId("\\spr\\pshapes.spr")), 4);
    // Short memory and a purge at every fetch: frames not looked up since
    // the last purge are released, then decoded again when asked for.
    plat::null::SetMemoryStatusForTests({uint64_t(1) << 30, 0});
    shell->SetImagePurgeLimits(0, 0);
    for (int k = 0; k < 3; ++k) shell->GetImageFrameInfo("\\spr\\pshapes.spr", 0, nullptr, nullptr, 1);
    EXPECT_EQ(store().DecodedFrames(ImageNameId("\\spr\\pshapes.spr")), 1);
    check("\\spr\\pshapes.spr", "decoded again");
}

TEST_F(ImageStoreTest, SearchDoesNotDependOnTheHint) {
    for (int i = 0; i < 300; ++i) ASSERT_NE(shell->CreateImage(("img" + std::to_string(i)).c_str(), 1, 1, 0), 0u);
    EXPECT_EQ(store().Count(), 300);
    EXPECT_GE(store().Capacity(), 300);
    for (int i = 0; i < 300; i += 7) {
        const uint32_t id = ImageNameId(("img" + std::to_string(i)).c_str());
        const int at = store().Search(id, -1);
        ASSERT_GE(at, 0);
        for (int hint : {-5, 0, 3, at, at + 9, 150, 299, 1000}) EXPECT_EQ(store().Search(id, hint), at);
    }
    const uint32_t absent = ImageNameId("not there");
    const int miss = store().Search(absent, -1);
    EXPECT_LT(miss, 0);
    for (int hint : {0, 17, 299}) EXPECT_EQ(store().Search(absent, hint), miss);
}

TEST_F(ImageStoreTest, CreateAndDestroyProgramImages) {
    EXPECT_EQ(shell->CreateImage("x", 0, 4, 0), 0u);
    EXPECT_EQ(shell->CreateImage("x", 4, -1, 0), 0u);
    EXPECT_EQ(shell->CreateImage("", 4, 4, 0), 0u);
    EXPECT_EQ(shell->CreateImage("x", 4, 4, 1), 0u);
    const uint32_t id = shell->CreateImage("x", 4, 4, 0);
    EXPECT_EQ(id, ImageNameId("x"));
    EXPECT_EQ(shell->CreateImage("X", 2, 2, 0), 0u);  // same name, any case
    WriteLoose();
    KImageInfo info{};
    ASSERT_TRUE(shell->GetImageInfo("spr\\four.spr", &info, 1));
    EXPECT_EQ(shell->CreateImage("spr\\four.spr", 2, 2, 0), 0u);  // present as a sprite
    shell->DestroyImage("X");
    EXPECT_EQ(store().Count(), 1);
    EXPECT_EQ(shell->LockImageBits("x", nullptr), nullptr);
    shell->DestroyAllImages();
    EXPECT_EQ(store().Count(), 0);
    // The store still works after being emptied.
    EXPECT_NE(shell->CreateImage("x", 4, 4, 0), 0u);
}

TEST_F(ImageStoreTest, LooseSpriteQueries) {
    WriteLoose();
    KImageInfo info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_TRUE(shell->GetImageInfo("spr\\four.spr", &info, 1));
    EXPECT_EQ(info.frames, 4);
    EXPECT_EQ(info.interval, 5);
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.centreX, 5);
    EXPECT_EQ(info.centreY, 6);
    EXPECT_EQ(info.directions, 1);
    EXPECT_EQ(info.unused, 0xAB);  // not written
    EXPECT_FALSE(shell->GetImageInfo("spr\\four.spr", &info, 0));  // wrong type
    EXPECT_FALSE(shell->GetImageInfo("spr\\nothing.spr", &info, 1));

    int off[2] = {-1, -1}, size[2] = {-1, -1};
    ASSERT_TRUE(shell->GetImageFrameInfo("spr\\four.spr", 0, off, size, 1));
    EXPECT_EQ(off[0], 1);
    EXPECT_EQ(off[1], 2);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 2);
    EXPECT_TRUE(shell->GetImageFrameInfo("spr\\four.spr", 3, nullptr, nullptr, 1));
    // Frame 10 of 4 is missing, yet the sprite stays loaded.
    EXPECT_FALSE(shell->GetImageFrameInfo("spr\\four.spr", 10, off, size, 1));
    EXPECT_TRUE(store().IsLoaded(ImageNameId("spr\\four.spr")));
    EXPECT_TRUE(shell->GetImageFrameInfo("spr\\four.spr", 2, off, size, 1));

    // Pixel alpha: runs {transparent 1, alpha 128 x 2, opaque 1}, frame at (1, 2).
    struct {
        int x, y, alpha;
    } px[] = {{1, 2, 0}, {2, 2, 128}, {3, 3, 128}, {4, 3, 255}, {5, 3, 0}, {0, 2, 0}, {2, 4, 0}, {2, 1, 0}};
    for (auto& p : px) EXPECT_EQ(shell->GetPixelAlpha("spr\\four.spr", 0, p.x, p.y, 1), p.alpha) << p.x << "," << p.y;
    ASSERT_NE(shell->CreateImage("pic", 3, 2, 0), 0u);
    EXPECT_EQ(shell->GetPixelAlpha("pic", 0, 2, 1, 0), 255);
    EXPECT_EQ(shell->GetPixelAlpha("pic", 0, 3, 1, 0), 0);
    EXPECT_EQ(shell->GetPixelAlpha("nothing", 0, 0, 0, 1), 0);
}

TEST_F(ImageStoreTest, MissingAndBadFilesLeaveAnEmptyEntry) {
    EXPECT_FALSE(shell->GetImageInfo("spr\\gone.spr", nullptr, 1));
    EXPECT_EQ(store().Count(), 1);  // remembered as missing until purged
    EXPECT_FALSE(store().IsLoaded(ImageNameId("spr\\gone.spr")));
    // A sprite whose frame runs leave the frame is not drawn or queried.
    auto bad = SpriteOf(4, 4, 0, 0, {0, 0xFFFFFF}, {FrameOf(4, 1, 0, 0, {{4, 255, 1}})});
    bad[bad.size() - 6] = 200;  // the run now claims 200 pixels
    WriteFile("spr/bad.spr", bad);
    EXPECT_FALSE(shell->GetImageFrameInfo("spr\\bad.spr", 0, nullptr, nullptr, 1));
    EXPECT_EQ(shell->GetPixelAlpha("spr\\bad.spr", 0, 0, 0, 1), 0);
    // Frames are checked one by one when the sprite loads: a bad last frame
    // leaves the good first one usable.
    auto half = SpriteOf(4, 4, 0, 0, {0, 0xFFFFFF},
                         {FrameOf(4, 1, 0, 0, {{4, 255, 1}}), FrameOf(4, 1, 0, 0, {{4, 255, 1}})});
    half[half.size() - 6] = 200;
    WriteFile("spr/half.spr", half);
    EXPECT_TRUE(shell->GetImageFrameInfo("spr\\half.spr", 0, nullptr, nullptr, 1));
    EXPECT_EQ(shell->GetPixelAlpha("spr\\half.spr", 0, 0, 0, 1), 255);
    EXPECT_FALSE(shell->GetImageFrameInfo("spr\\half.spr", 1, nullptr, nullptr, 1));
    EXPECT_EQ(shell->GetPixelAlpha("spr\\half.spr", 1, 0, 0, 1), 0);
    // A JPEG name that is no picture.
    WriteFile("pic/not.jpg", std::vector<uint8_t>(40, 0x55));
    EXPECT_EQ(shell->LockImageBits("pic\\not.jpg", nullptr), nullptr);
}

// A fetch by id alone (no name) finds the picture while the store has it,
// loads it again under the name the id first came with once it was let
// go, and loads nothing for an id never seen with a name.
TEST_F(ImageStoreTest, AFetchByIdAloneLoadsUnderTheNameTheIdCameWith) {
    WriteLoose();
    uint32_t id = 0;
    int16_t pos = -1;
    KFrameRef f;
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 1, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr);
    ASSERT_NE(id, 0u);
    EXPECT_NE(store().Fetch("", &id, &pos, 1, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr) << "held";
    store().Destroy("spr\\four.spr");
    ASSERT_FALSE(store().IsLoaded(id));
    pos = -1;
    ASSERT_NE(store().Fetch("", &id, &pos, 1, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr) << "let go, then by id";
    EXPECT_TRUE(store().IsLoaded(id));
    EXPECT_EQ(f.width, 2);

    uint32_t unknown = ImageNameId("spr\\never.spr");
    int16_t at = -1;
    EXPECT_EQ(store().Fetch("", &unknown, &at, 0, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr);
    EXPECT_FALSE(store().IsLoaded(unknown));

    // The names kept are bounded: past the limit the table starts again,
    // and an id forgotten so loads nothing by itself.
    WriteFile("spr/two.spr", SpriteOf(2, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
    WriteFile("spr/three.spr", SpriteOf(3, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(3, 2, 0, 0, {{3, 255, 1}})}));
    store().SetNameLimit(2);
    uint32_t two = 0, three = 0;
    ASSERT_NE(store().Fetch("spr\\two.spr", &two, nullptr, 0, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr);
    ASSERT_NE(store().Fetch("spr\\three.spr", &three, nullptr, 0, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr);
    store().Destroy("spr\\four.spr");
    store().Destroy("spr\\three.spr");
    EXPECT_EQ(store().Fetch("", &id, nullptr, 0, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr) << "forgotten";
    EXPECT_NE(store().Fetch("", &three, nullptr, 0, IMAGE_TYPE_SPRITE, &f, nullptr), nullptr) << "kept";
}

TEST_F(ImageStoreTest, PackageSpritesDecodeFramesOnDemandAndPurge) {
    std::vector<std::vector<uint8_t>> frames = {paktest::Frame(3, 2, 1), paktest::Frame(3, 2, 2),
                                                paktest::Frame(3, 2, 3)};
    paktest::PakWriter w;
    w.SpriteByFrame("\\spr\\pak.spr", frames, true);
    for (int i = 0; i < 3; ++i)
        w.Plain("\\spr\\p" + std::to_string(i) + ".spr", SpriteOf(2, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
    ASSERT_GT(LoadPaks({{"a.pak", w.Build()}}), 0);

    KDrawImage r = ImageRecord("\\spr\\pak.spr", 1, 10, 10, 1, DRAW_MODE_COPY, DRAW_FLAG_RAW_POINT);
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    // Palette entry k of the package writer is (3k, 3k + 1, 3k + 2).
    EXPECT_EQ(Px(10, 10), g_RGB(6, 7, 8));
    const uint32_t id = ImageNameId("\\spr\\pak.spr");
    EXPECT_EQ(store().DecodedFrames(id), 1);
    r.frame = 2;
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(store().DecodedFrames(id), 2);

    // Purge every fetch once the store holds more than one entry, with memory short.
    plat::null::SetMemoryStatusForTests({uint64_t(1) << 30, uint64_t(1) << 20});
    shell->SetImagePurgeLimits(1, 0);
    ASSERT_NE(shell->CreateImage("mine", 2, 2, 0), 0u);
    KDrawImage other = ImageRecord("\\spr\\p0.spr", 1, 0, 0, 0, DRAW_MODE_COPY);
    // Fetch 1 purges: all were used since the start, so all stay; marks cleared.
    shell->DrawBatch(1, &other, DRAW_KIND_IMAGES, 1);
    EXPECT_TRUE(store().IsLoaded(id));
    EXPECT_EQ(store().DecodedFrames(id), 2);
    // Fetch 2 looks frame 2 up and purges: frame 1, not looked up since, goes.
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    EXPECT_TRUE(store().IsLoaded(id));
    EXPECT_EQ(store().DecodedFrames(id), 1);
    // Fetches 3 and 4 (of p0) purge: the package sprite was not drawn since.
    shell->DrawBatch(1, &other, DRAW_KIND_IMAGES, 1);
    shell->DrawBatch(1, &other, DRAW_KIND_IMAGES, 1);
    EXPECT_FALSE(store().IsLoaded(id));
    EXPECT_LT(store().Search(id, -1), 0);
    EXPECT_NE(shell->LockImageBits("mine", nullptr), nullptr);  // program images stay
    // Drawn again, it is loaded again, from the stale caches of the record.
    shell->SetImagePurgeLimits(384, 384);
    shell->BeginFrame(1, 0);
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(Px(10, 10), g_RGB(9, 10, 11));
    EXPECT_TRUE(store().IsLoaded(id));
}

TEST_F(ImageStoreTest, PurgeWaitsForItsThresholdsAndForShortMemory) {
    for (int i = 0; i < 3; ++i)
        WriteFile("s/" + std::to_string(i) + ".spr", SpriteOf(2, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
    shell->SetImagePurgeLimits(2, 2);
    auto fetch = [&](int i) {
        KImageInfo info;
        return shell->GetImageFrameInfo(("s\\" + std::to_string(i) + ".spr").c_str(), 0, nullptr, nullptr, 1) &&
               shell->GetImageInfo(("s\\" + std::to_string(i) + ".spr").c_str(), &info, 1);
    };
    ASSERT_TRUE(fetch(0));
    ASSERT_TRUE(fetch(1));
    ASSERT_TRUE(fetch(2));
    // Ample memory and few entries: nothing goes however often it is checked.
    for (int k = 0; k < 10; ++k) fetch(2);
    EXPECT_EQ(store().Count(), 3);
    // Short memory: entries not fetched since the previous check go.  Info
    // alone does not count as a use.
    plat::null::SetMemoryStatusForTests({uint64_t(1) << 30, 0});
    KImageInfo info;
    bool s0Dropped = false;
    for (int k = 0; k < 8; ++k) {
        shell->GetImageFrameInfo("s\\2.spr", 0, nullptr, nullptr, 1);
        if (store().Search(ImageNameId("s\\0.spr"), -1) < 0) s0Dropped = true;
        shell->GetImageInfo("s\\0.spr", &info, 1);  // reloads it when dropped
    }
    EXPECT_TRUE(s0Dropped);
    EXPECT_LT(store().Search(ImageNameId("s\\1.spr"), -1), 0);
    EXPECT_TRUE(store().IsLoaded(ImageNameId("s\\2.spr")));
}

TEST_F(ImageStoreTest, DerivedPalettes) {
    WriteLoose();
    uint32_t id = 0;
    int16_t pos = -1;
    KFrameRef f;
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 0, 1, &f, nullptr), nullptr);
    EXPECT_EQ(store().TintedPalette(pos, 0), nullptr);
    EXPECT_EQ(store().ShiftedPalette(pos, 0), nullptr);
    EXPECT_EQ(store().TintedPalette(pos + 5, 0xFFFFFF), nullptr);
    const uint16_t* own = store().OwnPalette(pos);
    const uint16_t* white = store().TintedPalette(pos, 0x00FFFFFF);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white[1], g_RGB((255 * 0xF8) >> 8, 0, 0));
    EXPECT_EQ(white, store().TintedPalette(pos, 0x00FFFFFF));  // cached
    EXPECT_NE(white, store().TintedPalette(pos, 0xFFFFFFFF));  // the top byte is part of the key
    EXPECT_EQ(own[1], g_RGB(0xF8, 0, 0));
    const uint16_t* turned = store().ShiftedPalette(pos, 240);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned[1], g_RGB(0, 0, 0xF8));
}

TEST_F(ImageStoreTest, FramesKeptInScreenPixelsPerPaletteWithinTheLimit) {
    WriteLoose();
    WriteFile("spr/two.spr", SpriteOf(2, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
    const auto held = store().Hold();
    uint32_t id = 0, id2 = 0;
    int16_t pos = -1, pos2 = -1;
    KFrameRef f0, f1, g;
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 0, 1, &f0, nullptr), nullptr);
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 1, 1, &f1, nullptr), nullptr);
    const uint16_t* own = store().OwnPalette(pos);
    const uint16_t* tint = store().TintedPalette(pos, 0x808080);
    // The first draw of a frame with a palette only notes it; the second
    // makes the block, the same one after; one per frame and palette.
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, own), nullptr);
    const void* a = store().ScreenFrame(pos, 0, f0, own);
    ASSERT_NE(a, nullptr);
    const size_t one = store().ScreenBytes();
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, own), a);
    EXPECT_EQ(store().ScreenBytes(), one);
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, tint), nullptr);
    EXPECT_EQ(store().ScreenFrame(pos, 1, f1, own), nullptr);
    const void* b = store().ScreenFrame(pos, 0, f0, tint);
    const void* c = store().ScreenFrame(pos, 1, f1, own);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, own), a);
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, tint), b);
    // No block for a frame outside the sprite, a bad position or no palette.
    EXPECT_EQ(store().ScreenFrame(pos, 4, f0, own), nullptr);
    EXPECT_EQ(store().ScreenFrame(pos + 5, 0, f0, own), nullptr);
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, nullptr), nullptr);
    // Releasing the sprite releases its frames.
    store().Destroy("spr\\four.spr");
    EXPECT_EQ(store().ScreenBytes(), 0u);

    // A limit with room for one sprite's frame: another finds none and is
    // drawn from its palette until a sweep (at most one every 4 calls here)
    // drops what was not drawn since the previous one.
    id = 0, pos = -1;
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 0, 1, &f0, nullptr), nullptr);
    ASSERT_NE(store().Fetch("spr\\two.spr", &id2, &pos2, 0, 1, &g, nullptr), nullptr);
    pos = int16_t(store().Search(id, pos));
    store().SetScreenLimit(one, 4);
    auto four = [&] { return store().ScreenFrame(pos, 0, f0, store().OwnPalette(pos)); };
    auto other = [&] { return store().ScreenFrame(pos2, 0, g, store().OwnPalette(pos2)); };
    EXPECT_EQ(four(), nullptr);  // call 1 notes
    EXPECT_NE(four(), nullptr);  // call 2 makes
    EXPECT_EQ(store().ScreenBytes(), one);
    EXPECT_EQ(other(), nullptr);  // 3: no room
    EXPECT_NE(four(), nullptr);   // 4: drawn
    EXPECT_EQ(other(), nullptr);  // 5: the sweep keeps the drawn frame
    for (int k = 6; k <= 8; ++k) EXPECT_EQ(other(), nullptr) << k;
    EXPECT_EQ(other(), nullptr);  // 9: the sweep drops the frame not drawn; the other is noted
    EXPECT_NE(other(), nullptr);  // 10: and made
    EXPECT_LE(store().ScreenBytes(), one);

    // Two palettes of one frame: the first one swept out, the other stays
    // (the same block) and the room goes to another frame.
    store().SetScreenLimit(KImageStore::kScreenBytes);
    ASSERT_NE(store().Fetch("spr\\four.spr", &id, &pos, 1, 1, &f1, nullptr), nullptr);
    pos = int16_t(store().Search(id, pos));
    const uint16_t* tinted = store().TintedPalette(pos, 0x808080);
    four();
    ASSERT_NE(four(), nullptr);
    store().ScreenFrame(pos, 0, f0, tinted);
    const void* kept = store().ScreenFrame(pos, 0, f0, tinted);
    ASSERT_NE(kept, nullptr);
    store().SetScreenLimit(store().ScreenBytes(), 2);
    auto frameOne = [&] { return store().ScreenFrame(pos, 1, f1, store().OwnPalette(pos)); };
    EXPECT_EQ(frameOne(), nullptr);  // 1: no room
    EXPECT_EQ(frameOne(), nullptr);  // 2: the sweep finds all drawn
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, tinted), kept);
    EXPECT_EQ(frameOne(), nullptr);  // 4: the sweep drops the own palette's and the other sprite's; noted
    EXPECT_NE(frameOne(), nullptr);  // 5: made
    EXPECT_EQ(store().ScreenFrame(pos, 0, f0, tinted), kept);
    // A limit lowered below what is kept drops it all; none keeps nothing.
    store().SetScreenLimit(0);
    EXPECT_EQ(store().ScreenBytes(), 0u);
    EXPECT_EQ(other(), nullptr);
    EXPECT_EQ(other(), nullptr);
    store().SetScreenLimit(KImageStore::kScreenBytes);
    other();
    ASSERT_NE(other(), nullptr);
    store().DestroyAll();
    EXPECT_EQ(store().ScreenBytes(), 0u);
}

// What a fetch hands out stays where it is while the generation does: a
// fetch or a frame in screen pixels found again leaves it, and everything
// that may free or move a picture, a frame, a palette or screen pixels
// moves it on.
TEST_F(ImageStoreTest, TheGenerationMovesWheneverWhatWasHandedOutMayGo) {
    WriteLoose();
    WriteFile("spr/two.spr", SpriteOf(2, 2, 0, 0, {0, 0xFFFFFF}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
    uint32_t id = 0;
    int16_t pos = -1;
    KFrameRef f;
    auto fetchFour = [&] { return store().Fetch("spr\\four.spr", &id, &pos, 0, IMAGE_TYPE_SPRITE, &f, nullptr); };
    ASSERT_NE(fetchFour(), nullptr);
    auto screen = [&] { return store().ScreenFrame(pos, 0, f, store().OwnPalette(pos)); };
    screen();
    ASSERT_NE(screen(), nullptr);
    store().TintedPalette(pos, 0x808080);

    uint32_t before = store().Generation();
    ASSERT_NE(fetchFour(), nullptr);
    ASSERT_NE(screen(), nullptr);
    ASSERT_NE(store().TintedPalette(pos, 0x808080), nullptr);
    EXPECT_EQ(store().Generation(), before) << "found again";

    const struct {
        const char* what;
        std::function<void()> act;
    } moves[] = {
        {"another sprite loaded", [&] { store().Fetch("spr\\two.spr", nullptr, nullptr, 0, IMAGE_TYPE_SPRITE, nullptr, nullptr); }},
        {"a picture made", [&] { store().Create("made", 4, 4, IMAGE_TYPE_BITMAP16); }},
        {"a picture destroyed", [&] { store().Destroy("made"); }},
        {"screen pixels dropped", [&] { store().SetScreenLimit(0); }},
        {"a purge with memory short",
         [&] {
             plat::null::SetMemoryStatusForTests({uint64_t(1) << 30, 0});
             shell->SetImagePurgeLimits(0, 0);
             fetchFour();
         }},
        {"everything destroyed", [&] { store().DestroyAll(); }},
    };
    for (const auto& m : moves) {
        before = store().Generation();
        m.act();
        EXPECT_NE(store().Generation(), before) << m.what;
    }
}

}  // namespace
