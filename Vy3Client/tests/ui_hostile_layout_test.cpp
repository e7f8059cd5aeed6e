// Scheme files are outside input: every widget is laid out from many
// generated sections with extreme, negative, long and malformed values, then
// painted, walked and fed input.  Nothing may crash, overflow or hang (run
// under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/KIniFile.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndImagePart.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndPureTextBtn.h"
#include "ui/KWndText.h"

namespace {

// Builds thirteen widgets under one probe in each of sixty rounds, lets them read generated ini
// sections, calls some of their setters directly and then sends forty random steps of input, clock
// and painting. A key is drawn from kKeys without regard to the widget that will read it, and
// Value supplies the text behind it. The harness lives through the whole test while the windows
// are built anew in each round, so state left in the harness carries over unless the end of the
// round resets it.
const char* const kKeys[] = {
    "Left", "Top", "Width", "Height", "Visible", "Disable", "Moveable", "Penetrate", "DummyWnd", "AutoSize",
    "FollowMove", "FollowSize", "ClassName", "Trans", "Animation", "ImgType", "ImgOffX", "ImgOffY", "Frame",
    "Image", "Interval", "MoveInterval", "StartPos", "EndPos", "SpeedX", "SpeedY", "PartType", "Up", "Down",
    "Over", "OverFrame", "CheckBox", "CheckOver", "DisableFrame", "SendHoldMsg", "NoOverSound", "Tip", "Part",
    "Font", "HAlign", "VAlign", "Color", "BorderColor", "Text", "MultiLine", "Password", "Type", "MaxLen",
    "FocusBKColor", "FocusBKColorAlpha", "Label", "LabelXOffset", "LabelYOffset", "UpColor", "OverColor",
    "SelColor",
};

// Draws a number from 0 to 40 against 26 fixed texts: 0 to 25 pick one of those, and 26 to 40 (15
// draws in 41) make a string of 0 to 600 bytes. Byte values start at 1 because a zero would end
// the text early for a reader of C strings.
std::string Value(std::mt19937& rng) {
    static const char* const fixed[] = {
        "0", "1", "2", "3", "-1", "7", "12", "100", "2147483647", "-2147483648", "4294967296", "99999999999999",
        "1,1", "0,1", "-5,70000", "255,0,0", "300,-2,9", "a,b", ",", "", " ", "\\spr\\img.spr", "\\spr\\none.spr",
        "red", "x; os.exit()", "..\\..\\etc",
    };
    std::uniform_int_distribution<int> pick(0, 40);
    int p = pick(rng);
    if (p < static_cast<int>(std::size(fixed))) return fixed[p];
    std::uniform_int_distribution<int> len(0, 600);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(static_cast<size_t>(len(rng)), 'x');
    for (char& c : s) {
        c = static_cast<char>(byte(rng));
        // A line break, bracket or equals sign could end the value or open another section, so
        // they are replaced and the value stays on its own line.
        if (c == '\n' || c == '\r' || c == '[' || c == ']' || c == '=') c = 'y';
    }
    return s;
}

TEST(UiHostileLayout, GeneratedLayoutsAreSurvived) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\img.spr", 32, 16, 5, 40);
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> keyCount(0, 30);
    std::uniform_int_distribution<int> keyPick(0, static_cast<int>(std::size(kKeys)) - 1);
    std::uniform_int_distribution<int> coord(-100, 900);
    std::uniform_int_distribution<int> msgPick(0, 9);
    for (int round = 0; round < 60; ++round) {
        // The probe is declared before the widgets, so they are destroyed first, while their
        // parent still exists.
        UiProbe top(ui.log, "top");
        KWndWindow plain;
        KWndImage image;
        KWndImageAnimate drift;
        KWndImagePart part;
        KWndMovingImage moving;
        KWndShowAnimate slide;
        KWndButton button;
        KWndImageTextButton bar;
        KWndLabeledButton labeled;
        KWndPureTextBtn pure;
        KWndText32 text;
        KWndEdit32 edit;
        KWndEdit512 multi;
        std::vector<KWndWindow*> all = {&plain, &image,   &drift, &part, &moving, &slide, &button,
                                        &bar,   &labeled, &pure,  &text, &edit,   &multi};
        for (KWndWindow* w : all) top.AppendChild(w);
        WndRoot_AddWindow(&top, static_cast<unsigned>(round % 3));
        std::string ini = "[Top]\nWidth=800\nHeight=600\n";
        for (size_t i = 0; i < all.size(); ++i) {
            ini += "[W" + std::to_string(i) + "]\n";
            int n = keyCount(rng);
            for (int k = 0; k < n; ++k) ini += std::string(kKeys[keyPick(rng)]) + "=" + Value(rng) + "\n";
            ini += "[W" + std::to_string(i) + "_Image]\nImage=\\spr\\img.spr\nPartType=" + Value(rng) + "\n";
        }
        ui.WriteFile("\\ui\\hostile.ini", ini);
        IIniFile* file = g_OpenIniFile("\\ui\\hostile.ini");
        ASSERT_NE(file, nullptr);
        top.Init(file, "Top");
        for (size_t i = 0; i < all.size(); ++i) all[i]->Init(file, ("W" + std::to_string(i)).c_str());
        file->Release();

        // Interval 0 asks for the image's own one, and the range -5 to 99 runs past both ends of
        // the five frames registered above.
        image.PlayAnimation(1, 0, -5, 99);
        part.SetPartValue(coord(rng), coord(rng));
        moving.SetProgress(coord(rng), coord(rng));
        bar.SetPartValue(coord(rng), coord(rng));
        slide.Show();
        WndRoot_SetFocus(round % 2 ? static_cast<KWndWindow*>(&edit) : &multi, 0);
        for (int step = 0; step < 40; ++step) {
            int x = coord(rng), y = coord(rng);
            switch (msgPick(rng)) {
            case 0: ui.MouseMove(x, y); break;
            case 1: ui.LButtonDown(x, y); break;
            case 2: ui.LButtonUp(x, y); break;
            case 3: ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(x, y)); break;
            // A negative x leaves a negative remainder, so the wheel step runs from -3 to 1: x =
            // -100 gives -1 - 1 = -2.
            case 4: ui.Wheel(x % 3 - 1); break;
            case 5: ui.KeyDown(static_cast<UINT>(x & 0xFF)); break;
            case 6: ui.Char(static_cast<uint32_t>(y & 0xFFFF)); break;
            // The literal is split because c is a hex digit and would otherwise be read as part of
            // the \x41 escape.
            case 7: ui.Type("ab\x81\x41" "c\n"); break;
            case 8:
                ui.system.modifiers = x & 7;
                ui.system.SetClipboardText(Value(rng));
                break;
            default:
                ui.Advance(static_cast<uint32_t>(x & 0x3FF));
                ui.Paint();
                ui.FrameWalk();
                break;
            }
        }
        slide.Hide();
        ui.Advance(1000);
        ui.Paint();
        // Case 8 may leave modifier bits set, and without this reset they would still be held down
        // in the next round.
        ui.system.modifiers = 0;
        ui.log.Clear();
    }
}

}  // namespace
