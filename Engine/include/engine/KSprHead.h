// The records of a sprite file, and the reading of sprite headers and frames
// from packages or loose files.
//
// A sprite file: SPRHEAD (32 bytes), the palette (colours x KPAL24), the
// frame table (frames x SPROFFS), then the frames back to back.  Each frame
// is an SPRFRAME header followed by its rows of runs.
#pragma once

#include <cstdint>

struct SPRHEAD {
    uint8_t Comment[4];  // "SPR" and a zero byte
    uint16_t Width;
    uint16_t Height;
    uint16_t CenterX;
    uint16_t CenterY;
    uint16_t Frames;
    uint16_t Colors;
    uint16_t Directions;
    uint16_t Interval;
    // In the headers handed out by SprGetHeader the 16 bits at offset 20 hold
    // the package number (0xFFFF for a loose file) and the 32 bits at offset
    // 24 the element's index in its package.
    uint16_t Reserved[6];
};
static_assert(sizeof(SPRHEAD) == 32);

struct SPROFFS {
    uint32_t Offset;  // from the end of the frame table
    uint32_t Length;
};
static_assert(sizeof(SPROFFS) == 8);

struct SPRFRAME {
    uint16_t Width;
    uint16_t Height;
    uint16_t OffsetX;
    uint16_t OffsetY;
    // followed by the runs
};
static_assert(sizeof(SPRFRAME) == 8);

struct KPAL24 {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};
static_assert(sizeof(KPAL24) == 3);

// The header of a sprite by name (a loose file first, then the packages), or
// null.  For a sprite read whole the result is the whole file image and
// *offsets points at its frame table; for a sprite stored frame by frame in
// a package *offsets stays null and frames come from SprGetFrame.  Every
// frame table handed out has been checked against the data it indexes.
SPRHEAD* SprGetHeader(const char* name, SPROFFS** offsets);
// Frame n of a sprite stored frame by frame in a package (a new block), or
// null (also for sprites read whole: use their frame table).
SPRFRAME* SprGetFrame(SPRHEAD* header, int n);
void SprReleaseHeader(SPRHEAD* header);
void SprReleaseFrame(SPRFRAME* frame);

// Package number (-1 for a loose file) and element index kept in a header.
int SprHeaderPakIndex(const SPRHEAD* header);
int SprHeaderElemIndex(const SPRHEAD* header);
