/*
 * Runs a real input method daemon with private settings and types into a window through XTest. The
 * server's constructor sets the environment first, starts the daemon, then asks again and again
 * until Unikey answers; Running tells how that ended, and the destructor stops the daemon before
 * it puts the variables back. The keyboard half keeps one display connection and the window that
 * Focus found, which Click needs for its coordinates, while Type and Key send to whatever has the
 * focus. Focus therefore comes first.
 */
#include "support/InputMethodServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dbus/dbus.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/ScratchFolder.h"

namespace vytest {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end (two seconds at most) and gives its output.
bool RunProgram(const std::vector<std::string>& args, std::string* output) {
    const std::string path = FindProgram(args[0].c_str());
    if (path.empty()) return false;
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> words = args;
    words[0] = path;
    // Everything that allocates is done before the fork, as another thread of the test may hold
    // the heap's lock when the child is made. The pointers are into words, which must not change
    // until the exec.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While this end stayed open here, the read loop would never see the end of the output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Comes after reading to the end: a child with more output than the pipe holds would otherwise
    // block in its write and not exit.
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaitFor(const std::function<bool()>& sign) {
    for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
        if (sign()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

struct InputMethodServer::Files {
    plat::ScratchFolder folder{"im"};
};

bool InputMethodServer::Installed(Kind kind) {
    if (kind == Ibus)
        return !FindProgram("ibus-daemon").empty() && !FindProgram("ibus").empty() &&
               access("/usr/share/ibus/component/unikey.xml", R_OK) == 0;
    return !FindProgram("fcitx5").empty() && access("/usr/share/fcitx5/addon/unikey.conf", R_OK) == 0;
}

InputMethodServer::InputMethodServer(Kind kind) : files_(std::make_unique<Files>()) {
    if (!Installed(kind) || !files_->folder.IsValid()) return;
    const std::string root = files_->folder.Path();
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (root + "/config").c_str());
    cache_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", (root + "/cache").c_str());
    data_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (root + "/data").c_str());
    module_ = std::make_unique<ScopedEnv>("SDL_IM_MODULE", kind == Ibus ? "ibus" : "fcitx");
    modifiers_ = std::make_unique<ScopedEnv>("XMODIFIERS", kind == Ibus ? "@im=ibus" : "@im=fcitx");
    if (kind == Ibus) {
        // No panel, settings service or emoji picker: the daemon and its engines.
        daemon_ = std::make_unique<ServerProcess>(
            FindProgram("ibus-daemon"),
            std::vector<std::string>{"--single", "--panel=disable", "--emoji-extension=disable"}, -1, "/dev/null");
        std::string engine;
        // The engine is asked for on every try, since the daemon may not be ready for the first;
        // only the name read back counts. The output ends in a newline, so just its start is
        // compared.
        running_ = daemon_->Running() && WaitFor([&] {
                       RunProgram({"ibus", "engine", "Unikey"}, nullptr);
                       return RunProgram({"ibus", "engine"}, &engine) && engine.rfind("Unikey", 0) == 0;
                   });
        return;
    }
    // One group whose only input method is Unikey.
    mkdir((root + "/config").c_str(), 0700);
    mkdir((root + "/config/fcitx5").c_str(), 0700);
    std::ofstream(root + "/config/fcitx5/profile")
        << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=unikey\n\n"
           "[Groups/0/Items/0]\nName=unikey\nLayout=\n\n"
           "[GroupOrder]\n0=Default\n";
    // Its log says when Unikey is loaded: keys it gets before are lost.
    const std::string log = root + "/fcitx5.log";
    daemon_ = std::make_unique<ServerProcess>(
        FindProgram("fcitx5"), std::vector<std::string>{"--disable=all", "--enable=dbus,dbusfrontend,keyboard,unikey"},
        -1, log.c_str());
    DBusConnection* bus = OpenSessionBus();
    // Both signs are needed: the log tells of the engine, the bus name of the service itself.
    // Without a bus connection the second cannot be checked, and running_ stays false.
    running_ = daemon_->Running() && bus && WaitFor([&] {
                   std::ifstream in(log);
                   const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                   return text.find("Loaded addon unikey") != std::string::npos &&
                          dbus_bus_name_has_owner(bus, "org.freedesktop.portal.Fcitx", nullptr);
               });
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
}

InputMethodServer::~InputMethodServer() {
    // The daemon goes first, while its settings folder and the variables are still in place.
    daemon_.reset();
    modifiers_.reset();
    module_.reset();
    data_.reset();
    cache_.reset();
    config_.reset();
}

struct XKeyboard::Impl {
    Display* d = XOpenDisplay(nullptr);
    Window focused = 0;
    ~Impl() {
        if (d) XCloseDisplay(d);
    }
};

XKeyboard::XKeyboard() : impl_(std::make_unique<Impl>()) {}
XKeyboard::~XKeyboard() = default;

namespace {
// Looks at the window itself, then at its children depth first, and stops at the first whose name
// equals the title exactly; 0 when there is none.
Window FindNamed(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(d, children[i], title);
    if (children) XFree(children);
    return found;
}
}  // namespace

bool XKeyboard::Focus(const std::string& title) {
    Display* d = impl_->d;
    if (!d) return false;
    Window w = 0;
    WaitFor([&] {
        w = FindNamed(d, DefaultRootWindow(d), title);
        XWindowAttributes a{};
        // The X server refuses the focus to a window that is not viewable, so being found is not
        // enough to end the wait.
        return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    });
    if (!w) return false;
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    impl_->focused = w;
    return true;
}

void XKeyboard::Key(const char* keysymName) {
    Display* d = impl_->d;
    // Only the key that carries the symbol is pressed, without modifiers; a symbol on no key gives
    // code 0 and nothing is sent.
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysymName));
    if (!code) return;
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

void XKeyboard::Click(int x, int y) {
    Display* d = impl_->d;
    if (!impl_->focused) return;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates: for a window whose inside starts at (100, 50),
    // the point (10, 20) becomes (110, 70).
    XTranslateCoordinates(d, impl_->focused, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void XKeyboard::Type(const std::string& ascii) {
    Display* d = impl_->d;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (char c : ascii) {
        const bool upper = c >= 'A' && c <= 'Z';
        const char lower[2] = {static_cast<char>(upper ? c - 'A' + 'a' : c), 0};
        // Letters and digits are their own keysym names, but space and comma are not, so they are
        // given as constants.
        const KeySym sym = c == ' ' ? XK_space : c == ',' ? XK_comma : XStringToKeysym(lower);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (!code) continue;
        // A capital V is sent as Shift down, v down, v up, Shift up.
        if (upper) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (upper) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XSync(d, False);
    }
}

}  // namespace vytest
