// The object tip of the windows (QRY_OBJECT_TIP) for skills, items and the
// client character's states, the current-equipment tip of a linked item, and
// the client character's state list (QRY_PLAYER_75) that the state bars show.
#include <cstring>
#include <string>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/IInlineCtrlData.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "item/KBuySell.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "item/KItemSet.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "shell/KShellCommon.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillText.h"

using namespace shell;

namespace {

constexpr int kOwnStateType = 3;          // skill type of the states the player keeps himself
constexpr uint32_t kSkillLessKey = 0xFFFF0000u;  // high half of the key of a state without a skill
constexpr int kEquipmentPlace = 4;
constexpr int kOtherStallPlace = 26;

const KStateEffect* IconEffect(int effectId) {
    const KStateEffect* effect = g_NpcResList.m_StateEffects.GetEffect(effectId);
    return effect && effect->iconFile[0] ? effect : nullptr;
}

void SkillTip(const KUiObjectDesc& object, KItemTipRecord& tip) {
    const int me = ClientNpcIndex();
    const int skillId = object.nIndex;
    if (!me || !g_GetFightSkill(skillId, 1)) return;
    const int level = g_NpcSkillList(me).GetCurrentLevel(skillId);
    tip.Name[0] = tip.Tip[0] = '\0';
    g_GetSkillNameTip(tip.Name, sizeof tip.Name, skillId);
    g_GetSkillDescription(skillId, level, tip.Tip, sizeof tip.Tip, me, object.nKind != UOD_SHORTCUT_SKILL);
}

bool IsItem(int index) { return index > 0 && index < MAX_ITEM_COUNT && g_Item[index].m_Genre > 0; }
int Female() {
    const KNpc* npc = ClientNpc();
    return npc ? npc->m_nFemale : 0;
}

// Kind 5 (an item of the player's) and kind 13 (an item of the viewed
// equipment, which is never the player's own).
bool ItemTip(const KUiObjectDesc& object, KItemTipRecord& tip) {
    if (!IsItem(object.nIndex)) return false;
    const bool worn = object.nKind == UOD_ITEM && object.nPlace == kEquipmentPlace;
    g_FillItemTip(g_Item[object.nIndex], &tip, Female(), worn ? 1 : 0);
    return true;
}

void AppendLine(KItemTipRecord& tip, const std::string& line) {
    if (!line.empty()) g_AppendText(tip.Tip, sizeof tip.Tip, "\n%s", line.c_str());
}

// A state of the client character named by its key: skill id in the high
// half, state effect in the low half; a high half of all ones names a state
// without a skill.
void StateTip(const KUiObjectDesc& object, KItemTipRecord& tip) {
    const KNpc* npc = ClientNpc();
    if (!npc) return;
    const uint32_t key = static_cast<uint32_t>(object.nIndex);
    const int effectId = static_cast<int>(key & 0xFFFF);
    const KStateEffect* effect = g_NpcResList.m_StateEffects.GetEffect(effectId);
    const char* title = effect ? effect->tip : "";
    if ((key & kSkillLessKey) == kSkillLessKey) {
        if (!npc->m_StateEffects.count(effectId)) return;
        tip.Name[0] = '\0';
        CopyText(tip.Tip, sizeof tip.Tip, title);
        return;
    }
    const auto it = npc->m_SkillStates.find(static_cast<int>(key >> 16));
    if (it == npc->m_SkillStates.end()) return;
    tip.Name[0] = tip.Tip[0] = '\0';
    g_GetSkillStateTip(tip.Tip, sizeof tip.Tip, it->second.skillId, it->second.level, title, 0, 1);
}

int ObjectTip(const KUiObjectDesc* desc, void* record) {
    const auto* object = desc;
    auto* tip = static_cast<KItemTipRecord*>(record);
    if (!object || !tip) return 0;
    switch (object->nKind) {
        case UOD_SKILL:
        case UOD_SKILL_10004:
        case UOD_SKILL_20004:
        case UOD_SHORTCUT_SKILL: SkillTip(*object, *tip); break;
        case UOD_ITEM:
        case UOD_VIEW_EQUIP_ITEM: ItemTip(*object, *tip); break;
        case UOD_CLIENT_STATE: StateTip(*object, *tip); break;
        default: break;
    }
    return 0;
}

// QRY_ITEM_TIP_TRADE(_ALT): the item tip with its sell price (none for
// another player's stall), or the open shop's goods with their price in the
// shop's currency.
int TradeTip(const KUiObjectDesc* desc, void* record) {
    const auto* object = desc;
    auto* tip = static_cast<KItemTipRecord*>(record);
    if (!object || !tip) return 0;
    std::string line;
    if (object->nKind == UOD_SHOP_GOODS) {
        const KOpenShop shop = g_OpenShop();
        const KShopGoods* goods = shop.id > 0 ? g_BuySell.FindGoods(object->nIndex) : nullptr;
        const int item = goods ? g_BuySell.GetGoodsItem(goods->id) : 0;
        if (!IsItem(item)) return 0;
        g_FillItemTip(g_Item[item], tip, Female(), 0);
        g_ShopPriceTip(line, *goods, shop.currency, shop.percent);
    } else if (object->nKind == UOD_ITEM || object->nKind == UOD_VIEW_EQUIP_ITEM) {
        if (!ItemTip(*object, *tip)) return 0;
        if (object->nKind == UOD_ITEM && object->nPlace != kOtherStallPlace) g_Item[object->nIndex].AppendSellPrice(line);
    }
    AppendLine(*tip, line);
    return 0;
}

// QRY_ITEM_EQUIPPED_TIP: for equipment, the tip of the item worn in its
// place (when that is another item) under the current-equipment line.
int EquippedTip(const KUiObjectDesc* desc, void* record) {
    const auto* object = desc;
    auto* tip = static_cast<KItemTipRecord*>(record);
    if (!object || !tip || object->nKind != UOD_ITEM || !IsItem(object->nIndex)) return 0;
    const KItem& item = g_Item[object->nIndex];
    if (!item.IsEquipment()) return 0;
    const int part = g_GetEquipPart(item.m_DetailType, object->nIndex, KPlayerItems::kOwner);
    const int worn = part >= 0 ? g_PlayerItems.GetItemAtXY(room_equip, part, 0) : 0;
    if (!IsItem(worn) || worn == object->nIndex) return 0;
    g_FillItemTip(g_Item[worn], tip, Female(), 1, 1);
    return 0;
}

// QRY_ITEM_CURRENT_EQUIP_TEXT: the tip of the item a link record describes,
// under the current-equipment line.
int WornItemTip(IInlineCtrlData* record, void* tip) {
    auto* data = record;
    if (!data || !tip) return 0;
    const KNpc* npc = ClientNpc();
    g_ItemTipWithCompareHint(*data, static_cast<KItemTipRecord*>(tip), npc ? npc->m_nFemale : 0, 1);
    return 1;
}

// QRY_PLAYER_75: the client character's states with an icon, skill states
// first; list 0 the states the player keeps (an option value, or a skill of
// type 3), any other list the rest.
int StateList(KUiStateRecord* record, int which) {
    auto* out = record;
    if (!out) return 0;
    std::memset(out, 0, sizeof(KUiStateRecord) * UI_STATE_LIST_SIZE);
    const KNpc* npc = ClientNpc();
    if (!npc) return 0;
    int n = 0;
    for (const auto& [skillId, state] : npc->m_SkillStates) {
        if (n >= UI_STATE_LIST_SIZE) break;
        const KStateEffect* effect = IconEffect(state.effectId);
        if (!effect) continue;
        const KFightSkill* skill = g_GetFightSkill(skillId, 1);
        const bool own = skill && skill->GetSkillType() == kOwnStateType;
        const bool taken = which == 0 ? (state.option != 0 || own) : (state.option == 0 && skill && !own);
        if (!taken) continue;
        out[n++] = {UOD_CLIENT_STATE, (skillId << 16) | (state.effectId & 0xFFFF), {state.level, state.valueB},
                    state.time, effect->buff, state.paused};
    }
    // The states without a skill carry no option value: never listed (they
    // have no skill to tell their kind either).
    return n;
}


}  // namespace

void RegisterTipShellRows() {
    RegisterShellRow<ShellRow::Query::ObjectTip, ObjectTip>();
    RegisterShellRow<ShellRow::Query::Player75, StateList>();
    RegisterShellRow<ShellRow::Query::ItemCurrentEquipText, WornItemTip>();
    RegisterShellRow<ShellRow::Query::ItemTipTrade, TradeTip>();
    RegisterShellRow<ShellRow::Query::ItemTipTradeAlt, TradeTip>();
    RegisterShellRow<ShellRow::Query::ItemEquippedTip, EquippedTip>();
}
