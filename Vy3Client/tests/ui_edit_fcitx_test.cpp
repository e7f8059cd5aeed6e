// Vietnamese typed in Telex through fcitx5 and its Unikey engine into a game
// edit box: the composition shown, the text after Enter.
#include <gtest/gtest.h>

#include "support/ui_telex_typing.h"

TEST(EditBoxThroughFcitx, TelexWithUnikey) {
    if (!TelexRowInstalled(vytest::InputMethodServer::Fcitx))
        GTEST_SKIP() << "Xvfb, dbus-daemon or fcitx5-unikey missing";
    TypeTelexIntoAnEditBox(vytest::InputMethodServer::Fcitx);
}
