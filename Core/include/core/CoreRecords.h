// Records through which the windows and the world library name game objects
// and players.  Caller-owned; the world library fills or reads them in place.
#pragma once

#include <cstddef>
#include <cstdint>

// A game object in a container, on the ground or in a list (seven ints).
struct KUiObjectDesc {
    int32_t nKind;    // 0 none, 5 item, 11 shop goods, 13 viewed equipment, 14 item link, skill kinds...
    int32_t nIndex;   // item index, goods id, skill id or state key
    int32_t nX;       // cell column, or equipment place
    int32_t nY;       // cell row
    int32_t nWidth;   // in cells
    int32_t nHeight;  // in cells
    int32_t nPlace;   // the window place kind
};
static_assert(sizeof(KUiObjectDesc) == 28);

// Object kinds of KUiObjectDesc::nKind.
enum {
    UOD_NONE = 0,
    UOD_SKILL = 4,
    UOD_ITEM = 5,
    UOD_SHOP_GOODS = 11,
    UOD_VIEW_EQUIP_ITEM = 13,
    UOD_ITEM_LINK = 14,
    UOD_SKILL_10004 = 0x10004,
    UOD_SKILL_20004 = 0x20004,
    UOD_CLIENT_STATE = 0x30004,
    UOD_SHORTCUT_SKILL = 0x40004,
};

// How an item's icon is drawn (seven int32).
struct KItemPaintOptions {
    int32_t Centred = 0;        // the point is the icon's centre; with the new-item box
    int32_t ShowKindCount = 0;  // the number of such items in the bags
    int32_t ShowStack = 0;
    int32_t CoolDown = 0;       // the overlay of a running cool-down
    int32_t Big = 0;
    int32_t Female = 0;
    int32_t Alpha = -1;  // -1 or less: the image's own
};
static_assert(sizeof(KItemPaintOptions) == 28);

// Where DrawObjectIcon puts an icon drawn from its object's index alone (a
// skill's): nowhere, with its corner at the point, or centred on the point.
enum class KIconPlacement : int32_t { None = -1, AtPoint = 0, Centred = 1 };

// How DrawObjectIcon draws an object.  Items (kinds 5, 11 and 12) are drawn
// with their options and not at all without them; every other kind by its
// placement.
struct KObjectIconStyle {
    KIconPlacement placement = KIconPlacement::None;
    const KItemPaintOptions* item = nullptr;  // caller-owned, read during the call
};

// A price as the world library gives it (QRY_ITEM_PRICE_INFO and its kin);
// LST_IS_STACKABLE writes the stack count into nPrice.
struct KUiPriceInfo {
    char szName[64];      // zero-terminated
    char szCurrency[64];  // the currency word, zero-terminated
    int32_t nPrice;       // the unit price
    int32_t nCurrencyId;
    int32_t nCountLimit;
    int32_t nAffordable;  // 1 when one unit can be paid
};
static_assert(sizeof(KUiPriceInfo) == 144);

// A purchase of shop goods: how many, and whether the player's bound coins
// count towards an item-coin price (1) or only the unbound ones (0).
struct KUiBuyAmount {
    int32_t nCount;
    int32_t nBoundCoin;
};

// A player or NPC named for the windows.
struct KUiPlayerRef {
    char szName[32];   // zero-terminated
    uint32_t uId;      // the NPC's server id
    uint32_t uOwnerId; // the id that team and territory applications use; 0 none
    int32_t nReserved1;
    int32_t bFemale;   // written by FindNpcByName only
    int32_t nReserved2;
    int32_t nIndex;    // 1..255 in the NPC table
    int32_t nResKind;  // kind of the NPC's resource
};
static_assert(sizeof(KUiPlayerRef) == 60);
static_assert(offsetof(KUiPlayerRef, nIndex) == 52);

// One member of the client player's team as the team bar shows it
// (TACT_MEMBER_LIST_UI).
struct KUiTeamMemberRec {
    uint32_t uId;        // the member's player id
    uint8_t byLeader;    // 1 for the team's first slot
    uint8_t byMode;      // the team's admission mode 0..2
    uint8_t byFaction;
    uint8_t byLevel;
    uint8_t byLife;      // percent; 100 while not in view
    uint8_t bySpare;
    char szName[34];     // zero-terminated
};
static_assert(sizeof(KUiTeamMemberRec) == 44);

// The team summary the windows read (TACT_INFO, NTF_TEAM_CHANGED).
struct KUiTeamInfo {
    int32_t nIsLeader;
    int32_t nMemberCount;
    int32_t nAdmission;
    int32_t nTeamId;
    int32_t nPickMode;
    int32_t nExpMode;
};
static_assert(sizeof(KUiTeamInfo) == 24);

// The wanted name and modes of a team to found (TACT_CREATE, TACT_INVITE).
struct KUiTeamCreate {
    char szName[32];
    int32_t nPickMode;
    int32_t nExpMode;
};
static_assert(sizeof(KUiTeamCreate) == 40);

// A chat line as the windows hand it in and receive it: the flag byte (a line
// is sent only while it is 0), the header and text lengths, the sender, and
// the header bytes the windows put in front of the text.
constexpr int CHAT_HEADER_MAX = 16;
constexpr int CHAT_TEXT_MAX = 511;
struct KUiChatRecord {
    uint8_t byFlag;
    uint8_t byHeaderLength;  // at most CHAT_HEADER_MAX
    uint16_t wTextLength;
    char szSender[32];       // zero-terminated
    uint8_t header[CHAT_HEADER_MAX];
};
static_assert(sizeof(KUiChatRecord) == 52);

// A private line (NTF_CHAT_25): the sender's 4 header bytes, the text length
// and the zero-terminated text.
struct KUiPrivateLine {
    uint8_t header[4];
    uint16_t wTextLength;
    char szText[CHAT_TEXT_MAX + 1];
};

// A chat target or channel as the chat lists show it.
struct KUiChatTarget {
    int32_t nKind;   // target kind or channel 1..9
    int32_t nA;      // target value a, or 0 for channels
    int32_t nB;      // target value b, or 1 for a channel listened to
    char szName[32];
};
static_assert(sizeof(KUiChatTarget) == 44);

// A friend group (QRY_FRIEND_NEXT_GROUP): its name and member count.
struct KUiFriendGroup {
    char szName[32];
    int32_t nCount;
};
static_assert(sizeof(KUiFriendGroup) == 36);

// A player record with one word behind it: the 64-byte element of the
// friend and team member lists and the extra data of answerable messages.
struct KUiPlayerEntry {
    KUiPlayerRef ref;  // nResKind is the entry's state word
    int32_t nSpare;
};
static_assert(sizeof(KUiPlayerEntry) == 64);

// Territory records.  The answer of a member-kind request (GACT_MEMBER_ANSWER).
struct KUiTerritoryAnswer {
    char szName[64];  // the territory's name
    int32_t nKind;    // member kind 1..3
    int32_t nValue;
};
// A management request (GACT_MANAGE): a type and four values.
struct KUiTerritoryManage {
    int32_t nType;  // 1 assign, 2 move, 3 appoint, 4 leave, 6 donate
    int32_t nParam[4];
};
// The client player's territory (GACT_INFO).
struct KUiTerritoryInfo {
    char szName[32];
    char szRank[32];
    char szText[32];
    int32_t nValue;
};
// A territory event (NTF_GUILD_EVENT): kind 1 member event or expulsion,
// 2 member changed, 3 appointment, 4 left, 5 joined, 6 value.
struct KUiTerritoryEvent {
    char szName[32];
    char szText[32];
    int32_t nKind;
    int32_t nValue[2];
};
// A member list's head (NTF_GUILD_DATA, first parameter; the members follow
// as the second).
struct KUiTerritoryListHead {
    char szName[32];
    char szEmpty[32];
    int32_t nKind;
    int32_t nValue;
    int32_t nCount;
};
// A member of a territory list.
struct KUiTerritoryMember {
    char szName[32];
    uint8_t spare0[8];
    int32_t nValue16;
    int32_t nSpare1;
    int32_t nValue8;
    int32_t nSpare2;
    int32_t nKind;
    int32_t nSpare3;
    char szTitle[32];
    int32_t nValue32[2];
    int32_t nLast;
};
static_assert(sizeof(KUiTerritoryMember) == 108);
// The territory a character belongs to (NTF_GUILD_LIST, second parameter).
struct KUiTerritoryData {
    char szName[32];
    char szLord[32];
    char szText[32];
    char szNotice[256];
    uint8_t byValue[2];
    uint8_t spare[2];
    int32_t nValue[3];
    uint8_t byFlags[4];  // the bytes of member kinds 1, 2, 3, then one more
    uint8_t spare2[4];
};
static_assert(sizeof(KUiTerritoryData) == 376);
// The character a territory record is about (NTF_GUILD_LIST, first parameter).
struct KUiTerritoryPlayer {
    KUiPlayerRef ref;
    int32_t nSpare;
    int32_t nRank;  // the player's own rank, -1 for another character
    int32_t nZero;
};

// The client player's base data (QRY_PLAYER_BASE_INFO).
struct KUiRoleBasics {
    char szName[32];          // zero-terminated
    char szTitle[32];         // zero-terminated
    uint32_t uId;             // the character's server id
    uint8_t byClass;          // 0 new character, 1 warrior, 2 wizard, 3 summoner
    uint8_t byFemale;         // non-zero: female
    uint16_t wTaskValue;      // low byte: the battle side
    int32_t nRankPlace;       // 0 unknown
    int32_t nPortrait;        // portrait index
    uint32_t uTerritoryId;    // 0: no territory
    int32_t nTerritoryValue;  // a name id
};
static_assert(sizeof(KUiRoleBasics) == 88);
static_assert(offsetof(KUiRoleBasics, nRankPlace) == 72);

// Motion state byte of KUiRoleVitals.
enum : uint8_t { ROLE_MOTION_RUN = 1, ROLE_MOTION_SIT = 2, ROLE_MOTION_RIDE = 4 };

// The client player's vitals (QRY_PLAYER_RUNTIME_ATTRIB).
struct KUiRoleVitals {
    int32_t nMaxLife, nLife;
    int32_t nMaxMana, nMana;
    int32_t nMaxStamina, nStamina;
    int32_t nReserved[2];
    int64_t nExpNeeded;     // experience needed for the next level
    int64_t nExp;           // current experience
    int64_t nExpNeeded2;    // the same value again
    uint8_t byHorse;        // 4: no horse equipped
    uint8_t byMotion;       // ROLE_MOTION_*
    uint8_t byReserved;
    uint8_t byPK;
    int32_t nRepute;
    int32_t nMentorPoints;
    int32_t nPower;
};
static_assert(sizeof(KUiRoleVitals) == 72);
static_assert(offsetof(KUiRoleVitals, nExpNeeded) == 32);
static_assert(offsetof(KUiRoleVitals, byMotion) == 57);

// The client player's fight values (QRY_PLAYER_FIGHT_INFO); all 32-bit.
struct KUiRoleCombat {
    int32_t nReserved0;
    int32_t nLevel;
    int32_t nStrength, nDexterity, nVitality, nEnergy;
    int32_t nLeftDamage[2], nRightDamage[2];  // shown second first
    int32_t nAccuracy, nEvade;
    int32_t nReserved1[3];
    int32_t nResist[4];  // ice, lightning, fire, earth (percent)
    int32_t nDefence;
    int32_t nReserved2[12];
};
static_assert(sizeof(KUiRoleCombat) == 128);
static_assert(offsetof(KUiRoleCombat, nLevel) == 4);

// A state on the client player (QRY_PLAYER_75 fills arrays of 32).
struct KUiStateRecord {
    int32_t nKind;       // UOD_CLIENT_STATE
    int32_t nKey;        // passed back to pause or cancel the state
    int32_t nValue[2];
    int32_t nRemaining;  // game ticks (18 a second); -1 permanent
    int32_t nItemValue;
    int32_t nPaused;     // non-zero: the count-down stands still
};
static_assert(sizeof(KUiStateRecord) == 28);
constexpr int UI_STATE_LIST_SIZE = 32;

// The client's current partner (QRY_PARTNER_INFO).
struct KUiPartnerInfo {
    int32_t nLevel;
    int32_t nLife;
    int32_t nMaxLife;
    char szName[32];  // zero-terminated
};
static_assert(sizeof(KUiPartnerInfo) == 44);

// The current map (SceneAction SACT_MAP_INFO).
struct KUiMapInfo {
    char szName[64];     // zero-terminated
    int32_t nMapId;
    int32_t nFocusX;     // scene focus x / 32
    int32_t nFocusY;     // scene focus y / 64
    int32_t nTimeOfDay;  // world time / 100 modulo 1440
};
static_assert(sizeof(KUiMapInfo) == 80);

// A news line (NTF_NEWS, NTF_NEWS_EX); kinds 1 and 2 come with a KNewsTime.
enum : int32_t { NEWS_PLAIN = 0, NEWS_COUNTDOWN = 1, NEWS_UNTIL_DATE = 2 };
constexpr int NEWS_TEXT_MAX = 512;
struct KNewsMessageRecord {
    int32_t nKind;
    char szText[NEWS_TEXT_MAX];  // encoded text, nLength bytes
    int32_t nLength;             // 1..512
};
static_assert(sizeof(KNewsMessageRecord) == 520);

// The time of a news line: kind 1 uses wSecond as its duration, kind 2 the
// whole record as its end, in UTC.
struct KNewsTime {
    uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
static_assert(sizeof(KNewsTime) == 16);

// The delegation window's class script answer (NTF_UI_SCRIPT_CALLBACK with
// sub-code 3).
struct KDelegationInfo {
    char szText[1024];  // markup, zero-terminated within the field
    int32_t nLeave;     // non-zero: leave the game
};
static_assert(sizeof(KDelegationInfo) == 1028);

// One entry of a ranking list (NTF_RANK_LIST: the ten entries, and the list
// number << 16 | the entry count).
constexpr int RANK_LIST_ENTRIES = 10;
struct KRankRecord {
    char szName[32];  // zero-terminated
    uint8_t byValueA;
    uint8_t byValueB;
    int32_t nValueA;
    int32_t nValueB;
    char szName2[32];  // zero-terminated
};
static_assert(sizeof(KRankRecord) == 76);
static_assert(offsetof(KRankRecord, nValueA) == 36);

// The server's interface values (NTF_SERVER_UI_36: the count 1..14, the pairs).
constexpr int UI_VALUE_PAIRS_MAX = 14;
struct KUiValuePair {
    uint16_t wKind;  // always 257
    uint16_t wValue;
};
static_assert(sizeof(KUiValuePair) == 4);

// A battle report (NTF_BATTLE_REPORT: the ten rows, the header).
constexpr int BATTLE_REPORT_ROWS = 10;
struct KBattleReportHeader {
    int32_t nValue[3];  // minutes left, count A, count B
    char szTitle[32];   // zero-terminated
};
static_assert(sizeof(KBattleReportHeader) == 44);
struct KBattleReportRow {
    int32_t nValue1, nValue2, nValue3;
    int32_t nReserved1[2];
    int32_t nValue4;
    int32_t nReserved2[2];
    char szTextB[32];  // zero-terminated
    char szTextA[32];  // zero-terminated
};
static_assert(sizeof(KBattleReportRow) == 96);

// A guild event (NTF_GUILD_EVENT: the record, the act flag).
struct KGuildEventRecord {
    char szName[32];  // zero-terminated
    char szText[32];  // zero-terminated
    int32_t nKind;    // 1 removed, 2 moved, 3 the client's post changed, 4 gone, 5 joined
    int32_t nValue1;
    int32_t nValue2;
};
static_assert(sizeof(KGuildEventRecord) == 76);
