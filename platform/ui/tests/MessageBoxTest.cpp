// MessageBoxTest.cpp -- the default standard-error box and handlers installed by tests.
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks AfxMessageBox both with no handler installed, when the text goes to standard error and
// the default button is the answer, and with a handler that records calls and chooses the answer.
// The installed handler is state shared by the tests, so those that install one put the empty
// handler back before they end. The last test asks ui::defaultAnswer directly and shows no box.
TEST(MessageBox, DefaultWritesTextToStandardErrorAndAnswersOk)
{
    testing::internal::CaptureStderr();
    int answer = AfxMessageBox("Disk full.\nFile:\nx.rsd", MB_ICONEXCLAMATION | MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk full.\nFile:\nx.rsd\n");
    EXPECT_EQ(answer, IDOK);

    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(nullptr), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
}

TEST(MessageBox, HandlerCapturesTextAndScriptsAnswerThenRestores)
{
    std::vector<std::pair<std::string, unsigned>> seen;
    auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned type) {
        seen.emplace_back(std::string(text), type);
        return IDNO;
    });
    EXPECT_FALSE(previous);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "Overwrite?");
    EXPECT_EQ(seen[0].second, MB_YESNO | MB_ICONQUESTION);

    // Passing back the empty previous handler restores the default box, so the next call leaves
    // seen at one entry.
    auto mine = ui::setMessageBoxHandler(previous);
    EXPECT_TRUE(mine);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("back to default"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back to default\n");
    EXPECT_EQ(seen.size(), 1u);
}

TEST(MessageBox, HandlerMayShowAnotherBox)
{
    int depth = 0;
    // The handler is re-entered: "outer" raises depth to 1 and opens "inner", which raises it to 2
    // and stops there because its text differs.
    ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        ++depth;
        if (text == "outer")
            AfxMessageBox("inner");
        return IDCANCEL;
    });
    EXPECT_EQ(AfxMessageBox("outer", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(depth, 2);
    // The handler holds depth by reference, so it must be gone before this scope ends.
    ui::setMessageBoxHandler({});
}

TEST(MessageBox, TheDefaultAnswerIsTheDefaultButtonOfTheButtonSet)
{
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button: the first
        {0xE, IDOK}, // no such button set
    };
    // For example, MB_YESNO with MB_DEFBUTTON2 picks the second of Yes and No, hence IDNO; the
    // icon bits change nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ui::defaultAnswer(c.type), c.answer) << std::hex << c.type;
}
