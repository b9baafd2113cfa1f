// RunLengthDlgTest.cpp -- "Run Length" under a display: 30 of 60 minutes gone allows cutting at
// most 30 minutes, and a failed disk-space check keeps the dialog open.
#include <tavik/RunLengthDlg.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

namespace {

class RunLengthDialog : public ui::testing::GuiTest { };

TEST_F(RunLengthDialog, CutLimitAndDiskSpace)
{
    int checked = -1;
    BOOL spaceOk = FALSE;
    auto* dialog = new CRunLengthDlg(30, 60, 120, [&](int runTime) {
        checked = runTime;
        return spaceOk;
    });
    ASSERT_TRUE(dialog->Create());
    pump();
    expectLegible(dialog);
    dialog->SetDlgItemText(CRunLengthDlg::IDC_CHANGE, "-31");
    EXPECT_FALSE(dialog->UpdateData(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer between -30 and 60.");

    dialog->SetDlgItemText(CRunLengthDlg::IDC_CHANGE, "-30");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->ProcessWindowEvent(ok);
    pump();
    EXPECT_EQ(checked, 30);
    EXPECT_TRUE(dialog->IsShown()) << "the disk-space check failed";
    spaceOk = TRUE;
    dialog->ProcessWindowEvent(ok);
    pump();
    EXPECT_EQ(dialog->m_nNewRunTime, 30);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
    pump();
}

} // namespace
