// The game's own open and save dialog, shown when the desktop has none:
// folders entered by click, files of the filter, the name field, the answer
// with the name as it is on disk; and its run until answered, fed by the
// main window's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KFileDialog.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/Window.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/dialogs/KUiFileDialog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=100\nTop=50\nWidth=420\nHeight=330\n"
    "[TxtTitle]\nLeft=14\nTop=10\nWidth=392\nHeight=14\n"
    "[TxtFolder]\nLeft=14\nTop=30\nWidth=392\nHeight=14\n"
    "[FolderList]\nLeft=14\nTop=68\nWidth=176\nHeight=180\nFont=12\n"
    "[FolderScroll]\nLeft=192\nTop=68\nWidth=14\nHeight=180\nType=1\n"
    "[FileList]\nLeft=214\nTop=68\nWidth=176\nHeight=180\nFont=12\n"
    "[FileScroll]\nLeft=392\nTop=68\nWidth=14\nHeight=180\nType=1\n"
    "[EdtName]\nLeft=60\nTop=259\nWidth=344\nHeight=16\nType=2\n"
    "[BtnOk]\nLeft=196\nTop=292\nWidth=96\nHeight=24\n"
    "[BtnCancel]\nLeft=306\nTop=292\nWidth=96\nHeight=24\n";

const std::string kUtf8Name = "\xc4\x91i.sav";  // "đi.sav"
const std::string kTcvn3Name = "\xae" "i.sav";

struct FileDialogTest : ::testing::Test {
    FileDialogTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiFileDialog>(kScheme);
        root = scratch.Path();
        fs::create_directories(root / "saves");
        fs::create_directories(root / "beta");
        for (const char* name : {"saves/slot1.sav", "saves/notes.txt", "saves/.hidden.sav", "top.SAV"})
            std::ofstream(root / name) << "x";
        std::ofstream(root / kUtf8Name) << "x";
        request.title = "Open";
        request.folder = root.string();
        request.filters = {{"Saves", "*.sav"}, {"All", "*.*"}};
    }
    ~FileDialogTest() override {
        KUiFileDialog::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    KUiFileDialog* Open() {
        KUiFileDialog* box = KUiFileDialog::OpenWindow(request);
        if (box) ui.NameControls(*box);
        return box;
    }
    // Clicks row i of a list where the player sees it.
    void ClickRow(KWndList3& list, int i) {
        int x = 0, y = 0;
        list.GetAbsolutePos(&x, &y);
        const int h = list.GetItemHeight();
        ui.Click(x + 10, y + i * h + h / 2);
    }
    std::string NameField(KUiFileDialog* box) {
        char text[256] = {};
        box->m_Name.GetText(text, sizeof text);
        return text;
    }

    plat::ScratchFolder scratch{"file-dialog"};
    fs::path root;
    plat::FileDialogRequest request;
    UiHarness ui;
};

TEST_F(FileDialogTest, FoldersAreEnteredByClickAndAFileIsChosenByItsDiskName) {
    KUiFileDialog* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), box);
    EXPECT_EQ(KUiFileDialog::LastState(), KUiFileDialog::State::Waiting);
    EXPECT_EQ(box->FolderNames(), (std::vector<std::string>{"..", "beta", "saves"}));
    // The first filter's patterns, without regard to case.
    EXPECT_EQ(box->FileNames(), (std::vector<std::string>{"top.SAV", kUtf8Name}));

    ClickRow(box->m_FolderList, 2);  // saves
    EXPECT_EQ(box->Folder(), (root / "saves").string());
    EXPECT_EQ(box->FileNames(), (std::vector<std::string>{"slot1.sav"}));  // no .txt, nothing hidden
    ClickRow(box->m_FolderList, 0);  // ..
    EXPECT_EQ(box->Folder(), root.string());

    // The name on disk is UTF-8; the field shows it in the game's letters and
    // the answer gives the disk's bytes back.
    ClickRow(box->m_FileList, 1);
    EXPECT_EQ(NameField(box), kTcvn3Name);
    ui.Click("BtnOk");
    EXPECT_EQ(KUiFileDialog::LastState(), KUiFileDialog::State::Chosen);
    EXPECT_EQ(KUiFileDialog::LastPath(), (root / kUtf8Name).string());
    WndRoot_FrameWalk();
    EXPECT_EQ(KUiFileDialog::GetIfVisible(), nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
}

TEST_F(FileDialogTest, TheNameFieldChoosesOpensOnlyWhatIsThereAndCancels) {
    const struct {
        bool save;
        const char* typed;
        KUiFileDialog::State state;  // after Enter
        const char* path;            // under the root; the folder entered while waiting
    } cases[] = {
        {false, "missing.sav", KUiFileDialog::State::Waiting, ""},
        {true, "missing.sav", KUiFileDialog::State::Chosen, "missing.sav"},
        {false, "saves", KUiFileDialog::State::Waiting, "saves"},  // a folder's name enters it
        {false, "saves/slot1.sav", KUiFileDialog::State::Waiting, ""},
        {true, "../escape.sav", KUiFileDialog::State::Waiting, ""},
        {false, "top.SAV", KUiFileDialog::State::Chosen, "top.SAV"},
    };
    for (const auto& c : cases) {
        request.save = c.save;
        KUiFileDialog* box = Open();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(WndRoot_GetFocus(), &box->m_Name);
        ui.Type(c.typed);
        ui.Advance(301);
        ui.KeyDown(VK_RETURN);
        EXPECT_EQ(KUiFileDialog::LastState(), c.state) << c.typed;
        if (c.state == KUiFileDialog::State::Chosen)
            EXPECT_EQ(KUiFileDialog::LastPath(), (root / c.path).string()) << c.typed;
        else
            EXPECT_EQ(box->Folder(), *c.path ? (root / c.path).string() : root.string()) << c.typed;
        KUiFileDialog::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    // Cancel, Escape and closing the box all answer "cancelled".
    Open();
    ui.Click("BtnCancel");
    EXPECT_EQ(KUiFileDialog::LastState(), KUiFileDialog::State::Cancelled);
    Open();
    ui.Advance(301);
    ui.KeyDown(VK_ESCAPE);
    EXPECT_EQ(KUiFileDialog::LastState(), KUiFileDialog::State::Cancelled);
    Open();
    KUiFileDialog::CloseWindow(false);
    EXPECT_EQ(KUiFileDialog::LastState(), KUiFileDialog::State::Cancelled);
    EXPECT_EQ(KUiFileDialog::LastPath(), "");
}

// KFileDialog with no desktop dialog shows this one and waits: the main
// window's messages drive it until it is answered.
TEST_F(FileDialogTest, TheEnginesDialogRunsTheGamesUntilAnswered) {
    plat::SetBackend(plat::Backend::Null);
    auto window = plat::Window::Create(plat::WindowOptions{});
    ASSERT_NE(window, nullptr);
    plat::ScratchFolder noPath("no-dialogs");
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", noPath.Path().c_str(), 1);
    plat::SetBackend(plat::Backend::Real);  // the desktop's dialog is looked for, and missing
    KFileDialog::SetFallback(&UiShowFileDialog);

    for (const char* c : {"n", "e", "w"}) window->PostMessage(WM_CHAR, static_cast<WPARAM>(c[0]), 1);
    window->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    KFileDialog dialog;
    dialog.SetFilePath((root / "saves").c_str());
    dialog.SetDefExt("sav");
    EXPECT_EQ(dialog.Save(), 1);
    EXPECT_EQ(std::string(dialog.GetFileName()), (root / "saves/new.sav").string());
    EXPECT_EQ(std::string(dialog.GetFilePath()), (root / "saves").string());
    EXPECT_EQ(std::string(dialog.GetFileTitleA()), "new.sav");
    EXPECT_EQ(KUiFileDialog::GetIfVisible(), nullptr);

    // Closing the game's window answers the dialog first; the game stays.
    window->PostMessage(WM_CLOSE);
    EXPECT_EQ(dialog.Open(), 0);
    plat::WindowMessage left;
    EXPECT_FALSE(window->PeekMessage(left));

    KFileDialog::SetFallback(nullptr);
    setenv("PATH", saved.c_str(), 1);
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
