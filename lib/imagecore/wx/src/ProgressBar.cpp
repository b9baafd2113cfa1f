// ProgressBar.cpp -- the progress window and its bar.
#include "corewx/ProgressBar.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>

// Shows a floating progress window whose bar can be cancelled while a long operation runs in the
// same thread. The operation calls BeginPercent, then MonitorPercent repeatedly, then EndPercent.
// MonitorPercent updates the panel and dispatches waiting events, which is how Escape or the close
// box reaches Abort. Abort sets the flag that MonitorPercent returns and drops the panel, while
// the frame itself is only hidden, so the next BeginPercent can reuse it.
IMPLEMENT_DYNCREATE(ProgressBar, CObject)

namespace {

// Holds a pointer to the panel's percentage, so a repaint shows the current value without being
// handed it.
class BarControl : public wxWindow {
public:
    BarControl(wxWindow* parent, double* percent)
        : wxWindow(parent, IDC_PROGRESS_BAR, wxDefaultPosition, wxSize(240, 20)), m_percent(percent)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            // A paint handler must construct a wxPaintDC even if it draws nothing through it;
            // otherwise Windows keeps the area invalid and sends paint events again.
            wxPaintDC dc(this);
            (void)dc;
            PaintPercent(this, *m_percent);
        });
    }

private:
    double* m_percent;
};

} // namespace

void PaintPercent(wxWindow* window, double percent)
{
    wxClientDC dc(window);
    const wxSize size = window->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxLIGHT_GREY_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetBrush(*wxBLACK_BRUSH);
    // The fill is truncated to whole pixels: 25 percent of a 240 pixel bar gives 60. The edge
    // lines come afterwards so that the fill does not cover them.
    dc.DrawRectangle(0, 0, static_cast<int>(size.x * percent / 100.0), size.y);
    const int right = size.x - 2, bottom = size.y - 2, left = 2, top = 2;
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(right, top, right, bottom);
    dc.DrawLine(left, bottom, right, bottom);
    dc.SetPen(*wxGREY_PEN);
    dc.DrawLine(left, top, right, top);
    dc.DrawLine(left, top, left, bottom);
}

ProgressBarDialog::ProgressBarDialog(ProgressBar* owner) : wxPanel(owner), m_owner(owner)
{
    m_text = new wxStaticText(this, IDC_PROGRESS_TEXT, "  0% done.  Press ESC to abort.");
    m_bar = new BarControl(this, &m_percent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 0, wxALL | wxEXPAND, 6);
    sizer->Add(m_bar, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 6);
    SetSizerAndFit(sizer);
    // The hook sees the key before the focused child does; Skip passes every key but Escape on to
    // normal handling.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            e.Skip();
    });
}

void ProgressBarDialog::SetPercent(double percent)
{
    char line[64];
    std::snprintf(line, sizeof line, "%3d%% done.  Press ESC to abort.", static_cast<int>(percent));
    m_text->SetLabel(line);
    m_percent = percent;
    // Refresh only marks the bar as invalid; Update paints it at once, without waiting for the
    // event loop. The new percentage must already be stored by then.
    m_bar->Refresh();
    m_bar->Update();
}

void ProgressBarDialog::OnCancel()
{
    m_owner->Abort();
}

ProgressBar::ProgressBar() = default;

ProgressBar::~ProgressBar() = default;

BOOL ProgressBar::Create(const char*, const char* title, long, const wxRect& rect, wxWindow* parent, int id,
                         void*)
{
    // Popup, border and a thick frame on all four sides, whatever the caller asked for.
    const long style = wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT;
    if (!wxMiniFrame::Create(parent, id, wxString::FromUTF8(title ? title : ""), rect.GetPosition(),
                             rect.GetSize(), style))
        return 0;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (m_dialog)
            m_dialog->OnCancel();
        else
            Hide();
        // The veto keeps the frame alive, so closing it cancels the operation but leaves a window
        // to show again.
        e.Veto();
    });
    makeDialog();
    return 1;
}

void ProgressBar::makeDialog()
{
    m_dialog = new ProgressBarDialog(this);
    SetClientSize(m_dialog->GetSize());
    m_dialog->SetPosition({0, 0});
    m_dialog->Show();
}

int ProgressBar::BeginPercent(const char* title)
{
    m_abort = 0;
    if (title)
        m_title = title;
    // Three states are possible: no native window yet, a frame whose panel Abort removed, or both
    // present and reused.
    if (!GetHandle()) {
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!Create(nullptr, m_title.c_str(), 0, wxRect(), main))
            return 0;
    } else if (!m_dialog) {
        makeDialog();
    }
    if (!IsShown()) {
        CentreOnParent();
        Show();
        Update();
        Raise();
    }
    return 1;
}

int ProgressBar::MonitorPercent(std::uint32_t done, std::uint32_t total, int update)
{
    if (!m_dialog)
        return m_abort;
    if (update && total != 0) {
        // Converting done to double first keeps the product from overflowing 32 bits. A total of 0
        // never gets here.
        m_percent = static_cast<double>(done) * 100.0 / total;
        m_dialog->SetPercent(m_percent);
    }
    if (m_abort)
        return m_abort;
    // Any dispatched event may run Abort, so the panel and the flag are tested again before each
    // one.
    while (m_dialog && !m_abort && wxTheApp && wxTheApp->Pending())
        wxTheApp->Dispatch();
    return m_abort;
}

int ProgressBar::EndPercent()
{
    if (GetHandle())
        Hide();
    return 1;
}

void ProgressBar::SetTitle(const char* text)
{
    m_title = text ? text : "";
    if (GetHandle())
        wxMiniFrame::SetTitle(wxString::FromUTF8(m_title.c_str()));
}

void ProgressBar::Abort()
{
    m_abort = 1;
    if (m_dialog) {
        ProgressBarDialog* gone = m_dialog;
        // Cleared before Destroy, so that code running during the destruction finds no panel.
        m_dialog = nullptr;
        gone->Destroy();
    }
    Hide();
}
