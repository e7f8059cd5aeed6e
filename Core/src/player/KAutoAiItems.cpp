// Auto-play's share of the pet's item work: which ground items the pet
// picks up, which new items are not wanted, and the pet's pick-up target.
#include <cstring>

#include "core/WorldModules.h"
#include "engine/KColors.h"
#include "item/KItem.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "player/KAutoAi.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"

namespace {

constexpr int kGeneralEquipment = 1;
constexpr int kLevelRequirement = 5;
constexpr int64_t kPickUpReach = 360000;  // 600 units, squared
constexpr uint32_t kFirstRealId = 100;

// A colour without a known name matches nothing, so callers treat it as none of the named colours.
bool ColourIs(uint32_t colour, const char* name) {
    const char* found = g_FindColorName(colour);
    return found && std::strcmp(found, name) == 0;
}

// The pick-up filter bit that keeps an item ground object of this template
// and colour off the pet's list (0: none).
int FilterBit(const KObj& o) {
    const int t = o.m_nDataID;
    if (t == 31 || t == 32) return 0x40;
    if (t == 38 || t == 344) return 0x20;
    if (t == 39) return 0x80;
    // Only templates 9 to 30 are judged by the colour of their name; every other template not
    // matched above gets 0 and passes the filter.
    if (t < 9 || t > 30) return 0;
    static const struct {
        const char* colour;
        int bit;
    } kColours[] = {{"White", 1}, {"Blue", 2}, {"Green", 4}, {"Yellow", 8}, {"Orange", 0x10}};
    for (const auto& c : kColours)
        if (ColourIs(o.m_dwNameColor, c.colour)) return c.bit;
    return 0;
}

}  // namespace

// Keeps the last ten ids in a ring that QueuePickUp searches. The counter wraps at 1000000, a
// multiple of 10, so the slots continue in order: 999999 fills slot 9, then 0 fills slot 0.
void KAutoAi::PushRecentId(uint32_t serverId) {
    if (serverId < kFirstRealId) return;
    recentIds[recentCount % 10] = serverId;
    recentCount = (recentCount + 1) % 1000000;
}

// Filters when the object appears, not when the pet fetches it: an object refused here is not
// stored, so later changes to the filter or the bag do not bring it back.
void KAutoAi::QueuePickUp(int object, int x, int y) {
    const KObj* o = object > 0 && object < MAX_OBJECT ? ObjSet.Get(object) : nullptr;
    if (!o || (o->m_nKind != Obj_Kind_Item && o->m_nKind != Obj_Kind_Money)) return;
    if (o->m_nKind == Obj_Kind_Money) {
        if (pickUpFilter & 0x100) return;
    } else {
        // Keeps the pet from fetching an item whose id was recently recorded; zeros are unfilled
        // slots.
        for (uint32_t id : recentIds)
            if (id != 0 && id == static_cast<uint32_t>(o->m_nAmount)) return;
        if (pickUpFilter & FilterBit(*o)) return;
        if (!g_PlayerItems.HasBagSpace(o->m_nValueB, o->m_nValueC)) {
            ShowLine("<c=yel>H\xB5nh trang kh\xABng c\xDFn ch\xE7 tr\xE8ng!<c>");
            return;
        }
    }
    const int me = g_nClientPlayerNpc;
    if (!g_IsNpcIndex(me)) return;
    int px, py;
    g_Npc[me].GetMapPos(&px, &py);
    const int64_t dx = int64_t(x) - px, dy = int64_t(y) - py;
    // The limit itself is outside: an offset of 360 and 480 gives exactly 360000 and is not
    // queued.
    if (dx * dx + dy * dy < kPickUpReach) pickUpQueue.push_back(object);
}

// Keeps one target at a time. With everyTick set it only repeats the request for the present
// target; with 0 it may choose the next one from the queue.
void KAutoAi::AssignPartnerPickup(KNpc& pet, int everyTick) {
    KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    if (!pets.CalledOut() || !pets.Switch(KPlayerPartnerCtrl::sw_pick_up) || !pets.GetCurrentPartner()) return;
    const int target = pet.m_AI.m_nTargetObj;
    if (target) {
        const KObj* o = ObjSet.Get(target);
        if (everyTick && o && o->m_nID > 0) pets.RequestPickUpTarget(static_cast<uint32_t>(o->m_nID));
        return;
    }
    if (everyTick) return;
    // Newest entries come first. Objects that have gone since they were queued are thrown away
    // until one still has an id.
    while (!pickUpQueue.empty()) {
        const int object = pickUpQueue.back();
        pickUpQueue.pop_back();
        const KObj* o = object > 0 ? ObjSet.Get(object) : nullptr;
        if (!o || o->m_nID <= 0) continue;
        pets.RequestPickUpTarget(static_cast<uint32_t>(o->m_nID));
        pet.m_AI.m_nTargetObj = object;
        return;
    }
}

bool KAutoAi::IsBagTooHeavy() const {
    if (static_cast<int>(g_PlayerItems.GetServerWord()) < g_Player[1].m_wCapacity) return false;
    ShowLine("<c=yel>H\xB5nh trang qu\xB8 n\xC6ng kh\xABng th\xD3 nh\xC6t th\xAAm!<c>");
    return true;
}

// The tests run in order and the first refusal decides. Bad indexes and a locked player give 1, so
// nothing is refused by mistake or while locked.
int KAutoAi::KeepItem(int item) const {
    if (item <= 0 || item >= MAX_ITEM_COUNT) return 1;
    if (g_Player[1].IsLocked()) {
        ShowLine("<c=yel>Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6, kh\xABng th\xD3 l\xE4" "c trang b\xDE!<c>");
        return 1;
    }
    const KItem& it = g_Item[item];
    // Anything but general equipment, and all yellow equipment, is kept before the options are
    // looked at.
    if (it.m_Genre != kGeneralEquipment || ColourIs(it.m_Color, "Yellow")) return 1;
    const bool white = ColourIs(it.m_Color, "White"), blue = ColourIs(it.m_Color, "Blue");
    if ((!(keepFilter & 2) && white) || (!(keepFilter & 4) && blue)) return 0;
    if (minLevelRequirement > 0) {
        for (int i = 0; i < 6; ++i) {
            const KItemReq* req = it.GetReqAttrib(i);
            // The first level requirement found decides; an item without one passes this test.
            if (req->Type != kLevelRequirement) continue;
            if (req->Value < minLevelRequirement) return 0;
            break;
        }
    }
    if (minAttributes > 0 && blue) {
        int count = 0;
        // Counts the filled attribute slots: with minAttributes 3, a blue item with two filled
        // slots is refused.
        for (int i = 0; i < 6; ++i) count += it.GetMagicAttribType(i) > 0 ? 1 : 0;
        if (count < minAttributes) return 0;
    }
    if (!itemLimits.empty()) {
        for (int i = 0; i < 6; ++i) {
            const auto limit = itemLimits.find(it.GetMagicAttribType(i));
            if (limit != itemLimits.end() && it.GetMagicAttribValue(i) >= limit->second) return 0;
        }
    }
    return 1;
}
