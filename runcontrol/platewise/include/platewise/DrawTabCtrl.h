// DrawTabCtrl.h -- the tab control of the plate parameter view: tab labels drawn by the control,
// and per tab a set of polylines (the optics diagram of the chemistry page) drawn with the
// selected tab's page. The window is the label row only: the pages' controls lie beside it on the
// view, which paints the page's border and lines below them.
#pragma once

#include <ui/Types.h>

#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

class CDrawTabCtrl : public wxWindow {
public:
    using Polyline = std::vector<CPoint>;
    using Outline = std::vector<Polyline>;

    CDrawTabCtrl() = default;
    /// Creates the control at `rect` of `parent` under the template control ID `id`.
    BOOL Create(wxWindow* parent, int id, const CRect& rect);

    /// Inserts a text tab at `index` (0 .. count); FALSE and no change for an index beyond that.
    BOOL InsertTab(int index, const char* text);
    int GetItemCount() const { return int(m_tabs.size()); }
    std::string GetItemText(int index) const;
    void SetItemText(int index, const char* text);
    int GetCurSel() const { return m_nCurSel; }
    /// Selects a tab without notifications; returns the previous selection (-1 for a bad index).
    int SetCurSel(int index);
    /// Height of a tab label row and the rectangle of a tab, in client coordinates.
    int GetItemHeight() const;
    CRect GetItemRect(int index) const;

    /// The tab's polylines become copies of `lines` (tab control client coordinates).
    void SetOutline(int tab, const Outline& lines);
    const Outline& GetOutline(int tab) const;
    /// Shows the polylines of `tab` with its page, or leaves them out. The window that shows the
    /// pages paints them (PaintPage) and is repainted either way, so nothing of an erased outline
    /// stays behind.
    void DrawOutline(int tab, BOOL bDraw);
    /// The whole control as the pages see it: the label row (this window) and the page below it,
    /// in the coordinates of the window that shows the pages.
    void SetPageRect(const CRect& rect);
    CRect GetPageRect() const { return m_pageRect; }
    /// Paints the page's border and, when shown, the current tab's polylines on `dc` of the window
    /// that shows the pages (its unscrolled coordinates).
    void PaintPage(wxDC& dc) const;
    BOOL IsOutlineDrawn() const { return m_bOutline; }
    /// Colour of the lines (the window text colour unless set).
    void SetLineColor(COLORREF colour) { m_lineColour = colour; }
    COLORREF GetLineColor() const { return m_lineColour; }

    /// Told before the selection changes by a click (the view hides the page) and after it.
    std::function<void()> m_onSelChanging;
    std::function<void()> m_onSelChange;

private:
    void onPaint();
    void onLeftDown(wxMouseEvent& event);
    int tabWidth(int index) const;

    std::vector<std::string> m_tabs;
    std::vector<Outline> m_outlines;
    int m_nCurSel = -1;
    BOOL m_bOutline = TRUE;
    COLORREF m_lineColour = 0;
    CRect m_pageRect;
};
