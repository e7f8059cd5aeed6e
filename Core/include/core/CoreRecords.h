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
