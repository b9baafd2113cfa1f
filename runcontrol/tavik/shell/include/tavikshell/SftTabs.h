// SftTabs.h -- the main frame's tab strip: a row of drawn tabs along the bottom of the frame, one
// per page. A click, or a selection asked for by code, tells the frame first that the selection is
// about to change and then that it changed, so the frame hides and shows the pages.
#pragma once

#include <ui/Types.h>

#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

class CSftTabs : public wxWindow {
public:
    /// The strip's height, which the frame keeps free below its pages.
    static constexpr int kHeight = 27;

    CSftTabs() = default;
    BOOL Create(wxWindow* parent, int id, const CRect& rect);

    /// Appends a tab; the first one appended becomes the selection.
    void AppendTab(const std::string& text);
    int GetTabCount() const { return int(m_tabs.size()); }
    std::string GetTabText(int tab) const;
    int GetCurSel() const { return m_nCurSel; }
    /// Selects `tab` as a click would, with both notifications; the index selected, or -1 for a
    /// bad index (no change).
    int SelectTab(int tab);
    /// The rectangle of a tab's label in client coordinates.
    CRect GetTabRect(int tab) const;

    std::function<void()> m_onSelChanging; ///< before the selection changes
    std::function<void()> m_onSelChange; ///< after it changed

private:
    void onPaint();
    void onLeftDown(const wxMouseEvent& event);

    std::vector<std::string> m_tabs;
    int m_nCurSel = -1;
};
