// SortBlockWnd.cpp -- the three sort buttons of a catalog box drawn from the sort block's state.
#include <ledgrid/LedgridWx.h>

#include <ledgrid/BoxButton.h>

#include <wx/dcclient.h>
#include <wx/renderer.h>

namespace {

// One 23 x 22 button: raised, pushed while latched, grey while disabled.
class SortButton : public wxWindow {
public:
    SortButton(wxWindow* parent, int id, wxPoint pos, CSortBlock* block, int which)
        : wxWindow(parent, id, pos, wxSize(23, 22), wxBORDER_NONE), m_block(block), m_which(which)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
        // A push button: sunken while held, and it acts only when released over itself, so a
        // press dragged away changes nothing. A quick second press comes as a double click and
        // presses the button all the same.
        for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
            Bind(type, [this](wxMouseEvent&) {
                if (!usable() || m_held)
                    return;
                m_held = true;
                CaptureMouse();
                Refresh();
            });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (!m_held)
                return;
            release();
            if (!usable() || !wxRect(GetClientSize()).Contains(e.GetPosition()))
                return;
            if (m_which == 2)
                m_block->OnUnsortClicked();
            else
                m_block->OnSortClicked(m_which == 0);
        });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            m_held = false;
            Refresh();
        });
    }
    ~SortButton() override
    {
        if (HasCapture())
            ReleaseMouse();
    }
    bool usable() const { return m_block->IsEnabled() && (m_which != 2 || m_block->IsUnsortEnabled()); }

private:
    void release()
    {
        m_held = false;
        if (HasCapture())
            ReleaseMouse();
        Refresh();
    }
    void paint()
    {
        wxPaintDC dc(this);
        const bool latched = m_which < 2 && m_block->IsLatched(m_which == 0);
        int flags = latched || m_held ? static_cast<int>(wxCONTROL_PRESSED) : 0;
        if (!usable())
            flags |= wxCONTROL_DISABLED;
        wxRendererNative::Get().DrawPushButton(this, dc, wxRect(GetClientSize()), flags);
        dc.SetTextForeground(usable() ? *wxBLACK : wxColour(128, 128, 128));
        dc.SetFont(wxFontInfo(6).Family(wxFONTFAMILY_SWISS));
        const wxSize s = GetClientSize();
        if (m_which == 2) {
            dc.SetPen(wxPen(dc.GetTextForeground(), 2));
            dc.DrawLine(7, 6, s.x - 7, s.y - 6);
            dc.DrawLine(s.x - 7, 6, 7, s.y - 6);
            return;
        }
        // The letters one over the other beside a downward arrow.
        dc.DrawText(m_which == 0 ? "A" : "Z", 3, 1);
        dc.DrawText(m_which == 0 ? "Z" : "A", 3, 10);
        dc.SetPen(wxPen(dc.GetTextForeground()));
        dc.DrawLine(15, 4, 15, 17);
        dc.DrawLine(12, 14, 15, 17);
        dc.DrawLine(18, 14, 15, 17);
    }

    CSortBlock* m_block;
    int m_which; // 0 A-Z, 1 Z-A, 2 unsort
    bool m_held = false;
};

} // namespace

namespace ledgrid {

BOOL CreateSortBlockWindows(CSortBlock* block, wxWindow* parent)
{
    if (!block || !parent)
        return FALSE;
    wxWindow* az = parent->FindWindow(int(block->GetID(0)));
    wxWindow* za = parent->FindWindow(int(block->GetID(1)));
    wxWindow* unsort = parent->FindWindow(int(block->GetID(2)));
    if (!az || !za || !unsort)
        return FALSE;
    // Unsort where its control was, then A-Z and Z-A to its right.
    const wxPoint at = unsort->GetPosition();
    az->Destroy();
    za->Destroy();
    unsort->Destroy();
    auto* u = new SortButton(parent, int(block->GetID(2)), at, block, 2);
    auto* a = new SortButton(parent, int(block->GetID(0)), at + wxPoint(23, 0), block, 0);
    auto* z = new SortButton(parent, int(block->GetID(1)), at + wxPoint(46, 0), block, 1);
    block->onChange = [u, a, z] {
        for (wxWindow* w :
             {static_cast<wxWindow*>(u), static_cast<wxWindow*>(a), static_cast<wxWindow*>(z)}) {
            w->Refresh();
            w->Update();
        }
    };
    wxWindow* windows[3] = {a, z, u};
    block->rectOf = [windows](int which) {
        const wxRect r = windows[which]->GetRect();
        return CRect(r.x, r.y, r.x + r.width, r.y + r.height);
    };
    block->moveTo = [windows](int which, int x, int y) { windows[which]->Move(x, y); };
    // The block may outlive its buttons: it stops drawing them when the first one goes.
    for (wxWindow* w : {static_cast<wxWindow*>(u), static_cast<wxWindow*>(a), static_cast<wxWindow*>(z)})
        w->Bind(wxEVT_DESTROY, [block, w](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == w) {
                block->onChange = nullptr;
                block->rectOf = nullptr;
                block->moveTo = nullptr;
            }
            e.Skip();
        });
    block->SetCreated(TRUE);
    return TRUE;
}

} // namespace ledgrid
