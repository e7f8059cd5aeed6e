// A minimal game folder that the application starts on, written into a
// TestGameFolder, with the knobs the start-up tests turn.
#pragma once

#include <string>

#include "support/TestGameFolder.h"

struct MinimalGameFolder {
    // Writes "\config.ini" (section Client with the given extra lines) and
    // "\settings\chatsent.flt" (empty); "\settings\misc\ui.ini" with the game
    // name and the quit question.
    static void Write(TestGameFolder& folder, const std::string& clientLines = "") {
        folder.Write("\\config.ini", "[Client]\r\nFullScreen=0\r\nUiMode=a\r\n" + clientLines);
        folder.Write("\\settings\\chatsent.flt", "");
        folder.Write("\\settings\\misc\\ui.ini",
                     "[Main]\r\nGameName=Test Game\r\n[InfoString]\r\n23=Quit the game?\r\n24=Quit\r\nYes=Co\r\nNo=Khong\r\n");
    }
};
