/*
 * Runs the client side of the forge and give boxes: it sends requests, keeps the box grids and
 * turns the server's answers into UI notices. An accepted open sets m_nType, PutItem fills the
 * box, RequestStart sends the server ids, and OnForgePacket applies the outcome. m_nWaiting blocks
 * new requests until an answer arrives, and m_nWorking marks a start still in progress. Box cells
 * hold item pool indices, while the items keep their positions in the bag rooms.
 */
#include "item/KPlayerForge.h"

#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/KScriptMgr.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KLuaScript.h"
#include "item/KItem.h"
#include "item/KItemTexts.h"
#include "item/KPlayerItems.h"
#include "platform/ByteReader.h"
#include "protocol/ClientPacket.h"

KPlayerForge g_PlayerForge;
// Zero means there is no give request to answer: RequestStart then refuses type 5, and the closing
// packet sets it back to zero.
uint32_t g_GiveBoxRequest = 0;

namespace {

// Index 0 stands for an empty cell, so it is not a valid item.
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }
IPlayerModule& Me() { return *g_Modules.player; }

const char* ForgeScript(int type) {
    switch (type) {
        case 1: return "\\script\\item\\forge_machine\\enhance_equip.lua";
        case 2: return "\\script\\item\\forge_machine\\enhance_ring.lua";
        case 3: return "\\script\\item\\forge_machine\\compound_item.lua";
        case 4: return "\\script\\item\\forge_machine\\refine_item.lua";
        default: return nullptr;
    }
}

bool InBagRoom(int item) {
    KItemPos pos;
    return g_PlayerItems.GetItemPosition(item, &pos) && g_IsBagRoom(pos.room);
}

// Tells the UI about one cell. Callers pass the item with flag 1 to show it, or item 0 with flag 0
// to empty the cell.
void ShowCell(int item, int x, int y, int place, int flag) {
    KUiObjectDesc desc{UOD_ITEM, item, x, y, 1, 1, place};
    g_CoreObjectEvent(2, &desc, flag);
}

}  // namespace

void KPlayerForge::Reset() {
    m_nType = m_nWorking = m_nWaiting = 0;
    g_PlayerItems.ClearRoom(room_forge);
}

// Does not look at m_nWaiting; the request methods test that themselves. It does refuse while
// m_nWorking is set, so packet handlers that end a job must clear that flag before calling it.
int KPlayerForge::CheckUsable(int type) const {
    return !m_nWorking && type >= 1 && type <= 12 && !Me().IsLocked() && !Me().IsBusy() ? 1 : 0;
}

int KPlayerForge::RequestOpen(int type) {
    // Type 5 cannot be asked for from here; it becomes current only through a server packet with
    // op 1.
    if (m_nWaiting || !CheckUsable(type) || type == 5) return 0;
    m_nWaiting = 1;
    KClientPacket::Extended(C2S_FORGE, 1).u8(static_cast<uint8_t>(type)).Send();
    return 1;
}

int KPlayerForge::RequestSimple(int op, int type) {
    if (m_nWaiting || !CheckUsable(type) || type != m_nType) return 0;
    m_nWaiting = 1;
    KClientPacket::Extended(C2S_FORGE, static_cast<uint8_t>(op)).u8(static_cast<uint8_t>(type)).Send();
    return 1;
}

int KPlayerForge::RequestStart(int type) {
    if (m_nWaiting || !CheckUsable(type) || type != m_nType) return 0;
    // Both flags go up before the ids are gathered, so the refusal for a missing give request has
    // to take them down again.
    m_nWaiting = m_nWorking = 1;
    std::vector<uint32_t> ids;
    const KItemGrid* box = g_PlayerItems.Room(type == 5 ? room_give : room_forge);
    if (type == 5) {
        if (g_GiveBoxRequest == 0) {
            m_nWaiting = m_nWorking = 0;
            return 0;
        }
        box->FindIf([&ids](int item, int, int) {
            if (IsPoolIndex(item)) ids.push_back(g_Item[item].m_ServerId);
            return ids.size() >= 12;
        });
    } else {
        // Only cells 0 to 7 are inputs; cell 8 holds the result and is not sent.
        for (int x = 0; x < 8; ++x) {
            const int item = box->GetCell(x, 0);
            if (IsPoolIndex(item) && g_Item[item].m_ServerId) ids.push_back(g_Item[item].m_ServerId);
        }
    }
    // The packet carries the type, the id count and then the ids. The server's answers to the two
    // kinds of start come back under the same ops, 2 and 3.
    auto packet = KClientPacket::Extended(C2S_FORGE, type == 5 ? 2 : 3);
    packet.u8(static_cast<uint8_t>(type)).u8(static_cast<uint8_t>(ids.size()));
    for (uint32_t id : ids) packet.u32(id);
    packet.Send();
    return 1;
}

int KPlayerForge::PutItem(const KUiObjectDesc* object) {
    if (!object || object->nKind != UOD_ITEM || g_PlayerItems.IsMovePending() || !IsPoolIndex(object->nIndex))
        return 0;
    const int item = object->nIndex;
    const KItem& it = g_Item[item];
    // Items with a server id below 100 never enter a box; one from the quick bar is also dropped
    // from the hand.
    if (it.m_ServerId < 100) {
        if (object->nPlace == place_quick) g_PlayerItems.ClearHandItem();
        return 0;
    }
    if (it.m_OwnerPlayer != KPlayerItems::kOwner || it.m_Locked) return 0;
    // With no box open this reports success without placing anything.
    if (m_nType == 0) return 1;
    const int place = object->nPlace, x = object->nX, y = object->nY;
    if (m_nType == 5) {
        if (place != place_bag && place != place_extbag && place != place_give) return 0;
    } else {
        // A result waiting in cell 8 blocks the whole forge box until it is taken back, and bag
        // items cannot be put into cell 8 directly.
        if (g_PlayerItems.GetItemAtXY(room_forge, 8, 0) || x > 8) return 0;
        if (place != place_bag && place != place_extbag && place != place_forge) return 0;
        if (x == 8 && (place == place_bag || place == place_extbag)) return 0;
    }
    const int room = m_nType == 5 ? room_give : room_forge;
    const int boxPlace = m_nType == 5 ? place_give : place_forge;
    KItemGrid* box = g_PlayerItems.Room(room);
    if (!box->Inside(x, y)) return 0;
    const int held = box->GetCell(x, y);
    if (!held) {
        box->SetCell(item, x, y);
        g_PlayerItems.ClearHandItem();
        ShowCell(item, x, y, boxPlace, 1);
        return 1;
    }
    KItemPos pos;
    // The item already in the cell goes to the hand with its bag position, so it must still have
    // one; otherwise nothing changes.
    if (!IsPoolIndex(held) || !g_PlayerItems.GetItemPosition(held, &pos) || !g_IsBagRoom(pos.room)) return 0;
    box->ClearCell(x, y);
    g_PlayerItems.HoldItem(held, pos);
    ShowCell(0, x, y, boxPlace, 0);
    // Putting an item onto its own cell just lifts it out: the cell stays empty and the item is in
    // the hand.
    if (g_Item[held].m_ServerId == it.m_ServerId) return 1;
    box->SetCell(item, x, y);
    ShowCell(item, x, y, boxPlace, 1);
    return 1;
}

// Works locally and sends nothing; m_nWaiting is raised only for the length of the move.
int KPlayerForge::ReturnResultItem(int type) {
    if (m_nWaiting || !CheckUsable(type) || type != m_nType || m_nWorking || g_PlayerItems.IsMovePending()) return 0;
    m_nWaiting = 1;
    KItemGrid* box = g_PlayerItems.Room(room_forge);
    const int item = box->GetCell(8, 0);
    KItemPos pos;
    if (type >= 1 && type <= 4 && IsPoolIndex(item) && g_PlayerItems.GetItemPosition(item, &pos) &&
        g_IsBagRoom(pos.room)) {
        box->ClearCell(8, 0);
        ShowCell(0, 8, 0, place_forge, 0);
        // A compound result is shown again at its bag position. Other results become the next
        // input in the first free cell: with cells 0 and 1 filled, it lands in 2.
        if (type == 3) {
            ShowCell(item, pos.x, pos.y, g_BagRoomToPlace(pos.room), 1);
        } else {
            for (int x = 0; x < 8; ++x)
                if (!box->GetCell(x, 0)) {
                    box->SetCell(item, x, 0);
                    ShowCell(item, x, 0, place_forge, 1);
                    break;
                }
        }
    }
    ntf::CombineReset(0, 0);
    m_nWaiting = 0;
    return 1;
}

// Returns -1 when the request is not allowed, 1 when there is no script or a result is still in
// cell 8, and otherwise the script's answer. That answer stays 0 if OnCheckForge is absent or the
// call fails.
int KPlayerForge::CheckByScript(int type, int* first, int* second) {
    if (m_nWaiting || !CheckUsable(type) || type != m_nType) return -1;
    if (first) *first = 0;
    if (second) *second = 0;
    const char* path = ForgeScript(type);
    KLuaScript* script = path ? g_ScriptMgr.GetScriptByName(path) : nullptr;
    const KItemGrid* box = g_PlayerItems.Room(room_forge);
    if (!script || box->GetCell(8, 0)) return 1;
    KScriptEnvGuard guard(script);
    int top = 0;
    script->SafeCallBegin(&top);
    int answer = 0;
    if (script->GetGlobal("OnCheckForge") && script->IsFunction(-1)) {
        script->PushTable();
        int n = 0;
        for (int x = 0; x < 8; ++x) {
            const int item = box->GetCell(x, 0);
            if (!IsPoolIndex(item) || !g_Item[item].m_ServerId || !InBagRoom(item)) continue;
            script->PushNumber(item);
            // Lua positions start at 1 and leave no gaps: items in cells 0 and 3 become entries 1
            // and 2.
            script->SetTableIndex(++n);
        }
        if (script->DoCall(3, 1)) {
            // The script returns three values and the last is on top of the stack, so the answer
            // is at -3, second at -2 and first at -1.
            answer = script->GetInt(-3);
            if (second) *second = script->GetInt(-2);
            if (first) *first = script->GetInt(-1);
        }
    }
    script->SafeCallEnd(top);
    return answer;
}

// Applies one server answer. Every path, including a truncated or unknown packet, ends with
// m_nWaiting at 0, so a bad answer cannot block later requests.
void KPlayerForge::OnForgePacket(plat::ByteReader& msg) {
    const int op = msg.u8();
    const int type = msg.u8();
    if (!msg.ok()) {
        m_nWaiting = 0;
        return;
    }
    const bool current = type == m_nType;
    switch (op) {
        case 1:
            // Checked again on arrival, since the player may have become locked or busy after
            // asking.
            if (CheckUsable(type)) {
                m_nType = type;
                if (type >= 1 && type <= 4) ntf::CombineMode(type, 1);
            }
            break;
        case 2: {
            const int flag = msg.u8();
            if (!msg.ok() || !m_nWorking || !current) break;
            m_nWorking = 0;
            if (flag) m_nWaiting = 0;
            ntf::GiveItemAnswer(flag, 0);
            break;
        }
        case 3: {
            const int success = msg.u8();
            const uint32_t id = msg.u32();
            if (!msg.ok() || !m_nWorking || !current) break;
            // An id of 0 or one that is not found leaves cell 8 as it is, but the result text is
            // still shown.
            if (const int item = id ? g_PlayerItems.FindById(id) : 0) {
                g_PlayerItems.Room(room_forge)->SetCell(item, 8, 0);
                ShowCell(item, 8, 0, place_forge, 1);
            }
            const char* text = nullptr;
            if (type == 3)
                text = success ? itemtext::kCompoundOk : itemtext::kCompoundFail;
            else if (type == 4)
                text = success ? itemtext::kRefineOk : itemtext::kRefineFail;
            else if (type == 1 || type == 2)
                text = success ? itemtext::kEnhanceOk : itemtext::kEnhanceFail;
            if (text) ntf::CombineResult(type, text);
            m_nWorking = 0;
            break;
        }
        case 4:
            // Cleared before CheckUsable, which would otherwise refuse and leave the box filled.
            m_nWorking = 0;
            if (!CheckUsable(type) || !current) break;
            if (type >= 1 && type <= 4) {
                g_PlayerItems.ClearRoom(room_forge);
                ntf::CombineSetMode(type, 0);
            } else if (type == 5) {
                g_PlayerItems.ClearRoom(room_give);
                ntf::GiveItemCleared(0, 0);
            }
            break;
        case 5:
            m_nWorking = 0;
            if (!CheckUsable(type) || !current) break;
            if (type >= 1 && type <= 4) {
                g_PlayerItems.ClearRoom(room_forge);
                ntf::CombineMode(type, 0);
            } else if (type == 5) {
                g_GiveBoxRequest = 0;
                g_PlayerItems.ClearRoom(room_give);
                ntf::GiveItemOpen(nullptr, 0);
            }
            // Unlike op 4, which empties the box but keeps it open, this also sets m_nType to 0,
            // so PutItem places nothing until the next open.
            Reset();
            break;
        default: break;
    }
    m_nWaiting = 0;
}
