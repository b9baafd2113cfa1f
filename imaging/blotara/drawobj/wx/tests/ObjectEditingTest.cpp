// ObjectEditingTest.cpp -- draw objects on the display's canvas, edited with the real mouse: the
// manager receives the canvas's events in the draw-object mode, and each gesture is checked by
// the objects' places and by pictures.
#include "drawobjwx/DispXObjectView.h"

#include "GelDoc.h"

#include <display/ColorMapper.h>
#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>
#include <drawobj/MDrawObjectMgrExt.h>
#include <drawobj/MGrid.h>
#include <drawobj/MGridLine.h>
#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MPoint.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <imag/DiscardImage.h>
#include <imag/ImgDoc.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace blotara;

// Sets up a gel window whose canvas passes its events to a draw-object manager. The tests add
// objects, drive the real mouse through drag in image coordinates, then read the result back from
// the objects with box or compare a captured picture.
class ObjectEditing : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
        top = new wxFrame(nullptr, wxID_ANY, "Objects");
        top->SetClientSize(440, 340);
        frame = new DispXFrame(doc.GetAt(0), top, CRect(0, 0, 440, 340), &doc, -1);
        top->Show();
        top->Raise();
        pump();
        // Fixes which part of the gel is in view, so that the image points used by the gestures
        // can be reached by the mouse and the pictures come out the same on each run.
        frame->GetView()->CenterOn(0, 0);
        objectView = std::make_unique<DispXObjectView>(frame->GetView());
        // The manager gets its view before it is attached to the canvas, so no canvas event can
        // reach it while it has none.
        manager.setView(objectView.get());
        frame->GetView()->SetMouseMode(kModeTool);
        frame->GetCanvas()->AttachNotifier(&manager);
        manager.doAction(916);
        pump();
    }
    void TearDown() override
    {
        // The canvas holds a plain pointer to the manager, so it is detached before the base class
        // clears up. The test on frame covers a SetUp that ended before the frame was made.
        if (frame)
            frame->GetCanvas()->AttachNotifier(nullptr);
        GuiTest::TearDown();
    }
    MDrawObject* add(std::unique_ptr<MDrawObject> object)
    {
        MFactory::ObjectArray one;
        one.push_back(std::move(object));
        // The address is read while the array still owns the object, since addObjects may take it
        // out of there. The caller gets a pointer that owns nothing and is good only while the
        // manager keeps the object.
        MDrawObject* added = one.back().get();
        EXPECT_EQ(manager.addObjects(one, 0), 1);
        return added;
    }
    wxPoint onScreen(CPoint image) const
    {
        // Goes from image point to canvas window point to screen point. The canvas applies zoom
        // and scrolling, so tests can state their gestures in image points at any size.
        const CPoint w = frame->GetCanvas()->ImageToWindow(image.x, image.y);
        return frame->GetCanvas()->ClientToScreen(wxPoint(w.x, w.y));
    }
    /// Presses at `from`, moves in four steps to `to` and lets go, holding Shift when asked.
    void drag(CPoint from, CPoint to, bool shift = false)
    {
        wxUIActionSimulator sim;
        // Shift goes down before the button and comes up after it, so the press, the moves and the
        // release all see it held.
        if (shift)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseMove(onScreen(from));
        pump();
        sim.MouseDown();
        pump();
        for (int k = 1; k <= 4; ++k) {
            // Multiplying before dividing keeps the steps even and makes the last one land exactly
            // on the target. From (130, 120) to (150, 130) the stops are (135, 122), (140, 125),
            // (145, 127) and (150, 130). Pumping after each lets it be handled as a move of its
            // own.
            sim.MouseMove(
                onScreen(CPoint(from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4)));
            pump();
        }
        sim.MouseUp();
        pump();
        if (shift)
            sim.KeyUp(WXK_SHIFT);
        pump();
    }
    static CRect box(MDrawObject* object)
    {
        CRect r;
        object->getBoundingRect(r);
        return r;
    }
    /// One object of each of the twelve kinds, named and shown with their names.
    MDrawObject* addEveryKind()
    {
        // The base triangle for the kinds made from point lists. Shifted copies keep them apart on
        // the canvas: shifted(80, 0) gives (280, 30), (320, 40), (300, 70).
        std::vector<CPoint> v{{200, 30}, {240, 40}, {220, 70}};
        auto shifted = [&](int dx, int dy) {
            std::vector<CPoint> moved;
            for (CPoint p : v)
                moved.push_back(CPoint(p.x + dx, p.y + dy));
            return moved;
        };
        // The list holds pointers into the vector it is given, so that vector must stay alive and
        // unchanged while the list is in use. Taking a non-const reference rules out a temporary,
        // which is why each shifted copy below has a named variable.
        auto list = [](std::vector<CPoint>& points) {
            PointList pl;
            for (CPoint& p : points)
                pl.push_back(&p);
            return pl;
        };
        add(std::make_unique<MLine>(CPoint(20, 20), CPoint(60, 40)));
        MDrawObject* rect = add(std::make_unique<MRect>(CPoint(100, 100), CPoint(160, 140)));
        add(std::make_unique<MEllipse>(CPoint(80, 20), CPoint(130, 50)));
        std::vector<CPoint> points = v;
        add(std::make_unique<MPoint>(list(points)));
        std::vector<CPoint> poly = shifted(80, 0);
        add(std::make_unique<MPolyline>(list(poly)));
        std::vector<CPoint> gon = shifted(0, 60);
        add(std::make_unique<MPolygon>(list(gon)));
        std::vector<CPoint> free = shifted(80, 60);
        add(std::make_unique<MFreehand>(list(free)));
        std::vector<CPoint> region = shifted(160, 60);
        add(std::make_unique<MCloseFreehand>(list(region)));
        add(std::make_unique<MText>("lane 1", CPoint(300, 250)));
        add(std::make_unique<MGrid>(CPoint(20, 180), CPoint(80, 240), 3, 3, nullptr));
        add(std::make_unique<MGridLine>(CPoint(110, 180), CPoint(170, 240), 3, 3));
        // The group takes over its two members and is added as one object, which brings the total
        // to twelve and not thirteen.
        MGroup::Members members;
        members.push_back(std::make_unique<MRect>(CPoint(220, 180), CPoint(250, 210)));
        members.push_back(std::make_unique<MEllipse>(CPoint(260, 190), CPoint(290, 220)));
        add(std::make_unique<MGroup>(std::move(members)));
        return rect;
    }

    // Members are destroyed from the last to the first: the manager goes before the object view it
    // points to, and the document goes last.
    GelDoc doc{400, 300};
    wxFrame* top = nullptr;
    DispXFrame* frame = nullptr;
    std::unique_ptr<DispXObjectView> objectView;
    MDrawObjectMgrExt manager;
};

} // namespace

// The gestures build on each other: each starts from the place where the one before left the
// rectangle, so a change to one drag shifts the coordinates of those after it.
TEST_F(ObjectEditing, GesturesOnTheCanvasMoveReshapeSelectAndRotate)
{
    MDrawObject* rect = addEveryKind();
    ASSERT_EQ(manager.getObjectList().size(), 12u);
    manager.selectObject(rect);
    pump();
    expectLegible(top);
    expectMatchesReference(capture(frame->GetCanvas()), CORVEX_TEST_DATA "/every_kind.png");

    // Pressed at the rectangle's centre and moved by (20, 10), so both corners shift by that much:
    // (100, 100) becomes (120, 110) and (160, 140) becomes (180, 150).
    drag(CPoint(130, 120), CPoint(150, 130));
    EXPECT_EQ(box(rect), CRect(120, 110, 180, 150)) << "moved by its body";
    // The press is on the lower right corner left by the move. Only that corner follows the mouse;
    // (120, 110) stays put.
    drag(CPoint(180, 150), CPoint(200, 170));
    EXPECT_EQ(box(rect), CRect(120, 110, 200, 170)) << "stretched by its corner";
    EXPECT_EQ(manager.selectedObject(), rect);
    expectMatchesReference(capture(frame->GetCanvas()), CORVEX_TEST_DATA "/every_kind_stretched.png");

    // A band from empty ground over the line and the ellipse selects both.
    drag(CPoint(10, 10), CPoint(100, 45));
    // The band ends at (100, 45) while the ellipse reaches to (130, 50), so an object need not lie
    // wholly inside the band to be selected. The result lists the line before the ellipse, the
    // order in which they were added.
    const MDrawObjectMgr::Selection band = manager.getSelectedObjects();
    ASSERT_EQ(band.size(), 2u);
    EXPECT_EQ(band[0]->getType(), 1001);
    EXPECT_EQ(band[1]->getType(), 1006);
    // Equal start and end points turn the drag into a click, here inside the stretched rectangle
    // (120, 110, 200, 170).
    drag(CPoint(150, 140), CPoint(150, 140), true);
    EXPECT_EQ(manager.getSelectedObjects().size(), 3u) << "Shift+click adds the rectangle";

    manager.selectObject(rect);
    manager.doAction(853);
    // A quarter turn about the centre (160, 140): from right of it to below it.
    drag(CPoint(190, 140), CPoint(160, 180));
    // The press is 30 from the centre and the release 40, yet only the angle may count: the 80 by
    // 60 box becomes 60 by 80 without growing. The tolerance of 2 leaves room for rounding.
    const CRect turned = box(rect);
    EXPECT_NEAR(turned.Width(), 60, 2);
    EXPECT_NEAR(turned.Height(), 80, 2);
}

TEST_F(ObjectEditing, AtTwiceTheSizeImagePointsStillRule)
{
    MDrawObject* rect = add(std::make_unique<MRect>(CPoint(20, 20), CPoint(60, 50)));
    frame->GetView()->SetZoomAt(0, 0, 2, 1);
    // The view is placed again after the zoom, so that the rectangle is within the mouse's reach
    // at the new size.
    frame->GetView()->CenterOn(0, 0);
    pump();
    // The object view must report the same zoom as the display view, or the drag below would prove
    // nothing; hence an assertion that stops the test.
    ASSERT_DOUBLE_EQ(objectView->getZoom(), 2.0);
    // The mouse travels 40 by 20 window pixels, but the rectangle must move by 20 by 10 image
    // points. Taking window pixels for image points would put it at (60, 40, 100, 70).
    drag(CPoint(40, 30), CPoint(60, 40));
    EXPECT_EQ(box(rect), CRect(40, 30, 80, 60));
    // What the view shows: the canvas reaches past it at this size.
    expectMatchesReference(capture(frame->GetView()), CORVEX_TEST_DATA "/moved_at_2_to_1.png");
}
