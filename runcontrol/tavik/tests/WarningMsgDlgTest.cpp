// WarningMsgDlgTest.cpp -- the warning filter: the site's Preferences.ini and the operator's
// silenced texts.
#include <tavikcore/TavikDoc.h>
#include <tavikcore/WarningMsgDlg.h>

#include <os/Registry.h>
#include <sclutil/SclUtil.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks which warning texts CWarningMsgDlg lets through, given a Preferences.ini in a temporary
// folder and texts silenced while the filter lives. The texts come from ESCErrMsg by index, and
// the same index is the key in the file's section. A test writes the file before it builds the
// filter that should see it.
std::string text(int i)
{
    return ESCErrMsg(nullptr, &i);
}

class WarningFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = root / "DataSystem";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(
            os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "DataSystemPath", folder.string()));
        // The path comes back with a slash added; a mismatch stops the test before it relies on
        // the wrong folder.
        ASSERT_EQ(CTavikDoc::GetDataSystemPath(), folder.string() + "/");
    }
    // The temporary stream closes at the end of the statement, so the contents are in the file
    // before a filter is built.
    void write(const std::string& contents) { std::ofstream(folder / "Preferences.ini") << contents; }

    testkit::TempRoot root;
    std::filesystem::path folder;
};

TEST_F(WarningFilter, WithoutPreferencesEveryTextIsShown)
{
    CWarningMsgDlg filter;
    ASSERT_EQ(filter.GetCount(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(filter.IsWarningShown(text(i))) << text(i);
    write("[Other]\n0=0\n");
    CWarningMsgDlg noSection;
    EXPECT_TRUE(noSection.IsWarningShown(text(0)));
}

TEST_F(WarningFilter, OnlyAnExactZeroHidesAText)
{
    // Blanks around the value are ignored, so " 0 " hides text 0 just as "0" hides text 6. Longer
    // rows of zeros, a word, an empty value and 1 all leave the text shown.
    write("[Warning Messages]\n0= 0 \n1=0000\n2=00000\n3=no\n4=\n5=1\n6=0\n");
    CWarningMsgDlg filter;
    const bool shown[] = {false, true, true, true, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(filter.IsWarningShown(text(i)), shown[i]) << i;
    // A hidden text stays hidden whatever the run's suppressions do.
    filter.ClearSuppressions();
    EXPECT_FALSE(filter.IsWarningShown(text(0)));
}

TEST_F(WarningFilter, ASilencedTextComesBackWithTheNextRunsData)
{
    CWarningMsgDlg filter;
    filter.SuppressWarning(text(2));
    EXPECT_FALSE(filter.IsWarningShown(text(2)));
    EXPECT_TRUE(filter.IsWarningShown(text(3)));
    filter.ClearSuppressions();
    EXPECT_TRUE(filter.IsWarningShown(text(2)));
    // A text the library does not list is passed through and cannot be silenced.
    filter.SuppressWarning("Some other text");
    EXPECT_TRUE(filter.IsWarningShown("Some other text"));
}

} // namespace
