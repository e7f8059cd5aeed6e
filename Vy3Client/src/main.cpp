// The game program's entry: reads the switches and settings, runs the one
// application object and reports a failed start-up.
#include <cstdio>
#include <string>

#include "app/KMyApp.h"
#include "app/KStartupError.h"
#include "engine/KIme.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
    // A termination signal ends the game the way closing it does (settings
    // saved, the link closed, status 0), not in the middle of a frame.
    plat::WatchTerminationRequests();
    const KAppOptions options = ParseAppOptions(argc, argv);
    // The console switch has nothing to open here: standard output and error
    // already are the console.
    if (!options.gameFolder.empty() && !plat::IsFolder(options.gameFolder)) {
        const std::string text = "The game folder \"" + options.gameFolder + "\" does not exist or is not a folder.";
        std::fprintf(stderr, "%s\n", text.c_str());
        plat::ShowMessageBox("Info", text);
        return 2;
    }
    // The input method of the main window, opened by the edit boxes that
    // take free text and closed by the others; it outlives the application.
    KIme ime;
    // The application lives inside main so that it is gone before the
    // program-wide objects it uses are destroyed.
    KMyApp g_MyApp;
    g_MyApp.SetOptions(options);
    int status = 0;
    if (g_MyApp.Init(nullptr, "Veyra3")) {
        g_MyApp.Run();
    } else {
        status = 1;
        if (GetErrorCode() == 1) {
            const std::string folder = options.gameFolder.empty() ? std::string(".") : options.gameFolder;
            std::fprintf(stderr, "Start-up failed: the game folder \"%s\" has no file %s\n", folder.c_str(),
                         GetErrorStep());
        } else if (GetErrorCode() == kErrorFileTooLarge) {
            const std::string folder = options.gameFolder.empty() ? std::string(".") : options.gameFolder;
            std::fprintf(stderr, "Start-up failed: the file %s of the game folder \"%s\" is too large to read\n",
                         GetErrorStep(), folder.c_str());
        } else if (GetErrorCode() != 0) {
            std::fprintf(stderr, "Start-up failed: error %d at %s\n", GetErrorCode(), GetErrorStep());
        } else {
            // Why: no display to open it on, say, and what to do then.
            const std::string why = plat::LastWindowError();
            std::fprintf(stderr, "Start-up failed: the main window cannot be opened%s%s\n", why.empty() ? "" : ": ",
                         why.c_str());
        }
    }
    ShowErrorBox();
    return status;
}
