// tools/ClickTools.h -- the one-click-per-point tools: point sets, polylines and polygons, ended
// by a double click.
#pragma once

#include <drawobj/Tool.h>

#include <vector>

class PointTool : public Tool {
    DECLARE_DYNAMIC(PointTool)
public:
    PointTool();

    /// Inverts a small marker around each point (only the newest while clicking goes on).
    void drawTracking(CDC* dc) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int lButtonDblClk(unsigned flags, CPoint point) override;
    void eraseTracking(CDC* dc) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Point"; }
    unsigned getId() const override { return 913; }
    std::string getName() const override { return "pointtool"; }
    void reset() override;
    /// Pulls `point` onto the nearest of the sixteen directions about the anchor.
    virtual void snapAngle(CPoint* point);

    const std::vector<CPoint>& points() const { return m_points; }

protected:
    /// Where a clicked point goes: onto the image's last pixel, since points and lines sample
    /// pixels; a polygon bounds an area and may reach the image's far edge.
    virtual CPoint place(CPoint point) const;

    enum { Idle = 0, BetweenClicks = 1, Held = 2 };
    int m_state = Idle;
    CPoint m_anchor;
    std::vector<CPoint> m_points;
};

class PolylineTool : public PointTool {
    DECLARE_DYNAMIC(PolylineTool)
public:
    PolylineTool();

    void drawTracking(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void eraseTracking(CDC* dc) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Polyline"; }
    unsigned getId() const override { return 903; }
    std::string getName() const override { return "segmtool"; }
    void reset() override;
    /// Snaps about the last fixed vertex.
    void snapAngle(CPoint* point) override;

protected:
    void drawPath(CDC* dc) const;

    CPoint m_segmentStart;
    CPoint m_end;
    CPoint m_unconstrainedEnd;
    CPoint m_previousEnd;
};

class PolygonTool : public PolylineTool {
    DECLARE_DYNAMIC(PolygonTool)
public:
    PolygonTool();

    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Polygon"; }
    unsigned getId() const override { return 907; }
    std::string getName() const override { return "polygontool"; }

protected:
    CPoint place(CPoint point) const override { return point; }
};
