// The auto-play windows' test fixture: scheme files laid out from the
// windows' control tables (every control in a cell of its own grid), a
// scripted world keeping the auto-play options, and the player's settings
// file in the player's folder of the test game folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/autoplay_world_shell.h"
#include "support/ui_harness.h"
#include "windows/autoplay/KUiAutoAI.h"
#include "windows/autoplay/KUiPetFilters.h"
#include "windows/dialogs/KUiMsgBox.h"

// The scheme text of a window or page: `main` for its own section, then
// one section per control of its table in a grid of 60 by 26 pixels.
template <class W>
std::string AutoPlayScheme(const std::string& main) {
    static const std::set<std::string> kPlainButtons = {
        "BtnRestoreTab", "BtnFightTab", "BtnSupportTab", "BtnOtherTab", "BtnSave", "BtnActive", "BtnClose",
        "BtnShowSeriesList", "BtnShowNameList", "BtnAddMovePos", "BtnDelMovePos", "BtnClearMovePos",
        "BtnConfirm", "BtnPersonalLog", "BtnTeamLog"};
    std::string text = "[Main]\n" + main;
    int cell = 0;
    for (const auto& entry : W::kControls) {
        const std::string section = entry.section;
        const std::string kind = entry.className;
        text += "[" + section + "]\nLeft=" + std::to_string(4 + (cell % 6) * 60) +
                "\nTop=" + std::to_string(30 + (cell / 6) * 26) + "\nWidth=56\nHeight=22\n";
        ++cell;
        if (kind == "KWndButton" && !kPlainButtons.count(section)) text += "CheckBox=1\n";
        if (kind == "KWndEdit32") text += "Type=0\nMaxLen=16\n";
        if (kind == "KWndObjectBox") text += "EnableClickEmpty=1\n";
        if (section == "BtnActive") text += "Image=\\spr\\off.spr\nImage2=\\spr\\on.spr\n";
    }
    return text;
}

struct AutoPlayTest : ::testing::Test {
    AutoPlayTest() {
        UiRegisterListedWindows();
        // Tabs lie in the window's first row, the pages below them.
        ui.WriteScheme<KUiAutoAI>(AutoPlayScheme<KUiAutoAI>("Left=0\nTop=0\nWidth=400\nHeight=420\n"));
        const std::string page = "Left=0\nTop=60\nWidth=400\nHeight=340\n";
        ui.WriteScheme<KUiAutoAI_Restore>(AutoPlayScheme<KUiAutoAI_Restore>(page));
        ui.WriteScheme<KUiAutoAI_Fight>(AutoPlayScheme<KUiAutoAI_Fight>(page));
        ui.WriteScheme<KUiAutoAI_Support>(AutoPlayScheme<KUiAutoAI_Support>(page));
        ui.WriteScheme<KUiAutoAI_Other>(AutoPlayScheme<KUiAutoAI_Other>(page));
        ui.WriteScheme<KUiHelper_SkillTree>("[Main]\nLeft=500\nTop=100\nBtnSize=30,30\n");
        const std::string pet = "Left=420\nTop=0\nWidth=370\nHeight=200\n";
        ui.WriteScheme<KUiPetFilterItem>(AutoPlayScheme<KUiPetFilterItem>(pet));
        ui.WriteScheme<KUiPetSellItem>(AutoPlayScheme<KUiPetSellItem>(pet));
        world.basics.byClass = 3;
        world.vitals.nMaxLife = 1000;
        world.vitals.nMaxMana = 600;
        App().UiContext().SetPlayerFolder("account", "hero");
    }
    ~AutoPlayTest() override {
        CloseAll();
        App().UiContext().ClosePlayer();
    }
    static void CloseAll() {
        KUiHelper_SkillTree::CloseWindow(true);
        KUiAutoAI::CloseWindow(true);
        KUiPetFilterItem::CloseWindow(true);
        KUiPetSellItem::CloseWindow(true);
        UiWindowClose(UiWindowId::KUiInformation, true);
    }
    // The windows as the game's entry makes them: hidden, for the settings.
    static void EnterGame() {
        UiOpen<UiWindowId::KUiPetFilterItem>();
        UiWindowClose(UiWindowId::KUiPetFilterItem, false);
        UiOpen<UiWindowId::KUiPetSellItem>();
        UiWindowClose(UiWindowId::KUiPetSellItem, false);
        UiOpen<UiWindowId::KUiAutoAI>(false);
    }
    // The window shown, its pages' controls named by their sections.
    KUiAutoAI* OpenShown() {
        KUiAutoAI* w = ui.Open<KUiAutoAI>();
        if (!w) return nullptr;
        NamePage(w->m_Restore);
        NamePage(w->m_Fight);
        NamePage(w->m_Support);
        NamePage(w->m_Other);
        return w;
    }
    template <class P>
    void NamePage(P& page) {
        for (const auto& entry : P::kControls) ui.Name(entry.member(page), entry.section);
    }
    std::string FilePath() const {
        return std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\autoaicfg.ini";
    }
    void LoadFile(const std::string& text) {
        ui.WriteFile(FilePath(), text);
        App().UiContext().LoadAutoPlaySettings();
    }
    std::string SaveFile() {
        EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
        return ui.game.Exists(FilePath()) ? ui.game.Read(FilePath()) : std::string();
    }
    // The text of a named edit.
    std::string EditText(const std::string& name) const {
        const KWndEdit* edit = ui.Get<KWndEdit>(name);
        return edit && edit->GetTextBuffer() ? edit->GetTextBuffer() : "";
    }
    bool Checked(const std::string& name) const {
        const KWndButton* b = ui.Get<KWndButton>(name);
        return b && b->IsButtonChecked();
    }
    // Replaces an edit's text by typing, as the player does.
    void TypeInto(const std::string& name, const std::string& text) {
        ui.Click(name);
        if (KWndEdit* edit = ui.Get<KWndEdit>(name)) edit->ClearText();
        ui.Type(text);
    }
    // The text of the information box, or empty.
    static std::string InformationText() {
        KUiInformation* box = KUiInformation::Existing();
        return box && box->IsVisible() && box->GetText() ? std::string(box->GetText(), box->GetTextLength()) : "";
    }

    UiHarness ui;
    AutoPlayWorldShell world;
};
