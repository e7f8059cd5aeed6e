// Picking and the direct commands of the world view: what lies under a
// screen point, the mouse input of the client player (held buttons, the
// action of a press or a held move), moving to a screen point and turning
// the standing character.  Plugged into the shell as the input module.
//
// What the modules not built yet would add (the item in the hand, trading,
// relations, skill casts, ground objects) is left out: without them a press
// walks to the point and remembers the character under it as the target
// when it is a dialogue character.
#include "pick/KPickInput.h"

#include <algorithm>
#include <cstring>

#include "core/WorldInstall.h"
#include "object/KObj.h"
#include "core/modules/IInputModule.h"
#include "core/CoreRecords.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "platform/Win32Defs.h"
#include "player/KPlayer.h"

namespace {

constexpr int kMoveDelayFrames = 5;
constexpr int kSearchMode = 31;
constexpr uintptr_t kModifierMask = ~uintptr_t(0x13);  // keeps Shift 4 and Control 8

KPlayer& ClientPlayer() { return g_Player[1]; }

int ClientNpc() {
    const int index = g_NpcLink().GetClientNpc();
    return g_IsNpcIndex(index) ? index : 0;
}

int SignedLow(intptr_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF); }
int SignedHigh(intptr_t packed) { return static_cast<int16_t>((static_cast<uint32_t>(packed) >> 16) & 0xFFFF); }

// The plain search of the NPC set (no relation table yet: nobody is an enemy).
int SearchNpc(int x, int y, int mode, int selfOnly) {
    return NpcSet.SearchNpcAtPoint(x, y, mode, 0, selfOnly, nullptr);
}

void Act(int x, int y, uintptr_t modifiers, int button) {
    KPlayer& player = ClientPlayer();
    const int me = ClientNpc();
    if (!me) return;
    KNpc& npc = g_Npc[me];
    if (!npc.CanAct()) {
        npc.m_nAttackTarget = 0;
        return;
    }
    // Casting (Shift or the right button) needs the skill module.
    if ((modifiers & MK_SHIFT) || button == 1) {
        npc.m_nAttackTarget = 0;
        return;
    }
    if (modifiers) return;
    int mx = x, my = y;
    g_NpcLink().ScreenToMap(x, y, 0, &mx, &my);
    const int under = player.m_nPeapleIdx;
    if (g_IsNpcIndex(under) && under != me && g_Npc[under].m_nKind == kind_dialoger) npc.m_nAttackTarget = under;
    if (player.m_nFramesSinceDrag < kMoveDelayFrames) return;
    npc.MoveTo(mx, my, player.m_nRunMode ? 2 : 1);
    player.m_nFramesSinceDrag = 0;
}

void ButtonDown(int x, int y, uintptr_t flags, int button) {
    KPlayer& player = ClientPlayer();
    player.m_MouseDown[button] = 1;
    player.m_nPeapleIdx = SearchNpc(x, y, kSearchMode, 0);
    Act(x, y, flags & kModifierMask, button);
}

void HeldMove(int x, int y, uintptr_t flags, int button) {
    if (!ClientPlayer().m_MouseDown[button]) return;
    Act(x, y, flags & kModifierMask, button);
}

}  // namespace

int Pick_ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) {
    const int x = SignedLow(position), y = SignedHigh(position);
    KPlayer& player = ClientPlayer();
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_MOUSEHOVER:
            if (flags & MK_LBUTTON) HeldMove(x, y, flags, 0);
            else if (flags & MK_RBUTTON) HeldMove(x, y, flags, 1);
            else player.m_nPeapleIdx = SearchNpc(x, y, kSearchMode, 0);
            return 1;
        case WM_LBUTTONDOWN: ButtonDown(x, y, flags, 0); return 1;
        case WM_LBUTTONUP: player.m_MouseDown[0] = 0; return 1;
        case WM_RBUTTONDOWN: ButtonDown(x, y, flags, 1); return 1;
        case WM_RBUTTONUP: player.m_MouseDown[1] = 0; return 1;
        default: return 0;
    }
}

int Pick_FindNpcAtPoint(int x, int y, int mode, int remember, KUiPlayerRef* out, int* kind, int param) {
    const int index = NpcSet.SearchNpcAtPoint(x, y, mode, param, 0, nullptr);
    if (remember & 0xFF) ClientPlayer().m_nPeapleIdx = index;
    if (index < 1) return 0;
    const KNpc& npc = g_Npc[index];
    if (out) {
        std::memset(out, 0, sizeof(*out));
        std::memcpy(out->szName, npc.m_szName, std::min(sizeof(out->szName), sizeof(npc.m_szName)));
        out->szName[sizeof(out->szName) - 1] = '\0';
        out->uId = npc.m_dwID;
        out->uOwnerId = npc.m_dwPlayerId;
        out->nIndex = index;
        out->nResKind = npc.GetResKind();
    }
    if (kind) *kind = npc.m_nKind;
    return 1;
}

int Pick_IsNpcAtPoint(int x, int y) { return SearchNpc(x, y, 2, 1) > 0 ? 1 : 0; }

int Pick_MoveTo(int x, int y, int mode) {
    if (mode < 0 || mode > 2) return 0;
    KPlayer& player = ClientPlayer();
    if (player.m_nFramesSinceDrag < kMoveDelayFrames) return 0;
    const int me = ClientNpc();
    if (!me) return 0;
    int mx = x, my = y;
    g_NpcLink().ScreenToMap(x, y, 0, &mx, &my);
    const int resolved = mode != 0 ? mode : (player.m_nRunMode ? 2 : 1);
    g_Npc[me].MoveTo(mx, my, resolved);
    player.m_nFramesSinceDrag = 0;
    return 1;
}

int Pick_TurnCharacter(int turn) {
    if (turn < 0 || turn > 3) return turn;
    const int me = ClientNpc();
    if (!me) return 0;
    KNpc& npc = g_Npc[me];
    if (npc.m_nDoing != do_stand && npc.m_nDoing != do_sit) return npc.m_nDir;
    int d = npc.m_nDir & 63;
    switch (turn) {
        case 0: d = d > 8 ? d - 8 : 63; break;
        case 1: d = d < 55 ? d + 8 : 0; break;
        default: d = d < 32 ? d + 32 : d - 32; break;
    }
    npc.m_nDir = d;
    return d;
}

namespace {
class KInputModule final : public IInputModule {
public:
    int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) override {
        return Pick_ProcessMouseInput(message, flags, position);
    }
    int FindNpcAtPoint(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind,
                       int param) override {
        return Pick_FindNpcAtPoint(x, y, relationMode, remember, out, kind, param);
    }
    int IsNpcAtPoint(int x, int y) override { return Pick_IsNpcAtPoint(x, y); }
    int FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) override {
        return g_ObjFindAtPoint(x, y, remember, index, kind);
    }
    int MoveTo(int x, int y, int mode) override { return Pick_MoveTo(x, y, mode); }
    int TurnCharacter(int turn) override { return Pick_TurnCharacter(turn); }
};
KInputModule g_InputModule;
}  // namespace

void PlugInput(KWorldModules& modules) { modules.input = &g_InputModule; }
