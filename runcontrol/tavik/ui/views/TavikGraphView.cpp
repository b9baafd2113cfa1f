// TavikGraphView.cpp -- the electropherogram view: the traces of the selected capillary in one
// graph pane, or the sample-data view's message.
#include <tavikui/TavikGraphView.h>

#include <tavikcore/ElectropherogramRange.h>
#include <tavikcore/MacrosAndApps.h>

#include <plotkit/LineData.h>
#include <plotkit/LineGraph.h>

#include <algorithm>
#include <memory>

// Draws the traces of a capillary as coloured lines in one graph pane, or a message when none is
// selected. ShowTraces removes the old panes and data, fills m_pData with new lines and calls
// OnInitialUpdate, which wraps each line in a graph and builds the pane. The panes draw from
// m_pData, so they have to go before its contents do.
IMPLEMENT_DYNCREATE(CTavikGraphView, CNDataVectorView)

CTavikGraphView::CTavikGraphView() : m_pData(std::make_unique<CNDataVector>())
{
    m_pData->AddView(this);
}

CTavikGraphView::~CTavikGraphView()
{
    // The panes draw the data vector's traces: they go before it does.
    while (m_panes.GetSize() > 0)
        destroyPane(m_panes.GetUpperBound());
    m_pData->RemoveView(this);
}

void CTavikGraphView::ShowTraces(std::vector<CElectropherogramTrace> traces, const std::vector<int>& channels)
{
    // Despite its name this also deletes the panes, since SelectAllGraphs ends in vDelete. It must
    // come before the loop that frees their data.
    SelectAllGraphs();
    while (m_pData->GetSize() > 0) {
        C2DData* data = m_pData->GetAt(m_pData->GetUpperBound());
        m_pData->RemoveAt(m_pData->GetUpperBound());
        delete data; // the data vector owned it
    }
    for (CElectropherogramTrace& t : traces) {
        const int n = int(t.values.size());
        if (n == 0)
            continue;
        auto values = std::make_unique<double[]>(std::size_t(n));
        std::copy(t.values.begin(), t.values.end(), values.get());
        auto segment = std::make_unique<CXSegment[]>(1);
        // One segment spans all the points by index, both ends included: 5 values give 0 to 4.
        segment[0] = CXSegment(t.xStart, t.xStep, 0, n - 1);
        // The trace frees the values and the x segment.
        m_pData->Add(new CLineData(n, values.release(), 1, segment.release(), t.name, t.xUnits, t.yUnits, 1));
    }
    m_naTraceChannels = channels;
    OnInitialUpdate();
}

void CTavikGraphView::OnInitialUpdate()
{
    if (m_pData->GetSize() == 0)
        return;
    auto graphs = std::make_unique<C2DGraphVect>();
    int trace = 0;
    for (int i = 0; i < m_pData->GetSize(); ++i) {
        auto* line = dynamic_cast<CLineData*>(m_pData->GetAt(i));
        if (!line)
            continue;
        auto* graph = new CLineGraph(line);
        // Channels are matched to lines by position. With channels {0, 2} the second line gets
        // channel 2, and a third line, past the end of the list, falls back to its own index, 2.
        const int channel =
            std::size_t(trace) < m_naTraceChannels.size() ? m_naTraceChannels[std::size_t(trace)] : trace;
        const std::string label = CMacrosAndApps::IsGenotyping() ? std::string() : line->GetName();
        graph->iSetColorIndex(getTraceColorIndex ? getTraceColorIndex(channel, label) : channel);
        graphs->Add(graph);
        ++trace;
    }
    if (graphs->GetSize() == 0)
        return;
    // With autoscale off only the y axis is fixed; the x axis keeps the range of the data.
    if (m_pRange && !m_pRange->m_bAutoscale)
        graphs->SetAxes(graphs->GetXRange(), CDblRange(m_pRange->m_nMinimum, m_pRange->m_nMaximum));
    CRect client;
    GetClientRect(&client);
    auto* pane = new C2DGraphView;
    pane->bSetSelection(FALSE);
    C2DGraphVect* doc = graphs.release(); // the pane's document goes with its last view
    doc->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(this, kPaneId, client);
    m_panes.Add(pane);
    pane->OnInitialUpdate();
    Refresh();
}

void CTavikGraphView::vDelete()
{
    if (iGetNumSelected() == 0)
        return;
    bool removed = false;
    // Counting down keeps the indices still to be visited valid while panes are removed.
    for (int i = m_panes.GetUpperBound(); i >= 0; --i) {
        if (m_panes[i]->bIsSelected()) {
            destroyPane(i);
            removed = true;
        }
    }
    if (removed)
        vUpdateLayout();
}

void CTavikGraphView::SelectAllGraphs()
{
    for (C2DGraphView* pane : m_panes)
        pane->bSetSelection(TRUE);
    vDelete();
}

void CTavikGraphView::OnDraw(CDC* dc)
{
    // Capillary 0 means none selected. Without the hook no message is drawn either.
    if (!getSelectedCapillary || getSelectedCapillary() != 0)
        return;
    CRect client;
    GetClientRect(&client);
    dc->DrawText(m_csMessage, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

BOOL CTavikGraphView::OnPreparePrinting(CPrintInfo* info)
{
    return CNDataVectorView::OnPreparePrinting(info);
}
