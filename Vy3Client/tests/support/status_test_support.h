// What the character windows' tests share: schemes laid out from the
// windows' own section lists, the text of a label, and the panel's fixture
// on the scripted world.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/status_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/status/KUiExStatus.h"
#include "windows/status/KUiStatus.h"

// Sections laid out in rows of `perRow` cells of 48 x 16 pixels.
inline std::string Grid(const std::vector<const char*>& sections, int top, int perRow = 8) {
    std::string out;
    for (size_t i = 0; i < sections.size(); ++i) {
        // Cells step by 48 across and 18 down while each is 46 by 16, so neighbours keep a gap of
        // 2 pixels. With perRow 8 and top 120, index 9 lands in column 1, row 1: Left=48, Top=138.
        // perRow must not be 0, as it divides here.
        const int left = static_cast<int>(i % perRow) * 48;
        const int y = top + static_cast<int>(i / perRow) * 18;
        out += std::string("[") + sections[i] + "]\nLeft=" + std::to_string(left) + "\nTop=" + std::to_string(y) +
               "\nWidth=46\nHeight=16\n";
    }
    return out;
}
template <size_t N>
std::vector<const char*> Sections(const char* const (&names)[N]) {
    // Only the pointers are copied, so the names must outlive the returned vector. N is deduced,
    // so the argument has to be a real array and not a pointer.
    return std::vector<const char*>(names, names + N);
}

inline std::string StatusScheme() {
    std::string s =
        "[Main]\nLeft=100\nTop=50\nWidth=400\nHeight=420\n"
        "[StatusPage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n"
        "[PetPage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n"
        "[TitlePage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n";
    s += Grid({"StatusBtn", "PetPage_Btn", "TitlePage_Btn", "MoreAttribPage_Btn", "CloseBtn"}, 0);
    std::vector<const char*> status = {"ImgNormalStatusBG", "StatusPage_BtnLink", "StatusPage_Face"};
    for (const char* v : KUiStatusPage::kSections) status.push_back(v);
    // Rows 0 to 5 end at 106, so up to 48 sections stay clear of the labels that start at 120. A
    // longer list would run into their cells.
    s += Grid(status, 0);
    s += Grid(Sections(KUiStatusPage::kLabelSections), 120);
    std::vector<const char*> pet = {"Pet_TxtPetName", "Pet_ImgPicture", "Pet_ObjBoxFeed", "Pet_BtnAptitudeTip",
                                    "Pet_BtnFeed", "Pet_BtnChangeName", "Pet_BtnLog", "Pet_BtnPickSelect",
                                    "Pet_BtnCleanSelect"};
    for (const char* v : KUiPetPage::kSwitchSections) pet.push_back(v);
    s += Grid(pet, 0);
    s += Grid(Sections(KUiPetPage::kInfoSections), 100);
    // The info sections have two rows, or 16 cells, between 100 and 138. The figures have a single
    // row of 8 before the switch labels at 160.
    s += Grid(Sections(KUiPetPage::kFigureSections), 138);
    s += Grid(Sections(KUiPetPage::kSwitchLabelSections), 160);
    s += Grid({"TitlePage_TxtTitle", "TitlePage_TxtInfo", "TitlePage_TxtEndTime", "TitlePage_BtnShow",
               "TitlePage_BtnHide", "TitlePage_BtnPreShow", "TitlePage_BtnChange", "ScrollTitle"},
              0);
    s += "[TitlePage_ImgTitle]\nLeft=100\nTop=40\nWidth=80\nHeight=20\n";
    s += "[TitlePage_ListTitle]\nLeft=0\nTop=100\nWidth=200\nHeight=100\nFont=12\n";
    return s;
}

inline std::string Text(const KWndText& text) {
    // Zeroed first, so a control that writes nothing reads back as an empty string.
    char buffer[300] = {};
    text.GetText(buffer, sizeof(buffer));
    return buffer;
}

// The constructor prepares the scheme and the player's basics but opens no window, so a test can
// still change the world before it calls Open. Members are built in order, ui before world, and
// destroyed in reverse.
struct StatusTest : ::testing::Test {
    StatusTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiStatus>(StatusScheme());
        std::strcpy(world.basics.szName, "Lan");
        std::strcpy(world.basics.szTitle, "Kiem khach");
        world.basics.byClass = 2;
        // Above the signed 32-bit maximum of 2147483647: shown through a signed int it would read
        // -294967296.
        world.basics.uId = 4000000000u;
        world.basics.nRankPlace = 0;
    }
    // This body runs before the members are destroyed, so the window closes while the world and
    // the harness services still answer. Modes and the held object are shared state that would
    // otherwise reach the next test.
    ~StatusTest() override {
        KUiExStatus::CloseWindow(true);
        App().UiContext().ResetModes();
        WndRoot_ClearHeldObject();
    }
    // The pointer is returned but not stored. A test must assign it to status before it calls
    // Value, which reads through that member.
    KUiStatus* Open() { return ui.Open<KUiStatus>(); }
    std::string Value(KUiStatusPage::Value v) { return Text(status->m_Status.m_Values[v]); }

    UiHarness ui;
    StatusWorldShell world;
    KUiStatus* status = nullptr;
};

