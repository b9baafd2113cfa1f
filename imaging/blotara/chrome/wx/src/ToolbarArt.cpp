// ToolbarArt.cpp -- the embedded PNG strips, decoded on each request (few and small).
#include <chromewx/ToolbarArt.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>
#include <span>

namespace blotara {
namespace {

// Turns numeric ids into bitmaps from PNG bytes compiled into the program. LoadToolbarBitmap looks
// the id up in kStrips and decodes the whole strip; ToolbarImage calls it and cuts out one
// fixed-size cell. Both return an invalid bitmap on failure, so callers must test IsOk().
const unsigned char kArt145[] = {
#include "toolbar145.inc"
};
const unsigned char kArt149[] = {
#include "toolbar149.inc"
};
const unsigned char kArt150[] = {
#include "toolbar150.inc"
};
const unsigned char kArt151[] = {
#include "toolbar151.inc"
};
const unsigned char kArt152[] = {
#include "toolbar152.inc"
};
const unsigned char kArt153[] = {
#include "toolbar153.inc"
};
const unsigned char kArt154[] = {
#include "toolbar154.inc"
};
const unsigned char kArt155[] = {
#include "toolbar155.inc"
};
const unsigned char kArt156[] = {
#include "toolbar156.inc"
};
const unsigned char kArt157[] = {
#include "toolbar157.inc"
};
const unsigned char kArt188[] = {
#include "toolbar188.inc"
};
const unsigned char kArt190[] = {
#include "toolbar190.inc"
};
const unsigned char kArt210[] = {
#include "toolbar210.inc"
};
const unsigned char kArt211[] = {
#include "toolbar211.inc"
};
const unsigned char kArt212[] = {
#include "toolbar212.inc"
};
const unsigned char kArt213[] = {
#include "toolbar213.inc"
};
const unsigned char kArt214[] = {
#include "toolbar214.inc"
};

// The span only views its array, which has static storage and so outlives every use.
struct Strip {
    int id;
    std::span<const unsigned char> png;
};

// An array is reachable only through its row here; the span takes its length from the array type.
const Strip kStrips[] = {
    {145, kArt145}, {149, kArt149}, {150, kArt150}, {151, kArt151}, {152, kArt152}, {153, kArt153},
    {154, kArt154}, {155, kArt155}, {156, kArt156}, {157, kArt157}, {188, kArt188}, {190, kArt190},
    {210, kArt210}, {211, kArt211}, {212, kArt212}, {213, kArt213}, {214, kArt214},
};

} // namespace

wxBitmap LoadToolbarBitmap(int id)
{
    for (const Strip& strip : kStrips)
        if (strip.id == id) {
            // Decoding fails without a registered PNG handler; wxImage owns the one added, and the
            // check prevents a second.
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            wxMemoryInputStream stream(strip.png.data(), strip.png.size());
            wxImage image(stream, wxBITMAP_TYPE_PNG);
            return image.IsOk() ? wxBitmap(image) : wxBitmap();
        }
    return {};
}

wxBitmap ToolbarImage(int id, int index)
{
    const wxBitmap strip = LoadToolbarBitmap(id);
    // Validity is tested before the size is read. A strip three cells wide accepts index 0 to 2; a
    // partial last cell is refused.
    if (!strip.IsOk() || index < 0 || (index + 1) * kToolbarImageWidth > strip.GetWidth() ||
        strip.GetHeight() < kToolbarImageHeight)
        return {};
    return strip.GetSubBitmap(wxRect(index * kToolbarImageWidth, 0, kToolbarImageWidth, kToolbarImageHeight));
}

} // namespace blotara
