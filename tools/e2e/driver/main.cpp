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
//   e2e-driver: popup menu M: N entries, first "TEXT"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
#include "npc/KNpcSet.h"
#include "platform/Input.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "player/KPlayer.h"
#include "services/UiLifeCycle.h"
#include "ui/KPopupMenu.h"

namespace {

// The longest a "wait" step waits for its state: well inside the whole run's
// limit (tools/e2e/e2e.sh), so a state that never comes is named as such.
constexpr auto kWaitLimit = std::chrono::seconds(40);

// The user interface's state as the main loop last saw it, for the player
// thread (the state itself belongs to the main thread).
std::atomic<int> g_UiState{UI_STATE_IDLE};
// Set when a wait step ran out of time.
std::atomic<bool> g_WaitFailed{false};

// The thread that plays the script into the window, and its stop flag.
std::atomic<bool> g_StopPlayer{false};
std::thread g_PlayerThread;

void StopPlayer() {
    g_StopPlayer = true;
    if (g_PlayerThread.joinable()) g_PlayerThread.join();
}

// What the world and the windows showed when last told (main thread).
struct Shown {
    std::map<uint32_t, std::pair<int, int>> places;  // server id -> place; (-1, -1) off the map
    std::optional<std::pair<int, int>> player;
    bool inWorld = false;
    const void* menu = nullptr;
};
Shown g_Shown;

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
void Tell(const std::string& who, std::pair<int, int> at) {
    if (at.first < 0) std::printf("e2e-driver: %s off the map\n", who.c_str());
    else std::printf("e2e-driver: %s at %d,%d\n", who.c_str(), at.first, at.second);
}

void Observe() {
    if (UiGetState() != UI_STATE_IN_GAME) {
        g_Shown = Shown{};
        return;
    }
    const int own = g_nClientPlayerNpc;
    if (KNpc* me = g_GetNpc(own)) {
        if (!g_Shown.inWorld && me->m_szName[0]) {
            std::printf("e2e-driver: in the world as %s\n",
                        plat::GameToUtf8(me->m_szName, plat::CodePage::Tcvn3).c_str());
            g_Shown.inWorld = true;
        }
        const auto at = PlaceOf(*me);
        if (!g_Shown.player || Moved(*g_Shown.player, at)) {
            Tell("player", at);
            g_Shown.player = at;
        }
    }
    for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
        const KNpc& npc = g_Npc[i];
        if (i == own || npc.m_dwID == 0) continue;
        const auto at = PlaceOf(npc);
        auto it = g_Shown.places.find(npc.m_dwID);
        if (it == g_Shown.places.end() || Moved(it->second, at)) {
            Tell("npc " + std::to_string(npc.m_dwID), at);
            g_Shown.places[npc.m_dwID] = at;
        }
    }
    const KPopupMenuData* menu = PopupMenu_Current();
    if (menu != g_Shown.menu) {
        g_Shown.menu = menu;
        if (menu)
            std::printf("e2e-driver: popup menu %d: %d entries, first \"%s\"\n", PopupMenu_MenuId(),
                        static_cast<int>(menu->nItemCount),
                        plat::GameToUtf8(menu->nItemCount > 0 ? menu->Items()[0].szText : "", plat::CodePage::Tcvn3)
                            .c_str());
    }
    std::fflush(stdout);
}

class KDriverApp : public KMyApp {
public:
    int GameLoop() override {
        const int r = KMyApp::GameLoop();
        g_UiState = UiGetState();
        Observe();
        return r;
    }
    // The window goes once the loop has ended: the player stops before.
    int GameExit() override {
        StopPlayer();
        return KMyApp::GameExit();
    }
};

KDriverApp g_App;

bool Reached(e2e::InputStep::State state) {
    const int now = g_UiState;
    return state == e2e::InputStep::State::World ? now == UI_STATE_IN_GAME : now == UI_STATE_LOGIN;
}

void Play(plat::Window* window, const std::vector<e2e::InputStep>& steps, const std::atomic<bool>& stop) {
    auto start = std::chrono::steady_clock::now();
    for (const auto& st : steps) {
        const auto due = start + std::chrono::milliseconds(st.atMs);
        while (!stop && std::chrono::steady_clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop) return;
        plat::InputEvent e;
        switch (st.kind) {
            case e2e::InputStep::Kind::Wait: {
                const auto began = std::chrono::steady_clock::now();
                while (!stop && !Reached(st.state) && std::chrono::steady_clock::now() - began < kWaitLimit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (stop) return;
                if (!Reached(st.state)) {
                    std::printf("e2e-driver: %u ms: the awaited state never came; quitting\n", st.atMs);
                    std::fflush(stdout);
                    g_WaitFailed = true;
                    window->PostQuitMessage(0);
                    return;
                }
                // The clock stood still while waiting.
                start += std::chrono::steady_clock::now() - began;
                break;
            }
            case e2e::InputStep::Kind::Key:
                e.type = plat::InputEvent::KeyDown;
                e.scancode = st.scancode;
                window->Inject(e);
                e.type = plat::InputEvent::KeyUp;
                window->Inject(e);
                break;
            case e2e::InputStep::Kind::Text:
                e.type = plat::InputEvent::Text;
                e.text = st.text;
                window->Inject(e);
                break;
            case e2e::InputStep::Kind::Move:
                e.type = plat::InputEvent::MouseMove;
                e.x = st.x;
                e.y = st.y;
                window->Inject(e);
                break;
            case e2e::InputStep::Kind::Click:
            case e2e::InputStep::Kind::RightClick: {
                const int held = st.mods == plat::kModCtrl ? plat::kScanLCtrl
                                 : st.mods == plat::kModShift ? plat::kScanLShift : 0;
                if (held) {
                    e.type = plat::InputEvent::KeyDown;
                    e.scancode = held;
                    e.mods = st.mods;
                    window->Inject(e);
                }
                e.type = plat::InputEvent::MouseMove;
                e.x = st.x;
                e.y = st.y;
                window->Inject(e);
                e.type = plat::InputEvent::MouseDown;
                e.button = st.kind == e2e::InputStep::Kind::Click ? 1 : 3;
                window->Inject(e);
                e.type = plat::InputEvent::MouseUp;
                window->Inject(e);
                if (held) {
                    e.type = plat::InputEvent::KeyUp;
                    e.scancode = held;
                    e.mods = 0;
                    window->Inject(e);
                }
                break;
            }
            case e2e::InputStep::Kind::Close:
                e.type = plat::InputEvent::CloseRequested;
                window->Inject(e);
                break;
            case e2e::InputStep::Kind::Quit:
                window->PostQuitMessage(0);
                break;
        }
        std::printf("e2e-driver: %u ms: played %s\n", st.atMs, st.source.c_str());
        std::fflush(stdout);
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
    return g_WaitFailed ? 3 : 0;
}
