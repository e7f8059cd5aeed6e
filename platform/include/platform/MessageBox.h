// Modal message boxes for fatal conditions.  The real backend shows an SDL
// message box when a display is available and otherwise writes the text to
// standard error; the null backend records the texts for tests.
#pragma once

#include <string>
#include <vector>

namespace plat {

void ShowMessageBox(const std::string& title, const std::string& text);

// A question with the buttons Yes and No; true when the user chose Yes.  The
// buttons show the given texts (UTF-8; an empty one: "Yes" or "No").  When no
// box can be shown (no display) the answer is Yes, so that what the user
// asked for goes ahead.
bool AskYesNo(const std::string& title, const std::string& text, const std::string& yes = {},
              const std::string& no = {});
// The same question, telling whether it could be asked at all: 1 Yes, 0 No,
// -1 when no box could be shown (no display, or the desktop offers none).
int AskYesNoIfShown(const std::string& title, const std::string& text, const std::string& yes = {},
                    const std::string& no = {});

namespace null {
// Texts shown (and questions asked) through the null backend since the last
// call (oldest first).
std::vector<std::string> TakeMessageBoxes();
// The answer the null backend gives to the questions (Yes at start).
void SetQuestionAnswer(bool yes);
// While set, the null backend shows no question box (AskYesNoIfShown -1).
void SetQuestionBoxMissing(bool missing);
// The button texts of the last question asked ("Yes|No" with the defaults).
std::string LastQuestionButtons();
}  // namespace null

}  // namespace plat
