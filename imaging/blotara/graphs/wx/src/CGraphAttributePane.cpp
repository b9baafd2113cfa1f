// CGraphAttributePane.cpp -- the Line Attributes pane over the graph data document.
#include "graphswx/CGraphAttributePane.h"

#include "GraphPaneClose.h"

#include <plotkit/DataVect.h>
#include <plotkit/Graph.h>
#include <plotkit/GraphVect.h>
#include <ui/DialogTemplate.h>

#include <wx/choice.h>

// Lets the user pick one graph of the document and change its draw mode, line style, point type
// and color. OnUpdate is the hub: depending on the hint it refills the graph list, rebuilds the
// four attribute lists from the selected graph, or both. A choice in an attribute list goes
// through applyChoice, which changes the graph and notifies the views of the graph document and
// the data document. The graph list follows the order of the data document, so a list position
// doubles as a series index.
IMPLEMENT_DYNCREATE(CGraphAttributePane, InspectorPane)

const ui::DialogTemplate& CGraphAttributePane::Template()
{
    using K = ui::ControlKind;
    // Built on the first call and shared by all panes of this class. The three placeholders only
    // reserve position and size; Create puts the attribute lists there.
    static const ui::DialogTemplate tpl{kTemplateId,
                                        "",
                                        164,
                                        180,
                                        {
                                            {K::Static, IDC_STATIC, "&Graph:", 8, 6, 26, 8},
                                            {K::DropList, IDC_GRAPH, "", 9, 16, 144, 14},
                                            {K::Static, IDC_STATIC, "&Draw Mode:", 9, 37, 44, 8},
                                            {K::DropList, IDC_DRAW_MODE, "", 55, 35, 98, 14},
                                            {K::Static, IDC_STATIC, "&Line Style:", 9, 53, 44, 8},
                                            {K::Placeholder, IDC_LINE_STYLE, "", 55, 51, 98, 14},
                                            {K::Static, IDC_STATIC, "P&oint Type: ", 9, 69, 44, 8},
                                            {K::Placeholder, IDC_POINT_TYPE, "", 55, 67, 98, 14},
                                            {K::Static, IDC_STATIC, "&Color:", 9, 85, 44, 8},
                                            {K::Placeholder, IDC_COLOR, "", 55, 83, 98, 14},
                                        }};
    return tpl;
}

CGraphAttributePane::CGraphAttributePane() : InspectorPane(Template())
{
    // The handlers are bound by control id on the pane, which command events reach by travelling
    // up from the control. That is why the attribute lists can be bound before Create makes them.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeGraph(); }, IDC_GRAPH);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeDrawMode(); }, IDC_DRAW_MODE);
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeLineStyle(); }, IDC_LINE_STYLE);
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangePointType(); }, IDC_POINT_TYPE);
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeColor(); }, IDC_COLOR);
}

BOOL CGraphAttributePane::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!InspectorPane::Create(parent, id, rect))
        return 0;
    using Kind = GraphAttributeCombo::Kind;
    const std::pair<int, Kind> lists[] = {
        {IDC_LINE_STYLE, Kind::LineStyle}, {IDC_POINT_TYPE, Kind::PointType}, {IDC_COLOR, Kind::Color}};
    // Each new list takes over the id of its placeholder, so attributeList and the handlers bound
    // in the constructor find it.
    for (const auto& list : lists)
        ui::replacePlaceholder(GetDlgItem(list.first), [this, &list](const wxPoint& pos, const wxSize& size) {
            return new GraphAttributeCombo(this, list.first, pos, size, list.second);
        });
    return 1;
}

C2DDataVect* CGraphAttributePane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

wxChoice* CGraphAttributePane::graphList() const
{
    return dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH));
}

wxChoice* CGraphAttributePane::drawModeList() const
{
    return dynamic_cast<wxChoice*>(GetDlgItem(IDC_DRAW_MODE));
}

GraphAttributeCombo* CGraphAttributePane::attributeList(int id) const
{
    return dynamic_cast<GraphAttributeCombo*>(GetDlgItem(id));
}

// Null when there is no document, nothing is selected or the selection lies past the end of the
// document, which the list may briefly outnumber. The result can also be null for a series that is
// not drawn, so callers must test it.
C2DGraph* CGraphAttributePane::selectedGraph() const
{
    const C2DDataVect* doc = dataDoc();
    wxChoice* list = graphList();
    const int selected = list ? list->GetSelection() : wxNOT_FOUND;
    if (doc == nullptr || selected == wxNOT_FOUND || selected >= doc->GetSize())
        return nullptr;
    return doc->pGetGraph(doc->GetAt(selected));
}

void CGraphAttributePane::OnInitialUpdate()
{
    OnUpdate(nullptr, 9, nullptr);
}

// Hints 0, 5 and 9 refill the graph list and select its first entry; 0, 1, 9 and the range from
// kColorHint to kDrawModeHint rebuild the attributes. Hint 1 therefore keeps the user's graph
// selection, which makes it the one to use after a selection change.
void CGraphAttributePane::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    wxChoice* list = graphList();
    if (list == nullptr)
        return;
    if (hint == 0 || hint == 5 || hint == 9) {
        list->Clear();
        const C2DDataVect* doc = dataDoc();
        const int count = doc ? doc->GetSize() : 0;
        for (int i = 0; i < count; ++i)
            list->Append(wxString::FromUTF8(doc->GetAt(i)->GetName()));
        if (count > 0)
            list->SetSelection(0);
        list->Enable(count > 1);
    }
    if (hint == 0 || hint == 1 || hint == 9 || (hint >= kColorHint && hint <= kDrawModeHint))
        rebuildAttributes();
}

// The graph list must exist, as OnUpdate has checked. All four lists are emptied first, so without
// a graph they end up blank and disabled and show nothing of the previous one.
void CGraphAttributePane::rebuildAttributes()
{
    wxChoice* modes = drawModeList();
    GraphAttributeCombo* lists[] = {attributeList(IDC_LINE_STYLE), attributeList(IDC_POINT_TYPE),
                                    attributeList(IDC_COLOR)};
    if (modes == nullptr || lists[0] == nullptr || lists[1] == nullptr || lists[2] == nullptr)
        return;
    modes->Clear();
    for (GraphAttributeCombo* l : lists)
        l->Clear();
    C2DGraph* graph = graphList()->GetSelection() == wxNOT_FOUND ? nullptr : selectedGraph();
    if (graph == nullptr) {
        modes->Disable();
        for (GraphAttributeCombo* l : lists)
            l->Disable();
        return;
    }
    const int modeCount = graph->iGetNumDrawModes();
    for (int i = 0; i < modeCount; ++i)
        modes->Append(wxString::FromUTF8(graph->GetDrawModeName(i)));
    modes->Enable(modeCount > 0);
    if (modeCount > 0)
        modes->SetSelection(graph->iGetDrawModeIndex());

    // Appends the values in index order, so a list position is also the index handed to the
    // graph's setter. A current index outside the range, such as -1, leaves the list without a
    // selection.
    const auto fill = [](GraphAttributeCombo& l, int count, int current, auto valueOf) {
        for (int i = 0; i < count; ++i)
            l.appendValue(valueOf(i));
        l.Enable(count > 0);
        if (current >= 0 && current < count)
            l.SetSelection(current);
    };
    fill(*lists[0], graph->iGetNumLineStyles(), graph->iGetLineStyleIndex(),
         [graph](int i) { return static_cast<std::intptr_t>(graph->iGetLineStyle(i)); });
    // Point types are passed as pointers packed into an integer; line styles and colors are plain
    // values.
    fill(*lists[1], graph->iGetNumPointTypes(), graph->iGetPointTypeIndex(),
         [graph](int i) { return reinterpret_cast<std::intptr_t>(graph->pGetPointType(i)); });
    fill(*lists[2], graph->iGetNumColors(), graph->iGetColorIndex(),
         [graph](int i) { return static_cast<std::intptr_t>(graph->GetColor(i)); });
}

// An index out of range clears the selection: with three graphs, 3 or -1 selects none and the
// attribute lists go blank. Setting a wxChoice from code raises no event, so the update is called
// by hand.
void CGraphAttributePane::SelectGraph(int index)
{
    wxChoice* list = graphList();
    if (list == nullptr)
        return;
    list->SetSelection(index >= 0 && index < static_cast<int>(list->GetCount()) ? index : wxNOT_FOUND);
    OnUpdate(nullptr, 1, nullptr);
}

void CGraphAttributePane::OnSelChangeGraph()
{
    OnUpdate(nullptr, 1, nullptr);
}

// The setter returns the previous index. If index 2 is chosen while 2 is current, it returns 2 and
// no view is notified; if 0 was current, it returns 0 and both documents send the hint to all
// their views.
template <class Set>
void CGraphAttributePane::applyChoice(int chosen, LPARAM hint, Set set)
{
    C2DDataVect* doc = dataDoc();
    wxChoice* list = graphList();
    if (doc == nullptr || list == nullptr || list->GetSelection() == wxNOT_FOUND || chosen == wxNOT_FOUND)
        return;
    const C2DData* series = doc->GetAt(list->GetSelection());
    C2DGraph* graph = doc->pGetGraph(series);
    C2DGraphVect* graphDoc = doc->pGetGraphVect(series);
    // A series no graph pane draws has no graph to change and no graph document to tell.
    if (graph == nullptr || graphDoc == nullptr)
        return;
    if (set(*graph, chosen) == chosen)
        return;
    graphDoc->UpdateAllViews(nullptr, hint, nullptr);
    doc->UpdateAllViews(nullptr, hint, nullptr);
}

void CGraphAttributePane::OnSelChangeDrawMode()
{
    wxChoice* modes = drawModeList();
    if (modes != nullptr)
        applyChoice(modes->GetSelection(), kDrawModeHint,
                    [](C2DGraph& g, int i) { return g.iSetDrawModeIndex(i); });
}

void CGraphAttributePane::OnSelChangeLineStyle()
{
    if (GraphAttributeCombo* l = attributeList(IDC_LINE_STYLE))
        applyChoice(l->GetSelection(), kLineStyleHint,
                    [](C2DGraph& g, int i) { return g.iSetLineStyleIndex(i); });
}

void CGraphAttributePane::OnSelChangePointType()
{
    if (GraphAttributeCombo* l = attributeList(IDC_POINT_TYPE))
        applyChoice(l->GetSelection(), kPointTypeHint,
                    [](C2DGraph& g, int i) { return g.iSetPointTypeIndex(i); });
}

void CGraphAttributePane::OnSelChangeColor()
{
    GraphAttributeCombo* l = attributeList(IDC_COLOR);
    if (l == nullptr)
        return;
    bool changed = false;
    // The wrapper notes whether the color really changed, which applyChoice does not report. The
    // flag stays false if applyChoice returns before calling it, and the active graph view is then
    // not redrawn.
    applyChoice(l->GetSelection(), kColorHint, [&changed](C2DGraph& g, int i) {
        const int previous = g.iSetColorIndex(i);
        changed = previous != i;
        return previous;
    });
    if (!changed)
        return;
    if (blotara::GraphFrameHost* main = blotara::programMainFrame())
        if (main->ActiveGraphView() != nullptr)
            main->ActiveGraphView()->Refresh(true);
}

void CGraphAttributePane::OnClose()
{
    blotara::closeGraphPane(*this);
}
