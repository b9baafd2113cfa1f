// VolumePanesTest.cpp -- the Volume Review and Volume Report panes over a manager on a ramp image:
// the statistics of the selected object, the reportable list kept in step with the manager's
// selection, Report's state, and a report printed to a file read back by ghostscript.
#include "quantwx/InspVolumeReport.h"
#include "quantwx/InspVolumeReview.h"

#include "../../tests/RampManager.h"

#include <display/SharedPrinterSetup.h>
#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <drawobj/ObjectView.h>
#include <os/Numbers.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/VolumeReport.h>
#include <quant/VolumeReview.h>
#include <reportswx/VolumeReportPrint.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/testing.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace volumereview;

using quanttest::ramp;
using quanttest::rampSum;
using quanttest::rect;
using Manager = quanttest::RampManager;

// Labels come back in list order, so a comparison also checks the order of the entries.
std::vector<std::string> entries(const wxListBox& list, bool selectedOnly = false)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (!selectedOnly || list.IsSelected(static_cast<int>(i)))
            out.push_back(list.GetString(i).utf8_string());
    return out;
}

// Collects what the command writes to standard output until the pipe ends. If the pipe cannot be
// opened the result is empty, which makes the caller's searches fail instead of passing unnoticed.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

/// Answers the report's print dialog as a user who prints to `path` (or cancels).
class PrintToFile : public wxExpectModalBase<wxPrintDialogBase, PrintToFile> {
public:
    PrintToFile(std::string path, int answer = wxID_OK) : m_path(std::move(path)), m_answer(answer) { }

protected:
    // The dialog's print data is changed in place through the reference, and the returned code
    // stands for the button the user pressed. File mode sends the pages to the named file instead
    // of a printer.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPrinterName("Printer V");
        data.SetPaperId(wxPAPER_A4);
        data.SetFilename(wxString::FromUTF8(m_path));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return m_answer;
    }

private:
    std::string m_path;
    int m_answer;
};

// Tests add their objects, open one pane over the manager, then change the selection and call
// OnUpdate themselves so that the pane catches up. The frame is kept here because TearDown has to
// destroy it.
class VolumePanes : public ui::testing::GuiTest {
protected:
    template <class Pane>
    Pane* open(const char* title)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(460, 420));
        auto* pane = new Pane;
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // pointer cannot do.
        EXPECT_TRUE(pane->Create(frame, 1, CRect(0, 0, 440, 380)));
        const ui::DialogTemplate& form = Pane::Template();
        // The form's size is in dialog units, which depend on the font, so it can be converted
        // only once the pane exists. The size passed to Create is provisional; frame and pane both
        // take the converted one.
        const wxSize size = pane->ConvertDialogToPixels(wxSize(form.cx, form.cy));
        frame->SetClientSize(size);
        pane->SetSize(size);
        manager.AddView(pane);
        frame->Show();
        pane->OnInitialUpdate();
        pump();
        return pane;
    }
    void TearDown() override
    {
        // The pump carries out the delayed deletion of the frame while the manager still exists.
        // The hooks are cleared afterwards because some tests install lambdas that refer to their
        // own locals.
        if (frame)
            frame->Destroy();
        pump();
        setVolumeReportPrinter({});
        setVolumeReportDisplay({});
        reports::setVolumeReportSource({});
        blotara::ResetSharedPrinterSetup();
        GuiTest::TearDown();
    }

    /// The program's printer: the report print dialog, then the printed report.
    static void installProgramsPrinter()
    {
        setVolumeReportPrinter(
            [](VBlobList& results, MDrawObjectMgr&) { return reports::printVolumeReport(results); });
    }

    Manager manager;
    wxFrame* frame = nullptr;
};

TEST_F(VolumePanes, ReviewShowsTheFirstSelectedObjectsStatistics)
{
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(std::make_unique<MLine>(CPoint(20, 20), CPoint(60, 40)), "L");
    // A rectangle would normally have statistics, so this one shows that being hidden is enough to
    // leave the fields blank.
    manager.add(rect(40, 40, 60, 50), "Hidden")->setVisible(0);
    auto* pane = open<InspVolumeReview>("Volume Review");

    manager.select({"A", "L"});
    pane->OnUpdate(nullptr, 0, nullptr);
    // The key pads a short name to four characters, so "A" gets three spaces in front while a
    // longer name such as "Spot10" gets none.
    EXPECT_EQ(pane->fieldText(ObjectName), "RECT-   A");
    EXPECT_EQ(pane->fieldText(Volume), os::format("%-16.2lf", rampSum(5, 6, 14, 11)));
    // The right and bottom edges are not counted: 14 - 5 = 9 wide and 11 - 6 = 5 high give 45
    // pixels. The maximum is therefore at (13, 10), the last pixel inside.
    EXPECT_EQ(pane->fieldText(Area), "45");
    EXPECT_EQ(pane->fieldText(Background), "0.000      (None)");
    EXPECT_EQ(pane->fieldText(WidthHeight), "(    9, 5    )");
    EXPECT_EQ(pane->fieldText(MaxValue), os::format("%-8.2lf (%5d, %-5d)", double(ramp(13, 10)), 13, 10));
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/volume_review.png");

    // A line, and a hidden rectangle, show their key and nothing else.
    for (const char* name : {"L", "Hidden"}) {
        SCOPED_TRACE(name);
        manager.select({name});
        pane->OnUpdate(nullptr, 0, nullptr);
        EXPECT_EQ(pane->fieldText(ObjectName), MDrawObject::makeObjectKey(manager.getObjectByName(name)));
        // Going through the pane's own list of fields covers each one in it, apart from the name,
        // which must still show the key.
        for (Field f : clearOrder()) {
            if (f != ObjectName) {
                EXPECT_EQ(pane->fieldText(f), "") << f;
            }
        }
    }
    manager.select({});
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(pane->currentObject(), nullptr);
    EXPECT_EQ(pane->fieldText(ObjectName), "");

    // An object that left the manager while the pane was hidden is not reached when it shows.
    manager.select({"A"});
    pane->OnUpdate(nullptr, 0, nullptr);
    pane->Show(false);
    // Queues a Yes in advance for any question the deletion asks, so that the test does not wait
    // on a message box.
    answers = {IDYES};
    manager.deleteObjectsByName({"A"});
    ASSERT_EQ(manager.getObjectByName("A"), nullptr);
    pane->Show(true);
    pump();
    // The pane showed A when it was hidden. A pointer kept from then would now refer to a deleted
    // object, so it has to be null after the pane reappears.
    EXPECT_EQ(pane->currentObject(), nullptr);
    EXPECT_EQ(pane->fieldText(Volume), "");
    manager.select({"L"});
    pane->OnUpdate(nullptr, 0, nullptr);
    // Closing hides the pane and drops its object but does not destroy it, which is why the
    // pointer can still be used below.
    pane->Close(); // the Inspector's close request
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(pane->currentObject(), nullptr);
}

TEST_F(VolumePanes, ReportListsWhatCanBeReportedAndFollowsTheSelection)
{
    manager.add(std::make_unique<MLine>(CPoint(20, 20), CPoint(60, 40)), "L");
    manager.add(rect(5, 6, 14, 11), "Spot10");
    manager.add(std::make_unique<MText>("note", CPoint(3, 3)), "T");
    // Two groups tell the cases apart: one of lines only, which the list leaves out, and one
    // holding an ellipse, which it includes.
    MGroup::Members lines;
    lines.push_back(std::make_unique<MLine>(CPoint(0, 60), CPoint(30, 60)));
    lines.push_back(std::make_unique<MLine>(CPoint(0, 70), CPoint(30, 70)));
    manager.add(std::make_unique<MGroup>(std::move(lines)), "Lines");
    MGroup::Members ellipse;
    ellipse.push_back(std::make_unique<MEllipse>(CPoint(100, 100), CPoint(130, 120)));
    manager.add(std::make_unique<MGroup>(std::move(ellipse)), "Round");
    manager.add(rect(60, 6, 80, 30), "Spot1");
    auto* pane = open<InspVolumeReport>("Volume Report");
    wxListBox* list = pane->Objects();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(pane->DisplayBox()->GetValue()) << "Display starts ticked";

    manager.select({"Spot1"});
    pane->OnUpdate(nullptr, 0, nullptr);
    const std::string round = MDrawObject::makeObjectKey(manager.getObjectByName("Round"));
    // Entries keep the order in which the objects were added; sorting by name would put Spot1
    // ahead of Spot10. The line, the text and the group of lines are absent.
    EXPECT_EQ(entries(*list), (std::vector<std::string>{"RECT-Spot10", round, "RECT-Spot1"}));
    // Spot1 is also the beginning of Spot10, so a match on part of the name would wrongly select
    // both.
    EXPECT_EQ(entries(*list, true), (std::vector<std::string>{"RECT-Spot1"}));
    wxWindow* report = pane->GetDlgItem(InspVolumeReport::IDC_REPORT);
    EXPECT_TRUE(report->IsEnabled());
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/volume_report.png");

    // The list's selection becomes the manager's.
    list->DeselectAll();
    // Entries 0 and 1 are Spot10 and Round. Selecting them from code sends no event, so the
    // handler is called by hand to pass the choice to the manager.
    list->SetSelection(0);
    list->SetSelection(1);
    pane->OnListSelChange();
    MDrawObjectMgr::Selection selected = manager.getSelectedObjects();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->getName(), "Spot10");
    EXPECT_EQ(selected[1]->getName(), "Round");

    // Neither box ticked: Report stays disabled, whatever is selected.
    pane->DisplayBox()->SetValue(false);
    pane->OnDisplayCheck();
    EXPECT_FALSE(report->IsEnabled());
    // A selection change works out the button's state again, and two entries are still selected.
    // The button must stay off because the boxes count as well.
    pane->OnListSelChange();
    EXPECT_FALSE(report->IsEnabled());
    pane->PrintBox()->SetValue(true);
    pane->OnPrintCheck();
    EXPECT_TRUE(report->IsEnabled());
}

TEST_F(VolumePanes, ReportHandsTheChosenResultsOnAndACancelledPrinterShowsNothing)
{
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(rect(60, 6, 80, 30), "B");
    auto* pane = open<InspVolumeReport>("Volume Report");
    // The names are given in reverse on purpose: the report has to follow the list, A before B.
    manager.select({"B", "A"});
    pane->OnUpdate(nullptr, 0, nullptr);

    std::vector<std::string> shown;
    setVolumeReportDisplay([&](VBlobList& results) {
        for (const VBlob* blob : results.blobs())
            shown.push_back(blob->name + os::format(" %.0f", blob->volume));
    });
    installProgramsPrinter();
    pane->PrintBox()->SetValue(true);
    // Display is still ticked from the start, so both outputs are requested and only the cancelled
    // print dialog can account for the empty result.
    wxTEST_DIALOG(pane->AutoReport(), PrintToFile("", wxID_CANCEL));
    EXPECT_TRUE(shown.empty()) << "a cancelled print dialog shows nothing, even with Display ticked";

    // With Print unticked no print dialog is expected, so the call runs without wxTEST_DIALOG and
    // goes straight to the display.
    pane->PrintBox()->SetValue(false);
    pane->AutoReport();
    EXPECT_EQ(shown, (std::vector<std::string>{os::format("RECT-   A %.0f", rampSum(5, 6, 14, 11)),
                                               os::format("RECT-   B %.0f", rampSum(60, 6, 80, 30))}))
        << "in list order";
}

TEST_F(VolumePanes, APrintedReportCarriesTheHeaderTheTableAndTheNames)
{
    const fs::path folder = fs::temp_directory_path() / ("volume-report-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id could hold an old report.ps, which
    // would satisfy the check that the file exists.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "report.ps").string();
    // The report options are shared by the whole program, so they are kept here and put back at
    // the end of the test.
    const CVolumeReportOptions saved = GetVolumeReportOptions();
    CVolumeReportOptions resultsOnly;
    resultsOnly.set(CVolumeReportOptions::ResultsOnly, 1);
    SetVolumeReportOptions(resultsOnly);
    int imagePages = 0;
    reports::setVolumeReportSource([&] {
        reports::VolumeReportSource source;
        // Counts the image pages the report asks for. With only the results requested, the count
        // has to stay at 0.
        source.printImagePage = [&] { ++imagePages; };
        return source;
    });
    for (const char* name : {"Band1", "Band2", "Band3"})
        manager.add(rect(10 + 40 * (name[4] - '1'), 20, 40 + 40 * (name[4] - '1'), 60), name);
    installProgramsPrinter();
    int made = 0;
    // The assignment sits inside the macro because wxTEST_DIALOG runs a statement and does not
    // hand back its value.
    wxTEST_DIALOG(made = RunVolumeReport(&manager, {"Band1", "Band2", "Band3"}, 0, 1), PrintToFile(path));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(imagePages, 0) << "results only";
    ASSERT_TRUE(fs::exists(path));
    const std::string text = run("ps2ascii '" + path + "'");
    // Each search starts where the last match began, so the texts must appear in this order. A
    // missing one leaves the position alone, and the rest are still looked for.
    std::size_t at = 0;
    for (const char* expected :
         {"Volume Quantitation Report", "Analysis Results", "Band1", "Band2", "Band3"}) {
        const std::size_t found = text.find(expected, at);
        EXPECT_NE(found, std::string::npos) << expected << " in\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    SetVolumeReportOptions(saved);
    fs::remove_all(folder);
}

} // namespace
