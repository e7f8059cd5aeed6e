// A small reader for the package list section of an ini file, following the
// engine's ini rules: a line starting with "[" names a section (the whole
// line), a key line starts with a letter, digit, "$", ".", "_" or "-" and
// holds "=", keys and sections match by name id, a later key wins.
#include <string>
#include <vector>

#include "KPakReader.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"

namespace kpak {

namespace {
constexpr size_t kMaxValue = 31;  // values of 32 characters or more are left out

bool KeyStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '.' ||
           c == '_' || c == '-';
}
}  // namespace

bool ReadPackageSection(const char* iniFile, const char* section, std::string& path,
                        std::vector<std::string>& names) {
    path.clear();
    names.clear();
    if (!iniFile || !section) return false;
    IFile* f = g_OpenFile(iniFile, 1, 0);
    if (!f) return false;
    std::string text(f->Size(), '\0');
    text.resize(f->Read(text.data(), static_cast<unsigned int>(text.size())));
    f->Release();

    std::string want = section;
    if (want.empty() || want.front() != '[') want = "[" + want + "]";
    const uint32_t wantId = g_FileName2Id(want.substr(0, 63).c_str());

    bool inSection = false;
    bool havePath = false;
    std::string slots[KPakList::kMaxPackages];
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            inSection = g_FileName2Id(line.substr(0, 63).c_str()) == wantId;
            continue;
        }
        if (!inSection || !KeyStart(static_cast<unsigned char>(line[0]))) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const uint32_t keyId = g_FileName2Id(line.substr(0, eq).c_str());
        const std::string value = line.substr(eq + 1);
        if (keyId == g_FileName2Id("Path")) {
            havePath = value.size() <= kMaxValue;
            path = havePath ? value : std::string();
            continue;
        }
        for (int k = 0; k < KPakList::kMaxPackages; ++k)
            if (keyId == g_FileName2Id(std::to_string(k).c_str())) slots[k] = value;
    }
    if (!havePath) return false;
    for (const std::string& v : slots)
        if (!v.empty() && v.size() <= kMaxValue) names.push_back(v);
    return true;
}

}  // namespace kpak
