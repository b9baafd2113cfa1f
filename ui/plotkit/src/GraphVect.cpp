// GraphVect.cpp -- the graph document: adding graphs, axis set-up, zoom stacks, modes, fonts.
#include "plotkit/GraphVect.h"

#include "plotkit/DataVect.h"

#include <algorithm>
#include <cmath>

// Groups the graphs of one plot with their two axes, title and palette. Adding a graph widens the
// axes to take in its data, and a reset computes them afresh from all the series. Zooming pushes
// ranges on the axes, and popping goes back. Changes that affect the display end in a common
// update, which notifies the views of this document and those of the data document found through
// the first graph.
IMPLEMENT_DYNCREATE(C2DGraphVect, CDocument)

namespace {

// The starting palette, copied into each new document, so changing a document's palette leaves
// this table as it is.
constexpr std::array<COLORREF, 16> kPalette = {
    RGB(0, 191, 0),     RGB(0, 0, 255),     RGB(0, 0, 0),       RGB(255, 0, 0),
    RGB(0, 128, 128),   RGB(166, 202, 240), RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 130, 255), RGB(53, 193, 0),    RGB(0, 255, 255),   RGB(128, 0, 128),
    RGB(193, 62, 64),   RGB(166, 202, 240), RGB(255, 255, 14),  RGB(255, 255, 255)};

// The y range gets 5 % room above and below; the x range stays exact unless the graph asks for room
// on its sides.
void addMargins(CDblRange& x, CDblRange& y, double xRoom = 0)
{
    // For y from 0 to 100 the span is 100 and the result is -5 to 105. A flat range has span 0 and
    // stays flat.
    const double span = std::fabs(y.dGetMax() - y.dGetMin());
    y = CDblRange(y.dGetMin() - 0.05 * span, y.dGetMax() + 0.05 * span);
    // The comparison rejects a NaN and the second test an infinity, either of which would spoil
    // the axis range.
    if (xRoom > 0 && std::isfinite(xRoom))
        x = CDblRange(x.dGetMin() - xRoom, x.dGetMax() + xRoom);
}

// A range of one value gets one unit on each side of it, so the series stays in the middle of the
// plot (a fixed -1 to 1 left a histogram of one pixel value, or a flat line, outside it).
void widenFlat(CDblRange& x, CDblRange& y)
{
    // A flat y of 5 becomes 4 to 6. This has to run after the margins, which cannot widen a flat
    // range by a percentage.
    if (y.dGetMax() - y.dGetMin() == 0)
        y = CDblRange(y.dGetMin() - 1, y.dGetMin() + 1);
    if (x.dGetMax() - x.dGetMin() == 0)
        x = CDblRange(x.dGetMin() - 1, x.dGetMin() + 1);
}

} // namespace

C2DGraphVect::C2DGraphVect()
    : m_xAxis(std::make_unique<C2DXAxis>(this)), m_yAxis(std::make_unique<C2DYAxis>(this)),
      m_title(std::make_unique<CGraphTitle>(this)), m_palette(kPalette)
{ }

// The document owns its graphs, but the series they refer to are not deleted here.
C2DGraphVect::~C2DGraphVect()
{
    for (C2DGraph* graph : m_graphs)
        delete graph;
    m_graphs.RemoveAll();
}

C2DGraphVect& C2DGraphVect::operator=(const C2DGraphVect& other)
{
    if (this == &other)
        return *this;
    m_graphs = other.m_graphs;
    m_current = other.m_current;
    m_palette = other.m_palette;
    m_background = other.m_background;
    auto x = std::make_unique<C2DXAxis>(this);
    *x = *other.m_xAxis;
    auto y = std::make_unique<C2DYAxis>(this);
    *y = *other.m_yAxis;
    auto title = std::make_unique<CGraphTitle>(this);
    *title = *other.m_title;
    m_xAxis = std::move(x);
    m_yAxis = std::move(y);
    m_title = std::move(title);
    return *this;
}

C2DGraph* C2DGraphVect::pGetCurrentGraph() const
{
    // The index is checked on each call, as it may be out of step with the list, for example after
    // vDetachGraphs.
    return m_current >= 0 && m_current < m_graphs.GetSize() ? m_graphs.GetAt(m_current) : nullptr;
}

CLogFont C2DGraphVect::GetFont() const
{
    return m_graphs.GetSize() > 0 ? m_graphs[0]->GetFont() : CLogFont();
}

// The first graph speaks for the plot: if it has no data the result is null, even when later
// graphs have some.
C2DDataVect* C2DGraphVect::pGetDataVect() const
{
    if (m_graphs.GetSize() == 0 || !m_graphs[0]->pGetData())
        return nullptr;
    return m_graphs[0]->pGetData()->pGetDataVect();
}

void C2DGraphVect::vUpdateAll(int hint)
{
    UpdateAllViews(nullptr, hint);
    if (C2DDataVect* data = pGetDataVect())
        data->UpdateAllViews(nullptr, hint);
}

// Expects the new graph not to be in the list yet, as the list size tells whether the present axis
// ranges belong to earlier graphs. Units and precision follow the series added last.
void C2DGraphVect::initAxesProperties(const C2DData* data, double xRoom)
{
    CDblRange x = data->GetXValRange();
    CDblRange y = data->GetYValRange();
    addMargins(x, y, xRoom);
    // The margins go on the new range only, before the merge, so those of earlier graphs do not
    // grow. An axis at -5 to 105 joined by data from 0 to 200 becomes -10 to 210. For the first
    // graph the old axis ranges are ignored.
    if (m_graphs.GetSize() > 0) {
        x |= m_xAxis->GetRange();
        y |= m_yAxis->GetRange();
    }
    widenFlat(x, y);
    m_xAxis->vSetRange(x);
    m_yAxis->vSetRange(y);
    m_xAxis->vSetUnits(data->GetXUnits().c_str());
    m_yAxis->vSetUnits(data->GetYUnits().c_str());
    m_xAxis->vSetPrecision(data->iGetXPrec());
    m_yAxis->vSetPrecision(data->iGetYPrec());
}

int C2DGraphVect::Add(C2DGraph* graph)
{
    // This has to come before the graph joins the list. A graph without data leaves the axes
    // unchanged.
    if (graph->pGetData())
        initAxesProperties(graph->pGetData(), graph->dGetXRoom(graph->pGetData()->GetXValRange()));
    if (m_graphs.GetSize() == 0)
        m_current = 0;
    const int index = m_graphs.Add(graph);
    graph->vSetGraphVect(this);
    return index;
}

// Merges the bare data ranges first and applies the margins once to the result. Units and
// precision come from the first graph, and without data there nothing changes.
void C2DGraphVect::vResetAxes()
{
    if (m_graphs.GetSize() == 0 || !m_graphs[0]->pGetData())
        return;
    const C2DData* first = m_graphs[0]->pGetData();
    CDblRange x = first->GetXValRange();
    CDblRange y = first->GetYValRange();
    for (int i = 1; i < m_graphs.GetSize(); ++i)
        if (const C2DData* data = m_graphs[i]->pGetData()) {
            x |= data->GetXValRange();
            y |= data->GetYValRange();
        }
    double xRoom = 0;
    for (C2DGraph* graph : m_graphs)
        xRoom = std::max(xRoom, graph->dGetXRoom(x));
    addMargins(x, y, xRoom);
    widenFlat(x, y);
    m_xAxis->vSetUnits(first->GetXUnits().c_str());
    m_yAxis->vSetUnits(first->GetYUnits().c_str());
    m_xAxis->vSetPrecision(first->iGetXPrec());
    m_yAxis->vSetPrecision(first->iGetYPrec());
    m_xAxis->vSetRange(x);
    m_yAxis->vSetRange(y);
    vUpdateAll(kHintAxes);
}

void C2DGraphVect::resetYAxis()
{
    if (m_graphs.GetSize() == 0 || !m_graphs[0]->pGetData())
        return;
    const C2DData* first = m_graphs[0]->pGetData();
    // Only fills the x argument of the two helpers; its value is never given to the x axis.
    CDblRange x;
    CDblRange y = first->GetYValRange();
    for (int i = 1; i < m_graphs.GetSize(); ++i)
        if (const C2DData* data = m_graphs[i]->pGetData())
            y |= data->GetYValRange();
    addMargins(x, y);
    widenFlat(x, y);
    m_yAxis->vSetUnits(first->GetYUnits().c_str());
    m_yAxis->vSetPrecision(first->iGetYPrec());
    m_yAxis->vSetRange(y);
    vUpdateAll(kHintAxes);
}

// Pushes both ranges without notifying the views; vPushAxes does the same and then updates them.
void C2DGraphVect::SetAxes(const CDblRange& x, const CDblRange& y)
{
    m_xAxis->bPushRange(x);
    m_yAxis->bPushRange(y);
}

void C2DGraphVect::vPushAxes(const CDblRange& x, const CDblRange& y)
{
    SetAxes(x, y);
    vUpdateAll(kHintAxes);
}

void C2DGraphVect::vPushXAxes(const CDblRange& x)
{
    m_xAxis->bPushRange(x);
    vUpdateAll(kHintAxes);
}

void C2DGraphVect::vPopAxes()
{
    if (m_xAxis->bPopRange() && m_yAxis->bPopRange())
        vUpdateAll(kHintAxes);
}

void C2DGraphVect::vPopStartAxes(int position)
{
    m_xAxis->bPopStartRange(position);
    m_yAxis->bPopStartRange(position);
    vUpdateAll(kHintAxes);
}

void C2DGraphVect::vDraw(CDC& dc)
{
    // Tells each graph whether it shares the plot with others.
    const int multi = m_graphs.GetSize() > 1;
    for (C2DGraph* graph : m_graphs)
        graph->vDraw(dc, m_xAxis->dGetScale(), m_yAxis->dGetScale(), multi);
}

int C2DGraphVect::bIntegrate(CSlopeInteg& params)
{
    int changed = 0;
    for (C2DGraph* graph : m_graphs)
        if (graph->pGetData())
            changed |= graph->pGetData()->bIntegrate(params);
    if (changed)
        vUpdateAll(kHintIntegrated);
    return changed;
}

void C2DGraphVect::vSetXMode(int mode)
{
    bool changed = false;
    // The views are updated only if at least one series returned something other than the
    // requested mode. The call comes before the flag is set, so each series with data receives the
    // mode.
    for (C2DGraph* graph : m_graphs)
        if (graph->pGetData() && graph->pGetData()->iSetXMode(mode) != mode)
            changed = true;
    if (changed)
        vUpdateAll(kHintModes);
}

void C2DGraphVect::vSetYMode(int mode)
{
    if (m_graphs.GetSize() == 0)
        return;
    for (C2DGraph* graph : m_graphs)
        if (graph->pGetData())
            graph->pGetData()->iSetYMode(mode);
    // Unlike vSetXMode, this updates whenever there is a graph, without comparing modes.
    vUpdateAll(kHintModes);
}

void C2DGraphVect::vSetFont(CLogFont font)
{
    for (C2DGraph* graph : m_graphs)
        graph->vSetFont(font);
    m_xAxis->vSetFont(font);
    m_yAxis->vSetFont(font);
    m_title->vSetFont(font);
    vUpdateAll(kHintFonts);
}

// Lets the graphs go without deleting them. Once the list is empty the destructor finds nothing to
// delete, so whoever detached them has to look after them.
void C2DGraphVect::vDetachGraphs()
{
    for (C2DGraph* graph : m_graphs)
        graph->vRemoveGraphVect();
    m_graphs.RemoveAll();
}

namespace plotkit {

C2DGraph* findGraph(const C2DGraphVect* graphs, const C2DData* series)
{
    if (!graphs || !series)
        return nullptr;
    for (int i = 0; i < graphs->GetSize(); ++i)
        if (graphs->GetAt(i)->pGetData() == series)
            return graphs->GetAt(i);
    return nullptr;
}

} // namespace plotkit
