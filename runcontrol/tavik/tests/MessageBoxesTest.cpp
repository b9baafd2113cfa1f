// MessageBoxesTest.cpp -- the run-control logic's boxes: those of a program without windows, and
// the logic's messages reaching whichever boxes are installed.
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/Messages.h>
#include <tavikcore/TavikDoc.h>

#include <ui/MessageBoxTypes.h>

#include <gtest/gtest.h>

#include "PlatformBoxes.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks both ends of message showing: the boxes used without windows, which print the text and
// answer by themselves, and the logic's own calls, which must arrive at whatever object
// SetMessageBoxes was given. The first test calls its object directly. The second installs a
// recorder, sends two messages through different entry points and compares the recorded pairs of
// text and type.
TEST(MessageBoxes, WithoutWindowsTheTextGoesToStandardErrorAndTheDefaultButtonAnswers)
{
    // The answer follows from the type bits alone: MB_DEFBUTTON2 on OK/Cancel picks the second
    // button, IDCANCEL, and without a default-button flag the first one answers, so a plain
    // MB_YESNO gives IDYES.
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDNO},
        {MB_YESNO, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    };
    CNoMessageBoxes boxes;
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(boxes.Show("Disk full\nFile:\nrun.t", c.type), c.answer) << c.type;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk full\nFile:\nrun.t\n");
    }
    // The caption must not show up in the output: the text and a line end are all that is
    // expected.
    testing::internal::CaptureStderr();
    EXPECT_EQ(boxes.ShowCaptioned("No such device", "GetLastError", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No such device\n");
}

// Records each box and answers from a script.
class RecordingBoxes : public CMessageBoxes {
public:
    int Show(const std::string& text, unsigned type) override
    {
        shown.emplace_back(text, type);
        return answer;
    }
    int ShowCaptioned(const std::string& text, const std::string&, unsigned type) override
    {
        return Show(text, type);
    }
    std::vector<std::pair<std::string, unsigned>> shown;
    int answer = IDNO;
};

TEST(MessageBoxes, TheLogicsMessagesReachTheInstalledBoxesWithTheirButtonsAndAnswer)
{
    ASSERT_EQ(CTavikDoc::GetTaskView(), nullptr);
    RecordingBoxes boxes;
    tavik::SetMessageBoxes(&boxes);
    EXPECT_EQ(tavik::askMessage("Continue?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // The recorder answers IDNO here too, yet 0 is expected, so the result of ShowMessage is not
    // the button pressed.
    EXPECT_EQ(CTavikDoc::ShowMessage("Stopped.", MB_ICONERROR), 0);
    // Must come before the end of the test, since the installed pointer refers to a local object.
    routeBoxesToPlatform();
    const std::vector<std::pair<std::string, unsigned>> expected = {{"Continue?", MB_YESNO | MB_DEFBUTTON2},
                                                                    {"Stopped.", MB_ICONERROR}};
    EXPECT_EQ(boxes.shown, expected);
}

} // namespace
