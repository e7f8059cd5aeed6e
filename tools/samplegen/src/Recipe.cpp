/*
 * Turns recipe text into the spec lists of a Recipe. ParseRecipe cuts the text into lines and
 * Words splits each into words; the first word picks a branch that checks the rest with GamePath,
 * Int, LabelWords and Notes, fills one spec and appends it to the list of its kind. The first bad
 * statement ends the parse with a message carrying its line number. The code in Writers.cpp leans
 * on several ranges enforced here, for instance when it divides by the tempo without a test.
 */
#include "Recipe.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>

#include "platform/ByteReader.h"

namespace sg {

namespace {

constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxItems = 10000;

// '\r' counts as a separator, so lines ending in "\r\n" parse like plain ones. Since '#' opens a
// comment at the start of a word but not inside it, a tune such as "C4,D#4:2" stays whole.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '#' && cur.empty()) break;  // a comment starts a word; inside one '#' is a character
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!cur.empty()) out.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Reads a whole decimal number within lo..hi, both included; v is written on success alone. strtol
// stops quietly at the first odd character, so "12x" is caught by *end, and an empty string, which
// would read as 0, by its own test.
bool Int(const std::string& s, int lo, int hi, int& v) {
    // strtol reports overflow through errno but does not reset it on success, so an old error
    // would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || errno || !end || *end || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

// Label words: '_' joins words, "__" is an underscore.
std::string LabelWords(const std::string& v) {
    std::string out;
    for (size_t k = 0; k < v.size(); ++k) {
        // Pairs are taken from the left: "a_b__c" becomes "a b_c", and "___" an underscore
        // followed by a space.
        const bool pair = v[k] == '_' && k + 1 < v.size() && v[k + 1] == '_';
        out.push_back(v[k] == '_' && !pair ? ' ' : v[k]);
        if (pair) ++k;
    }
    return out;
}

// Needs a leading backslash and at least one more character, 200 bytes at most. ".." is refused
// anywhere, even within a name such as \a..b, because paths are meant to stay below the output
// folder.
bool GamePath(const std::string& p) {
    if (p.size() < 2 || p[0] != '\\' || p.size() > 200) return false;
    return p.find("..") == std::string::npos && p.find('/') == std::string::npos;
}

// A tune: "C4,D#4:2,-,Bb3:4" (see Recipe.h).
bool Notes(const std::string& v, std::vector<MusicSpec::Note>& out) {
    out.clear();
    size_t at = 0;
    // The <= lets an empty last word through to the checks, so "C4," and an empty tune are
    // refused. After the last word, at is size + 1 and the loop ends.
    while (at <= v.size()) {
        const size_t comma = std::min(v.find(',', at), v.size());
        std::string word = v.substr(at, comma - at);
        at = comma + 1;
        MusicSpec::Note n;
        const size_t colon = word.find(':');
        if (colon != std::string::npos) {
            if (!Int(word.substr(colon + 1), 1, 16, n.steps)) return false;
            word.resize(colon);
        }
        // A rest skips this block and keeps the default key of -1, though it may still carry a
        // step count.
        if (word != "-") {
            // Semitones above C, indexed from 'A'; the octave number changes at C, so A and B hold
            // the highest values.
            static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
            if (word.size() < 2 || word.size() > 3 || word[0] < 'A' || word[0] > 'G') return false;
            int key = kLetter[word[0] - 'A'];
            if (word.size() == 3) {
                if (word[1] == '#') ++key;
                else if (word[1] == 'b') --key;
                else return false;
            }
            const char octave = word.back();
            if (octave < '1' || octave > '7') return false;
            // A4 gives 9 + 48 = 57 and Bb3 gives 11 - 1 + 36 = 46. The lowest note, Cb1, is 11, so
            // no note can collide with the -1 of a rest.
            n.key = key + 12 * (octave - '0');
        }
        out.push_back(n);
        if (out.size() > 256) return false;
    }
    return !out.empty();
}

}  // namespace

// Works on a local Recipe, so on failure out keeps its former contents; error is written on
// failure alone.
bool ParseRecipe(std::string_view text, Recipe& out, std::string& error) {
    Recipe r;
    plat::ByteReader rd(text);
    int lineNo = 0;
    size_t items = 0;
    while (!rd.atEnd()) {
        ++lineNo;
        const size_t start = rd.pos();
        while (rd.has(1) && text[rd.pos()] != '\n') rd.skip(1);
        const std::string_view line = text.substr(start, rd.pos() - start);
        // The last line may lack its '\n', in which case there is nothing left to skip.
        if (rd.has(1)) rd.skip(1);
        // Returns false so that a branch can set the message and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (line.size() > kMaxLine) return fail("line too long");
        const auto w = Words(line);
        // Blank and comment lines count towards lineNo but not towards kMaxItems.
        if (w.empty()) continue;
        if (++items > kMaxItems) return fail("too many statements");
        if (w[0] == "sprite") {
            SpriteSpec s;
            int cr = 0, cg = 0, cb = 0;
            // The size test must come first: || stops at the first true term, so the indexing
            // after it is reached only with enough words.
            if (w.size() < 8 || !GamePath(w[1]) || !Int(w[2], 1, 2048, s.width) || !Int(w[3], 1, 2048, s.height) ||
                !Int(w[5], 0, 255, cr) || !Int(w[6], 0, 255, cg) || !Int(w[7], 0, 255, cb))
                return fail("sprite PATH WIDTH HEIGHT STYLE R G B [frames=N] [centre=X,Y] [place=X,Y] [text=WORDS] "
                            "[frametext=WORDS]... [label=X,Y,WORDS] [well=X,Y,W,H]");
            s.path = w[1];
            s.style = w[4];
            // Keep this list in step with DrawFrame in Writers.cpp, where a style without a branch
            // leaves the frame cleared.
            if (s.style != "fill" && s.style != "frame" && s.style != "button" && s.style != "bar" &&
                s.style != "panel" && s.style != "figure" && s.style != "tile" && s.style != "item" &&
                s.style != "gate" && s.style != "halo" && s.style != "burst" && s.style != "face" &&
                s.style != "portrait")
                return fail("unknown sprite style '" + s.style + "'");
            s.r = static_cast<uint8_t>(cr);
            s.g = static_cast<uint8_t>(cg);
            s.b = static_cast<uint8_t>(cb);
            // Set before the options are read, so that an explicit frames= overrides it.
            s.frames = s.style == "button" ? 3 : 1;
            // Options come in any order. A repeated frames=, centre=, place= or text= replaces the
            // earlier one, while frametext=, label= and well= add to their lists.
            for (size_t i = 8; i < w.size(); ++i) {
                if (w[i].rfind("frames=", 0) == 0) {
                    if (!Int(w[i].substr(7), 1, 64, s.frames)) return fail("bad frames");
                } else if (w[i].rfind("centre=", 0) == 0) {
                    const std::string v = w[i].substr(7);
                    const size_t comma = v.find(',');
                    if (comma == std::string::npos || !Int(v.substr(0, comma), -2048, 2048, s.centreX) ||
                        !Int(v.substr(comma + 1), -2048, 2048, s.centreY))
                        return fail("bad centre");
                } else if (w[i].rfind("place=", 0) == 0) {
                    const std::string v = w[i].substr(6);
                    const size_t comma = v.find(',');
                    // MakeSprite adds the place to 16-bit fields; the largest canvas side is 2048
                    // + 1024 = 3072, which fits.
                    if (comma == std::string::npos || !Int(v.substr(0, comma), 0, 1024, s.placeX) ||
                        !Int(v.substr(comma + 1), 0, 1024, s.placeY))
                        return fail("bad place");
                } else if (w[i].rfind("text=", 0) == 0) {
                    s.text = LabelWords(w[i].substr(5));
                    if (s.text.empty()) return fail("empty text");
                } else if (w[i].rfind("frametext=", 0) == 0) {
                    s.frameTexts.push_back(LabelWords(w[i].substr(10)));
                    if (s.frameTexts.back().empty()) return fail("empty frametext");
                } else if (w[i].rfind("label=", 0) == 0) {
                    // X,Y,WORDS
                    const std::string v = w[i].substr(6);
                    // Without a first comma c2 is npos as well, so testing c2 alone covers both.
                    const size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
                    SpriteSpec::Label l;
                    if (c2 == std::string::npos || !Int(v.substr(0, c1), 0, 2048, l.x) ||
                        !Int(v.substr(c1 + 1, c2 - c1 - 1), 0, 2048, l.y))
                        return fail("bad label");
                    // Everything after the second comma is text, further commas included:
                    // "label=4,6,a,b" writes "a,b".
                    l.text = LabelWords(v.substr(c2 + 1));
                    if (l.text.empty()) return fail("empty label");
                    s.labels.push_back(std::move(l));
                } else if (w[i].rfind("well=", 0) == 0) {
                    SpriteSpec::Well b;
                    int* parts[4] = {&b.x, &b.y, &b.w, &b.h};
                    std::string v = w[i].substr(5);
                    for (int k = 0; k < 4; ++k) {
                        // The first three numbers must end at a comma and the fourth takes all
                        // that is left, so a fifth number leaves a comma in it and Int refuses it.
                        const size_t comma = k < 3 ? v.find(',') : v.size();
                        if (comma == std::string::npos || !Int(v.substr(0, comma), 0, 2048, *parts[k]))
                            return fail("bad well");
                        v = comma < v.size() ? v.substr(comma + 1) : std::string();
                    }
                    s.wells.push_back(b);
                } else {
                    return fail("unknown option '" + w[i] + "'");
                }
            }
            r.sprites.push_back(std::move(s));
        } else if (w[0] == "font") {
            FontSpec f;
            if (w.size() != 3 || !GamePath(w[1]) || !Int(w[2], 8, 32, f.size)) return fail("font PATH SIZE");
            f.path = w[1];
            r.fonts.push_back(std::move(f));
        } else if (w[0] == "cursor") {
            CursorSpec c;
            int cr = 0, cg = 0, cb = 0;
            if (w.size() != 5 || !GamePath(w[1]) || !Int(w[2], 0, 255, cr) || !Int(w[3], 0, 255, cg) ||
                !Int(w[4], 0, 255, cb))
                return fail("cursor PATH R G B");
            c.path = w[1];
            c.r = static_cast<uint8_t>(cr);
            c.g = static_cast<uint8_t>(cg);
            c.b = static_cast<uint8_t>(cb);
            r.cursors.push_back(std::move(c));
        } else if (w[0] == "sound") {
            SoundSpec a;
            // MakeSound samples at 22050 Hz, so the limit of 11000 keeps the tone below half that
            // rate.
            if (w.size() != 4u || !GamePath(w[1]) || !Int(w[2], 10, 60000, a.ms) || !Int(w[3], 20, 11000, a.hz))
                return fail("sound PATH MS HZ");
            a.path = w[1];
            r.sounds.push_back(std::move(a));
        } else if (w[0] == "music") {
            MusicSpec m;
            // The range given to Int spans both rates; the comparison after it leaves just the
            // two.
            if (w.size() != 8u || !GamePath(w[1]) || !Int(w[2], 100, 120000, m.ms) ||
                !Int(w[3], 22050, 44100, m.rate) || (m.rate != 22050 && m.rate != 44100) ||
                !Int(w[4], 1, 2, m.channels) || !Int(w[5], 20, 1200, m.tempo) ||
                (w[6] != "sine" && w[6] != "square") || !Notes(w[7], m.notes))
                return fail("music PATH MS 22050|44100 1|2 TEMPO sine|square NOTE[:STEPS],...");
            m.path = w[1];
            m.square = w[6] == "square";
            r.music.push_back(std::move(m));
        } else if (w[0] == "region") {
            RegionSpec g;
            if (w.size() < 4 || w.size() > 5 || !GamePath(w[1]) || !Int(w[2], 0, 999, g.rx) ||
                !Int(w[3], 0, 999, g.ry))
                return fail("region MAPFOLDER RX RY [ground=SPRITE]");
            if (w.size() == 5) {
                // The prefix test has to run first: substr(7) throws on a shorter word, and size()
                // - 7 would wrap around.
                if (w[4].rfind("ground=", 0) != 0 || !GamePath(w[4].substr(7)) || w[4].size() - 7 > 120)
                    return fail("bad ground sprite");
                g.ground = w[4].substr(7);
            }
            g.mapFolder = w[1];
            r.regions.push_back(std::move(g));
        } else if (w[0] == "minimap") {
            MiniMapSpec m;
            if (w.size() < 2 || !GamePath(w[1]) || w[1].size() > 100)
                return fail("minimap MAPFOLDER [ring=X,Y,R,G,B]... [gate=X,Y,R,G,B]...");
            m.mapFolder = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                MiniMapSpec::Mark k;
                k.gate = w[i].rfind("gate=", 0) == 0;
                if (!k.gate && w[i].rfind("ring=", 0) != 0) return fail("unknown option '" + w[i] + "'");
                // "gate=" and "ring=" are both five characters long, so one offset serves either.
                std::string rest = w[i].substr(5);
                int v[5];
                for (int n = 0; n < 5; ++n) {
                    const size_t comma = n < 4 ? rest.find(',') : rest.size();
                    // The first two numbers are map units, up to 16777216; the other three are
                    // colour bytes.
                    const int hi = n < 2 ? 1 << 24 : 255;
                    if (comma == std::string::npos || !Int(rest.substr(0, comma), 0, hi, v[n]))
                        return fail("bad mark '" + w[i] + "'");
                    rest = n < 4 ? rest.substr(comma + 1) : std::string();
                }
                k.x = v[0];
                k.y = v[1];
                k.r = static_cast<uint8_t>(v[2]);
                k.g = static_cast<uint8_t>(v[3]);
                k.b = static_cast<uint8_t>(v[4]);
                m.marks.push_back(k);
            }
            r.miniMaps.push_back(std::move(m));
        } else if (w[0] == "pathmap") {
            PathMapSpec m;
            // The minimums are parsed before they serve as lower bounds for the maximums, so the
            // order of these terms matters. Equal values are allowed and give a single region.
            if (w.size() < 6 || w.size() > 7 || !GamePath(w[1]) || !Int(w[2], 0, 999, m.minX) ||
                !Int(w[3], 0, 999, m.minY) || !Int(w[4], m.minX, 999, m.maxX) || !Int(w[5], m.minY, 999, m.maxY))
                return fail("pathmap PATH MINRX MINRY MAXRX MAXRY [wall=X0,Y0,X1,Y1]");
            if (w.size() == 7) {
                int v[4];
                // A word without the "wall=" prefix turns into an empty string, which fails at the
                // first number below.
                std::string rest = w[6].rfind("wall=", 0) == 0 ? w[6].substr(5) : std::string();
                for (int i = 0; i < 4; ++i) {
                    const size_t comma = i < 3 ? rest.find(',') : rest.size();
                    if (comma == std::string::npos || !Int(rest.substr(0, comma), 0, 32767, v[i]))
                        return fail("bad wall rectangle");
                    rest = i < 3 ? rest.substr(comma + 1) : std::string();
                }
                // The flag is needed because a rectangle of zeros is a valid wall of one cell at
                // 0,0.
                m.wall = true;
                m.wallX0 = v[0], m.wallY0 = v[1], m.wallX1 = v[2], m.wallY1 = v[3];
            }
            m.path = w[1];
            r.pathMaps.push_back(std::move(m));
        } else {
            return fail("unknown statement '" + w[0] + "'");
        }
    }
    out = std::move(r);
    return true;
}

}  // namespace sg
