// OwnerDrawListBox.h -- a list box of strings whose rows its owner draws through the drawing model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/vlbox.h>

#include <ui/DrawItem.h>
#include <ui/Gdi.h>

/// Keeps its strings in the order given (never sorted) and asks `DrawItem` for every row, with a
/// CWxDC on the row's device context, white background and black text preset. Positions outside
/// the list are refused the way a list box refuses them (-1, empty text), never read.
class COwnerDrawListBox : public wxVListBox {
public:
    COwnerDrawListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                      long style = wxBORDER_SUNKEN | wxHSCROLL);

    int GetCount() const { return int(m_items.size()); }
    /// The index of the new row.
    int AddString(std::string_view text);
    /// Inserts before `pos` (at the end when `pos` is outside); the selection moves with its row.
    int InsertString(int pos, std::string_view text);
    /// The number of rows left, or -1 for a position outside the list.
    int DeleteString(int pos);
    void ResetContent();
    std::string GetText(int pos) const;
    /// Replaces the text of row `pos`; FALSE outside the list.
    BOOL SetText(int pos, std::string_view text);
    int GetCurSel() const { return GetSelection(); }
    /// -1 clears the selection; a position outside the list clears it and returns -1.
    int SetCurSel(int pos);
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_nItemHeight; }
    int GetTopIndex() const { return int(GetVisibleRowsBegin()); }
    void SetTopIndex(int pos);
    /// The widest row in pixels; rows are drawn from this far left when scrolled.
    void SetHorizontalExtent(int width) { m_nHorizontalExtent = width; }
    int GetHorizontalExtent() const { return m_nHorizontalExtent; }
    /// The width `text` takes on this window in `font` (the window's own font when null).
    int GetTextWidth(std::string_view text, const CFont* font = nullptr) const;

protected:
    /// Draws row `dis.itemID` into `dis.rcItem` on `dis.pDC`.
    virtual void DrawItem(DRAWITEMSTRUCT& dis) const = 0;

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const final;
    void OnDrawBackground(wxDC&, const wxRect&, size_t) const final { }
    wxCoord OnMeasureItem(size_t) const final { return m_nItemHeight; }
    void sync();

    std::vector<std::string> m_items;
    int m_nItemHeight = 16;
    int m_nHorizontalExtent = 0;
};
