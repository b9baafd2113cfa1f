// StylePickers.cpp -- the colour and line-style pickers.
#include "plotkit/StylePickers.h"

#include <ui/View.h>
#include <ui/WxDC.h>

#include <cstdlib>

// Implements read-only, owner-drawn combo boxes that offer colours or line styles as integer
// values instead of text. The base class keeps each value in the item's client data, inserts it in
// CompareItem order and hands drawing to the subclass's DrawItem. Callers select and read back by
// value, not by position. For colours, InitColorPalette has to run before AddAllColorItems,
// because it sets the count that loop uses.
BOOL MPickerComboBox::Create(wxWindow* parent, int id, const CRect& rect)
{
    return wxOwnerDrawnComboBox::Create(parent, id, wxEmptyString, wxPoint(rect.left, rect.top),
                                        wxSize(rect.Width(), rect.Height()), 0, nullptr, wxCB_READONLY)
               ? 1
               : 0;
}

int MPickerComboBox::ItemValue(int position) const
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(GetClientData(unsigned(position))));
}

void MPickerComboBox::addItem(int value)
{
    // Equal items are passed over, so ties stay in the order they were added. In the style box,
    // adding 0, -2 and 1 gives 0, 1, -2.
    unsigned at = 0;
    while (at < GetCount() && CompareItem(ItemValue(int(at)), value) <= 0)
        ++at;
    Insert(wxEmptyString, at, reinterpret_cast<void*>(std::intptr_t(value)));
}

int MPickerComboBox::GetCurSel() const
{
    const int selection = GetSelection();
    return selection == wxNOT_FOUND ? -1 : ItemValue(selection);
}

// Takes a value but returns a position, while GetCurSel returns a value. An unknown value gives -1
// and leaves the selection alone.
int MPickerComboBox::SetCurSel(int value)
{
    for (unsigned i = 0; i < GetCount(); ++i)
        if (ItemValue(int(i)) == value) {
            SetSelection(int(i));
            return int(i);
        }
    return -1;
}

void MPickerComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const
{
    if (item == wxNOT_FOUND)
        return;
    CWxDC model(dc);
    // wxRect's right and bottom lie inside the rectangle, CRect's just outside: left 0 and width
    // 10 give GetRight() 9, hence 10 here.
    DrawItem(model, CRect(rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1), item);
}

void MColorComboBox::InitColorPalette()
{
    // The graph document's palette with entry 0 pure green.
    const C2DGraphVect defaults;
    m_count = 16;
    m_palette = std::make_unique<COLORREF[]>(m_count);
    for (int i = 0; i < m_count; ++i)
        m_palette[std::size_t(i)] = defaults.GetPaletteColor(i);
    m_palette[0] = RGB(0, 255, 0);
}

void MColorComboBox::AddAllColorItems()
{
    for (int i = 0; i < m_count; ++i)
        AddColorItem(i);
}

COLORREF MColorComboBox::colourOf(int index) const
{
    // The box's own palette wins; an index outside it is looked up in the graph the parent edits,
    // and black is the last resort.
    if (m_palette && index >= 0 && index < m_count)
        return m_palette[std::size_t(index)];
    const auto* editor = dynamic_cast<const plotkit::IGraphVectEditor*>(GetParent());
    const C2DGraphVect* doc = editor ? editor->pGetEditedGraphVect() : nullptr;
    return doc ? doc->GetPaletteColor(index) : RGB(0, 0, 0);
}

void MColorComboBox::DrawItem(CDC& dc, const CRect& rect, int position) const
{
    dc.FillSolidRect(&rect, colourOf(ItemValue(position)));
}

void MStyleComboBox::DrawItem(CDC& dc, const CRect& rect, int position) const
{
    CPen pen(std::abs(ItemValue(position)), 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    const int y = rect.top + (rect.bottom - rect.top) / 2;
    dc.MoveTo(rect.left + 5, y);
    dc.LineTo(rect.right - 5, y);
    // The old pen goes back in before the local pen is destroyed, since a pen must not be deleted
    // while selected.
    dc.SelectObject(old);
}

// Orders by magnitude, as DrawItem ignores the sign too: -3 against 2 gives 1.
int MStyleComboBox::CompareItem(int a, int b) const
{
    const int x = std::abs(a);
    const int y = std::abs(b);
    return (x > y) - (x < y);
}
