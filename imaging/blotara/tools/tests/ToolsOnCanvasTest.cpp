// ToolsOnCanvasTest.cpp -- the tools on the display's canvas with the real mouse: the object
// document routes the canvas's events to the tool manager, the rubber band is inverted into the
// canvas's picture, and inverting a figure twice gives the picture back byte for byte.
#include "tools/ClickTools.h"
#include "tools/DragTools.h"
#include "tools/DrawingTools.h"
#include "tools/MagicWandTool.h"

#include "../../drawobj/wx/tests/GelDoc.h"

#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>
#include <drawobj/ClipBoard.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MRect.h>
#include <drawobjwx/DispXObjectView.h>
#include <ui/GuiTest.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace blotara;

class RecordingOwner : public Notifier {
public:
    using Notifier::doAction;
    void doAction(unsigned action, Notifier* object) override
    {
        actions.push_back(action);
        objects.push_back(object);
    }
    std::vector<unsigned> actions;
    std::vector<Notifier*> objects;
};

class ToolsOnCanvas : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
        tools::registerDrawingTools();
        top = new wxFrame(nullptr, wxID_ANY, "Tools");
        top->SetClientSize(440, 340);
        frame = new DispXFrame(gel.GetAt(0), top, CRect(0, 0, 440, 340), &gel, -1);
        top->Show();
        top->Raise();
        pump();
        frame->GetView()->CenterOn(0, 0);
        objectView = std::make_unique<DispXObjectView>(frame->GetView());
        auto objects = std::make_unique<MDrawObjectMgr>();
        auto toolManager = std::make_unique<MToolMgr>();
        manager = objects.get();
        toolMgr = toolManager.get();
        manager->setView(objectView.get());
        toolMgr->setOwner(objectView.get());
        toolMgr->setObjectManager(manager);
        for (const unsigned id : {901u, 902u, 907u, 916u, 918u})
            toolMgr->createTools(id);
        doc = std::make_unique<DOMDoc>(std::move(toolManager), std::move(objects));
        frame->GetView()->SetMouseMode(kModeTool);
        frame->GetCanvas()->AttachNotifier(doc.get());
        pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->GetCanvas()->AttachNotifier(nullptr);
        GuiTest::TearDown();
    }
    wxPoint onScreen(CPoint image) const
    {
        const CPoint w = frame->GetCanvas()->ImageToWindow(image.x, image.y);
        return frame->GetCanvas()->ClientToScreen(wxPoint(w.x, w.y));
    }

    GelDoc gel{400, 300};
    wxFrame* top = nullptr;
    DispXFrame* frame = nullptr;
    std::unique_ptr<DispXObjectView> objectView;
    std::unique_ptr<DOMDoc> doc;
    MDrawObjectMgr* manager = nullptr;
    MToolMgr* toolMgr = nullptr;
};

} // namespace

TEST_F(ToolsOnCanvas, RectangleToolDragMakesOneSelectedRectangle)
{
    doc->doAction(902);
    wxUIActionSimulator sim;
    sim.MouseMove(onScreen({20, 20}));
    pump();
    sim.MouseDown();
    pump();
    for (int k = 1; k <= 4; ++k) {
        sim.MouseMove(onScreen(CPoint(20 + 60 * k / 4, 20 + 40 * k / 4)));
        pump();
    }
    // While dragging, the band is inverted into the canvas's picture: the ramp under its edge
    // is no longer what the picture shows away from it.
    const wxImage dragging = frame->GetCanvas()->Picture();
    const CPoint corner = frame->GetCanvas()->ImageToWindow(50, 20);
    const CPoint origin = frame->GetCanvas()->PictureOrigin();
    const CPoint inside = frame->GetCanvas()->ImageToWindow(50, 40);
    EXPECT_GT(std::abs(dragging.GetRed(corner.x - origin.x, corner.y - origin.y) -
                       dragging.GetRed(inside.x - origin.x, inside.y - origin.y)),
              100);
    sim.MouseUp();
    pump();

    ASSERT_EQ(manager->getObjectList().size(), 1u);
    auto* rect = dynamic_cast<MRect*>(manager->getObjectList()[0].get());
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(manager->isSelected(rect));
    CRect r;
    rect->getBoundingRect(r);
    EXPECT_EQ(r, CRect(20, 20, 80, 60));
    frame->GetCanvas()->Redraw();
    pump();
    expectLegible(top);
    expectMatchesReference(capture(frame->GetCanvas()),
                           std::string(CORVEX_TEST_DATA) + "/rectangle_drawn.png");
}

// The mouse taken past the image's right and bottom edges: an area's corner lies on the edge
// (x = width, y = height), so it covers the last column and row; a line ends on the last pixel.
TEST_F(ToolsOnCanvas, ShapesDrawnPastTheImageEdgeStopAtItAndLinesAtTheLastPixel)
{
    struct Case {
        unsigned tool;
        CPoint start; // away from the objects drawn before, whose handles a press would take
        int right, bottom; // the farthest point of the object made
    };
    for (const Case c : {Case{907, {100, 150}, 400, 300}, Case{902, {300, 200}, 400, 300},
                         Case{901, {200, 100}, 399, 299}}) {
        SCOPED_TRACE(c.tool);
        const std::size_t before = manager->getObjectList().size();
        doc->doAction(c.tool);
        pump();
        const wxPoint past = onScreen({400, 300}) + wxPoint(25, 25);
        wxUIActionSimulator sim;
        if (c.tool == 907) {
            for (const wxPoint at : {onScreen(c.start), past}) {
                sim.MouseMove(at);
                pump();
                sim.MouseClick();
                pump();
            }
            // The last point double-clicked: its first click adds it, the second ends the shape.
            sim.MouseMove(onScreen({c.start.x, 290}));
            pump();
            sim.MouseDblClick();
            pump();
        } else {
            sim.MouseMove(onScreen(c.start));
            pump();
            sim.MouseDown();
            pump();
            sim.MouseMove(past);
            pump();
            sim.MouseUp();
            pump();
        }
        EXPECT_FALSE(frame->GetCanvas()->HasCapture()) << "the mouse is let go";
        ASSERT_EQ(manager->getObjectList().size(), before + 1);
        MDrawObject& object = *manager->getObjectList().back();
        int right = 0, bottom = 0;
        for (const CPoint* p : object.getPoints()) {
            const CPoint q = object.localToImage(*p);
            right = std::max(right, q.x);
            bottom = std::max(bottom, q.y);
        }
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
    }
}

TEST_F(ToolsOnCanvas, MagicWandClickHandsItsOwnerTheSeedTwice)
{
    RecordingOwner owner;
    toolMgr->findTool(918)->setOwner(&owner);
    doc->doAction(918);
    wxUIActionSimulator sim;
    sim.MouseMove(onScreen({120, 90}));
    pump();
    sim.MouseClick();
    pump();
    ASSERT_EQ(owner.actions, (std::vector<unsigned>{0, 1}));
    auto* seed = dynamic_cast<DOMagicWand*>(owner.objects[0]);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(owner.objects[1], owner.objects[0]);
    EXPECT_NEAR(seed->getSeed().x, 120, 1);
    EXPECT_NEAR(seed->getSeed().y, 90, 1);
}

TEST_F(ToolsOnCanvas, SameTrackingFigureDrawnTwiceLeavesThePictureByteForByte)
{
    // A picture that is not flat, so a wrong pixel cannot hide.
    CBufferDC picture(CSize(120, 90));
    for (int y = 0; y < 90; y += 6)
        for (int x = 0; x < 120; x += 8) {
            const CRect cell(x, y, x + 8, y + 6);
            picture.FillSolidRect(&cell, RGB(x * 2, y * 2, (x + y) % 256));
        }
    const wxImage before = picture.image();
    MDrawObjectMgr objects;
    struct Case {
        std::unique_ptr<Tool> tool;
        bool drag; // else a press (and for the point tool a release) at (40, 30)
    };
    Case cases[6];
    cases[0] = {std::make_unique<LineTool>(), true};
    cases[1] = {std::make_unique<RectTool>(), true};
    cases[2] = {std::make_unique<EllipseTool>(), true};
    cases[3] = {std::make_unique<GridTool>(), true};
    cases[4] = {std::make_unique<PointTool>(), false};
    cases[5] = {std::make_unique<MagicWandTool>(), false};
    for (Case& c : cases) {
        Tool& tool = *c.tool;
        SCOPED_TRACE(tool.getDisplayName());
        tool.setManager(&objects);
        if (c.drag) {
            tool.lButtonDown(MK_LBUTTON, {10, 10});
            tool.mouseMove(MK_LBUTTON, {70, 50});
            tool.mouseMove(MK_LBUTTON, {90, 60});
        } else {
            tool.lButtonDown(MK_LBUTTON, {40, 30});
            if (dynamic_cast<PointTool*>(&tool))
                tool.lButtonUp(0, {40, 30});
        }
        tool.drawTracking(&picture);
        const wxImage once = picture.image();
        EXPECT_NE(0, memcmp(once.GetData(), before.GetData(), 120 * 90 * 3));
        tool.drawTracking(&picture);
        const wxImage twice = picture.image();
        EXPECT_EQ(0, memcmp(twice.GetData(), before.GetData(), 120 * 90 * 3));
    }
}
