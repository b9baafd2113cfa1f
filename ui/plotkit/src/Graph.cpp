// Graph.cpp -- the attributes every plotted series shares.
#include "plotkit/Graph.h"

#include "plotkit/DataVect.h"
#include "plotkit/PeakList.h"

#include <cstddef>
#include <span>

// Holds how one series is drawn and which of its peaks is selected, while the values stay in the
// data object. Colours are stored as an index, which is resolved against the data document's own
// colours if it has some, and otherwise against a built-in table or the owning graph document's
// palette.
IMPLEMENT_DYNAMIC(C2DGraph, CDocument)

C2DGraph::C2DGraph(C2DData* data) : m_data(data) { }

// Copies the owner and the look only; the series and the selected peak stay those of the target.
C2DGraph& C2DGraph::operator=(const C2DGraph& other)
{
    m_owner = other.m_owner;
    m_font = other.m_font;
    m_color = other.m_color;
    m_lineStyle = other.m_lineStyle;
    m_pointType = other.m_pointType;
    m_drawMode = other.m_drawMode;
    return *this;
}

// Returns the index in force before the call, and an index out of range changes nothing.
int C2DGraph::iSetColorIndex(int index)
{
    const int previous = m_color;
    if (index >= 0 && index < iGetNumColors())
        m_color = index;
    return previous;
}

static std::span<const COLORREF> programColours(const C2DData* series)
{
    const C2DDataVect* doc = series ? series->pGetDataVect() : nullptr;
    return doc ? doc->graphColours() : std::span<const COLORREF>();
}

int C2DGraph::iGetNumColors() const
{
    const auto own = programColours(m_data);
    return own.empty() ? 16 : static_cast<int>(own.size());
}

unsigned long C2DGraph::GetColor(int index) const
{
    if (index < 0 || index >= iGetNumColors())
        return 0;
    const auto own = programColours(m_data);
    return own.empty() ? kGraphColors[index] : own[static_cast<std::size_t>(index)];
}

// Colours set by the data document win over the owner's palette, which is consulted only when
// there are none.
COLORREF C2DGraph::screenColour() const
{
    if (!m_owner || !programColours(m_data).empty())
        return static_cast<COLORREF>(GetColor(m_color));
    return m_owner->GetPaletteColor(m_color);
}

int C2DGraph::bSetSelPeak(int i)
{
    if (i >= 0 && m_data && m_data->bHasPeaks() && i < m_data->GetPeaks().GetSize()) {
        // Choosing the selected peak again clears the selection, yet still returns 1 because the
        // index was valid.
        m_selPeak = m_selPeak == i ? -1 : i;
        return 1;
    }
    m_selPeak = -1;
    return 0;
}

// Sets the selection without toggling, so repeating a call keeps the peak selected.
void C2DGraph::vSetSelPeak(int i)
{
    const bool has = i >= 0 && m_data && m_data->bHasPeaks() && i < m_data->GetPeaks().GetSize();
    m_selPeak = has ? i : -1;
}

CDblPt C2DGraph::MapXExact(double x)
{
    return m_data ? m_data->MapXExact(x) : CDblPt();
}
