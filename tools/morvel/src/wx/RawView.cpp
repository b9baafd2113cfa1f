// RawView.cpp -- the scan line pane.
#include <morvel/RawView.h>

#include <plotkit/GraphVect.h>
#include <plotkit/LineData.h>
#include <plotkit/LineGraph.h>

namespace {

constexpr int kPaneId = 0xE900;

} // namespace

void CRawView::RemovePanes()
{
    // Every pane goes, not only the selected ones: each line brings a pane of its own, and a pane
    // left behind would draw series that no longer exist.
    if (m_panes.GetSize() == 0)
        return;
    while (m_panes.GetSize() > 0)
        destroyPane(m_panes.GetSize() - 1);
    vUpdateLayout();
}

void CRawView::Rebuild(const std::vector<int>& colours)
{
    C2DDataVect* doc = GetDocument();
    if (!doc || doc->GetSize() == 0)
        return;
    auto* graphs = new C2DGraphVect;
    for (int i = 0; i < doc->GetSize(); ++i) {
        auto* line = dynamic_cast<CLineData*>(doc->GetAt(i));
        if (!line)
            continue;
        auto* graph = new CNLineGraph(line);
        graph->iSetColorIndex(
            static_cast<std::size_t>(i) < colours.size() ? colours[static_cast<std::size_t>(i)] : i);
        graphs->Add(graph);
    }
    if (graphs->GetSize() == 0) {
        delete graphs;
        return;
    }
    CRect client;
    GetClientRect(&client);
    auto* pane = new C2DGraphView;
    pane->bSetSelection(FALSE);
    graphs->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(this, kPaneId, client);
    m_panes.Add(pane);
    pane->OnInitialUpdate();
}
