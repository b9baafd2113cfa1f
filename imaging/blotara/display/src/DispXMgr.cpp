// DispXMgr.cpp -- the frame of one displayed image document and its two layouts.
#include "display/DispXMgr.h"

#include "display/DispXCanvas.h"
#include "display/DispXContainer.h"
#include "display/DispXFrame.h"
#include "display/MainStatusBar.h"

#include <imag/ImgDoc.h>

#include <ui/Splitter.h>

#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace blotara {

// Shows one image document either in a single overlay view or in a splitter with one pane per
// channel. The first ActivateFrame keeps the view the framework made as the overlay and, for a
// document of several channels, builds the panes from that view's class. ShowOverlay and
// ShowSideBySide then hide one layout, show the other and set the display modes. RecalcLayout
// sizes whichever layout is in use and depends on the active view and on the splitter being
// visible, so both are set before it runs.
IMPLEMENT_DYNCREATE(DispXMgr, CMDIChildWnd)

namespace {
wxToolBar* g_toolBar = nullptr;
} // namespace

DispXMgr::DispXMgr()
{
    Bind(wxEVT_SIZE, &DispXMgr::onSize, this);
}

DispXMgr::~DispXMgr() = default;

void DispXMgr::SetMainStatusBar(wxStatusBar* bar)
{
    setMainStatusBar(bar);
}

wxStatusBar* DispXMgr::GetMainStatusBar()
{
    return mainStatusBar();
}

void DispXMgr::SetMainToolBar(wxToolBar* bar)
{
    g_toolBar = bar;
}

BOOL DispXMgr::OnCreateClient(CCreateContext* context)
{
    if (context)
        m_context = *context;
    return CMDIChildWnd::OnCreateClient(context);
}

void DispXMgr::ActivateFrame(int show)
{
    CDocument* doc = GetActiveDocument();
    auto* imageDoc = dynamic_cast<ImgDoc*>(doc);
    // A later activation finds the panes built and only activates.
    if (doc == nullptr || m_sideBySide != nullptr) {
        CMDIChildWnd::ActivateFrame(show);
        return;
    }
    m_overlayView = GetActiveView();
    m_viewClass = m_overlayView->GetRuntimeClass();
    const int n = imageDoc ? imageDoc->GetSize() : 0;
    // A document with one channel, or one that is not an ImgDoc, gets no splitter. m_sideBySide
    // then stays null, which makes both layout switches do nothing.
    if (n <= 1) {
        CMDIChildWnd::ActivateFrame(show);
        return;
    }
    // An earlier activation may have created the splitter and then failed on a pane; the splitter
    // is used again in that case.
    if (m_splitter == nullptr) {
        auto* splitter = new CSplitterWnd;
        if (!splitter->CreateStatic(this, 1, n, false, CSplitterWnd::kFirstPaneId)) {
            // Never created, so the toolkit does not own it.
            delete splitter;
            CMDIChildWnd::ActivateFrame(show);
            return;
        }
        m_splitter = splitter;
    }
    m_context.m_pCurrentFrame = this;
    const wxSize client = GetClientSize();
    m_splitter->SetSize(0, 0, client.x, client.y);
    for (int i = 0; i < n; ++i) {
        // The panes share the width equally: 900 pixels and 3 channels give 300 each.
        if (!m_splitter->CreateView(0, i, m_viewClass, CSize(client.x / n, client.y), doc)) {
            CMDIChildWnd::ActivateFrame(show);
            return;
        }
        if (auto* pane = dynamic_cast<CView*>(m_splitter->GetPane(0, i)))
            pane->OnInitialUpdate();
    }
    m_overlayView->Hide();
    SetActiveView(m_overlayView, TRUE);
    RecalcLayout();
    m_singleView = m_overlayView;
    // This is set only after all panes exist, because a non-null value tells later activations and
    // the layout switches that the build is complete.
    m_sideBySide = m_splitter;
    CMDIChildWnd::ActivateFrame(show);
}

void DispXMgr::ShowOverlay()
{
    // Both layouts exist only for a document of several channels; without them there is
    // nothing to switch.
    if (m_sideBySide == nullptr || m_overlayView == nullptr)
        return;
    // RecalcLayout sizes the active view only when it is the single view, so the overlay has to
    // become active first.
    SetActiveView(m_overlayView, TRUE);
    m_sideBySide->Hide();
    RecalcLayout();
    m_overlayView->Show();
    RecalcLayout();
    m_overlayView->SetFocus();
    if (auto* container = dynamic_cast<DispXContainer*>(m_overlayView))
        if (DispXFrame* frame = container->GetDisplayFrame())
            frame->setDisplayMode(1, 1);
}

void DispXMgr::ShowSideBySide()
{
    if (m_sideBySide == nullptr || m_overlayView == nullptr)
        return;
    if (auto* first = dynamic_cast<CView*>(m_sideBySide->GetPane(0, 0))) {
        m_sideBySide->SetActivePane(0, 0);
        SetActiveView(first, TRUE);
    }
    m_overlayView->Hide();
    RecalcLayout();
    m_sideBySide->Show();
    // The second call is needed because RecalcLayout skips a hidden splitter.
    RecalcLayout();
    m_sideBySide->SetFocus();
    if (auto* container = dynamic_cast<DispXContainer*>(m_overlayView))
        if (DispXFrame* frame = container->GetDisplayFrame())
            frame->setDisplayMode(0, 0);
    auto* doc = dynamic_cast<ImgDoc*>(GetActiveDocument());
    const int n = doc ? doc->GetSize() : 0;
    for (int i = 0; i < n; ++i) {
        auto* pane = dynamic_cast<DispXContainer*>(m_sideBySide->GetPane(0, i));
        DispXFrame* frame = pane ? pane->GetDisplayFrame() : nullptr;
        if (frame == nullptr)
            continue;
        // The first two panes get mode 7 and the others mode 0. setDisplayMode keeps the channel
        // number, so the canvas is then given its own: pane 0 shows channel 1, pane 1 channel 2.
        frame->setDisplayMode(i <= 1 ? 7 : 0, 0);
        if (DispXCanvas* canvas = frame->GetCanvas())
            canvas->SetDisplayKind(canvas->GetDisplayMode(), i + 1);
    }
}

DisplayLayoutState DispXMgr::GetLayoutState() const
{
    DisplayLayoutState state;
    state.singleView = m_singleView != nullptr && m_singleView == m_overlayView;
    state.splitter = m_sideBySide != nullptr;
    state.overlayView = m_overlayView != nullptr;
    // Being active is not enough: the view is active but hidden just after the first activation.
    state.singleViewActiveAndVisible =
        m_singleView != nullptr && GetActiveView() == m_singleView && m_singleView->IsShown();
    state.splitterVisible = m_sideBySide != nullptr && m_sideBySide->IsShown();
    return state;
}

void DispXMgr::RecalcLayout()
{
    const wxSize client = GetClientSize();
    CView* active = GetActiveView();
    // Side by side, the active view is a pane and neither branch applies; the splitter places its
    // panes itself.
    if (active != nullptr && active == m_singleView) {
        // The view's own border, when it has one, lies outside the frame's client area.
        const wxSize border = active->GetWindowBorderSize();
        const int b = border.x / 2, c = border.y / 2;
        active->SetSize(-b, -c, client.x + 2 * b, client.y + 2 * c);
    } else if (active != nullptr && m_splitter == nullptr) {
        // A frame of one view only: that view fills it.
        active->SetSize(0, 0, client.x, client.y);
    }
    if (m_splitter != nullptr && m_splitter->IsShown())
        m_splitter->SetSize(0, 0, client.x, client.y);
}

void DispXMgr::onSize(wxSizeEvent&)
{
    // The event is not skipped, so the toolkit's default size handling does not run after this
    // layout.
    RecalcLayout();
}

} // namespace blotara
