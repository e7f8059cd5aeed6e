/*
 * Walks the page once, with a flag that turns on at the wanted heading and ends the scan at the
 * next line starting with '#'.
 */
#include "support/ArchitectureDoc.h"

#include <cctype>
#include <fstream>

std::vector<std::string> ArchitectureLayers(const std::filesystem::path& doc, const std::string& heading) {
    std::vector<std::string> layers;
    std::ifstream in(doc);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') {
            if (inside) break;
            // Compares the whole line, so `heading` must carry its '#' marks.
            inside = line == heading;
            continue;
        }
        if (!inside || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const size_t open = line.find('`');
        // A missing opening backquote passes npos on, so one check covers both.
        const size_t close = open == std::string::npos ? open : line.find('`', open + 1);
        if (close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        if (!name.empty() && name.back() == '/') name.pop_back();
        layers.push_back(name);
    }
    return layers;
}
