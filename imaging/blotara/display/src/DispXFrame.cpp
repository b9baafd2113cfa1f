// DispXFrame.cpp -- the outer window of one image display.
#include "blotara/DispXFrame.h"

#include "blotara/DispXCanvas.h"
#include "blotara/DispXView.h"

namespace blotara {

IMPLEMENT_DYNAMIC(DispXFrame, DispXWnd)

DispXFrame::DispXFrame(Img* image, wxWindow* parent, const CRect& rect, ImgDoc* doc, int channel)
{
    if (parent == nullptr || image == nullptr || !Create(parent, 0, rect)) {
        SetState(1);
        return;
    }
    queryDeviceCaps();
    m_view = new DispXView(image, this, doc, channel);
    if (m_view->GetCanvas() == nullptr) {
        m_view->Destroy();
        m_view = nullptr;
        SetState(1);
        return;
    }
    m_view->GetCanvas()->Show();
    CRect client;
    GetClientRect(&client);
    OnSize(0, client.Width(), client.Height());
}

DispXFrame::~DispXFrame() = default;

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
    if (m_event && m_context)
        m_event(m_context, this, event);
}

void DispXFrame::SetDisplayKind(int mode, int channelNumber)
{
    DispXWnd::SetDisplayKind(mode, channelNumber);
    if (DispXCanvas* c = GetCanvas()) {
        c->SetDisplayKind(mode, channelNumber);
        c->UpdateMapWindow();
        c->Redraw();
    }
}

void DispXFrame::setPlacement(const CRect& r)
{
    SetSize(r.left, r.top, r.right, r.bottom);
}

void DispXFrame::OnSize(UINT, int, int)
{
    // The view has no border of its own here, so it covers the client area exactly.
    if (m_view) {
        CRect client;
        GetClientRect(&client);
        m_view->SetSize(0, 0, client.Width(), client.Height());
    }
}

} // namespace blotara
