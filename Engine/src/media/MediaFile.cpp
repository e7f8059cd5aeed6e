#include "MediaFile.h"

#include <cstdio>
#include <string>

namespace media {
namespace {
std::string HostPath(const char* name) {
    std::string p(name);
    for (char& c : p)
        if (c == '\\') c = '/';
    while (!p.empty() && p[0] == '/') p.erase(0, 1);
    return p;
}
}  // namespace

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!name || !*name) return false;
    FILE* f = std::fopen(HostPath(name).c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const char* path, const void* data, size_t size) {
    if (!path || !*path) return false;
    FILE* f = std::fopen(HostPath(path).c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return (std::fclose(f) == 0) && ok;
}
}  // namespace media
