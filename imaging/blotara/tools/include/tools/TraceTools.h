// tools/TraceTools.h -- the tools that follow the pointer while the button is held: freehand
// curves and closed regions.
#pragma once

#include <drawobj/Tool.h>

#include <vector>

class FreehandTool : public Tool {
    DECLARE_DYNAMIC(FreehandTool)
public:
    FreehandTool();

    /// Only the newest segment is inverted, so the trace builds up on the canvas; after a trace
    /// it empties the point list.
    void drawTracking(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Freehand"; }
    unsigned getId() const override { return 906; }
    std::string getName() const override { return "freehandtool"; }
    void reset() override;

    const std::vector<CPoint>& points() const { return m_points; }

protected:
    int m_state = 0;
    std::vector<CPoint> m_points;
    CPoint m_previousPoint;
    CPoint m_lastPoint;
};

class RegionTool : public FreehandTool {
    DECLARE_DYNAMIC(RegionTool)
public:
    RegionTool();

    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Region"; }
    unsigned getId() const override { return 917; }
    std::string getName() const override { return "regntool"; }
};
