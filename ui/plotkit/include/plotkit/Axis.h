// plotkit/Axis.h -- the axes of a graph document: the shown range with its zoom stack, the scale
// from values to logical units, label spacing, and drawing.
#pragma once

#include "plotkit/Types.h"

#include <ui/DC.h>
#include <ui/Document.h>
#include <ui/LogFont.h>

#include <memory>
#include <string>
#include <vector>

class C2DGraphVect;

class C2DAxis : public CDocument {
    DECLARE_DYNAMIC(C2DAxis)
public:
    ~C2DAxis() override;
    C2DAxis& operator=(const C2DAxis& other);

    C2DGraphVect* pGetGraphVect() const { return m_owner; }
    /// The current range, or (0, 0) with an empty stack; the full range is the first one pushed.
    CDblRange GetRange() const;
    CDblRange getFullRange() const;
    int iGetStackSize() const { return static_cast<int>(m_ranges.size()); }
    double dGetScale() const { return m_scale; }
    void vSetFont(CLogFont font) { m_font = font; }
    const CLogFont& GetFont() const { return m_font; }
    void vSetUnits(const char* units) { m_units = units ? units : ""; }
    const std::string& GetUnits() const { return m_units; }
    void vSetPrecision(int precision) { m_precision = precision; }
    int iGetPrecision() const { return m_precision; }
    void vSetTicSizes(int major, int mid, int minor);

    /// How many labels of `labelSize` fit in the pixel span with a label's gap between them.
    int iCalcMaxLabs(const CRange& pixels, int labelSize) const;
    /// A power of ten that splits the range into about `maxLabels` intervals. Always ends; ranges
    /// at or below 0 are treated as their mirror image so they get as many intervals.
    double dCalcLabInc(const CDblRange& range, int maxLabels) const;
    /// Decimals that show an increment.
    int iGetLabPrec(double increment) const;

    virtual void draw(CDC& dc, const CRect& rect, const CRange& pixels) = 0;

protected:
    explicit C2DAxis(C2DGraphVect* owner);
    friend class C2DGraphVect;

    virtual void vDrawTic(CDC& dc, int position, int size) = 0;
    virtual void vLabelTic(CDC& dc, int position, const char* text, int row) = 0;

    void vSetRange(const CDblRange& range);
    int bPushRange(const CDblRange& range);
    int bPopRange();
    int bPopStartRange(int position);

    void vComputeScale();
    /// Text mode with origins at 0 and the font mapped: the set-up of every measurement.
    void vPrepare(CDC& dc);
    /// Which tics and labels to draw between the majors.
    struct TicPlan {
        double increment = 1.0;
        int precision = 0;
        bool minorTics = false;
        bool midTics = false;
        bool midLabels = false;
        bool minorLabels = false;
    };
    TicPlan plan(const CDblRange& range, int maxLabels) const;
    /// The major, mid and minor tics with their labels from the smaller to the larger bound.
    void vDrawTics(CDC& dc, const CDblRange& range, const TicPlan& plan);

    C2DGraphVect* m_owner;
    std::vector<std::unique_ptr<CDblRange>> m_ranges;
    std::string m_units;
    CLogFont m_font{100, "Arial", 0};
    double m_scale = 1.0;
    int m_precision = 0;
    int m_majorTic = 160; // twips across the axis
    int m_midTic = 120;
    int m_spare = 0;
    int m_minorTic = 80;
};

class C2DXAxis : public C2DAxis {
    DECLARE_DYNAMIC(C2DXAxis)
public:
    explicit C2DXAxis(C2DGraphVect* owner) : C2DAxis(owner) { }
    using C2DAxis::operator=;
    int iGetWndHeight(CDC& dc);
    /// The x axis labels the range it is given.
    void draw(CDC&, const CRect&, const CRange&) override { }
    /// The labels stay whole inside `rect`: one that would cross its left edge, or the units at
    /// its right end, moves inward.
    void draw(CDC& dc, const CRect& rect, const CRange& pixels, const CDblRange& values);
    /// Pixels the plot leaves right of its last value so that the label there and the units
    /// beside it fit whole.
    int iGetEndRoom(CDC& dc, const CDblRange& values);

protected:
    void vDrawTic(CDC& dc, int position, int size) override;
    void vLabelTic(CDC& dc, int position, const char* text, int row) override;

private:
    // Device columns a label may take while the axis draws.
    int m_labelLeft = 0;
    int m_labelRight = 0;
};

class C2DYAxis : public C2DAxis {
    DECLARE_DYNAMIC(C2DYAxis)
public:
    explicit C2DYAxis(C2DGraphVect* owner) : C2DAxis(owner) { }
    using C2DAxis::operator=;
    int iGetWndWidth(CDC& dc, const CRange& pixels);
    void draw(CDC& dc, const CRect& rect, const CRange& pixels) override;

protected:
    void vDrawTic(CDC& dc, int position, int size) override;
    void vLabelTic(CDC& dc, int position, const char* text, int row) override;
    /// Where the axis line stands, and the side its tics and labels go.
    virtual int iLineX(const CRect& rect) const { return rect.right - 1; }
    virtual int iOriginX(const CRect& rect) const { return rect.right; }
};

class C2DRYAxis : public C2DYAxis {
    DECLARE_DYNAMIC(C2DRYAxis)
public:
    explicit C2DRYAxis(C2DGraphVect* owner) : C2DYAxis(owner) { }
    using C2DAxis::operator=;

protected:
    void vDrawTic(CDC& dc, int position, int size) override;
    void vLabelTic(CDC& dc, int position, const char* text, int row) override;
    int iLineX(const CRect& rect) const override { return rect.left; }
    int iOriginX(const CRect& rect) const override { return rect.left; }
};
