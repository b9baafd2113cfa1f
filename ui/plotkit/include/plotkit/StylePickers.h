// plotkit/StylePickers.h -- owner-drawn combo boxes that pick a palette colour and a line style for
// a graph; each item is only its number (colour index or pen style), drawn, never written.
#pragma once

#include "plotkit/GraphVect.h"

#include <ui/DC.h>

#include <memory>

#include <wx/odcombo.h>

namespace plotkit {
/// What a window that edits a graph document tells the pickers on it.
class IGraphVectEditor {
public:
    virtual ~IGraphVectEditor() = default;
    virtual C2DGraphVect* pGetEditedGraphVect() const = 0;
};
} // namespace plotkit

/// Items drawn from their numbers, kept in the order CompareItem gives.
class MPickerComboBox : public wxOwnerDrawnComboBox {
public:
    BOOL Create(wxWindow* parent, int id, const CRect& rect);
    /// The number of the selected item (not its position); -1 without a selection.
    int GetCurSel() const;
    /// Selects the item numbered `value`; -1 when there is none.
    int SetCurSel(int value);
    /// The height of every item.
    int MeasureItem() const { return 20; }
    /// Draws item `position` into `rect`; selection and focus are not drawn.
    virtual void DrawItem(CDC& dc, const CRect& rect, int position) const = 0;
    /// Orders two items by their numbers: -1, 0 or 1.
    virtual int CompareItem(int a, int b) const = 0;
    int ItemValue(int position) const;

protected:
    /// Inserts an item numbered `value` where CompareItem puts it.
    void addItem(int value);
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t) const override { return MeasureItem(); }
    wxCoord OnMeasureItemWidth(size_t) const override { return -1; }
};

class MColorComboBox : public MPickerComboBox {
public:
    /// A palette of its own: 16 colours, entry 0 pure green, the rest as a graph document's.
    void InitColorPalette();
    void AddAllColorItems();
    void AddColorItem(int index) { addItem(index); }
    void DrawItem(CDC& dc, const CRect& rect, int position) const override;
    int CompareItem(int a, int b) const override { return (a > b) - (a < b); }
    /// The colour item `index` shows: its own palette's, else the edited graph document's.
    COLORREF colourOf(int index) const;

private:
    BYTE m_count = 0;
    std::unique_ptr<COLORREF[]> m_palette;
};

class MStyleComboBox : public MPickerComboBox {
public:
    void AddStyleItem(int style) { addItem(style); }
    void DrawItem(CDC& dc, const CRect& rect, int position) const override;
    int CompareItem(int a, int b) const override;
};
