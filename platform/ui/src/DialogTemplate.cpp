// DialogTemplate.cpp -- building template controls as wx controls.
#include <ui/DialogTemplate.h>

#include <ui/MessageBox.h>
#include <ui/TemplateIndicator.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/windowid.h>

#include <map>

namespace ui {

namespace {

// An outlined rectangle that draws nothing inside, like a black frame static.
class BlackFrame : public wxWindow {
public:
    // Without a border the client area is the whole window, so the outline runs along the outer
    // edge of the given size.
    BlackFrame(wxWindow* parent, int id, wxPoint pos, wxSize size)
        : wxWindow(parent, id, pos, size, wxBORDER_NONE, ui::kFrameName)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            const wxSize s = GetClientSize();
            dc.DrawRectangle(0, 0, s.x, s.y);
        });
    }
};

// A read-only text in a sunken frame, right-aligned and centred in height so that it sits on the
// line of the label beside it. The toolkit's own static text draws no frame.
class SunkenLabel : public wxControl {
public:
    SunkenLabel(wxWindow* parent, int id, const wxString& text, wxPoint pos, wxSize size)
        : wxControl(parent, id, pos, size, wxBORDER_NONE)
    {
        wxControl::SetLabel(text);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const wxSize s = GetClientSize();
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
            // Shadow on the left and top with highlight on the right and bottom gives the sunken
            // look. DrawLine leaves out its end point, so each line starts at the corner where the
            // one before it stopped.
            dc.DrawLine(0, s.y - 1, 0, 0);
            dc.DrawLine(0, 0, s.x - 1, 0);
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT)));
            dc.DrawLine(s.x - 1, 0, s.x - 1, s.y - 1);
            dc.DrawLine(s.x - 1, s.y - 1, 0, s.y - 1);
            dc.SetFont(GetFont());
            dc.SetTextForeground(GetForegroundColour());
            // The text keeps 3 pixels free at either side and 1 above and below: a 60 by 20 label
            // leaves it 54 by 18.
            dc.DrawLabel(GetLabel(), wxRect(3, 1, s.x - 6, s.y - 2), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        });
    }
    void SetLabel(const wxString& text) override
    {
        wxControl::SetLabel(text);
        // The text is painted by the handler above, so a new label shows only after a repaint.
        Refresh();
    }
};

} // namespace

namespace {

// Template IDs from 32767 to 65535 (16 bits, unsigned) are beyond what the toolkit accepts for a
// window; each gets an automatic ID of its own that stays reserved for the whole process, so the
// same template ID finds its control in every window and no automatic ID of another window
// takes it. Never freed: the toolkit may still count references at exit.
std::map<int, wxWindowIDRef>& highIds()
{
    static auto* ids = new std::map<int, wxWindowIDRef>;
    return *ids;
}

} // namespace

// Maps a template ID to the window ID its control carries; buildControls and later lookups must
// both go through here to agree. Asking for a high ID reserves an automatic one even when no
// control uses it yet.
int wxIdOf(int id)
{
    if (id == IDOK)
        return wxID_OK;
    if (id == IDCANCEL)
        return wxID_CANCEL;
    if (id == -1)
        return wxID_ANY;
    if (id >= kFirstHighTemplateId && id <= kLastTemplateId) {
        auto& ids = highIds();
        auto it = ids.find(id);
        // The reference kept in the map holds the count above zero, so the ID stays reserved after
        // the last control with it is destroyed.
        if (it == ids.end())
            it = ids.emplace(id, wxWindowIDRef(wxWindow::NewControlId())).first;
        return it->second.GetValue();
    }
    return id;
}

// The way back from wxIdOf, for IDs that arrive in toolkit events.
int templateIdOf(int wxId)
{
    if (wxId == wxID_OK)
        return IDOK;
    if (wxId == wxID_CANCEL)
        return IDCANCEL;
    // Automatic IDs are negative, so only those need the search. If 40000 was given -31000, then
    // -31000 answers 40000; a negative ID not in the map, such as wxID_ANY, comes back unchanged.
    if (wxId < 0)
        for (const auto& [id, ref] : highIds())
            if (ref.GetValue() == wxId)
                return id;
    return wxId;
}

// Makes the controls in template order, which also sets their tab order and the radio groups: a
// Radio joins the group opened by the RadioFirst before it. The parent owns the new windows, so
// nothing here deletes them.
void buildControls(wxWindow* parent, const DialogTemplate& tpl)
{
    for (const ControlTemplate& c : tpl.controls) {
        // Template coordinates are dialog units, which scale with the parent's font; the parent
        // must have its final font before this runs.
        const wxPoint pos = parent->ConvertDialogToPixels(wxPoint(c.x, c.y));
        const wxSize size = parent->ConvertDialogToPixels(wxSize(c.cx, c.cy));
        const int id = wxIdOf(c.id);
        const wxString text = wxString::FromUTF8(c.text ? c.text : "");
        wxWindow* w = nullptr;
        switch (c.kind) {
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* b = new wxButton(parent, id, text, pos, size);
            if (c.kind == ControlKind::DefaultButton)
                b->SetDefault();
            w = b;
            break;
        }
        case ControlKind::Static:
            // Without wxST_NO_AUTORESIZE a later label change would resize the control to its text
            // and lose the template's width.
            w = new wxStaticText(parent, id, text, pos, size, wxST_NO_AUTORESIZE);
            break;
        case ControlKind::StaticRight:
            w = new wxStaticText(parent, id, text, pos, size, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
            break;
        case ControlKind::StaticSunken:
            w = new SunkenLabel(parent, id, text, pos, size);
            break;
        case ControlKind::Edit:
            w = new wxTextCtrl(parent, id, text, pos, size);
            break;
        case ControlKind::Placeholder:
            // An empty window that holds the place, size and ID until replacePlaceholder puts the
            // real control there.
            w = new wxWindow(parent, id, pos, size, wxBORDER_NONE);
            break;
        case ControlKind::BlackFrame:
            w = new BlackFrame(parent, id, pos, size);
            break;
        case ControlKind::CheckBox:
            w = new wxCheckBox(parent, id, text, pos, size);
            break;
        case ControlKind::RadioFirst:
            w = new wxRadioButton(parent, id, text, pos, size, wxRB_GROUP);
            break;
        case ControlKind::Radio:
            w = new wxRadioButton(parent, id, text, pos, size);
            break;
        case ControlKind::GroupBox:
            w = new wxStaticBox(parent, id, text, pos, size);
            break;
        case ControlKind::DropList:
            w = new wxChoice(parent, id, pos, size);
            break;
        case ControlKind::SpinButton:
            w = new wxSpinButton(parent, id, pos, size, wxSP_HORIZONTAL);
            break;
        case ControlKind::ListBox:
            w = new wxListBox(parent, id, pos, size, 0, nullptr, wxLB_SINGLE);
            break;
        }
        if (!w)
            continue;
        fitIndicatorToTemplate(w);
        if (c.disabled)
            w->Disable();
    }
}

// Puts the control from make where the placeholder was. The placeholder is gone even when make
// returns null, and the new control must have the same parent, since tab order is set among
// siblings.
wxWindow* replacePlaceholder(wxWindow* placeholder,
                             const std::function<wxWindow*(const wxPoint&, const wxSize&)>& make)
{
    if (!placeholder)
        return nullptr;
    // Position, size and next sibling are read first, as the placeholder cannot be asked after
    // Destroy.
    const wxPoint pos = placeholder->GetPosition();
    const wxSize size = placeholder->GetSize();
    wxWindow* next = placeholder->GetNextSibling();
    placeholder->Destroy();
    wxWindow* control = make(pos, size);
    // A new window joins the end of its parent's children, so it is moved back to the old place in
    // the tab order. With no next sibling the end is already right.
    if (control && next)
        control->MoveBeforeInTabOrder(next);
    return control;
}

} // namespace ui
