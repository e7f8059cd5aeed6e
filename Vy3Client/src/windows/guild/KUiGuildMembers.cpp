/*
 * Fills the guild's four member lists from a cache file or the server and follows membership
 * events. ShowPost leads to LoadOrRequest, which tries ReadCache and may then send Request for
 * entry 0; a chunk accepted by OnGuildData reaches the cache and, for the player's own guild, the
 * list, and asks for the next while entries are missing. s_Received holds the offset at which a
 * post's next chunk must start. It is static while the lists belong to an object, so Reset empties
 * both together. Events edit the lists, or drop the cache and reload or close the window.
 */
#include "windows/guild/KUiGuildMembers.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "context/KUiHooks.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"

namespace {

// The entries received per post since its list was emptied, for the whole
// program.
int s_Received[4] = {};

// Most entries a post's cache section and list hold: one lord, 7 directors,
// 14 managers; members are bounded by the guild's 8-bit member count.
constexpr int kPostCap[4] = {255, 14, 7, 1};
// Most entries a list in memory holds (a guild counts its people in 8 bits).
constexpr int kListCap = 255;
// Indexed by post - 1, so the order has to follow the post numbers: post 3 gives "_Director".
// Sections already in a cache file are no longer found once a suffix changes.
constexpr const char* kSectionSuffix[4] = {"_Member", "_Manager", "_Director", "_Master"};

// Guards the post - 1 indexing of the four-element arrays; the methods that skip this test rely on
// a caller that made it.
bool ValidPost(int post) { return post >= GUILD_POST_MEMBER && post <= GUILD_POST_LORD; }

// A fixed text of a record as a terminated string of at most 31 bytes.
void CopyFixed(char (&out)[32], const char* text, size_t size) {
    // A record's text may fill its field without a terminator, so the copy ends at size, at 31
    // bytes or at the first zero, whichever comes first.
    size_t n = 0;
    while (n < size && n < sizeof out - 1 && text[n]) ++n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// A text written as an ini value: line breaks and other control bytes
// would split or end the line, so they become '_'.
void CleanValue(char (&text)[32]) {
    // Stops at the terminator, as the bytes behind it are not part of the text. The unsigned cast
    // keeps bytes from 0x80 up, which as signed values would be below 0x20 and turn into '_'.
    for (char& c : text)
        if (!c) break;
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
}

// The cache is a user file like the settings: private, written whole
// beside itself and then put in place.
void SaveCache(IIniFile& ini) { SavePrivateIni(&ini, GUILD_CACHE_FILE); }

// When the file can't be opened, work goes on in a new empty ini, so the first save creates the
// cache. Callers still test the handle for null.
KHeldIni OpenCache() {
    IIniFile* ini = g_OpenIniFile(GUILD_CACHE_FILE, 1, 0);
    return KHeldIni(ini ? ini : g_CreateIniFile());
}

// Keys are the entry's index and a field name, so the level of the third entry is "2_Level".
// ReadCache builds the same keys; a field renamed or added here has to change there too. The post
// is not written, since the section name tells it.
void WriteEntry(IIniFile& ini, const char* section, int n, const KGuildMemberNode& node) {
    char key[32];
    char name[32], title[32];
    CopyFixed(name, node.item.szName, sizeof node.item.szName);
    CopyFixed(title, node.item.szTitle, sizeof node.item.szTitle);
    CleanValue(name);
    CleanValue(title);
    const auto put = [&](const char* field, int value) {
        std::snprintf(key, sizeof key, "%d_%s", n, field);
        ini.WriteInteger(section, key, value);
    };
    std::snprintf(key, sizeof key, "%d_Name", n);
    ini.WriteString(section, key, name);
    std::snprintf(key, sizeof key, "%d_Title", n);
    ini.WriteString(section, key, title);
    put("Level", node.item.nValue16);
    put("Faction", node.item.nValue8);
    put("Point", node.item.nValue32[0]);
    put("Activity", node.item.nValue32[1]);
    put("IsOnline", node.item.nLast);
    // ReadCache takes this number back as it stands. If GuildNameHash changed, members from an
    // older cache would no longer be matched by the search in OnGuildEvent.
    put("Hash", node.nHash);
}

// Cuts name and title to terminated texts before hashing. OnGuildEvent cuts an event's name the
// same way, so both sides hash and compare the same bytes.
KGuildMemberNode NodeOf(const KPilgarlicItem& item) {
    KGuildMemberNode node;
    node.item = item;
    char name[32], title[32];
    CopyFixed(name, item.szName, sizeof item.szName);
    CopyFixed(title, item.szTitle, sizeof item.szTitle);
    std::memcpy(node.item.szName, name, sizeof name);
    std::memcpy(node.item.szTitle, title, sizeof title);
    node.nHash = GuildNameHash(name);
    return node;
}

// Appends a chunk to the post's cache section of the guild.
void AppendToCache(const char* guild, int post, const KPilgarlicItem* members, int count) {
    char section[96];
    GuildCacheSection(section, sizeof section, guild, post);
    if (!section[0]) return;
    KHeldIni ini = OpenCache();
    if (!ini) return;
    int old = 0;
    // New entries go behind those already stored, up to the post's cap. With 12 managers stored
    // and a chunk of 5, total is 17, cut to 14: members[0] and members[1] become entries 12 and 13
    // and the other three are left out.
    ini->GetInteger(section, "Count", 0, &old);
    const int cap = kPostCap[post - 1];
    if (old < 0) old = 0;
    if (old > cap) old = cap;
    int total = old + count;
    if (total > cap) total = cap;
    ini->WriteInteger(section, "Count", total);
    for (int n = old; n < total; ++n) WriteEntry(*ini, section, n, NodeOf(members[n - old]));
    SaveCache(*ini);
}

}  // namespace

// Each byte is weighted by its position from 1, so the order of letters counts. For "A": 65 * 1 +
// 0 = 65, the remainder is 65, times -17 gives 0xFFFFFBAF, and the final XOR gives 0xEDCBADD7.
int32_t GuildNameHash(const char* name) {
    if (!name || !name[0]) return 0;
    uint32_t h = 0;
    uint32_t i = 1;
    for (const char* p = name; *p; ++p, ++i) {
        // The cast to int8_t sign-extends bytes from 0x80 up whatever the compiler's plain char
        // is, so a name has one key on every build; the unsigned arithmetic after it may wrap.
        const int32_t c = static_cast<int8_t>(*p);
        const uint32_t sum = static_cast<uint32_t>(c) * i + h;
        h = (sum % 0x8000000Bu) * static_cast<uint32_t>(-17);
    }
    return static_cast<int32_t>(h ^ 0x12345678u);
}

// Leaves out empty on a bad post or a null guild, which callers test through section[0]. For guild
// "[Sky]" and post 2 the result is "_Sky__Manager". The longest result is 31 + 9 characters and
// the terminator, well within the callers' 96 bytes.
void GuildCacheSection(char* out, int size, const char* guild, int post) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    if (!ValidPost(post) || !guild) return;
    char safe[32];
    CopyFixed(safe, guild, 32);
    for (char& c : safe) {
        if (!c) break;
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '[' || c == ']' || c == '=' || c == ';') c = '_';
    }
    std::snprintf(out, static_cast<size_t>(size), "%s%s", safe, kSectionSuffix[post - 1]);
}

KLinkStruct<KGuildMemberNode>* KUiGuildMemberLists::List(int post) {
    return ValidPost(post) ? &m_Lists[post - 1] : nullptr;
}

int KUiGuildMemberLists::Received(int post) { return ValidPost(post) ? s_Received[post - 1] : 0; }

void KUiGuildMemberLists::Reset() {
    for (int post = GUILD_POST_MEMBER; post <= GUILD_POST_LORD; ++post) {
        m_Lists[post - 1].Clear();
        s_Received[post - 1] = 0;
    }
    // No valid post equals -1, so the next ShowPost refreshes the page whichever post it is given.
    m_CurrentPost = -1;
}

void KUiGuildMemberLists::ShowPost(int post) {
    if (!ValidPost(post)) return;
    if (post != m_CurrentPost) {
        m_CurrentPost = post;
        // The page is refreshed before loading, so it stops showing the former post even when the
        // new list has to wait for the server.
        m_View.RefreshPage();
    }
    if (m_Lists[post - 1].Count() == 0) LoadOrRequest(post);
}

void KUiGuildMemberLists::Request(int post, int first) {
    if (!App().HasCore()) return;
    KUiTerritoryAnswer request{};
    char name[32];
    const char* guild = m_View.GuildName();
    CopyFixed(name, guild ? guild : "", 32);
    std::memcpy(request.szName, name, sizeof name);
    request.nKind = post;
    // The index of the first entry wanted. OnGuildData accepts a chunk when the nValue of its head
    // equals the count received so far, so this has to be that same count.
    request.nValue = first;
    CoreGuild::MemberAnswer(App().Core(), &request, 0);
}

// Returns the number of entries read. Without a guild name or a section it returns 0 and leaves
// the list as it was; otherwise the list is replaced. The post must be valid, which LoadOrRequest
// checks.
int KUiGuildMemberLists::ReadCache(int post) {
    const char* guild = m_View.GuildName();
    if (!guild || !guild[0]) return 0;
    char section[96];
    GuildCacheSection(section, sizeof section, guild, post);
    KHeldIni ini = OpenCache();
    if (!ini || !ini->IsSectionExist(section)) return 0;
    KLinkStruct<KGuildMemberNode>& list = m_Lists[post - 1];
    list.Clear();
    int count = 0;
    ini->GetInteger(section, "Count", 0, &count);
    if (count < 0) count = 0;
    // The count comes from a file on the user's disk, so it is held to the post's cap before it
    // drives the loop.
    if (count > kPostCap[post - 1]) count = kPostCap[post - 1];
    char key[32];
    for (int n = 0; n < count; ++n) {
        KGuildMemberNode node;
        const auto get = [&](const char* field) {
            int value = 0;
            std::snprintf(key, sizeof key, "%d_%s", n, field);
            ini->GetInteger(section, key, 0, &value);
            return value;
        };
        std::snprintf(key, sizeof key, "%d_Name", n);
        ini->GetString(section, key, "", node.item.szName, sizeof node.item.szName);
        std::snprintf(key, sizeof key, "%d_Title", n);
        ini->GetString(section, key, "", node.item.szTitle, sizeof node.item.szTitle);
        node.item.nValue16 = get("Level");
        node.item.nValue8 = get("Faction");
        node.item.nValue32[0] = get("Point");
        node.item.nValue32[1] = get("Activity");
        node.item.nLast = get("IsOnline");
        node.nHash = get("Hash");
        list.Append(node);
    }
    m_View.RefreshPage();
    return count;
}

void KUiGuildMemberLists::LoadOrRequest(int post) {
    if (!ValidPost(post)) return;
    const int read = ReadCache(post);
    // Set even when nothing was read: the 0 then matches the offset of the request below, and the
    // first chunk is accepted.
    s_Received[post - 1] = read;
    // One cached entry is enough to do without the server, and the lord's list is not requested
    // here at all. Directors are asked for when the guild's figures count at least one.
    if (post == GUILD_POST_LORD || read > 0) return;
    if (post == GUILD_POST_DIRECTOR && m_View.PostTotal(post) < 1) return;
    Request(post, 0);
}

void KUiGuildMemberLists::OnGuildData(const KUiTerritoryListHead* head, const KPilgarlicItem* members) {
    if (!head) return;
    const int post = head->nKind;
    if (!ValidPost(post)) return;
    const int count = head->nCount;
    // A chunk that is out of order, empty, larger than a chunk can be, or
    // without its entries is dropped.
    if (head->nValue != s_Received[post - 1] || count <= 0 || count > GUILD_MAX_CHUNK || !members) return;
    // Counts the whole chunk, including entries skipped below for an empty name or a full list,
    // because this is an offset into the server's list. With a total of 20, chunks of 7, 7 and 6
    // move it to 7, 14 and 20.
    s_Received[post - 1] += count;
    char guild[32];
    CopyFixed(guild, head->szName, sizeof head->szName);
    const char* own = m_View.GuildName();
    if (own && own[0] && std::strcmp(guild, own) == 0) {
        KLinkStruct<KGuildMemberNode>& list = m_Lists[post - 1];
        for (int i = 0; i < count; ++i) {
            if (!members[i].szName[0] || list.Count() >= kListCap) continue;
            list.Append(NodeOf(members[i]));
        }
        m_View.RefreshPage();
    }
    AppendToCache(guild, post, members, count);
    // Each chunk triggers the request for the next one; the chain ends when the count reaches the
    // post's total.
    if (s_Received[post - 1] < m_View.PostTotal(post)) Request(post, s_Received[post - 1]);
}

void KUiGuildMemberLists::RewriteCache(int post) {
    char section[96];
    GuildCacheSection(section, sizeof section, m_View.GuildName(), post);
    if (!section[0]) return;
    KHeldIni ini = OpenCache();
    if (!ini) return;
    ini->EraseSection(section);
    int n = 0;
    m_Lists[post - 1].ForEach([&](const KGuildMemberNode& node) { WriteEntry(*ini, section, n++, node); });
    SaveCache(*ini);
}

void KUiGuildMemberLists::OnGuildEvent(const KUiTerritoryEvent* event, int flag) {
    if (!event || !flag) return;
    char name[32], text[32];
    CopyFixed(name, event->szName, sizeof event->szName);
    CopyFixed(text, event->szText, sizeof event->szText);
    const char* player = m_View.PlayerName();
    const bool own = player && name[0] && std::strcmp(name, player) == 0;
    // The list among members, managers and directors that holds the name,
    // its cursor on the member.
    const auto find = [&]() -> int {
        // The hash sorts out most nodes cheaply and the name comparison settles equal hashes. On a
        // match the cursor stays on the node, which Current and RemoveCurrent below depend on. The
        // lord's list is not searched.
        if (!name[0]) return 0;
        const int32_t hash = GuildNameHash(name);
        for (int post = GUILD_POST_MEMBER; post <= GUILD_POST_DIRECTOR; ++post) {
            KLinkStruct<KGuildMemberNode>& list = m_Lists[post - 1];
            for (KGuildMemberNode* node = list.GetAt(0); node; list.Next(), node = list.Current())
                if (node->nHash == hash && std::strncmp(node->item.szName, name, sizeof name) == 0) return post;
        }
        return 0;
    };
    switch (event->nKind) {
    case 1: {
        if (own) {
            DeleteMemberCache();
            // The window owns this object and closing destroys it, so nothing here may touch a
            // member afterwards.
            m_View.DestroyWindow();
            return;
        }
        const int post = find();
        if (!post) return;
        m_Lists[post - 1].RemoveCurrent();
        RewriteCache(post);
        m_View.RefreshPage();
        return;
    }
    case 2: {
        if (own) {
            DeleteMemberCache();
            m_View.ReloadGuild();
            return;
        }
        const int from = find();
        if (!from) return;
        // Copied, not referenced, because RemoveCurrent frees the node. A manager made director
        // leaves list 2 and joins the end of list 3; a target outside 1 to 3 just removes the
        // member from the lists.
        const KGuildMemberNode node = *m_Lists[from - 1].Current();
        m_Lists[from - 1].RemoveCurrent();
        const int to = event->nValue[0];
        if (to >= GUILD_POST_MEMBER && to <= GUILD_POST_DIRECTOR) {
            m_Lists[to - 1].Append(node);
            RewriteCache(to);
        }
        RewriteCache(from);
        m_View.RefreshPage();
        return;
    }
    case 3:
        DeleteMemberCache();
        m_View.ReloadGuild();
        return;
    case 4:
        DeleteMemberCache();
        m_View.DestroyWindow();
        return;
    case 5: {
        if (own) {
            DeleteMemberCache();
            m_View.ReloadGuild();
            return;
        }
        if (!name[0]) return;
        // Name, title and post are all that is filled in; the other fields keep the record's
        // initial values until the list is downloaded again.
        KPilgarlicItem item{};
        std::memcpy(item.szName, name, sizeof name);
        std::memcpy(item.szTitle, text, sizeof text);
        item.nKind = GUILD_POST_MEMBER;
        KLinkStruct<KGuildMemberNode>& members = m_Lists[GUILD_POST_MEMBER - 1];
        if (members.Count() < kListCap) members.Append(NodeOf(item));
        RewriteCache(GUILD_POST_MEMBER);
        m_View.RefreshPage();
        return;
    }
    default: return;
    }
}

void KUiGuildMemberLists::ReloadFromServer() {
    const int post = m_CurrentPost;
    if (post < GUILD_POST_MEMBER || post > GUILD_POST_DIRECTOR) {
        m_View.ReloadGuild();
        return;
    }
    // List, counter and stored section all have to go before LoadOrRequest. ReadCache opens the
    // file afresh, so with the erased section unsaved it would find the old entries and no request
    // would be sent.
    m_Lists[post - 1].Clear();
    s_Received[post - 1] = 0;
    char section[96];
    GuildCacheSection(section, sizeof section, m_View.GuildName(), post);
    if (section[0]) {
        KHeldIni ini = OpenCache();
        if (ini) {
            ini->EraseSection(section);
            SaveCache(*ini);
        }
    }
    LoadOrRequest(post);
}

void KUiGuildMemberLists::DeleteMemberCache() { g_DeleteFile(GUILD_CACHE_FILE); }

// With no window there are no lists to edit, so the cache is dropped and the next opening can't
// show outdated members.
void KUiGuildMemberLists::OnGuildEventWithoutWindow() { DeleteMemberCache(); }
