// Engine names to native paths.  Game data spells one file several ways
// ("\config.ini" and "\Config.ini", "\UI" and "\ui"), so on a case-sensitive
// file system each component is looked up case-insensitively: the exact
// spelling first, then a folded match in its folder, remembered for later.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "KFilePathInternal.h"
#include "platform/FileSystem.h"

namespace {

// The spelling of a name in a folder; several when other spellings of it
// (differing in case only) are there too.
struct Spelling {
    std::string name;
    bool several = false;
};

// Folder listings by folded name, kept while the folder's modification time
// stays the same (adding, removing or renaming an entry changes it).
struct Listing {
    plat::FolderStamp stamp;
    int64_t readAtNs = 0;  // wall clock when the folder was listed
    std::unordered_map<std::string, Spelling> byFolded;
};

int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t ChangedNs(const Listing& l) { return l.stamp.seconds * 1000000000 + l.stamp.nanoseconds; }

// A listing taken well after the folder's last change is complete: a later
// change would have moved the stamp.  One taken within the stamp's coarse
// resolution of that change may miss an entry added in the same step (the
// coarsest file systems keep times in 2-second steps).
constexpr int64_t kStampResolutionNs = 2000000000;
bool Complete(const Listing& l) {
    const int64_t changedNs = ChangedNs(l);
    return l.readAtNs >= changedNs && l.readAtNs - changedNs >= kStampResolutionNs;
}
// A stamp in the future (a folder copied from a machine whose clock runs
// ahead, a clock set back) tells nothing of the kind: such a folder is listed
// again on a miss at most once a step, not on every miss.
bool MayMissEntries(const Listing& l) {
    if (l.readAtNs >= ChangedNs(l)) return !Complete(l);
    return WallClockNs() - l.readAtNs >= kStampResolutionNs;
}
std::mutex g_listingLock;
// Looked up by std::string_view too, without making a string.
struct FolderHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Listings = std::unordered_map<std::string, Listing, FolderHash, std::equal_to<>>;
Listings g_listings;
constexpr size_t kMaxListings = 4096;

std::string Fold(const std::string& s) {
    std::string f = s;
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return f;
}

bool Exists(const std::string& p) { return plat::PathExists(p); }

std::string Join(const std::string& dir, const std::string& comp) {
    if (dir.empty()) return comp;
    if (dir.back() == '/') return dir + comp;
    return dir + "/" + comp;
}

// Lists folder now (the caller holds g_listingLock).
Listings::iterator ReadListing(const std::string& folder, const plat::FolderStamp& stamp) {
    if (g_listings.size() >= kMaxListings) g_listings.clear();
    Listing l;
    l.stamp = stamp;
    l.readAtNs = WallClockNs();
    for (const std::string& n : plat::ListFolder(folder)) {
        // Several spellings may exist side by side: the smallest is taken,
        // so that the choice does not depend on the folder's order.
        auto [pos, added] = l.byFolded.emplace(Fold(n), Spelling{n});
        if (!added) {
            pos->second.several = true;
            if (n < pos->second.name) pos->second.name = n;
        }
    }
    return g_listings.insert_or_assign(folder, std::move(l)).first;
}

// The spelling of comp inside dir that matches it case-insensitively, or "".
// `known`: dir's stamp when the caller has just read it.
std::string FindFolded(const std::string& dir, const std::string& comp, const plat::FolderStamp* known = nullptr) {
    const std::string folder = dir.empty() ? std::string(".") : dir;
    plat::FolderStamp stamp;
    if (known) stamp = *known;
    else if (!plat::IsFolder(folder, &stamp)) return {};
    const std::string folded = Fold(comp);
    std::lock_guard<std::mutex> g(g_listingLock);
    auto it = g_listings.find(folder);
    const bool fresh = it == g_listings.end() || it->second.stamp != stamp;
    if (fresh) it = ReadListing(folder, stamp);
    auto hit = it->second.byFolded.find(folded);
    if (hit == it->second.byFolded.end() && !fresh && MayMissEntries(it->second)) {
        // The stamp moves in coarse steps: an entry added within one step
        // of the listing leaves it unchanged, so such a miss reads the folder
        // again before it is believed.
        it = ReadListing(folder, stamp);
        hit = it->second.byFolded.find(folded);
    }
    return hit == it->second.byFolded.end() ? std::string() : hit->second.name;
}

// The last component of a path whose folder exists as spelled, answered from
// the folder's kept listing alone when the listing is sure of it: one look
// at the folder instead of one at the name and another at the folder.  No
// folder is listed for this: listings are read where a name is looked for
// case-insensitively (FindFolded), as they always were.
enum class Listed { Exact, Other, Missing, Unsure };
bool HasListing(std::string_view folder) {
    std::lock_guard<std::mutex> g(g_listingLock);
    return g_listings.find(folder) != g_listings.end();
}
Listed LookInFolder(const std::string& folder, const plat::FolderStamp& stamp, const std::string& comp,
                    std::string* spelling) {
    std::lock_guard<std::mutex> g(g_listingLock);
    auto it = g_listings.find(folder);
    if (it == g_listings.end() || it->second.stamp != stamp) return Listed::Unsure;
    auto hit = it->second.byFolded.find(Fold(comp));
    if (hit != it->second.byFolded.end() && hit->second.name == comp) return Listed::Exact;
    // Any other answer may be wrong when an entry can have been added
    // without moving the stamp, or when the exact spelling may be one of
    // several: the caller then looks at the name itself.
    if (!Complete(it->second)) return Listed::Unsure;
    if (hit == it->second.byFolded.end()) return Listed::Missing;
    if (hit->second.several) return Listed::Unsure;
    *spelling = hit->second.name;
    return Listed::Other;
}

}  // namespace

namespace kfile {

std::string NativePath(std::string full, bool* missingOut) {
    if (missingOut) *missingOut = false;
    std::string p = std::move(full);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty()) return p;
    // The deepest folder that exists as spelled, with its stamp, once known.
    bool nextMissing = false;
    plat::FolderStamp deepest;
    const plat::FolderStamp* deepestStamp = nullptr;
    size_t deepestEnd = 0;
    const size_t last = p.find_last_of('/');
    // A folder listed before: its listing may answer for the name.
    if (last != std::string::npos && last > 0 && last + 1 < p.size() && HasListing(std::string_view(p).substr(0, last))) {
        const std::string folder = p.substr(0, last);
        const std::string comp = p.substr(last + 1);
        if (comp != "." && comp != ".." && plat::IsFolder(folder, &deepest)) {
            deepestStamp = &deepest;
            deepestEnd = last;
            std::string spelling;
            switch (LookInFolder(folder, deepest, comp, &spelling)) {
            case Listed::Exact:
                return p;
            case Listed::Other:
                return Join(folder, spelling);
            case Listed::Missing:
                if (missingOut) *missingOut = true;
                return p;
            case Listed::Unsure:
                break;
            }
        }
    }
    if (Exists(p)) return p;

    std::string out = p[0] == '/' ? "/" : "";
    bool missing = false;
    size_t i = 0;
    // The deepest folder that exists as spelled, found from the bottom up:
    // every folder above it exists as spelled too, so the walk starts there
    // (a name missing from disk, as every packed name is, costs a few checks
    // rather than one per folder of the whole path).  The component below it
    // is not a folder as spelled; its stamp, read on the way, serves the
    // look-up of that component.
    if (!deepestStamp) {
        for (size_t j = p.find_last_of('/'); j != std::string::npos && j > 0; j = p.find_last_of('/', j - 1)) {
            if (plat::IsFolder(p.substr(0, j), &deepest)) {
                deepestStamp = &deepest;
                deepestEnd = j;
                break;
            }
        }
    }
    if (deepestStamp) {
        out = p.substr(0, deepestEnd);
        i = deepestEnd + 1;
        nextMissing = true;
    }
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string comp = p.substr(i, j - i);
        i = j + 1;
        if (comp.empty()) continue;
        const std::string exact = Join(out, comp);
        const bool exactMissing = nextMissing && comp != "." && comp != "..";
        const plat::FolderStamp* stamp = nextMissing ? deepestStamp : nullptr;
        nextMissing = false;
        if (missing || comp == "." || comp == ".." || (!exactMissing && Exists(exact))) {
            out = exact;
            continue;
        }
        const std::string found = FindFolded(out, comp, stamp);
        if (found.empty()) {
            missing = true;  // the rest keeps the caller's spelling
            out = exact;
        } else {
            out = Join(out, found);
        }
    }
    if (p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    if (missingOut) *missingOut = missing;
    return out;
}

bool NativeFileExists(const std::string& native) { return plat::IsFileNotFolder(native); }

bool NativeRemove(const std::string& native) { return plat::RemoveFile(native); }

bool NativeRenameNoReplace(const std::string& from, const std::string& to) { return plat::RenameNoReplace(from, to); }

void MakeFolders(const std::string& full, size_t scanStart) {
    auto make = [](const std::string& engine) {
        const std::string native = NativePath(engine);
        if (!native.empty()) plat::MakeFolder(native);  // an existing folder is fine
    };
    for (size_t i = scanStart; i < full.size(); ++i)
        if (full[i] == '\\' && i > 0) make(full.substr(0, i));
    make(full);
}

}  // namespace kfile
