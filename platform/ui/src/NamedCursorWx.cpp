// NamedCursorWx.cpp -- toolkit cursors made from the named cursor pictures, and the look at waiting
// events that cursor choices use.
#include "ui/NamedCursors.h"
#include "ui/View.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <map>
#include <string>

namespace ui {
namespace {

wxCursor makeCursor(const CursorPicture& picture)
{
    constexpr int n = CursorPicture::kSize;
    wxImage image(n, n);
    // Clear pixels take the mask colour, a grey no picture uses.
    const unsigned char mask = 0x80;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const unsigned char v = picture.at(x, y) == CursorPicture::Black   ? 0
                                    : picture.at(x, y) == CursorPicture::White ? 255
                                                                               : mask;
            image.SetRGB(x, y, v, v, v);
        }
    image.SetMaskColour(mask, mask, mask);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, picture.hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, picture.hotY);
    return wxCursor(image);
}

} // namespace

wxCursor loadNamedCursor(std::string_view name)
{
    const CursorPicture* picture = namedCursorPicture(name);
    if (!picture)
        return wxCursor(wxCURSOR_ARROW);
    // One toolkit cursor per picture, made when first shown (the toolkit needs its display then).
    static std::map<const CursorPicture*, wxCursor> made;
    auto it = made.find(picture);
    if (it == made.end())
        it = made.emplace(picture, makeCursor(*picture)).first;
    return it->second;
}

bool eventsPending()
{
    if (wxTheApp && wxTheApp->HasPendingEvents())
        return true;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->Pending();
}

} // namespace ui
