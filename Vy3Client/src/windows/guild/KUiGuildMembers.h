// The guild window's four member lists (one per post: 1 members, 2
// managers, 3 directors, 4 the lord), their download in chunks and their
// cache file "\user\temp\guildtemp.dat", which keeps every chunk so that a
// post reopened later is shown without asking the server again.
//
// The lists belong to the guild window; what they need of it (the guild's
// name and totals, the player's name, refreshing or reloading the window)
// comes through IGuildMemberView.  Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <list>

#include "core/CoreRecords.h"

// One member as the server describes it: name, level (nValue16), class
// number (nValue8), post (nKind), title, points (nValue32[0]), activity
// (nValue32[1]) and on line (nLast, non-zero when on line).
using KPilgarlicItem = KUiTerritoryMember;

constexpr int GUILD_POST_MEMBER = 1;
constexpr int GUILD_POST_MANAGER = 2;
constexpr int GUILD_POST_DIRECTOR = 3;
constexpr int GUILD_POST_LORD = 4;
// The most entries a chunk of a list carries.
constexpr int GUILD_MAX_CHUNK = 7;
constexpr const char* GUILD_CACHE_FILE = "\\user\\temp\\guildtemp.dat";

// The key of a member name: 0 for an empty name.
int32_t GuildNameHash(const char* name);

struct KGuildMemberNode {
    KPilgarlicItem item{};
    int32_t nHash = 0;
};

// A list in insertion order with a cursor.
template <class T>
class KLinkStruct {
public:
    void Append(const T& value) { m_Items.push_back(value); }
    void Clear() {
        m_Items.clear();
        m_Cursor = m_Items.end();
    }
    int Count() const { return static_cast<int>(m_Items.size()); }
    // The node at index (clamped to the list), the cursor left on it; null
    // for an empty list.
    T* GetAt(int index) {
        if (m_Items.empty()) return nullptr;
        if (index < 0) index = 0;
        if (index >= Count()) index = Count() - 1;
        m_Cursor = m_Items.begin();
        std::advance(m_Cursor, index);
        return &*m_Cursor;
    }
    T* Current() { return m_Cursor == m_Items.end() ? nullptr : &*m_Cursor; }
    void Next() {
        if (m_Cursor != m_Items.end()) ++m_Cursor;
    }
    // Removes the node under the cursor; the cursor moves to the following
    // node, or to the new tail when the tail was removed.
    void RemoveCurrent() {
        if (m_Cursor == m_Items.end()) return;
        m_Cursor = m_Items.erase(m_Cursor);
        if (m_Cursor == m_Items.end() && !m_Items.empty()) m_Cursor = std::prev(m_Items.end());
    }
    template <class F>
    void ForEach(F f) const {
        for (const T& item : m_Items) f(item);
    }

private:
    std::list<T> m_Items;
    typename std::list<T>::iterator m_Cursor = m_Items.end();
};

// What the member lists ask of the guild window.
class IGuildMemberView {
public:
    virtual ~IGuildMemberView() = default;
    virtual const char* GuildName() = 0;     // the player's guild ("" unknown)
    virtual const char* PlayerName() = 0;    // the client player's name
    virtual int PostTotal(int post) = 0;     // entries a complete list has
    virtual void RefreshPage() = 0;          // the current list page again
    virtual void ReloadGuild() = 0;          // asks for the guild's data again
    virtual void DestroyWindow() = 0;
};

class KUiGuildMemberLists {
public:
    explicit KUiGuildMemberLists(IGuildMemberView& view) : m_View(view) {}

    // Empties the lists and counters (the window opens).
    void Reset();
    // Makes post current; loads its list when it is empty.
    void ShowPost(int post);
    int CurrentPost() const { return m_CurrentPost; }
    // Makes post current without loading its list (posts 1..4).
    void SetCurrentPost(int post) {
        if (post >= GUILD_POST_MEMBER && post <= GUILD_POST_LORD) m_CurrentPost = post;
    }
    // Fills a post's list from the cache, or asks the server for it.
    void LoadOrRequest(int post);
    // One chunk of a post's list (count entries of members).
    void OnGuildData(const KUiTerritoryListHead* head, const KPilgarlicItem* members);
    // A membership event; acts only when flag is non-zero.
    void OnGuildEvent(const KUiTerritoryEvent* event, int flag);
    // Throws the current post's cache away and downloads it again.
    void ReloadFromServer();
    KLinkStruct<KGuildMemberNode>* List(int post);
    // The entries of a post that arrived since its list was emptied.
    static int Received(int post);

    // Deletes the cache file.
    static void DeleteMemberCache();
    // A guild event while no guild window exists.
    static void OnGuildEventWithoutWindow();

private:
    int ReadCache(int post);
    void RewriteCache(int post);
    void Request(int post, int first);

    IGuildMemberView& m_View;
    KLinkStruct<KGuildMemberNode> m_Lists[4];
    int m_CurrentPost = -1;
};

// The cache section of a post of a guild: the guild name with every byte
// that could break an ini line or section name replaced, then "_Master",
// "_Director", "_Manager" or "_Member".  Empty for a post outside 1..4.
void GuildCacheSection(char* out, int size, const char* guild, int post);
