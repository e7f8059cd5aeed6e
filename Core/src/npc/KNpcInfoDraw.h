// What is drawn above a character apart from its sprite: the life-bar
// images and level digits, the flying numbers and texts with their
// character images and flight kinds, the chat bubble's frame and the two
// name markers.  Read at start-up, read only afterwards; main thread only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "represent/iRepresentShell.h"

class ITabFile;

// An image ready to draw with its info; an image whose info cannot be read
// keeps an empty name and is never drawn.
struct KNpcInfoImage {
    KDrawImage image{};
    KImageInfo info{};
    // The image store's look-up hints (name id, position) from the last
    // drawing, handed to the next one so that it skips the name's hashing.
    mutable uint32_t nameId = 0;
    mutable int16_t pos = -1;
    // Another number at every Load (0: never loaded), so that a batch sees
    // whether the image was loaded anew after its record was made.
    uint32_t serial = 0;

    // 1 when the image's info was read.
    int Load(const char* name);
    // Draws one record (kind images); 0 without a name.
    int Draw(int x, int y, int z, int frame, int alpha) const;
    bool IsValid() const { return image.name[0] != 0; }
    int Width() const { return IsValid() ? info.width : 0; }
    int Height() const { return IsValid() ? info.height : 0; }
};

// Information images drawn in one call to the shell, in the order they were
// added: the shell takes its image store once for the call, where a call per
// image takes it again and again (a life bar with its level is up to five
// images, every character on every frame).  Each image keeps the store's
// look-up hints its record came back with.  What is added is drawn when the
// batch is full, on Flush and at the end of the batch's life.
class KNpcInfoBatch {
public:
    static constexpr int kRecords = 32;

    KNpcInfoBatch() = default;
    KNpcInfoBatch(const KNpcInfoBatch&) = delete;
    KNpcInfoBatch& operator=(const KNpcInfoBatch&) = delete;
    ~KNpcInfoBatch() { Flush(); }

    // One record of the image, as KNpcInfoImage::Draw draws it; 0 without
    // a name.
    int Add(const KNpcInfoImage& image, int x, int y, int z, int frame, int alpha);
    void Flush();

private:
    KDrawImage m_Records[kRecords];  // the first m_nCount are filled
    const KNpcInfoImage* m_Images[kRecords];
    uint32_t m_Serials[kRecords];  // each image's serial when its record was made
    int m_nCount = 0;
};

// The life-bar images of "\Ui\npcbobo.ini": digits, the strong-enemy mark
// and two bar configurations (0 normal, 1 elite).
struct KNpcLifeBarSetting {
    char digitImage[80] = {};
    char exceedImage[80] = {};
    struct Bar {
        char frameImage[80] = {};
        char barImage[80] = {};
        int32_t x = 0, y = 0;
    } bars[2];
    bool loaded = false;
    // Another number for every setting made or loaded: the names change
    // only then, so an image read for a name is known to be still the one
    // named while the serial stays.
    uint32_t serial = NextSerial();

    // 0 when the file is missing; missing keys leave empty names and 0.
    int Load();
    static uint32_t NextSerial();
};

// One flight kind of the flying texts.
struct KFlyType {
    int32_t startHeight = 0;   // percent of the head height
    int32_t group = 0;
    int32_t interval = 0;      // ms between two starts of one kind
    int32_t largestDelay = 0;  // ms a start may be pushed ahead
    int32_t flyTime = 0;
    int32_t flyHeight = 0;
    int32_t flashTime = 0;
    int32_t gap = 0;           // not read: 0
    int32_t size = 0;          // character image size 1..3 (flash: + 1)
    int32_t colour = 0;        // frame of the character images
    char format[8] = {};       // one integer conversion, e.g. "%d"
};

// Whether a value format from the settings holds exactly one integer
// conversion (flags, width and precision allowed) besides plain text and
// "%%"; only such formats are ever handed to the formatter.
bool g_IsIntegerFormat(const char* format);

class KNpcInfoDraw {
public:
    static constexpr int FLY_TYPES = 7;
    static constexpr int CHAR_CODES = 128;

    // One flying text over a character.
    struct KFlyChar {
        uint32_t start = 0;  // ms
        int32_t flashWidth = 0;
        int32_t width = 0;
        char text[16] = {};
        int32_t kind = 0;

        // 0 for a kind outside 1..7 or whose images of its size or the
        // next are missing.
        int Init(int kind, int value);
        // 1 while the text is waiting or showing, 0 once it has ended; its
        // character images go into the batch.
        int Draw(int x, int y, int z, int headHeight, uint32_t now, KNpcInfoBatch& batch) const;
        int Draw(int x, int y, int z, int headHeight, uint32_t now) const {
            KNpcInfoBatch batch;
            return Draw(x, y, z, headHeight, now, batch);
        }
    };

    // Reads NpcBoBo.ini (the selection images are the resource list's),
    // charimage.txt and flytype.txt; 0 when one is missing or a character
    // row is not one byte 1..127 (what was read so far stays).
    int Load();
    void Clear();
    // The two tables' readers: 0 for a character cell that is not one byte
    // 1..127; rows of fly kinds outside 1..7 are skipped.
    int LoadCharImages(ITabFile* table);
    int LoadFlyTypes(ITabFile* table);
    // The 128 character images of a size 1..3; null otherwise.
    const KNpcInfoImage* GetCharImages(int size) const;
    const KFlyType* GetFlyType(int id) const;
    void DrawMarker(int index, int x, int y, int z) const;
    // The frame round a bubble's box whose top-left corner is (x, y, z) and
    // which is width x height pixels on the screen (a pixel of the screen's
    // height is 2 of the ground's y): the corners outside the box's corners,
    // the edges along it, the tail under the middle of its bottom edge (or,
    // without it, the bottom edge along the whole box: a bubble under its
    // speaker has nothing below to point at).
    void DrawBubbleFrame(int x, int y, int z, int width, int height, bool tail = true) const;
    // The width the frame gives a box of the given width: never narrower
    // than the tail with some room beside it.
    int BubbleFrameWidth(int width) const { return std::max(width, m_Bubble[BUBBLE_TAIL].Width() + 12); }

    enum { BUBBLE_LT, BUBBLE_RT, BUBBLE_LB, BUBBLE_RB, BUBBLE_TOP, BUBBLE_BOTTOM, BUBBLE_LEFT, BUBBLE_RIGHT, BUBBLE_TAIL };
    KNpcInfoImage m_Bubble[9];
    KNpcInfoImage m_Markers[2];
    KNpcInfoImage m_Chars[3][CHAR_CODES];
    KFlyType m_FlyTypes[FLY_TYPES];
};

extern KNpcInfoDraw g_NpcInfoDraw;

// The part of the screen where what is drawn over the world can be read,
// as the game program hands it before it paints the scene: `rects` holds
// the world view's rectangle and then `count` rectangles that the
// interface's windows cover over it (each left, top, right, bottom, in
// screen pixels; at most 64 are kept).  Names, life bars, ground labels and
// chat bubbles that would stand off the view or under a window are moved
// where they can be read (KNpcOverheadPlace.h).  A null `rects` forgets the
// view: they then only keep clear of one another.
void g_SetOverheadScreen(const int32_t* rects, int count);
// After the names pass of a frame: the names and life bars, ground labels
// and bubbles it noted, each placed where it can be read and drawn there.
// Forgets them.
void g_DrawOverheads();
// Loaded with the NPC set.
extern KNpcLifeBarSetting g_NpcLifeBar;

// The remaining life in ticks of a state given as mode 0 (0), 1 (the value)
// or 2 (a date-time yymmddhhmm, year 2000 + yy, against the server's present
// moment `nowSeconds` given as local time); -1 for another mode or a bad date.
int g_DateToTicks(int mode, int value, int64_t nowSeconds);
