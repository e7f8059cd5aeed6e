/*
 * Loads the partner and pet settings and manages the partner records built on them. LoadAll reads
 * two tables and two ini files into the KPartnerSetting that g_PartnerSetting returns, and records
 * refer to its rows by setting id. KPartnerPool hands out records from a fixed array through a
 * list of free indexes: Reset fills the list, Alloc takes from its front and Release puts back at
 * its end. A record's own methods keep its values and reload or create its npc when they change.
 */
#include "player/KPartner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IPartnerModule.h"
#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "core/CoreNotify.h"
#include "item/KItem.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/KPlayer.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

namespace {

constexpr const char* kPartnerTable = "\\settings\\partner\\partner.txt";
constexpr const char* kPetIni = "\\settings\\partner\\pet.ini";
constexpr const char* kNameTypes = "\\settings\\partner\\petnametype.txt";
constexpr const char* kPetChat = "\\settings\\partner\\petchat.ini";

// Which pet.ini section each limit 1..8 comes from.
constexpr const char* kLimitSections[KPartnerSetting::LIMIT_COUNT] = {
    "AutoFeed", "AutoSkill", "AutoRepair", "AutoRepair", "AutoRepair", "GetExp", "LookLife", "Protect"};

// Empties the buffer before the read, so the answer tells whether the cell held text and a missing
// cell never leaves old bytes behind. The size must be at least 1.
bool Cell(ITabFile& tab, int row, const char* column, char* out, unsigned size) {
    out[0] = 0;
    tab.GetString(row, column, "", out, size, 1);
    return out[0] != 0;
}

// Reads the cell as text first, because the default 0 of GetInteger cannot be told from a written
// 0. An empty cell answers false and leaves *out as it was.
bool IntCell(ITabFile& tab, int row, const char* column, int* out) {
    char text[32];
    if (!Cell(tab, row, column, text, sizeof text)) return false;
    tab.GetInteger(row, column, 0, out, 1);
    return true;
}

// A tab file with at least one data row, or null after the file's message.
ITabFile* OpenTable(const char* path) {
    // The caller owns the table and must Release it; one that is too short is released here. The
    // height counts the header line, so 2 means one data row.
    ITabFile* tab = g_OpenTabFile(path);
    if (!tab) {
        std::printf("ERROR: File \"%s\" not found!!!\n", path);
        return nullptr;
    }
    if (tab->GetHeight() < 2) {
        std::printf("ERROR: File \"%s\" illegal content : Feature not enough!!!\n", path);
        tab->Release();
        return nullptr;
    }
    return tab;
}

}  // namespace

// ---------------------------------------------------------------- settings

int KPartnerSetting::LoadAll() {
    // The three loads run one after another and are joined only at the end, so a failure in one
    // does not keep the others from loading.
    const int table = LoadPartnerTable();
    const int pet = LoadPetIni();
    const int names = LoadNameTypes();
    m_HealthLess.clear();
    m_ChatLines.clear();
    IIniFile* chat = g_OpenIniFile(kPetChat);
    if (chat) {
        char line[256];
        chat->GetString("Event", "HealthLess", "", line, sizeof line);
        m_HealthLess = line;
        int count = 0;
        chat->GetInteger("Sentence", "Count", 0, &count);
        // A count far above what the file can hold reads only what is there.
        for (int i = 0; i < count; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%d", i);
            if (!chat->GetString("Sentence", key, "", line, sizeof line)) break;
            m_ChatLines.emplace_back(line);
        }
        chat->Release();
    }
    // Answers 1 only when all four files loaded; for the chat file, opening it is enough.
    return table && pet && names && chat ? 1 : 0;
}

int KPartnerSetting::LoadPartnerTable() {
    m_Rows.clear();
    ITabFile* tab = OpenTable(kPartnerTable);
    if (!tab) return 0;
    const int rows = tab->GetHeight();
    int ok = 1;
    // Row 1 holds the column names, so data runs from 2 to the height itself. An empty or repeated
    // PARTNER_ID stops the reading; the rows read before it stay.
    for (int r = 2; r <= rows && ok; ++r) {
        int id = -1;
        if (!IntCell(*tab, r, "PARTNER_ID", &id) || m_Rows.count(id)) {
            std::printf("ERROR: File \"%s\" illegal content : Feature error!!!\n", kPartnerTable);
            ok = 0;
            break;
        }
        KRow& row = m_Rows[id];
        // These columns are required. The chain stops at the first empty cell and fails the table.
        const bool complete = IntCell(*tab, r, "NPC_INDEX", &row.npcIndex) && IntCell(*tab, r, "SEX", &row.sex) &&
                              IntCell(*tab, r, "BASESKILL", &row.baseSkill) &&
                              IntCell(*tab, r, "PHYSICAL_DAMAGE", &row.physicalDamage) &&
                              IntCell(*tab, r, "AIMODE", &row.aiMode) && Cell(*tab, r, "NAME", row.name, sizeof row.name);
        if (!complete) {
            std::printf("ERROR: File \"%s\" illegal content : NpcIndex error!!!\n", kPartnerTable);
            ok = 0;
            break;
        }
        // From here on the cells are optional, so the answers are ignored: an empty number keeps
        // the row's default and an empty text stays empty.
        IntCell(*tab, r, "CENTERX", &row.centerX);
        IntCell(*tab, r, "CENTERY", &row.centerY);
        Cell(*tab, r, "ANIMATEIMAGE", row.animateImage, sizeof row.animateImage);
        Cell(*tab, r, "HEADIMAGE", row.headImage, sizeof row.headImage);
        Cell(*tab, r, "ICONIMAGE", row.iconImage, sizeof row.iconImage);
        Cell(*tab, r, "DESC", row.desc, sizeof row.desc);
    }
    // Errors leave the loop by break and not by return, so the table is released on each path.
    tab->Release();
    return ok;
}

// Resets the limits before opening the file, so a missing pet.ini leaves them at their defaults
// and not at the values of an earlier load. Limits 3, 4 and 5 read the same section and come out
// equal.
int KPartnerSetting::LoadPetIni() {
    for (KPetFunctionLimit& l : m_Limits) l = KPetFunctionLimit();
    m_nHideUiNeedHealth = 0;
    IIniFile* ini = g_OpenIniFile(kPetIni);
    if (!ini) return 0;
    for (int i = 0; i < LIMIT_COUNT; ++i) {
        KPetFunctionLimit& l = m_Limits[i];
        // GetInteger writes an int while needSpirit has 16 bits, hence the step through a local.
        // Only the low 16 bits are kept: 70000 would become 4464.
        int spirit = 0;
        ini->GetInteger(kLimitSections[i], "NeedHealth", 0, &l.needHealth);
        ini->GetInteger(kLimitSections[i], "NeedSpirit", 0, &spirit);
        l.needSpirit = static_cast<uint16_t>(spirit);
        ini->GetInteger(kLimitSections[i], "HealthSub", 0, &l.healthSub);
        ini->GetInteger(kLimitSections[i], "Param", 0, &l.param);
    }
    ini->GetInteger("Normal", "HideUiNeedHeath", 0, &m_nHideUiNeedHealth);
    ini->Release();
    return 1;
}

int KPartnerSetting::LoadNameTypes() {
    m_NameTypes.clear();
    ITabFile* tab = OpenTable(kNameTypes);
    if (!tab) return 0;
    const int rows = tab->GetHeight();
    for (int r = 2; r <= rows; ++r) {
        char type[32];
        Cell(*tab, r, "Type", type, sizeof type);
        // An empty cell is stored too, because the position is the type number: row 2 is type 1,
        // row 5 is type 4. Skipping a row would shift all later types.
        m_NameTypes.emplace_back(type);
    }
    tab->Release();
    return 1;
}

void KPartnerSetting::Clear() {
    m_Rows.clear();
    for (KPetFunctionLimit& l : m_Limits) l = KPetFunctionLimit();
    m_nHideUiNeedHealth = 0;
    m_NameTypes.clear();
    m_HealthLess.clear();
    m_ChatLines.clear();
}

// The pointer leads into m_Rows, so it must not be kept across Clear or a new load.
const KPartnerSetting::KRow* KPartnerSetting::Find(int settingId) const {
    auto it = m_Rows.find(settingId);
    return it == m_Rows.end() ? nullptr : &it->second;
}

int KPartnerSetting::GetNpcIndex(int settingId) const {
    const KRow* row = Find(settingId);
    return row ? row->npcIndex : -1;
}

// Limits are numbered from 1: number 3 is m_Limits[2]. Any number outside 1 to LIMIT_COUNT gives
// null.
const KPetFunctionLimit* KPartnerSetting::Limit(int number) const {
    return number >= 1 && number <= LIMIT_COUNT ? &m_Limits[number - 1] : nullptr;
}

const char* KPartnerSetting::NameType(int type) const {
    return type >= 1 && type <= static_cast<int>(m_NameTypes.size()) ? m_NameTypes[static_cast<size_t>(type - 1)].c_str()
                                                                     : nullptr;
}

// Created at the first call and never deleted, so it stays usable while other static objects are
// destroyed at exit.
KPartnerSetting& g_PartnerSetting() {
    static KPartnerSetting* setting = new KPartnerSetting;
    return *setting;
}

// ---------------------------------------------------------------- records

int KPartner::GetValue(int type) const {
    // An unknown type answers 0, which looks the same as a stored 0.
    switch (type) {
        case pv_kind: return m_nKind;
        case pv_setting: return m_nSettingId;
        case pv_series: return m_nSeries;
        case pv_level: return m_nLevel;
        case pv_feature: return m_nFeature;
        case pv_health: return m_nHealth;
        case pv_spirit: return m_nSpirit;
        case pv_protect_left: return m_nProtectLeft;
        case pv_protect_total: return m_nProtectTotal;
        case pv_value13: return m_nValue13;
        case pv_slot: return m_nSlot;
        default: return 0;
    }
}

// Answers 0 for an unknown type and changes nothing. Health and spirit are capped at their maximum
// only; a negative value is stored as given.
int KPartner::SetValue(int type, int value) {
    switch (type) {
        case pv_kind: m_nKind = value; break;
        case pv_setting: m_nSettingId = value; break;
        case pv_series: m_nSeries = value; break;
        case pv_level: m_nLevel = value; break;
        case pv_feature: m_nFeature = value; break;
        case pv_health: m_nHealth = std::min(value, MAX_HEALTH); break;
        case pv_spirit: m_nSpirit = std::min(value, MAX_SPIRIT); break;
        case pv_protect_left: m_nProtectLeft = value; break;
        case pv_protect_total: m_nProtectTotal = value; break;
        case pv_value13: m_nValue13 = value; break;
        case pv_slot: m_nSlot = value; break;
        default: return 0;
    }
    return 1;
}

void KPartner::SetName(const char* name) { std::snprintf(m_szName, sizeof m_szName, "%s", name ? name : ""); }

// A summoned partner takes the name of its settings row each time, over any name it had. A pet
// takes its owner's name only while it has none, so a name already given stays.
void KPartner::TakeDefaultName() {
    if (m_nKind == partner_summon) {
        if (const KPartnerSetting::KRow* row = g_PartnerSetting().Find(m_nSettingId)) SetName(row->name);
        return;
    }
    const KNpc* owner = m_pOwner && m_pOwner->m_nIndex > 0 ? g_GetNpc(m_pOwner->m_nIndex) : nullptr;
    if (m_nKind == partner_pet && !m_szName[0] && owner) SetName(owner->m_szName);
}

// Works only on a record that already has an owner and a setting; the check looks at the old
// setting id, not at the one passed in. All values are stored before the npc is reloaded or
// created. Health, spirit and name are not set here.
int KPartner::Update(int settingId, int series, int level, int feature, int kind, uint32_t npcId) {
    if (!m_pOwner || m_nSettingId <= 0) return 0;
    m_nFeature = feature;
    m_nSettingId = settingId;
    m_nSeries = series;
    m_nLevel = level;
    m_nKind = kind;
    m_dwNpcId = npcId;
    if (Npc())
        Reload();
    else
        CreateNpc(npcId);
    return 1;
}

// Needs an npc that already exists, while Update would create one.
int KPartner::SetLevel(int level) {
    if (!m_pOwner || !Npc() || m_nSettingId <= 0 || level <= 0) return 0;
    m_nLevel = level;
    Reload();
    ApplyOwnerCamp();
    return 1;
}

void KPartner::Clear() {
    // The slot outlives the wipe, since assigning a fresh record resets every other field.
    const int slot = m_nSlot;
    *this = KPartner();
    m_nSlot = slot;
}

// Answers null when no record is free. The owner is not set here, and Update and SetLevel refuse a
// record without one. Health and spirit pass through SetValue and so get its caps; of the name
// type only the low byte is kept, 258 becoming 2.
KPartner* KPartnerPool::Alloc(int settingId, int series, int level, int feature, int health, int spirit, int kind,
                              int nameType, int nameTypeValue) {
    if (m_Free.empty()) return nullptr;
    KPartner* p = &m_Records[m_Free.front()];
    m_Free.erase(m_Free.begin());
    p->SetValue(pv_setting, settingId);
    p->SetValue(pv_series, series);
    p->SetValue(pv_level, level);
    p->SetValue(pv_feature, feature);
    p->SetValue(pv_health, health);
    p->SetValue(pv_spirit, spirit);
    p->SetValue(pv_kind, kind);
    p->m_nNameType = nameType & 0xFF;
    p->m_nNameTypeValue = nameTypeValue;
    return p;
}

// The pointer must lead into m_Records, as the index is worked out from it. Record 0 and records
// already free are ignored, so a second release does not list an index twice. The npc is removed
// first because Clear wipes the npc id.
void KPartnerPool::Release(KPartner* partner) {
    const int index = static_cast<int>(partner - m_Records);
    if (index < 1 || index >= SIZE) return;
    if (std::find(m_Free.begin(), m_Free.end(), index) != m_Free.end()) return;
    partner->RemoveNpc();
    partner->Clear();
    m_Free.push_back(index);
}

// Wipes each record, slots included, without removing npcs. Index 0 never enters the free list, so
// Alloc gives 1 first after a reset and never record 0.
void KPartnerPool::Reset() {
    m_Free.clear();
    for (int i = 0; i < SIZE; ++i) m_Records[i] = KPartner();
    for (int i = 1; i < SIZE; ++i) m_Free.push_back(i);
}

// Kept for the life of the process in the same way as g_PartnerSetting.
KPartnerPool& g_PartnerPool() {
    static KPartnerPool* pool = new KPartnerPool;
    return *pool;
}
