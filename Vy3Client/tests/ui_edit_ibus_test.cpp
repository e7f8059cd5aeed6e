// Vietnamese typed in Telex through ibus and its Unikey engine into a game
// edit box: the composition shown, the text after Enter.
#include <gtest/gtest.h>

#include "support/ui_telex_typing.h"

TEST(EditBoxThroughIbus, TelexWithUnikey) {
    if (!TelexRowInstalled(vytest::InputMethodServer::Ibus)) GTEST_SKIP() << "Xvfb, dbus-daemon or ibus-unikey missing";
    TypeTelexIntoAnEditBox(vytest::InputMethodServer::Ibus);
}
