// Titles: names shown with a character, granted by the server for a time.
// The settings come from title.txt and title_image.txt; the client
// player's owned titles live in KPlayerTitle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class KPlayer;

struct KTitleSetting {
    int32_t id = 0;
    int32_t duration = 0;  // minutes, 0 = no expiry
    int32_t effect = 0;    // the state effect shown with the title
    int32_t faceId = 0;
    char name[128] = {};   // a pattern taking the title's value
    char desc[256] = {};
    char image[128] = {};
    int32_t yOffset = 0;
};

struct KOwnedTitle {
    KTitleSetting setting;  // with the name formatted
    uint16_t id = 0;
    int32_t value = 0;
    int64_t expiry = 0;  // seconds, 0 = none
};

// The identity of a title: id and value together.
struct KTitleRef {
    uint16_t id = 0;
    int32_t value = 0;
    int64_t expiry = 0;
};

int g_LoadTitleSettings();
void g_ClearTitleSettings();
const KTitleSetting* g_GetTitleSetting(int id);
// Formats the name pattern of a title with its value: 0 for a null buffer,
// a size below 128 or an unknown id.  Only one integer conversion of the
// pattern is filled; any other conversion is copied as written.
int g_FormatTitleName(int id, int value, char* buffer, size_t size);

class KPlayerTitle {
public:
    explicit KPlayerTitle(KPlayer* owner) : m_pOwner(owner) {}

    int AddTitle(int id, int value, int64_t expiry);
    int RemoveTitle(int id, int value);
    int SetShownTitle(int id, int value);
    int RequestUseTitle(int id, int value);
    // The shown title's identity, or none.
    std::optional<KTitleRef> GetActiveTitleInfo() const;
    const KOwnedTitle* Find(int id, int value) const;
    // Every owned title in group order.
    std::vector<const KOwnedTitle*> All() const;
    void Reset();

private:
    KOwnedTitle* FindOwned(int id, int value);
    static uint16_t GroupOf(int id) { return static_cast<uint16_t>((id & 0xFF) | 0x100); }

    KPlayer* m_pOwner;
    // Shown and previous titles are kept by identity, so removing another
    // title of the group never moves them.
    std::optional<KTitleRef> m_Shown;
    std::optional<KTitleRef> m_Previous;
    std::map<uint16_t, std::vector<KOwnedTitle>> m_Groups;
    int m_nPending = 0;
};
