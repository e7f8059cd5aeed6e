// The input that the end-to-end driver plays into the game's main window:
// one event a line, "at MS EVENT ARGS", MS counted from the start of the main
// loop; '#' starts a comment.
//   key NAME        a key press and release (Enter, Tab, Escape, Space,
//                   Backspace, Up, Down, Left, Right, F1..F12, A..Z, 0..9)
//   text CHARS      typed characters (UTF-8, the rest of the line)
//   click X Y [ctrl|shift]   left button down and up at a client-area
//                   point, the named key held down around it
//   click ground X Y [ctrl|shift]   the same where the program draws that
//                   point of the map
//   click npc ID [ctrl|shift]   the same on the character of the world
//                   with that server id, where the program draws it
//   click object ID           the same on the ground object of that id
//   click skill ID            the same on that skill in the shown hand-skill
//                   chooser
//   click bag [ctrl|shift] NAME   the same on the item of that name in the
//                   shown item window's bag
//   click control WINDOW SECTION [DX DY] [ctrl|shift]   the same on a control of a shown
//                   window, named by its class and its scheme section: at
//                   DX,DY from its top left corner, else at its centre
//   rclick ...      the same with the right button
//   move X Y        the mouse moves to a point (or "move npc ID", ...)
//   close           the window is asked to close (as by its close button)
//   quit            the message loop is told to end (the program then exits
//                   through its normal shut-down)
//   answer yes|no   the answer the program's questions (the system's yes/no
//                   boxes, such as the quit question) get from now on; yes
//                   at the start
//   wait STATE      the script's clock stands still until the program is in
//                   STATE: "login" (the login screens) or "world" (the world
//                   was entered); the wait is added to every later step, so
//                   the steps after it count from the moment it was met;
//                   "seen TEXT": until the driver told a line holding TEXT
//                   after the previous step was played
//   watch WINDOW SECTION   from now on the driver tells the text of that
//                   control of the window whenever it changes (of a list,
//                   its selected line)
//   repeat MS EVENT ARGS until TEXT   plays the key, click or right click
//                   every MS until the driver told a line holding TEXT (the
//                   clock stands still meanwhile, as in a wait); a target
//                   not shown at one time is tried again the next
// A target that is not shown (a point of the world under a window is not),
// and a wait whose state does not come within its limit, end the play with
// a message naming the step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct InputStep {
    enum class Kind { Key, Text, Click, RightClick, Move, Close, Quit, Wait, Watch, Answer };
    enum class State { Login, World, Seen };
    // What a pointer event aims at: a client-area point, a map point, a character of the
    // world, a ground object, a skill of the hand-skill chooser, an item of
    // the bag or a window's control.
    enum class Target { Point, Ground, Npc, Object, Skill, Bag, Control };
    uint32_t atMs = 0;
    std::string source;  // the event and its arguments as written ("click 560 380")
    Kind kind = Kind::Key;
    int scancode = 0;
    std::string text;  // typed text, the text a "seen" wait looks for, or a bag item's name
    Target target = Target::Point;
    uint32_t id = 0;              // of an npc, object or skill target
    std::string window, section;  // of a control target or a watch
    bool offset = false;          // a control target's x, y are from its corner
    int x = 0, y = 0;  // of an answer: x is 1 for yes, 0 for no
    uint16_t mods = 0;  // of a click: plat::kModCtrl or plat::kModShift
    State state = State::World;  // of a wait
    uint32_t repeatMs = 0;       // of a repeated event: its period
};

// Steps in time order; false with `error` naming the line otherwise.
bool ParseInputScript(std::string_view text, std::vector<InputStep>& out, std::string& error);
// The HID usage of a key name, 0 when unknown.
int ScancodeOf(const std::string& name);

}  // namespace e2e
