// plotkit/Graph.h -- one plotted series and its drawing attributes.
#pragma once

#include "plotkit/2DData.h"

#include <ui/DC.h>
#include <ui/LogFont.h>

class C2DGraph;
class CPtType;

namespace plotkit {
/// The graph document as the graphs it holds and its title see it: its graphs, and the palette
/// their colour indices name on screen.
class GraphOwner {
public:
    virtual int GetSize() const = 0;
    virtual C2DGraph* GetAt(int i) const = 0;
    virtual COLORREF GetPaletteColor(int i) const = 0;
    virtual COLORREF getBackgroundColor() const = 0;

protected:
    ~GraphOwner() = default;
};
} // namespace plotkit

/// The drawing attributes of a graph. Set operations return the previous index and ignore an
/// index out of range.
class I2DGraphAttr {
public:
    virtual ~I2DGraphAttr() = default;
    virtual int iGetNumDrawModes() const = 0;
    virtual int iSetDrawModeIndex(int index) = 0;
    virtual int iGetDrawModeIndex() const = 0;
    virtual std::string GetDrawModeName(int index) = 0;
    virtual int iGetNumColors() const = 0;
    virtual int iSetColorIndex(int index) = 0;
    virtual int iGetColorIndex() const = 0;
    virtual unsigned long GetColor(int index) const = 0;
    virtual int iGetNumLineStyles() const = 0;
    virtual int iSetLineStyleIndex(int index) = 0;
    virtual int iGetLineStyleIndex() const = 0;
    virtual int iGetLineStyle(int index) const = 0;
    virtual int iGetNumPointTypes() const = 0;
    virtual int iSetPointTypeIndex(int index) = 0;
    virtual int iGetPointTypeIndex() const = 0;
    virtual CPtType* pGetPointType(int index) const = 0;
};

/// The fixed colours of graphs (printing, markers, peak labels); indices 13 to 15 repeat the
/// darkest greys of the table's family so every accepted index has a colour.
inline constexpr COLORREF kGraphColors[16] = {
    RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 0, 0),       RGB(255, 0, 0),
    RGB(0, 127, 127), RGB(127, 0, 127), RGB(127, 127, 0),   RGB(0, 0, 127),
    RGB(127, 0, 0),   RGB(0, 127, 0),   RGB(127, 127, 127), RGB(127, 0, 255),
    RGB(255, 0, 127), RGB(63, 63, 63),  RGB(191, 191, 191), RGB(0, 0, 0)};

class C2DGraph : public CDocument, public I2DGraphAttr {
    DECLARE_DYNAMIC(C2DGraph)
public:
    explicit C2DGraph(C2DData* data);
    /// Copies owner, font and the four indices; not the series nor the selected peak.
    C2DGraph& operator=(const C2DGraph& other);

    virtual void vDraw(CDC& dc, double xScale, double yScale, int bMulti) = 0;
    virtual int bHitTestBaseline(CDC&, double, double, CPoint&, CDblPt&, CDblPt&, CDblPt&) { return 0; }
    virtual int bIsBaselineSelected() { return 0; }
    virtual void vSelectBaseline(CDC&, double, double) { }
    virtual int iGetSelectedBaselineNode() { return -1; }
    /// Room in x units the axes leave on each side of the x range `x` when they are set up, so that
    /// what the graph draws at the first and last x is not hidden by the plot's edges; none here.
    virtual double dGetXRoom(const CDblRange& x) const
    {
        (void)x;
        return 0;
    }

    int iGetDrawModeIndex() const override { return m_drawMode; }
    int iGetNumColors() const override;
    int iSetColorIndex(int index) override;
    int iGetColorIndex() const override { return m_color; }
    unsigned long GetColor(int index) const override;
    int iGetLineStyleIndex() const override { return m_lineStyle; }
    int iGetPointTypeIndex() const override { return m_pointType; }

    /// The colour of the graph's lines on screen: its own colour when its document's program has a
    /// colour table (C2DDataVect::graphColours), else the graph document's palette entry.
    COLORREF screenColour() const;

    /// The graph document that holds the graph; null for none.
    void vSetGraphVect(const plotkit::GraphOwner* owner) { m_owner = owner; }
    void vRemoveGraphVect() { m_owner = nullptr; }
    C2DData* pGetData() const { return m_data; }
    void vSetFont(CLogFont font) { m_font = font; }
    CLogFont GetFont() const { return m_font; }
    /// Toggles the selection of peak i; clears it (FALSE) for a peak the series does not have.
    int bSetSelPeak(int i);
    int iGetSelPeak() const { return m_selPeak; }
    /// Highlights peak i (no toggling); -1 or a peak the series does not have highlights none.
    void vSetSelPeak(int i);
    CDblPt MapXExact(double x);

protected:
    C2DGraph() = default;

    const plotkit::GraphOwner* m_owner = nullptr;
    CLogFont m_font{100, "Arial", 0};
    C2DData* m_data = nullptr;
    int m_color = 0;
    int m_lineStyle = 0;
    int m_pointType = 0;
    int m_drawMode = 0;
    int m_selPeak = -1;
};

using C2DGraphList = CTypedPtrArray<C2DGraph>;
