// The window list and the operation list: every window the client
// callback, the UI life cycle and the UI script functions use (they can
// name only listed ones) is registered by the program, and answers every
// operation of the list that is its own, and only those; a window opens
// with exactly the parameter types of its line, which reach its OpenWith.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/KUiHooksInstall.h"
#include "context/KUiHooks.h"
#include "core/CoreRecords.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndClassRegistry.h"
#include "ui/KWndWindow.h"
#include "windows/KUiWindowPattern.h"
#include "windows/hud/KUiToolBarButtons.h"

namespace {

// A handler of words cannot be written: an entry comes from UiOpEntry only.
static_assert(!std::is_constructible_v<KUiOperationEntry, UiOp, int (*)(intptr_t, intptr_t)>);
static_assert(!std::is_aggregate_v<KUiOperationEntry>);

std::string OperationName(UiOp op) {
    return std::string(UiWindowName(UiOperationWindow(op))) + "." + UiOperationName(op);
}

// The windows as the program registers them when it installs its UI hooks.
struct WindowListTest : ::testing::Test {
    WindowListTest() {
        UiClearWindowRegistry();
        InstallGameUiHooks();
    }
    ~WindowListTest() override { UiClearWindowRegistry(); }
};

TEST_F(WindowListTest, TheProgramRegistersEveryListedWindow) {
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto window = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(window);
        EXPECT_TRUE(ops.IsVisible || ops.Exists || ops.operations || ops.Open || ops.Close)
            << UiWindowName(window) << " is listed but not registered";
        EXPECT_EQ(UiWindowByName(UiWindowName(window)), window) << UiWindowName(window);
    }
    EXPECT_EQ(UiWindowByName("KUiNoSuchWindow"), UiWindowId::Count);
    EXPECT_EQ(UiWindowByName(nullptr), UiWindowId::Count);
}

// Each operation of the list has exactly one handler, and it is in its own
// window's table: none missing, none twice, none in another window's table.
TEST_F(WindowListTest, EveryOperationHasExactlyOneHandlerInItsOwnWindow) {
    std::vector<int> handlers(kUiOperationCount, 0);
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto window = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(window);
        if (!ops.operations) continue;
        for (const KUiOperationEntry& entry : *ops.operations) {
            const int op = static_cast<int>(entry.Op());
            ASSERT_TRUE(op >= 0 && op < kUiOperationCount) << UiWindowName(window) << " answers operation " << op;
            EXPECT_STREQ(UiWindowName(UiOperationWindow(entry.Op())), UiWindowName(window))
                << UiWindowName(window) << " answers " << OperationName(entry.Op());
            ++handlers[op];
        }
    }
    for (int i = 0; i < kUiOperationCount; ++i)
        EXPECT_EQ(handlers[i], 1) << OperationName(static_cast<UiOp>(i)) << ": handlers registered";
}

// The services reach the windows' own pieces through the openers table that
// the window list fills: the quit question in the game's box, the window
// classes the schemes name (the tool bar's) and the game's file dialog.
TEST_F(WindowListTest, TheWindowsHandTheServicesTheirOwnPieces) {
    const KUiWindowOpeners& openers = App().WindowOpeners();
    EXPECT_NE(openers.AskQuitInGame, nullptr);
    EXPECT_NE(openers.ShowFileDialog, nullptr);
    ASSERT_NE(openers.RegisterWindowClasses, nullptr);
    KWndClassRegistry& classes = GetWindowClassRegistry();
    classes.ClearForTests();
    openers.RegisterWindowClasses();
    for (const char* name : g_GameToolBarClasses) EXPECT_NE(classes.FindWindowClass(name), nullptr) << name;
    classes.ClearForTests();
}

TEST_F(WindowListTest, CallsOnWindowsNotRegisteredDoNothing) {
    UiClearWindowRegistry();
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiShop));
    EXPECT_FALSE(UiWindowExists(UiWindowId::KUiShop));
    EXPECT_EQ(UiOpen<UiWindowId::KUiShop>(), 0);
    EXPECT_EQ(UiOpen<UiWindowId::KUiSplitItem>(nullptr, 3), 0);
    UiWindowClose(UiWindowId::KUiShop, true);
    EXPECT_EQ(UiWindowCall(UIOP(KUiShop, UpdateData), 1, 2), 0);
    EXPECT_EQ(UiWindowCall(static_cast<UiOp>(-1)), 0);
    EXPECT_EQ(UiWindowCall(UiOp::Count), 0);
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::Count));
}

// Whether UiOpen<window> can be called with arguments of these types.
template <UiWindowId window, class... Args>
concept Opens = requires(Args... args) { UiOpen<window>(args...); };

// A window opens with its list line's types and with nothing else: no
// parameters for a plain line, no word where a record or a text is listed,
// none left out.
static_assert(Opens<UiWindowId::KUiShop>);
static_assert(!Opens<UiWindowId::KUiShop, int>);
static_assert(Opens<UiWindowId::KUiSplitItem, const KUiObjectDesc*, int>);
static_assert(!Opens<UiWindowId::KUiSplitItem, intptr_t, int>);
static_assert(!Opens<UiWindowId::KUiSplitItem, const KUiObjectDesc*>);
static_assert(Opens<UiWindowId::KUiPlayerShop, const char*>);
static_assert(!Opens<UiWindowId::KUiPlayerShop, intptr_t>);
static_assert(!Opens<UiWindowId::KUiPlayerShop>);
static_assert(!Opens<UiWindowId::KUiStallMarkPrice, const KUiPriceInfo*, const KUiObjectDesc*>);

// Stands in for the window `window`: an OpenWith of exactly its list line's
// types (as the registry's conversion demands) that keeps what it got.
template <UiWindowId window, bool = std::is_same_v<UiOpenSecond<window>, UiNone>>
struct OpenRecorder;
template <UiWindowId window>
struct OpenRecorder<window, true> {
    static inline int calls = 0;
    static inline std::tuple<UiOpenFirst<window>> got{};
    static int OpenWith(UiOpenFirst<window> a) {
        got = {a};
        return 40 + ++calls;
    }
};
template <UiWindowId window>
struct OpenRecorder<window, false> {
    static inline int calls = 0;
    static inline std::tuple<UiOpenFirst<window>, UiOpenSecond<window>> got{};
    static int OpenWith(UiOpenFirst<window> a, UiOpenSecond<window> b) {
        got = {a, b};
        return 40 + ++calls;
    }
};

// An opening of `window` with the values of its listed types.
template <UiWindowId window, class... Args>
struct OpenCase {
    std::tuple<Args...> args;
};
template <UiWindowId window, class... Args>
OpenCase<window, Args...> Case(Args... args) {
    return {{args...}};
}

template <UiWindowId window, class... Args>
void ExpectOpenReachesOpenWith(const OpenCase<window, Args...>& c) {
    using Recorder = OpenRecorder<window>;
    SCOPED_TRACE(UiWindowName(window));
    KUiWindowOps ops;
    ops.Open = &UiOpenFromWords<Recorder, UiOpenFirst<window>, UiOpenSecond<window>>;
    UiRegisterWindow(window, ops);
    const int before = Recorder::calls;
    const int opened = std::apply([](auto... a) { return UiOpen<window>(a...); }, c.args);
    EXPECT_EQ(Recorder::calls, before + 1);
    EXPECT_EQ(opened, 40 + Recorder::calls) << "the window's answer comes back";
    EXPECT_TRUE(Recorder::got == c.args) << "the window got other values than the opener gave";
}

TEST_F(WindowListTest, AnOpenWithTheListedTypesReachesTheWindowsTypedOpenWith) {
    const KUiObjectDesc record{UOD_ITEM, 42, 1, 0, 1, 1, 22};
    KUiPriceInfo price{};
    KWndWindow owner;
    const char* seller = "Seller";
    const auto cases = std::make_tuple(
        Case<UiWindowId::KUiSplitItem>(&record, -7),                     // a record and a signed count
        Case<UiWindowId::KUiStallMarkPrice>(&record, &price),            // two records, in their order
        Case<UiWindowId::KUiFaceSelector>(&owner, UINTPTR_MAX - 1),      // a window and a full-width word
        Case<UiWindowId::KUiSkillTree>(true, false),                     // two flags, in their order
        Case<UiWindowId::KUiSkillTree>(false, true),
        Case<UiWindowId::KUiSelectNpc>(uint32_t{0xFFFFFFFEu}),           // a server id with its top bit
        Case<UiWindowId::KUiPlayerShop>(seller),                         // a text
        Case<UiWindowId::KUiPetLogRecord>(3));
    std::apply([](const auto&... c) { (ExpectOpenReachesOpenWith(c), ...); }, cases);
}

}  // namespace
