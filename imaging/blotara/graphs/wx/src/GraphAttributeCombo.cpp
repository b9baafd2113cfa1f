// GraphAttributeCombo.cpp -- the pictures of the line attributes pane's lists.
#include "graphswx/GraphAttributeCombo.h"

#include <plotkit/LineGraph.h>
#include <ui/Gdi.h>
#include <ui/WxDC.h>

#include <wx/settings.h>

namespace {
// Shows each entry of a drop-down list as a picture instead of text. An entry is an empty string
// with a number kept in its client data: appendValue stores it, value reads it back, and
// OnDrawItem hands it to drawItem. The list's kind decides whether that number is a pen style, a
// marker's address or a colour.
COLORREF colorOf(const wxColour& c)
{
    return RGB(c.Red(), c.Green(), c.Blue());
}
} // namespace

GraphAttributeCombo::GraphAttributeCombo(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                         Kind kind)
    : m_kind(kind)
{
    wxOwnerDrawnComboBox::Create(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY);
}

void GraphAttributeCombo::appendValue(std::intptr_t value)
{
    // The number itself is stored in the pointer, so nothing is allocated or freed. For markers it
    // is an address, and the marker must outlive the entry.
    Append(wxEmptyString, reinterpret_cast<void*>(value));
}

std::intptr_t GraphAttributeCombo::value(int item) const
{
    // An index outside the list, such as -1 for no selection, gives 0, which the marker case draws
    // as nothing.
    if (item < 0 || item >= static_cast<int>(GetCount()))
        return 0;
    return reinterpret_cast<std::intptr_t>(GetClientData(static_cast<unsigned>(item)));
}

void GraphAttributeCombo::drawItem(CDC& dc, const CRect& rect, Kind kind, int item, std::intptr_t value,
                                   bool selected, COLORREF highlight, COLORREF window)
{
    CBrush background(selected ? highlight : window);
    CBrush* oldBrush = dc.SelectObject(&background);
    dc.Rectangle(&rect);
    // The old brush goes back before the local one is destroyed, as a selected GDI object must not
    // be deleted; the pens below follow the same rule.
    dc.SelectObject(oldBrush);
    // A negative item leaves just the background.
    if (item < 0)
        return;
    const COLORREF ink = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
    switch (kind) {
    case Kind::LineStyle: {
        CPen pen(static_cast<int>(value), 0, ink);
        CPen* oldPen = dc.SelectObject(&pen);
        const int y = (rect.top + rect.bottom) / 2;
        dc.MoveTo(rect.left, y);
        dc.LineTo(rect.right, y);
        dc.SelectObject(oldPen);
        break;
    }
    case Kind::PointType:
        if (auto* marker = reinterpret_cast<CPtType*>(value))
            marker->vDraw(dc, CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), ink);
        break;
    case Kind::Color: {
        CBrush fill(static_cast<COLORREF>(value));
        // The null pen keeps an outline from being drawn round the colour.
        CPen none(PS_NULL, 0, 0);
        CPen* oldPen = dc.SelectObject(&none);
        oldBrush = dc.SelectObject(&fill);
        dc.Rectangle(&rect);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        break;
    }
    }
}

void GraphAttributeCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    CWxDC model(dc);
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    // wxRect's right and bottom are the last pixels inside, CRect's lie one past them: left 10
    // with width 20 gives 29, passed as 30.
    drawItem(model, CRect(rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1), m_kind,
             item, value(item), selected, colorOf(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)),
             colorOf(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
}
