// DataView.cpp -- the data views: panes stacked in the view, the clipboard, merge and split.
#include "plotkit/DataView.h"

#include "plotkit/Clipboard.h"
#include "plotkit/ImageLineData.h"
#include "plotkit/LineGraph.h"
#include "plotkit/MakeGraph.h"
#include "plotkit/PaneSelection.h"
#include "plotkit/SeriesKinds.h"

#include <ui/ClipboardSession.h>
#include <ui/Frame.h>
#include <ui/Print.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

// Stacks graph panes on top of each other in one view and runs the commands that act on the
// selected ones. A pane gets a graph document of its own in newPane, joins m_panes and is then
// told to build its contents; vUpdateLayout shares the client height among the panes that are
// shown. Commands read the selection from the panes, change m_panes or the graphs in them, lay the
// stack out again and send the document's views a hint. The instrument view at the end puts its
// line series into one shared pane instead and adds menu handlers for the mouse modes.
IMPLEMENT_DYNCREATE(C2DDataView, CView)
IMPLEMENT_DYNCREATE(CNDataVectorView, C2DDataView)

namespace {

// One observer serves the whole program and is built on first use. The reference lets
// setPaneSelectionObserver replace it in place while vPaneChosenAlone reads it.
plotkit::PaneSelectionObserver& selectionObserver()
{
    static plotkit::PaneSelectionObserver observer;
    return observer;
}

CRect clientOf(const CView* view)
{
    CRect r;
    view->GetClientRect(&r);
    return r;
}

// Redrawing is off while panes come and go, and on again however the operation ends.
class NoRedraw {
public:
    explicit NoRedraw(wxWindow* w) : m_window(w) { m_window->Freeze(); }
    ~NoRedraw() { m_window->Thaw(); }
    // Freeze and Thaw are counted by wxWindow, so a copy would thaw twice for one freeze.
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

private:
    wxWindow* m_window;
};

} // namespace

// The cast gives null when no document is attached or it is of another type, so the result has to
// be tested before use.
C2DDataVect* C2DDataView::GetDocument() const
{
    return dynamic_cast<C2DDataVect*>(ui::DocumentView::GetDocument());
}

// Builds a pane around a new graph document that holds the given graph, or nothing when graph is
// null. The caller still has to add the pane to m_panes and call its OnInitialUpdate, because the
// plot, axes and readout are created there and not by Create.
C2DGraphView* C2DDataView::newPane(C2DGraph* graph, const CRect& rect, int id)
{
    auto* graphDoc = new C2DGraphVect;
    if (graph)
        graphDoc->Add(graph);
    auto* pane = new C2DGraphView;
    graphDoc->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(this, id, rect);
    return pane;
}

// Makes one pane for each series that makeGraph can draw. The others are skipped, yet the colour
// index follows the series' place in the document, so a skipped series still uses up its number.
void C2DDataView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    C2DDataVect* doc = GetDocument();
    const int n = doc ? doc->GetSize() : 0;
    if (n == 0)
        return;
    const CRect client = clientOf(this);
    const int h = client.Height() / n;
    int top = client.top;
    // The first pane takes the rows left over by the division: 100 rows for 3 series give 34, 33
    // and 33.
    int height = h + client.Height() % n;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<C2DGraph> made = plotkit::makeGraph(*doc->GetAt(i));
        if (!made)
            continue;
        C2DGraph* graph = made.release();
        graph->iSetColorIndex(i);
        // The counter goes up with each pane made here, so these panes get different ids;
        // vSelectOnly picks a pane by its id.
        C2DGraphView* pane =
            newPane(graph, CRect(client.left, top, client.right, top + height), kPanePlot + m_counter);
        m_panes.Add(pane);
        pane->OnInitialUpdate();
        top += height;
        height = h;
        ++m_counter;
    }
}

// Hidden panes are left out of both the count given to paneHeights and the loop, so that k stays
// in step with the heights. IsShown reports a window's own flag, even while a parent is hidden, so
// the layout also works before the frame appears.
void C2DDataView::vUpdateLayout()
{
    const CRect client = clientOf(this);
    const std::vector<int> heights = plotkit::paneHeights(client.Height(), iGetNumVisible());
    int top = client.top;
    std::size_t k = 0;
    for (C2DGraphView* pane : m_panes) {
        if (!pane->IsShown())
            continue;
        pane->SetSize(client.left, top, client.Width(), heights[k]);
        top += heights[k++];
    }
}

void C2DDataView::OnSize(UINT, int, int)
{
    vUpdateLayout();
}

// A change of selection needs no repaint from here, because bSetSelection refreshes the pane it
// changes.
void C2DDataView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    if (hint == kHintRefresh || hint == kHintPanes)
        Refresh();
}

// When activation passes from this view to a pane inside it, the frame's active view is set back
// to this one and the pane keeps the keyboard focus. Commands therefore still reach the stack.
// Other changes of activation are left alone.
void C2DDataView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    if (activate || deactivated != this || !activated || !IsDescendant(activated))
        return;
    if (ui::ViewFrame* frame = GetParentFrame()) {
        frame->SetActiveView(this, FALSE);
        activated->SetFocus();
    }
}

C2DGraphVect* C2DDataView::pFindGraphVect(const C2DData* series) const
{
    for (const C2DGraphView* pane : m_panes)
        if (plotkit::findGraph(pane->GetDocument(), series))
            return pane->GetDocument();
    return nullptr;
}

C2DGraph* C2DDataView::pFindGraph(const C2DData* series) const
{
    return plotkit::findGraph(pFindGraphVect(series), series);
}

// Leaves this pane as the only selected one, then tells the observer its position in the stack.
// The positions come from a list taken before the observer runs, not from m_panes while it runs.
void C2DDataView::vPaneChosenAlone(C2DGraphView& pane)
{
    vSelectOnly(pane.GetDlgCtrlID());
    // A copy: the observer may install another while it runs.
    if (const plotkit::PaneSelectionObserver observer = selectionObserver()) {
        const C2DGraphViewList panes = GetSubviews();
        for (int i = 0; i < panes.GetSize(); ++i)
            if (panes.GetAt(i) == &pane)
                observer(*this, i);
    }
}

// Returns the observer that was installed before, so a caller can put it back later. The
// moved-from object is filled again on the next line and is not read in between.
plotkit::PaneSelectionObserver plotkit::setPaneSelectionObserver(PaneSelectionObserver observer)
{
    PaneSelectionObserver before = std::move(selectionObserver());
    selectionObserver() = std::move(observer);
    return before;
}

// A document whose data view is absent or of another class gives an empty list.
C2DGraphViewList GetDataSubviews(const C2DDataVect& doc)
{
    const auto* view = dynamic_cast<const C2DDataView*>(doc.pGetDataView());
    return view ? view->GetSubviews() : C2DGraphViewList();
}

int C2DDataView::iGetNumSelected() const
{
    int n = 0;
    for (const C2DGraphView* pane : m_panes)
        n += pane->bIsSelected() ? 1 : 0;
    return n;
}

int C2DDataView::iGetNumVisible() const
{
    int n = 0;
    for (const C2DGraphView* pane : m_panes)
        n += pane->IsShown() ? 1 : 0;
    return n;
}

// Selects the pane with this id and deselects the rest; an id that no pane has clears the
// selection. The views hear of it only if at least one pane changed.
void C2DDataView::vSelectOnly(int childId)
{
    bool changed = false;
    // bSetSelection has to stand before the ||. With changed in front, the first change would
    // short-circuit the rest and leave later panes with their old selection.
    for (C2DGraphView* pane : m_panes)
        changed = pane->bSetSelection(pane->GetDlgCtrlID() == childId) || changed;
    if (changed && GetDocument())
        GetDocument()->UpdateAllViews(nullptr, kHintSelection);
}

BOOL C2DDataView::bCanPrint()
{
    return iGetNumSelected() > 0;
}

BOOL C2DDataView::bCanCopy()
{
    return iGetNumSelected() > 0;
}

// Cutting asks for two panes because vDelete keeps the last one.
BOOL C2DDataView::bCanCut()
{
    return iGetNumSelected() > 0 && m_panes.GetSize() >= 2;
}

BOOL C2DDataView::bCanDelete()
{
    return iGetNumSelected() > 0 && m_panes.GetSize() >= 2;
}

// The first graph of the first pane decides the format for copying and pasting alike, so an empty
// stack has none and pastes nothing.
const char* C2DDataView::clipboardFormat() const
{
    if (m_panes.GetSize() == 0)
        return nullptr;
    const C2DGraphVect* doc = m_panes[0]->GetDocument();
    return doc && doc->GetSize() > 0 ? plotkit::clipboardFormat(doc->GetAt(0)->pGetData()) : nullptr;
}

BOOL C2DDataView::bCanPaste()
{
    // Menu updates ask this from idle time, and also from within another clipboard use's wait
    // for the owner's answer: the clipboard is then left to that use and paste is not offered.
    const char* format = clipboardFormat();
    if (!format)
        return FALSE;
    const ui::ClipboardSession clipboard;
    return clipboard.IsOpen() && wxTheClipboard->IsSupported(wxDataFormat(format));
}

// Collects series in pane order and, within a pane, in graph order. The pointers are borrowed; the
// series stay where they are.
std::vector<C2DData*> C2DDataView::selectedSeries() const
{
    std::vector<C2DData*> series;
    for (const C2DGraphView* pane : m_panes) {
        const C2DGraphVect* doc = pane->GetDocument();
        if (!pane->bIsSelected() || !doc)
            continue;
        for (int j = 0; j < doc->GetSize(); ++j)
            if (C2DData* data = doc->GetAt(j)->pGetData())
                series.push_back(data);
    }
    return series;
}

// Offers the selection as text and, where possible, also as a graph file under the view's own
// format. Both are built before the clipboard is opened, so it is held only for handing them over.
void C2DDataView::vCopy()
{
    if (iGetNumSelected() == 0)
        return;
    wxBusyCursor wait;
    const std::vector<C2DData*> series = selectedSeries();
    const char* format = clipboardFormat();
    const std::optional<std::string> file = plotkit::graphFileBytes(series);
    const std::string text = plotkit::textPayload(series);
    const ui::ClipboardSession clipboard;
    if (!clipboard.IsOpen())
        return;
    auto* both = new wxDataObjectComposite;
    // The text flavour ends in its zero byte; the toolkit's text object adds its own.
    both->Add(new wxTextDataObject(wxString::FromUTF8(text.c_str())), true);
    // Without file bytes or a format name the text still goes out alone. The custom object copies
    // the bytes, so file may end with this method.
    if (file && format) {
        auto* custom = new wxCustomDataObject(wxDataFormat(format));
        custom->SetData(file->size(), file->data());
        both->Add(custom);
    }
    // The clipboard takes ownership of the composite, which in turn owns the two parts. Flush asks
    // for the data to stay available after the program ends.
    wxTheClipboard->SetData(both);
    wxTheClipboard->Flush();
}

void C2DDataView::vCut()
{
    // While another use holds the clipboard nothing is copied, so nothing is deleted either.
    if (wxTheClipboard->IsOpened())
        return;
    vCopy();
    vDelete();
}

// Reads the block first and closes the clipboard before any pane is made. Each series that can be
// drawn is added to the document and gets a pane at the bottom of the stack.
void C2DDataView::vPaste()
{
    const char* format = clipboardFormat();
    if (!format || !GetDocument())
        return;
    wxBusyCursor wait;
    wxCustomDataObject block{wxDataFormat(format)};
    bool got = false;
    {
        const ui::ClipboardSession clipboard;
        got = clipboard.IsOpen() && wxTheClipboard->IsSupported(wxDataFormat(format)) &&
              wxTheClipboard->GetData(block);
    }
    if (!got)
        return;
    // This view points into block, which has to outlive the loop that reads the series from it.
    const std::string_view bytes(static_cast<const char*>(block.GetData()), block.GetSize());
    {
        NoRedraw frozen(this);
        const CRect client = clientOf(this);
        for (C2DData* pasted : plotkit::pasteProfiles(bytes)) {
            std::unique_ptr<C2DData> series(pasted);
            // Series that no graph draws are not pasted.
            std::unique_ptr<C2DGraph> made = plotkit::makeGraph(*series);
            if (!made)
                continue;
            // The document takes the series over only once a graph exists for it; until then the
            // unique_ptr deletes a series that is skipped. The graph was built on the same object,
            // so the pointer it works from stays valid.
            GetDocument()->Add(series.release());
            C2DGraph* graph = made.release();
            graph->iSetColorIndex(m_panes.GetSize());
            // New panes start at the full client size; the vUpdateLayout call after the loop gives
            // them their place.
            C2DGraphView* pane = newPane(graph, client, kPanePlot + m_counter);
            m_panes.Add(pane);
            ++m_counter;
            pane->OnInitialUpdate();
        }
    }
    vUpdateLayout();
    GetDocument()->UpdateAllViews(nullptr, kHintPasted);
}

// The pane leaves m_panes before it is destroyed, so nothing that runs during Destroy finds it in
// the list.
void C2DDataView::destroyPane(int index)
{
    C2DGraphView* pane = m_panes[index];
    m_panes.RemoveAt(index);
    pane->Destroy();
}

// Removes selected panes from the top down but keeps at least one. With three panes, all selected,
// the first two go and the third stays, still selected.
void C2DDataView::vDelete()
{
    if (iGetNumSelected() == 0)
        return;
    bool deleted = false;
    // The index does not move after a removal, because the next pane has then slid into the same
    // slot.
    for (int i = 0; i < m_panes.GetSize();) {
        if (!m_panes[i]->bIsSelected()) {
            ++i;
            continue;
        }
        // The last pane stays.
        if (m_panes.GetSize() < 2)
            break;
        destroyPane(i);
        deleted = true;
    }
    if (deleted) {
        vUpdateLayout();
        if (GetDocument())
            GetDocument()->UpdateAllViews(nullptr, kHintPasted);
    }
}

BOOL C2DDataView::bCanMerge()
{
    return iGetNumSelected() >= 2;
}

BOOL C2DDataView::bCanSplit()
{
    for (const C2DGraphView* pane : m_panes)
        if (pane->bIsSelected() && pane->GetDocument() && pane->GetDocument()->GetSize() > 1)
            return TRUE;
    return FALSE;
}

// Moves the graphs of the other selected panes into the first selected one and then destroys the
// emptied panes. The check for two selected panes also guarantees that the search for the first
// one ends.
void C2DDataView::vMerge()
{
    if (!bCanMerge())
        return;
    {
        NoRedraw frozen(this);
        int first = 0;
        while (!m_panes[first]->bIsSelected())
            ++first;
        C2DGraphView* target = m_panes[first];
        C2DGraphVect* into = target->GetDocument();
        // The first graph of the target sets the x mode for the series that join it, so the merged
        // pane has one kind of x axis. An empty target gives mode 0.
        const int mode =
            into->GetSize() > 0 && into->GetAt(0)->pGetData() ? into->GetAt(0)->pGetData()->iGetXMode() : 0;
        for (int i = first + 1; i < m_panes.GetSize(); ++i) {
            C2DGraphVect* from = m_panes[i]->GetDocument();
            if (!m_panes[i]->bIsSelected() || !from)
                continue;
            for (int j = 0; j < from->GetSize(); ++j) {
                C2DGraph* graph = from->GetAt(j);
                if (graph->pGetData())
                    graph->pGetData()->iSetXMode(mode);
                into->Add(graph);
            }
            // The graphs now belong to the target. The source document has to let go of them
            // before its pane is destroyed, since a pane deletes a document it owns.
            from->vDetachGraphs();
        }
        // Going downwards keeps the lower indexes, and with them first, valid while panes are
        // removed.
        for (int i = m_panes.GetUpperBound(); i > first; --i)
            if (m_panes[i]->bIsSelected())
                destroyPane(i);
        target->vResetTraceLayout();
    }
    vUpdateLayout();
    if (GetDocument())
        GetDocument()->UpdateAllViews(nullptr, kHintPanes);
}

// Works on the first selected pane: its first graph stays and each further one moves to a new pane
// at the bottom of the stack. Three graphs thus give two new panes.
void C2DDataView::vSplit()
{
    if (!bCanSplit())
        return;
    {
        NoRedraw frozen(this);
        int first = 0;
        while (!m_panes[first]->bIsSelected())
            ++first;
        C2DGraphView* pane = m_panes[first];
        C2DGraphVect* doc = pane->GetDocument();
        const CRect client = clientOf(this);
        const int count = doc->GetSize();
        for (int j = 1; j < count; ++j) {
            C2DGraphView* added = newPane(doc->GetAt(j), client, kPanePlot + m_counter);
            m_panes.Add(added);
            ++m_counter;
            added->OnInitialUpdate();
        }
        // Removing from the end keeps the remaining indexes valid. The readout is measured
        // afterwards because it holds one rectangle per graph.
        for (int j = count - 1; j >= 1; --j)
            doc->RemoveAt(j);
        pane->vResetTraceLayout();
    }
    vUpdateLayout();
    if (GetDocument())
        GetDocument()->UpdateAllViews(nullptr, kHintPanes);
}

BOOL C2DDataView::bCanMaximize()
{
    return m_panes.GetSize() >= 2 && iGetNumSelected() > 0;
}

// A stack with a single pane also counts as maximized, since this asks only how many panes are
// shown.
BOOL C2DDataView::bIsMaximized()
{
    return m_panes.GetSize() > 0 && iGetNumVisible() == 1;
}

// Shows the first selected pane and hides the rest, even if more are selected. Without a selection
// every pane is shown again, so the view never ends up blank this way.
void C2DDataView::vMaximize()
{
    bool shown = false;
    for (C2DGraphView* pane : m_panes) {
        const bool show = !shown && pane->bIsSelected();
        pane->Show(show);
        shown = shown || show;
    }
    if (!shown)
        vRestore();
    vUpdateLayout();
}

void C2DDataView::vRestore()
{
    for (C2DGraphView* pane : m_panes)
        pane->Show(true);
    vUpdateLayout();
}

BOOL C2DDataView::bHasPeaks()
{
    for (const C2DGraphView* pane : m_panes)
        if (const C2DGraphVect* doc = pane->GetDocument())
            for (int j = 0; j < doc->GetSize(); ++j)
                if (doc->GetAt(j)->pGetData() && doc->GetAt(j)->pGetData()->bHasPeaks())
                    return TRUE;
    return FALSE;
}

// Panes with several graphs do not count, because peak and baseline editing needs one series to
// work on. One fitting pane is enough.
bool C2DDataView::onePaneWith(bool (*test)(const C2DData*)) const
{
    for (const C2DGraphView* pane : m_panes) {
        const C2DGraphVect* doc = pane->GetDocument();
        if (doc && doc->GetSize() == 1 && doc->GetAt(0)->pGetData() && test(doc->GetAt(0)->pGetData()))
            return true;
    }
    return false;
}

BOOL C2DDataView::bCanModifyPeaks()
{
    return onePaneWith([](const C2DData* d) { return d->bHasPeaks() != 0; });
}

BOOL C2DDataView::bCanSelectBaseline()
{
    return onePaneWith([](const C2DData* d) { return d->bHasBaseline() != 0; });
}

void C2DDataView::vSelectBaseline()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSelectBaseline();
}

void C2DDataView::vSetNullMode()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSetNullMode();
}

void C2DDataView::vSetZoomMode()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSetZoomMode();
}

void C2DDataView::vSetReduceMode()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSetReduceMode();
}

void C2DDataView::vSetSplitPeaksMode()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSetSplitPeaksMode();
}

void C2DDataView::vSetDrawPeaksMode()
{
    for (C2DGraphView* pane : m_panes)
        pane->vSetDrawPeaksMode();
}

void C2DDataView::vResetAxes()
{
    for (C2DGraphView* pane : m_panes)
        if (pane->bIsSelected())
            pane->vResetAxes();
}

// The mode setters go through every pane; the last pane is the one asked to answer for the stack.
BOOL C2DDataView::IsInZoomMode() const
{
    return m_panes.GetSize() > 0 && m_panes[m_panes.GetUpperBound()]->IsInZoomMode();
}

BOOL C2DDataView::IsInReduceMode() const
{
    return m_panes.GetSize() > 0 && m_panes[m_panes.GetUpperBound()]->IsInReduceMode();
}

BOOL C2DDataView::IsInNullMode() const
{
    return m_panes.GetSize() > 0 && m_panes[m_panes.GetUpperBound()]->IsInNullMode();
}

// Prints the selected panes as equal bands, whether or not they are shown. The division rounds
// down, so 1000 units for 3 panes give bands of 333 and leave 1 unused at the bottom. The caller's
// rectangle is put back at the end.
void C2DDataView::OnPrint(CDC* dc, CPrintInfo* info)
{
    const int selected = iGetNumSelected();
    if (selected == 0)
        return;
    const CRect q = info->m_rectDraw;
    const int band = q.Height() / selected;
    int top = q.top;
    for (C2DGraphView* pane : m_panes) {
        if (!pane->bIsSelected())
            continue;
        info->m_rectDraw = CRect(q.left, top, q.right, top + band);
        pane->OnPrint(dc, info);
        top += band;
    }
    info->m_rectDraw = q;
}

// ---- the instrument data view -------------------------------------------------------------------

CNDataVectorView::CNDataVectorView()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewZoomin(); }, ID_VIEW_ZOOMIN);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewZoomout(); }, ID_VIEW_ZOOMOUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewSelect(); }, ID_VIEW_SELECT);
    // The update handlers keep the menu check marks in step with the mode the panes report,
    // however that mode was set.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsInZoomMode()); }, ID_VIEW_ZOOMIN);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsInReduceMode()); }, ID_VIEW_ZOOMOUT);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsInNullMode()); }, ID_VIEW_SELECT);
}

// Calls CView directly, since the base class would make a pane for each series. Here all line
// series share one graph document and one pane.
void CNDataVectorView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    C2DDataVect* doc = GetDocument();
    if (!doc)
        return;
    auto* graphDoc = new C2DGraphVect;
    for (int i = 0; i < doc->GetSize(); ++i) {
        auto* line = dynamic_cast<CLineData*>(doc->GetAt(i));
        if (!line)
            continue;
        auto* graph = new CNLineGraph(line);
        graph->iSetColorIndex(i);
        graphDoc->Add(graph);
    }
    // Without a line series no pane is made, and the document has no view to own it, so it is
    // deleted here.
    if (graphDoc->GetSize() == 0) {
        delete graphDoc;
        return;
    }
    auto* pane = new C2DGraphView;
    pane->bSetSelection(FALSE);
    graphDoc->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(this, kPanePlot, clientOf(this));
    m_panes.Add(pane);
    pane->OnInitialUpdate();
}

BOOL CNDataVectorView::bCanDelete()
{
    return iGetNumSelected() > 0 && m_panes.GetSize() >= 1;
}

// Unlike the base class this may remove the last pane too. The loop runs backwards so that a
// removal does not shift panes still to be tested.
void CNDataVectorView::vDelete()
{
    if (iGetNumSelected() == 0)
        return;
    for (int i = m_panes.GetUpperBound(); i >= 0; --i)
        if (m_panes[i]->bIsSelected())
            destroyPane(i);
    vUpdateLayout();
    if (GetDocument())
        GetDocument()->UpdateAllViews(nullptr, kHintPasted);
}

// The command is a switch: chosen a second time, it returns the panes to null mode.
void CNDataVectorView::OnViewZoomin()
{
    if (IsInZoomMode())
        vSetNullMode();
    else
        vSetZoomMode();
}

void CNDataVectorView::OnViewZoomout()
{
    if (IsInReduceMode())
        vSetNullMode();
    else
        vSetReduceMode();
}

void CNDataVectorView::OnViewSelect()
{
    if (!IsInNullMode())
        vSetNullMode();
}
