// GraphViewTest.cpp -- the graph windows in the program: a graph file opens from the command line
// in a frame with one pane per profile, the delete question, the read-only mark, the pane the
// Delete key belongs to, the mode items, the Inspector across frames, the context menus and the
// printed page read back through poppler.
#include "GraphWindowFixture.h"

#include "../../../graphs/tests/HistogramFixture.h"

#include <chromewx/MenuTable.h>
#include <display/SharedPrinterSetup.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphswx/CBlotaraGraphView.h>
#include <plotkit/CoordView.h>
#include <plotkit/LineData.h>
#include <plotkit/PointDragReport.h>
#include <shell/CBlotaraImageDoc.h>
#include <shellwx/CDeleteDlg.h>

#include <ui/Commands.h>
#include <ui/DocTemplate.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <testkit/ToolRunner.h>

#include <wx/cmndata.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace graphtest {
namespace {
// Forms for the four small panes this test registers in place of the real ones. Their different
// titles tell the panes apart on screen, and each constructor below hands its own form to
// FollowingPane.
const ui::DialogTemplate kInfoForm = paneForm(1002, "Graph information");
const ui::DialogTemplate kReviewForm = paneForm(1001, "Peaks of the graph");
const ui::DialogTemplate kLineForm = paneForm(1004, "Line of the graph");
const ui::DialogTemplate kSlopeForm = paneForm(1000, "Peaks to find");
} // namespace

// The macro gives each pane a runtime class and lets it be created from that class alone. The
// tests compare RUNTIME_CLASS values, and creation by class is why the constructors take no
// arguments.
IMPLEMENT_DYNCREATE(InfoPane, InspectorPane)
IMPLEMENT_DYNCREATE(ReviewPane, InspectorPane)
IMPLEMENT_DYNCREATE(LinePane, InspectorPane)
IMPLEMENT_DYNCREATE(SlopePane, InspectorPane)
InfoPane::InfoPane() : FollowingPane(kInfoForm) { }
ReviewPane::ReviewPane() : FollowingPane(kReviewForm) { }
LinePane::LinePane() : FollowingPane(kLineForm) { }
SlopePane::SlopePane() : FollowingPane(kSlopeForm) { }

namespace {

// The state a menu item would have if the menu were opened now, as answered by the view.
struct UpdateState {
    bool enabled;
    bool checked;
};

// Asks the view about a command by sending it an update event, without opening a menu. An item
// whose enabled state no handler sets counts as enabled, as the toolkit treats it, while it counts
// as checked only if a handler checked it. With no handler at all the answer is {true, false}.
UpdateState updateOf(CView* view, int command)
{
    wxUpdateUIEvent event(ui::wxIdOf(command));
    event.SetEventObject(view);
    view->ProcessWindowEvent(event);
    return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
}

// Sets the selection of the view's panes: pane i is selected when `selected[i]`.
void selectPanes(C2DDataView* view, std::vector<bool> selected)
{
    // The vector is indexed without a bounds check, so it must hold at least as many entries as
    // the view has panes.
    const C2DGraphViewList panes = view->GetSubviews();
    for (int i = 0; i < panes.GetSize(); ++i)
        panes.GetAt(i)->bSetSelection(selected[static_cast<std::size_t>(i)]);
}

// Delivers a menu command straight to the view and returns when it has been handled. It goes
// around the menu, so a command also arrives when its item would be disabled; tests of the enabled
// state use updateOf() instead.
void command(CView* view, int id)
{
    wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(id));
    view->ProcessWindowEvent(event);
}

class GraphWindow : public GraphWindowTest { };

} // namespace

// Goes through the start-up by hand instead of calling start(), so that the result of
// InitInstance() and the missing splash can be checked on the way.
TEST_F(GraphWindow, OpensFromTheCommandLineWithOnePanePerProfile)
{
    const std::string path = graphFile("two.gph", {40, 75}, true);
    app = std::make_unique<CBlotaraApp>();
    // The window classes must be registered before InitInstance(), which already opens the graph
    // file named on the command line. The result is kept in the fixture, so it outlives this
    // statement.
    graphWindows = blotara::registerGraphWindows(*app);
    ASSERT_TRUE(app->InitInstance(path));
    EXPECT_EQ(app->Splash(), nullptr); // a command line shows no splash
    // A fixed size keeps the captured picture comparable with the stored reference.
    main()->SetSize(1200, 760);
    pump();
    ASSERT_EQ(frameCount(), 1);
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSubviews().GetSize(), 2);
    EXPECT_EQ(view->GetDocument()->GetTitle(), "two.gph");
    // A freshly opened view is in the null mode, although its menu shows Select as checked; the
    // test of the mode items covers that side.
    EXPECT_EQ(view->m_nModeCommand, static_cast<UINT>(CBlotaraGraphView::ID_NULL_MODE));
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Opening the same file again brings its frame forward instead of a second one.
    EXPECT_EQ(app->OpenDocumentFile(path.c_str()), view->GetDocument());
    // The same document came back and the number of frames did not grow, which together show that
    // no second copy was loaded.
    EXPECT_EQ(frameCount(), 1);

    activeFrame()->SetFocus();
    pump();
    // Each profile's highest peak is the top of its plot: its number stands past the edge.
    expectLegibleBut(activeFrame(), isPeakNumberFault);
    expectMatchesReference(capture(activeFrame()), CORVEX_TEST_DATA "/two-profiles.png");
    // The whole window as the user sees it: the graph window as a tab under the bars.
    expectLegibleBut(main(), isPeakNumberFault);
    // This picture is only captured and not compared with a reference; the check on the main
    // window is the legibility test before it.
    capture(main());
}

// Takes a mixed document through the whole round: written as a graph file, opened, saved under a
// histogram name, closed, and opened again in the other kind of window, where it must look the
// same.
TEST_F(GraphWindow, ProfileAndHistogramSavedAsAHistogramFileAndReopened)
{
    const std::string path = (root / "two.gph").string();
    {
        CBlotaraGraphDoc doc;
        doc.OnNewDocument();
        doc.Add(profile("lane 1", 40));
        // The counts form a bell over the values 0 to 60 with its top at 25. The count is 80 at
        // 25, round(80 / e) = 29 at 34, and 0 at 60.
        std::vector<std::pair<double, double>> counts;
        for (int v = 0; v <= 60; ++v)
            counts.emplace_back(v, std::round(80 * std::exp(-std::pow((v - 25) / 9.0, 2))));
        doc.Add(graphstest::histogram(counts).release());
        ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    }
    app = std::make_unique<CBlotaraApp>();
    graphWindows = blotara::registerGraphWindows(*app);
    ASSERT_TRUE(app->InitInstance(path));
    main()->SetSize(1200, 760);
    pump();
    ASSERT_EQ(frameCount(), 1);
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetSubviews().GetSize(), 2);
    expectLegible(activeFrame());
    expectMatchesReference(capture(activeFrame()), CORVEX_TEST_DATA "/profile-and-histogram.png");

    // The histogram selected alone, then the document saved as a histogram file.
    click(view->GetSubviews().GetAt(1)->pGetCoordView(), wxPoint(40, 20));
    pump();
    // A plain click selects the histogram alone. The selection should not limit what is saved, as
    // the check of the file's header shows.
    EXPECT_EQ(view->iGetNumSelected(), 1);
    EXPECT_TRUE(view->GetSubviews().GetAt(1)->bIsSelected());
    const std::string saved = (root / "two.hst").string();
    // The expectation answers the file dialog with the new path while OnFileSaveAs() runs.
    wxTEST_DIALOG(view->GetGraphDoc()->OnFileSaveAs(), wxExpectModal<wxFileDialog>(saved));
    EXPECT_TRUE(messages.empty()) << messages.front();
    // After Save As the document belongs to the new file, so closing it right away must ask
    // nothing. The empty message list below confirms that the document no longer counts as
    // modified.
    EXPECT_EQ(view->GetDocument()->GetPathName(), saved);
    activeFrame()->Close();
    pump();
    EXPECT_EQ(frameCount(), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Reading the header needs an external tool. Where it is not installed only this block is
    // skipped, and the reopening below is still tested.
    if (testkit::haveTool("ncdump")) {
        std::string header;
        ASSERT_EQ(testkit::runTool("ncdump -h '" + saved + "'", &header), 0);
        // Both graphs are in the file, in their original order, although only the histogram was
        // selected when it was saved.
        EXPECT_NE(header.find("data_header0:graph_type = \"line_profile\""), std::string::npos) << header;
        EXPECT_NE(header.find("data_header1:graph_type = \"histogram\""), std::string::npos) << header;
    }

    open(saved);
    ASSERT_EQ(frameCount(), 1);
    // The saved file opens in the histogram frame and view although its first graph is a line
    // profile.
    ASSERT_NE(dynamic_cast<CBlotaraHistogramMDI*>(activeFrame()), nullptr);
    auto* histogramView = dynamic_cast<CBlotaraHistogramView*>(activeView());
    ASSERT_NE(histogramView, nullptr);
    EXPECT_EQ(histogramView->GetSubviews().GetSize(), 2);
    EXPECT_EQ(histogramView->GetDocument()->GetTitle(), "two.hst");
    expectLegible(activeFrame());
    // This is the same reference picture as before the save, so any loss in writing or reading
    // that shows on screen makes the comparison fail.
    expectMatchesReference(capture(activeFrame()), CORVEX_TEST_DATA "/profile-and-histogram.png");
}

// Two files are open and the active one tries to take the other's name. The message must appear
// and the document must keep its own path.
TEST_F(GraphWindow, SaveAsRefusesTheFileOfAnotherGraphWindow)
{
    const std::string first = graphFile("a.gph", {40});
    start(first);
    open(graphFile("b.gph", {60}));
    ASSERT_EQ(frameCount(), 2);
    // b.gph was opened last, so the active view belongs to it, while a.gph stays open in its own
    // frame.
    CBlotaraGraphDoc* doc = activeView()->GetGraphDoc();
    ASSERT_EQ(doc->GetPathName(), (root / "b.gph").string());
    wxTEST_DIALOG(doc->OnFileSaveAs(), wxExpectModal<wxFileDialog>(first));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"We do not allow you to save as to a currently open file!"}));
    EXPECT_EQ(doc->GetPathName(), (root / "b.gph").string());
}

// Answers the save dialog of an untitled histogram after noting what it offered.
class HistogramSaveDialog : public wxExpectModalBase<wxFileDialog> {
public:
    // The pointers are where the answer stores what it saw, so the variables behind them must live
    // until the dialog has been answered.
    HistogramSaveDialog(std::string path, long* style, std::string* wildcard)
        : m_path(std::move(path)), m_style(style), m_wildcard(wildcard)
    { }

protected:
    // The base class declares this method const, so the findings go out through pointers instead
    // of members.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        *m_style = dialog->GetWindowStyle();
        *m_wildcard = dialog->GetWildcard().utf8_string();
        // The path is put into the dialog before OK is returned, because the caller reads it from
        // the dialog afterwards.
        dialog->SetPath(m_path);
        return wxID_OK;
    }

private:
    std::string m_path;
    long* m_style;
    std::string* m_wildcard;
};

// Uses a document that was never attached to a frame, so only its save path is tested: which files
// it offers, which extension it adds and whether the dialog warns before replacing a file.
TEST_F(GraphWindow, UntitledHistogramSavesAsAGraphFileAskingBeforeReplacingOne)
{
    start(graphFile("lanes.gph", {40}));
    CBlotaraHistogramDoc doc;
    doc.OnNewDocument();
    doc.Add(graphstest::histogram({{1, 4}, {2, 9}, {3, 2}}).release());
    long style = 0;
    std::string wildcard;
    // The name is given without an extension. Saving must add .gph, so "counts" becomes
    // "counts.gph", even though the document is a histogram.
    const std::string chosen = (root / "counts").string();
    // The check stands inside the macro so that the result of DoFileSave() is tested while the
    // dialog expectation is in force.
    wxTEST_DIALOG(EXPECT_EQ(doc.DoFileSave(), 1), HistogramSaveDialog(chosen, &style, &wildcard));
    EXPECT_EQ(wildcard, "Graph Files (*.gph)|*.gph");
    EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(doc.GetPathName(), chosen + ".gph");
    EXPECT_TRUE(std::filesystem::exists(chosen + ".gph"));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Shows where the histogram view departs from the graph view: Reset leaves Create Frame checked
// even from Select mode, peak commands are disabled, and Delete removes the graph without a
// question.
TEST_F(GraphWindow, HistogramViewDeletesAtOnceAndResetRecordsCreateFrame)
{
    const std::string path = (root / "bins.hst").string();
    {
        // Two histograms are needed, because a view keeps its last pane and a single one could not
        // be deleted.
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}, {3, 2}}).release());
        doc.Add(graphstest::histogram({{1, 7}, {2, 1}, {3, 5}}, graphstest::gelInfo(), "RECT-R2").release());
        ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    }
    start(path);
    auto* view = dynamic_cast<CBlotaraHistogramView*>(activeView());
    ASSERT_NE(view, nullptr);
    using V = CBlotaraGraphView;
    // Reset in Select mode checks Create Frame; the panes still select on a press.
    command(view, V::ID_RESET_FRAME);
    EXPECT_TRUE(updateOf(view, V::ID_CREATE_FRAME).checked);
    EXPECT_FALSE(updateOf(view, V::ID_SELECT).checked);
    // Create Frame is checked, yet a press in a plot must still select its pane. This also selects
    // the graph that Delete removes below.
    click(view->GetSubviews().GetAt(0)->pGetCoordView(), wxPoint(40, 20));
    pump();
    EXPECT_EQ(view->iGetNumSelected(), 1);
    // No peaks and no baseline in histograms.
    EXPECT_FALSE(updateOf(view, V::ID_SPLIT_PEAKS).enabled);
    EXPECT_FALSE(updateOf(view, V::ID_AREA_REVIEW).enabled);

    // The flag is cleared first, so that finding it set at the end proves that the deletion set
    // it.
    view->GetDocument()->SetModifiedFlag(0);
    key(WXK_DELETE);
    pump();
    // No message means that no question was asked, in contrast to the graph view, where the same
    // key asks first.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(GraphWindow, ReadOnlyFilesAreMarkedInTheTitle)
{
    // The document decides what is read-only (its own tests); the view marks the title. Histogram
    // windows carry no mark.
    start("");
    // One row gives the template, which decides the kind of window, the read-only flag, and the
    // title expected once the frame is up.
    struct Case {
        CMultiDocTemplate* tpl;
        int readOnly;
        const char* title;
    };
    // Only the second row gets the mark. The third has the same flag set but goes through the
    // histogram template, so its title stays bare.
    const Case cases[] = {{app->m_pGraphTemplate, 0, "lanes.gph"},
                          {app->m_pGraphTemplate, 1, "lanes.gph (Read Only)"},
                          {app->m_pHistogramTemplate, 1, "lanes.gph"}};
    const std::string path = graphFile("lanes.gph", {40});
    for (const Case& c : cases) {
        std::unique_ptr<CBlotaraGraphDoc> doc;
        if (c.tpl == app->m_pHistogramTemplate)
            doc = std::make_unique<CBlotaraHistogramDoc>();
        else
            doc = std::make_unique<CBlotaraGraphDoc>();
        ASSERT_EQ(doc->OnOpenDocument(path.c_str()), 1);
        // The flag is set after the file is opened, so the case's value is the one in force when
        // the view is made, whatever opening decided.
        doc->m_bReadOnly = c.readOnly;
        doc->SetTitle("lanes.gph");
        // Ownership passes to the template here and doc is empty afterwards, so the rest of the
        // loop uses the returned pointer.
        CDocument* added = c.tpl->AddDocument(std::move(doc));
        CMDIChildWnd* frame = c.tpl->CreateNewFrame(added, nullptr, main());
        ASSERT_NE(frame, nullptr);
        // The title is checked after this call and not after the creation of the frame, because
        // the view's initial update belongs to showing it.
        c.tpl->InitialUpdateFrame(frame, added, TRUE);
        pump();
        EXPECT_EQ(added->GetTitle(), c.title);
        // Closing with force cannot be refused, so the next case begins without this frame.
        frame->Close(true);
        pump();
    }
}

// Plays the delete question through in order: No from a pane, No from the view itself, Yes, and
// finally Yes with one pane left. Messages are not cleared between the steps, so the counts 1, 2
// and 3 show one question for each key press.
TEST_F(GraphWindow, BackspaceAsksBeforeDeletingTheSelectedGraph)
{
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    C2DGraphView* first = view->GetSubviews().GetAt(0);
    click(first->pGetCoordView(), wxPoint(30, 20));
    pump();
    ASSERT_TRUE(first->bIsSelected());
    EXPECT_EQ(view->iGetNumSelected(), 1);
    view->GetDocument()->SetModifiedFlag(0);

    // The answer is queued before the key is sent, because the question is asked and answered
    // while the key is being handled.
    answers = {IDNO};
    key(WXK_BACK);
    pump();
    EXPECT_EQ(messages, (std::vector<std::string>{"Delete the selected graph?"}));
    EXPECT_EQ(view->GetSubviews().GetSize(), 2);
    // Together with the clearing above, this shows that answering No leaves the document
    // unmodified.
    EXPECT_FALSE(view->GetDocument()->IsModified());

    // With the keyboard on the view itself, one press asks once.
    view->SetFocus();
    pump();
    answers = {IDNO};
    key(WXK_DELETE);
    pump();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(view->GetSubviews().GetSize(), 2);

    // The click returns the keyboard to the pane and makes its graph the selected one, so the Yes
    // below deletes exactly this pane.
    click(first->pGetCoordView(), wxPoint(30, 20));
    pump();
    answers = {IDYES};
    key(WXK_BACK);
    pump();
    EXPECT_EQ(messages.size(), 3u);
    // The pane behind first is the one that was deleted, so that pointer must not be used from
    // here on.
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());

    // The last pane stays, though the answer was Yes.
    answers = {IDYES};
    command(view, CBlotaraGraphView::ID_EDIT_DELETE);
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
}

// Two kinds of state meet here. The pane class last chosen is a static member shared by all the
// views, while the shown flag and the class that guards the Delete key belong to one view, the
// guard being settled when the view is made.
TEST_F(GraphWindow, DeleteKeyBelongsToThePaneShownWhenTheViewWasMade)
{
    start(graphFile("a.gph", {40, 75}));
    CBlotaraGraphView* first = activeView();
    ASSERT_NE(first, nullptr);
    // No pane shown: Area Review owns the key.
    EXPECT_EQ(first->m_pDeleteGuardPaneClass, RUNTIME_CLASS(ReviewPane));
    EXPECT_EQ(first->m_bPaneShown, 0);

    command(first, CBlotaraGraphView::ID_GRAPH_INFO);
    pump();
    // The flag records that this view has shown a pane. It is what brings the Inspector back when
    // the view is activated again.
    EXPECT_EQ(first->m_bPaneShown, 1);
    EXPECT_EQ(CBlotaraGraphView::m_pCurrentPaneClass, RUNTIME_CLASS(InfoPane));
    EXPECT_TRUE(inspector()->IsShown());
    EXPECT_TRUE(updateOf(first, CBlotaraGraphView::ID_GRAPH_INFO).checked);
    EXPECT_FALSE(updateOf(first, CBlotaraGraphView::ID_LINE_ATTRIBUTES).checked);

    open(graphFile("b.gph", {60, 90}));
    CBlotaraGraphView* second = activeView();
    ASSERT_NE(second, first);
    // The second view was made after Graph Info had been chosen, so its guard is InfoPane, where
    // the first view, made with no pane shown, got ReviewPane.
    EXPECT_EQ(second->m_pDeleteGuardPaneClass, RUNTIME_CLASS(InfoPane));
    // The new frame's view never showed a pane: activating it hid the Inspector.
    EXPECT_FALSE(inspector()->IsShown());

    // Delete with the focus in a control of the Graph Info pane is the pane's.
    main()->MDIActivate(dynamic_cast<CMDIChildWnd*>(first->GetParent()));
    pump();
    // Returning to the first view shows the Inspector again, because that view had shown a pane
    // and the second had not.
    EXPECT_TRUE(inspector()->IsShown());
    ASSERT_NE(inspector()->m_pCurrentPane, nullptr);
    wxWindow* edit = inspector()->m_pCurrentPane->FindWindow(1001);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    pump();
    // A desktop may refuse to give the focus to the control. The checks below mean nothing without
    // it, so they run only when it is really there.
    if (wxWindow::FindFocus() == edit) {
        // The second view is asked because its guard class matches the pane that holds the focus;
        // the first view guards a different class.
        EXPECT_TRUE(second->DeleteBelongsToPane());
        // The command stays enabled while the key belongs to the pane, yet calling the handler
        // must not raise the question about deleting a graph.
        EXPECT_TRUE(updateOf(second, CBlotaraGraphView::ID_EDIT_DELETE).enabled);
        second->OnDeleteKey();
        EXPECT_TRUE(messages.empty());
    }
}

// Closes the same frame twice, first cancelled and then confirmed. The main window tracks a view
// that is closing, and that record must be empty again after either outcome.
TEST_F(GraphWindow, CancelledCloseBringsTheInspectorBack)
{
    const std::string path = graphFile("two.gph", {40, 75});
    start(path);
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    command(view, CBlotaraGraphView::ID_GRAPH_INFO);
    pump();
    ASSERT_TRUE(inspector()->IsShown());
    // Setting the flag by hand is enough to make Close() ask about saving, without editing the
    // graph.
    view->GetDocument()->SetModifiedFlag(1);

    answers = {IDCANCEL};
    activeFrame()->Close();
    pump();
    EXPECT_EQ(messages, (std::vector<std::string>{"Save Changes to the Blotara document \"" + path + "\"?"}));
    ASSERT_EQ(frameCount(), 1);
    EXPECT_TRUE(inspector()->IsShown());
    // The same pane is back after the cancel, not just the Inspector window around it.
    EXPECT_NE(dynamic_cast<InfoPane*>(inspector()->m_pCurrentPane), nullptr);
    EXPECT_EQ(main()->ClosingGraphView(), nullptr);

    // No: the frame goes without saving, and so do the panes of its document.
    answers = {IDNO};
    activeFrame()->Close();
    pump();
    EXPECT_EQ(frameCount(), 0);
    EXPECT_FALSE(inspector()->IsShown());
    EXPECT_EQ(inspector()->m_pCurrentPane, nullptr);
    // With the frame gone the main window must drop its pointers to the view, since the view no
    // longer exists.
    EXPECT_EQ(main()->ActiveGraphView(), nullptr);
    EXPECT_EQ(main()->ClosingGraphView(), nullptr);
}

// Runs one view through its modes and checks after every step that a single mode item is checked,
// then looks at the commands that depend on the selection.
TEST_F(GraphWindow, ModeItemsAndSelectBaseline)
{
    start(graphFile("peaks.gph", {40, 75}, true));
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    using V = CBlotaraGraphView;
    struct Step {
        int command; // 0: none
        int checked; // the mode item checked afterwards
        bool baseline; // Select Baseline enabled afterwards
    };
    // The rows build on one another, so their order matters. Reset Frame comes right after Create
    // Frame and must leave that mode in place, and only Select, at the start and at the end,
    // enables Select Baseline.
    const Step steps[] = {
        {0, V::ID_SELECT, true},
        {V::ID_CREATE_FRAME, V::ID_CREATE_FRAME, false},
        {V::ID_RESET_FRAME, V::ID_CREATE_FRAME, false},
        {V::ID_PREVIOUS_FRAME, V::ID_PREVIOUS_FRAME, false},
        {V::ID_SPLIT_PEAKS, V::ID_SPLIT_PEAKS, false},
        {V::ID_SELECT, V::ID_SELECT, true},
    };
    for (const Step& step : steps) {
        if (step.command != 0)
            command(view, step.command);
        // The other items are tested for being unchecked as well, so two checked modes at once
        // would fail.
        for (int mode :
             {V::ID_SELECT, V::ID_CREATE_FRAME, V::ID_PREVIOUS_FRAME, V::ID_SPLIT_PEAKS, V::ID_DEFINE_PEAKS})
            EXPECT_EQ(updateOf(view, mode).checked, mode == step.checked) << step.command << " then " << mode;
        EXPECT_EQ(updateOf(view, V::ID_SELECT_BASELINE).enabled, step.baseline) << step.command;
    }
    EXPECT_TRUE(updateOf(view, V::ID_SPLIT_PEAKS).enabled);
    EXPECT_TRUE(updateOf(view, V::ID_AREA_REVIEW).enabled);
    // With nothing selected there is nothing to print or delete.
    EXPECT_TRUE(updateOf(view, V::ID_FILE_PRINT).enabled);
    // Print was enabled just before this without any selection made by the test, so a newly opened
    // view already has something selected. Clearing both panes must disable it.
    selectPanes(view, {false, false});
    EXPECT_FALSE(updateOf(view, V::ID_FILE_PRINT).enabled);
    EXPECT_FALSE(updateOf(view, V::ID_EDIT_DELETE).enabled);
}

// The small pane records every choice passed to it, so the vector shows both what was sent and
// what was not.
TEST_F(GraphWindow, ChosenGraphReachesTheShownPane)
{
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    // Line Attributes with nothing selected passes the number of panes.
    selectPanes(view, {false, false});
    command(view, CBlotaraGraphView::ID_LINE_ATTRIBUTES);
    pump();
    auto* pane = dynamic_cast<LinePane*>(inspector()->m_pCurrentPane);
    ASSERT_NE(pane, nullptr);
    // The view has two panes with indexes 0 and 1, so 2 lies one past the last and stands for no
    // graph chosen.
    EXPECT_EQ(pane->chosen, (std::vector<int>{2}));
    // A plain press in the second pane tells the shown pane; a Shift press toggles without telling.
    click(view->GetSubviews().GetAt(1)->pGetCoordView(), wxPoint(30, 20));
    pump();
    click(view->GetSubviews().GetAt(0)->pGetCoordView(), wxPoint(30, 20), wxMOD_SHIFT);
    pump();
    // The 2 is from opening the pane and the 1 from the plain press. The Shift press added
    // nothing, though it did change the selection, as the count of two selected panes shows.
    EXPECT_EQ(pane->chosen, (std::vector<int>{2, 1}));
    EXPECT_EQ(view->iGetNumSelected(), 2);
}

// The same key is pressed in both kinds of window, and the shared class of the last chosen pane
// tells whether it had any effect.
TEST_F(GraphWindow, FTenFindsPeaksInGraphWindowsOnly)
{
    start(graphFile("peaks.gph", {40}, true));
    // The click puts the keyboard into the plot, so the key travels the way it does for a user.
    click(activeView()->GetSubviews().GetAt(0)->pGetCoordView(), wxPoint(30, 20));
    pump();
    key(WXK_F10);
    pump();
    EXPECT_EQ(CBlotaraGraphView::m_pCurrentPaneClass, RUNTIME_CLASS(SlopePane));
    EXPECT_TRUE(inspector()->IsShown());

    // A histogram window's keys have no Peak Finder: the pane last chosen stays.
    const std::string path = (root / "bins.hst").string();
    {
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}}).release());
        ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    }
    open(path);
    ASSERT_NE(dynamic_cast<CBlotaraHistogramView*>(activeView()), nullptr);
    // Choosing Graph Info first gives a known value that differs from SlopePane. Had F10 still
    // worked here, the class would have changed and the last check would fail.
    command(activeView(), CBlotaraGraphView::ID_GRAPH_INFO);
    click(activeView()->GetSubviews().GetAt(0)->pGetCoordView(), wxPoint(30, 20));
    pump();
    key(WXK_F10);
    pump();
    EXPECT_EQ(CBlotaraGraphView::m_pCurrentPaneClass, RUNTIME_CLASS(InfoPane));
}

// Goes from the menu item to the dialog and cancels it, once for each kind of window, and makes
// sure that the file is still there.
TEST_F(GraphWindow, FileDeleteOfGraphAndHistogramWindowsOpensTheDeleteDialog)
{
    const std::string histogram = (root / "bins.hst").string();
    {
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}}).release());
        ASSERT_EQ(doc.DoSave(histogram.c_str()), 1);
    }
    start(graphFile("two.gph", {40, 75}));
    // The empty string stands for the graph window that start() already opened; only the
    // histogram's path is opened inside the loop.
    for (const std::string& path : {std::string(), histogram}) {
        if (!path.empty())
            open(path);
        SCOPED_TRACE(activeView()->GetDocument()->GetTitle());
        wxMenu* file = nullptr;
        // FindItem also fills in the menu that holds the item, which lets the check below prove
        // that it sits in the first popup and not merely somewhere on the bar.
        wxMenuItem* item = main()->GetMenuBar()->FindItem(ui::wxIdOf(5811), &file);
        ASSERT_NE(item, nullptr) << "Delete is on the window's menu";
        EXPECT_EQ(item->GetItemLabel().utf8_string(), "&Delete...");
        EXPECT_EQ(file, main()->GetMenuBar()->GetMenu(0)) << "in the File popup";
        bool chosen = false;
        // The dialog blocks the first function until it is closed, so the second one runs while
        // the dialog is up and has to dismiss it. Cancel is pressed at its centre with a real
        // click, and chosen is set only after the dialog has gone.
        EXPECT_TRUE(
            whileModal<CDeleteDlg>([&] { chosen = chooseFromMenuBar(main(), 5811); },
                                   [&](CDeleteDlg* dialog) {
                                       wxWindow* cancel = dialog->GetDlgItem(CDeleteDlg::kCancel);
                                       click(cancel, {cancel->GetSize().x / 2, cancel->GetSize().y / 2});
                                       pump();
                                   }));
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(std::filesystem::exists(path.empty() ? root / "two.gph" : std::filesystem::path(path)));
    }
}

// Builds the bar from the frame's menu rows without starting the program, since the prompts are
// fixed texts of the table.
TEST_F(GraphWindow, StatusPromptsOfTheGraphMenu)
{
    using V = CBlotaraGraphView;
    const std::unique_ptr<wxMenuBar> bar = blotara::BuildMenuBar(CBlotaraGraphMDI().MenuRows());
    // The prompts are compared letter for letter with the table, including its own spelling. An
    // empty string means that the item has no prompt.
    const std::pair<int, const char*> prompts[] = {
        {V::ID_SELECT, "Set Graph in select mode"},
        {V::ID_RESET_FRAME, "Reset Frame"},
        {V::ID_AREA_REVIEW, "Review the peak statistics for each peak in a graph."},
        {V::ID_AREA_REPORT, "Generate an Area Report"},
        {V::ID_AXIS_ATTRIBUTES, "View Graph Axis Attributtes"},
        // Auto Area Report has no prompt of its own.
        {V::ID_AUTO_AREA_REPORT, ""},
    };
    for (const auto& [id, prompt] : prompts) {
        wxMenuItem* item = bar->FindItem(ui::wxIdOf(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetHelp().utf8_string(), prompt) << id;
    }
}

TEST_F(GraphWindow, ContextMenusOfGraphAndHistogramFrames)
{
    std::vector<std::string> graphItems;
    // The list holds unique pointers, which cannot be copied, hence the loop by reference.
    for (const auto& menu :
         {CBlotaraGraphMDI().CreateContextMenu(), CBlotaraHistogramMDI().CreateContextMenu()}) {
        std::string items;
        // Each menu becomes one string, with a bar after every item and a dash for a separator, so
        // a single comparison covers labels, shortcuts, order and grouping.
        for (wxMenuItem* item : menu->GetMenuItems())
            items += item->IsSeparator() ? std::string("-|") : item->GetItemLabel().utf8_string() + "|";
        graphItems.push_back(items);
    }
    EXPECT_EQ(graphItems[0],
              "Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|-|&Peak Finder...\tF10|-|Graph &Info...|"
              "&Axis Attributes...|&Line Attributes...|-|S&plit|&Merge|");
    EXPECT_EQ(graphItems[1],
              "Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|-|Histogram &Info...|&Axis Attributes...|"
              "&Line Attributes...|-|Ma&ximize|&Restore|");

    // The frame's menu reaches the view: Graph Info from the context menu shows its pane.
    start(graphFile("two.gph", {40, 75}));
    std::string shown;
    // The handler takes the place of the popup: it notes the plain labels and returns the
    // identifier of Graph Info as if the user had picked it.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                shown += item->GetItemLabelText().utf8_string() + ";";
        return ui::wxIdOf(CBlotaraGraphView::ID_GRAPH_INFO);
    });
    activeFrame()->OnContextMenu(activeFrame()->ClientToScreen(wxPoint(50, 50)));
    pump();
    // The handler refers to the local string shown, so it is removed before the test ends.
    ui::setPopupMenuHandler({});
    EXPECT_NE(shown.find("Graph Info..."), std::string::npos) << shown;
    EXPECT_EQ(CBlotaraGraphView::m_pCurrentPaneClass, RUNTIME_CLASS(InfoPane));
    EXPECT_TRUE(inspector()->IsShown());
}

namespace {

// The box of the dark pixels on a page that pdftoppm rendered as a grey map.
struct Ink {
    int width = 0, height = 0;
    // The box starts inside out, so the first dark pixel sets all four sides. If no pixel is dark,
    // right stays -1, which the print test takes to mean an empty page.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Reads the binary grey map format: a text header with width, height and maximum, one blank, then
// one byte for each pixel, row by row from the top. Anything else, or data that is too short,
// gives a default box with width and height 0.
Ink inkOf(const std::string& pgm)
{
    Ink ink;
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> ink.width >> ink.height >> maxValue;
    in.get(); // the one blank before the samples
    if (magic != "P5" || maxValue != 255 || ink.width <= 0 || ink.height <= 0)
        return {};
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    // Checked before the loop, which indexes the string directly and would otherwise run past the
    // end of a truncated picture.
    if (pgm.size() < start + static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height))
        return {};
    // Samples are compared as unsigned char, because a plain char may be signed and would make
    // light values such as 255 look negative and so dark. Values below 128 count as ink.
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y * ink.width + x)]) < 128) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

} // namespace

// Prints to PostScript, turns that into a PDF and then into pixels, and judges the layout from the
// box of the ink.
TEST_F(GraphWindow, OneGraphPrintsOnTheUpperHalfOfAPortraitPage)
{
    // The test is skipped before the program is started if either converter is not there.
    if (!testkit::haveTool("ps2pdf") || !testkit::haveTool("pdftoppm"))
        GTEST_SKIP() << "ps2pdf or pdftoppm is not installed";
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    wxPrintData letter;
    letter.SetPaperId(wxPAPER_LETTER);
    letter.SetOrientation(wxPORTRAIT);
    // At 36 dots per inch a letter page is 306 by 396 pixels, small enough to scan quickly. The
    // limits below follow from that: ink from 17 on at the left and top, up to 288 at the right,
    // and for one graph a lower end between 133 and 198.
    constexpr int kDpi = 36; // half an inch is 18 pixels
    const auto printed = [&](const char* name) {
        const std::string ps = (root / name).string();
        EXPECT_TRUE(view->PrintToFile(ps, &letter));
        EXPECT_EQ(testkit::runTool("ps2pdf '" + ps + "' '" + ps + ".pdf'", nullptr), 0);
        std::string pgm;
        // Without an output name pdftoppm writes the picture to standard output, which is
        // collected in pgm. Only the first page is rendered.
        EXPECT_EQ(testkit::runTool(
                      "pdftoppm -gray -r " + std::to_string(kDpi) + " -f 1 -l 1 '" + ps + ".pdf'", &pgm),
                  0);
        return inkOf(pgm);
    };
    // With nothing selected nothing prints.
    selectPanes(view, {false, false});
    EXPECT_FALSE(view->PrintToFile((root / "none.ps").string(), &letter));

    selectPanes(view, {true, false});
    const Ink one = printed("one.ps");
    // This fails for the empty box of an unreadable picture too, since 0 is not greater than 0.
    ASSERT_GT(one.height, one.width);
    ASSERT_GE(one.right, 0) << "nothing printed";
    // One pixel of tolerance is allowed for the rounding of the margin when the page is rendered.
    EXPECT_GE(one.left, kDpi / 2 - 1);
    EXPECT_GE(one.top, kDpi / 2 - 1);
    EXPECT_LE(one.right, one.width - kDpi / 2);
    EXPECT_LE(one.bottom, one.height / 2) << one.height;
    EXPECT_GT(one.bottom, one.height / 3);

    selectPanes(view, {true, true});
    const Ink two = printed("two.ps");
    // A second graph must reach past the middle at 198 while keeping the bottom margin, so it may
    // end at 378 at the latest.
    EXPECT_GT(two.bottom, two.height / 2);
    EXPECT_LE(two.bottom, two.height - kDpi / 2);
}

// Both kinds of view get the same chosen setup. The histogram's view passes on the paper but not
// the orientation, while the graph's view passes on both.
TEST_F(GraphWindow, AGraphPrintsOrientationBecomesTheProgramsAndAHistogramsDoesNot)
{
    const std::string histogramPath = (root / "bins.hst").string();
    {
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}, {3, 2}}).release());
        ASSERT_EQ(doc.DoSave(histogramPath.c_str()), 1);
    }
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphView* graph = activeView();
    ASSERT_NE(graph, nullptr);
    open(histogramPath);
    auto* histogram = dynamic_cast<CBlotaraHistogramView*>(activeView());
    ASSERT_NE(histogram, nullptr);

    // The printer setup is shared by the whole program, so it is cleared first and then given
    // values, A4 and portrait, that differ from the chosen ones in both respects.
    blotara::ResetSharedPrinterSetup();
    wxPrintData setup;
    setup.SetPaperId(wxPAPER_A4);
    setup.SetOrientation(wxPORTRAIT);
    blotara::SetSharedPrinterSetup(&setup, nullptr);
    // What the print dialog hands back: letter paper, turned.
    wxPrintData chosen;
    chosen.SetPaperId(wxPAPER_LETTER);
    chosen.SetOrientation(wxLANDSCAPE);

    // The histogram has to go first. After the graph the shared orientation would already be
    // landscape, and the check that it stayed portrait would be impossible.
    histogram->KeepPrintSetup(chosen);
    ASSERT_TRUE(blotara::GetSharedDevMode());
    EXPECT_EQ(blotara::GetSharedDevMode()->GetPaperId(), wxPAPER_LETTER);
    EXPECT_EQ(blotara::GetSharedDevMode()->GetOrientation(), wxPORTRAIT);

    graph->KeepPrintSetup(chosen);
    EXPECT_EQ(blotara::GetSharedDevMode()->GetPaperId(), wxPAPER_LETTER);
    EXPECT_EQ(blotara::GetSharedDevMode()->GetOrientation(), wxLANDSCAPE);
    // Cleared again so that the landscape letter setup does not leak into later tests in the same
    // process.
    blotara::ResetSharedPrinterSetup();
}

namespace {

class NodeDragStatus : public GraphWindowTest { };

// Tests the reporter between a node drag and the status bar in two parts: a real drag while a
// graph is active, then a report made by hand with a graph active and again with an image active.
TEST_F(NodeDragStatus, TheDraggedNodesPlaceShowsInTheStatusBarOnlyWhileAnImageIsActive)
{
    start(graphFile("peaks.gph", {40}, true));
    CBlotaraGraphView* view = activeView();
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<C2DDataVect*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    auto* line = dynamic_cast<CLineData*>(doc->GetAt(0));
    ASSERT_NE(line, nullptr);
    // The test drags baseline point 0, so there must be a baseline with points to take hold of.
    ASSERT_GE(line->GetBaselineValues().iGetNumPts(), 2);
    C2DCoordView* plot = view->GetSubviews().GetAt(0)->pGetCoordView();
    wxStatusBar* bar = main()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // Converts the first baseline point from data values to pixels of the plot with the plot's
    // prepared drawing context, so the press lands on the node at the current scale.
    const auto nodeAt = [&] {
        const CPoint p = plot->toDevice(*plot->pPreparedDC(), line->GetBaselineValues()[0]);
        return wxPoint(p.x, p.y);
    };

    // The graph is the active document: a node dragged by hand moves and each step reaches the
    // program, but the bar says nothing of it.
    plotkit::PointDragReporter installed = plotkit::setPointDragReporter({});
    // Setting an empty reporter returned the one installed before, which proves that the program
    // had put one in place.
    ASSERT_TRUE(installed);
    std::vector<std::string> heard;
    // The wrapper notes each text and passes it on to the program's reporter, so the status bar
    // behaves as it would without the test.
    plotkit::setPointDragReporter([&](const std::string& text) {
        heard.push_back(text);
        installed(text);
    });
    const double before = line->GetBaselineValues()[0].dGetY();
    const wxPoint node = nodeAt();
    // The drag goes 30 pixels straight up, so the y value of the node is what has to change.
    drag(plot, node, node + wxPoint(0, -30));
    // The program's reporter is put back at once, because the wrapper refers to locals of this
    // test.
    plotkit::setPointDragReporter(installed);
    ASSERT_NE(line->GetBaselineValues()[0].dGetY(), before) << "the node moved";
    EXPECT_FALSE(heard.empty());
    EXPECT_FALSE(bar->GetStatusText(0).StartsWith("P(")) << bar->GetStatusText(0);

    // A press in a plot makes its graph the active document, so the text is for a drag that goes
    // on while an image is: the program writes the reported step then, and only then.
    installed("P(12,40)");
    EXPECT_NE(bar->GetStatusText(0), "P(12,40)") << "the graph is active";
    // The demo image is copied into the test's own folder, so the program opens the copy and
    // leaves the source file alone.
    const std::filesystem::path gel = root / "demo.gel";
    std::filesystem::copy_file(std::filesystem::path(BLOTARA_DEMO_DIR) / "demo.gel", gel);
    open(gel.string());
    CMDIChildWnd* child = main()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    // The result depends on the kind of the active document, so the test first makes sure that the
    // image really is active.
    ASSERT_NE(dynamic_cast<CBlotaraImageDoc*>(child->GetActiveDocument()), nullptr);
    installed("P(12,40)");
    // The same call that left the bar unchanged under the graph now writes the text word for word.
    EXPECT_EQ(bar->GetStatusText(0), "P(12,40)");
}

} // namespace

} // namespace graphtest
