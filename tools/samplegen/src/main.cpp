// vy3-samplegen: builds the sample game folder.
//
//   vy3-samplegen SOURCE-FOLDER RECIPE OUTPUT-FOLDER [FONT-FACE]
//
// Copies the text sources (UTF-8) into the output as the game reads them
// (TCVN3, CR LF; chat filter lines enciphered), then writes the sprites,
// fonts, region files, maps' small pictures and sounds the recipe names, and
// its music as WAVE files for the build to encode.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Recipe.h"
#include "Writers.h"
#include "engine/KOneTimePad.h"
#include "platform/TextEncoding.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kMaxSourceFile = 4 << 20;

bool ReadFile(const fs::path& p, std::string& out) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec || size > kMaxSourceFile) return false;
    std::ifstream f(p, std::ios::binary);
    out.assign(static_cast<size_t>(size), '\0');
    return static_cast<bool>(f.read(out.data(), static_cast<std::streamsize>(size)));
}

bool WriteFile(const fs::path& p, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(f);
}

// A game path of the recipe (UTF-8) to the file's path below the output
// folder; names with Chinese characters are stored in GBK bytes, as the game
// spells them.
fs::path OutPath(const fs::path& root, const std::string& gamePath) {
    std::string rel = gamePath.substr(1);
    bool ascii = true;
    for (unsigned char c : rel) ascii = ascii && c < 0x80;
    if (!ascii) rel = plat::Utf8ToGame(rel, plat::CodePage::Gbk);
    for (char& c : rel)
        if (c == '\\') c = '/';
    return root / rel;
}

// Labels read better in the condensed sans face beside the glyph fonts' face.
std::string TextFace(const std::string& face) {
    const fs::path condensed = fs::path(face).parent_path() / "DejaVuSansCondensed.ttf";
    std::error_code ec;
    return fs::exists(condensed, ec) ? condensed.string() : face;
}

bool IsText(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".ini" || ext == ".txt" || ext == ".lua" || ext == ".flt";
}

// Chat filter lists hold one enciphered rule a line.
std::string EncipherLines(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        std::string line = text.substr(i, j - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) {
            EDOneTimePad_Encipher(line.data(), static_cast<int>(line.size()));
            out += line;
            out += "\r\n";
        }
        i = j + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: vy3-samplegen SOURCE-FOLDER RECIPE OUTPUT-FOLDER [FONT-FACE]\n");
        return 2;
    }
    const fs::path src = argv[1], recipePath = argv[2], out = argv[3];
    const std::string face = argc == 5 ? argv[4] : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

    int files = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path rel = fs::relative(it->path(), src);
        std::string data;
        if (!ReadFile(it->path(), data)) {
            std::fprintf(stderr, "vy3-samplegen: cannot read %s\n", it->path().c_str());
            return 1;
        }
        if (IsText(rel)) {
            data = sg::TextToGame(data);
            if (rel.extension() == ".flt") data = EncipherLines(data);
        }
        if (!WriteFile(out / rel, data.data(), data.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write %s\n", (out / rel).c_str());
            return 1;
        }
        ++files;
    }
    if (ec) {
        std::fprintf(stderr, "vy3-samplegen: cannot walk %s: %s\n", src.c_str(), ec.message().c_str());
        return 1;
    }
    // The world reads its scripts from the package files only: the scripts
    // as the game reads them go into \pak\script.pak (package.ini names it).
    std::vector<std::pair<std::string, std::string>> scripts;
    for (auto it = fs::recursive_directory_iterator(out / "script", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".lua") continue;
        std::string name = "\\" + fs::relative(it->path(), out).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::string data;
        if (!ReadFile(it->path(), data)) {
            std::fprintf(stderr, "vy3-samplegen: cannot read %s\n", it->path().c_str());
            return 1;
        }
        scripts.emplace_back(name, std::move(data));
    }
    const auto pak = sg::MakePackage(scripts);
    if (ec || !WriteFile(out / "pak" / "script.pak", pak.data(), pak.size())) {
        std::fprintf(stderr, "vy3-samplegen: cannot write the script package\n");
        return 1;
    }

    std::string recipeText, err;
    sg::Recipe recipe;
    if (!ReadFile(recipePath, recipeText) || !sg::ParseRecipe(recipeText, recipe, err)) {
        std::fprintf(stderr, "vy3-samplegen: %s: %s\n", recipePath.c_str(), err.empty() ? "cannot read" : err.c_str());
        return 1;
    }
    for (const auto& s : recipe.sprites) {
        const auto bytes = sg::MakeSprite(s, TextFace(face));
        if (bytes.empty() || !WriteFile(OutPath(out, s.path), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot make %s\n", s.path.c_str());
            return 1;
        }
    }
    for (const auto& f : recipe.fonts) {
        const auto bytes = sg::MakeFont(f, face, err);
        if (bytes.empty() || !WriteFile(OutPath(out, f.path), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot make %s: %s\n", f.path.c_str(), err.c_str());
            return 1;
        }
    }
    for (const auto& c : recipe.cursors) {
        const auto bytes = sg::MakeCursor(c);
        if (!WriteFile(OutPath(out, c.path), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write %s\n", c.path.c_str());
            return 1;
        }
    }
    for (const auto& g : recipe.regions) {
        int frames = 1;
        for (const auto& s : recipe.sprites)
            if (s.path == g.ground) frames = s.frames;
        const auto region = sg::MakeRegion(g.ground, frames);
        char name[64];
        std::snprintf(name, sizeof name, "\\v_%03d\\%03d_Region_C.dat", g.ry, g.rx);
        if (!WriteFile(OutPath(out, g.mapFolder + name), region.data(), region.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write a region of %s\n", g.mapFolder.c_str());
            return 1;
        }
    }
    for (const auto& m : recipe.pathMaps) {
        const auto bytes = sg::MakePathMap(m);
        if (!WriteFile(OutPath(out, m.path), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write %s\n", m.path.c_str());
            return 1;
        }
    }
    for (const auto& m : recipe.miniMaps) {
        const auto bytes = sg::MakeMiniMap(m, recipe, err);
        if (bytes.empty() || !WriteFile(OutPath(out, m.mapFolder + "24.jpg"), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot make the small picture of %s: %s\n", m.mapFolder.c_str(),
                         err.c_str());
            return 1;
        }
    }
    for (const auto& a : recipe.sounds) {
        const auto bytes = sg::MakeSound(a);
        if (!WriteFile(OutPath(out, a.path), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write %s\n", a.path.c_str());
            return 1;
        }
    }
    // The music goes out as WAVE files and their list ("PATH RATE CHANNELS"
    // a line, PATH below the output) in the folder "<output>-music" beside
    // the output, which the build encodes into the output and then removes
    // (sample/encode-music.cmake).
    fs::path outName = out.lexically_normal();
    if (!outName.has_filename()) outName = outName.parent_path();
    const fs::path musicDir = outName.string() + "-music";
    std::string musicList;
    for (const auto& m : recipe.music) {
        const auto bytes = sg::MakeMusicWave(m);
        const std::string rel = fs::relative(OutPath(out, m.path), out).generic_string();
        if (!WriteFile(musicDir / (rel + ".wav"), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "vy3-samplegen: cannot write the music of %s\n", m.path.c_str());
            return 1;
        }
        musicList += rel + " " + std::to_string(m.rate) + " " + std::to_string(m.channels) + "\n";
    }
    if (!recipe.music.empty() && !WriteFile(musicDir / "music.txt", musicList.data(), musicList.size())) {
        std::fprintf(stderr, "vy3-samplegen: cannot write the music list\n");
        return 1;
    }
    std::printf("vy3-samplegen: %d text files, %zu sprites, %zu fonts, %zu cursors, %zu regions into %s\n", files,
                recipe.sprites.size(), recipe.fonts.size(), recipe.cursors.size(), recipe.regions.size(), out.c_str());
    return 0;
}
