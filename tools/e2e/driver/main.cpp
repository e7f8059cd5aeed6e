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
//   e2e-driver: player drawn at X,Y / player not drawn at X,Y   where it
//                                      stopped, whether the scene's last
//                                      frame drew it in the view
//   e2e-driver: player state ID on / player state ID off   a skill's state
//                                      came onto the player's character / went
//   e2e-driver: popup menu M: N entries, first "TEXT"
//   e2e-driver: popup menu selected "TEXT"   the menu's selected entry
//   e2e-driver: npc ID life P%         its life bar, when it changes
//   e2e-driver: npc ID dead            it fell (dying or a corpse)
//   e2e-driver: npc ID gone            it left the world
//   e2e-driver: missile of npc ID flew from X,Y to X,Y   a missile that ended
//   e2e-driver: object ID "NAME" at X,Y / object ID gone   ground objects
//   e2e-driver: window NAME open / window NAME closed     shown windows
//   e2e-driver: bag "NAME" at C,R / bag "NAME" gone from C,R   the item
//                                      window's bag, cell by cell
//   e2e-driver: bag "NAME" at C,R holds N   the pieces of a stack there, when
//                                      it came and whenever they changed
//   e2e-driver: equipment P "NAME" / equipment P empty   its equipment cells
//   e2e-driver: trade offer "NAME" at C,R   the other side's offer in the
//                                      trade window
// and what the picture shows (the frame the display was last given), looked
// for where the windows' layouts place it and compared with the image
// store's own frames:
//   e2e-driver: picture: bag "NAME" drawn at C,R   the item's image in its
//                                      bag cell (likewise "equipment P" and
//                                      "trade offer" for those cells), or
//                                      "not seen at" when two seconds of
//                                      frames did not show it
//   e2e-driver: picture: npc ID life bar N of W px   the drawn part of its
//                                      life bar, when it changes
//   e2e-driver: player says "TEXT"      the line over its head
//   e2e-driver: picture: player says "TEXT" drawn   its bubble's text in the
//                                      picture (or "not seen")
//   e2e-driver: picture: message pad "TEXT" drawn   a new line of the pad's
//                                      room shown, in its colours where its
//                                      layout puts it (or "not seen")
//   e2e-driver: message pad "SENDER" "TEXT"   a new line of the message pad
//   e2e-driver: map ID                  the map the scene shows
//   e2e-driver: message box "TEXT"      a message box shown or a question asked
//                                      (the system's, or the game's own)
//   e2e-driver: WINDOW SECTION "TEXT"   a watched control's text (a text,
//                                      an edit box or a bar's value button;
//                                      of a list, its selected line)
//   e2e-driver: MS ms: played STEP at X,Y (map X,Y)   a step played, and
//                                      where a pointer step aimed
//   e2e-driver: MS ms: aimed at X,Y (map X,Y)   each play of a repeated one
// Steps that aim at characters, objects or controls are placed where the
// program shows them when the step is played (see InputScript.h).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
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

#include "Controls.h"
#include "InputScript.h"
#include "app/KMyApp.h"
#include "app/KStartupError.h"
#include "core/CoreGlobals.h"
#include "engine/KEncodeText.h"
#include "engine/KWin32App.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "object/KObj.h"
#include "item/KItem.h"
#include "missile/KMissile.h"
#include "scene/KScenePlaceC.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "player/KPlayer.h"
#include "services/UiLifeCycle.h"
#include "represent/iRepresentShell.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndRoot.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/chat/KUiMsgPad.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/items/KUiItem.h"
#include "windows/skills/KUiShortcutBar.h"
#include "windows/skills/KUiSkillTree.h"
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
// the player's own lines about the steps it played and aimed.
bool ToldSince(size_t from, const std::string& text) {
    std::lock_guard<std::mutex> hold(g_ToldLock);
    for (size_t i = from; i < g_Told.size(); ++i)
        if (g_Told[i].find(text) != std::string::npos && g_Told[i].find(" ms: played ") == std::string::npos &&
            g_Told[i].find(" ms: aimed ") == std::string::npos)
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
    std::map<std::string, std::string> bag;          // "C,R" -> "NAME"
    std::map<std::string, int> bagCounts;            // "C,R" -> pieces of a stack told
    std::map<std::string, std::string> offer;        // the trade's other side: "C,R" -> "NAME"
    std::map<uint32_t, int> lifeBar;                 // server id -> drawn end of its life bar
    std::map<int, std::string> equipment;            // cell -> name
    std::map<int, int> padLines;                     // room -> last message id told (-1: none)
    std::map<std::string, std::string> watched;      // "WINDOW SECTION" -> text
    std::pair<int, int> hands{-1, -1};               // the shortcut bar's hand skills
    std::set<int> states;                            // the skills whose states the player has
    std::string said;                                // the player's line over its head (game text)
    int saidTries = 0;                               // frames its bubble was looked for; -1 told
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

// Below: where the scene draws a map point, the drawn part of a life bar and
// the line said over a character's head in the picture.
std::optional<std::pair<int, int>> ScreenOf(int mapX, int mapY);
std::optional<std::pair<int, int>> LifeBarDrawn(const KNpc& npc);
bool BubbleDrawn(const KNpc& npc, const std::string& text);
constexpr int kBubbleTries = 120;

// The line over a character's head without its control bytes (game text).
std::string PlainChat(const KNpc& npc) {
    std::string text;
    for (int i = 0; i < npc.m_nChatLength && i < int(sizeof npc.m_szChat) && npc.m_szChat[i]; ++i)
        if (static_cast<unsigned char>(npc.m_szChat[i]) >= 0x20) text += npc.m_szChat[i];
    return text;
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

// Whether the scene's last frame drew the character in the view.
bool DrawnInView(int index) {
    bool drawn = false;
    g_ScenePlace.Tree().PlainWalk([&](const KSceneNode* n) {
        drawn |= n->type == NPC_SCENE_KIND && n->index == index && n->drawInView;
    });
    return drawn;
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
        // A line said over the head: its text, then its bubble in the picture.
        const std::string said = me->m_nChatLength > 0 ? PlainChat(*me) : std::string();
        if (said != g_Shown.said) {
            g_Shown.said = said;
            g_Shown.saidTries = 0;
            if (!said.empty()) Say("player says \"%s\"", Utf8(said.c_str()).c_str());
        }
        if (!said.empty() && g_Shown.saidTries >= 0) {
            if (BubbleDrawn(*me, said)) {
                Say("picture: player says \"%s\" drawn", Utf8(said.c_str()).c_str());
                g_Shown.saidTries = -1;
            } else if (++g_Shown.saidTries >= kBubbleTries) {
                Say("picture: player says \"%s\" not seen", Utf8(said.c_str()).c_str());
                g_Shown.saidTries = -1;
            }
        }
        std::set<int> states;
        for (const auto& entry : me->m_SkillStates) states.insert(entry.first);
        for (const int skill : states)
            if (!g_Shown.states.count(skill)) Say("player state %d on", skill);
        for (const int skill : g_Shown.states)
            if (!states.count(skill)) Say("player state %d off", skill);
        g_Shown.states = std::move(states);
        const bool standing = me->m_nDoing == do_stand;
        if (standing != g_Shown.playerStands) {
            g_Shown.playerStands = standing;
            if (standing) {
                Say("player stands at %d,%d", at.first, at.second);
                Say("player %s at %d,%d", DrawnInView(own) ? "drawn" : "not drawn", at.first, at.second);
            }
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
        // The drawn life bar of a character that was hurt.
        if (auto life = g_Shown.life.find(npc.m_dwID); life != g_Shown.life.end() && life->second < 100 && !npc.IsDead()) {
            const auto drawn = LifeBarDrawn(npc);
            int& known = g_Shown.lifeBar.try_emplace(npc.m_dwID, -1).first->second;
            if (drawn && drawn->first != known) {
                known = drawn->first;
                Say("picture: %s life bar %d of %d px", who.c_str(), drawn->first, drawn->second);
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
        g_Shown.lifeBar.erase(it->first);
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

// ------------------------------------------------------------ the picture

// The frame the display was last given, taken at most once a loop (main
// thread); empty when nothing was presented.
plat::null::PresentedFrame g_Picture;
bool g_PictureFresh = false;

const plat::null::PresentedFrame& Picture() {
    if (!g_PictureFresh) {
        g_Picture = plat::null::LastPresentedFrame();
        g_PictureFresh = true;
    }
    return g_Picture;
}

// A frame of an image as the image store draws it: its pixels and which of
// them are opaque, in the image's own coordinates.
struct StoreImage {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::vector<bool> opaque;
    int opaqueCount = 0;
    std::vector<std::pair<int, int>> probes;  // a few opaque pixels spread over the image
};

// The store's own drawing of a frame of an image, on an image of the
// program's; cached by name and frame.  Null when the store has no such
// image.
const StoreImage* ImageOfStore(const std::string& name, int frame, int type) {
    static std::map<std::string, std::optional<StoreImage>> cache;
    const std::string key = name + "#" + std::to_string(frame) + "#" + std::to_string(type);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second ? &*found->second : nullptr;
    std::optional<StoreImage>& slot = cache[key];
    iRepresentShell* shell = g_pRepresentShell;
    KImageInfo info{};
    if (!shell || name.empty() || !shell->GetImageInfo(name.c_str(), &info, type) || info.width <= 0 ||
        info.height <= 0)
        return nullptr;
    const char* probe = "\\e2e\\probe.bmp";
    if (!shell->CreateImage(probe, info.width, info.height, IMAGE_TYPE_BITMAP16)) return nullptr;
    KDrawImage d{};
    d.alpha = 255;
    d.type = static_cast<int16_t>(type);
    std::snprintf(d.name, sizeof d.name, "%s", name.c_str());
    d.pos = -1;
    d.frame = static_cast<int16_t>(frame);
    shell->DrawBatchOnImage(1, &d, DRAW_KIND_IMAGES, probe, 0, nullptr);
    KImageBitsInfo bits{};
    const auto* px = static_cast<const uint8_t*>(shell->LockImageBits(probe, &bits));
    if (px && bits.width == info.width && bits.height == info.height) {
        StoreImage image;
        image.width = info.width;
        image.height = info.height;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                uint16_t v = 0;
                std::memcpy(&v, px + static_cast<size_t>(y) * bits.pitch + x * 2, 2);
                image.pixels.push_back(v);
                const bool solid = shell->GetPixelAlpha(name.c_str(), frame, x, y, type) == 255;
                image.opaque.push_back(solid);
                image.opaqueCount += solid;
            }
        const int every = std::max(1, image.opaqueCount / 24);
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.opaque[static_cast<size_t>(y) * image.width + x] && n++ % every == 0)
                    image.probes.emplace_back(x, y);
        if (image.opaqueCount > 0) slot = std::move(image);
    }
    if (px) shell->UnlockImageBits(probe, 0);
    shell->DestroyImage(probe);
    return slot ? &*slot : nullptr;
}

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// Whether the picture shows the image at one place overlapping the area:
// nine in ten of its opaque pixels that fall inside the area, as the store
// draws them (a window may cut off what lies outside its cell), and at
// least a quarter of them all.
bool PictureShows(const StoreImage& image, const Area& area) {
    const auto& p = Picture();
    if (p.width <= 0) return false;
    const int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
    const int x1 = std::min(p.width, area.x + area.w), y1 = std::min(p.height, area.y + area.h);
    for (int top = y0 - image.height + 1; top < y1; ++top)
        for (int left = x0 - image.width + 1; left < x1; ++left) {
            // A few pixels first: most places differ at once.
            int probed = 0, matched = 0;
            for (const auto& [x, y] : image.probes) {
                if (left + x < x0 || left + x >= x1 || top + y < y0 || top + y >= y1) continue;
                ++probed;
                matched += p.pixels[static_cast<size_t>(top + y) * p.width + left + x] ==
                           image.pixels[static_cast<size_t>(y) * image.width + x];
            }
            if (probed == 0 || matched * 10 < probed * 8) continue;
            int same = 0, inside = 0;
            for (int y = std::max(0, y0 - top); y < image.height && top + y < y1; ++y)
                for (int x = std::max(0, x0 - left); x < image.width && left + x < x1; ++x) {
                    const size_t i = static_cast<size_t>(y) * image.width + x;
                    if (!image.opaque[i]) continue;
                    ++inside;
                    same += p.pixels[static_cast<size_t>(top + y) * p.width + left + x] == image.pixels[i];
                }
            if (inside * 4 >= image.opaqueCount && same * 10 >= inside * 9) return true;
        }
    return false;
}

// The cells a matrix's own hit test gives to its object `index`.
std::optional<Area> ObjectArea(const KWndObjectMatrix& grid, int index) {
    int left = 0, top = 0, w = 0, h = 0;
    grid.GetAbsolutePos(&left, &top);
    grid.GetSize(&w, &h);
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            if (grid.ObjectFromPoint(x, y) != index) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (x1 < 0) return std::nullopt;
    return Area{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Area WindowArea(const KWndWindow& window) {
    Area a;
    window.GetAbsolutePos(&a.x, &a.y);
    window.GetSize(&a.w, &a.h);
    return a;
}

// Whether the picture shows the icon of item `index` (as it was last
// painted) within the area.
bool ItemDrawn(int index, const Area& area) {
    if (index <= 0 || index >= MAX_ITEM_COUNT) return false;
    const KItem& item = g_Item[index];
    const StoreImage* image = ImageOfStore(item.m_Image.Name, item.m_Image.Frame, IMAGE_TYPE_SPRITE);
    return image && PictureShows(*image, area);
}

// "picture: LABEL drawn" once for each item shown where `label` names it,
// as soon as a frame shows its icon there; looked for in the frames of two
// seconds at most (then "picture: LABEL not seen"), so that an icon that is
// never drawn does not slow the program down.
std::set<std::string> g_DrawnTold;
std::map<std::string, int> g_DrawnTries;
constexpr int kDrawnTries = 120;

// The item left the place `label` names: when one comes there again, it is
// looked for afresh.
void ForgetDrawn(const std::string& label) {
    g_DrawnTold.erase(label);
    g_DrawnTries.erase(label);
}

void TellDrawn(const std::string& label, int index, const std::optional<Area>& area) {
    if (!area || g_DrawnTold.count(label)) return;
    int& tries = g_DrawnTries[label];
    if (ItemDrawn(index, *area)) {
        Say("picture: %s", label.c_str());
    } else if (++tries >= kDrawnTries) {
        std::string missing = label;
        missing.replace(missing.find(" drawn"), 6, " not seen");
        Say("picture: %s", missing.c_str());
    } else {
        return;
    }
    g_DrawnTold.insert(label);
    g_DrawnTries.erase(label);
}

// The drawn length of a character's life bar: among the runs of the
// picture near the character that follow a row of one of the bar's frames
// from its first opaque pixel (each from where such a run starts), the one
// of the bar centred nearest over the character (not that of another
// character beside it), the longest of those; the run's end in the frame's
// pixels and the frame's width.  Nothing when no run is found.
std::optional<std::pair<int, int>> LifeBarDrawn(const KNpc& npc) {
    const auto at = PlaceOf(npc);
    if (at.first < 0 || !g_NpcLifeBar.loaded) return std::nullopt;
    const auto foot = ScreenOf(at.first, at.second);
    const auto& p = Picture();
    if (!foot || p.width <= 0) return std::nullopt;
    int best = 0, width = 0, bestOff = INT32_MAX;
    for (int frame = 0; frame < 3; ++frame) {
        const StoreImage* bar = ImageOfStore(g_NpcLifeBar.bars[0].barImage, frame, IMAGE_TYPE_SPRITE);
        if (!bar) continue;
        const int row = bar->height / 2;
        int first = 0;
        while (first < bar->width && !bar->opaque[static_cast<size_t>(row) * bar->width + first]) ++first;
        if (first == bar->width) continue;
        const uint16_t* ref = &bar->pixels[static_cast<size_t>(row) * bar->width];
        width = bar->width;
        for (int y = std::max(0, foot->second - 260); y < std::min(p.height, foot->second + 20); ++y)
            for (int x = std::max(0, foot->first - 160); x < std::min(p.width, foot->first + 160); ++x) {
                const uint16_t* line = &p.pixels[static_cast<size_t>(y) * p.width];
                if (x > 0 && line[x - 1] == ref[first]) continue;  // inside a run
                int k = 0;
                while (first + k < bar->width && x + k < p.width && line[x + k] == ref[first + k]) ++k;
                if (k <= 1) continue;
                const int off = std::abs(x - first + bar->width / 2 - foot->first);
                if (off < bestOff || (off == bestOff && first + k > best)) {
                    bestOff = off;
                    best = first + k;
                }
            }
    }
    if (best == 0) return std::nullopt;
    return std::pair<int, int>{best, width};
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

// The message pad's lines still to be seen in the picture: {room, message
// id} -> frames looked at.
std::map<std::pair<int, int>, int> g_PadLinesToSee;

// The 16-bit pixel of a 0xRRGGBB colour on the display (5-6-5).
uint16_t Pixel565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 19 & 0x1F) << 11) | ((rgb >> 10 & 0x3F) << 5) | (rgb >> 3 & 0x1F));
}

// Whether the picture shows each text piece of a message of the list: its
// colour over at least half of the width the list laid the piece out in.
bool PadLineDrawn(const KWndMessageList& list, const KWndMessageList::Message& m) {
    const auto& p = Picture();
    if (p.width <= 0) return false;
    int left = 0, top = 0;
    list.GetAbsolutePos(&left, &top);
    int pieces = 0;
    for (const auto& part : m.parts) {
        if (!part || part->type != KWndMessageList::PART_TEXT || part->text.empty() || part->width <= 0) continue;
        ++pieces;
        const int x0 = left + m.x + part->x, y0 = top + m.y + part->y;
        const int h = std::max(part->height, list.GetFontSize());
        const uint16_t ink = Pixel565(part->color);
        int first = -1, last = -1;
        for (int x = std::max(0, x0); x < std::min(p.width, x0 + part->width + list.GetFontSize()); ++x)
            for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y)
                if (p.pixels[static_cast<size_t>(y) * p.width + x] == ink) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        if (first < 0 || (last - first + 1) * 2 < part->width) return false;
    }
    return pieces > 0;
}

// Whether the picture shows a one-line text over the character's head in
// the bubble's white: the bubble is centred over the character, so within a
// strip as wide as the text (half the font's 12 pixels a byte) and a little
// room, a run of rows (the text's, no wider than it) whose white pixels
// together span the text's width, one glyph's room short at most.
bool BubbleDrawn(const KNpc& npc, const std::string& text) {
    const auto at = PlaceOf(npc);
    const auto foot = at.first < 0 ? std::nullopt : ScreenOf(at.first, at.second);
    const auto& p = Picture();
    if (!foot || p.width <= 0 || text.empty()) return false;
    const int want = static_cast<int>(std::min<size_t>(text.size(), 24)) * 6;
    const uint16_t white = 0xFFFF;
    const int x0 = std::max(0, foot->first - want / 2 - 10), x1 = std::min(p.width, foot->first + want / 2 + 10);
    int runFirst = INT32_MAX, runLast = -1, rows = 0;
    for (int y = std::max(0, foot->second - 260); y < std::min(p.height, foot->second); ++y) {
        int first = INT32_MAX, last = -1;
        for (int x = x0; x < x1; ++x)
            if (p.pixels[static_cast<size_t>(y) * p.width + x] == white) {
                first = std::min(first, x);
                last = x;
            }
        if (last >= 0 && last - first + 1 <= want) {
            runFirst = std::min(runFirst, first);
            runLast = std::max(runLast, last);
            ++rows;
            const int span = runLast - runFirst + 1;
            if (rows >= 5 && span <= want && span >= want - 6) return true;
            continue;
        }
        runFirst = INT32_MAX;
        runLast = -1;
        rows = 0;
    }
    return false;
}

// The items of a matrix, cell by cell: "WHAT "NAME" at C,R" for each that
// came, "WHAT "NAME" gone from C,R" for each that went, and "picture: WHAT
// "NAME" drawn at C,R" once its icon shows in its cells.
// With `counts`, a stack's pieces as well: "WHAT "NAME" at C,R holds N" when
// it came and whenever its count changed.
void ObserveGrid(const KWndObjectMatrix& grid, const char* what, std::map<std::string, std::string>& known,
                 std::map<std::string, int>* counts = nullptr) {
    std::map<std::string, std::string> now;
    std::map<std::string, int> objects;
    for (int i = 0; i < grid.GetObjectCount(); ++i) {
        const KWndObjectCell& o = grid.GetObject(i);
        const std::string at = std::to_string(o.nX) + "," + std::to_string(o.nY);
        now[at] = ItemName(o.nIndex);
        objects[at] = i;
    }
    auto label = [&](const std::string& at, const std::string& name) {
        return std::string(what) + " \"" + name + "\" drawn at " + at;
    };
    for (const auto& [at, name] : known) {
        auto it = now.find(at);
        if (it != now.end() && it->second == name) continue;
        Say("%s \"%s\" gone from %s", what, name.c_str(), at.c_str());
        ForgetDrawn(label(at, name));
    }
    for (const auto& [at, name] : now) {
        auto it = known.find(at);
        if (it == known.end() || it->second != name) Say("%s \"%s\" at %s", what, name.c_str(), at.c_str());
        const int i = objects[at];
        const int index = grid.GetObject(i).nIndex;
        if (counts && index > 0 && index < MAX_ITEM_COUNT && g_Item[index].IsStackable()) {
            const int pieces = g_Item[index].m_StackCount;
            auto told = counts->find(at);
            if (told == counts->end() || told->second != pieces || it == known.end() || it->second != name) {
                Say("%s \"%s\" at %s holds %d", what, name.c_str(), at.c_str(), pieces);
                (*counts)[at] = pieces;
            }
        } else if (counts) {
            counts->erase(at);
        }
        if (!g_DrawnTold.count(label(at, name)))
            TellDrawn(label(at, name), grid.GetObject(i).nIndex, ObjectArea(grid, i));
    }
    if (counts)
        for (auto it = counts->begin(); it != counts->end();) it = now.count(it->first) ? std::next(it) : counts->erase(it);
    known = std::move(now);
}

// The selected line of a list, without its colour and control bytes.
std::string SelectedLine(const KWndMessageListBox& list) {
    char line[512];
    const int length = list.GetOneMessage(list.GetCurSel(), line, sizeof line - 1, true);
    if (length < 0) return {};
    std::string plain;
    for (int i = 0; i < length && line[i]; ++i)
        if (static_cast<unsigned char>(line[i]) >= 0x20) plain += line[i];
    return Utf8(plain.c_str());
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
        ObserveGrid(items->m_ItemBox, "bag", g_Shown.bag, &g_Shown.bagCounts);
        for (int cell = 0; cell < kEquipPartCount; ++cell) {
            KWndObjectBox& box = items->m_Equip.m_Cells[cell].m_Box;
            KWndObjectCell o{};
            const std::string name = box.GetObject(&o) && o.nKind ? ItemName(o.nIndex) : std::string();
            auto it = g_Shown.equipment.find(cell);
            const std::string label = "equipment " + std::to_string(cell) + " \"" + name + "\" drawn";
            if (!name.empty()) TellDrawn(label, o.nIndex, WindowArea(box));
            if (it != g_Shown.equipment.end() ? it->second == name : name.empty()) continue;
            if (it != g_Shown.equipment.end()) ForgetDrawn("equipment " + std::to_string(cell) + " \"" + it->second + "\" drawn");
            if (name.empty()) Say("equipment %d empty", cell);
            else Say("equipment %d \"%s\"", cell, name.c_str());
            g_Shown.equipment[cell] = name;
            if (!name.empty()) TellDrawn(label, o.nIndex, WindowArea(box));
        }
    }
    // The other side's offer in the trade window.
    if (KUiTrade* trade = KUiTrade::GetIfVisible()) {
        ObserveGrid(trade->m_OtherItemsBox, "trade offer", g_Shown.offer);
    } else {
        for (const auto& [at, name] : g_Shown.offer) ForgetDrawn("trade offer \"" + name + "\" drawn at " + at);
        g_Shown.offer.clear();
    }
    // The hand skills the shortcut bar shows.
    if (KUiShortcutBar* bar = KUiShortcutBar::GetIfVisible()) {
        KWndObjectCell left{}, right{};
        const std::pair<int, int> hands{bar->m_LeftSkill.GetObject(&left) ? left.nIndex : 0,
                                        bar->m_RightSkill.GetObject(&right) ? right.nIndex : 0};
        if (hands != g_Shown.hands) {
            g_Shown.hands = hands;
            Say("hand skills %d %d", hands.first, hands.second);
        }
    }
    // New lines of the message pad, in every room, and the picture of those
    // of the room shown.
    if (KUiMsgPad* pad = KUiMsgPad::GetIfVisible()) {
        for (int room = 0; room < KUiMsgPad::kRoomCount; ++room) {
            int& last = g_Shown.padLines.try_emplace(room, -1).first->second;
            const KWndMessageList& list = pad->Room(room);
            for (const auto& m : list.GetMessages()) {
                if (m.id > last) {
                    last = m.id;
                    Say("message pad \"%s\" \"%s\"", Utf8(m.name).c_str(), PlainText(m).c_str());
                    g_PadLinesToSee[{room, m.id}] = 0;
                }
                auto pending = g_PadLinesToSee.find({room, m.id});
                if (pending == g_PadLinesToSee.end() || !list.IsVisible()) continue;
                const std::string label = "message pad \"" + PlainText(m) + "\"";
                if (PadLineDrawn(list, m)) {
                    Say("picture: %s drawn", label.c_str());
                    g_PadLinesToSee.erase(pending);
                } else if (++pending->second >= kDrawnTries) {
                    Say("picture: %s not seen", label.c_str());
                    g_PadLinesToSee.erase(pending);
                }
            }
        }
    }
    for (const auto& [window, section] : g_Watches) {
        const KWndWindow* control = e2e::FindControl(window, section);
        const KWndText* text = dynamic_cast<const KWndText*>(control);
        const auto* edit = dynamic_cast<const KWndEdit*>(control);
        if (auto* button = dynamic_cast<KWndImageTextButton*>(const_cast<KWndWindow*>(control)))
            text = &button->GetTextWnd();
        // A list tells its selected line.
        const KWndMessageListBox* list = dynamic_cast<const KWndMessageListBox*>(control);
        if (auto* scrolled = dynamic_cast<KScrollMessageListBox*>(const_cast<KWndWindow*>(control)))
            list = &scrolled->List();
        std::string shown;
        if (text && text->IsVisible() && text->GetTextPtr()) shown = Utf8(text->GetTextPtr());
        else if (edit && edit->IsVisible() && edit->GetTextBuffer()) shown = Utf8(edit->GetTextBuffer());
        else if (list && list->IsVisible() && list->GetCurSel() >= 0) shown = SelectedLine(*list);
        std::string& known = g_Shown.watched[window + " " + section];
        if (shown == known) continue;
        known = shown;
        Say("%s %s \"%s\"", window.c_str(), section.c_str(), shown.c_str());
    }
}

// An encoded text (its colour and picture codes, whose bytes may be 0) as
// the letters it shows, in UTF-8.
std::string EncodedPlainText(const char* text, int length) {
    std::string plain;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == KTC_COLOR || c == KTC_BORDER_COLOR) i += 3;
        else if (c == KTC_INLINE_PIC) i += 2;
        else if (c == KTC_ENTER || c == KTC_TAB) plain += ' ';
        else if (c >= 0x20) plain += static_cast<char>(c);
    }
    return Utf8(plain.c_str());
}

// The game's own message boxes: the text each showed when last looked at
// ("" while hidden).
std::string g_GameBoxText[2];

// The message boxes shown and questions asked since the last look: the
// system's, and the game's own as each shows a text.
void TellMessageBoxes() {
    for (const std::string& text : plat::null::TakeMessageBoxes()) Say("message box \"%s\"", text.c_str());
    const KUiMessageBox* boxes[2] = {KUiInformation::GetIfVisible(), KUiInformation3::GetIfVisible()};
    for (size_t i = 0; i < 2; ++i) {
        const std::string text =
            boxes[i] && boxes[i]->GetText() ? EncodedPlainText(boxes[i]->GetText(), boxes[i]->GetTextLength()) : std::string();
        if (text == g_GameBoxText[i]) continue;
        g_GameBoxText[i] = text;
        if (!text.empty()) Say("message box \"%s\"", text.c_str());
    }
}

void Observe() {
    g_PictureFresh = false;
    TellMessageBoxes();
    if (UiGetState() != UI_STATE_IN_GAME) {
        // The windows of the login screens; the world is told afresh.
        ObserveShownWindows();
        g_Shown = Shown{};
        g_DrawnTold.clear();
        g_DrawnTries.clear();
        g_PadLinesToSee.clear();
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
        TellMessageBoxes();  // the question that ended the loop
        StopPlayer();
        return KMyApp::GameExit();
    }
};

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

// The middle of the points of a window (every second pixel) where `hits`
// holds; nothing when it holds nowhere.
template <class Hits>
std::optional<std::pair<int, int>> MiddleOfHits(const KWndWindow& window, Hits hits) {
    int left = 0, top = 0, w = 0, h = 0, n = 0;
    int64_t sx = 0, sy = 0;
    window.GetAbsolutePos(&left, &top);
    window.GetSize(&w, &h);
    for (int y = top; y < top + h; y += 2)
        for (int x = left; x < left + w; x += 2) {
            if (!hits(x, y)) continue;
            sx += x;
            sy += y;
            ++n;
        }
    if (!n) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// A point of the world the pointer reaches: no window lies over it (a click
// there would go to the window: a character under the mini-map is not shown).
std::optional<std::pair<int, int>> InTheOpen(std::optional<std::pair<int, int>> at) {
    if (at && WndRoot_HitTopWindow(at->first, at->second, false)) return std::nullopt;
    return at;
}

// Where a step's pointer goes (main thread); nothing when its target is not
// shown.
std::optional<std::pair<int, int>> Aim(const e2e::InputStep& st) {
    switch (st.target) {
        case e2e::InputStep::Target::Point: return std::pair<int, int>{st.x, st.y};
        case e2e::InputStep::Target::Ground: return InTheOpen(ScreenOf(st.x, st.y));
        case e2e::InputStep::Target::Npc:
            for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
                const KNpc& npc = g_Npc[i];
                if (npc.m_dwID != st.id || npc.m_nRegion < 0) continue;
                int x = 0, y = 0;
                npc.GetMapPos(&x, &y);
                // Halfway up the figure, where a click finds the character.
                const int height = static_cast<int>((int64_t{npc.m_Res.GetHeight()} * 887) >> 9);
                return InTheOpen(ScreenOf(x, y - height / 2));
            }
            return std::nullopt;
        case e2e::InputStep::Target::Object:
            for (int i = ObjSet.NextUsed(0); i > 0; i = ObjSet.NextUsed(i)) {
                const KObj& o = Object[i];
                if (o.m_nIndex != i || o.m_nRegionIdx < 0 || o.Removing() || o.m_nID != static_cast<int>(st.id))
                    continue;
                int x = 0, y = 0;
                o.GetMapPos(&x, &y);
                return InTheOpen(ScreenOf(x, y - 10));
            }
            return std::nullopt;
        case e2e::InputStep::Target::Bag: {
            // The middle of the points where the bag grid finds the item.
            KUiItem* items = KUiItem::GetIfVisible();
            if (!items) return std::nullopt;
            const KWndObjectMatrix& grid = items->m_ItemBox;
            return MiddleOfHits(grid, [&](int x, int y) {
                const int hit = grid.ObjectFromPoint(x, y);
                return hit >= 0 && hit < grid.GetObjectCount() && ItemName(grid.GetObject(hit).nIndex) == st.text;
            });
        }
        case e2e::InputStep::Target::Skill: {
            // The middle of the points where the chooser's own hit test
            // finds the skill.
            const KUiSkillTree* chooser = KUiSkillTree::GetIfVisible();
            if (!chooser) return std::nullopt;
            return MiddleOfHits(*chooser, [&](int x, int y) {
                const int hit = chooser->HitTest(x, y);
                return hit >= 0 && chooser->GetEntry(hit).skillId == static_cast<int32_t>(st.id);
            });
        }
        case e2e::InputStep::Target::Control: {
            KWndWindow* control = e2e::FindControl(st.window, st.section);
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
            // The point, and the map point the scene maps it to.
            using Aimed = std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>>;
            const auto aimed = OnMain<Aimed>([&]() -> Aimed {
                const auto at = Aim(st);
                if (!at) return std::nullopt;
                int mx = 0, my = 0;
                g_NpcLink().ScreenToMap(at->first, at->second, 0, &mx, &my);
                return std::make_pair(*at, std::make_pair(mx, my));
            });
            if (!aimed || !*aimed) return false;
            const auto [x, y] = (*aimed)->first;
            const auto [mx, my] = (*aimed)->second;
            const std::string where = " at " + std::to_string(x) + "," + std::to_string(y) + " (map " +
                                      std::to_string(mx) + "," + std::to_string(my) + ")";
            const bool onMap = st.target == e2e::InputStep::Target::Npc || st.target == e2e::InputStep::Target::Ground ||
                               st.target == e2e::InputStep::Target::Object;
            tell(onMap ? where : st.target != e2e::InputStep::Target::Point ? " at " + std::to_string(x) + "," + std::to_string(y) : std::string());
            // A repeated event tells each place it aimed at.
            if (quiet && onMap) Say("%u ms: aimed%s", st.atMs, where.c_str());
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
                // The key comes up only once the click has been handled:
                // windows read the keyboard's state while they handle it,
                // and the window takes in all input waiting at once, so a
                // key up already waiting beside the click (a slow frame)
                // would be down no more when the click is handled.  The
                // main loop runs its tasks only when no input is left, so
                // after a first task, a second one queued once it ran comes
                // after the click's messages have all been handled.
                for (int i = 0; i < 2; ++i) OnMain<bool>([] { return true; });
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
        case e2e::InputStep::Kind::Answer: {
            const bool yes = st.x != 0;
            return OnMain<bool>([yes] {
                       plat::null::SetQuestionAnswer(yes);
                       return true;
                   })
                .has_value();
        }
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
                if (Clock::now() - began >= kSeenLimit)
                    return GiveUp(window, st, times ? "the awaited state never came" : "the target is not shown");
                // A target not shown now (under a window, say) is tried
                // again the next time.
                if (PlayEvent(window, st, true)) {
                    ++times;
                    // The next one only once the program has handled this
                    // one and told what it showed after it: on a slow frame
                    // a second key could otherwise go in before the line
                    // the first one brought (a menu's selection moved one
                    // entry too far).  Tasks run only when no input is left
                    // and after the frame's lines, so the second of two
                    // comes after both.
                    for (int i = 0; i < 2; ++i) OnMain<bool>([] { return true; });
                }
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
    // The application lives inside main, as the game program's does: it is
    // gone before the program-wide objects it uses, and an end of the
    // process by exit() leaves it as the program's is left.
    KDriverApp g_App;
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
