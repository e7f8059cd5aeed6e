/*
 * Keeps the title settings and the titles the client player owns, and shows titles on characters
 * as the server directs. OnTitle takes the server's message and adds, removes or shows a title;
 * AddTitle copies the setting and fills the value into the name. RequestUseTitle only sends a wish
 * and marks it pending; the shown title changes when the server's answer reaches SetShownTitle,
 * which also lifts the mark. The settings must be loaded first, because a title without a setting
 * is not added. Windows read the result through the two shell queries at the end.
 */
#include "player/KPlayerTitle.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreStatusRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KDebug.h"
#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

namespace {

// Keyed by the 16-bit id that the packets carry. Adding entries does not move the others, so
// pointers from g_GetTitleSetting hold until the table is cleared.
std::map<uint16_t, KTitleSetting> g_TitleSettings;

constexpr const char* kTitleFile = "\\settings\\player\\title.txt";
constexpr const char* kImageFile = "\\settings\\picture\\title_image.txt";

// Fills the first integer conversion (%d, %i or %u with the flags - + 0 or
// space and a width of up to three digits) with the value; "%%" is a
// percent sign; anything else is copied as written, so a pattern from data
// never reads arguments it was not given.
void FormatPattern(const char* pattern, int value, char* out, size_t size) {
    // The text is built here first and copied out at the end. "Rank %03d" with 7 becomes "Rank
    // 007"; a second %d in the same pattern stays as text.
    std::string result;
    bool used = false;
    for (const char* p = pattern; *p;) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        if (p[1] == '%') {
            result += '%';
            p += 2;
            continue;
        }
        const char* q = p + 1;
        std::string spec = "%";
        while (*q && std::strchr("-+ 0", *q)) spec += *q++;
        int digits = 0;
        // A fourth digit ends the width and is then no conversion letter, so "%1234d" is copied
        // unchanged.
        while (*q >= '0' && *q <= '9' && digits < 3) {
            spec += *q++;
            ++digits;
        }
        if (!used && (*q == 'd' || *q == 'i' || *q == 'u') && !(*q >= '0' && *q <= '9')) {
            spec += *q == 'u' ? 'u' : 'd';
            // A width may be as large as 999, so snprintf's limit is needed: a longer number is
            // cut to 63 characters.
            char number[64];
            if (*q == 'u') std::snprintf(number, sizeof number, spec.c_str(), static_cast<unsigned>(value));
            else std::snprintf(number, sizeof number, spec.c_str(), value);
            result += number;
            used = true;
            p = q + 1;
        } else {
            // Copies what was scanned but not the character that stopped the scan; the loop looks
            // at that one afresh, since it may be another percent sign.
            result.append(p, static_cast<size_t>(q - p));
            p = q;
        }
    }
    // Leaves room for the terminator, so size must be at least 1; g_FormatTitleName asks for 128.
    const size_t n = result.size() < size - 1 ? result.size() : size - 1;
    std::memcpy(out, result.data(), n);
    out[n] = '\0';
}

}  // namespace

void g_ClearTitleSettings() { g_TitleSettings.clear(); }

int g_LoadTitleSettings() {
    KHeldTab titles(g_OpenTabFile(kTitleFile));
    if (!titles) {
        g_CoreConsole("[ERR] %s setting file loading failed!\n", kTitleFile);
        return 0;
    }
    // Both files are opened before the table is touched, so a missing image file adds no titles at
    // all.
    KHeldTab images(g_OpenTabFile(kImageFile));
    if (!images) {
        g_DebugLog("[ERR] %s setting file loading failed!\n", kImageFile);
        return 0;
    }
    std::map<int, std::string> imageNames;
    for (int line = 2; line <= images->GetHeight(); ++line) {
        int id = 0;
        char name[128] = {};
        images->GetInteger(line, "ID", 0, &id, 1);
        images->GetString(line, "ImageName", "", name, sizeof name, 1);
        // A repeated image id takes the last name, unlike titles below, where the first row wins.
        if (id > 0) imageNames[id] = name;
    }
    for (int line = 2; line <= titles->GetHeight(); ++line) {
        int id = 0;
        titles->GetInteger(line, "TitleId", 0, &id, 1);
        const uint16_t key = static_cast<uint16_t>(id);
        // The test uses the narrowed key, so 65537 counts as a repeat of 1. It also means that
        // loading again without a clear adds new ids but does not refresh old ones.
        if (id == 0 || g_TitleSettings.count(key)) continue;
        KTitleSetting s;
        titles->GetString(line, "TitleName", "", s.name, sizeof s.name, 1);
        s.id = id;
        // The column is found by this exact text, so the spelling has to agree with the table's
        // header.
        titles->GetInteger(line, "SpeicalGraphic", 0, &s.effect, 1);
        titles->GetInteger(line, "FaceId", 0, &s.faceId, 1);
        titles->GetInteger(line, "Duration", 0, &s.duration, 1);
        titles->GetString(line, "Desc", "", s.desc, sizeof s.desc, 1);
        titles->GetInteger(line, "YOffset", 0, &s.yOffset, 1);
        int imageId = 0;
        titles->GetInteger(line, "ImageId", 0, &imageId, 1);
        const auto image = imageNames.find(imageId);
        if (imageId >= 1 && image != imageNames.end())
            std::snprintf(s.image, sizeof s.image, "%s", image->second.c_str());
        g_TitleSettings[key] = s;
    }
    return 1;
}

// Only the low 16 bits of the id count, as when the table was filled.
const KTitleSetting* g_GetTitleSetting(int id) {
    const auto it = g_TitleSettings.find(static_cast<uint16_t>(id));
    return it == g_TitleSettings.end() ? nullptr : &it->second;
}

int g_FormatTitleName(int id, int value, char* buffer, size_t size) {
    const KTitleSetting* s = g_GetTitleSetting(id);
    // A small buffer is refused and not given a shortened name. When the answer is 0 the buffer is
    // untouched.
    if (!buffer || size < 128 || !s) return 0;
    FormatPattern(s->name, value, buffer, size);
    return 1;
}

// ----------------------------------------------------------- the player

void KPlayerTitle::Reset() {
    m_Shown.reset();
    m_Previous.reset();
    m_Groups.clear();
    m_nPending = 0;
}

// A title is identified by id and value together, so the same id can be owned with different
// values. The pointer leads into the group's vector and must not be kept across adding or removing
// titles.
KOwnedTitle* KPlayerTitle::FindOwned(int id, int value) {
    const auto group = m_Groups.find(GroupOf(id));
    if (group == m_Groups.end()) return nullptr;
    for (KOwnedTitle& t : group->second)
        if (t.id == static_cast<uint16_t>(id) && t.value == value) return &t;
    return nullptr;
}

const KOwnedTitle* KPlayerTitle::Find(int id, int value) const {
    // Casting away const lets both lookups share one search, which itself changes nothing.
    return const_cast<KPlayerTitle*>(this)->FindOwned(id, value);
}

// The pointers are borrowed from the groups and serve only until titles are next added or removed.
std::vector<const KOwnedTitle*> KPlayerTitle::All() const {
    std::vector<const KOwnedTitle*> out;
    for (const auto& group : m_Groups)
        for (const KOwnedTitle& t : group.second) out.push_back(&t);
    return out;
}

int KPlayerTitle::AddTitle(int id, int value, int64_t expiry) {
    const KTitleSetting* s = g_GetTitleSetting(id);
    if (!s) return 0;
    KOwnedTitle t;
    // The title carries its own copy of the setting, so filling in the name leaves the shared
    // pattern intact and a cleared settings table does not affect owned titles.
    t.setting = *s;
    g_FormatTitleName(id, value, t.setting.name, sizeof t.setting.name);
    t.id = static_cast<uint16_t>(id);
    t.value = value;
    // An expiry given by the caller wins over the setting's duration, which is counted in minutes.
    if (expiry != 0) {
        t.expiry = expiry;
    } else if (s->duration != 0) {
        // ceil(server time / 60 + duration) minutes, in seconds.
        const int64_t now = g_ServerNow();
        // Integer division rounds towards zero, so only times from 0 up need the 59 to round up.
        // At 125 seconds with a duration of 10, 184 / 60 gives 3, the sum is 13 minutes and the
        // title ends at 780.
        const int64_t minutes = (now >= 0 ? (now + 59) / 60 : now / 60) + s->duration;
        t.expiry = minutes * 60;
    }
    m_Groups[GroupOf(id)].push_back(t);
    return 1;
}

int KPlayerTitle::RemoveTitle(int id, int value) {
    const auto group = m_Groups.find(GroupOf(id));
    if (group == m_Groups.end()) return 0;
    std::vector<KOwnedTitle>& list = group->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id != static_cast<uint16_t>(id) || it->value != value) continue;
        auto same = [&](const std::optional<KTitleRef>& r) { return r && r->id == it->id && r->value == it->value; };
        // The references are compared and dropped before the erase, because the comparison reads
        // the entry through the iterator.
        if (same(m_Shown)) m_Shown.reset();
        if (same(m_Previous)) m_Previous.reset();
        list.erase(it);
        return 1;
    }
    return 0;
}

// Shows an owned title, or none when id and value are both 0. The character may be absent; the
// shown and previous titles are then still updated, without any change of look.
int KPlayerTitle::SetShownTitle(int id, int value) {
    KNpc* npc = m_pOwner ? g_GetNpc(m_pOwner->m_nIndex) : nullptr;
    if (npc) npc->SetTitleText("");
    const KOwnedTitle* found = nullptr;
    if (id != 0 || value != 0) {
        found = FindOwned(id, value);
        if (!found) return 0;
    }
    // The old title's effect has to go while m_Shown still names it, as the effect number is found
    // through that reference.
    if (m_Shown && npc) {
        if (const KOwnedTitle* shown = FindOwned(m_Shown->id, m_Shown->value))
            npc->m_StateEffects.erase(shown->setting.effect);
    }
    m_Previous = m_Shown;
    m_Shown.reset();
    if (found) {
        m_Shown = KTitleRef{found->id, found->value, found->expiry};
        if (npc) {
            const int effect = found->setting.effect;
            // An effect of 0 or less means none, and one the character already has is not added a
            // second time.
            if (effect > 0 && !npc->m_StateEffects.count(effect)) npc->AddStateEffect(effect);
            npc->SetTitleText(found->setting.name);
            npc->SetTitle(found->id);
        }
    } else if (npc) {
        npc->SetTitle(0);
    }
    // The notice follows the change of m_Shown, so a listener that asks for the current title
    // finds the new one.
    ntf::Title(0, 0);
    // Ends the wait begun by RequestUseTitle, which refuses further requests until this point.
    m_nPending = 0;
    return 1;
}

int KPlayerTitle::RequestUseTitle(int id, int value) {
    if (m_nPending) return 0;
    // The shown title is compared by id alone, so asking for the same id with another value sends
    // nothing.
    if (m_Shown && m_Shown->id == static_cast<uint16_t>(id)) return 0;
    const uint8_t zeros[8] = {};
    if (!KClientPacket::Extended(C2S_USE_TITLE, 0x81)
             .u16(static_cast<uint16_t>(id))
             .u32(static_cast<uint32_t>(value))
             .bytes(zeros, sizeof zeros)
             .Send())
        return 0;
    // Set only once the message was sent, so a failed send can be tried again.
    m_nPending = 1;
    return 1;
}

std::optional<KTitleRef> KPlayerTitle::GetActiveTitleInfo() const { return m_Shown; }

namespace {

KPlayer& Me() { return g_Player[1]; }

// S2C_TITLE: {u16 length, u8 operation, u16 id, u32 value, ...}.
void OnTitle(plat::ByteReader& msg) {
    msg.skip(2);
    const uint8_t op = msg.u8();
    const uint16_t id = msg.u16();
    const int32_t value = msg.i32();
    // A message too short for the common fields is dropped before it can change anything.
    if (!msg.ok()) return;
    switch (op) {
    case 0: {
        const int64_t expiry = msg.i64();
        if (msg.ok()) Me().m_cTitle.AddTitle(id, value, expiry);
        break;
    }
    case 1: Me().m_cTitle.RemoveTitle(id, value); break;
    case 2: {
        // These eight bytes hold the place where operation 0 carries the expiry; the character's
        // id comes after them.
        msg.skip(8);
        const uint32_t npcId = msg.u32();
        if (!msg.ok()) return;
        KNpc* npc = g_GetNpc(NpcSet.SearchID(npcId));
        if (!npc) return;
        // The client's own character goes through SetShownTitle, which keeps the record of what is
        // shown. For others no owned title exists here, so the name is formatted on the spot and
        // set directly.
        if (npc->GetPlayerIndex() == 1) {
            Me().m_cTitle.SetShownTitle(id, value);
        } else {
            char name[128] = {};
            // For an id without a setting the zeroed name stays empty, and the character's title
            // text is blanked.
            g_FormatTitleName(id, value, name, sizeof name);
            npc->SetTitleText(name);
            npc->SetTitle(id);
        }
        break;
    }
    default: break;
    }
}

// The title record of the windows: name, id, value, end time (32-bit
// seconds), description, image.
void FillRecord(const KOwnedTitle& t, KUiTitleRecord& r) {
    // The copies below take the size of the record's fields, so the title's arrays must be at
    // least as large. Clearing first leaves no old bytes in the rest of the record.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.szName, t.setting.name, sizeof r.szName);
    r.nId = t.id;
    r.nValue = t.value;
    r.uEndTime = static_cast<uint32_t>(t.expiry);
    std::memcpy(r.szDesc, t.setting.desc, sizeof r.szDesc);
    std::memcpy(r.szImage, t.setting.image, sizeof r.szImage);
}

int CurrentTitle(KUiTitleRecord* record, int) {
    const auto shown = Me().m_cTitle.GetActiveTitleInfo();
    // The shown title is only a reference, so it is looked up among the owned ones again; if it is
    // no longer there the answer is 0.
    const KOwnedTitle* t = shown ? Me().m_cTitle.Find(shown->id, shown->value) : nullptr;
    if (!t || !record) return 0;
    FillRecord(*t, *record);
    return 1;
}

// Without an array: how many titles the player owns; with one (sized by
// that answer): one record a title.
int TitleList(KUiTitleRecord* records, int) {
    // The list comes ordered by group and, within a group, by the order in which titles were
    // added.
    const std::vector<const KOwnedTitle*> all = Me().m_cTitle.All();
    if (!records) return static_cast<int>(all.size());
    auto* out = records;
    for (size_t i = 0; i < all.size(); ++i) FillRecord(*all[i], out[i]);
    return static_cast<int>(all.size());
}


}  // namespace

void RegisterTitleShellRows() {
    RegisterShellRow<ShellRow::Query::CurrentTitle, CurrentTitle>();
    RegisterShellRow<ShellRow::Query::TitleList, TitleList>();
}

void RegisterPlayerTitle() {
    // Only the shared settings are dropped here; the owned titles belong to the player and go with
    // KPlayerTitle::Reset.
    RegisterWorldReset("title settings", [] { g_ClearTitleSettings(); });
    RegisterS2CHandler(S2C_TITLE, 10, OnTitle);
}
