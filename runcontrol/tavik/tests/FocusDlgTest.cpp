// FocusDlgTest.cpp -- "Focus" under a display: the stored step and offset give the focus
// position, the offset's range follows the instrument type, Set writes both keys back, and
// Escape does nothing while focusing.
#include <tavikui/FocusDlg.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

namespace {

// Checks the focus dialog against a preferences file in a temporary folder. Stored keys are
// written before a dialog is constructed, since the constructor reads them, and each dialog is
// then created, driven through its fields and destroyed. What it stores is read back from the same
// file.
class FocusDialog : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    std::string file = (root / "Preferences.ini").string();
};

TEST_F(FocusDialog, OffsetRangeAndStoredKeys)
{
    CFocusDlg defaults(0, nullptr, file);
    EXPECT_EQ(defaults.m_nFocusStep, 3);
    EXPECT_EQ(defaults.GetFocusPosition(), 0) << "offset 0 when nothing is stored";

    WritePrivateProfileString("Focus", "Focus Offset", "5", file.c_str());
    CFocusDlg type2(2, nullptr, file);
    // The position is not the bare offset: a stored offset of 5 gives 9 for type 2.
    EXPECT_EQ(type2.GetFocusPosition(), 9);

    struct Case {
        int type;
        const char* offset;
        bool accepted;
    };
    // Each type is tried at its upper limit and one above: 1000 and 1001 for type 0, 3000 and 3001
    // for type 2. A new dialog per case keeps a refused text out of the next one.
    for (const Case& c :
         {Case{0, "1000", true}, Case{0, "1001", false}, Case{2, "3000", true}, Case{2, "3001", false}}) {
        auto* dialog = new CFocusDlg(c.type, nullptr, file);
        ASSERT_TRUE(dialog->Create());
        pump();
        if (c.type == 0)
            expectLegible(dialog);
        dialog->SetDlgItemText(CFocusDlg::IDC_OFFSET, c.offset);
        EXPECT_EQ(dialog->UpdateData(TRUE) != 0, c.accepted) << c.offset;
        dialog->Destroy();
        pump();
    }
}

TEST_F(FocusDialog, SetWritesBothKeysAndEscapeWaitsWhileFocusing)
{
    auto* dialog = new CFocusDlg(0, nullptr, file);
    // Set before Create() so that the dialog first appears in its focusing state, with Cancel
    // hidden and Stop shown.
    dialog->m_bFocusing = TRUE;
    ASSERT_TRUE(dialog->Create());
    pump();
    EXPECT_FALSE(dialog->GetDlgItem(IDCANCEL)->IsShown());
    EXPECT_TRUE(dialog->GetDlgItem(CFocusDlg::IDC_STOP)->IsShown());
    expectLegible(dialog);
    key(WXK_ESCAPE);
    pump();
    EXPECT_TRUE(dialog->IsShown()) << "Escape does nothing while focusing";

    dialog->SetDlgItemText(CFocusDlg::IDC_OFFSET, "12");
    wxCommandEvent set(wxEVT_BUTTON, wxID_OK);
    dialog->ProcessWindowEvent(set);
    pump();
    EXPECT_FALSE(dialog->m_bFocusing);
    char text[16] = "";
    // The empty default makes a missing key fail the comparison.
    GetPrivateProfileString("Focus", "Focus Offset", "", text, sizeof text, file.c_str());
    EXPECT_STREQ(text, "12");
    GetPrivateProfileString("Focus", "Step", "", text, sizeof text, file.c_str());
    // The test never enters a step, so this 3 is the dialog's default, written along with the
    // offset.
    EXPECT_STREQ(text, "3");
    dialog->Destroy();
    pump();
}

} // namespace
