/*
 * Checks 16-bit colour packing, named colours, hue conversion and palette conversion against
 * values worked out by hand. The layout-dependent functions follow global state set up by the
 * display, so their tests hold a CanvasEnv while they run, and its destructor puts g_RGB back to
 * 5-6-5. The colour table and the style colour are global as well, and the tests that set them
 * reset them at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas_fixture.h"
#include "engine/KColors.h"

TEST(ColorPacking, PacksAndConvertsBetweenLayouts) {
    EXPECT_EQ(g_RGB565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(g_RGB565(255, 0, 0), 0xF800);
    EXPECT_EQ(g_RGB565(0, 255, 0), 0x07E0);
    EXPECT_EQ(g_RGB565(0, 0, 255), 0x001F);
    EXPECT_EQ(g_RGB555(255, 0, 0), 0x7C00);
    EXPECT_EQ(g_RGB555(0, 255, 0), 0x03E0);
    EXPECT_EQ(g_RGB555(0, 0, 255), 0x001F);
    EXPECT_EQ(g_RGB555(0x1FF, 0, 0), 0x7C00);  // channels taken as bytes

    uint16_t px[3] = {0x7FFF, 0x7C00, 0x03E0};
    // Green grows from five bits to six by a shift, so 31 becomes 62 and white turns into 0xFFDF.
    // The way back drops that zero bit, which is why these three pixels return unchanged.
    g_555To565(3, 1, px);
    EXPECT_EQ(px[0], 0xFFDF);  // green's lowest bit stays 0
    EXPECT_EQ(px[1], 0xF800);
    EXPECT_EQ(px[2], 0x07C0);
    g_565To555(3, 1, px);
    EXPECT_EQ(px[0], 0x7FFF);
    EXPECT_EQ(px[1], 0x7C00);
    EXPECT_EQ(px[2], 0x03E0);
    uint16_t keep = 0x1234;
    // A zero width or height must leave the pixel alone.
    g_555To565(0, 5, &keep);
    g_565To555(5, 0, &keep);
    EXPECT_EQ(keep, 0x1234);
}

// g_Red, g_Green and g_Blue return the raw field, not a value scaled back to 255: in 5-6-5, green
// 252 gives 252 >> 2 = 63, and in 5-5-5, green 16 gives 16 >> 3 = 2. The inner scopes end one
// display before the next is made.
TEST(ColorPacking, FieldsFollowTheDisplayLayout) {
    {
        CanvasEnv env(false);
        const uint16_t c = g_RGB(248, 252, 8);
        EXPECT_EQ(g_Red(c), 31);
        EXPECT_EQ(g_Green(c), 63);
        EXPECT_EQ(g_Blue(c), 1);
    }
    {
        CanvasEnv env(true);
        EXPECT_EQ(g_RGB, &g_RGB555);
        const uint16_t c = g_RGB(248, 16, 8);
        EXPECT_EQ(g_Red(c), 31);
        EXPECT_EQ(g_Green(c), 2);
        EXPECT_EQ(g_Blue(c), 1);
    }
}

namespace {
KColorTableEntry Entry(const char* name, uint32_t value) {
    KColorTableEntry e{};
    // The entry is zeroed first and the copy stops one byte short, so a long name is cut but still
    // terminated.
    std::strncpy(e.Name, name, sizeof e.Name - 1);
    e.Color = value;
    return e;
}
}  // namespace

TEST(NamedColors, TableLookupConversionAndCache) {
    // The table outlives a single test, so it is emptied here before the empty-map checks.
    g_SetDefaultColorTable();
    EXPECT_EQ(_g_GetColorValue("Gold", 7), 7u);        // empty map: the default for everything
    EXPECT_EQ(_g_GetColorValue("255,0,0", 7), 7u);
    EXPECT_EQ(g_SetColorTable(nullptr, 3), 0);
    const KColorTableEntry one = Entry("x", 1);
    EXPECT_EQ(g_SetColorTable(&one, 0), 0);

    const KColorTableEntry table[] = {Entry("Gold", 0xFFD700), Entry("Red", 0xFF0000), Entry("Gold", 0xFFCC00),
                                      Entry("Crimson", 0xFF0000)};
    ASSERT_EQ(g_SetColorTable(table, 4), 1);
    EXPECT_EQ(_g_GetColorValue("Gold", 7), 0xFFCC00u);  // later entry of a name wins
    EXPECT_EQ(_g_GetColorValue("gold", 7), 0u);  // exact case: converted as text, and lower case is no digit
    EXPECT_EQ(_g_GetColorValue("", 7), 7u);
    EXPECT_EQ(_g_GetColorValue(nullptr, 7), 7u);
    EXPECT_EQ(_g_GetColorValue("-1", 7), 7u);

    // Decimal fields are red, green, blue and an optional fourth that lands in the top byte. Each
    // is cut to a byte, so 300 becomes 300 - 256 = 44 = 0x2C, and a missing field counts as 0.
    // Malformed texts give a number of their own and not the default 7.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"255,0,0", 0x00FF0000},       {"255,0,0,128", 0x80FF0000}, {" 1 , 2 ,3", 0x00010203},
        {"300,300,300", 0x002C2C2C},   {"10,", 0x000A0000},          {"0x00FF00", 0x0000FF00},
        {"0xABCDEF", 0x00ABCDEF},      {"0x1z", 0x10}, {"0xz1", 2},         {"#x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(_g_GetColorValue(c.text, 7), c.value) << c.text;

    // Converted texts are remembered and found by value, in name order.
    EXPECT_STREQ(g_FindColorName(0x00FF0000), "255,0,0");
    EXPECT_STREQ(g_FindColorName(0x12345678), "");
    // The reset drops the table together with the remembered texts, so Gold falls back to the
    // default again.
    g_SetDefaultColorTable();
    EXPECT_STREQ(g_FindColorName(0xFFCC00), "");
    EXPECT_EQ(_g_GetColorValue("Gold", 9), 9u);
}

// Hue is in degrees and saturation runs from 0 to 1, while value keeps the 0 to 255 scale of the
// channels. Greys and black have no hue and must give 0. In the last case red leads and blue
// exceeds green, so the hue wraps below 360: 360 - 60 * 64 / 255 is about 344.9.
TEST(ColorSpace, HsvConversions) {
    struct Case {
        float r, g, b, h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 1, 255},     {0, 0, 255, 240, 1, 255}, {0, 255, 0, 120, 1, 255},
        {255, 0, 255, 300, 1, 255}, {128, 128, 128, 0, 0, 128}, {0, 0, 0, 0, 0, 0},
        {255, 0, 64, 360 - 60.0f * 64 / 255, 1, 255},
    };
    for (const auto& c : cases) {
        // The outputs start at -1, which no case expects, so one left unwritten would show.
        float h = -1, s = -1, v = -1;
        EXPECT_EQ(g_RGBToHSV(c.r, c.g, c.b, &h, &s, &v), 1);
        EXPECT_NEAR(h, c.h, 1e-3) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-5);
        EXPECT_NEAR(v, c.v, 1e-5);
        float r, g, b;
        EXPECT_EQ(g_HSVToRGB(h, s, v, &r, &g, &b), 1);
        EXPECT_NEAR(r, c.r, 1e-2);
        EXPECT_NEAR(g, c.g, 1e-2);
        EXPECT_NEAR(b, c.b, 1e-2);
    }
    float r = 1, g = 1, b = 1;
    g_HSVToRGB(-30, 1, 100, &r, &g, &b);  // outside the sectors: only v - c remains
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    float h = -1;
    // Blue sits in the low byte of the packed colour, hence a hue of 240.
    EXPECT_EQ(g_ColorToHue(0x000000FF, &h), 1);
    EXPECT_NEAR(h, 240, 1e-4);
}

class PaletteTest : public testing::TestWithParam<bool> {};

TEST_P(PaletteTest, ConvertsPalettesInTheDisplayLayout) {
    const bool is555 = GetParam();
    CanvasEnv env(is555);
    const KPAL24 pal24[3] = {{255, 128, 8}, {16, 32, 64}, {200, 100, 50}};
    // Expected values come from the packer named for the layout and not through g_RGB, so a
    // wrongly chosen g_RGB cannot hide itself.
    auto pack = [&](int r, int g, int b) { return is555 ? g_RGB555(r, g, b) : g_RGB565(r, g, b); };

    uint16_t p16[3];
    g_Pal24ToPal16(pal24, p16, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p16[i], pack(pal24[i].Red, pal24[i].Green, pal24[i].Blue));

    KPAL24 back[3];
    g_Pal16ToPal24(p16, back, 3);
    for (int i = 0; i < 3; ++i) {
        // The bits lost in packing come back as zeros. Green 100 returns as 96 in 5-5-5 but stays
        // 100 in 5-6-5.
        EXPECT_EQ(back[i].Red, pal24[i].Red & 0xF8);
        EXPECT_EQ(back[i].Green, pal24[i].Green & (is555 ? 0xF8 : 0xFC));
        EXPECT_EQ(back[i].Blue, pal24[i].Blue & 0xF8);
    }

    KPAL32 pal32[3];
    g_Pal24ToPal32(pal24, pal32, 3);
    EXPECT_EQ(pal32[0].Blue, 8);
    EXPECT_EQ(pal32[0].Green, 128);
    EXPECT_EQ(pal32[0].Red, 255);
    EXPECT_EQ(pal32[0].Alpha, 0);
    KPAL24 again[3];
    g_Pal32ToPal24(pal32, again, 3);
    EXPECT_EQ(std::memcmp(again, pal24, sizeof pal24), 0);

    uint16_t q[3];
    g_Pal32ToPal16(pal32, q, 3);
    EXPECT_EQ(std::memcmp(q, p16, sizeof q), 0);

    g_Pal32ToPal16Gray(pal32, q, 3);
    // The weighted sum is divided as integers: (7650 + 7552 + 88) / 100 = 152.
    const int y0 = (30 * 255 + 59 * 128 + 11 * 8) / 100;
    EXPECT_EQ(q[0], pack(y0, y0, y0));
    uint16_t q24[3];
    g_Pal24ToPal16Gray(pal24, q24, 3);
    EXPECT_EQ(std::memcmp(q, q24, sizeof q), 0);

    // Two colours at 32 brightness levels fill 64 entries, one level after another. The two
    // buffers start with different contents, so an entry that neither call wrote would make them
    // differ.
    std::vector<uint16_t> lum(64, 0xABCD), lum32(64);
    g_Pal24ToPal16Lum(pal24, lum.data(), 2);
    g_Pal32ToPal16Lum(pal32, lum32.data(), 2);
    EXPECT_EQ(lum, lum32);
    EXPECT_EQ(lum[0], p16[0]);  // full brightness first
    EXPECT_EQ(lum[1], p16[1]);
    // The second level is 31/32 of full brightness, rounded down before packing: red 255 becomes
    // 247 and green 128 becomes 124.
    EXPECT_EQ(lum[2], pack(31 * 255 / 32, 31 * 128 / 32, 31 * 8 / 32));
    EXPECT_EQ(lum[63], pack(64 / 32, 32 / 32, 64 / 32));

    g_SetColorStyle(255, 128, 0);
    g_Pal24ToPal16Style(pal24, q, 3);
    g_Pal32ToPal16Style(pal32, q24, 3);
    // Each channel is multiplied by the style colour and divided by 255, so green gives 128 * 128
    // / 255 = 64 and a style blue of 0 removes blue.
    EXPECT_EQ(q[0], pack(255, 128 * 128 / 255, 0));
    EXPECT_EQ(std::memcmp(q, q24, sizeof q), 0);
    g_SetColorStyle(0, 0, 0);

    // Null arguments and empty counts do nothing.
    uint16_t untouched = 0x5555;
    g_Pal24ToPal16(nullptr, &untouched, 1);
    g_Pal24ToPal16(pal24, &untouched, 0);
    // The count is signed, and a negative one must act like zero.
    g_Pal24ToPal16Lum(pal24, &untouched, -1);
    EXPECT_EQ(untouched, 0x5555);
}

// The suite runs once with false for 5-6-5 and once with true for 5-5-5, and LayoutName labels the
// runs L565 and L555.
INSTANTIATE_TEST_SUITE_P(BothLayouts, PaletteTest, testing::Bool(), LayoutName);
