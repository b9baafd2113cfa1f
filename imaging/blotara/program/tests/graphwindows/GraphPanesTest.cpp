// GraphPanesTest.cpp -- the Graph Info, Line Attributes and Axis Attributes panes in the program:
// a graph window of two profiles described, its second graph drawn red with lines and points, and
// its axes set from the pane's fields.
#include "GraphWindowFixture.h"

#include "../../../graphs/tests/HistogramFixture.h"

#include <graphswx/CAreaReviewPane.h>
#include <graphswx/CAxisAttributePane.h>
#include <graphswx/CGraphAttributePane.h>
#include <graphswx/CGraphInfoPane.h>
#include <graphswx/CSlopeIntegPane.h>

#include <corewx/ModalDialogs.h>
#include <plotkit/CoordView.h>
#include <plotkit/Graph.h>
#include <plotkit/GraphVect.h>
#include <ui/DC.h>
#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

namespace graphtest {
namespace {

/// Records the hints a document sends.
class HintRecorder : public ui::DocumentView {
public:
    // Hints are kept as ints in arrival order, and the sender and object are ignored. Tests
    // compare the whole vector, so an extra or repeated hint fails them as surely as a missing
    // one. A recorder is a local whose address the document is given, so a test calls RemoveView
    // before the recorder goes out of scope.
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override
    {
        hints.push_back(static_cast<int>(hint));
    }
    std::vector<int> hints;
};

// The shared path of these tests: start the program on a file, register the pane classes, show one
// of them through the active view, then call the pane's handlers directly and read its controls or
// the document back.
class GraphPanes : public GraphWindowTest {
protected:
    /// The program on a graph file of two profiles, with the real panes registered.
    void startOnTwoProfiles()
    {
        start(graphFile("two.gph", {40, 75}));
        // Registering after start leaves the panes under test in blotara::graphPaneClasses(),
        // which the tests read when they call show().
        blotara::registerGraphPaneClasses();
        ASSERT_NE(activeView(), nullptr);
    }
    template <class Pane>
    Pane* show(const CRuntimeClass* paneClass)
    {
        // The view is asked for the pane, as a menu command would do, and the inspector's current
        // pane is read back after the events have run. If another class is current the cast gives
        // null, so callers assert on the result before using it.
        activeView()->ShowGraphPane(paneClass);
        pump();
        return dynamic_cast<Pane*>(inspector()->m_pCurrentPane);
    }
    // This follows the active view, so after open() it returns the document of the newly opened
    // frame and not the one the test began with.
    C2DDataVect* doc() const { return dynamic_cast<C2DDataVect*>(activeView()->GetDocument()); }
};

/// Answers the axis font dialog with OK or Cancel, leaving its choice as offered.
class AnswerFont : public wxExpectModalBase<CXFontDlg, AnswerFont> {
public:
    explicit AnswerFont(int answer) : m_answer(answer) { }

protected:
    // The dialog is not touched, so after OK the caller reads back the very font it offered. That
    // is why the font test can expect the point size to be still 105 after OK.
    int OnInvoked(CXFontDlg*) const override { return m_answer; }

private:
    int m_answer;
};

std::vector<std::string> choices(const wxChoice& list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetString(i).utf8_string());
    return out;
}

} // namespace

// Checks two lookups that must agree: the rows of the inspector's pane table, and the table of
// graph pane classes that other code asks by name.
TEST_F(GraphPanes, TheMainWindowsTableRegistersEachGraphPaneOnceAtItsRow)
{
    // Here registration comes before start, unlike in startOnTwoProfiles(), because the test
    // inspects the table of the main window that start brings up.
    blotara::registerGraphPaneClasses();
    start("");
    CInspectorWnd* insp = inspector();
    // The numbers are row indexes in the inspector's table, so inserting a row before these panes
    // means changing them here as well.
    const std::pair<int, const CRuntimeClass*> rows[] = {{4, RUNTIME_CLASS(CAreaReviewPane)},
                                                         {5, RUNTIME_CLASS(CSlopeIntegPane)},
                                                         {6, RUNTIME_CLASS(CGraphInfoPane)},
                                                         {7, RUNTIME_CLASS(CAxisAttributePane)},
                                                         {8, RUNTIME_CLASS(CGraphAttributePane)}};
    for (const auto& [index, paneClass] : rows) {
        SCOPED_TRACE(paneClass->m_lpszClassName);
        ASSERT_NE(insp->paneInfo(index), nullptr);
        EXPECT_EQ(insp->paneInfo(index)->m_pPaneClass, paneClass);
        // Finding the class at its own row does not rule out a second entry elsewhere. Counting
        // over the whole table does: a class at row 6 and again at row 9 would give 2.
        int count = 0;
        for (int i = 0; i < insp->paneCount(); ++i)
            count += insp->paneInfo(i)->m_pPaneClass == paneClass ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
    const blotara::GraphPaneClasses& table = blotara::graphPaneClasses();
    EXPECT_EQ(table.slopeInteg, RUNTIME_CLASS(CSlopeIntegPane));
    EXPECT_EQ(table.areaReview, RUNTIME_CLASS(CAreaReviewPane));
}

// Follows the pane through three cases: the first profile in distance mode, the second in pixel
// mode, and then a mode changed behind the pane's back, which may show only when the right hint
// arrives.
TEST_F(GraphPanes, GraphInfoDescribesTheChosenProfile)
{
    startOnTwoProfiles();
    auto* pane = show<CGraphInfoPane>(blotara::graphPaneClasses().graphInfo);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->graphNames(), (std::vector<std::string>{"lane 1", "lane 2"}));
    EXPECT_EQ(pane->selectedGraph(), 0);
    EXPECT_TRUE(pane->GetDlgItem(CGraphInfoPane::IDC_GRAPH)->IsEnabled());
    // The fixture's profiles run from (10, 0) to (10, 119), 3 pixels wide, at 300 dots per inch
    // (300 / 2.54 pixels per centimetre); a profile with a resolution opens in distance mode.
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_LINE_WIDTH), "0.25");
    // 300 / 2.54 is 118.11 pixels per centimetre, or 11.811 per millimetre. The width is 3 /
    // 11.811 = 0.254, the x place 10 / 11.811 = 0.847 and the far end 119 / 11.811 = 10.075, which
    // round to 0.25, 0.85 and 10.08.
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_UNITS), "mm");
    EXPECT_EQ(pane->coordinates(), (std::vector<std::string>{"0.85\t0.00", "0.85\t10.08"}));
    expectLegible(pane);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/graph-info-pane.png");

    // The mode is switched before the graph is chosen, so SelectGraph() has to read it from the
    // data. Pixel mode shows the raw numbers without decimals.
    C2DData* second = doc()->GetAt(1);
    second->iSetXMode(0);
    pane->SelectGraph(1);
    EXPECT_EQ(pane->selectedGraph(), 1);
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_LINE_WIDTH), "3");
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_UNITS), "Pixel");
    EXPECT_EQ(pane->coordinates(), (std::vector<std::string>{"10\t0", "10\t119"}));

    // Hints of other changes leave everything as it is, even a mode changed meanwhile.
    second->iSetXMode(1);
    // The data is in distance mode by now while the pane still shows pixels. A hint that wrongly
    // refreshed the pane would turn the width from 3 into 0.25 and be caught.
    for (int hint : {4, 5, 10, 12, 13, 14, 15}) {
        pane->OnUpdate(nullptr, hint, nullptr);
        EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_LINE_WIDTH), "3") << hint;
        EXPECT_EQ(pane->coordinates().front(), "10\t0") << hint;
        EXPECT_EQ(pane->selectedGraph(), 1) << hint;
    }
    // Hint 11 is the one that makes the pane read the graph again. The width goes back to 0.25,
    // and the choice must stay on the second graph instead of falling back to the first.
    pane->OnUpdate(nullptr, 11, nullptr);
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_LINE_WIDTH), "0.25");
    EXPECT_EQ(pane->selectedGraph(), 1);
}

// Covers the two edge cases of the graph list: a single entry, which leaves nothing to choose and
// disables the list, and a histogram, which has no line to describe.
TEST_F(GraphPanes, GraphInfoOfOneSeriesAndOfAHistogram)
{
    const std::string path = (root / "mixed.gph").string();
    {
        // The inner block destroys the document once it is saved, before the program opens the
        // file. The order of the Add calls fixes the indexes used later: the profile is 0 and the
        // histogram 1.
        CBlotaraGraphDoc mixed;
        mixed.OnNewDocument();
        mixed.Add(profile("lane 1", 40));
        mixed.Add(graphstest::histogram({{0, 1}, {1, 5}, {2, 3}}).release());
        ASSERT_EQ(mixed.DoSave(path.c_str()), 1);
    }
    start(graphFile("one.gph", {40}));
    blotara::registerGraphPaneClasses();
    auto* pane = show<CGraphInfoPane>(blotara::graphPaneClasses().graphInfo);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->graphNames(), std::vector<std::string>{"lane 1"});
    EXPECT_EQ(pane->selectedGraph(), 0);
    EXPECT_FALSE(pane->GetDlgItem(CGraphInfoPane::IDC_GRAPH)->IsEnabled());

    open(path);
    // The active view is now that of the second file, so the pane is shown and fetched again
    // instead of relying on the pointer from the first window.
    pane = show<CGraphInfoPane>(blotara::graphPaneClasses().graphInfo);
    ASSERT_NE(pane, nullptr);
    // The profile's coordinates are kept for comparison, because choosing the histogram is
    // expected to leave the previous graph's line fields standing.
    const std::vector<std::string> coords = pane->coordinates();
    ASSERT_EQ(coords.size(), 2u);
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_IMAGE_FILE), "");
    pane->SelectGraph(1);
    // Only the image file changes.
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_IMAGE_FILE), "/data/gel 7.tif");
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_LINE_WIDTH), "0.25");
    EXPECT_EQ(pane->controlText(CGraphInfoPane::IDC_UNITS), "mm");
    EXPECT_EQ(pane->coordinates(), coords);
}

// Changes the colour and the draw mode through the pane, then follows each change to the graph, to
// the hints sent, to the pane's own lists, to the pictures on screen and finally to the drawing
// records.
TEST_F(GraphPanes, LineAttributesDrawTheSecondProfileRedWithLinesAndPoints)
{
    startOnTwoProfiles();
    auto* pane = show<CGraphAttributePane>(blotara::graphPaneClasses().lineAttribute);
    ASSERT_NE(pane, nullptr);
    pane->SelectGraph(1);
    // The position in this list is the draw mode index that the graph stores, so selecting item 2
    // below means lines and points.
    EXPECT_EQ(choices(*pane->drawModeList()),
              (std::vector<std::string>{"lines", "points", "lines & points"}));
    GraphAttributeCombo* colours = pane->attributeList(CGraphAttributePane::IDC_COLOR);
    EXPECT_EQ(pane->attributeList(CGraphAttributePane::IDC_LINE_STYLE)->GetCount(), 5u);
    EXPECT_EQ(pane->attributeList(CGraphAttributePane::IDC_POINT_TYPE)->GetCount(), 12u);

    C2DData* second = doc()->GetAt(1);
    // One data object leads to two others: the graph, which holds colour and draw mode, and the
    // graph's own document, which sends hints to its views.
    C2DGraph* graph = doc()->pGetGraph(second);
    C2DGraphVect* graphDoc = doc()->pGetGraphVect(second);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graphDoc, nullptr);
    // Every colour the graph offers, in its order.
    ASSERT_EQ(static_cast<int>(colours->GetCount()), graph->iGetNumColors());
    for (int i = 0; i < graph->iGetNumColors(); ++i)
        EXPECT_EQ(colours->value(i), static_cast<std::intptr_t>(graph->GetColor(i))) << i;
    // Two recorders are needed because a colour change is announced twice, by the graph's own
    // document and by the data document that holds all the graphs.
    HintRecorder graphHints, dataHints;
    graphDoc->AddView(&graphHints);
    doc()->AddView(&dataHints);

    // The colour already current sends nothing.
    colours->SetSelection(colours->GetSelection());
    // The handler is called directly after the selection is set, so the test does not depend on
    // the control sending an event for a change made in code.
    pane->OnSelChangeColor();
    EXPECT_TRUE(graphHints.hints.empty());
    EXPECT_TRUE(dataHints.hints.empty());

    // Red is looked up by value, so the test does not depend on its place in the palette. If it is
    // not offered, red stays -1 and the assertion stops the test before -1 is used as a selection.
    int red = -1;
    for (int i = 0; i < static_cast<int>(colours->GetCount()); ++i)
        if (colours->value(i) == static_cast<std::intptr_t>(RGB(255, 0, 0)))
            red = i;
    ASSERT_GE(red, 0);
    colours->SetSelection(red);
    pane->OnSelChangeColor();
    // Hint 12 reports the colour and must arrive exactly once at both documents. The draw mode
    // change below adds 15 to the graph's own document.
    EXPECT_EQ(graphHints.hints, std::vector<int>{12});
    EXPECT_EQ(dataHints.hints, std::vector<int>{12});
    EXPECT_EQ(graph->GetColor(graph->iGetColorIndex()), RGB(255, 0, 0));
    pane->drawModeList()->SetSelection(2);
    pane->OnSelChangeDrawMode();
    EXPECT_EQ(graph->iGetDrawModeIndex(), 2);
    EXPECT_EQ(graphHints.hints, (std::vector<int>{12, 15}));
    // The pane rebuilt its lists on its own hints and shows the new choices.
    EXPECT_EQ(pane->attributeList(CGraphAttributePane::IDC_COLOR)->GetSelection(), red);
    EXPECT_EQ(pane->drawModeList()->GetSelection(), 2);
    // Both recorders are locals, while the documents live on with the program. They are taken off
    // here so that no later hint goes to a destroyed object.
    graphDoc->RemoveView(&graphHints);
    doc()->RemoveView(&dataHints);
    pump();

    expectLegible(pane);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/line-attributes-pane.png");
    expectMatchesReference(capture(activeFrame()), CORVEX_TEST_DATA "/red-second-profile.png");

    // The second graph's plot area draws its line and its markers in red.
    C2DCoordView* plot = activeView()->GetSubviews().GetAt(1)->pGetCoordView();
    // Printing into a recording context turns each drawing call into a line of text, so line and
    // marker colours can be checked without comparing pixels.
    CRecordingDC recording(96, CSize(600, 200));
    plot->OnPrint(&recording, nullptr);
    const auto& records = recording.records();
    // rfind with position 0 tests whether the record starts with the word. Lines are recorded as
    // polylines and markers as polygons, so the two counts stay apart although both look for the
    // same colour.
    const auto redLine = std::count_if(records.begin(), records.end(), [](const std::string& r) {
        return r.rfind("polyline", 0) == 0 && r.find("#ff0000") != std::string::npos;
    });
    const auto redMarkers = std::count_if(records.begin(), records.end(), [](const std::string& r) {
        return r.rfind("polygon", 0) == 0 && r.find("#ff0000") != std::string::npos;
    });
    EXPECT_GE(redLine, 1);
    // The bounds are minimums: a line may be split into several records, and the exact number of
    // markers is left free.
    EXPECT_GE(redMarkers, 10);
}

// The histogram is saved first here, so it is graph 0. It has draw modes and colours of its own,
// but neither line styles nor point types, and those two lists must be empty as well as disabled.
TEST_F(GraphPanes, LineAttributesOfAHistogramAndOfNoGraph)
{
    const std::string path = (root / "hist.gph").string();
    {
        CBlotaraGraphDoc mixed;
        mixed.OnNewDocument();
        mixed.Add(graphstest::histogram({{0, 1}, {1, 5}, {2, 3}}).release());
        mixed.Add(profile("lane 1", 40));
        ASSERT_EQ(mixed.DoSave(path.c_str()), 1);
    }
    start(path);
    blotara::registerGraphPaneClasses();
    auto* pane = show<CGraphAttributePane>(blotara::graphPaneClasses().lineAttribute);
    ASSERT_NE(pane, nullptr);
    pane->SelectGraph(0);
    EXPECT_EQ(choices(*pane->drawModeList()), (std::vector<std::string>{"Lines", "Bars", "Filled Bars"}));
    for (int id : {CGraphAttributePane::IDC_LINE_STYLE, CGraphAttributePane::IDC_POINT_TYPE}) {
        EXPECT_EQ(pane->attributeList(id)->GetCount(), 0u) << id;
        EXPECT_FALSE(pane->attributeList(id)->IsEnabled()) << id;
    }
    const C2DGraph* histogram = doc()->pGetGraph(doc()->GetAt(0));
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(static_cast<int>(pane->attributeList(CGraphAttributePane::IDC_COLOR)->GetCount()),
              histogram->iGetNumColors());
    EXPECT_GT(histogram->iGetNumColors(), 0);

    // No graph chosen: all four lists empty and disabled.
    pane->SelectGraph(-1);
    EXPECT_EQ(pane->drawModeList()->GetCount(), 0u);
    EXPECT_FALSE(pane->drawModeList()->IsEnabled());
    // The colour list joins the loop now: it was filled for the histogram and must be emptied when
    // no graph is chosen.
    for (int id : {CGraphAttributePane::IDC_LINE_STYLE, CGraphAttributePane::IDC_POINT_TYPE,
                   CGraphAttributePane::IDC_COLOR}) {
        EXPECT_EQ(pane->attributeList(id)->GetCount(), 0u) << id;
        EXPECT_FALSE(pane->attributeList(id)->IsEnabled()) << id;
    }
}

// Calls the static drawItem() straight into a recording context, so this test needs neither the
// program nor a window.
TEST(GraphAttributeItems, SelectedLineIsWhiteOnHighlight)
{
    struct Case {
        GraphAttributeCombo::Kind kind;
        int item;
        std::intptr_t value;
        bool selected;
        std::vector<std::string> expected; // substrings of the records, in order
    };
    // These appear in the records as hexadecimal: RGB(10, 20, 200) is #0a14c8 and RGB(250, 250,
    // 250) is #fafafa. The item is 15 high, so its line runs at 15 / 2 = 7, and the pen reads
    // style/width/colour, with PS_DASH as 1 and PS_SOLID as 0.
    const COLORREF highlight = RGB(10, 20, 200), window = RGB(250, 250, 250);
    const Case cases[] = {
        {GraphAttributeCombo::Kind::LineStyle,
         0,
         PS_DASH,
         true,
         {"#0a14c8", "polyline 0,7 100,7 pen=1/1/#ffffff"}},
        {GraphAttributeCombo::Kind::LineStyle,
         1,
         PS_SOLID,
         false,
         {"#fafafa", "polyline 0,7 100,7 pen=0/1/#000000"}},
        {GraphAttributeCombo::Kind::LineStyle, -1, PS_SOLID, true, {"#0a14c8"}},
        {GraphAttributeCombo::Kind::Color,
         2,
         static_cast<std::intptr_t>(RGB(255, 0, 0)),
         false,
         {"#fafafa", "#ff0000"}},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        GraphAttributeCombo::drawItem(dc, CRect(0, 0, 100, 15), c.kind, c.item, c.value, c.selected,
                                      highlight, window);
        std::string all;
        for (const std::string& r : dc.records())
            all += r + "\n";
        // Each search starts where the last match began, which enforces background before line.
        // After a failed search the position is npos, so the remaining substrings of that case
        // fail too.
        std::size_t at = 0;
        for (const std::string& e : c.expected) {
            at = all.find(e, at);
            EXPECT_NE(at, std::string::npos) << e << " in\n" << all;
        }
        // Item -1 has a value but must draw nothing except its background, hence exactly one
        // record.
        if (c.item < 0) {
            EXPECT_EQ(dc.records().size(), 1u) << all;
        }
    }
}

TEST_F(GraphPanes, DoubleClicksOpenLineAttributesFromAPlotAndAxisAttributesFromAnAxis)
{
    startOnTwoProfiles();
    const C2DGraphViewList panes = activeView()->GetSubviews();
    ASSERT_EQ(panes.GetSize(), 2);
    // Moves the real pointer to the middle of the window and double-clicks there, so the window
    // has to be visible and uncovered. The pump between the two lets the move be handled before
    // the click.
    const auto doubleClick = [](wxWindow* window) {
        wxUIActionSimulator sim;
        sim.MouseMove(
            window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2)));
        pump();
        sim.MouseDblClick();
        pump();
    };
    doubleClick(panes.GetAt(0)->pGetCoordView());
    EXPECT_NE(dynamic_cast<CGraphAttributePane*>(inspector()->m_pCurrentPane), nullptr);
    doubleClick(panes.GetAt(1)->pGetXAxisView());
    EXPECT_NE(dynamic_cast<CAxisAttributePane*>(inspector()->m_pCurrentPane), nullptr);
    // Back to the plot first: the x axis has already left Axis Attributes open, and without this
    // step the check after the y axis would pass even if that double click did nothing.
    doubleClick(panes.GetAt(0)->pGetCoordView());
    doubleClick(panes.GetAt(0)->pGetYAxisView());
    EXPECT_NE(dynamic_cast<CAxisAttributePane*>(inspector()->m_pCurrentPane), nullptr);
}

// Sets mode and extents while only the second graph is selected, and checks that rejected input
// changes nothing and that the first graph keeps its mode.
TEST_F(GraphPanes, AxisAttributesSetTheExtentsOfTheSelectedGraph)
{
    startOnTwoProfiles();
    const C2DGraphViewList panes = activeView()->GetSubviews();
    panes.GetAt(0)->bSetSelection(0);
    panes.GetAt(1)->bSetSelection(1);
    auto* pane = show<CAxisAttributePane>(blotara::graphPaneClasses().axisAttribute);
    ASSERT_NE(pane, nullptr);
    // Hint 1 is sent by hand to make the pane read the selection and the axes of the selected
    // graph again.
    pane->OnUpdate(nullptr, 1, nullptr);
    const auto field = [pane](int id) { return dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(id)); };
    const auto setFields = [&](const char* xMin, const char* xMax, const char* yMin, const char* yMax) {
        // ChangeValue fills the field without sending a text event, which SetValue would do, so
        // nothing happens until OnSet() is called.
        field(CAxisAttributePane::IDC_X_MIN)->ChangeValue(xMin);
        field(CAxisAttributePane::IDC_X_MAX)->ChangeValue(xMax);
        field(CAxisAttributePane::IDC_Y_MIN)->ChangeValue(yMin);
        field(CAxisAttributePane::IDC_Y_MAX)->ChangeValue(yMax);
    };
    C2DGraphVect* second = panes.GetAt(1)->GetDocument();
    ASSERT_NE(second, nullptr);
    // Pixels on the x axis, chosen in the pane's list of the profile's two x modes.
    auto* xModes = dynamic_cast<wxChoice*>(pane->GetDlgItem(CAxisAttributePane::IDC_HORIZ_AXIS));
    ASSERT_EQ(choices(*xModes).size(), 2u);
    xModes->SetSelection(0);
    pane->OnSelChangeHorizAxis();
    EXPECT_EQ(doc()->GetAt(1)->iGetXMode(), 0);
    EXPECT_EQ(doc()->GetAt(0)->iGetXMode(), 1); // the unselected graph keeps its mode
    // The range is taken after the mode switch, so the only thing that could change it before the
    // comparison is OnSet().
    const CDblRange before = second->GetXRange();

    // Letters in the x minimum: its message, nothing applied, the other fields still judged.
    setFields("abc", "50", "0", "0");
    pane->OnSet();
    // "abc" fails as a number, and a y maximum of 0 is out of range because it does not lie above
    // the minimum of 0. The x maximum of 50 was valid, yet it must not be applied on its own.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Invalid X Minimum value", "Y Maximum value out of range"}));
    EXPECT_EQ(second->GetXRange().dGetMax(), before.dGetMax());
    messages.clear();

    setFields("0", "50", "0", "1000");
    pane->OnSet();
    pump();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(second->GetXRange().dGetMin(), 0);
    EXPECT_EQ(second->GetXRange().dGetMax(), 50);
    EXPECT_EQ(second->GetYRange().dGetMax(), 1000);
    EXPECT_EQ(pane->controlText(CAxisAttributePane::IDC_X_MIN), "0");
    EXPECT_EQ(pane->controlText(CAxisAttributePane::IDC_X_MAX), "50");
    // A profile has one y mode: its list and label are hidden; the two x modes are offered.
    EXPECT_FALSE(pane->GetDlgItem(CAxisAttributePane::IDC_VERT_AXIS)->IsShown());
    EXPECT_TRUE(xModes->IsShown());
    expectLegible(pane);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/axis-attributes-pane.png");
    expectMatchesReference(capture(activeFrame()), CORVEX_TEST_DATA "/axis-extents-set.png");
}

// The selection is the reverse of the previous test, so the pane must work on the first graph. One
// bad field has to give one message, and the font must reach only the selected graph.
TEST_F(GraphPanes, AxisAttributesNameTheBadFieldAndShowTheAxisFont)
{
    startOnTwoProfiles();
    const C2DGraphViewList panes = activeView()->GetSubviews();
    panes.GetAt(0)->bSetSelection(1);
    panes.GetAt(1)->bSetSelection(0);
    auto* pane = show<CAxisAttributePane>(blotara::graphPaneClasses().axisAttribute);
    ASSERT_NE(pane, nullptr);
    pane->OnUpdate(nullptr, 1, nullptr);
    C2DGraphVect* first = panes.GetAt(0)->GetDocument();
    ASSERT_NE(first, nullptr);

    // Letters in the x minimum alone: its message, its whole text selected, nothing applied.
    const auto field = [pane](int id) { return dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(id)); };
    const CDblRange before = first->GetXRange();
    field(CAxisAttributePane::IDC_X_MIN)->ChangeValue("abc");
    field(CAxisAttributePane::IDC_X_MAX)->ChangeValue("50");
    field(CAxisAttributePane::IDC_Y_MIN)->ChangeValue("0");
    field(CAxisAttributePane::IDC_Y_MAX)->ChangeValue("1000");
    pane->OnSet();
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid X Minimum value"});
    // The offending text is selected so that typing replaces it.
    EXPECT_EQ(field(CAxisAttributePane::IDC_X_MIN)->GetStringSelection(), "abc");
    EXPECT_EQ(first->GetXRange().dGetMin(), before.dGetMin());
    EXPECT_EQ(first->GetXRange().dGetMax(), before.dGetMax());
    messages.clear();

    // The first selected graph's font: 10.5 points, bold, not italic.
    CLogFont font = first->GetFont();
    font.m_pointSize = 105;
    font.lfWeight = 700;
    font.lfItalic = 0;
    first->vSetFont(font);
    pane->OnUpdate(nullptr, 1, nullptr);
    // The stored size is in tenths of a point: 105 is 10.5 points, and the pane shows the whole
    // part, 10. The style text ends in a space, which the comparison includes.
    EXPECT_EQ(pane->controlText(CAxisAttributePane::IDC_POINT_SIZE), "10");
    EXPECT_EQ(pane->controlText(CAxisAttributePane::IDC_STYLE), "Bold ");

    // The font dialog: Cancel changes nothing; OK gives the font to the selected graph only.
    HintRecorder firstHints, secondHints;
    first->AddView(&firstHints);
    panes.GetAt(1)->GetDocument()->AddView(&secondHints);
    wxTEST_DIALOG(pane->OnFont(), AnswerFont(wxID_CANCEL));
    EXPECT_TRUE(firstHints.hints.empty());
    wxTEST_DIALOG(pane->OnFont(), AnswerFont(wxID_OK));
    // Hint 10 announces the font. The size is still 105 because the answered dialog returned the
    // font it was given.
    EXPECT_EQ(firstHints.hints, std::vector<int>{10});
    EXPECT_TRUE(secondHints.hints.empty());
    EXPECT_EQ(first->GetFont().m_pointSize, 105);
    first->RemoveView(&firstHints);
    panes.GetAt(1)->GetDocument()->RemoveView(&secondHints);
}

TEST_F(GraphPanes, AxisAttributesTabOrderEndsWithSet)
{
    startOnTwoProfiles();
    activeView()->GetSubviews().GetAt(0)->bSetSelection(1);
    auto* pane = show<CAxisAttributePane>(blotara::graphPaneClasses().axisAttribute);
    ASSERT_NE(pane, nullptr);
    pane->OnUpdate(nullptr, 1, nullptr);
    pump();
    // From the last extent field the keyboard passes the readout switch and the shown mode list
    // (a profile has one y mode, so its list is hidden) before it reaches Set.
    pane->GetDlgItem(CAxisAttributePane::IDC_Y_MAX)->SetFocus();
    pump();
    // Three Tab presses are recorded before anything is compared, since the middle one may
    // legitimately read -1.
    std::vector<int> reached;
    for (int i = 0; i < 3; ++i) {
        key(WXK_TAB);
        pump();
        wxWindow* focus = wxWindow::FindFocus();
        // The focus can sit in an inner window of a control, so the loop climbs to the direct
        // child of the pane, whose identifier is the one in the template. If the climb ends at
        // null, -1 is recorded.
        while (focus && focus->GetParent() != pane)
            focus = focus->GetParent();
        reached.push_back(focus ? ui::templateIdOf(focus->GetId()) : -1);
    }
    EXPECT_EQ(reached[0], CAxisAttributePane::IDC_VALUE_DISPLAY);
    // The toolkit keeps a drop-down list's focus in a button of its own, which it reports as no
    // window of the pane; the next Tab shows the list had it.
    EXPECT_TRUE(reached[1] == CAxisAttributePane::IDC_HORIZ_AXIS || reached[1] == -1) << reached[1];
    EXPECT_EQ(reached[2], CAxisAttributePane::IDC_SET);
}

} // namespace graphtest
