// ColorMapperPaletteCombo.cpp -- palette ramps in a drop-down list.
#include "display/ColorMapperPaletteCombo.h"

#include <wx/dc.h>

namespace blotara {

// Keeps a reference to the mapper, which must outlive the control. Seven items are added because
// OnDrawItem uses an item's position directly as its palette slot.
ColorMapperPaletteCombo::ColorMapperPaletteCombo(wxWindow* parent, int id, const wxPoint& pos,
                                                 const wxSize& size, const ZQColorMapper& mapper,
                                                 std::function<void()> onSelChange)
    : m_mapper(mapper)
{
    wxOwnerDrawnComboBox::Create(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY);
    // The items stand for palette slots 0 to 6; their texts are never shown.
    for (const char* text : {"1", "2", "3", "4", "5", "6", "7"})
        Append(text);
    Bind(wxEVT_COMBOBOX, [cb = std::move(onSelChange)](wxCommandEvent&) {
        if (cb)
            cb();
    });
}

// Reads the working palette at each paint, so uncommitted changes show at the next redraw. A
// negative item means nothing is selected.
void ColorMapperPaletteCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item < 0)
        return;
    wxRect ramp = rect;
    // The closed control gives the ramp its whole area. In the list a selected row shows black
    // along its right and bottom edges, and other rows get a white margin of 4 pixels left and
    // above, 2 right and below.
    if (!(flags & wxODCB_PAINTING_CONTROL)) {
        if (flags & wxODCB_PAINTING_SELECTED) {
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.DrawRectangle(rect);
            ramp.width -= 2;
            ramp.height -= 2;
        } else {
            dc.SetPen(*wxWHITE_PEN);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(rect);
            ramp = wxRect(rect.x + 4, rect.y + 4, rect.width - 6, rect.height - 6);
        }
    }
    const Palette& p = m_mapper.WorkingPalette(item);
    const int left = ramp.x, right = ramp.x + ramp.width;
    if (right <= left)
        return;
    for (int x = left; x < right; ++x) {
        // Spreads entries 1 to 254 over the width and leaves out 0 and 255. With 100 pixels the
        // first column shows entry 1 and the last 1 + 99 * 254 / 100 = 252.
        const PaletteEntry e = p[static_cast<std::size_t>(1 + (x - left) * 254 / (right - left))];
        dc.SetPen(wxPen(wxColour(static_cast<unsigned char>(e >> 16), static_cast<unsigned char>(e >> 8),
                                 static_cast<unsigned char>(e))));
        dc.DrawLine(x, ramp.y, x, ramp.y + ramp.height);
    }
}

wxCoord ColorMapperPaletteCombo::OnMeasureItem(size_t) const
{
    return 18;
}

wxCoord ColorMapperPaletteCombo::OnMeasureItemWidth(size_t) const
{
    // A negative width leaves the choice to the control's default.
    return -1;
}

} // namespace blotara
