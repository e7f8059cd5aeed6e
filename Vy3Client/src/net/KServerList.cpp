// The gateway server lists of the login: the regions and servers of
// "\Settings\ServerIPList.ini" and the recently used servers of the user
// settings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/KUiHooks.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "net/KLogin.h"
#include "platform/TextEncoding.h"

namespace {

// Builds the arrays a login screen picks from, first regions and then the servers of one region,
// and keeps m_nRegion and m_Server in step with what was handed out. Region 0 is read from the
// common ini and the higher regions from the list file. Before region 0 is read, its entries are
// checked against the list file by address and written back without gaps. Both list functions
// return a new[] array that the caller must delete[], or null with count and selected at 0 when
// there is nothing to show.
const char kServerListFile[] = "\\Settings\\ServerIPList.ini";
constexpr int kMaxListEntries = 1000;  // a hostile count never makes a huge list

std::string RecentServersTitle() {
    // "Máy chủ gần đây" (recent servers).
    return plat::Utf8ToGame("M\u00e1y ch\u1ee7 g\u1ea7n \u0111\u00e2y", plat::CodePage::Tcvn3);
}

// Zeroes the whole entry first, so the bytes after each string are defined too. Text too long for
// a field is cut and still terminated, and a null pointer becomes an empty string.
void FillEntry(KServerEntry& e, const char* title, const char* address) {
    std::memset(&e, 0, sizeof(e));
    std::snprintf(e.Title, sizeof(e.Title), "%s", title ? title : "");
    std::snprintf(e.Address, sizeof(e.Address), "%s", address ? address : "");
}

}  // namespace

// Either out pointer may be null. RegionCount includes the recent-servers entry, so a count of 3
// reads Region_1 and Region_2 after it.
KServerEntry* KLogin::GetRegionList(int* count, int* selected) {
    if (count) *count = 0;
    if (selected) *selected = 0;
    KHeldIni ini(g_OpenIniFile(kServerListFile, 0, 0));
    if (!ini) return nullptr;
    int n = 0;
    ini->GetInteger("List", "RegionCount", 0, &n);
    if (n > kMaxListEntries) n = kMaxListEntries;
    KServerEntry* list = nullptr;
    int made = 0;
    if (n >= 1) {
        list = new KServerEntry[n];
        FillEntry(list[made++], RecentServersTitle().c_str(), "");
        for (int i = 1; i < n; ++i) {
            char key[32], name[256] = {};
            std::snprintf(key, sizeof(key), "Region_%d", i);
            ini->GetString("List", key, "", name, sizeof(name));
            // Unnamed regions take no slot, so made can end below n. The slots past it are never
            // filled, and callers must go by count.
            if (name[0]) FillEntry(list[made++], name, "");
        }
    }
    if (!made) {
        delete[] list;
        return nullptr;
    }
    // A remembered region beyond the present list falls back to the recent servers.
    if (m_nRegion < 0 || m_nRegion >= made) m_nRegion = 0;
    if (count) *count = made;
    if (selected) *selected = m_nRegion;
    return list;
}

// A negative region means the one saved as SelServerRegion. The region is remembered in m_nRegion
// even when no list comes back.
KServerEntry* KLogin::GetServerList(int region, int* count, int* selected) {
    if (count) *count = 0;
    if (selected) *selected = 0;
    IIniFile* common = UiHooks().GetCommonIni();
    if (region < 0) {
        region = 0;
        if (common) common->GetInteger("Login", "SelServerRegion", 0, &region);
        if (region < 0) region = 0;
    }
    // Region 0 is the recent servers of the user's own file; the others come
    // from the server list, held while it is read.
    KHeldIni listFile;
    IIniFile* ini = common;
    if (region == 0) {
        // Must run before the Count below is read, since it may renumber Region_0 and lower its
        // count.
        SyncRecentServers();
    } else {
        listFile.Reset(g_OpenIniFile(kServerListFile, 0, 0));
        ini = listFile.Get();
    }
    m_nRegion = region;
    if (!ini) return nullptr;
    char section[32];
    std::snprintf(section, sizeof(section), "Region_%d", region);
    int n = 0;
    ini->GetInteger(section, "Count", 0, &n);
    if (n > kMaxListEntries) n = kMaxListEntries;
    KServerEntry* list = n > 0 ? new KServerEntry[n] : nullptr;
    int made = 0;
    for (int i = 1; i <= n; ++i) {
        char key[32], address[32] = {}, title[256] = {};
        std::snprintf(key, sizeof(key), "%d_Address", i);
        const int hasAddress = ini->GetString(section, key, "", address, sizeof(address));
        std::snprintf(key, sizeof(key), "%d_Title", i);
        const int hasTitle = ini->GetString(section, key, "", title, sizeof(title));
        // An entry lacking its address or title is skipped, and the next good one takes its slot.
        if (hasAddress && hasTitle) FillEntry(list[made++], title, address);
    }
    if (!made) {
        delete[] list;
        return nullptr;
    }
    // The current server is found again by title, the first match winning; with no match the first
    // entry is selected.
    int sel = 0;
    for (int i = 0; i < made; ++i) {
        if (std::strcmp(list[i].Title, m_Server.Title) == 0) {
            sel = i;
            break;
        }
    }
    // The address comes from the selected entry, so a server listed under the same title with a
    // new address is picked up.
    std::memcpy(m_Server.Address, list[sel].Address, sizeof(m_Server.Address));
    if (count) *count = made;
    if (selected) *selected = sel;
    return list;
}

// Reads every remembered server into kept before anything is erased, because the old and new
// entries share the same keys.
void KLogin::SyncRecentServers() {
    IIniFile* user = UiHooks().GetCommonIni();
    if (!user) return;
    // Without the list nothing can be checked against it: the remembered
    // servers stay as they are.
    KHeldIni list(g_OpenIniFile(kServerListFile, 0, 0));
    if (!list) return;
    int count = 0;
    user->GetInteger("Region_0", "Count", 0, &count);
    if (count > kMaxListEntries) count = kMaxListEntries;
    int regions = 0;
    list->GetInteger("List", "RegionCount", 0, &regions);
    if (regions > kMaxListEntries) regions = kMaxListEntries;

    struct Kept {
        std::string address, title, state;
    };
    std::vector<Kept> kept;
    for (int i = 1; i <= count; ++i) {
        char key[32], address[32] = {}, title[256] = {}, state[64] = {};
        std::snprintf(key, sizeof(key), "%d_Address", i);
        const int hasAddress = user->GetString("Region_0", key, "", address, sizeof(address));
        std::snprintf(key, sizeof(key), "%d_Title", i);
        user->GetString("Region_0", key, "", title, sizeof(title));
        std::snprintf(key, sizeof(key), "%d_State", i);
        user->GetString("Region_0", key, "", state, sizeof(state));
        bool found = false;
        // An entry without an address never enters this loop and is dropped. Regions run from 1 to
        // RegionCount - 1, as in GetRegionList.
        for (int r = 1; hasAddress && r < regions && !found; ++r) {
            char section[32];
            std::snprintf(section, sizeof(section), "Region_%d", r);
            int n = 0;
            list->GetInteger(section, "Count", 0, &n);
            if (n > kMaxListEntries) n = kMaxListEntries;
            for (int j = 1; j <= n; ++j) {
                char k2[32], a2[32] = {};
                std::snprintf(k2, sizeof(k2), "%d_Address", j);
                if (!list->GetString(section, k2, "", a2, sizeof(a2)) || std::strcmp(a2, address) != 0) continue;
                std::snprintf(k2, sizeof(k2), "%d_State", j);
                // The list's state replaces the remembered one, while the title stays as the
                // user's file had it.
                list->GetString(section, k2, "", state, sizeof(state));
                found = true;
                break;
            }
        }
        if (found) kept.push_back({address, title, state});
    }
    // The servers still listed are numbered again from 1, so that removing
    // one never hides those after it.
    for (int i = 1; i <= count; ++i) {
        char key[32];
        for (const char* f : {"%d_Address", "%d_Title", "%d_State"}) {
            std::snprintf(key, sizeof(key), f, i);
            user->EraseKey("Region_0", key);
        }
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        char key[32];
        const int no = static_cast<int>(i + 1);
        std::snprintf(key, sizeof(key), "%d_Address", no);
        user->WriteString("Region_0", key, kept[i].address.c_str());
        std::snprintf(key, sizeof(key), "%d_Title", no);
        user->WriteString("Region_0", key, kept[i].title.c_str());
        std::snprintf(key, sizeof(key), "%d_State", no);
        user->WriteString("Region_0", key, kept[i].state.c_str());
    }
    // With no remembered servers and no Region_0 section, Count is not written, so an empty
    // section isn't created.
    if (count > 0 || user->IsSectionExist("Region_0"))
        user->WriteInteger("Region_0", "Count", static_cast<int>(kept.size()));
    UiHooks().SaveCommonIni();
}
