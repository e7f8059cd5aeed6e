// vy3-e2e-driver: runs the game program's application, exactly as the game
// program does, and plays an input script into its main window from a second
// thread, so that the end-to-end test can log in and walk without a person.
//
//   vy3-e2e-driver INPUT-SCRIPT [game program arguments...]
//
// After every frame it looks at what the program shows and tells it on
// standard output, one line a change, for the end-to-end script to check:
//   e2e-driver: in the world as NAME
//   e2e-driver: npc ID at X,Y          a character of the world, by server id,
//                                      on first sight and after each move of
//                                      8 units or more
//   e2e-driver: npc ID off the map     a known character that is not placed
//   e2e-driver: player at X,Y          the player's own character, likewise
//   e2e-driver: player stands at X,Y   it stopped
//   e2e-driver: popup menu M: N entries, first "TEXT"
//   e2e-driver: popup menu selected "TEXT"   the menu's selected entry
//   e2e-driver: npc ID life P%         its life bar, when it changes
//   e2e-driver: npc ID dead            it fell (dying or a corpse)
//   e2e-driver: npc ID gone            it left the world
//   e2e-driver: missile of npc ID flew from X,Y to X,Y   a missile that ended
//   e2e-driver: object ID "NAME" at X,Y / object ID gone   ground objects
//   e2e-driver: window NAME open / window NAME closed     shown windows
//   e2e-driver: bag "NAME" at C,R / bag "NAME" gone   the item window's bag
//   e2e-driver: equipment P "NAME" / equipment P empty   its equipment cells
//   e2e-driver: message pad "SENDER" "TEXT"   a new line of the message pad
//   e2e-driver: map ID                  the map the scene shows
//   e2e-driver: WINDOW SECTION "TEXT"   a watched control's text
// Steps that aim at characters, objects or controls are placed where the
// program shows them when the step is played (see InputScript.h).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "InputScript.h"
#include "app/KMyApp.h"
#include "app/KStartupError.h"
#include "engine/KWin32App.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "object/KObj.h"
#include "item/KItem.h"
#include "missile/KMissile.h"
#include "scene/KScenePlaceC.h"
#include "platform/Input.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "player/KPlayer.h"
#include "login/KUiInformation2.h"
#include "services/UiLifeCycle.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndText.h"
#include "windows/chat/KUiChatBar.h"
#include "windows/chat/KUiMsgPad.h"
#include "windows/dialogs/KUiMsgSel.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/hud/KUiToolsControlBar.h"
#include "windows/items/KUiItem.h"
#include "windows/shop/KUiShop.h"
#include "windows/shop/KUiTradeConfirm.h"
#include "windows/skills/KUiShortcutBar.h"
#include "windows/skills/KUiSkillTree.h"
#include "windows/status/KUiStatus.h"
#include "windows/trade/KUiTrade.h"

namespace {

// The longest a wait for the login screens or the world waits: well inside
// the whole run's limit (tools/e2e/e2e.sh), so a state that never comes is
// named as such; a "seen" wait waits less, so that every step of a long play
// fits the run.
constexpr auto kWaitLimit = std::chrono::seconds(40);
constexpr auto kSeenLimit = std::chrono::seconds(15);
// How long the player thread waits for the main loop to run a look-up.
constexpr auto kMainLimit = std::chrono::seconds(5);

// The user interface's state as the main loop last saw it, for the player
// thread (the state itself belongs to the main thread).
std::atomic<int> g_UiState{UI_STATE_IDLE};
// Set when a step could not be played or a wait ran out of time.
std::atomic<bool> g_StepFailed{false};

// The thread that plays the script into the window, and its stop flag.
std::atomic<bool> g_StopPlayer{false};
std::thread g_PlayerThread;

void StopPlayer() {
    g_StopPlayer = true;
    if (g_PlayerThread.joinable()) g_PlayerThread.join();
}

// Every line told so far (both threads tell; "seen" waits read them).
std::mutex g_ToldLock;
std::vector<std::string> g_Told;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(g_ToldLock);
    std::printf("e2e-driver: %s\n", line);
    std::fflush(stdout);
    g_Told.emplace_back(line);
}

size_t ToldCount() {
    std::lock_guard<std::mutex> hold(g_ToldLock);
    return g_Told.size();
}

// A line holding `text` among those told from the `from`th on, leaving out
// the player's own lines about the steps it played.
bool ToldSince(size_t from, const std::string& text) {
    std::lock_guard<std::mutex> hold(g_ToldLock);
    for (size_t i = from; i < g_Told.size(); ++i)
        if (g_Told[i].find(text) != std::string::npos && g_Told[i].find(" ms: played ") == std::string::npos)
            return true;
    return false;
}

// Look-ups of the world and the windows belong to the main thread: the
// player thread hands them over and the main loop runs them after a frame.
std::mutex g_TaskLock;
std::deque<std::function<void()>> g_Tasks;

void RunTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> hold(g_TaskLock);
        tasks.swap(g_Tasks);
    }
    for (auto& task : tasks) task();
}

// The answer of `look` run on the main thread; nothing when the main loop did
// not run it in time or the player is told to stop.
template <class R>
std::optional<R> OnMain(std::function<R()> look) {
    auto answer = std::make_shared<std::promise<R>>();
    std::future<R> result = answer->get_future();
    {
        std::lock_guard<std::mutex> hold(g_TaskLock);
        g_Tasks.emplace_back([answer, look] { answer->set_value(look()); });
    }
    const auto began = std::chrono::steady_clock::now();
    while (!g_StopPlayer && std::chrono::steady_clock::now() - began < kMainLimit)
        if (result.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) return result.get();
    return std::nullopt;
}

// ------------------------------------------------------------ the windows

// A control of a shown window, by its scheme section; the windows the plays
// use are listed here by class.
template <class W>
KWndWindow* ControlOf(const std::string& section) {
    W* window = W::GetIfVisible();
    if (!window) return nullptr;
    if (section == "Main") return window;
    for (const auto& entry : W::kControls)
        if (section == entry.section) return entry.member(*window);
    return nullptr;
}

KWndWindow* FindControl(const std::string& window, const std::string& section) {
    static const struct {
        const char* name;
        KWndWindow* (*find)(const std::string&);
    } windows[] = {
#define E2E_WINDOW(W) {#W, &ControlOf<W>}
        E2E_WINDOW(KUiItem),          E2E_WINDOW(KUiShop),        E2E_WINDOW(KUiTradeConfirm),
        E2E_WINDOW(KUiTrade),         E2E_WINDOW(KUiStatus),      E2E_WINDOW(KUiChatBar),
        E2E_WINDOW(KUiMsgPad),        E2E_WINDOW(KUiSkillTree),   E2E_WINDOW(KUiShortcutBar),
        E2E_WINDOW(KUiPlayerBar),     E2E_WINDOW(KUiToolsControlBar), E2E_WINDOW(KUiInformation2),
        E2E_WINDOW(KUiMsgSel),
#undef E2E_WINDOW
    };
    for (const auto& w : windows)
        if (window == w.name) return w.find(section);
    return nullptr;
}

// ------------------------------------------------------------ what is shown

// What the world and the windows showed when last told (main thread).
struct Shown {
    std::map<uint32_t, std::pair<int, int>> places;  // server id -> place; (-1, -1) off the map
    std::map<uint32_t, int> life;                    // server id -> life bar percent
    std::set<uint32_t> dead;
    std::optional<std::pair<int, int>> player;
    bool playerStands = false;
    bool inWorld = false;
    const void* menu = nullptr;
    int menuSelected = -1;
    int map = -1;
    // Live missiles: index -> {launcher's server id, first place, last place}.
    struct Flight {
        uint32_t launcher = 0;
        std::pair<int, int> from, to;
    };
    std::map<int, Flight> missiles;
    std::map<int, std::string> objects;              // server id -> name
    std::map<std::string, std::string> bag;          // "NAME" -> "C,R"
    std::map<int, std::string> equipment;            // cell -> name
    std::map<int, int> padLines;                     // room -> last message id told (-1: none)
    std::map<std::string, std::string> watched;      // "WINDOW SECTION" -> text
    std::pair<int, int> hands{-1, -1};               // the shortcut bar's hand skills
};
Shown g_Shown;
std::vector<bool> g_WindowOpen(kUiWindowCount, false);
std::vector<std::pair<std::string, std::string>> g_Watches;

bool Moved(std::pair<int, int> before, std::pair<int, int> now) {
    if ((before.first < 0) != (now.first < 0)) return true;
    return std::abs(before.first - now.first) >= 8 || std::abs(before.second - now.second) >= 8;
}

std::pair<int, int> PlaceOf(const KNpc& npc) {
    if (npc.m_nRegion < 0) return {-1, -1};
    int x = 0, y = 0;
    npc.GetMapPos(&x, &y);
    return {x, y};
}

// "npc 2001 at X,Y", "player at X,Y", or "... off the map".
void TellPlace(const std::string& who, std::pair<int, int> at) {
    if (at.first < 0) Say("%s off the map", who.c_str());
    else Say("%s at %d,%d", who.c_str(), at.first, at.second);
}

std::string Utf8(const char* game) { return plat::GameToUtf8(game, plat::CodePage::Tcvn3); }

std::string ItemName(int index) {
    if (index <= 0 || index >= MAX_ITEM_COUNT) return "?";
    return Utf8(g_Item[index].m_Name);
}

// The plain text of a message of the pad: its text pieces without the
// colour and control bytes.
std::string PlainText(const KWndMessageList::Message& m) {
    std::string text;
    for (const auto& part : m.parts) {
        if (!part || part->type != KWndMessageList::PART_TEXT) continue;
        for (const char c : part->text)
            if (static_cast<unsigned char>(c) >= 0x20) text += c;
    }
    return Utf8(text.c_str());
}

void ObserveWorld() {
    const int map = g_ScenePlace.GetMapId();
    if (map != g_Shown.map) {
        g_Shown.map = map;
        Say("map %d", map);
    }
    const int own = g_nClientPlayerNpc;
    if (KNpc* me = g_GetNpc(own)) {
        if (!g_Shown.inWorld && me->m_szName[0]) {
            Say("in the world as %s", Utf8(me->m_szName).c_str());
            g_Shown.inWorld = true;
        }
        const auto at = PlaceOf(*me);
        if (!g_Shown.player || Moved(*g_Shown.player, at)) {
            TellPlace("player", at);
            g_Shown.player = at;
        }
        const bool standing = me->m_nDoing == do_stand;
        if (standing != g_Shown.playerStands) {
            g_Shown.playerStands = standing;
            if (standing) Say("player stands at %d,%d", at.first, at.second);
        }
    }
    std::set<uint32_t> present;
    for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
        const KNpc& npc = g_Npc[i];
        if (i == own || npc.m_dwID == 0) continue;
        const std::string who = "npc " + std::to_string(npc.m_dwID);
        const auto at = PlaceOf(npc);
        auto it = g_Shown.places.find(npc.m_dwID);
        if (it == g_Shown.places.end() || Moved(it->second, at)) {
            TellPlace(who, at);
            g_Shown.places[npc.m_dwID] = at;
        }
        if (npc.m_nLifeMax > 0) {
            const int life = std::clamp(npc.GetLifePercent(), 0, 100);
            auto known = g_Shown.life.find(npc.m_dwID);
            if (known == g_Shown.life.end() || known->second != life) {
                Say("%s life %d%%", who.c_str(), life);
                g_Shown.life[npc.m_dwID] = life;
            }
        }
        if (npc.IsDead() && g_Shown.dead.insert(npc.m_dwID).second) Say("%s dead", who.c_str());
        present.insert(npc.m_dwID);
    }
    // Characters that left the world (a dead one coming back is new).
    for (auto it = g_Shown.places.begin(); it != g_Shown.places.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        Say("npc %u gone", it->first);
        g_Shown.life.erase(it->first);
        g_Shown.dead.erase(it->first);
        it = g_Shown.places.erase(it);
    }
    // Missiles: told when they end, with the way they flew.
    std::set<int> live;
    for (const int index : g_MissileManager.Used()) {
        const KMissile* m = g_GetMissile(index);
        if (!m) continue;
        live.insert(index);
        int x = 0, y = 0;
        m->GetMapPos(&x, &y);
        auto it = g_Shown.missiles.find(index);
        if (it == g_Shown.missiles.end()) {
            const KNpc* launcher = g_GetNpc(m->m_nLauncher);
            const uint32_t id = !launcher ? 0 : m->m_nLauncher == own ? 0xFFFFFFFFu : launcher->m_dwID;
            g_Shown.missiles[index] = {id, {x, y}, {x, y}};
        } else {
            it->second.to = {x, y};
        }
    }
    for (auto it = g_Shown.missiles.begin(); it != g_Shown.missiles.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        const auto& f = it->second;
        const std::string who = f.launcher == 0xFFFFFFFFu ? "player" : "npc " + std::to_string(f.launcher);
        Say("missile of %s flew from %d,%d to %d,%d", who.c_str(), f.from.first, f.from.second, f.to.first,
            f.to.second);
        it = g_Shown.missiles.erase(it);
    }
    // Ground objects.
    std::set<int> objects;
    for (int i = ObjSet.NextUsed(0); i > 0; i = ObjSet.NextUsed(i)) {
        const KObj& o = Object[i];
        if (o.m_nIndex != i || o.m_nRegionIdx < 0 || o.Removing() || o.m_nID < 0) continue;
        objects.insert(o.m_nID);
        if (g_Shown.objects.count(o.m_nID)) continue;
        int x = 0, y = 0;
        o.GetMapPos(&x, &y);
        g_Shown.objects[o.m_nID] = Utf8(o.m_szName);
        Say("object %d \"%s\" kind %d at %d,%d", o.m_nID, g_Shown.objects[o.m_nID].c_str(), o.m_nKind, x, y);
    }
    for (auto it = g_Shown.objects.begin(); it != g_Shown.objects.end();) {
        if (objects.count(it->first)) {
            ++it;
            continue;
        }
        Say("object %d gone", it->first);
        it = g_Shown.objects.erase(it);
    }
}

// "window NAME open" / "... closed" for every window of the list whose
// showing changed.
void ObserveShownWindows() {
    for (int w = 0; w < kUiWindowCount; ++w) {
        const auto id = static_cast<UiWindowId>(w);
        const bool open = UiWindowIsVisible(id);
        if (open == g_WindowOpen[static_cast<size_t>(w)]) continue;
        g_WindowOpen[static_cast<size_t>(w)] = open;
        Say("window %s %s", UiWindowName(id), open ? "open" : "closed");
    }
}

void ObserveWindows() {
    ObserveShownWindows();
    const KPopupMenuData* menu = PopupMenu_Current();
    if (menu != g_Shown.menu) {
        g_Shown.menu = menu;
        g_Shown.menuSelected = -1;
        if (menu)
            Say("popup menu %d: %d entries, first \"%s\"", PopupMenu_MenuId(), static_cast<int>(menu->nItemCount),
                Utf8(menu->nItemCount > 0 ? menu->Items()[0].szText : "").c_str());
    }
    if (menu && menu->nSelected != g_Shown.menuSelected) {
        g_Shown.menuSelected = menu->nSelected;
        if (menu->nSelected >= 0 && menu->nSelected < menu->nItemCount)
            Say("popup menu selected \"%s\"", Utf8(menu->Items()[menu->nSelected].szText).c_str());
    }
    // The bag and the equipment cells, while the item window shows them.
    if (KUiItem* items = KUiItem::GetIfVisible()) {
        std::map<std::string, std::string> bag;
        for (int i = 0; i < items->m_ItemBox.GetObjectCount(); ++i) {
            const KUiObjectDesc& o = items->m_ItemBox.GetObject(i);
            bag["\"" + ItemName(o.nIndex) + "\""] = std::to_string(o.nX) + "," + std::to_string(o.nY);
        }
        for (const auto& [name, at] : bag)
            if (g_Shown.bag[name] != at) Say("bag %s at %s", name.c_str(), at.c_str());
        for (const auto& [name, at] : g_Shown.bag)
            if (!bag.count(name)) Say("bag %s gone", name.c_str());
        g_Shown.bag = std::move(bag);
        for (int cell = 0; cell < kEquipPartCount; ++cell) {
            KWndObjectBox& box = items->m_Equip.m_Cells[cell].m_Box;
            KUiObjectDesc o{};
            const std::string name = box.GetObject(&o) && o.nKind ? ItemName(o.nIndex) : std::string();
            auto it = g_Shown.equipment.find(cell);
            if (it != g_Shown.equipment.end() ? it->second == name : name.empty()) continue;
            if (name.empty()) Say("equipment %d empty", cell);
            else Say("equipment %d \"%s\"", cell, name.c_str());
            g_Shown.equipment[cell] = name;
        }
    }
    // The hand skills the shortcut bar shows.
    if (KUiShortcutBar* bar = KUiShortcutBar::GetIfVisible()) {
        KUiObjectDesc left{}, right{};
        const std::pair<int, int> hands{bar->m_LeftSkill.GetObject(&left) ? left.nIndex : 0,
                                        bar->m_RightSkill.GetObject(&right) ? right.nIndex : 0};
        if (hands != g_Shown.hands) {
            g_Shown.hands = hands;
            Say("hand skills %d %d", hands.first, hands.second);
        }
    }
    // New lines of the message pad, in every room.
    if (KUiMsgPad* pad = KUiMsgPad::GetIfVisible()) {
        for (int room = 0; room < KUiMsgPad::kRoomCount; ++room) {
            int& last = g_Shown.padLines.try_emplace(room, -1).first->second;
            for (const auto& m : pad->Room(room).GetMessages()) {
                if (m.id <= last) continue;
                last = m.id;
                Say("message pad \"%s\" \"%s\"", Utf8(m.name).c_str(), PlainText(m).c_str());
            }
        }
    }
    for (const auto& [window, section] : g_Watches) {
        const auto* text = dynamic_cast<const KWndText*>(FindControl(window, section));
        const std::string shown = text && text->IsVisible() && text->GetTextPtr() ? Utf8(text->GetTextPtr()) : "";
        std::string& known = g_Shown.watched[window + " " + section];
        if (shown == known) continue;
        known = shown;
        Say("%s %s \"%s\"", window.c_str(), section.c_str(), shown.c_str());
    }
}

void Observe() {
    if (UiGetState() != UI_STATE_IN_GAME) {
        // The windows of the login screens; the world is told afresh.
        ObserveShownWindows();
        g_Shown = Shown{};
        return;
    }
    ObserveWorld();
    ObserveWindows();
}

class KDriverApp : public KMyApp {
public:
    int GameLoop() override {
        const int r = KMyApp::GameLoop();
        g_UiState = UiGetState();
        Observe();
        RunTasks();
        return r;
    }
    // The window goes once the loop has ended: the player stops before.
    int GameExit() override {
        StopPlayer();
        return KMyApp::GameExit();
    }
};

KDriverApp g_App;

// ------------------------------------------------------------ playing

bool Reached(e2e::InputStep::State state) {
    const int now = g_UiState;
    return state == e2e::InputStep::State::World ? now == UI_STATE_IN_GAME : now == UI_STATE_LOGIN;
}

// The client-area point where the scene draws a map point (at height 0):
// the inverse of the scene's own screen-to-map mapping, which is linear.
std::optional<std::pair<int, int>> ScreenOf(int mapX, int mapY) {
    KNpcLink& link = g_NpcLink();
    int ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
    link.ScreenToMap(0, 0, 0, &ax, &ay);
    link.ScreenToMap(256, 0, 0, &bx, &by);
    link.ScreenToMap(0, 256, 0, &cx, &cy);
    const double a = (bx - ax) / 256.0, b = (cx - ax) / 256.0, c = (by - ay) / 256.0, d = (cy - ay) / 256.0;
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-9) return std::nullopt;
    const double dx = mapX - ax, dy = mapY - ay;
    return std::pair<int, int>{static_cast<int>(std::lround((d * dx - b * dy) / det)),
                               static_cast<int>(std::lround((-c * dx + a * dy) / det))};
}

// Where a step's pointer goes (main thread); nothing when its target is not
// shown.
std::optional<std::pair<int, int>> Aim(const e2e::InputStep& st) {
    switch (st.target) {
        case e2e::InputStep::Target::Point: return std::pair<int, int>{st.x, st.y};
        case e2e::InputStep::Target::Ground: return ScreenOf(st.x, st.y);
        case e2e::InputStep::Target::Npc:
            for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
                const KNpc& npc = g_Npc[i];
                if (npc.m_dwID != st.id || npc.m_nRegion < 0) continue;
                int x = 0, y = 0;
                npc.GetMapPos(&x, &y);
                // Halfway up the figure, where a click finds the character.
                const int height = static_cast<int>((int64_t{npc.m_Res.GetHeight()} * 887) >> 9);
                return ScreenOf(x, y - height / 2);
            }
            return std::nullopt;
        case e2e::InputStep::Target::Object:
            for (int i = ObjSet.NextUsed(0); i > 0; i = ObjSet.NextUsed(i)) {
                const KObj& o = Object[i];
                if (o.m_nIndex != i || o.m_nRegionIdx < 0 || o.Removing() || o.m_nID != static_cast<int>(st.id))
                    continue;
                int x = 0, y = 0;
                o.GetMapPos(&x, &y);
                return ScreenOf(x, y - 10);
            }
            return std::nullopt;
        case e2e::InputStep::Target::Bag: {
            // The middle of the points where the bag grid finds the item.
            KUiItem* items = KUiItem::GetIfVisible();
            if (!items) return std::nullopt;
            const KWndObjectMatrix& grid = items->m_ItemBox;
            int left = 0, top = 0, w = 0, h = 0, n = 0;
            int64_t sx = 0, sy = 0;
            grid.GetAbsolutePos(&left, &top);
            grid.GetSize(&w, &h);
            for (int y = top; y < top + h; y += 2)
                for (int x = left; x < left + w; x += 2) {
                    const int hit = grid.ObjectFromPoint(x, y);
                    if (hit < 0 || hit >= grid.GetObjectCount() || ItemName(grid.GetObject(hit).nIndex) != st.text)
                        continue;
                    sx += x;
                    sy += y;
                    ++n;
                }
            if (!n) return std::nullopt;
            return std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
        }
        case e2e::InputStep::Target::Skill: {
            // The middle of the points where the chooser's own hit test
            // finds the skill.
            const KUiSkillTree* chooser = KUiSkillTree::GetIfVisible();
            if (!chooser) return std::nullopt;
            int left = 0, top = 0, w = 0, h = 0, n = 0;
            int64_t sx = 0, sy = 0;
            chooser->GetAbsolutePos(&left, &top);
            chooser->GetSize(&w, &h);
            for (int y = top; y < top + h; y += 2)
                for (int x = left; x < left + w; x += 2) {
                    const int hit = chooser->HitTest(x, y);
                    if (hit < 0 || chooser->GetEntry(hit).skillId != static_cast<int32_t>(st.id)) continue;
                    sx += x;
                    sy += y;
                    ++n;
                }
            if (!n) return std::nullopt;
            return std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
        }
        case e2e::InputStep::Target::Control: {
            KWndWindow* control = FindControl(st.window, st.section);
            if (!control || !control->IsVisible()) return std::nullopt;
            int x = 0, y = 0, w = 0, h = 0;
            control->GetAbsolutePos(&x, &y);
            control->GetSize(&w, &h);
            return st.offset ? std::pair<int, int>{x + st.x, y + st.y} : std::pair<int, int>{x + w / 2, y + h / 2};
        }
    }
    return std::nullopt;
}

// Ends the play: the step could not be played.
void GiveUp(plat::Window* window, const e2e::InputStep& st, const char* why) {
    Say("%u ms: %s: %s; quitting", st.atMs, st.source.c_str(), why);
    g_StepFailed = true;
    window->PostQuitMessage(0);
}

// Plays one input event into the window; false when its target is not
// shown.  Unless `quiet`, the step is told as played before its input goes
// in, so that everything the program shows in answer comes after that line.
bool PlayEvent(plat::Window* window, const e2e::InputStep& st, bool quiet) {
    auto tell = [&](const std::string& where) {
        if (!quiet) Say("%u ms: played %s%s", st.atMs, st.source.c_str(), where.c_str());
    };
    plat::InputEvent e;
    if (st.kind != e2e::InputStep::Kind::Move && st.kind != e2e::InputStep::Kind::Click &&
        st.kind != e2e::InputStep::Kind::RightClick)
        tell("");
    switch (st.kind) {
        case e2e::InputStep::Kind::Key:
            e.type = plat::InputEvent::KeyDown;
            e.scancode = st.scancode;
            window->Inject(e);
            e.type = plat::InputEvent::KeyUp;
            window->Inject(e);
            return true;
        case e2e::InputStep::Kind::Text:
            e.type = plat::InputEvent::Text;
            e.text = st.text;
            window->Inject(e);
            return true;
        case e2e::InputStep::Kind::Move:
        case e2e::InputStep::Kind::Click:
        case e2e::InputStep::Kind::RightClick: {
            const auto aimed = OnMain<std::optional<std::pair<int, int>>>([&] { return Aim(st); });
            if (!aimed || !*aimed) return false;
            const auto [x, y] = **aimed;
            tell(st.target != e2e::InputStep::Target::Point ? " at " + std::to_string(x) + "," + std::to_string(y)
                                                            : std::string());
            e.type = plat::InputEvent::MouseMove;
            e.x = x;
            e.y = y;
            if (st.kind == e2e::InputStep::Kind::Move) {
                window->Inject(e);
                return true;
            }
            const int held = st.mods == plat::kModCtrl ? plat::kScanLCtrl
                             : st.mods == plat::kModShift ? plat::kScanLShift : 0;
            if (held) {
                plat::InputEvent k;
                k.type = plat::InputEvent::KeyDown;
                k.scancode = held;
                k.mods = st.mods;
                window->Inject(k);
                e.mods = st.mods;
            }
            window->Inject(e);
            e.type = plat::InputEvent::MouseDown;
            e.button = st.kind == e2e::InputStep::Kind::Click ? 1 : 3;
            window->Inject(e);
            e.type = plat::InputEvent::MouseUp;
            window->Inject(e);
            if (held) {
                // The key comes up some frames later: windows that read the
                // keyboard's state while they handle the click see it down.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                e.type = plat::InputEvent::KeyUp;
                e.scancode = held;
                e.mods = 0;
                window->Inject(e);
            }
            return true;
        }
        case e2e::InputStep::Kind::Close:
            e.type = plat::InputEvent::CloseRequested;
            window->Inject(e);
            return true;
        case e2e::InputStep::Kind::Quit:
            window->PostQuitMessage(0);
            return true;
        case e2e::InputStep::Kind::Wait:
        case e2e::InputStep::Kind::Watch: break;
    }
    return true;
}

void Play(plat::Window* window, const std::vector<e2e::InputStep>& steps, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    size_t toldBefore = 0;  // lines told before the latest step was played
    auto pause = [&](std::chrono::milliseconds ms) {
        const auto until = Clock::now() + ms;
        while (!stop && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (const auto& st : steps) {
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(start + std::chrono::milliseconds(st.atMs) -
                                                                    Clock::now()));
        if (stop) return;
        if (st.kind != e2e::InputStep::Kind::Wait) toldBefore = ToldCount();
        if (st.kind == e2e::InputStep::Kind::Wait) {
            const bool seen = st.state == e2e::InputStep::State::Seen;
            auto met = [&] { return seen ? ToldSince(toldBefore, st.text) : Reached(st.state); };
            const auto began = Clock::now();
            const auto limit = seen ? std::chrono::duration_cast<std::chrono::seconds>(kSeenLimit) : kWaitLimit;
            while (!stop && !met() && Clock::now() - began < limit) pause(std::chrono::milliseconds(10));
            if (stop) return;
            if (!met()) return GiveUp(window, st, "the awaited state never came");
            // The clock stood still while waiting.
            start += Clock::now() - began;
            Say("%u ms: played %s", st.atMs, st.source.c_str());
        } else if (st.kind == e2e::InputStep::Kind::Watch) {
            const auto added = OnMain<bool>([&] {
                g_Watches.emplace_back(st.window, st.section);
                return true;
            });
            if (!added) return GiveUp(window, st, "the program does not run its loop");
            Say("%u ms: played %s", st.atMs, st.source.c_str());
        } else if (st.repeatMs) {
            // Played again and again until the line comes; the clock stands
            // still meanwhile.
            Say("%u ms: played %s", st.atMs, st.source.c_str());
            const auto began = Clock::now();
            int times = 0;
            while (!stop && !ToldSince(toldBefore, st.text)) {
                if (Clock::now() - began >= kSeenLimit) return GiveUp(window, st, "the awaited state never came");
                if (!PlayEvent(window, st, true)) return GiveUp(window, st, "the target is not shown");
                ++times;
                const auto next = Clock::now() + std::chrono::milliseconds(st.repeatMs);
                while (!stop && !ToldSince(toldBefore, st.text) && Clock::now() < next) pause(std::chrono::milliseconds(10));
            }
            if (stop) return;
            Say("%u ms: repeated %d times", st.atMs, times);
            start += Clock::now() - began;
        } else if (!PlayEvent(window, st, false)) {
            return GiveUp(window, st, "the target is not shown");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vy3-e2e-driver INPUT-SCRIPT [game program arguments...]\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    std::vector<e2e::InputStep> steps;
    std::string err;
    if (!f.good() && !f.eof()) err = "cannot read";
    if (text.size() > (1 << 20) || !e2e::ParseInputScript(text, steps, err)) {
        std::fprintf(stderr, "vy3-e2e-driver: %s: %s\n", argv[1], err.c_str());
        return 2;
    }
    // The game program's own arguments follow the script.
    std::vector<const char*> args = {argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    g_App.SetOptions(ParseAppOptions(static_cast<int>(args.size()), args.data()));
    if (!g_App.Init(nullptr, "Veyra3")) {
        std::fprintf(stderr, "vy3-e2e-driver: start-up failed: error %d at %s\n", GetErrorCode(), GetErrorStep());
        return 1;
    }
    auto* window = static_cast<plat::Window*>(g_GetMainHWnd());
    if (window) g_PlayerThread = std::thread(Play, window, std::cref(steps), std::cref(g_StopPlayer));
    g_App.Run();
    StopPlayer();
    return g_StepFailed ? 3 : 0;
}
