// DispXFrame.cpp -- the outer window of one image display.
#include "display/DispXFrame.h"

#include "display/DispXCanvas.h"
#include "display/DispXRuler.h"
#include "display/DispXView.h"
#include "display/DisplayDoc.h"

#include <wx/utils.h>

#include <stdexcept>

namespace blotara {

// Builds the outer window of one image display: a corner square, two ruler bars and the view that
// holds the canvas. The constructor creates them in that order and reports failure with
// SetState(1) instead of throwing, so a caller has to check the state before using the frame.
// Later size events end in OnSize, which gives the view the whole client area. Notices leave
// through stored callbacks, which receive m_context, this frame and the details.
IMPLEMENT_DYNAMIC(DispXFrame, DispXWnd)

DispXFrame::DispXFrame(Img* image, wxWindow* parent, const CRect& rect, DisplayDoc* doc, int channel)
{
    wxBusyCursor wait;
    if (parent == nullptr || image == nullptr || !Create(parent, 0, rect)) {
        SetState(1);
        return;
    }
    queryDeviceCaps();
    try {
        m_square = new DispXSquare(this, 0, 0, 0, 0);
        m_topRuler = new DispXRuler(this, 0, 0, 0, 0);
        m_leftRuler = new DispXRuler(this, 0, 0, 0, 0);
    } catch (const std::exception&) {
        SetState(1);
        destroyChildren();
        return;
    }
    m_view = new DispXView(image, this, doc, channel);
    // The view's constructor returns early, without a canvas, when its own window cannot be
    // created, so a missing canvas is the sign that it failed.
    if (m_view->GetCanvas() == nullptr) {
        SetState(1);
        destroyChildren();
        return;
    }
    m_view->GetCanvas()->Show();
    CRect client;
    GetClientRect(&client);
    // OnSize ignores its arguments and reads the client rectangle itself. It is called by hand so
    // that the children have their places before the constructor returns.
    OnSize(0, client.Width(), client.Height());
}

DispXFrame::~DispXFrame() = default;

void DispXFrame::destroyChildren()
{
    // The toolkit deletes a destroyed child window itself.
    for (wxWindow* w : {static_cast<wxWindow*>(m_square), static_cast<wxWindow*>(m_topRuler),
                        static_cast<wxWindow*>(m_leftRuler), static_cast<wxWindow*>(m_view)})
        if (w)
            w->Destroy();
    // GetCanvas and OnSize test these pointers for null, so they must not keep pointing at
    // destroyed windows.
    m_square = nullptr;
    m_topRuler = m_leftRuler = nullptr;
    m_view = nullptr;
}

DispXCanvas* DispXFrame::GetCanvas() const
{
    return m_view ? m_view->GetCanvas() : nullptr;
}

void DispXFrame::ReportStatus(unsigned flags, int x, int y, unsigned message, int mode,
                              const std::string& text)
{
    if (m_status)
        m_status(m_context, this, flags, x, y, message, mode, text);
}

void DispXFrame::ReportHint(int command)
{
    if (m_hint)
        m_hint(m_context, this, command);
}

void DispXFrame::ReportActivation(int active)
{
    if (m_activation)
        m_activation(m_context, this, active);
}

void DispXFrame::SendEvent(CObject* event)
{
    // Events need a context as well as a callback, while the other notices need just the callback.
    if (m_event && m_context)
        m_event(m_context, this, event);
}

void DispXFrame::setDisplayMode(int mode, int repaint)
{
    DispXCanvas* c = GetCanvas();
    if (!c)
        return;
    c->SetDisplayKind(mode, c->GetChannelNumber());
    c->UpdateMapWindow();
    if (repaint != 0)
        c->Redraw();
    else
        c->MarkStale();
}

void DispXFrame::setPlacement(const CRect& r)
{
    SetSize(r.left, r.top, r.right, r.bottom);
}

void DispXFrame::OnSize(UINT, int, int)
{
    CRect client;
    GetClientRect(&client);
    // The bars are shrunk to nothing and the view takes their room.
    for (wxWindow* bar : {static_cast<wxWindow*>(m_square), static_cast<wxWindow*>(m_topRuler),
                          static_cast<wxWindow*>(m_leftRuler)})
        if (bar)
            bar->SetSize(0, 0, 0, 0);
    if (m_view) {
        // The view's own border, when it has one, lies outside the frame's client area.
        const wxSize border = m_view->GetWindowBorderSize();
        const int bx = border.x / 2, by = border.y / 2;
        // With a total border of 4 pixels across, bx is 2: a client area 300 wide gives a view at
        // -2 with width 304, so the view's inner area covers exactly those 300 pixels.
        m_view->SetSize(-bx, -by, client.Width() + 2 * bx, client.Height() + 2 * by);
    }
    for (wxWindow* w : {static_cast<wxWindow*>(m_square), static_cast<wxWindow*>(m_topRuler),
                        static_cast<wxWindow*>(m_leftRuler), static_cast<wxWindow*>(m_view)})
        if (w)
            w->Update();
}

DispXFrame* DispXCanvas::GetFrame() const
{
    const DispXView* view = GetView();
    // The cast gives null when the view sits in some other kind of parent window.
    return view ? dynamic_cast<DispXFrame*>(view->GetParent()) : nullptr;
}

} // namespace blotara
