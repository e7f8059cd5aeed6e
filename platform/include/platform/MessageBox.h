// Modal message boxes for fatal conditions.  The real backend shows an SDL
// message box when a display is available and otherwise writes the text to
// standard error; the null backend records the texts for tests.
#pragma once

#include <string>
#include <vector>

namespace plat {

void ShowMessageBox(const std::string& title, const std::string& text);

namespace null {
// Texts shown through the null backend since the last call (oldest first).
std::vector<std::string> TakeMessageBoxes();
}  // namespace null

}  // namespace plat
