// display/ColorMapperPaletteCombo.h -- the palette list of the Gray/Color Adjust window: seven
// items, each drawn as a ramp of its working palette slot.
#pragma once

#include <display/ColorMapper.h>

#include <functional>

#include <wx/odcombo.h>

namespace blotara {

class ColorMapperPaletteCombo : public wxOwnerDrawnComboBox {
public:
    /// `onSelChange` runs when the user picks an item (the list reports its own selection).
    ColorMapperPaletteCombo(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                            const ZQColorMapper& mapper, std::function<void()> onSelChange);

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    const ZQColorMapper& m_mapper;
};

} // namespace blotara
