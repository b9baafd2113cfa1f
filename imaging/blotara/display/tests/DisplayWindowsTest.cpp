// DisplayWindowsTest.cpp -- the display stack (frame, view, canvas, map) under a real window
// system, driven with real mouse input.
#include <display/ColorMapper.h>
#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXMagnifier.h>
#include <display/DispXMap.h>
#include <display/DispXPrintOptionsDlg.h>
#include <display/DispXRuler.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>
#include <display/ModeText.h>
#include <display/ZoomRules.h>

#include "TestDoc.h"

#include <imag/DiscardImage.h>
#include <imag/ImgDoc.h>

#include <ui/Commands.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace blotara {
namespace {
using fixtures::TestDoc;

// The sizes are compared first, because memcmp reads as many bytes from both images as the first
// one has. wxImage stores three bytes a pixel; an alpha channel would not be compared.
bool samePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(),
                       static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

class DisplayWindows : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
    }

    // A display of `doc` in a top-level window with a client area of w × h.
    DispXFrame* show(TestDoc& doc, int w, int h)
    {
        top = new wxFrame(nullptr, wxID_ANY, "Display");
        top->SetClientSize(w, h);
        // The channel -1 shows the channels together. The frame is a child of the top window,
        // which owns it, so the fixture keeps a plain pointer.
        frame = new DispXFrame(doc.GetAt(0), top, CRect(0, 0, w, h), &doc, -1);
        EXPECT_EQ(frame->GetState(), 0);
        frame->SetContext(this);
        frame->SetStatusCallback(
            [this](void*, DispXFrame*, unsigned, int, int, unsigned message, int, const std::string& text) {
                // The texts pile up in order, so a test reads the latest with back(), after
                // checking that there is one if a report may be missing.
                statuses.push_back(text);
                lastMessage = message;
            });
        // Only the class name is kept, so the list stays valid after the event object is gone.
        frame->SetEventCallback([this](void*, DispXFrame*, CObject* e) {
            events.push_back(e->GetRuntimeClass()->m_lpszClassName);
        });
        top->Show();
        top->Raise();
        pump();
        // Scrolls to the image's top-left corner, so that at zoom 1/1 a canvas point and an image
        // pixel have the same numbers. Many expected values below rely on it.
        frame->GetView()->CenterOn(0, 0);
        pump();
        return frame;
    }

    DispXCanvas* canvas() const { return frame->GetCanvas(); }
    DispXView* view() const { return frame->GetView(); }

    // The conversion uses the canvas's position at the time of the call, so a point must be
    // converted again after the view has scrolled.
    wxPoint onScreen(CPoint canvasPoint) const
    {
        return canvas()->ClientToScreen(wxPoint(canvasPoint.x, canvasPoint.y));
    }

    // Presses at one point and moves to the other in four steps, pumping after each so that the
    // canvas handles every position. With release set to false the button stays down, and the
    // caller must send the MouseUp itself after looking at the half-finished drag.
    void drag(CPoint from, CPoint to, bool release = true)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(onScreen(from));
        pump();
        sim.MouseDown();
        pump();
        // Multiplying before dividing makes the last step land exactly on the target: from x 40 to
        // 200 the stops are 80, 120, 160 and 200.
        for (int k = 1; k <= 4; ++k) {
            sim.MouseMove(
                onScreen(CPoint(from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4)));
            pump();
        }
        if (release) {
            sim.MouseUp();
            pump();
        }
    }

    wxFrame* top = nullptr;
    DispXFrame* frame = nullptr;
    std::vector<std::string> statuses;
    std::vector<std::string> events;
    unsigned lastMessage = 0;
};

TEST_F(DisplayWindows, DoubleClickSelectsTheWholeImage)
{
    TestDoc doc(300, 500, 1, 96);
    show(doc, 400, 300);
    view()->SetMouseMode(kModeSelect);
    wxUIActionSimulator sim;
    sim.MouseMove(onScreen({40, 40}));
    pump();
    sim.MouseDblClick();
    pump();
    ASSERT_FALSE(statuses.empty());
    // The area is the difference between the corner coordinates and not a pixel count: the last
    // pixel of a 300 x 500 image is (299, 499), which gives 299x499.
    EXPECT_EQ(statuses.back(), "Pi(0, 0)  Pf(299, 499)    Area: 299x499 Pixels");
    EXPECT_EQ(canvas()->SelectionFrame(), CRect(0, 0, 299, 499));
    expectLegible(top);
}

TEST_F(DisplayWindows, StillClickLeavesThePictureAndStoresAOnePixelFrame)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 400, 300);
    view()->SetMouseMode(kModeSelect);
    // Taken before the press, this picture is the reference for both halves of the test: equal
    // after the release, one pixel different after a full repaint.
    const wxImage before = canvas()->Picture();
    click(canvas(), wxPoint(60, 50));
    pump();
    const wxImage after = canvas()->Picture();
    ASSERT_TRUE(samePixels(after, before)) << "the frame drawn at the press is gone after the release";
    // Both corners are the pressed point. The rectangle has no width or height, yet it still
    // stands for one pixel.
    EXPECT_EQ(canvas()->SelectionFrame(), CRect(60, 50, 60, 50));
    // The next full paint draws the stored one-pixel frame.
    canvas()->Redraw();
    const wxImage repainted = canvas()->Picture();
    // A picture holds only the visible part of the canvas, so its origin is subtracted from a
    // canvas point to find the pixel in it.
    const CPoint o = canvas()->PictureOrigin();
    // Counting over the whole picture shows that nothing else changed; the line after it shows
    // that the changed pixel is the pressed one.
    int differing = 0;
    for (int y = 0; y < repainted.GetHeight(); ++y)
        for (int x = 0; x < repainted.GetWidth(); ++x)
            differing += repainted.GetRed(x, y) != before.GetRed(x, y);
    EXPECT_EQ(differing, 1);
    EXPECT_NE(repainted.GetRed(60 - o.x, 50 - o.y), before.GetRed(60 - o.x, 50 - o.y));
    expectLegible(top);
}

TEST_F(DisplayWindows, SelectionFramePicture)
{
    TestDoc doc(300, 200, 2, 96);
    show(doc, 320, 220);
    view()->SetMouseMode(kModeSelect);
    drag({40, 30}, {200, 150});
    EXPECT_EQ(canvas()->SelectionFrame(), CRect(40, 30, 200, 150));
    // 200 - 40 is 160 and 150 - 30 is 120, at zoom 1/1 where a canvas step is an image pixel.
    EXPECT_EQ(statuses.back(), "Pi(40, 30)  Pf(200, 150)    Area: 160x120 Pixels");
    expectLegible(top);
    expectMatchesReference(capture(view()), CORVEX_TEST_DATA "/selection_frame.png");
}

TEST_F(DisplayWindows, DistanceAtThreeHundredPixelsPerInch)
{
    TestDoc doc(400, 120, 1, 300);
    show(doc, 420, 140);
    view()->SetMouseMode(kModeDistance);
    drag({10, 50}, {310, 50});
    ASSERT_FALSE(statuses.empty());
    // The drag covers 310 - 10 = 300 pixels, which at 300 pixels per inch is one inch or 25.40 mm.
    EXPECT_EQ(statuses.back(), "Pi(10, 50)  Pf(310, 50)    Dist=25.40 mm");
    EXPECT_EQ(canvas()->ZoomText(), "Zoom factor: 312%")
        << "image pixels on screen pixels: 1 ÷ (96/300), printed as 312.5 is";
    expectLegible(top);
}

TEST_F(DisplayWindows, SmallZoomAreaChangesNothingAndTheRubberBandIsLabelled)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    view()->SetMouseMode(kModeZoomArea);
    const std::string zoomBefore = canvas()->ZoomText();
    // The band is 50 pixels high but only 5 wide, and one small side is enough for it to be
    // ignored. No zoom state may be pushed either, or a later step back would return to the same
    // view.
    drag({50, 50}, {55, 100});
    EXPECT_EQ(view()->GetZoomNumerator(), 1);
    EXPECT_EQ(view()->GetZoomDenominator(), 1);
    EXPECT_FALSE(view()->HasPushedStates());
    EXPECT_EQ(canvas()->ZoomText(), zoomBefore);

    // A band held under the mouse, with its label.
    drag({40, 40}, {160, 100}, false);
    // The whole image is visible, (0, 0)-(299, 199): the band fills it by 299/120, the smaller ratio.
    EXPECT_EQ(canvas()->AreaText(), "Area Zoom to: 249%");
    expectLegible(top);
    expectMatchesReference(capture(view()), CORVEX_TEST_DATA "/zoom_area_band.png");
    wxUIActionSimulator sim;
    sim.MouseUp();
    pump();
    // The state is pushed and the zoom set at the release, not while the band is being drawn. The
    // ratio is kept as the exact fraction, not as the rounded 249% of the label.
    EXPECT_TRUE(view()->HasPushedStates());
    EXPECT_EQ(view()->GetZoomNumerator(), 299);
    EXPECT_EQ(view()->GetZoomDenominator(), 120);
}

TEST_F(DisplayWindows, MapOfAWideImage)
{
    TestDoc doc(4000, 1000, 2, 96);
    show(doc, 500, 400);
    view()->OpenMapWindow();
    pump();
    DispXMap* map = canvas()->GetMapWindow();
    ASSERT_NE(map, nullptr);
    // A reduction of 20 brings 4000 x 1000 image pixels down to the 200 x 50 window checked next.
    EXPECT_EQ(map->Geometry().reduction, 20);
    EXPECT_EQ(map->GetSize(), wxSize(200, 50));
    EXPECT_TRUE(map->AreaShown());
    EXPECT_TRUE(canvas()->GetMenuItemState(251).checked) << "the menu marks the shown map";
    // The visible area is in image pixels, not in pixels of the map, so it is compared with the
    // image's width of 4000.
    EXPECT_EQ(map->VisibleArea().TopLeft(), CPoint(0, 0));
    EXPECT_LT(map->VisibleArea().Width(), 4000) << "only part of the image is visible: the outline shows";
    expectLegible(top);
    expectMatchesReference(capture(map), CORVEX_TEST_DATA "/map.png");
}

TEST_F(DisplayWindows, AHugeCanvasPaintsOnlyItsVisiblePart)
{
    TestDoc doc(4000, 3750, 1, 96);
    show(doc, 800, 600);
    view()->SetMagnificationAt(2000, 1875, 8.0);
    pump();
    EXPECT_EQ(view()->GetDisplayWidth(), 32000);
    EXPECT_EQ(view()->GetDisplayHeight(), 30000);
    EXPECT_EQ(canvas()->GetSize(), wxSize(32000, 30000));
    const wxImage picture = canvas()->Picture();
    // The picture has the size of the view's client area. At three bytes a pixel, one of the whole
    // 32000 x 30000 canvas would take about 2.9 GB.
    EXPECT_EQ(picture.GetWidth(), view()->ClientSize().cx);
    EXPECT_EQ(picture.GetHeight(), view()->ClientSize().cy);
    // Image column 2000 at 8 times is canvas column 16000. Centred in a view 800 wide, the canvas
    // starts near -15600.
    EXPECT_LT(canvas()->GetPosition().x, -15000);
    expectLegible(top);
}

TEST_F(DisplayWindows, MagnifierLensFollowsTheMouseAndStopsAtTheEdge)
{
    TestDoc doc(300, 200, 2, 96);
    show(doc, 320, 220);
    view()->SetMouseMode(kModeMagnifier);
    // The canvas needs the keyboard focus, because the keypad plus sent later goes to the window
    // that has it.
    canvas()->TakeFocus();
    pump();
    // Taken before the lens opens, this picture serves as the source the lens is compared with and
    // as the state that must return when it closes.
    const wxImage before = canvas()->Picture();
    const CPoint origin = canvas()->PictureOrigin();
    const wxPoint at = canvas()->GetPosition();

    wxUIActionSimulator sim;
    sim.MouseMove(onScreen({150, 100}));
    pump();
    sim.MouseDown();
    pump();
    sim.MouseMove(onScreen({140, 90}));
    pump();
    DispXMagnifier* lens = canvas()->GetMagnifier();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->GetParent(), view()) << "the lens is a child of the view, over the canvas";
    const CRect place = lens->Place();
    EXPECT_EQ(place.Width(), 168) << "1.75 inch at 96 pixels per inch";
    // The point under the cursor shows under the cursor, taken from the canvas's own picture.
    const wxImage shown = lens->Picture();
    // Compares a lens pixel with a canvas pixel given in canvas coordinates. The canvas point is
    // shifted by the picture's origin, as the picture starts at the first visible pixel.
    const auto same = [&](int lx, int ly, int cx, int cy) {
        const int px = cx - origin.x, py = cy - origin.y;
        return shown.GetRed(lx, ly) == before.GetRed(px, py) &&
               shown.GetGreen(lx, ly) == before.GetGreen(px, py) &&
               shown.GetBlue(lx, ly) == before.GetBlue(px, py);
    };
    // The lens is placed in view coordinates, so the canvas point is first moved by the canvas's
    // position and then by the lens's corner.
    EXPECT_TRUE(same(at.x + 140 - place.left, at.y + 90 - place.top, 140, 90));
    EXPECT_EQ(canvas()->MagnifierText(), blotara::MagnifierText(place.left - at.x, place.top - at.y,
                                                                place.right - at.x, place.bottom - at.y, 2));
    expectLegible(top);
    // Captured while the lens is open at its first magnification; the comparison waits until the
    // end, after the live checks.
    const wxImage open = capture(view());

    // Keypad plus enlarges one step more.
    key(WXK_NUMPAD_ADD);
    pump();
    EXPECT_EQ(canvas()->Magnification(), 3);
    EXPECT_EQ(canvas()->MagnifierText(), "Magnifier x3");

    // At the corner the lens stops at the canvas and still shows the point under the cursor.
    sim.MouseMove(onScreen({3, 4}));
    pump();
    const CRect corner = lens->Place();
    // The lens stops at the canvas's corner or, if the canvas starts outside the view, at the
    // view's edge, hence the maximum with 0.
    EXPECT_EQ(corner.TopLeft(), CPoint(std::max(at.x, 0), std::max(at.y, 0)));
    const wxImage cornerShown = lens->Picture();
    const int px = 3 - origin.x, py = 4 - origin.y;
    EXPECT_EQ(cornerShown.GetRed(at.x + 3 - corner.left, at.y + 4 - corner.top), before.GetRed(px, py));

    // Releasing the button destroys the lens, so the pointer held above must not be used after the
    // pump.
    sim.MouseUp();
    pump();
    EXPECT_EQ(canvas()->GetMagnifier(), nullptr);
    EXPECT_EQ(statuses.back(), "Magnifier x3");
    EXPECT_TRUE(samePixels(canvas()->Picture(), before)) << "the lens leaves nothing behind";
    EXPECT_TRUE(canvas()->GetMenuItemState(170).checked) << "the menu marks the magnifier mode";
    expectMatchesReference(open, CORVEX_TEST_DATA "/magnifier.png");
}

// Two views of one document, kept in step as their container relays the events of each to the other.
TEST_F(DisplayWindows, ViewsOfOneDocumentFollowEachOther)
{
    TestDoc doc(600, 400, 1, 300);
    top = new wxFrame(nullptr, wxID_ANY, "Two views");
    top->SetClientSize(640, 240);
    // Both frames must exist before the callbacks are set, because each callback captures the view
    // of the other frame.
    DispXFrame* frames[2] = {new DispXFrame(doc.GetAt(0), top, CRect(0, 0, 320, 240), &doc, -1),
                             new DispXFrame(doc.GetAt(0), top, CRect(320, 0, 640, 240), &doc, -1)};
    for (int i = 0; i < 2; ++i) {
        DispXView* other = frames[1 - i]->GetView();
        frames[i]->SetContext(frames[i]);
        // This stands in for the container's relay: each kind of event goes to its Apply method on
        // the other view. It runs inside the sender's call, so the second view has changed by the
        // time the first one returns.
        frames[i]->SetEventCallback([other](void*, DispXFrame*, CObject* e) {
            if (auto* z = dynamic_cast<EventZoomReduce*>(e))
                other->ApplyZoomEvent(z->factor, z->x, z->y);
            else if (auto* s = dynamic_cast<EventZoomStack*>(e))
                other->ApplyZoomStackEvent(s->type);
            else if (auto* sc = dynamic_cast<EventScroll*>(e); sc && sc->type != 4)
                other->ApplyScrollEvent(*sc);
        });
    }
    top->Show();
    pump();
    DispXView* a = frames[0]->GetView();
    DispXView* b = frames[1]->GetView();
    a->PushZoomArea();
    a->SetZoomAt(300, 200, 2, 1);
    pump();
    EXPECT_TRUE(b->HasPushedStates());
    EXPECT_EQ(b->GetZoomNumerator(), 2);
    EXPECT_EQ(b->GetZoomDenominator(), 1);
    // Besides the zoom the centre has to agree, or the two views would show different parts of the
    // image at the same scale.
    EXPECT_EQ(b->CentreImagePoint(), a->CentreImagePoint());
    // A step of a 300 ppi image: both views end at the same canvas zoom.
    a->ZoomStep(300, 200, -1);
    pump();
    EXPECT_EQ(a->GetZoomNumerator(), b->GetZoomNumerator());
    EXPECT_EQ(a->GetZoomDenominator(), b->GetZoomDenominator());
    // Popping in one view must also use up the state that its push saved in the other; otherwise
    // the second view would be left with a stack one deeper.
    a->PopZoomArea();
    pump();
    EXPECT_FALSE(b->HasPushedStates());
    EXPECT_EQ(b->GetZoomNumerator(), 1);
    expectLegible(top);
}

// The mode is left in two ways, for another tool and for none at all, and both must drop the
// region. The mode is chosen again in every round because the round before has left it.
TEST_F(DisplayWindows, LeavingTheCopyRegionModeLetsTheRegionGo)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    // Each drag starts elsewhere: a second press at the same place would be a double click.
    for (const auto& [next, from] :
         {std::pair{kModeEnlarge, CPoint(40, 30)}, std::pair{kModeNone, CPoint(60, 50)}}) {
        view()->SetMouseMode(kModeCopyRegion);
        drag(from, {120, 90});
        EXPECT_EQ(canvas()->CopyRegion(), CRect(from.x, from.y, 120, 90));
        view()->SetMouseMode(next);
        EXPECT_EQ(canvas()->CopyRegion(), CRect(-1, -1, -1, -1)) << "none is -1 in all four; mode " << next;
    }
    expectLegible(top);
}

TEST_F(DisplayWindows, CtrlSwitchesTheAreaModesOncePerPress)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    view()->SetMouseMode(kModeZoomArea);
    canvas()->TakeFocus();
    pump();
    wxUIActionSimulator sim;
    // Each press swaps the two modes, so three presses give previous, zoom, previous. Starting in
    // the zoom mode, an odd number of presses ends in the other one.
    const int expected[] = {kModePreviousArea, kModeZoomArea, kModePreviousArea};
    for (const int mode : expected) {
        sim.KeyDown(WXK_CONTROL);
        pump();
        EXPECT_EQ(view()->GetMouseMode(), mode);
        sim.KeyUp(WXK_CONTROL);
        pump();
        EXPECT_EQ(view()->GetMouseMode(), mode) << "letting Ctrl go switches nothing";
    }
    expectLegible(top);
}

// A press of either button on the grey around a small image hands the keys to the canvas.
TEST_F(DisplayWindows, APressBesideTheImageGivesTheCanvasTheKeys)
{
    TestDoc doc(100, 80, 1, 96);
    show(doc, 320, 220);
    // Somewhere else for the keys to be before each press, below the display.
    auto* elsewhere = new wxTextCtrl(top, wxID_ANY, "", wxPoint(10, 224), wxSize(100, 24));
    // The window grows from 220 to 250 pixels so that the text control at y 224 becomes visible
    // and can take the focus.
    top->SetClientSize(320, 250);
    pump();
    for (const int button : {wxMOUSE_BTN_LEFT, wxMOUSE_BTN_RIGHT}) {
        SCOPED_TRACE(button);
        elsewhere->SetFocus();
        pump();
        // Without this the last check would prove nothing, since the canvas might have held the
        // focus before the click.
        ASSERT_EQ(wxWindow::FindFocus(), elsewhere);
        click(view(), wxPoint(6, 6), 0, button);
        EXPECT_EQ(wxWindow::FindFocus(), canvas());
    }
    expectLegible(top);
}

// The view's own scroll bars, used as a hand uses them: each message moves the bar and the canvas
// together, stops at the ends and is handed on to the other views.
TEST_F(DisplayWindows, ScrollBarsMoveTheCanvasAndStopAtTheirEnds)
{
    TestDoc doc(600, 400, 1, 96);
    show(doc, 200, 150);
    // Index 0 is the horizontal bar and index 1 the vertical one; the helper below uses the same
    // numbering.
    wxScrollBar* bars[2] = {};
    for (wxWindow* child : view()->GetChildren())
        if (auto* bar = dynamic_cast<wxScrollBar*>(child))
            bars[bar->IsVertical() ? 1 : 0] = bar;
    ASSERT_TRUE(bars[0] && bars[1] && bars[0]->IsShown() && bars[1]->IsShown());
    // The client size leaves out the scroll bars. The furthest scroll position is the image size
    // less this, so it depends on the platform's bar width and is computed, not written down.
    const CSize client = view()->ClientSize();
    const int maxX = 600 - client.cx;
    const int maxY = 400 - client.cy;
    // Delivers a scroll event straight to the bar's handler. The event list is cleared first, so
    // the EventScroll found afterwards belongs to this message. It is expected even when the bar
    // is already at its end and nothing moves.
    auto send = [&](int which, wxEventType type, int position = 0) {
        events.clear();
        wxScrollEvent e(type, bars[which]->GetId(), position, which ? wxVERTICAL : wxHORIZONTAL);
        e.SetEventObject(bars[which]);
        bars[which]->GetEventHandler()->ProcessEvent(e);
        pump();
        EXPECT_NE(std::find(events.begin(), events.end(), "EventScroll"), events.end())
            << "every message goes on to the other views";
    };
    // The position is kept in several places that must agree: the bars hold it as a positive
    // number, while the view's offset and the canvas window's position are its negative.
    auto expectAt = [&](int x, int y) {
        EXPECT_EQ(view()->GetScrollPos(SB_HORZ), x);
        EXPECT_EQ(view()->GetScrollPos(SB_VERT), y);
        EXPECT_EQ(view()->GetScrollPosX(), -x);
        EXPECT_EQ(view()->GetScrollPosY(), -y);
        EXPECT_EQ(canvas()->GetPosition(), wxPoint(-x, -y));
    };
    // A line is a tenth of the zoomed image, a page three tenths.
    send(0, wxEVT_SCROLL_LINEDOWN);
    // A tenth of the 600 pixel width is 60; three tenths of the 400 pixel height are the 120 that
    // follow.
    expectAt(60, 0);
    send(1, wxEVT_SCROLL_PAGEDOWN);
    expectAt(60, 120);
    send(0, wxEVT_SCROLL_LINEUP);
    expectAt(0, 120);
    send(0, wxEVT_SCROLL_LINEUP);
    // A further line up from 0 would give -60 and has to stay at 0.
    expectAt(0, 120);
    // A thumb past the range stops at its end, and the image then ends at the view's edge.
    send(0, wxEVT_SCROLL_THUMBTRACK, 70000);
    expectAt(maxX, 120);
    // The first page goes from 120 to 240. The second would reach 360 but stops at the end, which
    // is at least 400 - 150 = 250.
    send(1, wxEVT_SCROLL_PAGEDOWN);
    send(1, wxEVT_SCROLL_PAGEDOWN);
    expectAt(maxX, maxY);
    send(0, wxEVT_SCROLL_LINEDOWN);
    expectAt(maxX, maxY);
    EXPECT_EQ(canvas()->GetRect().GetRight() + 1, client.cx);
    EXPECT_EQ(canvas()->GetRect().GetBottom() + 1, client.cy);
    expectLegible(top);
}

// A gel of 5000 columns at 800 % is 40000 window pixels wide, more than a window may be: scrolled to
// its right end, the view still shows the image's last columns (the checker edge at column 4992
// where the 1/1 picture has it), on the screen too, and a click there lands on its image pixel.
TEST_F(DisplayWindows, AZoomedImageWiderThanAWindowShowsItsFarEnd)
{
    TestDoc doc(5000, 300, 2, 96);
    show(doc, 400, 300);
    const int row = 150;
    // The last columns at 1/1, left of the canvas's 2-pixel border.
    view()->CenterOn(4999, row);
    pump();
    const wxImage actual = canvas()->Picture();
    const CPoint actualOrigin = canvas()->PictureOrigin();
    // While the window's origin is 0, positions in the canvas window and in the zoomed image are
    // the same. That changes once the image is wider than the window may be.
    ASSERT_EQ(canvas()->WindowOrigin(), CPoint(0, 0)) << "a window-sized canvas starts at its origin";
    auto colourAt = [](const wxImage& img, CPoint origin, int x, int y) {
        return RGB(img.GetRed(x - origin.x, y - origin.y), img.GetGreen(x - origin.x, y - origin.y),
                   img.GetBlue(x - origin.x, y - origin.y));
    };
    // The columns compared later start at 4980. The picture has to begin far enough to the left,
    // or the lookups would read outside it.
    ASSERT_LE(actualOrigin.x, 4970);
    // Two neighbouring columns of different colour are needed: over an even area, a picture
    // shifted by some columns would still match.
    ASSERT_NE(colourAt(actual, actualOrigin, 4991, row), colourAt(actual, actualOrigin, 4992, row))
        << "the checker of the second channel changes at column 4992";

    view()->SetMagnificationAt(4999, row, 8.0);
    pump();
    ASSERT_EQ(view()->GetDisplayWidth(), 40000);
    wxScrollBar* horizontal = nullptr;
    for (wxWindow* child : view()->GetChildren())
        if (auto* bar = dynamic_cast<wxScrollBar*>(child); bar && !bar->IsVertical())
            horizontal = bar;
    ASSERT_TRUE(horizontal && horizontal->IsShown());
    // The thumb dragged past the end of its bar (a thumb position has 16 bits).
    wxScrollEvent thumb(wxEVT_SCROLL_THUMBTRACK, horizontal->GetId(), 65535, wxHORIZONTAL);
    thumb.SetEventObject(horizontal);
    horizontal->GetEventHandler()->ProcessEvent(thumb);
    pump();
    const CSize client = view()->ClientSize();
    int min = 0, max = 0;
    view()->GetScrollRange(SB_HORZ, &min, &max);
    EXPECT_EQ(max, 40000 - client.cx) << "the bar's range is the zoomed width";
    ASSERT_EQ(view()->GetScrollPos(SB_HORZ), max);
    EXPECT_EQ(view()->GetScrollPosX(), client.cx - 40000);
    // The window is capped at kMaxCanvasSide and its origin takes up the rest. A place in the
    // zoomed image is therefore the window's origin plus the place in the window, and at the far
    // end the window covers the last kMaxCanvasSide pixels.
    EXPECT_EQ(canvas()->GetSize().x, kMaxCanvasSide);
    EXPECT_EQ(canvas()->WindowOrigin().x, 40000 - kMaxCanvasSide);
    EXPECT_EQ(canvas()->GetRect().GetRight() + 1, client.cx) << "the window ends at the view's edge";

    const wxImage far = canvas()->Picture();
    const CPoint farOrigin = canvas()->PictureOrigin();
    ASSERT_EQ(farOrigin.x, 40000 - client.cx);
    // Image row 150 covers rows 1200 to 1207 at 8 times, and 1204 lies in the middle of them.
    // Sampling there keeps clear of the block's edges; the columns use the same + 4.
    const int y = row * 8 + 4;
    ASSERT_GE(y, farOrigin.y);
    ASSERT_LT(y, farOrigin.y + far.GetHeight());
    // The loop stops before 4998, because in the picture at 1/1 the canvas's 2-pixel border covers
    // the last two columns.
    for (int column = 4980; column < 4998; ++column)
        EXPECT_EQ(colourAt(far, farOrigin, column * 8 + 4, y), colourAt(actual, actualOrigin, column, row))
            << "column " << column;
    // What the screen shows is that picture.
    const wxImage screen = capture(view());
    // Where the zoomed image's origin lies relative to the view. Its x is far to the left, and
    // adding it to a zoomed position gives the pixel on the screen.
    const CPoint canvasInView(client.cx - 40000, view()->GetScrollPosY());
    // Column 4999 can be included here, because the screen is compared with the picture at the
    // same zoom: its sample at 39996 lies before the border.
    for (int column : {4985, 4991, 4992, 4997, 4999}) {
        const int vx = canvasInView.x + column * 8 + 4;
        const int vy = canvasInView.y + y;
        EXPECT_EQ(RGB(screen.GetRed(vx, vy), screen.GetGreen(vx, vy), screen.GetBlue(vx, vy)),
                  colourAt(far, farOrigin, column * 8 + 4, y))
            << "column " << column << " on the screen";
    }

    // A still click in the select mode two window pixels into image pixel (4995, row) keeps that
    // pixel (the canvas rounds to the nearest image pixel edge).
    view()->SetMouseMode(kModeSelect);
    // Two of eight window pixels are a quarter of an image pixel, so 4995.25 rounds down to 4995.
    // From the middle on it would round to the next column.
    const wxPoint inView(canvasInView.x + 4995 * 8 + 2, canvasInView.y + row * 8 + 2);
    // The click needs coordinates of the canvas window, whose origin is no longer that of the
    // zoomed image. Going from the view through the screen avoids mixing the two.
    click(canvas(), canvas()->ScreenToClient(view()->ClientToScreen(inView)));
    pump();
    EXPECT_EQ(canvas()->SelectionFrame(), CRect(4995, row, 4995, row));
    expectLegible(top);
}

// A view squeezed to no room keeps its zoom when asked for the actual size; given room again it
// takes it.
TEST_F(DisplayWindows, ActualSizeLeavesAViewWithoutRoomAlone)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    view()->SetMagnification(2.0);
    frame->setPlacement(CRect(0, 0, 0, 0));
    pump();
    const CSize none = view()->ClientSize();
    // Makes sure that the frame really left the view without room; otherwise the zoom kept below
    // would be tested in the wrong situation.
    ASSERT_TRUE(none.cx <= 0 || none.cy <= 0) << none.cx << " x " << none.cy;
    view()->ZoomToActualSize();
    // The width must stay in step with the zoom: 300 pixels at 2 times are still 600.
    EXPECT_EQ(view()->GetZoomNumerator(), 2);
    EXPECT_EQ(view()->GetDisplayWidth(), 600);
    frame->setPlacement(CRect(0, 0, 320, 220));
    pump();
    view()->ZoomToActualSize();
    EXPECT_EQ(view()->GetZoomNumerator(), 1);
    EXPECT_EQ(view()->GetDisplayWidth(), 300);
    expectLegible(top);
}

// The frame's bars and corner square exist at size 0; the view fills the frame at any size.
TEST_F(DisplayWindows, FrameKeepsItsBarsAtSizeZeroAndTheViewFillsIt)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 300, 200);
    // The casts give the three pointers one type, which the braced list in the loop needs.
    for (wxWindow* bar :
         {static_cast<wxWindow*>(frame->GetCornerSquare()), static_cast<wxWindow*>(frame->GetTopRuler()),
          static_cast<wxWindow*>(frame->GetLeftRuler())}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetParent(), frame);
        EXPECT_EQ(bar->GetSize(), wxSize(0, 0));
    }
    // The sizes grow and then shrink below the first one, so the view must follow in both
    // directions.
    for (const wxSize size : {wxSize(300, 200), wxSize(420, 260), wxSize(180, 120)}) {
        top->SetClientSize(size);
        frame->setPlacement(CRect(0, 0, size.x, size.y));
        pump();
        EXPECT_EQ(frame->GetClientSize(), size);
        EXPECT_EQ(view()->GetClientSize(), size) << "the view's border lies outside the frame";
        // The border size counts both sides, so half of it is the border on one side. Moving the
        // view out by that much leaves a client area as large as the frame.
        const wxSize border = view()->GetWindowBorderSize();
        EXPECT_EQ(view()->GetPosition(), wxPoint(-border.x / 2, -border.y / 2));
        EXPECT_EQ(frame->GetTopRuler()->GetSize(), wxSize(0, 0));
    }
    expectLegible(top);
}

// A bar or square drawn at a real size: lit along its top and left, shadowed inside the right
// and bottom edge, light grey inside.
TEST_F(DisplayWindows, RulerBarHasARaisedEdge)
{
    top = new wxFrame(nullptr, wxID_ANY, "Bars");
    top->SetClientSize(200, 120);
    auto* bar = new DispXRuler(top, 10, 10, 120, 30);
    auto* square = new DispXSquare(top, 10, 50, 30, 30);
    top->Show();
    top->Raise();
    pump();
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    for (wxWindow* w : {static_cast<wxWindow*>(bar), static_cast<wxWindow*>(square)}) {
        const wxImage shot = capture(w);
        const int r = shot.GetWidth() - 1, b = shot.GetHeight() - 1;
        // On a tiny picture the samples of the edges and of the middle would fall together.
        ASSERT_GT(r, 4);
        const auto at = [&](int x, int y) {
            return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
        };
        // The edges are sampled at their middle, away from the corners where light and shadow
        // meet.
        EXPECT_EQ(at(r / 2, 0), *wxWHITE);
        EXPECT_EQ(at(0, b / 2), *wxWHITE);
        EXPECT_EQ(at(r, b / 2), shadow);
        EXPECT_EQ(at(r / 2, b), shadow);
        EXPECT_EQ(at(r / 2, b / 2), wxColour(192, 192, 192));
    }
    expectLegible(top);
    // A bar must have a parent; null is refused with an exception before any window is made.
    EXPECT_THROW(DispXRuler(nullptr, 0, 0, 10, 10), std::invalid_argument);
}

TEST_F(DisplayWindows, DisplayModeSwitchReachesCanvasAndMap)
{
    TestDoc doc(300, 200, 2, 96);
    show(doc, 320, 220);
    view()->OpenMapWindow();
    pump();
    const wxImage overlay = canvas()->Picture();
    frame->setDisplayMode(2, 1);
    pump();
    EXPECT_EQ(canvas()->GetDisplayMode(), 2);
    EXPECT_EQ(canvas()->GetMapWindow()->GetDisplayMode(), 2);
    // Mode 1 is compared with the picture taken at the start, so this difference also shows that
    // the later match is a real change back.
    EXPECT_FALSE(samePixels(canvas()->Picture(), overlay)) << "one channel shows instead of both";
    // Without repainting now, the next picture still shows the new mode.
    frame->setDisplayMode(1, 0);
    EXPECT_EQ(canvas()->GetMapWindow()->GetDisplayMode(), 1);
    // No events have run since the switch, so Picture itself has to bring the canvas up to date
    // with the new mode.
    EXPECT_TRUE(samePixels(canvas()->Picture(), overlay));
    expectLegible(top);
}

// The display manager as the canvas sees it, holding the container window of a display.
class FakeManager : public wxPanel, public DisplayLayoutManager {
public:
    explicit FakeManager(wxWindow* parent) : wxPanel(parent) { }
    // The switches only count their calls. The layout state is whatever the test has stored, so
    // the menu checks do not depend on real windows changing.
    void ShowOverlay() override { ++overlays; }
    void ShowSideBySide() override { ++sideBySides; }
    DisplayLayoutState GetLayoutState() const override { return state; }
    int overlays = 0, sideBySides = 0;
    DisplayLayoutState state;
};

TEST_F(DisplayWindows, ColourMappingIsTheMainWindowsCommand)
{
    TestDoc doc(200, 150, 1, 96);
    show(doc, 240, 200);
    wxWindow* before = wxTheApp->GetTopWindow();
    // The application's top window is where the command is expected to arrive. It is a setting of
    // the whole process, so the former one is put back at the end.
    wxTheApp->SetTopWindow(top);
    int received = 0;
    top->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++received; }, 267);
    EXPECT_TRUE(frame->GetCanvas()->HandleCommand(267));
    EXPECT_EQ(received, 1) << "the main window opens the colour mapping of its active image";
    wxTheApp->SetTopWindow(before);
}

TEST_F(DisplayWindows, OverlayAndSideBySideCommandsReachTheManagerAbove)
{
    TestDoc doc(200, 150, 2, 96);
    top = new wxFrame(nullptr, wxID_ANY, "Layouts");
    top->SetClientSize(480, 200);
    // The first display sits in a container whose parent is the manager. The second sits in a
    // splitter pane directly under the top window, with no manager above it.
    auto* manager = new FakeManager(top);
    manager->SetSize(0, 0, 240, 200);
    auto* container = new wxPanel(manager, wxID_ANY, wxPoint(0, 0), wxSize(240, 200));
    auto* managed = new DispXFrame(doc.GetAt(0), container, CRect(0, 0, 240, 200), &doc, -1);
    auto* splitter = new wxSplitterWindow(top, wxID_ANY, wxPoint(240, 0), wxSize(240, 200));
    auto* pane = new wxPanel(splitter, wxID_ANY, wxPoint(0, 0), wxSize(240, 200));
    splitter->Initialize(pane);
    auto* paned = new DispXFrame(doc.GetAt(0), pane, CRect(0, 0, 240, 200), &doc, -1);
    top->Show();
    pump();
    DispXCanvas* c = managed->GetCanvas();

    // No container known: the commands are not the canvas's.
    EXPECT_FALSE(c->HandleCommand(277));
    EXPECT_EQ(c->GetMenuItemState(277), (MenuItemState{false, true}));
    // The owner is the container window, not the manager: the canvas looks for the manager from
    // there. Before this call it has nowhere to start, and the commands are left unhandled.
    managed->SetOwner(container);
    paned->SetOwner(pane);

    // One command is sent once and the other twice, so the two counts would show it if the
    // commands were swapped.
    EXPECT_TRUE(c->HandleCommand(277));
    EXPECT_TRUE(c->HandleCommand(278));
    EXPECT_TRUE(c->HandleCommand(278));
    EXPECT_EQ(manager->overlays, 1);
    EXPECT_EQ(manager->sideBySides, 2);
    manager->state = {true, true, true, true, false};
    EXPECT_TRUE(c->GetMenuItemState(277).checked);
    EXPECT_FALSE(c->GetMenuItemState(278).checked);
    manager->state = {false, false, true, false, false};
    EXPECT_FALSE(c->GetMenuItemState(277).enabled) << "a single channel has one layout only";

    // In a side-by-side pane the canvas marks that layout and leaves the commands alone.
    EXPECT_FALSE(paned->GetCanvas()->HandleCommand(277));
    EXPECT_TRUE(paned->GetCanvas()->GetMenuItemState(278).checked);
    EXPECT_FALSE(paned->GetCanvas()->GetMenuItemState(277).checked);
    expectLegible(top);
}

TEST_F(DisplayWindows, MapMenuResetsItsPlace)
{
    TestDoc doc(4000, 1000, 1, 96);
    show(doc, 500, 400);
    view()->OpenMapWindow();
    pump();
    DispXMap* map = canvas()->GetMapWindow();
    ASSERT_NE(map, nullptr);
    map->Move(-150, 300); // mostly out of sight
    pump();
    std::vector<std::string> items;
    // The handler replaces the popup: it notes the labels and answers as if the reset entry had
    // been chosen, so no real menu blocks the test.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            items.push_back(item->GetItemLabelText().ToStdString());
        return kMapReset;
    });
    // With the map at x -150, its pixel 180 lies at 30 in the view. The click therefore hits the
    // strip of the 200 pixel wide map that is still visible.
    click(map, wxPoint(180, 20), 0, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(items, std::vector<std::string>{"Reset"});
    EXPECT_EQ(map->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(map->GetSize(), wxSize(200, 50));
    // Emptied so that an entry found after the Shift click could only come from a menu shown by
    // that click.
    items.clear();
    map->Move(-150, 300);
    pump();
    click(map, wxPoint(180, 20), wxMOD_SHIFT, wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(items.empty()) << "Shift-right-click shows no menu";
    EXPECT_EQ(map->GetPosition(), wxPoint(-150, 300));
    // The map's toggle command hides it through its view.
    ui::sendCommand(map, kMapToggle);
    pump();
    EXPECT_FALSE(canvas()->GetMenuItemState(251).checked);
    expectLegible(top);
}

TEST_F(DisplayWindows, HighlightSegmentsComeAndGoWithoutATrace)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    const wxImage clean = canvas()->Picture();
    const CPoint o = canvas()->PictureOrigin();
    // Takes canvas coordinates and subtracts the origin read at the start, so it is right as long
    // as the view does not scroll during the test.
    const auto colourAt = [&](const wxImage& img, int x, int y) {
        return RGB(img.GetRed(x - o.x, y - o.y), img.GetGreen(x - o.x, y - o.y),
                   img.GetBlue(x - o.x, y - o.y));
    };
    // Across, leftward and upward: their saved blocks are normalised.
    const HighlightSegment first[] = {{20, 40, 200, 40, RGB(255, 0, 0)},
                                      {250, 60, 100, 60, RGB(0, 255, 0)},
                                      {60, 190, 60, 100, RGB(0, 0, 255)}};
    const HighlightSegment second[] = {{30, 170, 280, 170, RGB(255, 255, 0)}};
    canvas()->SetHighlightLines(first);
    pump();
    wxImage shown = canvas()->Picture();
    // The samples lie well inside the segments, for instance x 110 between 20 and 200, where no
    // other segment of the set crosses.
    EXPECT_EQ(colourAt(shown, 110, 40), RGB(255, 0, 0));
    EXPECT_EQ(colourAt(shown, 175, 60), RGB(0, 255, 0));
    EXPECT_EQ(colourAt(shown, 60, 150), RGB(0, 0, 255));
    expectLegible(top);
    expectMatchesReference(capture(view()), CORVEX_TEST_DATA "/highlight_segments.png");

    // The old set has to be removed from the picture before the new one is drawn. No events run in
    // between, so this happens in the call itself or when the picture is read.
    canvas()->SetHighlightLines(second);
    shown = canvas()->Picture();
    EXPECT_EQ(colourAt(shown, 110, 40), colourAt(clean, 110, 40)) << "the first set leaves no trace";
    EXPECT_EQ(colourAt(shown, 60, 150), colourAt(clean, 60, 150));
    EXPECT_EQ(colourAt(shown, 150, 170), RGB(255, 255, 0));
    canvas()->SetHighlightLines({});
    EXPECT_TRUE(samePixels(canvas()->Picture(), clean));

    // Taking the focus hides them and keeps them; a picture drawn afresh shows them again and
    // hiding then gives that picture back.
    canvas()->SetHighlightLines(first);
    canvas()->TakeFocus();
    pump();
    EXPECT_TRUE(samePixels(canvas()->Picture(), clean));
    // Hidden segments are still stored, so the count stays at three while the picture is clean.
    EXPECT_EQ(canvas()->HighlightCount(), 3u);
    canvas()->ShowHighlightLines(true);
    // A redraw replaces the pixels under the segments, so what was saved for hiding them must be
    // taken again. An old copy would show up as a difference after the hiding.
    canvas()->Redraw();
    EXPECT_EQ(colourAt(canvas()->Picture(), 110, 40), RGB(255, 0, 0));
    canvas()->ShowHighlightLines(false);
    EXPECT_TRUE(samePixels(canvas()->Picture(), clean));

    // A press on the canvas discards them.
    canvas()->ShowHighlightLines(true);
    click(canvas(), wxPoint(150, 120));
    pump();
    // Unlike losing sight of them through the focus, a press empties the set: the count is 0 and
    // showing them again would bring nothing back.
    EXPECT_EQ(canvas()->HighlightCount(), 0u);
    EXPECT_TRUE(samePixels(canvas()->Picture(), clean));
}

TEST_F(DisplayWindows, CtrlFreezesTheLensAndLettingGoPutsTheCursorBack)
{
    TestDoc doc(300, 200, 1, 96);
    show(doc, 320, 220);
    view()->SetMouseMode(kModeMagnifier);
    canvas()->TakeFocus();
    pump();
    wxUIActionSimulator sim;
    sim.MouseMove(onScreen({150, 100}));
    pump();
    sim.MouseDown();
    pump();
    sim.MouseMove(onScreen({140, 90}));
    pump();
    ASSERT_NE(canvas()->GetMagnifier(), nullptr);
    // Read before Ctrl goes down, this is the place the frozen lens has to keep while the mouse
    // moves away.
    const CRect place = canvas()->GetMagnifier()->Place();
    sim.KeyDown(WXK_CONTROL);
    pump();
    EXPECT_TRUE(canvas()->MagnifierFrozen());
    sim.MouseMove(onScreen({90, 60}));
    pump();
    EXPECT_EQ(canvas()->GetMagnifier()->Place(), place) << "a frozen lens stays";
    sim.KeyUp(WXK_CONTROL);
    pump();
    EXPECT_FALSE(canvas()->MagnifierFrozen());
    // The cursor was moved to (90, 60) during the freeze. Putting it back to (140, 90) makes it
    // agree with the lens again, which would otherwise jump at the next move.
    EXPECT_EQ(wxGetMousePosition(), onScreen({140, 90})) << "the cursor is back where the lens froze";
    sim.MouseUp();
    pump();
    EXPECT_EQ(canvas()->GetMagnifier(), nullptr);
    expectLegible(top);
}

} // namespace
} // namespace blotara

namespace blotara {
namespace {

// The dialog needs no document or display, so the plain GUI fixture is enough.
class PrintOptions : public ui::testing::GuiTest { };

TEST_F(PrintOptions, TheDisplayZoomIsTheLastEntryAndSelected)
{
    // The dialog writes its result back into this record, so the record must live until the dialog
    // is destroyed.
    PrintOptionsRecord record;
    record.zoomFactor = 1.5;
    record.scaleToFitPage = 1;
    auto* dlg = new DispXPrintOptionsDlg(nullptr, record);
    ASSERT_TRUE(dlg->Create());
    pump();
    auto* zoom = dynamic_cast<wxChoice*>(dlg->GetDlgItem(IDC_PRINT_ZOOM_LIST));
    ASSERT_NE(zoom, nullptr);
    // Seven fixed magnifications come first and the display's own zoom is added as entry 7: a
    // factor of 1.5 reads 150%.
    EXPECT_EQ(zoom->GetCount(), 8u);
    EXPECT_EQ(zoom->GetString(7), "150%");
    EXPECT_EQ(zoom->GetSelection(), 7);
    // Scale to fit is still the active choice, although an entry of the list is selected; the two
    // settings are independent until the user picks an entry.
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg->GetDlgItem(IDC_PRINT_SCALE_TO_FIT))->GetValue());
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/print_options.png");
    // Choosing a magnification switches to it; OK stores the value behind the entry.
    zoom->SetSelection(6);
    // SetSelection on a wxChoice sends no event, so the choice event is sent by hand. Without it
    // the dialog would not switch its radio button.
    wxCommandEvent choice(wxEVT_CHOICE, IDC_PRINT_ZOOM_LIST);
    choice.SetEventObject(zoom);
    zoom->GetEventHandler()->ProcessEvent(choice);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg->GetDlgItem(IDC_PRINT_MAGNIFICATION))->GetValue());
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dlg->GetDlgItem(IDOK));
    dlg->GetDlgItem(IDOK)->GetEventHandler()->ProcessEvent(ok);
    pump();
    EXPECT_FLOAT_EQ(record.magnification, 0.25F);
    // Picking a magnification turned scale to fit off, and OK stores that as well as the value
    // 0.25 behind entry 6.
    EXPECT_EQ(record.scaleToFitPage, 0);
    dlg->Destroy();
}

} // namespace
} // namespace blotara
