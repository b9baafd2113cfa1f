// SampleListView.cpp -- the sample list view.
#include "plotkit/SampleListView.h"

// Keeps a set of graph panes as child windows of one view, each pane attached to the C2DGraphVect
// passed to pAddPane. Adding a pane creates its window, records it in m_panes and lays the view
// out again. Both delete commands end in removeAll, which destroys panes, repeats the layout once
// and then tells the document's views to refresh.
IMPLEMENT_DYNCREATE(ZQSampleListView, CNDataVectorView)

ZQSampleListView::ZQSampleListView()
{
    (void)m_unused;
    // One window per sample list: a second one is never opened.
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ID_WINDOW_NEW);
}

ZQSampleListDoc* ZQSampleListView::GetDocument() const
{
    return dynamic_cast<ZQSampleListDoc*>(ui::DocumentView::GetDocument());
}

C2DGraphView* ZQSampleListView::pAddPane(C2DGraphVect* graphs)
{
    CRect client;
    GetClientRect(&client);
    auto* pane = new C2DGraphView;
    graphs->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(this, kPanePlot + m_counter, client);
    // The counter goes up per pane added, not per pane present, so removing a pane does not make
    // the next one reuse an id.
    ++m_counter;
    m_panes.Add(pane);
    pane->OnInitialUpdate();
    vUpdateLayout();
    return pane;
}

void ZQSampleListView::removeAll(bool selectedOnly)
{
    // Counting down keeps the indexes still to be visited valid if destroyPane takes the entry out
    // of m_panes.
    for (int i = m_panes.GetUpperBound(); i >= 0; --i)
        if (!selectedOnly || m_panes[i]->bIsSelected())
            destroyPane(i);
    vUpdateLayout();
    if (GetDocument())
        GetDocument()->UpdateAllViews(nullptr, kHintRefresh);
}

void ZQSampleListView::vDelete()
{
    if (iGetNumSelected() > 0)
        removeAll(true);
}

void ZQSampleListView::vDeleteAll()
{
    if (m_panes.GetSize() > 0)
        removeAll(false);
}

void ZQSampleListView::OnViewMaximize()
{
    if (bIsMaximized())
        vRestore();
    else
        vMaximize();
}

void ZQSampleListView::OnUpdateViewMaximize(wxUpdateUIEvent& event)
{
    event.Enable(bCanMaximize());
    event.SetText(bIsMaximized() ? "R&estore" : "Maximiz&e");
}

void ZQSampleListView::OnEditSelectAll()
{
    for (C2DGraphView* pane : m_panes)
        pane->bSetSelection(TRUE);
}

void ZQSampleListView::ReduceToStartPoint(int level)
{
    if (iGetNumSelected() == 0)
        return;
    for (C2DGraphView* pane : m_panes)
        if (C2DCoordView* plot = pane->pGetCoordView()) {
            plot->vReduceToStartPoint(level);
            plot->vSetNullMode();
        }
}

C2DGraphView* ZQSampleListView::getNextSelectedView(int& index) const
{
    if (iGetNumSelected() == 0)
        return nullptr;
    // Start with -1 and pass the returned index back in to continue. With panes 1 and 3 selected,
    // the calls give 1, then 3, then nullptr.
    index = std::max(index, -1);
    for (++index; index < m_panes.GetSize(); ++index)
        if (m_panes[index]->bIsSelected())
            return m_panes[index];
    return nullptr;
}
