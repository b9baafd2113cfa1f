// display/DispXMgr.h -- the document frame (a tab of the main window) of one displayed image: one overlay view of the whole
// document and, for documents of several channels, one view per channel side by side, built the
// first time the frame is activated. It also keeps the program's status bar, into which the
// display windows write their modes and positions.
#pragma once

#include "display/DisplayEvents.h"

#include <ui/MDIFrame.h>

class CSplitterWnd;
class wxStatusBar;
class wxToolBar;

namespace blotara {

class DispXMgr : public CMDIChildWnd, public DisplayLayoutManager {
    DECLARE_DYNCREATE(DispXMgr)
public:
    /// The document template makes the frame by class; its window comes with LoadFrame.
    DispXMgr();
    ~DispXMgr() override;

    // The toolkit's frame has status-bar and toolbar members of its own; these keep the main
    // window's, for every display of the program.
    static void SetMainStatusBar(wxStatusBar* bar);
    static wxStatusBar* GetMainStatusBar();
    /// Kept for the main frame; nothing reads it back.
    static void SetMainToolBar(wxToolBar* bar);

    /// Keeps the creation context (its frame member is set to this frame when the panes are
    /// made), then makes the overlay view.
    BOOL OnCreateClient(CCreateContext* context) override;
    /// At the first activation of a document with two or more channel images: builds the hidden
    /// row of side-by-side panes and hides the overlay view too, so that the caller picks the
    /// layout. Otherwise, and when building fails, the plain activation.
    void ActivateFrame(int show = -1) override;

    void ShowOverlay() override;
    void ShowSideBySide() override;
    DisplayLayoutState GetLayoutState() const override;

    CView* GetOverlayView() const { return m_overlayView; }
    CView* GetSingleView() const { return m_singleView; }
    /// The side-by-side splitter, once its panes exist; null before.
    CSplitterWnd* GetSideBySideSplitter() const { return m_sideBySide; }

    /// Places the single view (when active) or the shown splitter over the client area.
    void RecalcLayout();

private:
    void onSize(wxSizeEvent& event);

    CSplitterWnd* m_splitter = nullptr;
    CView* m_singleView = nullptr;
    CView* m_overlayView = nullptr;
    CSplitterWnd* m_sideBySide = nullptr;
    CCreateContext m_context;
    const CRuntimeClass* m_viewClass = nullptr;
};

} // namespace blotara
