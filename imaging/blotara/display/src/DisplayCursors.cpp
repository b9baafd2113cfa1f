// DisplayCursors.cpp -- the display's own cursor artwork, drawn at start-up: black strokes with a
// white edge so each shows on dark and light gels alike.
#include "display/DispXCanvas.h"

#include <ui/View.h>

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <functional>

namespace blotara {
namespace {

// Draws the display's cursors from lines, circles and rectangles and stores each under its kCursor
// constant. RegisterDisplayCursors() gives drawCursor() a callback with the strokes and a hot
// spot; drawCursor() runs it on a bitmap, masks the background and returns the cursor. The
// coordinates are pixels in a square of kSide, and wxWidgets must be initialised before bitmaps
// can be drawn on.
constexpr int kSide = 32;

// The callback runs twice, so it must draw the same shape both times and leave pen and brush
// alone.
wxCursor drawCursor(const std::function<void(wxDC&)>& strokes, int hotX, int hotY)
{
    wxBitmap bitmap(kSide, kSide, 24);
    {
        wxMemoryDC dc(bitmap);
        // Magenta is the mask colour: everything not drawn stays see-through.
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        // Without this brush, circles and rectangles would be filled and hide the image beneath
        // them.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // A white pass 3 pixels wide and then a black one of 1 pixel leave one white pixel on
        // either side of a stroke; in the other order white would cover the black.
        dc.SetPen(wxPen(*wxWHITE, 3));
        strokes(dc);
        dc.SetPen(wxPen(*wxBLACK, 1));
        strokes(dc);
    }
    // The memory DC has gone out of scope by now, so the bitmap is no longer selected into it when
    // it is converted.
    wxImage image = bitmap.ConvertToImage();
    image.SetMaskColour(255, 0, 255);
    // The hot spot travels as an image option, so it must be set before the cursor is made.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    return wxCursor(image);
}

// The rim's centre, (12, 12), is the hot spot of the cursors that use it. The handle starts about
// 8.5 pixels from there, just outside the radius of 8.
void lens(wxDC& dc)
{
    dc.DrawCircle(12, 12, 8);
    dc.DrawLine(18, 18, 28, 28);
}

} // namespace

void RegisterDisplayCursors()
{
    ui::setCursorResource(kCursorSelect, drawCursor(
                                             [](wxDC& dc) {
                                                 dc.DrawLine(16, 2, 16, 30);
                                                 dc.DrawLine(2, 16, 30, 16);
                                                 dc.DrawRectangle(20, 20, 8, 8);
                                             },
                                             16, 16));
    ui::setCursorResource(kCursorMark, drawCursor(
                                           [](wxDC& dc) {
                                               dc.DrawLine(16, 4, 16, 28);
                                               dc.DrawLine(4, 16, 28, 16);
                                               dc.DrawCircle(16, 16, 4);
                                           },
                                           16, 16));
    ui::setCursorResource(kCursorMeasure, drawCursor(
                                              [](wxDC& dc) {
                                                  dc.DrawLine(16, 4, 16, 28);
                                                  dc.DrawLine(4, 16, 28, 16);
                                                  for (int x = 20; x < 30; x += 3)
                                                      dc.DrawLine(x, 13, x, 19);
                                              },
                                              16, 16));
    ui::setCursorResource(kCursorEnlarge, drawCursor(
                                              [](wxDC& dc) {
                                                  lens(dc);
                                                  // wxDC leaves out a line's end point, so 8 to 17
                                                  // covers pixels 8 to 16, centred on 12.
                                                  dc.DrawLine(8, 12, 17, 12);
                                                  dc.DrawLine(12, 8, 12, 17);
                                              },
                                              12, 12));
    ui::setCursorResource(kCursorReduce, drawCursor(
                                             [](wxDC& dc) {
                                                 lens(dc);
                                                 dc.DrawLine(8, 12, 17, 12);
                                             },
                                             12, 12));
    ui::setCursorResource(kCursorZoomArea, drawCursor(
                                               [](wxDC& dc) {
                                                   lens(dc);
                                                   dc.DrawRectangle(8, 8, 9, 9);
                                               },
                                               12, 12));
    ui::setCursorResource(kCursorPreviousArea, drawCursor(
                                                   [](wxDC& dc) {
                                                       lens(dc);
                                                       dc.DrawLine(8, 12, 16, 12);
                                                       dc.DrawLine(8, 12, 11, 9);
                                                       dc.DrawLine(8, 12, 11, 15);
                                                   },
                                                   12, 12));
    ui::setCursorResource(kCursorHand, drawCursor(
                                           [](wxDC& dc) {
                                               dc.DrawRoundedRectangle(8, 14, 16, 14, 4);
                                               // Four fingers at x = 9, 13, 17 and 21, each 3 wide
                                               // with a one-pixel gap; they reach row 14, where the
                                               // palm begins.
                                               for (int x = 9; x <= 21; x += 4)
                                                   dc.DrawRectangle(x, 5, 3, 10);
                                           },
                                           16, 16));
    ui::setCursorResource(kCursorMagnifier, drawCursor([](wxDC& dc) { lens(dc); }, 12, 12));
    ui::setCursorResource(kCursorScissors, drawCursor(
                                               [](wxDC& dc) {
                                                   // The blades cross close to (16, 16), which is the
                                                   // hot spot.
                                                   dc.DrawLine(6, 4, 24, 26);
                                                   dc.DrawLine(26, 4, 8, 26);
                                                   dc.DrawCircle(7, 27, 3);
                                                   dc.DrawCircle(25, 27, 3);
                                               },
                                               16, 16));
}

} // namespace blotara
