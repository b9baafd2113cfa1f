// ShapesTest.cpp -- the shapes' boxes, handles, drags, outlines, names and drawing, with the worked
// values of their behaviour tables; drawing is checked on the recording device context.
#include "drawobj/MLine.h"
#include "drawobj/MPoint.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks shapes by building them from a few points, acting on them and reading back points, boxes
// or recorded drawing text. Interaction goes in two steps that share state inside the shape:
// hitTest decides whether an end, handle, vertex or the body was hit and remembers the grab, and a
// later dragTo or removeAt acts on it, so their order matters. Drawing tests compare only the
// start of a record, which lets an expected text stop early and leave the rest of the pen open.
// Text and label tests also cover measuring through a view and placement beside an owner's box.
bool recorded(const CRecordingDC& dc, const std::string& start)
{
    return std::any_of(dc.records().begin(), dc.records().end(),
                       [&](const std::string& r) { return r.rfind(start, 0) == 0; });
}

// Copies the points out, so the result stays as a snapshot when the shape later changes what its
// pointers refer to.
std::vector<CPoint> values(const PointList& points)
{
    std::vector<CPoint> out;
    for (const CPoint* p : points)
        out.push_back(*p);
    return out;
}

// The list holds addresses inside the caller's vector, which must therefore outlive it and must
// not grow while it is in use.
PointList pointers(std::vector<CPoint>& points)
{
    PointList list;
    for (CPoint& p : points)
        list.push_back(&p);
    return list;
}

TEST(Lines, BandWidensTheBoxAndIsDrawnDotted)
{
    MLine line(CPoint(10, 20), CPoint(30, 20));
    // The width counts on each side of the line: y = 20 gives a box from 15 to 25, while left and
    // right stay at the ends.
    line.setLineWidth(5);
    CRect r;
    line.getBoundingRect(r);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.bottom, 25);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 30);

    CRecordingDC dc;
    line.draw(&dc, 0, 0);
    EXPECT_TRUE(recorded(dc, "polyline 10,20 30,20 pen=0/1/#ff0000"));
    // The expected text stops after the pen style, since only the dotted style of the two band
    // edges is checked.
    EXPECT_TRUE(recorded(dc, "polyline 10,25 30,25 pen=2/"));
    EXPECT_TRUE(recorded(dc, "polyline 10,15 30,15 pen=2/"));

    line.setLineWidth(0);
    dc.clear();
    line.draw(&dc, 0, 0);
    // With no band only the line itself is left, so neither edge may be drawn on top of it.
    EXPECT_EQ(std::count_if(dc.records().begin(), dc.records().end(),
                            [](const std::string& s) { return s.rfind("polyline", 0) == 0; }),
              1);
}

TEST(Lines, DegenerateBoxesAreWidenedByOne)
{
    struct Case {
        const char* name;
        CPoint a, b;
        CRect box;
    } cases[] = {
        {"point", {5, 5}, {5, 5}, {4, 4, 6, 6}},
        {"vertical", {5, 0}, {5, 9}, {4, 0, 6, 9}},
        {"horizontal", {0, 7}, {9, 7}, {0, 6, 9, 8}},
    };
    // Only a direction without extent is widened, by one pixel on both sides: the vertical line at
    // x = 5 becomes 4 to 6 but keeps 0 to 9 in y. A zero width or height would make the rectangle
    // count as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MLine line(c.a, c.b);
        CRect r;
        line.getBoundingRect(r);
        EXPECT_TRUE(r == c.box) << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    }
}

TEST(Lines, HitsGrabEndsAndRespectLockAndVisibility)
{
    MLine line(CPoint(5, 5), CPoint(5, 5));
    EXPECT_TRUE(line.hitTest(CPoint(5, 5)));
    // Both ends lie on the same spot, and the first one wins. The pointers are compared, as equal
    // coordinates could not tell the ends apart.
    EXPECT_EQ(line.getGrabbedPoint(), line.getPoints()[0]);

    MLine l2(CPoint(0, 0), CPoint(100, 0));
    // Two pixels off the line still hits, but far from both ends, so nothing is grabbed.
    EXPECT_TRUE(l2.hitTest(CPoint(50, 2)));
    EXPECT_EQ(l2.getGrabbedPoint(), nullptr);
    l2.setFlags(MDrawObject::kLocked);
    EXPECT_FALSE(l2.hitTest(CPoint(50, 0)));
    // The lock also stops position setters: the left end stays at 0.
    l2.setLeft(40);
    EXPECT_EQ(l2.getPoints()[0]->x, 0);
    l2.setFlags(0);
    l2.setVisible(0);
    EXPECT_FALSE(l2.hitTest(CPoint(50, 0)));
    CRect r;
    l2.getBoundingRect(r);
    EXPECT_TRUE(r.IsRectEmpty());
    // A hidden line has an empty box but still reports an area to invalidate, so the place where
    // it was can be repainted.
    l2.getInvalidRect(r);
    EXPECT_FALSE(r.IsRectEmpty());
    CRecordingDC dc;
    // Drawn as selected on purpose: hiding suppresses the handles as well as the line.
    l2.draw(&dc, 1, 0);
    EXPECT_TRUE(dc.records().empty());
}

TEST(Lines, DraggingAGrabbedEndStretchesTheLine)
{
    MLine line(CPoint(0, 0), CPoint(100, 0));
    // The hit is needed for its side effect: it grabs the end that dragTo then moves, while the
    // other end stays.
    ASSERT_TRUE(line.hitTest(CPoint(100, 0)));
    line.dragTo(CPoint(100, 0), CPoint(120, 30));
    EXPECT_EQ(*line.getPoints()[1], CPoint(120, 30));
    EXPECT_EQ(*line.getPoints()[0], CPoint(0, 0));
}

TEST(Rectangles, CornersAreSortedAtConstruction)
{
    MRect rect(CPoint(30, 40), CPoint(10, 20));
    // Corner 0 is the top left and the order runs clockwise on screen; the handle tests below rely
    // on this numbering.
    const std::vector<CPoint> expected{{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    EXPECT_EQ(values(rect.getPoints()), expected);
}

TEST(Rectangles, EdgeAndCornerHandlesMoveTheirCorners)
{
    MRect rect(CPoint(10, 20), CPoint(110, 80));
    // The top edge's handle sits at its midpoint (60, 20).
    ASSERT_TRUE(rect.hitTest(CPoint(60, 20)));
    EXPECT_EQ(rect.getGrabbedHandleCode(), 12);
    rect.dragTo(CPoint(60, 20), CPoint(65, 27));
    // The grabbed handle follows the mouse in both directions, but the edge takes only the
    // vertical part: corners 0 and 1 go from y = 20 to 27 and keep their x, and corner 2 does not
    // move.
    EXPECT_EQ(*rect.getGrabbedPoint(), CPoint(65, 27));
    EXPECT_EQ(rect.getCorner(0), CPoint(10, 27));
    EXPECT_EQ(rect.getCorner(1), CPoint(110, 27));
    EXPECT_EQ(rect.getCorner(2), CPoint(110, 80));

    // Dragging corner 0 past corner 2 leaves the corners crossed; the box is still min/max.
    ASSERT_TRUE(rect.hitTest(CPoint(10, 27)));
    EXPECT_EQ(rect.getGrabbedHandleCode(), 0);
    // Corner 2 stays at (110, 80), so the box runs from there to (200, 100) although corner 0 is
    // now its bottom right.
    rect.dragTo(CPoint(10, 27), CPoint(200, 100));
    EXPECT_EQ(rect.getCorner(0), CPoint(200, 100));
    CRect box;
    rect.getBoundingRect(box);
    EXPECT_TRUE(box == CRect(110, 80, 200, 100));

    // Inside, away from handles: a hit on the body.
    MRect plain(CPoint(0, 0), CPoint(100, 100));
    EXPECT_TRUE(plain.hitTest(CPoint(50, 60)));
    EXPECT_EQ(plain.getGrabbedPoint(), nullptr);
    // The source still has corner 0 grabbed at this point, so -1 shows that a copy does not take
    // over the grab.
    const auto copy = MDrawObject::clone(&rect);
    EXPECT_EQ(static_cast<MRect&>(*copy).getGrabbedHandleCode(), -1);
}

TEST(Rectangles, SelectedRectangleShowsEightHandles)
{
    MRect rect(CPoint(0, 0), CPoint(100, 50));
    CRecordingDC dc;
    rect.draw(&dc, 1, 0);
    // Four corners and four edge midpoints. The body is recorded as a polygon and so does not
    // enter this count.
    EXPECT_EQ(std::count_if(dc.records().begin(), dc.records().end(),
                            [](const std::string& s) { return s.rfind("rectangle", 0) == 0; }),
              8);
    EXPECT_TRUE(recorded(dc, "polygon 0,0 100,0 100,50 0,50 pen=0/1/#ff0000"));
}

TEST(Ellipses, OutlineHasOneVertexPerColumn)
{
    // Centre (5, 3) with half axes 5 and 3. Columns 1 to 9 give the upper half from left to right,
    // then the lower half back, 18 points in all. At x = 1 the half height is 3 * 0.6 = 1.8, so y
    // is 1.2 and 4.8, rounded to 1 and 5.
    MEllipse ellipse(CPoint(0, 0), CPoint(10, 6));
    const std::vector<CPoint> expected{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                       {7, 0}, {8, 1}, {9, 1}, {9, 5}, {8, 5}, {7, 6},
                                       {6, 6}, {5, 6}, {4, 6}, {3, 6}, {2, 5}, {1, 5}};
    EXPECT_EQ(values(ellipse.getPoints()), expected);

    // Too narrow or flat for four outline points: nothing is drawn, not even handles.
    MEllipse thin(CPoint(0, 0), CPoint(2, 10));
    EXPECT_LT(thin.getPoints().size(), 4u);
    CRecordingDC dc;
    thin.draw(&dc, 1, 0);
    EXPECT_TRUE(dc.records().empty());

    // A handle drag rebuilds the outline; a whole move keeps it.
    ASSERT_TRUE(ellipse.hitTest(CPoint(10, 6)));
    ellipse.dragTo(CPoint(10, 6), CPoint(20, 6));
    // The new width of 20 has 19 inner columns, each with an upper and a lower point.
    EXPECT_EQ(ellipse.getPoints().size(), 38u);
    MEllipse big(CPoint(0, 0), CPoint(100, 60));
    const auto before = values(big.getPoints());
    // The point lies in the body away from the handles, so the drag moves the whole ellipse; the
    // shift goes into the offset and the stored outline keeps its values.
    ASSERT_TRUE(big.hitTest(CPoint(30, 30)));
    big.dragTo(CPoint(30, 30), CPoint(32, 31));
    EXPECT_EQ(values(big.getPoints()), before);
    EXPECT_EQ(big.getOffsetX(), 2.0);
}

TEST(PointShapes, NamesFollowTheClassCounts)
{
    // The counts are static and shared with the other tests, so the numbers below hold only after
    // this reset.
    MPoint::pointSetCount() = 0;
    MPolygon::polygonCount() = 0;
    MFreehand::freehandCount() = 0;
    MCloseFreehand::regionCount() = 0;
    std::vector<CPoint> pts{{1, 1}, {5, 5}, {9, 1}};
    EXPECT_EQ(MPoint(pointers(pts)).getName(), "Point000");
    // Making a point set does not advance its count, so the second one gets the same name.
    EXPECT_EQ(MPoint(pointers(pts)).getName(), "Point000");

    MPolygon polygon(pointers(pts));
    // The object's own name is the bare number; the class word and the padding appear only in the
    // label's text.
    EXPECT_EQ(polygon.getName(), "1");
    EXPECT_EQ(polygon.getNameLabel()->getText(), "Polygon001");

    EXPECT_EQ(MCloseFreehand(pointers(pts)).getName(), "1");
    // The first region is already destroyed here, so numbers are not given back.
    EXPECT_EQ(MCloseFreehand(pointers(pts)).getName(), "2");
    // Closed regions count apart from open curves, which is why the first freehand below is still
    // 001.
    EXPECT_EQ(MFreehand::freehandCount(), 0);
    EXPECT_EQ(MFreehand(pointers(pts)).getName(), "Freehand001");
}

TEST(PointShapes, HitAreasDifferByClass)
{
    // Closing the shape adds the diagonal from (100, 100) to (0, 0). The test point (70, 60) lies
    // on the filled side of it and 30 pixels from the nearest drawn segment, so only shapes with
    // an area, or a point set's box, can be hit there.
    std::vector<CPoint> pts{{0, 0}, {50, 0}, {100, 0}, {100, 100}};
    MPolyline polyline(pointers(pts));
    MPolygon polygon(pointers(pts));
    MFreehand freehand(pointers(pts));
    MCloseFreehand region(pointers(pts));
    MPoint points(pointers(pts));
    const CPoint inside(70, 60);
    EXPECT_FALSE(polyline.hitTest(inside));
    EXPECT_TRUE(polygon.hitTest(inside));
    EXPECT_TRUE(points.hitTest(inside));
    EXPECT_FALSE(freehand.hitTest(inside));
    EXPECT_TRUE(region.hitTest(inside));
    // Between vertices: a polyline segment hit; a freehand curve misses.
    EXPECT_TRUE(polyline.hitTest(CPoint(75, 1)));
    // The point is 1 pixel from the segment but 25 from the nearest vertex, and a freehand curve
    // tests its vertices only.
    EXPECT_FALSE(freehand.hitTest(CPoint(75, 1)));
    // An inner vertex hits a freehand curve without grabbing it; an end grabs.
    EXPECT_TRUE(freehand.hitTest(CPoint(50, 0)));
    EXPECT_EQ(freehand.getGrabbedPoint(), nullptr);
    EXPECT_TRUE(freehand.hitTest(CPoint(100, 100)));
    EXPECT_EQ(freehand.getGrabbedPoint(), freehand.getPoints()[3]);

    std::vector<CPoint> one{{5, 5}};
    MPolyline single(pointers(one));
    CRect r;
    // One vertex makes no segment, so the polyline has an empty box and cannot be hit, while a
    // point set widens the same vertex by one pixel on each side.
    single.getBoundingRect(r);
    EXPECT_TRUE(r.IsRectEmpty());
    EXPECT_FALSE(single.hitTest(CPoint(5, 5)));
    MPoint singlePoint(pointers(one));
    singlePoint.getBoundingRect(r);
    EXPECT_TRUE(r == CRect(4, 4, 6, 6));
}

TEST(PointShapes, VerticesAreInsertedOnSegmentsAndRemovedWhenGrabbed)
{
    std::vector<CPoint> pts{{0, 0}, {100, 0}, {100, 100}};
    MPolyline polyline(pointers(pts));
    ASSERT_TRUE(polyline.insertAt(CPoint(100, 50)));
    // The new vertex goes between the ends of the segment it lies on, here the one from (100, 0)
    // to (100, 100).
    EXPECT_EQ(*polyline.getPoints()[2], CPoint(100, 50));

    MPolygon polygon(pointers(pts));
    ASSERT_TRUE(polygon.insertAt(CPoint(50, 50)));
    // (50, 50) lies on the closing edge from the last vertex to the first, so it is added at the
    // end.
    EXPECT_EQ(*polygon.getPoints().back(), CPoint(50, 50));

    // A grabbed vertex stays grabbed when a vertex is inserted before it.
    ASSERT_TRUE(polyline.hitTest(CPoint(100, 100)));
    ASSERT_TRUE(polyline.insertAt(CPoint(50, 0)));
    // The grabbed vertex was at index 3 and moves to 4. The grab has to follow the vertex, not the
    // index.
    EXPECT_EQ(polyline.getGrabbedPoint(), polyline.getPoints()[4]);
    EXPECT_EQ(*polyline.getGrabbedPoint(), CPoint(100, 100));
    // Takes the vertex at (50, 0) out again, leaving four for the removal below.
    ASSERT_TRUE(polyline.removePoint(1).has_value());

    ASSERT_TRUE(polyline.hitTest(CPoint(100, 50)));
    // The vertex grabbed by the hit is removed; the argument does not choose it. The second call
    // below fails although (0, 0) is a vertex, because the removal has ended the grab.
    EXPECT_TRUE(polyline.removeAt(CPoint()));
    EXPECT_EQ(polyline.getPointCount(), 3);
    EXPECT_EQ(polyline.getGrabbedPoint(), nullptr);
    EXPECT_FALSE(polyline.removeAt(CPoint()));

    std::vector<CPoint> two{{0, 0}, {100, 0}};
    MPolyline shortLine(pointers(two));
    ASSERT_TRUE(shortLine.hitTest(CPoint(0, 0)));
    // A polyline keeps at least its two ends, even with one of them grabbed.
    EXPECT_FALSE(shortLine.removeAt(CPoint()));
    MCloseFreehand region(pointers(pts));
    ASSERT_TRUE(region.hitTest(CPoint(0, 0)));
    // A region refuses to lose a vertex although one is grabbed.
    EXPECT_FALSE(region.removeAt(CPoint()));
}

TEST(PointShapes, SelectedPointSetIsFramedByAWideDottedBlackPen)
{
    std::vector<CPoint> pts{{10, 10}, {40, 30}};
    MPoint points(pointers(pts));
    CRecordingDC dc;
    points.draw(&dc, 1, 0);
    // The frame is the box of the points, drawn with style 2 and width 9; the points themselves
    // are recorded as ellipses.
    EXPECT_TRUE(recorded(dc, "rectangle 10,10,40,30 pen=2/9/#000000"));
    EXPECT_TRUE(recorded(dc, "ellipse "));
}

TEST(TextObjects, CornersBeforeAndAfterMeasuring)
{
    MText text("Hello", CPoint(100, 50));
    // Before measuring, the second corner is a placeholder 30 right and 10 below the anchor.
    // Asking for the bounding box measures the text and keeps the anchor.
    EXPECT_EQ(text.getCorner2(), CPoint(130, 60));
    CRect r;
    text.getBoundingRect(r);
    EXPECT_EQ(r.TopLeft(), CPoint(100, 50));
    EXPECT_GT(r.Width(), 0);
    EXPECT_EQ(text.setShowName(1), 1);
    // The setter answers 1, yet a text object still shows no name; likewise its pen size stays at
    // 1.
    EXPECT_EQ(text.getShowName(), 0);
    text.setPenSize(5);
    EXPECT_EQ(text.getPenSize(), 1);

    CLogFont font = MText::initialFont();
    font.lfHeight = -9;
    text.setFont(&font);
    // The point size is kept in tenths and without the sign: -9 becomes 90.
    EXPECT_EQ(text.getFont()->m_pointSize, 90);
}

/// A view with a device context that records what is measured on it.
class MeasuringView : public ObjectView {
public:
    // Hands out the address of a member, so the view must outlive its users. The two counters show
    // whether each context taken is also given back.
    CDC* getImageDC() override
    {
        ++handedOut;
        return &dc;
    }
    void releaseImageDC(CDC*) override { ++handedBack; }
    // A zoom of 1 keeps measured sizes equal to image units.
    double getZoom() const override { return 1.0; }
    CRecordingDC dc;
    int handedOut = 0;
    int handedBack = 0;
};

TEST(TextObjects, MeasuresThroughTheViewAndDrawsWithTheEnlargedFont)
{
    // Declared before the text that holds its address, so it is destroyed after it.
    MeasuringView view;
    MText text("Hi", CPoint(0, 0));
    CLogFont font = MText::initialFont();
    font.lfHeight = 12;
    text.setFont(&font);
    text.setMapper(&view);
    CRect r;
    text.getBoundingRect(r);
    // One request for the box takes the context once and returns it once; a real view would
    // otherwise be left with a context still in use.
    EXPECT_EQ(view.handedOut, 1);
    EXPECT_EQ(view.handedBack, 1);
    CRecordingDC dc;
    text.draw(&dc, 0, 0);
    // 12 points are realised at 12 * 8 / 5 = 19 units: the drawn text spans what a height of 19
    // measures.
    CDC model;
    LOGFONT lf = font;
    lf.lfHeight = 19;
    CFont realised;
    realised.CreateFontIndirect(&lf);
    model.SelectObject(&realised);
    const CSize extent = model.GetTextExtent("Hi");
    // The anchor is (0, 0), so the second corner equals the measured extent.
    EXPECT_EQ(text.getCorner2(), CPoint(extent.cx, extent.cy));
    ASSERT_FALSE(dc.records().empty());
    EXPECT_NE(dc.records().front().find("Hi"), std::string::npos);

    text.setFlags(MDrawObject::kLocked);
    // (1, 1) lies within the drawn text, so it is the lock that stops the hit.
    EXPECT_FALSE(text.hitTest(CPoint(1, 1)));
}

TEST(Labels, PlacementCodes)
{
    MTextLebel hidden;
    hidden.setVisible(0);
    const CRect object(10, 20, 50, 40);
    hidden.placeAt(&object, 0);
    // The label is centred on the object's top edge: x = (10 + 50) / 2 = 30, y = 20.
    EXPECT_EQ(hidden.getCorner1(), CPoint(30, 20));
    hidden.placeAt(&object, 5);
    // The code is stored even though it names no place that moves the label, so the corner stays
    // where the previous call put it.
    EXPECT_EQ(hidden.getPosition(), 5);
    EXPECT_EQ(hidden.getCorner1(), CPoint(30, 20));

    // New labelled objects show a red centred name label and hide the comment label below.
    MRect rect(CPoint(0, 0), CPoint(100, 40));
    EXPECT_TRUE(rect.getShowName());
    EXPECT_FALSE(rect.getShowComment());
    EXPECT_EQ(rect.getNamePosition(), 1);
    EXPECT_EQ(rect.getCommentPosition(), 2);
    EXPECT_EQ(rect.getNameLabel()->getPenColor(), RGB(255, 0, 0));

    rect.setShowComment(1);
    rect.setText("note");
    // The labels must follow the move: the box becomes 5,7,105,47, so the comment's top is 47 and
    // its centre about x = 55. The tolerance of one pixel allows for halving an odd width.
    rect.moveBy(CPoint(0, 0), CPoint(5, 7));
    CRect box, label;
    rect.getBoundingRect(box);
    rect.getCommentLabel()->getBoundingRect(label);
    EXPECT_EQ(label.top, box.bottom);
    EXPECT_NEAR((label.left + label.right) / 2.0, (box.left + box.right) / 2.0, 1.0);
}

} // namespace
