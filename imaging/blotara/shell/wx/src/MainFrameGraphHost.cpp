// MainFrameGraphHost.cpp -- the main window as the graph windows see it.
#include <shellwx/CMainFrame.h>

#include <inspector/CImagePropertiesWnd.h>
#include <shellwx/CZQToolBar.h>
#include <ui/View.h>

// Serves requests about the main window's own parts: it hides the image properties window, reports
// where the visible toolbars stand, and opens the area report setup over a given view.
void CMainFrame::HideImageProperties()
{
    if (m_pImageProperties)
        m_pImageProperties->Hide();
}

std::array<std::optional<blotara::BarBox>, 6> CMainFrame::ToolbarBoxes()
{
    const wxWindow* bars[] = {m_wndMainBar,  m_wndImageBar, m_wndObjectBar,
                              m_wndGraphBar, m_wndQuantBar, static_cast<CZQToolBar*>(m_wndChannelBar)};
    std::array<std::optional<blotara::BarBox>, 6> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const wxWindow* bar = bars[i];
        // The slot stays empty rather than being dropped, so boxes[i] keeps matching bars[i].
        if (bar == nullptr || !IsBarVisible(bar))
            continue;
        const wxRect r = bar->GetScreenRect();
        boxes[i] = blotara::BarBox{r.y, r.width, r.height};
    }
    return boxes;
}

void CMainFrame::AreaReportSetupOver(CView& view)
{
    RunAreaReportSetup(0, &view);
}
