// AreaReportPaneTest.cpp -- the Area Report pane in the program: the profiles with peaks, the
// enabling of its three controls, the entry that stands for two profiles of one name, and Report
// to the spreadsheet window.
#include "GraphWindowFixture.h"

#include "../../../graphs/tests/HistogramFixture.h"

#include <graphswx/CAreaReportPane.h>
#include <plotkit/LineData.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <os/Profile.h>
#include <reportswx/CAreaReportSetupDlg.h>
#include <reports/CExcelDoc.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reports/WorkbookOpener.h>
#include <ui/Message.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <filesystem>

namespace graphtest {
namespace {

namespace fs = std::filesystem;

/// The Area Report Setup as a user who switches to "Distance" and presses OK.
class DistanceUnits : public wxExpectModalBase<CAreaReportSetupDlg, DistanceUnits> {
public:
    // The pointer is kept and written only when the dialog comes up, so the int behind it must
    // outlive this expectation. A caller that starts it at -1 can tell that the hook ran.
    explicit DistanceUnits(int* mode) : m_mode(mode) { }

protected:
    int OnInvoked(CAreaReportSetupDlg* dialog) const override
    {
        *m_mode = dialog->m_mode;
        // Setting the button from code sends no click event, so the choice takes effect only
        // through the dialog's own OK handling below.
        if (auto* distance = dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(1049)))
            distance->SetValue(true);
        // The modal hook answers in place of the modal loop, so nobody presses OK; the handler is
        // run by hand and wxID_OK becomes the result of ShowModal.
        dialog->OnOK();
        return wxID_OK;
    }

private:
    int* m_mode;
};

// Fixture that writes a graph file, opens it in the program and drives the pane through its
// handlers; startOn has to come before showPane, which needs an active graph view.
class AreaReport : public AreaReportingTest {
protected:
    void SetUp() override
    {
        AreaReportingTest::SetUp();
        // The command in showPane can give a CAreaReportPane only once this class is registered,
        // so it is set before a test opens a window.
        blotara::graphPaneClasses().areaReport = RUNTIME_CLASS(CAreaReportPane);
    }

    /// A graph window of profiles named as given; those marked integrated have a peak.
    void startOn(std::vector<std::pair<const char*, bool>> profiles)
    {
        const std::string path = (root / "report.gph").string();
        {
            // The document lives in its own block, so it is gone before the same file is opened in
            // the program.
            CBlotaraGraphDoc doc;
            doc.OnNewDocument();
            // Each profile gets its band 20 further on: three profiles have centres 30, 50 and 70,
            // so even profiles of one name differ in their data.
            double centre = 30;
            for (const auto& [name, integrated] : profiles) {
                CImageLineData* line = profile(name, centre);
                centre += 20;
                if (integrated) {
                    CSlopeInteg params = line->GetSlopeInteg();
                    // Integration comes before Add and DoSave, so the peaks are part of the saved
                    // document and the window opens with them.
                    line->bIntegrate(params);
                }
                doc.Add(line);
            }
            ASSERT_EQ(doc.DoSave(path.c_str()), 1);
        }
        startReporting(path);
    }
    // Sends the menu command straight to the active view, then lets pending events run. The result
    // is null if the inspector's current pane is of another class, which the tests check first.
    CAreaReportPane* showPane()
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(CBlotaraGraphView::ID_AREA_REPORT));
        activeView()->ProcessWindowEvent(event);
        pump();
        return dynamic_cast<CAreaReportPane*>(inspector()->m_pCurrentPane);
    }
    static bool enabled(CAreaReportPane* pane, int id) { return pane->GetDlgItem(id)->IsEnabled(); }
    static void tick(CAreaReportPane* pane, int id, bool on)
    {
        // SetValue raises no event in wxWidgets, so the pane's switch handler is called
        // explicitly; without it the state of Report would not follow the box.
        dynamic_cast<wxCheckBox*>(pane->GetDlgItem(id))->SetValue(on);
        pane->OnReportSwitch();
    }
    // Counts the open documents of the spreadsheet template, which shows whether a press of Report
    // made a new one.
    int reportCount() const { return static_cast<int>(documents->GetTemplate().GetDocuments().size()); }
};

TEST_F(AreaReport, ListsTheProfilesWithPeaksAndReportsTheChosenOnes)
{
    // The middle profile has no peak, so list and document positions part: list entry 1 is "lane
    // 3", at document index 2.
    startOn({{"lane 1", true}, {"lane 2", false}, {"lane 3", true}});
    CAreaReportPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    wxListBox* list = pane->GraphList();
    ASSERT_NE(list, nullptr);
    // Only the integrated profiles, every one selected; Display on, Print off.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "lane 1");
    EXPECT_EQ(list->GetString(1), "lane 3");
    EXPECT_TRUE(list->IsSelected(0) && list->IsSelected(1));
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(pane->GetDlgItem(CAreaReportPane::IDC_DISPLAY))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(pane->GetDlgItem(CAreaReportPane::IDC_PRINT))->GetValue());
    for (int id : {CAreaReportPane::IDC_REPORT, CAreaReportPane::IDC_DISPLAY, CAreaReportPane::IDC_PRINT})
        EXPECT_TRUE(enabled(pane, id)) << id;
    expectLegible(pane);
    // The picture is taken before any switch or selection is changed, so the reference shows the
    // pane as it opens.
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/area-report-pane.png");

    // Both switches off disable Report; either one enables it again.
    tick(pane, CAreaReportPane::IDC_DISPLAY, false);
    EXPECT_FALSE(enabled(pane, CAreaReportPane::IDC_REPORT));
    tick(pane, CAreaReportPane::IDC_PRINT, true);
    EXPECT_TRUE(enabled(pane, CAreaReportPane::IDC_REPORT));
    tick(pane, CAreaReportPane::IDC_PRINT, false);
    // A selection change enables Report whatever the switches say; Report then makes nothing.
    list->Deselect(0);
    // Deselect from code sends no selection event either, so the handler is run by hand.
    pane->OnSelchangeGraphList();
    EXPECT_TRUE(enabled(pane, CAreaReportPane::IDC_REPORT));
    pane->OnReport();
    pump();
    // Display and Print are both off at this point, so an enabled Report still opens no document.
    EXPECT_EQ(reportCount(), 0);

    // Display reports the one chosen profile, not integrated again, and leaves no file behind.
    auto* third = dynamic_cast<CLineData*>(graphDoc->GetAt(2));
    // The count is taken before the report; an equal count afterwards shows that reporting added
    // no peaks to the profile.
    const int peaksBefore = third->GetPeaks().GetSize();
    tick(pane, CAreaReportPane::IDC_DISPLAY, true);
    ASSERT_EQ(pane->SelectedSeries().size(), 1u);
    // Entry 0 was deselected above, leaving "lane 3"; the pointer comparison proves that the pane
    // hands out the document's own profile and not a copy.
    EXPECT_EQ(pane->SelectedSeries().front(), graphDoc->GetAt(2));
    pane->OnReport();
    pump();
    ASSERT_EQ(reportCount(), 1);
    EXPECT_EQ(documents->GetTemplate().GetDocuments().back()->GetTitle(), "Area Report");
    EXPECT_EQ(third->GetPeaks().GetSize(), peaksBefore);
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    EXPECT_TRUE(messages.empty());

    // No entry selected: the three controls are off and Report does nothing.
    list->Deselect(1);
    pane->OnSelchangeGraphList();
    for (int id : {CAreaReportPane::IDC_REPORT, CAreaReportPane::IDC_DISPLAY, CAreaReportPane::IDC_PRINT})
        EXPECT_FALSE(enabled(pane, id)) << id;
    pane->OnReport();
    pump();
    // The count stays at the one report made earlier in this test.
    EXPECT_EQ(reportCount(), 1);
}

TEST_F(AreaReport, WithoutPeaksTheListAndItsControlsAreOff)
{
    startOn({{"lane 1", false}, {"lane 2", false}});
    CAreaReportPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GraphList()->GetCount(), 0u);
    EXPECT_FALSE(pane->GraphList()->IsEnabled());
    for (int id : {CAreaReportPane::IDC_REPORT, CAreaReportPane::IDC_DISPLAY, CAreaReportPane::IDC_PRINT})
        EXPECT_FALSE(enabled(pane, id)) << id;
    // Integrating one profile shows it at the document's next update.
    auto* line = dynamic_cast<CLineData*>(graphDoc->GetAt(1));
    CSlopeInteg params = line->GetSlopeInteg();
    line->bIntegrate(params);
    // bIntegrate changes only the profile's data; the pane rebuilds its list when the document
    // notifies its views. The null sender means that no view is left out.
    graphDoc->UpdateAllViews(nullptr, 3);
    ASSERT_EQ(pane->GraphList()->GetCount(), 1u);
    EXPECT_EQ(pane->GraphList()->GetString(0), "lane 2");
    // The test selects nothing itself, so the rebuilt list must bring the controls back on its
    // own.
    EXPECT_TRUE(enabled(pane, CAreaReportPane::IDC_REPORT));
}

TEST_F(AreaReport, TwoProfilesOfOneNameBothReportTheFirst)
{
    startOn({{"lane", true}, {"lane", true}});
    CAreaReportPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GraphList()->GetCount(), 2u);
    // No selection is made here because every entry starts out selected, so both list entries are
    // resolved to profiles.
    const std::vector<const CImageLineData*> series = pane->SelectedSeries();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0], graphDoc->GetAt(0));
    // The second entry also yields the profile at index 0, so the one at index 1 is not in the
    // series at all.
    EXPECT_EQ(series[1], graphDoc->GetAt(0));
}

TEST_F(AreaReport, SetupFromTheGraphViewChangesThisGraphAndTheDefaultsReachGraphsAndHistograms)
{
    ::WritePrivateProfileString(kPrefAreaSection, nullptr, nullptr, CMainFrame::kProfile);
    // The section was deleted first, since a null key removes it whole; a value found there later
    // must have been written by this test.
    startOn({{"lane 1", true}});
    CBlotaraGraphMDI* graph = activeFrame();
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->m_pPreferences, nullptr);
    // This record is static and shared by all graphs, so it is put to 0 to make the later 1
    // attributable to the command.
    CImageLineData::m_GraphParam.positionUnits = 0;

    // The graph view's command: this window's options and the program-wide record, no profile.
    int mode = -1;
    // The macro fails the test if the command opens no such dialog, and the expectation changes
    // the units while it is up.
    wxTEST_DIALOG(ui::sendCommand(activeView(), ui::wxIdOf(CBlotaraGraphView::ID_AREA_REPORT_SETUP)),
                  DistanceUnits(&mode));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(graph->m_pPreferences->areaOptions().get(CAreaReportOptions::Units), 1);
    // The program's own preferences keep 0: the graph view's command reaches this window's options
    // but not the defaults.
    EXPECT_EQ(main()->GetPreferences()->areaOptions().get(CAreaReportOptions::Units), 0);
    EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, 1);
    // "none" is the fallback for an absent key, so getting it back shows that nothing was stored.
    EXPECT_EQ(os::readProfileString(kPrefAreaSection, "AREA_RPT_UNITS", "none", CMainFrame::kProfile),
              "none");
    EXPECT_TRUE(messages.empty());

    // With a histogram window open too, the preferences' command asks, and on Yes both windows
    // take the defaults.
    const std::string bins = (root / "bins.hst").string();
    {
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        // release gives up the unique_ptr's ownership, leaving the object to the document.
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}, {3, 2}}).release());
        ASSERT_EQ(doc.DoSave(bins.c_str()), 1);
    }
    open(bins);
    CBlotaraGraphMDI* histogram = activeFrame();
    ASSERT_TRUE(dynamic_cast<CBlotaraHistogramMDI*>(histogram) != nullptr);
    ASSERT_NE(histogram->m_pPreferences, nullptr);
    // The new window starts from the program's defaults, still 0, and not from the 1 set in the
    // graph window.
    EXPECT_EQ(histogram->m_pPreferences->areaOptions().get(CAreaReportOptions::Units), 0);
    // Undoes the first half's change to the graph window, so that a 1 found there afterwards comes
    // from the propagation.
    graph->m_pPreferences->Assign(CPreferences());
    CImageLineData::m_GraphParam.positionUnits = 0;
    // The reply is queued before the command, because the question is asked while the command is
    // still running.
    answers = {IDYES};
    wxTEST_DIALOG(ui::sendCommand(main(), ui::wxIdOf(4825)), DistanceUnits(&mode));
    // The units were 0 again, yet the mode is 1: it differs with the command that opened the
    // dialog, not with the unit chosen.
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
    EXPECT_EQ(graph->m_pPreferences->areaOptions().get(CAreaReportOptions::Units), 1);
    EXPECT_EQ(histogram->m_pPreferences->areaOptions().get(CAreaReportOptions::Units), 1);
    EXPECT_EQ(main()->GetPreferences()->areaOptions().get(CAreaReportOptions::Units), 1);
    // Unlike the graph view's command, this one stores the options in the profile.
    EXPECT_EQ(os::readProfileString(kPrefAreaSection, "AREA_RPT_PRINT_FORMAT", "none", CMainFrame::kProfile),
              "1");
    EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, 1);
    ::WritePrivateProfileString(kPrefAreaSection, nullptr, nullptr, CMainFrame::kProfile);
    // The static record and the profile section both outlast the test, so they are reset for the
    // tests that follow.
    CImageLineData::m_GraphParam = CGrParam();
}

} // namespace
} // namespace graphtest
