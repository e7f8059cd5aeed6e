// Records of the character, title and companion queries that cross the
// shell: the caller owns and zeroes them, the world library fills them.
// Readers terminate every text field before they use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// A title the player owns (QRY_TITLE_LIST, QRY_CURRENT_TITLE).
struct KUiTitleRecord {
    char szName[128];
    int32_t nId;       // a 16-bit value
    int32_t nValue;    // handed back when the title is chosen
    uint32_t uEndTime; // seconds since 1970, 0 none
    char szDesc[256];
    char szImage[128];  // empty: the title has no image
};
static_assert(sizeof(KUiTitleRecord) == 524);
static_assert(offsetof(KUiTitleRecord, szDesc) == 140);

// The pet as the pet page shows it (QRY_PARTNER_TEXTS).
struct KUiPetTexts {
    int32_t nPictureX, nPictureY;  // the picture's offset
    char szName[32];
    char szPicture[80];
};
static_assert(sizeof(KUiPetTexts) == 120);

// The companion's name and portrait (QRY_PARTNER_NAME).
struct KUiPartnerName {
    char szName[32];
    char szPortrait[80];
};
static_assert(sizeof(KUiPartnerName) == 112);

// The client's guild (GuildAction GACT_INFO).
struct KUiGuildInfo {
    char szGuild[32];
    char szPost[32];
    char szTitle[32];
    int32_t nPoints;
};
static_assert(sizeof(KUiGuildInfo) == 100);

// The extended values of the third page (QRY_EXSTATUS_ATTACK with page 2).
struct KUiExStatusOther {
    int32_t nValues[4];  // run speed, life and mana replenish, damage to mana (%)
    uint16_t wBonus[4];  // strength, dexterity, vitality, energy
    uint8_t byOrbs[12];  // small, medium, large orbs of the four attributes
};
static_assert(sizeof(KUiExStatusOther) == 36);

// The pet name prefixes the world copies out (QRY_PARTNER_COPY), by id.
using KUiPetPrefixMap = std::map<int32_t, std::string>;

// Terminates a text field the world filled.
template <size_t N>
inline void TerminateField(char (&field)[N]) {
    field[N - 1] = '\0';
}
