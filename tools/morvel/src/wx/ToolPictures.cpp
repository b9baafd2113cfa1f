// ToolPictures.cpp -- the tool bars' pictures, drawn: what a picture shows (a stage going up, a
// lock, a magnifier) where a shape says it, the node's or the setting's letters where none does.
#include <morvel/MainFrameCommand.h>
#include <morvel/MorvelCommands.h>
#include <morvel/ToolPictures.h>

#include <plotkit/DataView.h>
#include <plotkit/Graph.h>
#include <ui/Contrast.h>
#include <ui/ToolImage.h>

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>

#include <array>
#include <string>
#include <vector>

namespace morvel {
namespace {

// Turns a command id into the small bitmap for its tool. ToolPicture tries the four channel ids
// first, then the table of lettered tools, then a switch of drawn shapes and stock art. Most
// shapes are lambdas handed to drawn(), which gives them a fresh canvas and returns its image, so
// no pen or brush carries over from one picture to another. Coordinates are pixels counted from
// the top left corner.
const wxColour kInk(0, 0, 0);
const wxColour kPaper(255, 255, 255);
const wxColour kGo(0, 130, 40);
const wxColour kHalt(190, 30, 30);
const wxColour kCathode(110, 60, 160);
const wxColour kAnode(0, 110, 130);

template <typename Draw>
wxBitmap drawn(Draw draw)
{
    ui::ToolImageCanvas canvas;
    draw(canvas.dc());
    return canvas.image();
}

// Leaves its pen and brush selected in the device context, so whatever is drawn afterwards in the
// same picture must set its own. DrawPolygon closes the outline, and the first corner need not be
// repeated.
void polygon(wxDC& dc, std::initializer_list<wxPoint> points, const wxColour& fill, const wxColour& edge)
{
    const std::vector<wxPoint> corners(points);
    dc.SetPen(wxPen(edge));
    dc.SetBrush(wxBrush(fill));
    dc.DrawPolygon(static_cast<int>(corners.size()), corners.data());
}

// The colour the scan line view draws a channel's line in (green, blue, red, black), dark enough
// under white letters.
wxColour channelColour(int channel)
{
    // Maps a channel to its palette entry: channel 0 takes entry 1, channel 1 entry 0. The channel
    // must be 0 to 3, which the range test in ToolPicture ensures.
    constexpr std::array<int, 4> kColourIndex = {1, 0, 3, 2};
    const COLORREF c = ui::readableOn(kGraphColors[kColourIndex[static_cast<std::size_t>(channel)]],
                                      RGB(255, 255, 255), 4.5);
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A stage: its letter on a box of its colour, and an arrow for the way it moves.
wxBitmap stage(const char* letter, const wxColour& colour, bool up)
{
    return drawn([&](wxDC& dc) {
        dc.SetBrush(wxBrush(colour));
        // ChangeLightness below 100 darkens, so the box gets an edge in a deeper shade of its own
        // colour.
        dc.SetPen(wxPen(colour.ChangeLightness(60)));
        dc.DrawRoundedRectangle(0, 0, ui::kToolImageWidth, ui::kToolImageHeight, 2);
        dc.SetFont(wxFont(wxFontInfo(7).Bold()));
        dc.SetTextForeground(*wxWHITE);
        const wxSize extent = dc.GetTextExtent(letter);
        // The letter is centred in a column 7 pixels wide that starts at x = 1, leaving the right
        // side to the arrow. A letter 5 pixels wide starts at x = 2.
        dc.DrawText(letter, 1 + (7 - extent.x) / 2, (ui::kToolImageHeight - extent.y) / 2);
        dc.SetPen(wxPen(*wxWHITE, 2));
        // One shaft serves both directions; the head drawn next covers the end it points to.
        dc.DrawLine(11, 3, 11, 12);
        if (up)
            polygon(dc, {{11, 1}, {8, 5}, {14, 5}}, *wxWHITE, *wxWHITE);
        else
            polygon(dc, {{11, 13}, {8, 9}, {14, 9}}, *wxWHITE, *wxWHITE);
    });
}

wxBitmap magnifier(bool plus)
{
    return drawn([plus](wxDC& dc) {
        // The handle goes first so that the paper-filled lens covers its inner end, which lies
        // within the circle's radius of 5.
        dc.SetPen(wxPen(kInk, 3));
        dc.DrawLine(9, 9, 14, 14);
        dc.SetPen(wxPen(kInk, 1));
        dc.SetBrush(wxBrush(kPaper));
        dc.DrawCircle(6, 6, 5);
        // DrawLine leaves out its end point: 3 to 10 paints 3 to 9, which is even about the centre
        // at 6.
        dc.DrawLine(3, 6, 10, 6);
        if (plus)
            dc.DrawLine(6, 3, 6, 10);
    });
}

wxBitmap padlock(bool open)
{
    return drawn([open](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(90, 90, 90), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The shackle: closed it reaches into the body, open it stands up and to the right.
        const int left = open ? 8 : 4;
        dc.DrawLine(left, 7, left, 4);
        // wxWidgets draws arcs counterclockwise from the first point to the second, so going from
        // right to left gives the upper half. Swapping the points would hang the bow downwards.
        dc.DrawArc(left + 6, 4, left, 4, left + 3, 4);
        dc.DrawLine(left + 6, 4, left + 6, open ? 5 : 7);
        // The body is drawn after the shackle and covers the lower ends of its legs.
        polygon(dc, {{2, 7}, {12, 7}, {12, 14}, {2, 14}}, wxColour(210, 160, 30), wxColour(130, 90, 0));
        dc.SetPen(wxPen(kInk));
        dc.DrawLine(7, 9, 7, 12);
    });
}

// The point (x, y) is the arrow's tip and the other corners are offsets from it, reaching 9 pixels
// right and 13 down. From (4, 1) the shape ends at x = 13 and y = 14.
wxBitmap pointer(int x, int y)
{
    return drawn([x, y](wxDC& dc) {
        polygon(dc,
                {{x, y},
                 {x, y + 11},
                 {x + 3, y + 8},
                 {x + 5, y + 13},
                 {x + 7, y + 12},
                 {x + 5, y + 7},
                 {x + 9, y + 7}},
                kPaper, kInk);
    });
}

// The tools a shape would not tell apart: the node's or the setting's letters, on and off in
// green and red.
struct Lettered {
    int command;
    const char* letters;
    wxColour colour;
};

// ToolPicture searches this from the top and takes the first match, so a second row for the same
// command would have no effect.
const Lettered kLettered[] = {
    {ID_ADAQ_NODE, "AD", {40, 100, 190}},
    {ID_BEAM_NODE, "B", {0, 120, 120}},
    {ID_CMON_NODE, "C", {180, 90, 0}},
    {ID_EPHV_NODE, "HV", {190, 30, 30}},
    {ID_FLTR_NODE, "F", {110, 60, 160}},
    {ID_SCAN_NODE, "S", {40, 130, 50}},
    {ID_PDIO_NODE, "PD", {150, 110, 0}},
    {ID_INTC_NODE, "I", {70, 70, 70}},
    {ID_TMPR_NODE, "T", {200, 60, 120}},
    {ID_DAC_PARAMETER, "D", {40, 100, 190}},
    {ID_HIPRESS_ON, "HP", kGo},
    {ID_HIPRESS_OFF, "HP", kHalt},
    {ID_LOPRESS_ON, "LP", kGo},
    {ID_LOPRESS_OFF, "LP", kHalt},
    {ID_FLTR_BEAM_SHTR, "FB", {70, 70, 70}},
    {ID_ALL_NODES, "N", {40, 100, 190}},
    {ID_CURRENT, "uA", {180, 90, 0}},
};

wxBitmap art(const wxArtID& id)
{
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(ui::kToolImageWidth, ui::kToolImageHeight));
}

} // namespace

wxBitmap ToolPicture(int command)
{
    // The four channel ids must be consecutive, since both label and colour come from the distance
    // to the first: ID_CHANNEL_1 + 2 shows "3" in the colour of channel 2.
    if (command >= ID_CHANNEL_1 && command < ID_CHANNEL_1 + 4)
        return ui::letterToolImage(std::to_string(command - ID_CHANNEL_1 + 1),
                                   channelColour(command - ID_CHANNEL_1));
    // The table is searched before the switch, so a command added to both would show its letters
    // and not its shape.
    for (const Lettered& tool : kLettered)
        if (tool.command == command)
            return ui::letterToolImage(tool.letters, tool.colour);
    switch (command) {
    // "Controls"
    case ID_AUTOSCALING:
        return drawn([](wxDC& dc) {
            dc.SetPen(wxPen(kInk));
            dc.SetBrush(wxBrush(kPaper));
            dc.DrawRectangle(0, 1, 10, 13);
            dc.SetPen(wxPen(wxColour(0, 0, 200)));
            const wxPoint line[] = {{1, 11}, {3, 5}, {5, 9}, {7, 3}, {9, 10}};
            dc.DrawLines(5, line);
            dc.SetPen(wxPen(kInk));
            dc.DrawLine(13, 2, 13, 13);
            // Arrow heads at both ends of the bar beside the small graph show that its height is
            // what adapts.
            polygon(dc, {{13, 0}, {11, 3}, {15, 3}}, kInk, kInk);
            polygon(dc, {{13, 14}, {11, 11}, {15, 11}}, kInk, kInk);
        });
    case ID_VIEW_ZOOMIN:
        return magnifier(true);
    case ID_VIEW_ZOOMOUT:
        return magnifier(false);
    case ID_VIEW_SELECT:
        return pointer(4, 1);
    case ID_FILE_PRINT:
        return art(wxART_PRINT);
    case ID_APP_ABOUT:
        return drawn([](wxDC& dc) {
            const wxColour blue(30, 80, 180);
            dc.SetPen(wxPen(blue.ChangeLightness(60)));
            dc.SetBrush(wxBrush(blue));
            dc.DrawCircle(8, 7, 7);
            // With the dark pen still selected, rectangles only 2 pixels wide would be all outline
            // and show no white.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(7, 2, 2, 2); // the dot of the i
            dc.DrawRectangle(7, 5, 2, 7); // its stem
        });
    case ID_CONTEXT_HELP: {
        wxBitmap picture = pointer(1, 1);
        // The finished pointer is selected into a second device context so that the question mark
        // lands on the same bitmap, in the space to its right.
        wxMemoryDC dc(picture);
        dc.SetFont(wxFont(wxFontInfo(8).Bold()));
        dc.SetTextForeground(wxColour(0, 0, 180));
        dc.DrawText("?", 10, 1);
        // The bitmap has to be released from the device context before it is handed out, as a
        // bitmap still selected there may not be usable elsewhere.
        dc.SelectObject(wxNullBitmap);
        return picture;
    }
    // "Control Bar"
    case ID_ACQUIRE_DATA:
        return drawn([](wxDC& dc) {
            dc.SetPen(wxPen(kHalt.ChangeLightness(60)));
            dc.SetBrush(wxBrush(kHalt));
            dc.DrawCircle(8, 7, 6);
        });
    case ID_START_SCAN:
        return drawn([](wxDC& dc) { polygon(dc, {{3, 1}, {13, 7}, {3, 13}}, kGo, kGo.ChangeLightness(60)); });
    case ID_STOP_SCAN:
        return drawn([](wxDC& dc) {
            dc.SetPen(wxPen(kInk));
            dc.SetBrush(wxBrush(kInk));
            dc.DrawRectangle(3, 2, 11, 11);
        });
    case ID_OPEN_SERVICE_DOOR:
        return drawn([](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(90, 90, 90)));
            dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
            dc.DrawRectangle(4, 0, 10, 15); // the dark opening
            // The door leaf covers the left half of the opening; its free edge starts 2 pixels
            // lower, which makes it look swung open.
            polygon(dc, {{4, 0}, {9, 2}, {9, 14}, {4, 14}}, wxColour(170, 110, 50), wxColour(100, 60, 20));
            dc.SetPen(wxPen(*wxWHITE));
            dc.DrawPoint(8, 8);
        });
    case ID_RAISE_CATSTAGE:
        return stage("C", kCathode, true);
    case ID_LOWER_CATSTAGE:
        return stage("C", kCathode, false);
    case ID_RAISE_ANOSTAGE:
        return stage("A", kAnode, true);
    case ID_LOWER_ANOSTAGE:
        return stage("A", kAnode, false);
    case ID_CLAMPLOCK_OPEN:
        return padlock(true);
    case ID_CLAMPLOCK_CLOSE:
        return padlock(false);
    case ID_AUTO_FOCUS:
        return drawn([](wxDC& dc) {
            dc.SetPen(wxPen(kInk));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawCircle(8, 7, 6);
            dc.DrawCircle(8, 7, 2);
            // Each hair crosses the outer ring and stops short of the inner one, so the centre
            // stays open.
            dc.DrawLine(8, 0, 8, 4);
            dc.DrawLine(8, 11, 8, 15);
            dc.DrawLine(1, 7, 5, 7);
            dc.DrawLine(12, 7, 16, 7);
        });
    case ID_ABORT:
        return drawn([](wxDC& dc) {
            polygon(dc, {{5, 0}, {11, 0}, {15, 4}, {15, 10}, {11, 14}, {5, 14}, {1, 10}, {1, 4}}, kHalt,
                    kHalt.ChangeLightness(60));
            dc.SetPen(wxPen(*wxWHITE, 2));
            // The two strokes cross at (8, 7), the middle of the octagon.
            dc.DrawLine(5, 4, 11, 10);
            dc.DrawLine(11, 4, 5, 10);
        });
    default:
        // A command without a picture gets an invalid bitmap, which IsOk() reports as false.
        return {};
    }
}

} // namespace morvel
