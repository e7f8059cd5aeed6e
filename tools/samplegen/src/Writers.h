// The writers of the generated files: sprites, glyph fonts and region files,
// each as the bytes of the file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Recipe.h"

namespace sg {

// A sprite of the spec's style; a label (spec.text) is drawn with the
// TrueType face at `facePath` (empty on failure when it cannot be opened).
std::vector<uint8_t> MakeSprite(const SpriteSpec& spec, const std::string& facePath = {});
// A 256-glyph font whose glyph for byte b shows the TCVN3 character b, drawn
// from the TrueType face at `facePath`.  Empty on failure (`error` says why).
std::vector<uint8_t> MakeFont(const FontSpec& spec, const std::string& facePath, std::string& error);
// A region file with a free obstacle grid, no client-side characters or
// objects, and every ground cell (32 x 64 units) covered with frame
// (x + y) % frames of the tile sprite when one is named.
// A path map: the four region bounds, then the cells column by column.
std::vector<uint8_t> MakePathMap(const PathMapSpec& spec);
std::vector<uint8_t> MakeRegion(const std::string& groundSprite = {}, int groundFrames = 1);

// A map's small picture (a baseline JPEG, colour not subsampled so the
// marks keep their colours): the recipe's regions of spec.mapFolder from the
// left-top one, 32 x 32 pixels each, in the colour of the region's ground
// tile sprite (grey without one, black where the map has no region), with
// the spec's marks.  Empty on failure (`error` says why: no region, a mark
// off the picture).
std::vector<uint8_t> MakeMiniMap(const MiniMapSpec& spec, const Recipe& recipe, std::string& error);

// A cursor file (icon directory, one 32 x 32 frame of 32-bit colour with
// alpha and its mask): an arrow with a dark outline, hot spot (0, 0).
std::vector<uint8_t> MakeCursor(const CursorSpec& spec);
// A WAVE tone, fading out.
std::vector<uint8_t> MakeSound(const SoundSpec& spec);
// A piece of music as a 16-bit PCM WAVE file of the spec's rate and
// channels (the melody a little to the left, its lower octave to the right
// in stereo), fading out over its last 0.4 s.
std::vector<uint8_t> MakeMusicWave(const MusicSpec& spec);

// A package file holding the files stored plainly (game names with their
// leading backslash, e.g. "\\script\\x.lua"): "PACK", the count, the
// index's and the data's offsets, then the data and the index sorted by the
// names' ids, as the engine's package reader finds them.
std::vector<uint8_t> MakePackage(const std::vector<std::pair<std::string, std::string>>& files);

// UTF-8 text to the game's TCVN3 bytes; line ends become CR LF and other
// control bytes (tabs) are kept.
std::string TextToGame(const std::string& utf8);

}  // namespace sg
