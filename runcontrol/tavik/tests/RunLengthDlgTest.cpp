// RunLengthDlgTest.cpp -- "Run Length" under a display: 30 of 60 minutes gone allows cutting at
// most 30 minutes, and a failed disk-space check keeps the dialog open.
#include "FakeViews.h"

#include <tavikui/RunLengthDlg.h>
#include <tavikcore/TavikDoc.h>

#include <os/DiskSpace.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Drives the run length dialog through its edit field and OK button, first with numbers and a
// disk-space callback given by the test, then as ForRun() builds it from a document. Input is
// checked against a range first; a valid change is turned into the new total run time for the
// disk-space check. The dialog closes on OK when that check agrees and otherwise stays open for
// another try.
class RunLengthDialog : public ui::testing::GuiTest { };

TEST_F(RunLengthDialog, CutLimitAndDiskSpace)
{
    int checked = -1;
    BOOL spaceOk = FALSE;
    // 30 minutes gone, 60 planned, 120 at most: the change may run from 30 - 60 = -30 to 120 - 60
    // = 60.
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
    // The check gets the new total, 60 - 30, not the change.
    EXPECT_EQ(checked, 30);
    EXPECT_TRUE(dialog->IsShown()) << "the disk-space check failed";
    spaceOk = TRUE;
    dialog->ProcessWindowEvent(ok);
    pump();
    EXPECT_EQ(dialog->m_nNewRunTime, 30);
    EXPECT_FALSE(dialog->IsShown());
    // OK only hides the dialog, so its result could still be read above. Destroy() defers the
    // deletion, and pump() lets it happen.
    dialog->Destroy();
    pump();
}

class ElapsedViews : public FakeViews {
public:
    int GetElapsedRunMinutes() override { return 30; }
};

TEST_F(RunLengthDialog, ForTheRunTakesTheStatusBarThePlateAndTheDocumentsDiskCheck)
{
    testkit::TempRoot root;
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "AnalyzedDataPath",
                            "/runs/analysed");
    std::uint64_t freeBytes = 0;
    // Reads freeBytes by reference, so the test can change the free space while the dialog is
    // open. The same mount and device are reported for whatever path is asked.
    os::setDiskSpaceHook([&freeBytes](const std::string& path) {
        os::DiskSpace space;
        space.mountPoint = "/runs";
        space.freeBytes = freeBytes;
        space.device = 1;
        space.queried = path;
        return std::optional<os::DiskSpace>(space);
    });
    ElapsedViews views;
    views.plate.nRunTime = 60;
    CTavikDoc::SetViews(&views);
    CTavikDoc doc;
    doc.m_csRunFolder = "/runs/P7Run01";

    auto* dialog = CRunLengthDlg::ForRun(doc);
    ASSERT_TRUE(dialog->Create());
    pump();
    // One more than the limit of 720 - 60 = 660.
    dialog->SetDlgItemText(CRunLengthDlg::IDC_CHANGE, "661");
    EXPECT_FALSE(dialog->UpdateData(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer between -30 and 660.");

    // A full drive for the 90 minutes still to come: the operator declines to go on, and the
    // dialog stays.
    messages.clear();
    answers = {IDNO};
    dialog->SetDlgItemText(CRunLengthDlg::IDC_CHANGE, "60");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->ProcessWindowEvent(ok);
    pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages.back().find("/runs"), std::string::npos) << messages.back();
    EXPECT_TRUE(dialog->IsShown());
    // The ull suffix keeps the shift in 64 bits; 5 << 30 does not fit a 32-bit int.
    freeBytes = 5ull << 30;
    dialog->ProcessWindowEvent(ok);
    pump();
    EXPECT_EQ(dialog->m_nNewRunTime, 120);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
    pump();
    // The hook refers to the local freeBytes and the document class to the local views, so both
    // are taken out before the test returns.
    os::setDiskSpaceHook({});
    CTavikDoc::SetViews(nullptr);
}

} // namespace
