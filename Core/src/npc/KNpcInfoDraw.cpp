// The overhead information's settings and drawing primitives.
#include "npc/KNpcInfoDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "npc/KNpcLink.h"

// Flying texts keep only a kind number and look up their flight settings and character images here
// whenever they start or draw.
KNpcInfoDraw g_NpcInfoDraw;
KNpcLifeBarSetting g_NpcLifeBar;

namespace {

constexpr const char* LIFE_BAR_FILE = "\\Ui\\npcbobo.ini";
constexpr const char* INFO_FILE = "\\Ui\\NpcBoBo.ini";
constexpr const char* CHAR_IMAGE_FILE = "\\settings\\npc\\charimage.txt";
constexpr const char* FLY_TYPE_FILE = "\\settings\\npc\\flytype.txt";

// Cuts a long text to size - 1 bytes and ends it with a zero; a null text gives an empty name,
// which marks an image as not drawable.
void CopyName(char* out, size_t size, const char* text) {
    if (!size) return;
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

int TabInt(ITabFile* t, int row, const char* column) {
    int v = 0;
    t->GetInteger(row, column, 0, &v, 1);
    return v;
}

}  // namespace

// Walks the format once and counts conversions, stopping at the first one that does not take a
// plain int. "+%d" and "%3d%%" pass; "%s", "%ld" and "%*d" fail on the character after the flags
// and digits, and "%%" alone fails because its count is 0.
bool g_IsIntegerFormat(const char* format) {
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The test for the end comes first because strchr also finds the terminating zero, so a
        // lone "%" at the end would otherwise pass and the loop would step past the text.
        if (!*p || !std::strchr("diuxXo", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

// ---------------------------------------------------------------- images

int KNpcInfoImage::Load(const char* name) {
    // Everything is reset and the serial moves on before any check, so a failed load leaves an
    // empty image and a waiting batch still notices the change. The second increment skips 0 on
    // wrap-around, as 0 means never loaded.
    static uint32_t s_Serials = 0;
    image = KDrawImage{};
    info = KImageInfo{};
    nameId = 0;
    pos = -1;
    serial = ++s_Serials ? s_Serials : ++s_Serials;
    if (!name || !name[0]) return 0;
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    KImageInfo read{};
    if (!shell || !shell->GetImageInfo(name, &read, IMAGE_TYPE_SPRITE)) return 0;
    image.type = IMAGE_TYPE_SPRITE;
    image.mode = DRAW_MODE_ALPHA;
    image.pos = -1;
    CopyName(image.name, sizeof image.name, name);
    info = read;
    return 1;
}

int KNpcInfoImage::Draw(int x, int y, int z, int frame, int alpha) const {
    KNpcInfoBatch batch;
    return batch.Add(*this, x, y, z, frame, alpha);
}

// Copies the image into the next record, but also keeps its address for Flush, so the image must
// stay alive and in place until the batch is drawn.
int KNpcInfoBatch::Add(const KNpcInfoImage& image, int x, int y, int z, int frame, int alpha) {
    if (!image.IsValid()) return 0;
    if (!g_NpcLink().GetRepresent()) return 0;
    // A full batch is drawn first to make room: the 33rd image sends the first 32 and takes record
    // 0.
    if (m_nCount == kRecords) Flush();
    KDrawImage& r = m_Records[m_nCount];
    r = image.image;
    r.x = x;
    r.y = y;
    r.z = z;
    r.frame = int16_t(frame);
    r.alpha = uint8_t(std::clamp(alpha, 0, 255));
    r.nameId = image.nameId;
    r.pos = image.pos;
    m_Images[m_nCount] = &image;
    m_Serials[m_nCount++] = image.serial;
    return 1;
}

void KNpcInfoBatch::Flush() {
    if (!m_nCount) return;
    const int count = m_nCount;
    // The batch is emptied before the shell is asked for, so without a shell the records are
    // dropped and not kept for a later call.
    m_nCount = 0;
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    if (!shell) return;
    shell->DrawBatch(count, m_Records, DRAW_KIND_IMAGES, 0);
    // An image loaded anew meanwhile (perhaps another name) keeps its own hints.
    for (int i = 0; i < count; ++i) {
        const KNpcInfoImage& image = *m_Images[i];
        if (image.serial != m_Serials[i]) continue;
        // The hints are mutable, so they can be written back through the const pointer taken in
        // Add.
        image.nameId = m_Records[i].nameId;
        image.pos = m_Records[i].pos;
    }
}

// ---------------------------------------------------------------- life bars

uint32_t KNpcLifeBarSetting::NextSerial() {
    static uint32_t s_Serials = 0;
    return ++s_Serials ? s_Serials : ++s_Serials;
}

// Starts from a fresh setting, which also takes a new serial, so a reload that finds no file still
// tells users of the old names that they are out of date.
int KNpcLifeBarSetting::Load() {
    *this = KNpcLifeBarSetting{};
    KHeldIni ini(g_OpenIniFile(LIFE_BAR_FILE));
    if (!ini) return 0;
    ini->GetString("Symbol", "NumberImage", "", digitImage, sizeof digitImage);
    ini->GetString("Symbol", "ExceedImage", "", exceedImage, sizeof exceedImage);
    for (int i = 0; i < 2; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "NpcLifeBar_%d", i);
        ini->GetString(section, "BkgndImage", "", bars[i].frameImage, sizeof bars[i].frameImage);
        ini->GetString(section, "LifeBarImage", "", bars[i].barImage, sizeof bars[i].barImage);
        ini->GetInteger2(section, "LifeBarPos", &bars[i].x, &bars[i].y);
    }
    loaded = true;
    return 1;
}

// ---------------------------------------------------------------- settings

void KNpcInfoDraw::Clear() {
    for (auto& b : m_Bubble) b = KNpcInfoImage{};
    for (auto& m : m_Markers) m = KNpcInfoImage{};
    for (auto& size : m_Chars)
        for (auto& c : size) c = KNpcInfoImage{};
    for (auto& f : m_FlyTypes) f = KFlyType{};
}

// Clears first and then reads in a fixed order: markers, character images, fly types, bubble
// pieces. A failing table ends the load there, so the bubble keeps its cleared, undrawable pieces
// while the markers remain.
int KNpcInfoDraw::Load() {
    Clear();
    KHeldIni ini(g_OpenIniFile(INFO_FILE));
    if (!ini) return 0;
    char name[128];
    for (int i = 0; i < 2; ++i) {
        const char key[2] = {char('0' + i), 0};
        ini->GetString("Actions", key, "", name, sizeof name);
        m_Markers[i].Load(name);
    }
    {
        KHeldTab t(g_OpenTabFile(CHAR_IMAGE_FILE));
        if (!t || !LoadCharImages(t.Get())) return 0;
    }
    {
        KHeldTab t(g_OpenTabFile(FLY_TYPE_FILE));
        if (!t || !LoadFlyTypes(t.Get())) return 0;
    }
    // The order must match the BUBBLE_ enum, because the position in this list is the index into
    // m_Bubble.
    static const char* const kPieces[9] = {"ImageLT",     "ImageRT",   "ImageLB",    "ImageRB",  "ImageTop",
                                           "ImageBottom", "ImageLeft", "ImageRight", "ImageTail"};
    for (int i = 0; i < 9; ++i) {
        ini->GetString("ChatImage", kPieces[i], "", name, sizeof name);
        m_Bubble[i].Load(name);
    }
    return 1;
}

int KNpcInfoDraw::LoadCharImages(ITabFile* t) {
    char name[128];
    // Rows are read from the last up to row 2, so when a character appears twice the upper row is
    // loaded last and wins. A bad cell stops the reading, with the rows below it already loaded.
    for (int row = t->GetHeight(); row >= 2; --row) {
        char cell[8] = {};
        t->GetString(row, "Char", "", cell, sizeof cell, 1);
        const auto code = static_cast<unsigned char>(cell[0]);
        if (code < 1 || code > 127 || cell[1] != 0) return 0;
        for (int size = 1; size <= 3; ++size) {
            char column[16];
            std::snprintf(column, sizeof column, "Image_Size%d", size);
            t->GetString(row, column, "", name, sizeof name, 1);
            m_Chars[size - 1][code].Load(name);
        }
    }
    return 1;
}

int KNpcInfoDraw::LoadFlyTypes(ITabFile* t) {
    for (int row = t->GetHeight(); row >= 2; --row) {
        const int id = TabInt(t, row, "FlyTypeId");
        if (id < 1 || id > FLY_TYPES) continue;
        KFlyType& f = m_FlyTypes[id - 1];
        // Resetting the entry lets an upper row with the same id replace a lower one completely,
        // and leaves gap at 0.
        f = KFlyType{};
        f.startHeight = TabInt(t, row, "StartHeightPercent");
        f.group = TabInt(t, row, "Group");
        f.interval = TabInt(t, row, "MinDTime");
        f.largestDelay = TabInt(t, row, "MaxDTime");
        f.flyTime = TabInt(t, row, "FlyTime");
        f.flyHeight = TabInt(t, row, "FlyHeight");
        f.flashTime = TabInt(t, row, "FlashTime");
        f.size = TabInt(t, row, "Size");
        f.colour = TabInt(t, row, "Color");
        t->GetString(row, "CharFormat", "", f.format, sizeof f.format, 1);
        // A format that is not one integer conversion shows the number.
        if (!g_IsIntegerFormat(f.format)) CopyName(f.format, sizeof f.format, "%d");
    }
    return 1;
}

const KNpcInfoImage* KNpcInfoDraw::GetCharImages(int size) const {
    return size >= 1 && size <= 3 ? m_Chars[size - 1] : nullptr;
}

const KFlyType* KNpcInfoDraw::GetFlyType(int id) const {
    return id >= 1 && id <= FLY_TYPES ? &m_FlyTypes[id - 1] : nullptr;
}

void KNpcInfoDraw::DrawMarker(int index, int x, int y, int z) const {
    if (index == 0 || index == 1) m_Markers[index].Draw(x, y, z, 0, 255);
}

// Works out the four corner positions, then fills the edges with one image per step. For x 200, y
// 50, w 100, h 30, a corner 8 high and a tail 20 wide: r is 300, t 240, y0 34 and y1 110.
void KNpcInfoDraw::DrawBubbleFrame(int x, int y, int z, int w, int h, bool withTail) const {
    const KNpcInfoImage& lt = m_Bubble[BUBBLE_LT];
    const KNpcInfoImage& tail = m_Bubble[BUBBLE_TAIL];
    // Widening the box here keeps t at least 6 pixels right of x, so the tail stays between the
    // bottom corners.
    w = BubbleFrameWidth(w);
    h = std::max(h, 0);
    const int a = x - lt.Width();
    const int r = x + w;
    const int t = x + w / 2 - tail.Width() / 2;
    const int y0 = y - 2 * lt.Height();
    const int y1 = y + 2 * h;
    KNpcInfoBatch batch;
    if (withTail) batch.Add(tail, t, y1, z, 0, 255);
    batch.Add(lt, a, y0, z, 0, 255);
    batch.Add(m_Bubble[BUBBLE_RT], r, y0, z, 0, 255);
    batch.Add(m_Bubble[BUBBLE_LB], a, y1, z, 0, 255);
    batch.Add(m_Bubble[BUBBLE_RB], r, y1, z, 0, 255);
    if (m_Bubble[BUBBLE_TOP].IsValid())
        for (int px = x; px < r; ++px) batch.Add(m_Bubble[BUBBLE_TOP], px, y0, z, 0, 255);
    if (m_Bubble[BUBBLE_BOTTOM].IsValid()) {
        // The bottom edge leaves out the tail's span: in the example it covers 200 to 239 and 260
        // to 299. Without a tail the gap is 0 and both runs meet at t.
        const int gap = withTail ? tail.Width() : 0;
        for (int px = x; px < t; ++px) batch.Add(m_Bubble[BUBBLE_BOTTOM], px, y1, z, 0, 255);
        for (int px = t + gap; px < r; ++px) batch.Add(m_Bubble[BUBBLE_BOTTOM], px, y1, z, 0, 255);
    }
    // The side edges start at the box's top, y, and step by 2 because one screen pixel is 2 units
    // of y; a height of 30 gives 30 pieces.
    for (int py = y0 + 2 * lt.Height(); py < y1; py += 2) {
        batch.Add(m_Bubble[BUBBLE_LEFT], a, py, z, 0, 255);
        batch.Add(m_Bubble[BUBBLE_RIGHT], r, py, z, 0, 255);
    }
}

// ---------------------------------------------------------------- flying texts

int KNpcInfoDraw::KFlyChar::Init(int flyKind, int value) {
    const KFlyType* type = g_NpcInfoDraw.GetFlyType(flyKind);
    if (!type) return 0;
    // The size comes from the settings file: its flash images (one size up)
    // are asked for only once the size itself is known to be in range.
    const KNpcInfoImage* normal = g_NpcInfoDraw.GetCharImages(type->size);
    if (!normal) return 0;
    // Asking for the next size up means only sizes 1 and 2 can start a text; size 3 has no flash
    // images and returns 0.
    const KNpcInfoImage* flash = g_NpcInfoDraw.GetCharImages(type->size + 1);
    if (!flash) return 0;
    kind = flyKind;
    // The format was checked to hold one integer conversion when it was read.
    const char* format = g_IsIntegerFormat(type->format) ? type->format : "%d";
    std::snprintf(text, sizeof text, format, value);
    // Both widths are summed now so that Draw can centre either size without measuring. With no
    // gap, "125" in digits 10 wide, 14 when flashing, gives 30 and 42. Bytes from 128 up have no
    // image and are skipped, here and in Draw.
    flashWidth = width = 0;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= CHAR_CODES) continue;
        flashWidth += type->gap + flash[c].Width();
        width += type->gap + normal[c].Width();
    }
    return 1;
}

int KNpcInfoDraw::KFlyChar::Draw(int x, int y, int z, int headHeight, uint32_t now, KNpcInfoBatch& batch) const {
    const KFlyType* type = g_NpcInfoDraw.GetFlyType(kind);
    if (!type) return 0;
    // The signed difference survives the clock's wrap: start 0xFFFFFFFB and now 5 give 10. A start
    // still ahead gives a negative age, and the text waits undrawn.
    const int64_t e = int64_t(int32_t(now - start));
    if (e < 0) return 1;
    const int64_t life = int64_t(type->flashTime) + type->flyTime;
    if (e >= life) return 0;
    // The larger images show only in the second half of the flash time: for 200 ms, at ages 101 to
    // 199.
    const bool flashing = type->flashTime / 2 < e && e < type->flashTime;
    const KNpcInfoImage* images = g_NpcInfoDraw.GetCharImages(flashing ? type->size + 1 : type->size);
    if (!images) return 0;
    // The rise is linear over flash and flight together: flyHeight 80 over a life of 1000 ms is 40
    // at age 500. The 64-bit product keeps the multiplication from overflowing.
    const int rise = life > 0 ? int(int64_t(type->flyHeight) * e / life) : 0;
    int px = x - (flashing ? flashWidth : width) / 2;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= CHAR_CODES) continue;
        const KNpcInfoImage& img = images[c];
        batch.Add(img, px, y, z + rise + headHeight * type->startHeight / 100 + img.Height() / 2, type->colour, 255);
        px += type->gap + img.Width();
    }
    return 1;
}

// ---------------------------------------------------------------- dates

namespace {
// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at its end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 584388 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
}  // namespace

int g_DateToTicks(int mode, int value, int64_t nowSeconds) {
    if (mode == 0) return 0;
    if (mode == 1) return value;
    if (mode != 2) return -1;
    const int64_t v = value;
    // Two decimal digits are peeled off per field: 2103051430 is 2021-03-05 14:30.
    const int minute = int(v % 100), hour = int(v / 100 % 100), day = int(v / 10000 % 100);
    const int month = int(v / 1000000 % 100);
    const int year = 2000 + int(v / 100000000);
    // Days are checked only against 31, so 31 February counts on into March. A month or day of 0
    // passes and is taken as 1 below.
    if (value < 0 || month > 12 || day > 31 || hour > 23 || minute > 59) return -1;
    const int64_t when = DaysFromCivil(year, month < 1 ? 1 : month, day < 1 ? 1 : day) * 86400 + hour * 3600 +
                         minute * 60;
    if (when <= nowSeconds) return 0;
    // A second is 18 ticks, so a minute left gives 1080. The product is 64-bit and capped at
    // INT32_MAX; a moment already reached returned 0 above.
    const int64_t ticks = (when - nowSeconds) * 18;
    return ticks > INT32_MAX ? INT32_MAX : int(ticks);
}
