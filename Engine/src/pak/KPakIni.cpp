// The package list section of the package ini: the folder under "Path" and
// the package names under keys "0" to "49".
#include <memory>
#include <string>
#include <vector>

#include "KPakReader.h"
#include "engine/KIniFile.h"

namespace kpak {

bool ReadPackageSection(const char* iniFile, const char* section, std::string& path,
                        std::vector<std::string>& names) {
    path.clear();
    names.clear();
    if (!iniFile || !section) return false;
    // Released on every way out.
    std::unique_ptr<IIniFile, void (*)(IIniFile*)> ini(g_OpenIniFile(iniFile, 1, 0),
                                                       [](IIniFile* f) { if (f) f->Release(); });
    if (!ini) return false;
    // Values of 32 characters or more do not fit and are left out.
    char value[32];
    if (!ini->GetString(section, "Path", "", value, sizeof(value))) return false;
    path = value;
    for (int k = 0; k < KPakList::kMaxPackages; ++k) {
        if (!ini->GetString(section, std::to_string(k).c_str(), "", value, sizeof(value)) || !value[0]) continue;
        names.emplace_back(value);
    }
    return true;
}

}  // namespace kpak
