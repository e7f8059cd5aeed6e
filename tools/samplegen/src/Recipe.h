// The recipe of the generated part of the sample game folder: sprites drawn
// from simple shapes, glyph fonts rendered from a system font, and map region
// files.  One statement a line, '#' starts a comment:
//   sprite PATH WIDTH HEIGHT STYLE R G B [frames=N] [centre=X,Y] [place=X,Y]
//          [text=WORDS] [label=X,Y,WORDS]... [well=X,Y,W,H]...
//       STYLE: fill, frame, button (3 frames: up, pressed, hover), bar,
//       panel (filled with a light frame), figure (a standing character,
//       one frame per direction), tile (a ground tile with a speckle),
//       item (an object's picture: a shaded solid body with cut corners,
//       see-through around it), gate (two posts under a beam, see-through
//       between them), halo (a flat ring rising from the feet over the
//       frames), burst (a ring growing from the middle over the frames),
//       face (a round face whose mouth opens on every other frame),
//       portrait (head and shoulders on a panel; frames after the first
//       with a light edge)
//       text: a label centred on every frame; label: one written from the
//       point X,Y (its line's top left); well: a dark sunken box (the
//       background of an edit drawn into a window's picture).  In WORDS '_'
//       joins words and "__" is an underscore.
//   font PATH SIZE
//   cursor PATH R G B   (a 32 x 32 arrow cursor file, hot spot at its tip)
//   region MAPFOLDER RX RY [ground=SPRITE]   (SPRITE covers the ground)
//   pathmap PATH MINRX MINRY MAXRX MAXRY [wall=X0,Y0,X1,Y1]
//       a path map over those regions, every cell walkable but the cells of
//       the wall rectangle (grid cells, inclusive)
//   sound PATH MS HZ    a WAVE sound: a tone of HZ for MS milliseconds, 16-bit
//       mono PCM at 22050 Hz, fading out
//   music PATH MS RATE CHANNELS TEMPO VOICE NOTES
//       a piece of music of MS milliseconds: the tune NOTES played again and
//       again, at RATE (22050 or 44100) Hz with 1 or 2 channels, TEMPO steps
//       a minute, each note in VOICE (sine or square) over the same note an
//       octave lower.  NOTES: comma-separated notes, each a letter A-G, an
//       optional '#' or 'b' and an octave 1-7 (A4 is 440 Hz), or '-' for a
//       rest, with ":N" for N steps (1-16; one without).  The program writes
//       the piece as a WAVE file for the build to encode as MPEG audio (the
//       file of PATH); see main.cpp.
//   minimap MAPFOLDER [ring=X,Y,R,G,B]... [gate=X,Y,R,G,B]...
//       the map's small picture MAPFOLDER24.jpg, as the little map reads it:
//       one pixel for 16 x 32 map units over the recipe's regions of that
//       folder, from the left-top one; each region in its ground tile's
//       colour; a ring round the map point X,Y (a character's place: its
//       dot fills the ring) and a block over a gate's reach
// Paths are game paths (backslashes) below the output folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sg {

struct SpriteSpec {
    std::string path;
    int width = 0, height = 0;
    std::string style;
    uint8_t r = 0, g = 0, b = 0;
    int frames = 1;
    int centreX = 0, centreY = 0;
    // Where the frames sit in the sprite's canvas (the canvas grows to hold
    // them): character sprites are drawn from a point up and left of the feet.
    int placeX = 0, placeY = 0;
    // A label written across every frame (UTF-8), as the game's own button
    // pictures carry their text.
    std::string text;
    // Labels written across one frame each, in frame order (a picture whose
    // frames show different things); frames past the list show `text`.  A
    // text of the tick alone ("\u2713") is drawn as a bold tick across the
    // frame (a ticked check box).
    std::vector<std::string> frameTexts;
    // Labels written from a point, and dark sunken boxes, on every frame.
    struct Label {
        int x = 0, y = 0;
        std::string text;
    };
    struct Well {
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::vector<Label> labels;
    std::vector<Well> wells;
};

struct CursorSpec {
    std::string path;
    uint8_t r = 255, g = 255, b = 255;
};

struct FontSpec {
    std::string path;
    int size = 12;
};

struct RegionSpec {
    std::string mapFolder;
    int rx = 0, ry = 0;
    std::string ground;  // tile sprite of every ground cell, or empty
};

struct PathMapSpec {
    std::string path;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool wall = false;
    int wallX0 = 0, wallY0 = 0, wallX1 = 0, wallY1 = 0;
};

struct SoundSpec {
    std::string path;
    int ms = 0, hz = 0;
};

struct MusicSpec {
    std::string path;
    int ms = 0;
    int rate = 22050;
    int channels = 1;
    int tempo = 120;  // steps a minute
    bool square = false;
    struct Note {
        int key = -1;  // semitones from C0 (A4 = 57); -1 for a rest
        int steps = 1;
    };
    std::vector<Note> notes;
};

struct MiniMapSpec {
    std::string mapFolder;
    struct Mark {
        int x = 0, y = 0;  // map units
        uint8_t r = 0, g = 0, b = 0;
        bool gate = false;
    };
    std::vector<Mark> marks;
};

struct Recipe {
    std::vector<SpriteSpec> sprites;
    std::vector<FontSpec> fonts;
    std::vector<CursorSpec> cursors;
    std::vector<RegionSpec> regions;
    std::vector<PathMapSpec> pathMaps;
    std::vector<SoundSpec> sounds;
    std::vector<MusicSpec> music;
    std::vector<MiniMapSpec> miniMaps;
};

bool ParseRecipe(std::string_view text, Recipe& out, std::string& error);

}  // namespace sg
