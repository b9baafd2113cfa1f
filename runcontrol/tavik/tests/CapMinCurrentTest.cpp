// CapMinCurrentTest.cpp -- "Current Threshold" under a display: the default named setting fills
// the fields, the fields sit on the zone borders, and a limit above 65500 is refused.
#include <tavikui/CapMinCurrent.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

namespace {

// Opens the dialog on a private ini file holding two named settings, then checks the loaded
// values, the pixel layout and the range check on input. The fixture's temporary root keeps the
// ini file away from real preferences, while the GUI base supplies pumping, capture and the
// recorded messages.
class CurrentThresholdDialog : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    // Members initialise in declaration order, so root has to stay above this one.
    std::string file = (root / "Preferences.ini").string();
};

TEST_F(CurrentThresholdDialog, OpensOnTheDefaultSettingLaidOutByZone)
{
    // Each entry ends in a zero and an empty entry ends the list: the written \0 closes Day, and
    // the literal's own terminator closes the section.
    ASSERT_TRUE(WritePrivateProfileSection(
        "Current Threshold", "Night=0|900|800|200|100\0Day=1|60000|50000|2000|1000\0", file.c_str()));
    auto* dialog = new CCapMinCurrent(nullptr, nullptr, file);
    EXPECT_EQ(dialog->m_nUpperLimit, 60000);
    EXPECT_EQ(dialog->m_nLowerLimit, 1000);
    ASSERT_TRUE(dialog->Create());
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(CCapMinCurrent::IDC_UPPER_MARGINAL), "50000");
    EXPECT_EQ(dialog->GetDlgItemText(CCapMinCurrent::IDC_LOWER_MARGINAL), "2000");

    const int top = dialog->GetChildren().front()->GetPosition().y;
    wxWindow* upper = dialog->GetDlgItem(CCapMinCurrent::IDC_UPPER_LIMIT);
    // Centres a control in a band 30 high; one 22 high would start 4 below the band's top.
    const int shift = (30 - upper->GetSize().y) / 2;
    EXPECT_EQ(upper->GetPosition().y, top + 106 + shift);
    EXPECT_EQ(dialog->GetDlgItem(CCapMinCurrent::IDC_LOWER_LIMIT)->GetPosition().y, top + 260 + shift);
    EXPECT_EQ(dialog->GetDlgItem(IDOK)->GetPosition().y, top + 342);
    wxWindow* group = dialog->GetDlgItem(CCapMinCurrent::IDC_SETTINGS_GROUP);
    EXPECT_EQ(group->GetPosition().y + group->GetSize().y, top + 326);
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/current_threshold.png");

    dialog->SetDlgItemText(CCapMinCurrent::IDC_UPPER_LIMIT, "65501");
    EXPECT_FALSE(dialog->UpdateData(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer between 0 and 65500.");
    dialog->SetDlgItemText(CCapMinCurrent::IDC_UPPER_LIMIT, "65500");
    EXPECT_TRUE(dialog->UpdateData(TRUE));
    EXPECT_EQ(dialog->m_nUpperLimit, 65500);
    dialog->Destroy();
    pump();
}

} // namespace
