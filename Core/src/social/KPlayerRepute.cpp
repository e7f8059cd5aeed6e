/*
 * Builds a camp, class and level tree from the repute table and keeps the player's entries as the
 * server reports them. Load fills the tree from the top down; a bad part throws KBadSetting, and
 * the level above catches it and leaves an empty slot. OnPacket updates the entries separately,
 * without checking them against the tree. The module object answers queries from both stores and
 * returns 0 or an empty string for ids it does not find. PlugRepute connects the module, the
 * message handler and the world reset, after which settings must be loaded again.
 */
#include "social/KPlayerRepute.h"

#include <cstdio>
#include <algorithm>

#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IReputeModule.h"
#include "engine/KTabFile.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/SocialCommon.h"

namespace {

constexpr const char* kTable = "\\settings\\player\\repute.txt";

// A level, class or camp whose settings are wrong: the level above records it
// as missing.
struct KBadSetting {};

// Slot 0 is never handed out, and an id past the end gives null just as an empty slot does. The
// pointer belongs to the list and dies when the settings are cleared or reloaded.
template <typename T>
const T* Lookup(const std::vector<std::unique_ptr<T>>& list, int id) {
    return id >= 1 && id < static_cast<int>(list.size()) ? list[static_cast<size_t>(id)].get() : nullptr;
}

// Every id from 1 to one below the largest must hold an entry.
template <typename T>
void CheckConsistent(const std::vector<std::unique_ptr<T>>& list) {
    // The last slot is not examined, so a rejected entry with the largest id passes while one
    // below it throws. Writing i + 1 < size() also keeps an empty list from wrapping around, as
    // size() - 1 would.
    for (size_t i = 1; i + 1 < list.size(); ++i)
        if (!list[i]) throw KBadSetting();
}

// Puts an entry at its id (the list grows to hold it; a gap stays empty).
template <typename T>
void Place(std::vector<std::unique_ptr<T>>& list, int id, std::unique_ptr<T> entry) {
    // Id 3 in an empty list gives size 4, with slots 0 to 2 empty. Callers check the id's range
    // first, because a negative one would turn into a huge size here.
    if (list.size() <= static_cast<size_t>(id)) list.resize(static_cast<size_t>(id) + 1);
    list[static_cast<size_t>(id)] = std::move(entry);
}

// Answers from the flags alone, so an id whose class was rejected still counts as taken and a
// later row cannot fill it.
template <typename T>
bool Seen(const std::vector<std::unique_ptr<T>>& list, const std::vector<bool>& seen, int id) {
    (void)list;
    return static_cast<size_t>(id) < seen.size() && seen[static_cast<size_t>(id)];
}

// The default is 0, which the id checks reject as invalid, so a column without a usable id ends in
// a warning.
int Int(ITabFile& tab, int row, const char* column) {
    int value = 0;
    tab.GetInteger(row, column, 0, &value, 1);
    return value;
}

void Text(ITabFile& tab, int row, const char* column, char (&out)[64]) {
    tab.GetString(row, column, "", out, sizeof out, 1);
}

std::unique_ptr<KReputeLevel> BuildLevel(ITabFile& tab, int row) {
    auto level = std::make_unique<KReputeLevel>();
    Text(tab, row, "LevelName", level->name);
    if (!level->name[0]) std::printf("[WARN] Repute level name is null!\n");
    level->levelUp = std::max(Int(tab, row, "LevelUp"), 0);
    level->reqLevel = std::max(Int(tab, row, "ReqLevel"), 0);
    return level;
}

// Throws KBadSetting when the level list has a gap. LevelId 1 gives size 2 and passes; LevelId 2
// gives size 3 with slot 1 empty and throws. An id outside 1..MAX_LEVEL leaves the list empty,
// which passes, so the class is kept without levels.
std::unique_ptr<KReputeClass> BuildClass(ITabFile& tab, int row) {
    auto cls = std::make_unique<KReputeClass>();
    Text(tab, row, "ClassName", cls->name);
    if (!cls->name[0]) std::printf("[WARN] Repute class name is null!\n");
    cls->defaultLevel = static_cast<uint8_t>(std::max(Int(tab, row, "DefaultLevel"), 0));
    cls->limit = std::max(Int(tab, row, "Limit"), 0);
    // The class's own row gives its one level.
    const int id = Int(tab, row, "LevelId");
    if (id <= 0) {
        std::printf("[WARN] Repute level id %d invalid or conflict! ignored.\n", id);
    } else if (id > KReputeSetting::MAX_LEVEL) {
        std::printf("[WARN] Repute level id %d too large! ignored.\n", id);
    } else {
        try {
            Place(cls->levels, id, BuildLevel(tab, row));
        } catch (const KBadSetting&) {
            std::printf("[WARN] Repute level %d setting is incorrect, skipped.\n", id);
            Place(cls->levels, id, std::unique_ptr<KReputeLevel>());
        }
    }
    CheckConsistent(cls->levels);
    return cls;
}

// The camp name comes from the given row, but classes are gathered from row 2 to the last row,
// whatever their order. Gaps are therefore checked only after the loop.
std::unique_ptr<KReputeCamp> BuildCamp(ITabFile& tab, int row, int rows) {
    auto camp = std::make_unique<KReputeCamp>();
    Text(tab, row, "CampName", camp->name);
    if (!camp->name[0]) std::printf("[WARN] Repute camp name is null!\n");
    std::vector<bool> seen;
    for (int r = 2; r <= rows; ++r) {
        const int id = Int(tab, r, "ClassId");
        if (id <= 0 || Seen(camp->classes, seen, id)) {
            std::printf("[WARN] Repute class id %d invalid or conflict! ignored.\n", id);
            continue;
        }
        if (id > KReputeSetting::MAX_CLASS) {
            std::printf("[WARN] Repute class id %d too large! ignored.\n", id);
            continue;
        }
        if (seen.size() <= static_cast<size_t>(id)) seen.resize(static_cast<size_t>(id) + 1);
        // Set before the class is built, so the id stays reserved even if BuildClass throws.
        seen[static_cast<size_t>(id)] = true;
        try {
            Place(camp->classes, id, BuildClass(tab, r));
        } catch (const KBadSetting&) {
            std::printf("[WARN] Repute class %d setting is incorrect, skipped.\n", id);
            // Grows the list to include the failed id. If class 2 fails and is the largest, the
            // camp survives without it; if class 3 also exists, slot 2 is a gap and the whole camp
            // is rejected.
            Place(camp->classes, id, std::unique_ptr<KReputeClass>());
        }
    }
    CheckConsistent(camp->classes);
    return camp;
}

}  // namespace

const KReputeLevel* KReputeClass::GetLevel(int id) const { return Lookup(levels, id); }
const KReputeClass* KReputeCamp::GetClass(int id) const { return Lookup(classes, id); }
const KReputeCamp* KReputeSetting::GetCamp(int id) const { return Lookup(m_Camps, id); }

int KReputeSetting::Load() {
    m_Camps.clear();
    ITabFile* tab = g_OpenTabFile(kTable);
    if (!tab) return 0;
    const int rows = tab->GetHeight();
    if (rows < 2) {
        tab->Release();
        return 0;
    }
    // Only this row's CampId is read, so a load builds one camp at most.
    const int id = Int(*tab, 2, "CampId");
    if (id <= 0) {
        std::printf("[WARN] Repute camp id invalid or conflict! ignored.\n");
    } else if (id > MAX_CAMP) {
        std::printf("[WARN] Repute camp id too large! ignored.\n");
    } else {
        try {
            // KBadSetting must be caught here, or it would skip the Release below.
            Place(m_Camps, id, BuildCamp(*tab, 2, rows));
        } catch (const KBadSetting&) {
            std::printf("[WARN] Repute camp %d setting is incorrect, skipped.\n", id);
            Place(m_Camps, id, std::unique_ptr<KReputeCamp>());
        }
    }
    tab->Release();
    // A table that built no camp defines none.
    bool any = false;
    for (const auto& camp : m_Camps) any = any || camp != nullptr;
    // CampId 1 passes this check, while CampId 2 leaves slot 1 empty, so the settings are cleared
    // and 0 is returned.
    try {
        CheckConsistent(m_Camps);
    } catch (const KBadSetting&) {
        any = false;
    }
    if (!any) m_Camps.clear();
    return any ? 1 : 0;
}

// The pointer leads into the vector: a later new entry or a Reset can invalidate it, so it must
// not be kept.
const KPlayerRepute::KData* KPlayerRepute::FindEntry(int camp, int cls) const {
    for (const KData& d : m_Entries)
        if (d.camp == camp && d.cls == cls) return &d;
    return nullptr;
}

void KPlayerRepute::OnPacket(const uint8_t* message, uint32_t size) {
    plat::ByteReader msg(message, size);
    msg.skip(3);
    const uint8_t subType = msg.u8();
    msg.skip(1);
    KData in;
    in.camp = msg.u8();
    in.cls = msg.u8();
    in.level = msg.u8();
    in.points = msg.i32();
    // Nothing is stored until the full record has been read, so a short message cannot leave a
    // half-updated entry.
    if (!msg.ok() || subType != 1) return;
    for (KData& d : m_Entries)
        if (d.camp == in.camp && d.cls == in.cls) {
            d.level = in.level;
            d.points = in.points;
            return;
        }
    m_Entries.push_back(in);
}

KReputeSetting& g_ReputeSetting() {
    static KReputeSetting* setting = new KReputeSetting;
    return *setting;
}

KPlayerRepute& g_PlayerRepute() {
    static KPlayerRepute* repute = new KPlayerRepute;
    return *repute;
}

namespace {

class KReputeModule final : public IReputeModule {
public:
    int LoadSettings() override { return g_ReputeSetting().Load(); }
    void ClearSettings() override { g_ReputeSetting().Clear(); }
    // Either output may be null, and both stay untouched when there is no entry.
    int GetRepute(int camp, int cls, int* level, int* points) override {
        const KPlayerRepute::KData* d = g_PlayerRepute().FindEntry(camp, cls);
        if (!d) return 0;
        if (level) *level = d->level;
        if (points) *points = d->points;
        return 1;
    }
    int GetLevelSetting(int camp, int cls, int level, int* levelUp, int* reqLevel) override {
        const KReputeCamp* c = g_ReputeSetting().GetCamp(camp);
        const KReputeClass* k = c ? c->GetClass(cls) : nullptr;
        const KReputeLevel* l = k ? k->GetLevel(level) : nullptr;
        if (!l) return 0;
        if (levelUp) *levelUp = l->levelUp;
        if (reqLevel) *reqLevel = l->reqLevel;
        return 1;
    }
    const char* GetName(int camp, int cls, int level) override {
        const KReputeCamp* c = g_ReputeSetting().GetCamp(camp);
        if (!c) return "";
        // As id 0 holds no entry, it serves here as a stop mark: class 0 asks for the camp's name
        // and level 0 for the class's name.
        if (cls == 0) return c->name;
        const KReputeClass* k = c->GetClass(cls);
        if (!k) return "";
        if (level == 0) return k->name;
        const KReputeLevel* l = k->GetLevel(level);
        return l ? l->name : "";
    }
    void ResetPlayer() override { g_PlayerRepute().Reset(); }
};

KReputeModule g_ReputeModule;

// S2C_REPUTE: {u16 length, u8 sub-type, u8, u8 camp, u8 class, u8 level, u32 points}.
void OnRepute(plat::ByteReader& msg) { g_PlayerRepute().OnPacket(msg.data(), static_cast<uint32_t>(msg.size())); }

}  // namespace

void PlugRepute(KWorldModules& modules) {
    modules.repute = &g_ReputeModule;
    // 12 is what OnPacket consumes: 3 skipped bytes, the sub-type, 1 skipped byte, camp, class,
    // level and 4 bytes of points.
    RegisterS2CHandler(S2C_REPUTE, 12, OnRepute);
    RegisterWorldReset("repute", [] {
        g_PlayerRepute().Reset();
        g_ReputeSetting().Clear();
    });
}
