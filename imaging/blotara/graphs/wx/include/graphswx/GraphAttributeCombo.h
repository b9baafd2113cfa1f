// graphswx/GraphAttributeCombo.h -- a drop-down list of a graph's line styles, point markers or
// colours, each item drawn from its value (pen style, marker, RGB value), never written.
#pragma once

#include <ui/DC.h>

#include <wx/odcombo.h>

#include <cstdint>

class CPtType;

class GraphAttributeCombo : public wxOwnerDrawnComboBox {
public:
    enum class Kind { LineStyle, PointType, Color };
    /// Every item of these lists is this high, in pixels.
    static constexpr int kItemHeight = 15;

    GraphAttributeCombo(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, Kind kind);

    Kind kind() const { return m_kind; }
    /// Appends an item standing for `value` (a pen style, a CPtType*, an RGB value).
    void appendValue(std::intptr_t value);
    std::intptr_t value(int item) const;

    /// Draws one item into `rect`: its background in `highlight` when selected, else in `window`,
    /// outlined with the current pen; then, for a real item (`item` >= 0), its picture: a line of
    /// the pen style across the middle, the marker at the centre (white when selected, black
    /// otherwise), or the colour filling the rectangle. Leaves `dc`'s pen and brush as they were.
    static void drawItem(CDC& dc, const CRect& rect, Kind kind, int item, std::intptr_t value, bool selected,
                         COLORREF highlight, COLORREF window);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC&, const wxRect&, int, int) const override { }
    wxCoord OnMeasureItem(size_t) const override { return kItemHeight; }
    wxCoord OnMeasureItemWidth(size_t) const override { return -1; }

private:
    Kind m_kind;
};
