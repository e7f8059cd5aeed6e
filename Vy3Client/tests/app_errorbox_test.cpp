// The start-up error box: texts from "\UI\ErrorMsg.ini" with only their %d and
// %s filled, and the built-in text when the file has none.
#include <gtest/gtest.h>

#include <string>

#include "app/KStartupError.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "support/TestGameFolder.h"

namespace {

TEST(ErrorText, FillsOnlyTheNamedPlaceholdersInTheirOrder) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Error %d at %s", "Error 4 at UiInit"},
        {"%s failed (%d)", "UiInit failed (4)"},
        {"Only the code %d", "Only the code 4"},
        {"Only the step %s", "Only the step UiInit"},
        {"Neither", "Neither"},
        {"Line one~line two %d", "Line one\nline two 4"},
        // Anything else that looks like a format stays text.
        {"%x %n %p %s %s %d %d 100%", "%x %n %p UiInit %s 4 %d 100%"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatErrorText(c.format, 4, "UiInit"), c.expected) << c.format;
    EXPECT_EQ(FormatErrorText(nullptr, 1, nullptr), "");
}

TEST(ErrorText, StepNamesAreCutTo31Characters) {
    SetErrorStep(std::string(40, 's').c_str());
    EXPECT_EQ(std::string(GetErrorStep()), std::string(31, 's'));
    SetErrorStep(nullptr);
    EXPECT_STREQ(GetErrorStep(), "");
}

TEST(ErrorBox, UsesTheCodeTheUnknownEntryOrTheBuiltInText) {
    TestGameFolder folder;
    plat::null::TakeMessageBoxes();

    folder.Write("\\UI\\ErrorMsg.ini", "[Strings]\r\n1=Missing file %s (%d)\r\nUnknown=Something failed: %d\r\n");
    SetErrorCode(1);
    SetErrorStep("\\config.ini");
    ShowErrorBox();
    SetErrorCode(7);
    ShowErrorBox();
    folder.Remove("\\UI\\ErrorMsg.ini");
    SetErrorCode(3);
    SetErrorStep("Pictura2.dll");
    ShowErrorBox();
    // Nothing pending: no box, and the step is still emptied.
    SetErrorStep("left over");
    ShowErrorBox();
    EXPECT_STREQ(GetErrorStep(), "");

    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("Missing file \\config.ini (1)"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("Something failed: 7"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[2].find("(s\xe1\xbb\x91 l\xe1\xbb\x97i: 3)"), std::string::npos) << boxes[2];
    EXPECT_EQ(GetErrorCode(), 0);
}

}  // namespace
