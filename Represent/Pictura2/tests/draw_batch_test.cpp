// Draw records of every kind on the null display, checked pixel by pixel.
#include <algorithm>
#include <cstring>

#include "support/ShellFixture.h"

using pictest::FrameOf;
using pictest::SpriteOf;

namespace {

class DrawBatchTest : public pictest::ShellTest {
protected:
    static constexpr uint32_t kRed = 0xF80000, kGreen = 0x00FC00, kBlue = 0x0000F8;
    // spr\a.spr: 4 x 3 frames at offset (1, 2); frame 0 red, frame 1 green;
    // centre (2, 1).
    void WriteSprites() {
        WriteFile("spr/a.spr", SpriteOf(20, 10, 2, 1, {0, kRed, kGreen, kBlue},
                                        {FrameOf(4, 3, 1, 2, {{4, 255, 1}}), FrameOf(4, 3, 1, 2, {{4, 255, 2}})}));
        // A wide sprite without a centre, and one with a transparent gap.
        WriteFile("spr/wide.spr", SpriteOf(161, 200, 0, 0, {0, kBlue}, {FrameOf(2, 2, 0, 0, {{2, 255, 1}})}));
        WriteFile("spr/gap.spr",
                  SpriteOf(6, 1, 0, 0, {0, kRed, kGreen}, {FrameOf(6, 1, 0, 0, {{2, 255, 1}, {2, 0, 0}, {2, 128, 2}})}));
    }
    static KDrawLine Line(int x1, int y1, int x2, int y2, uint32_t argb) {
        KDrawLine l{};
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        std::memcpy(&l.color, &argb, 4);
        return l;
    }
};

TEST_F(DrawBatchTest, PointsLinesAndRectangles) {
    KDrawPoint pts[2] = {{3, 4, 0, {0, 0, 0xFF, 0}}, {60, 40, 0, {0xFF, 0, 0, 0x12}}};
    shell->DrawBatch(2, pts, DRAW_KIND_POINTS, 1);
    EXPECT_EQ(Px(3, 4), Rgb(0xFF0000));
    EXPECT_EQ(Px(60, 40), Rgb(0x0000FF));

    // Line alpha: below 8 nothing, 8..247 blended, 248 and up opaque.
    struct {
        uint32_t alpha;
        bool drawn;
        bool opaque;
    } cases[] = {{7, false, false}, {8, true, false}, {247, true, false}, {248, true, true}, {255, true, true}};
    int row = 10;
    for (auto& c : cases) {
        KDrawLine l = Line(0, row, 20, row, (c.alpha << 24) | 0xFFFFFF);
        shell->DrawBatch(1, &l, DRAW_KIND_LINES, 1);
        const uint16_t v = Px(10, row);
        EXPECT_EQ(v != 0, c.drawn) << "alpha " << c.alpha;
        EXPECT_EQ(v == Rgb(0xFFFFFF), c.opaque) << "alpha " << c.alpha;
        ++row;
    }

    // A frame rectangle ignores its alpha and draws all four edges.
    KDrawFrameRect fr = Line(30, 20, 40, 30, 0x0000FF00);
    shell->DrawBatch(1, &fr, DRAW_KIND_FRAME_RECTS, 1);
    for (auto [x, y] : {std::pair{35, 20}, {35, 30}, {30, 25}, {40, 25}}) EXPECT_EQ(Px(x, y), Rgb(0x00FF00));
    EXPECT_EQ(Px(35, 25), 0);

    // An alpha rectangle with share 0 replaces the pixels; turned-over ones draw nothing.
    KDrawAlphaRect ar[2] = {Line(50, 0, 54, 4, 0x00FF0000), Line(60, 10, 50, 5, 0x0000FF00)};
    shell->DrawBatch(2, ar, DRAW_KIND_ALPHA_RECTS, 1);
    EXPECT_EQ(Px(52, 2), Rgb(0xFF0000));
    EXPECT_EQ(Px(54, 2), 0);
    EXPECT_EQ(Px(55, 7), 0);
}

TEST_F(DrawBatchTest, CameraTurnsWorldPointsIntoScreenPoints) {
    shell->SetCamera(100, 100, 0);
    EXPECT_EQ(shell->OriginX(), 100 - kW / 2);
    EXPECT_EQ(shell->OriginY(), 50 - kH / 2);
    KDrawPoint pts[3] = {{100, 100, 0, {0xFF, 0xFF, 0xFF, 0}},
                         {101, 101, 20, {0, 0xFF, 0, 0}},   // odd y: same row as y 100; z 20 lifts by 17
                         {90, 90, 0, {0, 0, 0xFF, 0}}};
    shell->DrawBatch(3, pts, DRAW_KIND_POINTS, 0);
    EXPECT_EQ(Px(32, 24), Rgb(0xFFFFFF));
    EXPECT_EQ(Px(33, 7), Rgb(0x00FF00));
    EXPECT_EQ(Px(22, 19), Rgb(0xFF0000));
    int x = 33, y = 7;
    shell->ScreenToWorld(&x, &y, 20);
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 100);

    // The camera height moves the origin the other way.
    shell->SetCamera(0, 0, 100);
    EXPECT_EQ(shell->OriginY(), 0 - kH / 2 - 86);
}

TEST_F(DrawBatchTest, SpriteImagesFromALooseFile) {
    WriteSprites();
    KDrawImage r[3] = {ImageRecord("spr\\a.spr", 1, 10, 10, 0, DRAW_MODE_COPY),
                       ImageRecord("SPR\\A.SPR", 1, 30, 10, 1, DRAW_MODE_ALPHA, DRAW_FLAG_CENTRED),
                       ImageRecord("spr\\a.spr", 1, 10, 30, 0, DRAW_MODE_3LEVEL, DRAW_FLAG_RAW_POINT)};
    shell->DrawBatch(3, r, DRAW_KIND_IMAGES, 1);
    // Frame offset (1, 2) added: red 4 x 3 at (11, 12).
    EXPECT_EQ(Px(11, 12), Rgb(kRed));
    EXPECT_EQ(Px(14, 14), Rgb(kRed));
    EXPECT_EQ(Px(10, 12), 0);
    EXPECT_EQ(Px(15, 14), 0);
    EXPECT_EQ(Px(11, 15), 0);
    // Centred: minus the centre (2, 1), plus the offset.
    EXPECT_EQ(Px(29, 11), Rgb(kGreen));
    EXPECT_EQ(Px(28, 11), 0);
    // Raw point: no offset.
    EXPECT_EQ(Px(10, 30), Rgb(kRed));
    // The caches were filled; the two spellings share one id.
    EXPECT_NE(r[0].nameId, 0u);
    EXPECT_EQ(r[0].nameId, r[1].nameId);
    EXPECT_GE(r[0].pos, 0);
    EXPECT_EQ(shell->Store().Count(), 1);
}

TEST_F(DrawBatchTest, WideSpriteWithoutCentreMovesOnlyForWholeImages) {
    WriteSprites();
    KDrawImage whole = ImageRecord("spr\\wide.spr", 1, 170, 200, 0, DRAW_MODE_COPY, DRAW_FLAG_CENTRED);
    shell->DrawBatch(1, &whole, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(Px(10, 8), Rgb(kBlue));

    shell->BeginFrame(1, 0);
    KDrawImagePart part{};
    static_cast<KDrawImage&>(part) = ImageRecord("spr\\wide.spr", 1, 10, 8, 0, DRAW_MODE_COPY, DRAW_FLAG_CENTRED);
    part.left = 0, part.top = 0, part.right = 2, part.bottom = 2;
    shell->DrawBatch(1, &part, DRAW_KIND_IMAGE_PARTS, 1);
    EXPECT_EQ(Px(10, 8), Rgb(kBlue));
    EXPECT_EQ(Px(11, 9), Rgb(kBlue));
}

TEST_F(DrawBatchTest, ImagePartsClipAndRestoreTheClipRectangle) {
    WriteSprites();
    RECT before;
    shell->Canvas().GetClipRect(&before);
    KDrawImagePart parts[2]{};
    static_cast<KDrawImage&>(parts[0]) = ImageRecord("spr\\a.spr", 1, 10, 10, 0, DRAW_MODE_COPY, DRAW_FLAG_RAW_POINT);
    parts[0].left = 1, parts[0].top = 1, parts[0].right = 3, parts[0].bottom = 2;
    // A turned-over source rectangle draws nothing.
    static_cast<KDrawImage&>(parts[1]) = ImageRecord("spr\\a.spr", 1, 30, 30, 0, DRAW_MODE_COPY, DRAW_FLAG_RAW_POINT);
    parts[1].left = 3, parts[1].top = 2, parts[1].right = 0, parts[1].bottom = 0;
    shell->DrawBatch(2, parts, DRAW_KIND_IMAGE_PARTS, 1);
    // Source columns 1..2 and row 1 land at (10, 10) and (11, 10).
    EXPECT_EQ(Px(10, 10), Rgb(kRed));
    EXPECT_EQ(Px(11, 10), Rgb(kRed));
    EXPECT_EQ(Px(12, 10), 0);
    EXPECT_EQ(Px(9, 10), 0);
    EXPECT_EQ(Px(10, 11), 0);
    EXPECT_EQ(CountPixels(Rgb(kRed)), 2);
    RECT after;
    shell->Canvas().GetClipRect(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(DrawBatchTest, ExtendedPartsStopAtTheFirstMissingImage) {
    WriteSprites();
    KDrawImagePartEx ex[3]{};
    const char* names[3] = {"spr\\a.spr", "spr\\missing.spr", "spr\\a.spr"};
    for (int i = 0; i < 3; ++i) {
        static_cast<KDrawImage&>(ex[i]) = ImageRecord(names[i], 1, 5 + 20 * i, 5, 0, DRAW_MODE_COPY, DRAW_FLAG_RAW_POINT);
        ex[i].right = 4, ex[i].bottom = 3;
    }
    shell->DrawBatch(3, ex, DRAW_KIND_IMAGE_PARTS_EX, 1);
    EXPECT_EQ(Px(5, 5), Rgb(kRed));
    EXPECT_EQ(Px(45, 5), 0);
}

TEST_F(DrawBatchTest, BitmapImagesAndSurfaces) {
    ASSERT_NE(shell->CreateImage("pic", 3, 2, 0), 0u);
    KImageBitsInfo bits{};
    auto* px = static_cast<uint16_t*>(shell->LockImageBits("pic", &bits));
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 6; ++i) px[i] = Rgb(kGreen);
    KDrawImage img = ImageRecord("pic", 0, 2, 3);
    shell->DrawBatch(1, &img, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(Px(2, 3), Rgb(kGreen));
    EXPECT_EQ(Px(4, 4), Rgb(kGreen));
    EXPECT_EQ(Px(5, 4), 0);

    // Surfaces: nothing with world points; the first draw only makes the surface.
    KDrawImage s = ImageRecord("pic", 0, 20, 20);
    s.x2 = 23, s.y2 = 22;
    shell->DrawBatch(1, &s, DRAW_KIND_SURFACES, 0);
    EXPECT_EQ(shell->Store().SurfaceOf("pic"), nullptr);
    shell->DrawBatch(1, &s, DRAW_KIND_SURFACES, 1);
    EXPECT_EQ(Px(20, 20), 0);
    ASSERT_NE(shell->Store().SurfaceOf("pic"), nullptr);
    auto* sp = static_cast<uint16_t*>(shell->LockImageBits("pic", &bits));
    ASSERT_NE(sp, nullptr);
    EXPECT_NE(sp, px);  // the surface's own pixels now
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) sp[y * bits.pitch / 2 + x] = Rgb(kBlue);
    shell->UnlockImageBits("pic", 0);
    shell->DrawBatch(1, &s, DRAW_KIND_SURFACES, 1);
    EXPECT_EQ(Px(20, 20), Rgb(kBlue));
    EXPECT_EQ(Px(22, 21), Rgb(kBlue));
}

TEST_F(DrawBatchTest, BadRecordsAreSurvived) {
    WriteSprites();
    // An unterminated name is read within its 128 bytes.
    KDrawImage r = ImageRecord("", 1, 10, 10);
    std::memset(r.name, 'q', sizeof r.name);
    r.nameId = 0;
    r.pos = 1234;  // stale hint
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(r.nameId, ImageNameId(std::string(128, 'q').c_str()));
    // Unknown kinds, types and modes, and empty batches, draw nothing.
    KDrawImage img = ImageRecord("spr\\a.spr", 1, 10, 10, 0, DRAW_MODE_COPY);
    for (int kind : {7, 9, -1, 1000}) shell->DrawBatch(1, &img, kind, 1);
    shell->DrawBatch(0, &img, DRAW_KIND_IMAGES, 1);
    shell->DrawBatch(-3, &img, DRAW_KIND_IMAGES, 1);
    shell->DrawBatch(1, nullptr, DRAW_KIND_IMAGES, 1);
    KDrawImage odd[3] = {ImageRecord("spr\\a.spr", 7, 10, 10), ImageRecord("spr\\a.spr", 1, 10, 10, 0, 3),
                         ImageRecord("spr\\a.spr", 1, 10, 10, 0, 9)};
    shell->DrawBatch(3, odd, DRAW_KIND_IMAGES, 1);
    // A frame past the end, a missing file and the wrong type draw nothing.
    KDrawImage miss[3] = {ImageRecord("spr\\a.spr", 1, 10, 10, 10), ImageRecord("spr\\none.spr", 1, 10, 10),
                          ImageRecord("spr\\a.spr", 0, 10, 10)};
    shell->DrawBatch(3, miss, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(CountPixels(0), kW * kH);
    // A stale position hint still finds the image.
    img.pos = 77;
    shell->DrawBatch(1, &img, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(Px(11, 12), Rgb(kRed));
}

TEST_F(DrawBatchTest, TintAndMixPalettes) {
    WriteSprites();
    KDrawImage t = ImageRecord("spr\\a.spr", 1, 0, 0, 0, DRAW_MODE_TINT, DRAW_FLAG_RAW_POINT);
    t.r = 0x80, t.g = 0x80, t.b = 0x80;
    KDrawImage plain = ImageRecord("spr\\a.spr", 1, 20, 0, 0, DRAW_MODE_ALPHA, DRAW_FLAG_RAW_POINT);
    plain.hueShift = 0xFFFFFFFFu;
    KDrawImage turned = ImageRecord("spr\\a.spr", 1, 40, 0, 0, DRAW_MODE_ALPHA, DRAW_FLAG_RAW_POINT);
    turned.hueShift = 120;
    KDrawImage recs[3] = {t, plain, turned};
    shell->DrawBatch(3, recs, DRAW_KIND_IMAGES, 1);
    EXPECT_EQ(Px(0, 0), g_RGB((0x80 * 0xF8) >> 8, 0, 0));
    EXPECT_EQ(Px(20, 0), Rgb(kRed));
    EXPECT_EQ(Px(40, 0), g_RGB(0, 0xF8, 0));  // red turned by 120 degrees
}

// Frames the store keeps in screen pixels draw the pixels of the palette
// path: own, tinted and turned palettes, the batch alpha opaque or not,
// images cut on every side and parts, with the store keeping every frame,
// none, or too few (a frame that finds no room is drawn from its palette).
TEST_F(DrawBatchTest, FramesKeptInScreenPixelsDrawAsFromTheirPalettes) {
    // 37 columns (two chunks of 32, the second partial): lone soft and
    // opaque pixels, short runs, a run crossing column 32, a clear gap.
    const std::vector<pictest::RunSpec> row0 = {{1, 100, 1},  {1, 255, 2}, {3, 0, 0},
                                                {29, 255, 3}, {2, 200, 2}, {1, 0, 0}};
    const std::vector<pictest::RunSpec> row1 = {{5, 0, 0}, {7, 255, 1}, {1, 7, 3}, {24, 255, 2}};
    std::vector<uint8_t> mixed = FrameOf(37, 3, 1, 2, row0);
    const std::vector<uint8_t> odd = FrameOf(37, 2, 0, 0, row1);
    mixed.insert(mixed.end(), odd.begin() + 8, odd.end());  // rows 3 and 4
    mixed[2] = 5;                                            // height 5
    WriteFile("spr/m.spr", SpriteOf(37, 5, 3, 4, {0, 0xF83010, 0x10FC80, 0x4020F8},
                                    {mixed, FrameOf(3, 1, 0, 0, {{3, 255, 2}})}));
    std::vector<KDrawImage> recs;
    std::vector<KDrawImagePart> parts;
    int n = 0;
    for (int mode : {int(DRAW_MODE_ALPHA), 4, int(DRAW_MODE_TINT)})
        for (int alpha : {255, 250, 248, 200, 0})
            for (int at : {0, 1, 2, 3, 4}) {
                // Whole, then cut on the left, right, top and bottom.
                const int xs[] = {13, -20, 40, 2, 24}, ys[] = {3, 10, 20, -3, 45};
                KDrawImage r = ImageRecord("spr\\m.spr", 1, xs[at], ys[at] + (n++ % 3), 0, mode, DRAW_FLAG_RAW_POINT);
                r.alpha = uint8_t(alpha);
                r.r = 0x80, r.g = 0xC0, r.b = 0x40;
                if (mode == 4 && at % 2) r.hueShift = 90;
                recs.push_back(r);
            }
    for (int k = 0; k < 6; ++k) {
        KDrawImagePart p{};
        static_cast<KDrawImage&>(p) =
            ImageRecord("spr\\m.spr", 1, 5 + 7 * k, 30, 0, DRAW_MODE_ALPHA, DRAW_FLAG_RAW_POINT);
        p.left = k, p.top = k % 3, p.right = 37 - 2 * k, p.bottom = 5 - k % 2;
        parts.push_back(p);
    }
    recs.push_back(ImageRecord("spr\\m.spr", 1, 50, 40, 1, DRAW_MODE_ALPHA, DRAW_FLAG_RAW_POINT));
    auto draw = [&] {
        shell->BeginFrame(1, 0x6080A0);
        shell->DrawBatch(int(recs.size()), recs.data(), DRAW_KIND_IMAGES, 1);
        shell->DrawBatch(int(parts.size()), parts.data(), DRAW_KIND_IMAGE_PARTS, 1);
        std::vector<uint16_t> px;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px.push_back(Px(x, y));
        return px;
    };
    KImageStore& store = shell->Store();
    store.SetScreenLimit(0);
    const std::vector<uint16_t> want = draw();
    EXPECT_EQ(store.ScreenBytes(), 0u);
    EXPECT_NE(std::count(want.begin(), want.end(), Rgb(0x6080A0)), kW * kH);
    // Frames noted at their first draw, made at their second, then drawn
    // from what was kept.
    store.SetScreenLimit(KImageStore::kScreenBytes);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(draw(), want) << k;
    const size_t kept = store.ScreenBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(draw(), want);
    EXPECT_EQ(store.ScreenBytes(), kept);
    // Room for some frames only, the others drawn from their palettes.
    store.SetScreenLimit(kept / 2);
    EXPECT_EQ(store.ScreenBytes(), 0u);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(draw(), want) << k;
    EXPECT_GT(store.ScreenBytes(), 0u);
    EXPECT_LE(store.ScreenBytes(), kept / 2);
    EXPECT_EQ(draw(), want);
}

TEST_F(DrawBatchTest, DrawingIntoAProgramImage) {
    WriteSprites();
    ASSERT_NE(shell->CreateImage("target", 8, 6, 0), 0u);
    shell->ClearImage("target", 0, -1);
    // Clipped at the top-left: the frame (4 x 3 at offset (1, 2)) from (-5, -3)
    // lands at (-4, -1), so only column 3 of rows 1..2 remain... at (0..0, 0..1).
    KDrawImage recs[2] = {ImageRecord("spr\\a.spr", 1, -4, -3, 0, DRAW_MODE_COPY),
                          ImageRecord("spr\\a.spr", 1, 5, 4, 1, DRAW_MODE_COPY, DRAW_FLAG_RAW_POINT | DRAW_FLAG_CENTRED)};
    shell->DrawBatchOnImage(2, recs, DRAW_KIND_IMAGES, "target", 0, nullptr);
    KImageBitsInfo bits{};
    auto* p = static_cast<uint16_t*>(shell->LockImageBits("target", &bits));
    ASSERT_NE(p, nullptr);
    auto at = [&](int x, int y) { return p[y * 8 + x]; };
    EXPECT_EQ(at(0, 0), Rgb(kRed));
    EXPECT_EQ(at(0, 1), Rgb(kRed));
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(0, 2), 0);
    // Raw and centred: the point is used as given; clipped at the right and bottom.
    EXPECT_EQ(at(5, 4), Rgb(kGreen));
    EXPECT_EQ(at(7, 5), Rgb(kGreen));
    EXPECT_EQ(at(4, 4), 0);

    // Run alpha: 255 copies, 0 leaves the target, in between blends (mode 0).
    shell->ClearImage("target", 0, -1);
    KDrawImage g = ImageRecord("spr\\gap.spr", 1, 0, 0, 0, DRAW_MODE_ALPHA);
    shell->DrawBatchOnImage(1, &g, DRAW_KIND_IMAGES, "target", 0, nullptr);
    EXPECT_EQ(at(1, 0), Rgb(kRed));
    EXPECT_EQ(at(2, 0), 0);
    const uint16_t half = at(4, 0);
    EXPECT_NE(half, 0);
    EXPECT_NE(half, Rgb(kGreen));
    EXPECT_EQ(g_Green(half), g_Green(Rgb(kGreen)) * 16 / 32);
    // Other kinds and targets that are not program images draw nothing.
    shell->ClearImage("target", 0, -1);
    shell->DrawBatchOnImage(1, &g, DRAW_KIND_IMAGE_PARTS, "target", 0, nullptr);
    shell->DrawBatchOnImage(1, &g, DRAW_KIND_IMAGES, "spr\\a.spr", 0, nullptr);
    EXPECT_EQ(at(1, 0), 0);
}

TEST_F(DrawBatchTest, TilesDrawnIntoAnImageMatchAPlainCopyAtEveryPlace) {
    // Tiles of 11 x 3 at offset (1, 2) with a palette index per pixel: one
    // whole opaque row, rows of opaque runs beside transparent ones, and odd
    // run lengths; drawn into a 9 x 7 image at every place from wholly
    // outside on one side to wholly outside on the other, in the modes that
    // copy opaque runs, and compared with a pixel-by-pixel model.
    const int W = 11, H = 3, OX = 1, OY = 2;
    const std::vector<std::vector<std::pair<int, int>>> rows = {
        {{11, 255}}, {{2, 0}, {5, 255}, {1, 0}, {3, 255}}, {{1, 255}, {9, 0}, {1, 255}}};
    plat::ByteWriter f;
    f.u16(W).u16(H).u16(OX).u16(OY);
    std::vector<int> index(W * H, -1);  // -1: transparent
    for (int r = 0; r < H; ++r) {
        int x = 0;
        for (const auto& [len, alpha] : rows[size_t(r)]) {
            f.u8(uint8_t(len)).u8(uint8_t(alpha));
            for (int k = 0; alpha && k < len; ++k, ++x) {
                index[size_t(r * W + x)] = 1 + (r * W + x) % 7;
                f.u8(uint8_t(index[size_t(r * W + x)]));
            }
            if (!alpha) x += len;
        }
    }
    const std::vector<uint32_t> palette = {0, 0xF80000, 0x00FC00, 0x0000F8, 0x808080, 0xF8FC00, 0x00FCF8, 0xF800F8};
    WriteFile("spr/tile.spr", SpriteOf(W, H, 0, 0, palette, {f.buffer()}));
    const int TW = 9, TH = 7;
    ASSERT_NE(shell->CreateImage("region", TW, TH, 0), 0u);
    for (int mode : {DRAW_MODE_COPY, DRAW_MODE_ALPHA, DRAW_MODE_3LEVEL})
        for (int y = -OY - H - 1; y <= TH; ++y)
            for (int x = -OX - W - 1; x <= TW; ++x) {
                auto* p = static_cast<uint16_t*>(shell->LockImageBits("region", nullptr));
                ASSERT_NE(p, nullptr);
                for (int i = 0; i < TW * TH; ++i) p[i] = uint16_t(0x1000 + i);
                KDrawImage r = ImageRecord("spr\\tile.spr", 1, x, y, 0, mode);
                shell->DrawBatchOnImage(1, &r, DRAW_KIND_IMAGES, "region", 0, nullptr);
                for (int ty = 0; ty < TH; ++ty)
                    for (int tx = 0; tx < TW; ++tx) {
                        const int fx = tx - x - OX, fy = ty - y - OY;
                        const bool in = fx >= 0 && fx < W && fy >= 0 && fy < H && index[size_t(fy * W + fx)] >= 0;
                        const uint16_t want =
                            in ? Rgb(palette[size_t(index[size_t(fy * W + fx)])]) : uint16_t(0x1000 + ty * TW + tx);
                        ASSERT_EQ(p[ty * TW + tx], want) << "mode " << mode << " at " << x << "," << y << " pixel "
                                                          << tx << "," << ty;
                    }
            }
}

TEST_F(DrawBatchTest, PicturesCopyRowForRowAtEveryPlaceAndClip) {
    // A 13 x 9 picture (as a region of ground is drawn each frame) placed on
    // and around every edge of the canvas, under the whole canvas and under a
    // narrower clip, compared with a pixel-by-pixel model.
    const int PW = 13, PH = 9;
    ASSERT_NE(shell->CreateImage("ground", PW, PH, 0), 0u);
    auto* pic = static_cast<uint16_t*>(shell->LockImageBits("ground", nullptr));
    ASSERT_NE(pic, nullptr);
    for (int i = 0; i < PW * PH; ++i) pic[i] = uint16_t(0x1000 + i);
    const uint16_t back = Rgb(0x102030);
    const RECT clips[] = {{0, 0, kW, kH}, {5, 3, 40, 30}};
    for (const RECT& clip : clips)
        for (int y : {-PH - 1, -PH, -PH + 1, -1, 0, 1, 20, kH - PH - 1, kH - PH, kH - 2, kH - 1, kH})
            for (int x : {-PW - 1, -PW, -PW + 1, -1, 0, 1, 25, kW - PW - 1, kW - PW, kW - 2, kW - 1, kW}) {
                shell->BeginFrame(1, 0x102030);
                shell->Canvas().SetClipRect(&clip);
                KDrawImage r = ImageRecord("ground", 0, x, y);
                shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
                const RECT all{0, 0, kW, kH};
                shell->Canvas().SetClipRect(&all);
                for (int cy = 0; cy < kH; ++cy)
                    for (int cx = 0; cx < kW; ++cx) {
                        const int px = cx - x, py = cy - y;
                        const bool in = px >= 0 && px < PW && py >= 0 && py < PH && cx >= clip.left &&
                                        cx < clip.right && cy >= clip.top && cy < clip.bottom;
                        ASSERT_EQ(Px(cx, cy), in ? uint16_t(0x1000 + py * PW + px) : back)
                            << "at " << x << "," << y << " clip " << clip.left << " pixel " << cx << "," << cy;
                    }
            }
}

TEST_F(DrawBatchTest, CopyScreenToImageStaysInsideBoth) {
    ASSERT_NE(shell->CreateImage("copy", 8, 8, 0), 0u);
    shell->ClearImage("copy", 0, -1);
    KDrawPoint pt{kW - 1, 0, 0, {0xFF, 0, 0, 0}};
    shell->DrawBatch(1, &pt, DRAW_KIND_POINTS, 1);
    EXPECT_TRUE(shell->CopyScreenToImage("copy", kW - 4, 0, 0, 0, 4, 2));
    EXPECT_FALSE(shell->CopyScreenToImage("copy", kW - 4, 0, 0, 0, 5, 2));
    EXPECT_FALSE(shell->CopyScreenToImage("copy", -1, 0, 0, 0, 2, 2));
    EXPECT_FALSE(shell->CopyScreenToImage("copy", 0, 0, 7, 0, 2, 2));
    EXPECT_FALSE(shell->CopyScreenToImage("nothing", 0, 0, 0, 0, 2, 2));
    auto* p = static_cast<uint16_t*>(shell->LockImageBits("copy", nullptr));
    EXPECT_EQ(p[3], Rgb(0x0000FF));
}

TEST_F(DrawBatchTest, BeginFrameWithoutClearKeepsTheCanvas) {
    KDrawPoint pt{1, 1, 0, {0xFF, 0xFF, 0xFF, 0}};
    shell->DrawBatch(1, &pt, DRAW_KIND_POINTS, 1);
    EXPECT_TRUE(shell->BeginFrame(0, 0x123456));
    EXPECT_EQ(Px(1, 1), Rgb(0xFFFFFF));
    EXPECT_TRUE(shell->BeginFrame(1, 0x0000FF));
    EXPECT_EQ(Px(1, 1), Rgb(0x0000FF));
}

}  // namespace
