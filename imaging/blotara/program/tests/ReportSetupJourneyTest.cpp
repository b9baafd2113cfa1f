// ReportSetupJourneyTest.cpp -- the Volume Report Setup of the Preferences popup, answered with a
// gel and a graph of it open: Yes carries the new switches into the graph window's own record as
// well as the image's, No leaves both windows as they were.
#include "BlotaraJourney.h"

#include <shellwx/CBlotaraImageView.h>

#include <graphswx/CBlotaraGraphMDI.h>
#include <quant/CVolumeReportOptions.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <settings/CPreferences.h>

#include <wx/checkbox.h>

namespace {

using M = CBlotaraImageMDI;

class BlotaraReportSetup : public BlotaraJourney {
protected:
    /// Chooses Preferences > Volume Report Setup of the image menu, flips the Median box with a
    /// click and presses OK; the propagation question gets `answer`.
    void flipMedian(int answer)
    {
        answers = {answer};
        messages.clear();
        bool chosen = false;
        ASSERT_TRUE(whileModal<CVolumeReportSetupDlg>(
            [&] { chosen = chooseFromMenu(M::ID_PREF_VOLUME_REPORT_SETUP); },
            [&](CVolumeReportSetupDlg* dialog) {
                wxWindow* median = dialog->GetDlgItem(1021);
                ASSERT_NE(median, nullptr);
                click(median, {6, median->GetSize().y / 2});
                pump();
                wxWindow* ok = dialog->GetDlgItem(IDOK);
                ASSERT_NE(ok, nullptr);
                click(ok, {ok->GetSize().x / 2, ok->GetSize().y / 2});
                pump();
            }));
        EXPECT_TRUE(chosen) << "the item is enabled";
    }

    static bool median(const CPreferences* record)
    {
        return record != nullptr && record->volumeOptions().on(CVolumeReportOptions::Median);
    }
};

} // namespace

TEST_F(BlotaraReportSetup, ThePreferencesSetupReachesTheGraphWindows)
{
    CBlotaraImageMDI* frame = startOn(copyGel());
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();

    // A line across the gel and a graph of it, each from the menu.
    ASSERT_TRUE(chooseFromMenu(M::ID_LINE));
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    drag(canvas, at(canvas, 20, 60), at(canvas, 300, 60));
    pump();
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
    ASSERT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
    ASSERT_TRUE(chooseFromMenu(M::ID_CREATE_GRAPH));
    auto* graph = dynamic_cast<CBlotaraGraphMDI*>(main->GetActiveChild());
    ASSERT_NE(graph, nullptr) << "the graph opened";
    ASSERT_NE(graph->OwnPreferences(), nullptr);
    EXPECT_TRUE(median(graph->OwnPreferences())) << "every switch on at first";

    // The image window again, whose menu holds the preferences.
    main->MDIActivate(frame);
    pump();

    flipMedian(IDYES);
    EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
    EXPECT_FALSE(median(graph->OwnPreferences())) << "the graph window's record took the change";
    EXPECT_FALSE(median(frame->m_pPreferences.get())) << "the image window's record took the change";
    EXPECT_FALSE(median(main->GetPreferences()));

    // No: the program's preferences take the change, the open windows keep theirs.
    flipMedian(IDNO);
    EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
    EXPECT_TRUE(median(main->GetPreferences()));
    EXPECT_FALSE(median(graph->OwnPreferences()));
    EXPECT_FALSE(median(frame->m_pPreferences.get()));
}
