// tools/DragTools.h -- the press-drag-release tools: lines, and the rectangle family (rectangles,
// ellipses, grids and regular grids), each with its inverted rubber band and Shift constraint.
#pragma once

#include <drawobj/Tool.h>

// Turns one press, drag and release into a line, rectangle, ellipse or grid. LineTool and RectTool
// each handle the whole gesture with their own set of point and flag fields, so a change to one
// does not reach the other. The ellipse and grid tools inherit RectTool's mouse and key handlers
// and its fields, and differ mainly in the object they make and the texts they show.
// createObject() and drawTracking() take no point, so the handlers have to store the gesture
// before either runs.
class LineTool : public Tool {
    DECLARE_DYNAMIC(LineTool)
public:
    LineTool();

    void drawTracking(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Line"; }
    // The same number is written separately in registerDrawingTools(), as for the other tools
    // here, so the two must change together.
    unsigned getId() const override { return 901; }
    std::string getName() const override { return "linetool"; }

    static constexpr const char* kLengthMessage = "The line length (in pixels) must be greater than 0.";

protected:
    CPoint m_start;
    CPoint m_end;
    CPoint m_previousEnd;
    CPoint m_unconstrainedEnd;
    int m_tracking = 0;
    int m_shiftConstrained = 0;
};

// Base of the ellipse and both grid tools: none of them overrides a mouse or key handler, so an
// edit to those handlers changes all four tools.
class RectTool : public Tool {
    DECLARE_DYNAMIC(RectTool)
public:
    RectTool();

    void drawTracking(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Rect"; }
    unsigned getId() const override { return 902; }
    std::string getName() const override { return "recttool"; }

    // By this wording a width of 3 pixels is refused and 4 is the smallest that passes.
    static constexpr const char* kWidthMessage = "The rectangle width (in pixels) must be greater than 3.";
    static constexpr const char* kHeightMessage = "The rectangle height (in pixels) must be greater than 3.";

protected:
    /// `point` with its longer side about the start shortened to the shorter one.
    CPoint squared(CPoint point) const;
    bool insideImage(CPoint point) const;
    /// The band from the start to `corner`, corners ordered.
    CRect band(CPoint corner) const;
    /// Shows `message` and has the band repainted away; no object.
    MDrawObject* refuse(const char* message);
    void clearPoints();

    CPoint m_start;
    CPoint m_end;
    CPoint m_previousEnd;
    CPoint m_unconstrainedEnd;
    int m_tracking = 0;
    int m_shiftConstrained = 0;
};

class EllipseTool : public RectTool {
    DECLARE_DYNAMIC(EllipseTool)
public:
    EllipseTool();

    void drawTracking(CDC* dc) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Ellipse"; }
    unsigned getId() const override { return 905; }
    std::string getName() const override { return "elpstool"; }

    // Hides RectTool's constant of the same name rather than overriding it: code in RectTool that
    // names kWidthMessage still gets the rectangle text, even when it runs for an ellipse.
    static constexpr const char* kWidthMessage = "The ellipse width (in pixels) must be greater than 3.";
    static constexpr const char* kHeightMessage = "The ellipse height (in pixels) must be greater than 3.";
};

class GridTool : public RectTool {
    DECLARE_DYNAMIC(GridTool)
public:
    GridTool();

    /// The outline and the inner lines of the cells the grid would get.
    void drawTracking(CDC* dc) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Grid"; }
    unsigned getId() const override { return 908; }
    std::string getName() const override { return "gridtool"; }
    /// A drag survives a switch to another tool.
    void reset() override { }

    // By this wording 12 columns need a width above 24, so 25 pixels is the least.
    static constexpr const char* kWidthMessage =
        "The grid width (in pixels) must be greater than 2 times the number of columns chosen.";
    static constexpr const char* kHeightMessage =
        "The grid height (in pixels) must be greater than 2 times the number of rows chosen";

protected:
    void drawCellLines(CDC* dc, CPoint corner) const;
};

// Overrides neither drawTracking() nor the non-virtual drawCellLines(), so its drag shows the same
// band as GridTool's; the object made and the limits in the texts are its own.
class RegGridTool : public GridTool {
    DECLARE_DYNAMIC(RegGridTool)
public:
    RegGridTool();

    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "RegularGrid"; }
    unsigned getId() const override { return 915; }
    std::string getName() const override { return "rgridtool"; }
    void reset() override { }

    static constexpr const char* kWidthMessage =
        "The grid width (in pixels) must be greater than 2 times the number of columns chosen plus 1.";
    static constexpr const char* kHeightMessage =
        "The grid height (in pixels) must be greater than 2 times the number of rows chosen plus 1.";
};
