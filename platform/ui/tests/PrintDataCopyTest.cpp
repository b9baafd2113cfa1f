// PrintDataCopyTest.cpp -- print dialogs seeded from one program-wide set-up keep a print job each.
#include <ui/GuiTest.h>
#include <ui/PrintDataCopy.h>

#include <gtest/gtest.h>

#include <wx/cmndata.h>
#include <wx/printdlg.h>

#ifdef __WXGTK__
#include <wx/gtk/print.h>
#endif

#include <memory>

namespace {

// Checks that ui::unsharedPrintData yields a print set-up with equal fields but native data of its
// own. The first test compares such a copy with its source field by field. The second, built for
// GTK only, seeds two dialogs from one set-up and follows their print jobs through jobOf while one
// dialog closes.
class PrintDataCopy : public ui::testing::GuiTest { };

TEST_F(PrintDataCopy, KeepsEveryFieldAndSharesNoToolkitState)
{
    wxPrintData setup;
    setup.SetPrinterName("Office");
    setup.SetOrientation(wxLANDSCAPE);
    setup.SetPaperId(wxPAPER_A4);
    setup.SetNoCopies(3);
    setup.SetColour(false);
    setup.SetDuplex(wxDUPLEX_VERTICAL);
    setup.SetPrintMode(wxPRINT_MODE_FILE);
    setup.SetFilename("/tmp/page.ps");
    // The control case: a plain copy points to the same native data, which gives the inequality
    // checked below its meaning.
    const wxPrintData shared = setup;
    ASSERT_EQ(shared.GetNativeData(), setup.GetNativeData()) << "the toolkit's copy shares its state";

    const wxPrintData copy = ui::unsharedPrintData(setup);
    EXPECT_NE(copy.GetNativeData(), setup.GetNativeData());
    EXPECT_EQ(copy.GetPrinterName(), "Office");
    EXPECT_EQ(copy.GetOrientation(), wxLANDSCAPE);
    EXPECT_EQ(copy.GetPaperId(), wxPAPER_A4);
    EXPECT_EQ(copy.GetNoCopies(), 3);
    EXPECT_FALSE(copy.GetColour());
    EXPECT_EQ(copy.GetDuplex(), wxDUPLEX_VERTICAL);
    EXPECT_EQ(copy.GetPrintMode(), wxPRINT_MODE_FILE);
    EXPECT_EQ(copy.GetFilename(), "/tmp/page.ps");
}

#ifdef __WXGTK__
// The downcast holds only under GTK, where the native data is a wxGtkPrintNativeData. The pointer
// is borrowed and not released here.
GtkPrintOperation* jobOf(wxPrintDialog& dialog)
{
    return static_cast<wxGtkPrintNativeData*>(dialog.GetPrintDialogData().GetPrintData().GetNativeData())
        ->GetPrintJob();
}

// Seeded from copies of one set-up, the first dialog to close ended the job of the other, which
// then released a job that was gone.
TEST_F(PrintDataCopy, TwoDialogsFromOneSetupKeepAJobEach)
{
    wxPrintData setup;
    setup.SetPrinterName("Office");
    wxPrintDialogData firstData(ui::unsharedPrintData(setup));
    wxPrintDialogData secondData(ui::unsharedPrintData(setup));
    auto first = std::make_unique<wxPrintDialog>(nullptr, &firstData);
    auto second = std::make_unique<wxPrintDialog>(nullptr, &secondData);
    // Noted before the first dialog closes, so that the last check can tell whether closing it
    // changed the second dialog's job.
    GtkPrintOperation* secondJob = jobOf(*second);
    ASSERT_NE(jobOf(*first), nullptr);
    ASSERT_NE(secondJob, nullptr);
    EXPECT_NE(jobOf(*first), secondJob);
    // Destroys the first dialog while the second still lives, the order in which a shared job
    // would be lost.
    first.reset();
    EXPECT_EQ(jobOf(*second), secondJob);
}
#endif

} // namespace
