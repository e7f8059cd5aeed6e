// Paint keeping: windows that did not change since the last frame are not
// painted again (the presentation repeats their calls).  The same scripted
// changes give the same frames, call for call, with keeping on and off, and
// every kind of change (text, colour, frame, position, visibility, order,
// hover, a check) is painted in the frame after it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/ui_frame_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndPureTextBtn.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"

namespace {

// A panel with a picture, a label, a button and a text button, and a loose
// picture; the script changes one thing in some frames.
struct Scene {
    explicit Scene(UiHarness& ui) : ui(ui) {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        ui.shell.AddImage("\\spr\\btn.spr", 40, 20, 6, 50);
        panel.AppendChild(&pic);
        panel.AppendChild(&label);
        panel.AppendChild(&button);
        panel.AppendChild(&textBtn);
        WndRoot_AddWindow(&panel, 1);
        WndRoot_AddWindow(&loose, 1);
        EXPECT_TRUE(ui.Layout("[Panel]\nLeft=20\nTop=30\nWidth=300\nHeight=200\n"
                              "[Pic]\nLeft=5\nTop=5\nImage=\\spr\\pic.spr\nAnimation=1\n"
                              "[Label]\nLeft=5\nTop=40\nWidth=120\nHeight=14\nColor=255,255,0\n"
                              "[Button]\nLeft=10\nTop=80\nImage=\\spr\\btn.spr\nOver=1\nCheckBox=1\n"
                              "[TextBtn]\nLeft=150\nTop=80\nWidth=60\nHeight=14\nText=talk\n"
                              "[Loose]\nLeft=400\nTop=10\nImage=\\spr\\pic.spr\n",
                              {{&panel, "Panel"}, {&pic, "Pic"}, {&label, "Label"}, {&button, "Button"},
                               {&textBtn, "TextBtn"}, {&loose, "Loose"}}));
        label.SetText("first words");
        Recolour(0, 0xFFFFFF);
    }
    // The label shows a buffer of its owner (who may write it directly).
    static KWndText& OnBuffer(KWndText& label, char* buffer, int size) {
        label.SetBuffer(buffer, size - 1);
        return label;
    }
    // The text button's colours: normal, over, pressed, then their borders.
    void Recolour(int i, uint32_t color) {
        colours[i] = color;
        textBtn.SetColors(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5]);
    }
    ~Scene() {
        panel.Detach();
        loose.Detach();
    }
    UiHarness& ui;
    KWndWindow panel;
    KWndImage pic;
    char labelText[80] = {};
    KWndText label;
    int labelOnBuffer = (OnBuffer(label, labelText, sizeof labelText), 0);
    KWndButton button;
    KWndPureTextBtn textBtn;
    uint32_t colours[6] = {0xFFFFFF, 0xFFFF00, 0xFF0000, 0x000000, 0x0000FF, 0x000000};
    KWndImage loose;
};

// The changes before each frame (none: the frame is like the last).
const std::vector<std::pair<const char*, std::function<void(Scene&)>>>& Script() {
    static const std::vector<std::pair<const char*, std::function<void(Scene&)>>> script = {
        {"first", [](Scene&) {}},
        {"unchanged", [](Scene&) {}},
        {"text", [](Scene& s) { s.label.SetText("other words"); }},
        {"unchanged", [](Scene&) {}},
        {"text colour", [](Scene& s) { s.label.SetTextColor(0x00FF00); }},
        {"picture frame", [](Scene& s) { s.pic.SetFrame(2); }},
        {"unchanged", [](Scene&) {}},
        {"panel moved", [](Scene& s) { s.panel.SetPosition(60, 70); }},
        {"child moved", [](Scene& s) { s.pic.SetPosition(9, 7); }},
        {"loose moved", [](Scene& s) { s.loose.SetPosition(380, 12); }},
        {"child hidden", [](Scene& s) { s.pic.Hide(); }},
        {"unchanged", [](Scene&) {}},
        {"child shown", [](Scene& s) { s.pic.Show(); }},
        {"panel hidden", [](Scene& s) { s.panel.Hide(); }},
        {"panel shown", [](Scene& s) { s.panel.Show(); }},
        {"order", [](Scene& s) { s.panel.BringToTop(); }},
        {"hover", [](Scene& s) { s.ui.MouseMove("Button"); }},
        {"hover stays", [](Scene& s) { s.ui.Advance(60); }},
        {"unhover", [](Scene& s) { s.ui.MouseMove(600, 500); }},
        {"checked", [](Scene& s) { s.button.CheckButton(true); }},
        {"text button hover", [](Scene& s) { s.ui.MouseMove("TextBtn"); }},
        {"text button over colour", [](Scene& s) { s.Recolour(1, 0x00FFFF); }},
        {"text button over border", [](Scene& s) { s.Recolour(4, 0x00FF00); }},
        {"text button pressed", [](Scene& s) { s.ui.LButtonDown("TextBtn"); }},
        {"text button pressed colour", [](Scene& s) { s.Recolour(2, 0x8080FF); }},
        {"text button pressed border", [](Scene& s) { s.Recolour(5, 0x123456); }},
        {"text button released", [](Scene& s) { s.ui.LButtonUp("TextBtn"); }},
        {"text button left", [](Scene& s) { s.ui.MouseMove(600, 500); }},
        {"text button text", [](Scene& s) { s.textBtn.SetText("chat"); }},
        {"text button colour", [](Scene& s) { s.Recolour(0, 0x00FF00); }},
        {"text button border", [](Scene& s) { s.Recolour(3, 0x0000FF); }},
        {"disabled", [](Scene& s) { s.button.Enable(0); }},
        {"unchanged", [](Scene&) {}},
        {"buffer written", [](Scene& s) { std::memcpy(s.labelText, "OTHER", 5); }},
        {"unchanged", [](Scene&) {}},
        {"time passes", [](Scene& s) { s.ui.Advance(700); }},
        {"animation started", [](Scene& s) {
             s.pic.PlayAnimation(0, 100, 0, 3);
             s.ui.Advance(150);
         }},
        {"animating", [](Scene& s) { s.ui.Advance(100); }},
        {"animation ended", [](Scene& s) { s.ui.Advance(400); }},
        {"unchanged", [](Scene& s) { s.ui.Advance(400); }},
    };
    return script;
}

// Each step done, then one frame painted.
template <class Steps, class SceneT>
void PaintSteps(const Steps& steps, SceneT& scene, FrameShell& shell) {
    for (const auto& step : steps) {
        step.second(scene);
        shell.BeginFrame(0, 0);
        WndRoot_Paint();
        shell.EndFrame();
    }
}

// Plays the script; each frame's calls.
std::vector<std::vector<std::string>> Play(bool keeping, int* repeatedCalls) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    KWndWindow::SetPaintKeeping(keeping);
    {
        Scene scene(ui);
        PaintSteps(Script(), scene, shell);
    }
    KWndWindow::SetPaintKeeping(true);
    g_UiServices.represent = &ui.shell;
    if (repeatedCalls) *repeatedCalls = shell.repeatedCalls;
    return shell.frames;
}

TEST(PaintKeeping, ScriptedChangesGiveTheSameFramesWithAndWithoutKeeping) {
    const auto whole = Play(false, nullptr);
    int repeated = 0;
    const auto kept = Play(true, &repeated);
    ASSERT_EQ(kept.size(), Script().size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_FALSE(whole[i].empty()) << i;
        EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " (" << Script()[i].first << ")";
    }
    // The unchanged frames were repeated, not painted.
    EXPECT_GT(repeated, 0);
}

TEST(PaintKeeping, EachUnchangedWindowIsRepeatedAndAChangeRepaintsThatWindowAlone) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        Scene scene(ui);
        auto frame = [&] {
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
        };
        frame();
        const uint64_t before = KWndWindow::RepeatedCount();
        frame();
        // The panel, its four children and the loose picture.
        EXPECT_EQ(KWndWindow::RepeatedCount() - before, 6u);
        EXPECT_EQ(shell.frames[1], shell.frames[0]);
        scene.label.SetText("changed");
        const uint64_t again = KWndWindow::RepeatedCount();
        frame();
        // The label and the panel above it are painted; the picture and the
        // button (repeated at once with the panel's unchanged children in
        // the last frame, they are found where that run stood), the text
        // button and the loose picture are repeated.
        EXPECT_EQ(KWndWindow::RepeatedCount() - again, 4u);
        EXPECT_NE(shell.frames[2], shell.frames[1]);
    }
    g_UiServices.represent = &ui.shell;
}

// A panel whose children tell their changes (pictures, labels, buttons,
// empty object cells, a plain group with its own child), all of them or all
// but a text button among them that is asked every frame: while nothing
// changes, the children (or the runs of them around the text button) are
// repeated at once; every change shows in the frame after it, as it does
// without keeping.
struct QuietScene {
    QuietScene(UiHarness& ui, bool mixed) : ui(ui) {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        ui.shell.AddImage("\\spr\\btn.spr", 40, 20, 6, 50);
        for (KWndWindow* w : {static_cast<KWndWindow*>(&pic), static_cast<KWndWindow*>(&label),
                              static_cast<KWndWindow*>(&button), static_cast<KWndWindow*>(&cell),
                              static_cast<KWndWindow*>(&group)})
            panel.AppendChild(w);
        group.AppendChild(&inner);
        if (mixed) {
            button.AppendSibling(&asked);
            asked.SetText("asked");
        }
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout("[Panel]\nLeft=20\nTop=30\nWidth=300\nHeight=200\nImage=\\spr\\pic.spr\n"
                              "Moveable=1\n"
                              "[Pic]\nLeft=5\nTop=5\nImage=\\spr\\pic.spr\nAnimation=1\n"
                              "[Label]\nLeft=5\nTop=40\nWidth=120\nHeight=14\nColor=255,255,0\n"
                              "[Button]\nLeft=10\nTop=80\nImage=\\spr\\btn.spr\nOver=1\nCheckBox=1\n"
                              "[Cell]\nLeft=150\nTop=80\nWidth=30\nHeight=30\n"
                              "[Group]\nLeft=200\nTop=120\nWidth=80\nHeight=60\n"
                              "[Inner]\nLeft=4\nTop=4\nWidth=70\nHeight=14\nColor=0,255,255\n",
                              {{&panel, "Panel"}, {&pic, "Pic"}, {&label, "Label"}, {&button, "Button"},
                               {&cell, "Cell"}, {&group, "Group"}, {&inner, "Inner"}}));
        label.SetText("first words");
        inner.SetText("inside");
        KWndColor::MouseOverColor = 0x10FF0000;
    }
    ~QuietScene() { panel.Detach(); }
    UiHarness& ui;
    KWndImage panel;
    KWndImage pic;
    KWndText80 label;
    KWndButton button;
    KWndObjectBox cell;
    KWndWindow group;
    KWndText32 inner;
    // Asked its paint state every frame (it does not tell its changes).
    struct Asked : KWndPureTextBtn {
        bool PaintState(std::string* out) const override {
            ++asks;
            return OwnPaintState(out);
        }
        mutable int asks = 0;
    } asked;
};

const std::vector<std::pair<const char*, std::function<void(QuietScene&)>>>& QuietScript() {
    static const std::vector<std::pair<const char*, std::function<void(QuietScene&)>>> script = {
        {"first", [](QuietScene&) {}},
        {"unchanged", [](QuietScene&) {}},
        {"unchanged", [](QuietScene&) {}},
        {"text", [](QuietScene& s) { s.label.SetText("other words"); }},
        {"unchanged", [](QuietScene&) {}},
        {"unchanged", [](QuietScene&) {}},
        {"deep text", [](QuietScene& s) { s.inner.SetText("deeper"); }},
        {"unchanged", [](QuietScene&) {}},
        {"text colour", [](QuietScene& s) { s.label.SetTextColor(0x00FF00); }},
        {"unchanged", [](QuietScene&) {}},
        {"picture frame", [](QuietScene& s) { s.pic.SetFrame(2); }},
        {"unchanged", [](QuietScene&) {}},
        {"picture offset", [](QuietScene& s) { s.pic.SetImageOffset(3, 1); }},
        {"unchanged", [](QuietScene&) {}},
        {"panel moved", [](QuietScene& s) { s.panel.SetPosition(60, 70); }},
        {"unchanged", [](QuietScene&) {}},
        {"group resized", [](QuietScene& s) { s.group.Resize(30, 10); }},
        {"unchanged", [](QuietScene&) {}},
        {"deep hidden", [](QuietScene& s) { s.inner.Hide(); }},
        {"unchanged", [](QuietScene&) {}},
        {"deep shown", [](QuietScene& s) { s.inner.Show(); }},
        {"unchanged", [](QuietScene&) {}},
        {"checked", [](QuietScene& s) { s.button.CheckButton(true); }},
        {"unchanged", [](QuietScene&) {}},
        {"object set", [](QuietScene& s) { s.cell.SetObject(WND_CELL_ITEM, 7, 1, 1); }},
        {"unchanged", [](QuietScene&) {}},
        {"object gone", [](QuietScene& s) { s.cell.Clear(); }},
        {"unchanged", [](QuietScene&) {}},
        {"cell hover", [](QuietScene& s) { s.ui.MouseMove("Cell"); }},
        {"unchanged", [](QuietScene&) {}},
        {"hover", [](QuietScene& s) { s.ui.MouseMove("Button"); }},
        {"unhover", [](QuietScene& s) { s.ui.MouseMove(600, 500); }},
        {"unchanged", [](QuietScene&) {}},
        {"animation started", [](QuietScene& s) {
             s.pic.PlayAnimation(0, 100, 0, 3);
             s.ui.Advance(150);
         }},
        {"animating", [](QuietScene& s) { s.ui.Advance(100); }},
        {"animation ended", [](QuietScene& s) { s.ui.Advance(400); }},
        {"unchanged", [](QuietScene& s) { s.ui.Advance(400); }},
        {"drag started", [](QuietScene& s) { s.ui.LButtonDown(22, 32); }},
        {"dragged", [](QuietScene& s) { s.ui.MouseMove(40, 50); }},
        {"dropped", [](QuietScene& s) { s.ui.LButtonUp(40, 50); }},
        {"unchanged", [](QuietScene&) {}},
        {"disabled", [](QuietScene& s) { s.button.Enable(0); }},
        {"unchanged", [](QuietScene&) {}},
    };
    return script;
}

// Plays the script; each frame's calls, how many times children and runs of
// siblings were repeated at once, and how many times the text button was
// asked its paint state.
std::vector<std::vector<std::string>> PlayQuiet(bool keeping, bool mixed, uint64_t* children, uint64_t* runs,
                                                int* asks = nullptr) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    KWndWindow::SetPaintKeeping(keeping);
    const uint64_t childrenBefore = KWndWindow::ChildrenRepeatedCount(), runsBefore = KWndWindow::RunsRepeatedCount();
    {
        QuietScene scene(ui, mixed);
        PaintSteps(QuietScript(), scene, shell);
        if (asks) *asks = scene.asked.asks;
    }
    *children = KWndWindow::ChildrenRepeatedCount() - childrenBefore;
    *runs = KWndWindow::RunsRepeatedCount() - runsBefore;
    KWndWindow::SetPaintKeeping(true);
    g_UiServices.represent = &ui.shell;
    return shell.frames;
}

TEST(PaintKeeping, ChildrenAndRunsRepeatedAtOnceShowEveryChangeAsWithoutKeeping) {
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "a child asked every frame" : "all children tell their changes");
        uint64_t children = 0, runs = 0;
        const auto whole = PlayQuiet(false, mixed, &children, &runs);
        EXPECT_EQ(children + runs, 0u);
        int asks = 0;
        const auto kept = PlayQuiet(true, mixed, &children, &runs, &asks);
        ASSERT_EQ(kept.size(), QuietScript().size());
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " (" << QuietScript()[i].first << ")";
        // The unchanged frames after an unchanged one repeat the children (or
        // the panel with them, alone in its layer), or the runs around the
        // text button, at once; the text button itself is asked in every
        // frame.
        EXPECT_GE(mixed ? runs : children + runs, 4u);
        if (mixed) EXPECT_GE(asks, static_cast<int>(QuietScript().size()) - 1);
    }
}

// While the children are repeated at once, none of them is visited; a change
// of one of them (or of the window above) brings them back.
TEST(PaintKeeping, UnchangedChildrenAreRepeatedWithoutVisitingThem) {
    struct Counted : KWndImage {
        void PaintWindow() override {
            ++paints;
            KWndImage::PaintWindow();
        }
        bool PaintState(std::string* out) const override {
            ++asked;
            return KWndImage::OwnPaintState(out);
        }
        bool InvalidatesOnChange() const override { return true; }
        int paints = 0;
        mutable int asked = 0;
    };
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        KWndImage panel;
        Counted a, b;
        panel.AppendChild(&a);
        panel.AppendChild(&b);
        WndRoot_AddWindow(&panel, 1);
        ASSERT_TRUE(ui.Layout("[P]\nWidth=100\nHeight=100\nImage=\\spr\\pic.spr\n[A]\nImage=\\spr\\pic.spr\n"
                              "[B]\nLeft=40\nImage=\\spr\\pic.spr\n",
                              {{&panel, "P"}, {&a, "A"}, {&b, "B"}}));
        auto frame = [&] {
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
        };
        frame();
        frame();
        const int asked = a.asked + b.asked;
        const uint64_t repeated = KWndWindow::RepeatedCount();
        frame();
        frame();
        EXPECT_EQ(a.asked + b.asked, asked);
        EXPECT_EQ(KWndWindow::RepeatedCount() - repeated, 6u);  // the panel and both children, twice
        EXPECT_EQ(shell.frames[3], shell.frames[0]);
        const int painted = a.paints + b.paints;
        b.SetFrame(1);
        frame();
        EXPECT_NE(shell.frames[4], shell.frames[3]);
        EXPECT_GT(b.paints + a.paints, painted);
        panel.SetPosition(5, 5);
        frame();
        int x = 0, y = 0;
        a.GetAbsolutePos(&x, &y);
        EXPECT_EQ(x, 5);
        EXPECT_NE(shell.frames[5], shell.frames[4]);
        panel.Detach();
    }
    g_UiServices.represent = &ui.shell;
}

// A window whose paint draws from elsewhere is painted every frame; its
// parent and siblings are repeated all the same.
TEST(PaintKeeping, WindowsOfOtherKindsArePaintedEveryFrameAmongRepeatedOnes) {
    struct Clock : KWndImage {
        void PaintWindow() override {
            ++paints;
            KWndImage::PaintWindow();
        }
        int paints = 0;
    };
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        KWndImage panel;
        Clock clock;
        KWndImage sibling;
        panel.AppendChild(&clock);
        panel.AppendChild(&sibling);
        WndRoot_AddWindow(&panel, 1);
        ASSERT_TRUE(ui.Layout("[P]\nWidth=100\nHeight=100\nImage=\\spr\\pic.spr\n[C]\nImage=\\spr\\pic.spr\n"
                              "[S]\nLeft=40\nImage=\\spr\\pic.spr\n",
                              {{&panel, "P"}, {&clock, "C"}, {&sibling, "S"}}));
        uint64_t repeated = 0;
        for (int i = 0; i < 3; ++i) {
            const uint64_t before = KWndWindow::RepeatedCount();
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
            if (i > 0) repeated += KWndWindow::RepeatedCount() - before;
        }
        EXPECT_EQ(clock.paints, 3);
        // The panel and the sibling in each of the two later frames, drawn
        // where they were: the panel under the clock, the sibling above it.
        EXPECT_EQ(repeated, 4u);
        EXPECT_EQ(shell.frames[2], shell.frames[0]);
        panel.Detach();
    }
    g_UiServices.represent = &ui.shell;
}

// Top-level windows of a layer that tell their changes, around a text button
// that is asked every frame: while nothing changes, the runs of them are
// repeated at once, none of them asked; a change of any of them, deep inside
// one, or of the layer itself (order, a window put on it or taken away) shows
// in the frame after it, as it does without keeping.
struct LayerScene {
    // Counts how often it is asked its paint state.
    struct Counted : KWndImage {
        bool PaintState(std::string* out) const override {
            ++asks;
            return KWndImage::OwnPaintState(out);
        }
        bool InvalidatesOnChange() const override { return true; }
        mutable int asks = 0;
    };
    explicit LayerScene(UiHarness& ui) : ui(ui) {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        b.AppendChild(&inner);
        asked.SetText("asked");
        for (KWndWindow* w : {static_cast<KWndWindow*>(&a), static_cast<KWndWindow*>(&b),
                              static_cast<KWndWindow*>(&asked), static_cast<KWndWindow*>(&c),
                              static_cast<KWndWindow*>(&d)})
            WndRoot_AddWindow(w, 1);
        EXPECT_TRUE(ui.Layout("[A]\nLeft=10\nTop=10\nImage=\\spr\\pic.spr\n"
                              "[B]\nLeft=60\nTop=10\nWidth=100\nHeight=60\nImage=\\spr\\pic.spr\n"
                              "[Inner]\nLeft=40\nTop=30\nImage=\\spr\\pic.spr\n"
                              "[Asked]\nLeft=200\nTop=10\nWidth=60\nHeight=14\n"
                              "[C]\nLeft=300\nTop=10\nImage=\\spr\\pic.spr\n"
                              "[D]\nLeft=350\nTop=10\nImage=\\spr\\pic.spr\n"
                              "[E]\nLeft=20\nTop=15\nImage=\\spr\\pic.spr\n",
                              {{&a, "A"}, {&b, "B"}, {&inner, "Inner"}, {&asked, "Asked"}, {&c, "C"}, {&d, "D"},
                               {&e, "E"}}));
    }
    ~LayerScene() {
        for (KWndWindow* w : {static_cast<KWndWindow*>(&a), static_cast<KWndWindow*>(&b),
                              static_cast<KWndWindow*>(&asked), static_cast<KWndWindow*>(&c),
                              static_cast<KWndWindow*>(&d), static_cast<KWndWindow*>(&e)})
            w->Detach();
    }
    UiHarness& ui;
    Counted a;
    KWndImage b, inner;
    KWndPureTextBtn asked;
    Counted c;
    KWndImage d, e;
};

const std::vector<std::pair<const char*, std::function<void(LayerScene&)>>>& LayerScript() {
    static const std::vector<std::pair<const char*, std::function<void(LayerScene&)>>> script = {
        {"first", [](LayerScene&) {}},
        {"unchanged", [](LayerScene&) {}},
        {"unchanged", [](LayerScene&) {}},
        {"frame of the first window", [](LayerScene& s) { s.a.SetFrame(1); }},
        {"unchanged", [](LayerScene&) {}},
        {"window after the text button moved", [](LayerScene& s) { s.c.SetPosition(290, 14); }},
        {"unchanged", [](LayerScene&) {}},
        {"frame deep inside", [](LayerScene& s) { s.inner.SetFrame(2); }},
        {"unchanged", [](LayerScene&) {}},
        {"last window hidden", [](LayerScene& s) { s.d.Hide(); }},
        {"unchanged", [](LayerScene&) {}},
        {"last window shown", [](LayerScene& s) { s.d.Show(); }},
        {"unchanged", [](LayerScene&) {}},
        {"first window raised", [](LayerScene& s) { s.a.BringToTop(); }},
        {"unchanged", [](LayerScene&) {}},
        {"a window put on the layer", [](LayerScene& s) { WndRoot_AddWindow(&s.e, 1); }},
        {"unchanged", [](LayerScene&) {}},
        {"a window taken away", [](LayerScene& s) { s.c.Detach(); }},
        {"unchanged", [](LayerScene&) {}},
        {"image of a window", [](LayerScene& s) { s.b.SetImageOffset(2, 3); }},
        {"unchanged", [](LayerScene&) {}},
    };
    return script;
}

// Plays the script; each frame's calls, how many runs were repeated at once,
// and how often the counted windows were asked in frames after an unchanged
// one.
std::vector<std::vector<std::string>> PlayLayer(bool keeping, uint64_t* runs, int* quietAsks) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    KWndWindow::SetPaintKeeping(keeping);
    const uint64_t runsBefore = KWndWindow::RunsRepeatedCount();
    *quietAsks = 0;
    {
        LayerScene scene(ui);
        const auto& script = LayerScript();
        for (size_t i = 0; i < script.size(); ++i) {
            script[i].second(scene);
            const int asks = scene.a.asks + scene.c.asks;
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
            if (i > 0 && std::string(script[i].first) == "unchanged" &&
                std::string(script[i - 1].first) == "unchanged")
                *quietAsks += scene.a.asks + scene.c.asks - asks;
        }
    }
    *runs = KWndWindow::RunsRepeatedCount() - runsBefore;
    KWndWindow::SetPaintKeeping(true);
    g_UiServices.represent = &ui.shell;
    return shell.frames;
}

TEST(PaintKeeping, RunsOfTopLevelWindowsShowEveryChangeAsWithoutKeeping) {
    uint64_t runs = 0;
    int quietAsks = 0;
    const auto whole = PlayLayer(false, &runs, &quietAsks);
    const auto kept = PlayLayer(true, &runs, &quietAsks);
    ASSERT_EQ(kept.size(), LayerScript().size());
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " (" << LayerScript()[i].first << ")";
    // The two runs around the text button in the frame after an unchanged
    // one, without asking the windows in them.
    EXPECT_GE(runs, 2u);
    EXPECT_EQ(quietAsks, 0);
}

}  // namespace
