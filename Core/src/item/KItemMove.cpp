// Moves between the rooms: the request, the table of allowed moves, the
// room handlers and the server's answer.
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/AllModules.h"
#include "item/KItem.h"
#include "item/KItemTexts.h"
#include "item/KPlayerForge.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "protocol/ClientPacket.h"

namespace {

// [from][to]: equipment is worn and taken off through the two bag rooms
// only; rooms 7..11 never take part in a move.
struct MoveTable {
    bool allowed[room_num][room_num] = {};
    void Fill() {
        for (int from = 0; from < room_num; ++from)
            for (int to = 0; to < room_num; ++to) {
                bool ok = from <= room_extrep3 && to <= room_extrep3;
                // Each direction needs its own test: this one covers taking off, the next putting
                // on.
                if (from == room_equip) ok = ok && g_IsBagRoom(to);
                if (to == room_equip) ok = ok && g_IsBagRoom(from);
                allowed[from][to] = ok;
            }
    }
    MoveTable() { Fill(); }
};
MoveTable g_MoveTable;

}  // namespace

void KItemMoveTable::Fill() { g_MoveTable.Fill(); }

bool KItemMoveTable::Allowed(int from, int to) {
    return from >= 0 && from < room_num && to >= 0 && to < room_num && g_MoveTable.allowed[from][to];
}

// ------------------------------------------------------------------ request

int KPlayerItems::RequestMove(const KItemPos& from, const KItemPos& to) {
    // One request may be open at a time. The flag is lowered by the server's move-done message or
    // its quick-slot answer, not by OnItemMoved.
    if (m_nMovePending || from == to) return 0;
    if (g_Modules.player->IsLocked()) {
        g_ShowChatLine(itemtext::kProtectionLock);
        return 0;
    }
    const bool sent = KClientPacket::Bare(C2S_ITEM_MOVE)
                          .u8(static_cast<uint8_t>(from.room))
                          .u8(static_cast<uint8_t>(from.x))
                          .u8(static_cast<uint8_t>(from.y))
                          .u8(static_cast<uint8_t>(to.room))
                          .u8(static_cast<uint8_t>(to.x))
                          .u8(static_cast<uint8_t>(to.y))
                          .Send();
    // The flag is raised only after a successful send; otherwise no answer would come to lower it
    // and further moves would be blocked.
    if (!sent) return 0;
    m_nMovePending = 1;
    return 1;
}

int KPlayerItems::SetHandFromPositions(const KItemPos& first, const KItemPos& second) {
    const int a = GetItemAt(first), b = GetItemAt(second);
    // Goes on only when exactly one of the two cells is occupied; with both empty or both full the
    // hand is emptied.
    if ((a == 0) == (b == 0)) {
        m_nHandItem = 0;
        EmptyCursor();
        return 0;
    }
    // An item at the first cell becomes the held one; an item found only at the second is shown in
    // its cell and the hand is emptied.
    if (a) {
        m_nHandItem = a;
        ShowCursor(a, first.x, first.y, g_MovePlaceKind(first.room));
    } else {
        m_nHandItem = 0;
        SendItemEvent(b, second.x, second.y, g_MovePlaceKind(second.room), 1);
        EmptyCursor();
    }
    return 1;
}

void KPlayerItems::HoldItem(int item, const KItemPos& at) {
    m_nHandItem = item;
    ShowCursor(item, at.x, at.y, g_MovePlaceKind(at.room));
}

// ------------------------------------------------------------------ handlers

bool KPlayerItems::CheckCell(const KItemPos& pos, int here, int coming) const {
    // here is what the caller found in the cell, coming what would replace it, 0 for nothing.
    // pos.room must already be a valid room, since it indexes m_Rooms.
    if (here && (!m_Rooms[pos.room].Inside(pos.x, pos.y) || m_Rooms[pos.room].GetCell(pos.x, pos.y) != here))
        return false;
    if (pos.room == room_extbag) {
        // The row limit binds only arriving items: with 2 rows open, a cell at y 2 refuses an
        // arrival but can still be emptied.
        if (coming && (pos.y >= m_nExtBagRows || pos.x >= 5 || pos.y >= 7)) return false;
    } else if (pos.room >= room_extrep1 && pos.room <= room_extrep3) {
        if (!coming) return here != 0;
        // This relies on the extrep rooms being numbered right after room_extbag: a count of 1
        // admits only room_extbag + 1.
        if (pos.room > room_extbag + m_nExtRepCount || pos.x >= 6 || pos.y >= 8) return false;
    }
    return true;
}

int KPlayerItems::Move(const KItemPos& from, const KItemPos& to) {
    if (from.room < 0 || from.room >= room_num || to.room < 0 || to.room >= room_num) return 0;
    if (!m_Rooms[from.room].Inside(from.x, from.y) || !m_Rooms[to.room].Inside(to.x, to.y) || from == to) return 0;
    if (g_Modules.trade->IsTrading() || g_Modules.player->StallState() != 0 || g_PlayerForge.IsBusy()) return 0;
    const int f = GetItemAt(from), g = GetItemAt(to);
    const int h = f ? FindEntryByIndex(f) : 0, l = g ? FindEntryByIndex(g) : 0;
    // An item without a list entry is refused. Two empty cells give 0 for both entries and stop at
    // h == l, as there is nothing to move.
    if ((f && !h) || (g && !l) || h == l) return 0;
    if (!KItemMoveTable::Allowed(from.room, to.room)) return 0;
    if (!KItemMoveTable::HasHandlers(from.room) || !KItemMoveTable::HasHandlers(to.room)) return 0;
    if (!CheckCell(from, f, g) || !CheckCell(to, g, f)) return 0;
    auto remove = [this](const KItemPos& pos, int entry) {
        if (!entry) return;
        if (pos.room == room_equip)
            TakeOff(entry, pos.x);
        else
            ApplyRoomRemove(entry, pos);
    };
    auto add = [this](const KItemPos& pos, int entry) {
        if (!entry) return;
        if (pos.room == room_equip)
            PutOn(entry, pos.x);
        else
            ApplyRoomAdd(entry, pos);
    };
    // Both items leave their cells before either is added; in a swap an add would otherwise meet a
    // cell that is still occupied.
    remove(from, h);
    remove(to, l);
    add(from, l);
    add(to, h);
    return 1;
}

// ------------------------------------------------------------------ answer

void KPlayerItems::ApplyMove(const KItemPos& from, const KItemPos& to) {
    // The result is not used: everything below reads the rooms again and shows what they hold now.
    Move(from, to);
    EmptyCursor();
    const int a = GetItemAt(from), b = GetItemAt(to);
    const int fromPlace = g_MovePlaceKind(from.room), toPlace = g_MovePlaceKind(to.room);
    SendItemEvent(0, from.x, from.y, fromPlace, 0);
    if (a) {
        // After a swap the source cell holds the displaced item; a full hand takes it up, an empty
        // one leaves it drawn in the cell.
        if (m_nHandItem) {
            m_nHandItem = a;
            ShowCursor(a, from.x, from.y, fromPlace);
        } else {
            SendItemEvent(a, from.x, from.y, fromPlace, 1);
        }
    } else {
        m_nHandItem = 0;
    }
    SendItemEvent(0, to.x, to.y, toPlace, 0);
    if (b) SendItemEvent(b, to.x, to.y, toPlace, 1);
    if (KNpc* npc = g_GetNpc(g_Modules.player->ClientNpc()); npc && npc->m_nDoing == do_sit) npc->SendCommand(cmd_stand);
}

void KPlayerItems::OnItemMoved(int success, const KItemPos& from, const KItemPos& to) {
    if (success) {
        ApplyMove(from, to);
        return;
    }
    // This branch changes no room, so with nothing held there is nothing to put back on screen.
    if (!m_nHandItem) return;
    m_nHandItem = 0;
    EmptyCursor();
    RedrawCell(from);
    RedrawCell(to);
}
