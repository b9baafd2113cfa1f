// LedgridDlgWnd.cpp -- a dialog or form view as a records box's window; the list of record names.
#include <ledgrid/LedgridWx.h>

#include <ledgrid/BoxButton.h>
#include <ui/DialogTemplate.h>
#include <ui/WxDC.h>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/tglbtn.h>

namespace {

// Notes when the toolkit destroys a control, so a wrapper never reaches a dead window. The flag
// is shared: a wrapper may go before its control or after it.
using Alive = std::shared_ptr<bool>;
// Lets records boxes and settings combos work with the controls of a wxWidgets dialog or form.
// CLedgridDlgWnd looks a control up by ID, swaps it for the kind of window needed, and owns a
// wrapper that passes calls to the control and its events back to the box or button. Controls,
// wrappers and boxes may go in different orders, so each wrapper watches its control through a
// shared flag, and both sides tell each other when they part: DetachBox and DetachButton from the
// box, ListWindowGone and WindowGone from the window.
template <class W>
Alive watch(W* window)
{
    auto alive = std::make_shared<bool>(true);
    window->Bind(wxEVT_DESTROY, [alive, window](wxWindowDestroyEvent& e) {
        // Destroy events also travel up from child windows, so without this test the end of a
        // child would mark its parent as dead.
        if (e.GetEventObject() == window)
            *alive = false;
        e.Skip();
    });
    return alive;
}

class Control : public CLedgridControl {
public:
    explicit Control(wxWindow* w) : m_w(w) { m_alive = watch(w); }
    BOOL IsWindow() const override { return *m_alive; }
    void EnableWindow(BOOL e) override
    {
        if (*m_alive)
            m_w->Enable(e != 0);
    }
    BOOL IsWindowEnabled() const override { return *m_alive && m_w->IsEnabled(); }

private:
    wxWindow* m_w;
    Alive m_alive;
};

class ListOfRecords : public CLedgridListWnd {
public:
    explicit ListOfRecords(CRecordsListBox* w) : m_w(w) { m_alive = watch(w); }
    BOOL IsWindow() const override { return *m_alive; }
    void EnableWindow(BOOL e) override
    {
        if (*m_alive) {
            m_w->Enable(e != 0);
            m_w->Refresh();
        }
    }
    BOOL IsWindowEnabled() const override { return *m_alive && m_w->IsEnabled(); }
    int GetCurSel() const override { return *m_alive ? m_w->GetCurSel() : -1; }
    int SetCurSel(int pos) override { return *m_alive ? m_w->SetCurSel(pos) : -1; }
    int GetCount() const override { return m_w->GetCount(); }
    void GetText(int pos, std::string& text) const override { text = m_w->GetText(pos); }
    void ResetContent() override { m_w->ResetContent(); }
    int AddString(const char* text) override { return m_w->AddString(text ? text : ""); }
    int InsertString(int pos, const char* text) override { return m_w->InsertString(pos, text ? text : ""); }
    int DeleteString(UINT pos) override { return m_w->DeleteString(int(pos)); }
    void RedrawWindow() override
    {
        if (*m_alive) {
            m_w->RefreshAll();
            m_w->Update();
        }
    }
    void SetItemHeight(int index, UINT h) override
    {
        // The list has one height for all its items, so the index only serves to turn negative
        // values away. The height is taken from the low 16 bits.
        if (index >= 0)
            m_w->SetItemHeight(int(h & 0xFFFF));
    }
    int GetItemHeight(int) const override { return m_w->GetItemHeight(); }
    void SetHorizontalExtent(int) override { }
    // For a box that goes before its window: the list stops calling it, and onDetach removes the
    // box from the owner's map so that the owner's destructor does not call it either.
    void DetachBox() override
    {
        if (*m_alive)
            m_w->m_pBox = nullptr;
        if (onDetach)
            onDetach();
    }
    std::function<void()> onDetach;
    int GetTextWidth(const std::string& text, const CFont* font) const override
    {
        return m_w->GetTextWidth(text, font);
    }

private:
    CRecordsListBox* m_w;
    Alive m_alive;
};

class Choice : public CLedgridListWnd {
public:
    // The callback sits in a shared slot because the bound handler belongs to the control and can
    // outlast this wrapper. Emptying the slot in DetachBox silences the handler without unbinding
    // it.
    Choice(wxChoice* w, std::function<void()> onSelChange)
        : m_w(w), m_onSel(std::make_shared<std::function<void()>>(onSelChange))
    {
        m_alive = watch(w);
        auto slot = m_onSel;
        // The event is not skipped, and wxWidgets runs the handler bound last first. When the same
        // control is wrapped again, the newer wrapper's handler therefore takes the event alone.
        w->Bind(wxEVT_CHOICE, [slot](wxCommandEvent&) {
            if (*slot)
                (*slot)();
        });
    }
    void DetachBox() override
    {
        *m_onSel = nullptr;
        if (onDetach)
            onDetach();
    }
    std::function<void()> onDetach;
    BOOL IsWindow() const override { return *m_alive; }
    void EnableWindow(BOOL e) override
    {
        if (*m_alive)
            m_w->Enable(e != 0);
    }
    BOOL IsWindowEnabled() const override { return *m_alive && m_w->IsEnabled(); }
    int GetCurSel() const override { return *m_alive ? m_w->GetSelection() : -1; }
    int SetCurSel(int pos) override
    {
        // A position outside the list, such as -1, clears the selection and returns -1. Selecting
        // from code raises no choice event, so the callback does not run.
        if (!*m_alive || pos < 0 || pos >= int(m_w->GetCount())) {
            if (*m_alive)
                m_w->SetSelection(wxNOT_FOUND);
            return -1;
        }
        m_w->SetSelection(pos);
        return pos;
    }
    int GetCount() const override { return int(m_w->GetCount()); }
    void GetText(int pos, std::string& text) const override
    {
        text = pos >= 0 && pos < GetCount() ? m_w->GetString(unsigned(pos)).utf8_string() : std::string();
    }
    void ResetContent() override { m_w->Clear(); }
    int AddString(const char* text) override { return m_w->Append(wxString::FromUTF8(text ? text : "")); }
    int InsertString(int pos, const char* text) override
    {
        // A position outside the list appends: with 3 entries, both -1 and 7 insert at 3.
        if (pos < 0 || pos > GetCount())
            pos = GetCount();
        return m_w->Insert(wxString::FromUTF8(text ? text : ""), unsigned(pos));
    }
    int DeleteString(UINT pos) override
    {
        // Returns the number of entries left, or -1 when there was nothing at that position.
        if (int(pos) >= GetCount())
            return -1;
        m_w->Delete(pos);
        return GetCount();
    }
    void RedrawWindow() override
    {
        if (*m_alive)
            m_w->Refresh();
    }
    void SetItemHeight(int, UINT) override { }
    int GetItemHeight(int) const override { return m_w->GetSize().y; }

private:
    wxChoice* m_w;
    std::shared_ptr<std::function<void()>> m_onSel;
    Alive m_alive;
};

// A button that can show itself pressed: the box's New and Edit latch while their record is open.
class Toggle : public CLedgridButtonWnd {
public:
    // Both handlers are bound to this object itself, unlike the one in Choice, so the destructor
    // has to unbind them while the control still lives.
    Toggle(wxToggleButton* w, CBoxButton* button) : m_w(w), m_button(button)
    {
        m_alive = watch(w);
        w->Bind(wxEVT_TOGGLEBUTTON, &Toggle::onToggle, this);
        w->Bind(wxEVT_KILL_FOCUS, &Toggle::onKillFocus, this);
    }
    ~Toggle() override
    {
        if (*m_alive) {
            m_w->Unbind(wxEVT_TOGGLEBUTTON, &Toggle::onToggle, this);
            m_w->Unbind(wxEVT_KILL_FOCUS, &Toggle::onKillFocus, this);
        }
    }
    // Later clicks then only restore the look, and the owner forgets the button, so it makes no
    // WindowGone call to it.
    void DetachButton() override
    {
        m_button = nullptr;
        if (onDetach)
            onDetach();
    }
    std::function<void()> onDetach;
    void onToggle(wxCommandEvent&)
    {
        // The toolkit has already flipped the button by the time the event arrives. Setting it
        // back leaves any change of look to SetState: a click on a raised button stays raised
        // unless OnClicked leads to SetState(TRUE).
        m_w->SetValue(m_pushed); // the box decides the look
        if (m_button)
            m_button->OnClicked();
    }
    void onKillFocus(wxFocusEvent& e)
    {
        if (m_button)
            m_button->OnKillFocus();
        // Without Skip the control's own handling of the focus change would not run.
        e.Skip();
    }
    BOOL IsWindow() const override { return *m_alive; }
    void EnableWindow(BOOL e) override
    {
        if (*m_alive)
            m_w->Enable(e != 0);
    }
    BOOL IsWindowEnabled() const override { return *m_alive && m_w->IsEnabled(); }
    void SetState(BOOL pushed) override
    {
        // Kept even when the control is gone, and read by onToggle as the look to restore.
        m_pushed = pushed != 0;
        if (*m_alive)
            m_w->SetValue(m_pushed);
    }
    std::string GetWindowText() const override
    {
        return *m_alive ? m_w->GetLabel().utf8_string() : std::string();
    }
    void SetWindowText(const char* text) override
    {
        if (*m_alive)
            m_w->SetLabel(wxString::FromUTF8(text ? text : ""));
    }

private:
    wxToggleButton* m_w;
    CBoxButton* m_button;
    bool m_pushed = false;
    Alive m_alive;
};

// The control `id` replaced by `make`'s window at the same place, with the same ID and label.
template <class W, class Make>
W* replace(wxWindow* old, Make&& make)
{
    // A control that already has the wanted type is kept, so wrapping an ID a second time creates
    // no new window.
    if (auto* same = dynamic_cast<W*>(old))
        return same;
    wxWindow* parent = old->GetParent();
    const wxPoint pos = old->GetPosition();
    const wxSize size = old->GetSize();
    const int id = old->GetId();
    const wxString label = old->GetLabel();
    const bool enabled = old->IsEnabled();
    // The new window is made while the old one still exists, because MoveAfterInTabOrder needs the
    // old one as its neighbour. Destroying the old one also clears the flag of any wrapper that
    // watches it.
    W* made = make(parent, id, pos, size, label);
    made->MoveAfterInTabOrder(old);
    old->Destroy();
    made->Enable(enabled);
    return made;
}

} // namespace

CRecordsListBox::CRecordsListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                 CLedgrid* box)
    : COwnerDrawListBox(parent, id, pos, size), m_pBox(box)
{
    // m_pBox is tested on each event rather than captured, since SubclassList can give the list
    // another box and DetachBox sets it to null.
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        if (m_pBox)
            m_pBox->OnSelChange();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        // Skipped before the box is called, so the list's own focus handling still takes place.
        e.Skip();
        if (m_pBox)
            m_pBox->OnSetFocus();
    });
}

void CRecordsListBox::DrawItem(DRAWITEMSTRUCT& dis) const
{
    if (m_pBox)
        m_pBox->DrawItem(&dis);
}

// A null window gets a flag that is false from the start, so IsWindow answers FALSE and find
// returns null without touching the pointer.
CLedgridDlgWnd::CLedgridDlgWnd(wxWindow* window, std::function<BOOL(BOOL)> updateData)
    : m_window(window), m_alive(window ? watch(window) : std::make_shared<bool>(false)),
      m_update(std::move(updateData))
{ }

CLedgridDlgWnd::CLedgridDlgWnd(CDialog* dialog)
    : CLedgridDlgWnd(dialog, [dialog](BOOL save) { return dialog->UpdateData(save); })
{ }

CLedgridDlgWnd::~CLedgridDlgWnd()
{
    // A box may outlive this window: it must not keep the wrappers that go with it.
    for (auto& [id, box] : m_listBoxes)
        if (box && m_lists.count(id))
            box->ListWindowGone(m_lists[id].get());
    for (auto& [id, button] : m_buttonOwners)
        if (button && m_buttons.count(id))
            button->WindowGone(m_buttons[id].get());
}

BOOL CLedgridDlgWnd::IsWindow() const
{
    return *m_alive;
}

BOOL CLedgridDlgWnd::UpdateData(BOOL save)
{
    // A window without an update function counts as updated, so callers need no special case.
    return m_update ? m_update(save) : TRUE;
}

wxWindow* CLedgridDlgWnd::find(UINT id) const
{
    return *m_alive ? m_window->FindWindow(ui::wxIdOf(int(id))) : nullptr;
}

// Subclassed lists and buttons come first, so an ID that has a special wrapper never gets a plain
// one beside it while its control lives. The result belongs to this object; callers must not
// delete it. A cached wrapper whose control has died is replaced by one for the window now found
// under the ID.
CLedgridControl* CLedgridDlgWnd::GetDlgItem(UINT id)
{
    if (auto it = m_lists.find(id); it != m_lists.end() && it->second->IsWindow())
        return it->second.get();
    if (auto it = m_buttons.find(id); it != m_buttons.end() && it->second->IsWindow())
        return it->second.get();
    auto it = m_controls.find(id);
    if (it != m_controls.end() && it->second->IsWindow())
        return it->second.get();
    wxWindow* w = find(id);
    if (!w)
        return nullptr;
    auto& slot = m_controls[id];
    slot = std::make_unique<Control>(w);
    return slot.get();
}

// Returns null when the window has no control with this ID. Otherwise the wrapper stays owned by
// this object, and the box is recorded so that it can be told when the wrapper goes.
CLedgridListWnd* CLedgridDlgWnd::SubclassList(UINT id, BOOL combo, CLedgrid* box)
{
    wxWindow* w = find(id);
    if (!w)
        return nullptr;
    std::unique_ptr<CLedgridListWnd> wrapper;
    if (combo) {
        auto* choice =
            replace<wxChoice>(w, [](wxWindow* p, int i, wxPoint pos, wxSize size, const wxString&) {
                // The width is kept and -1 leaves the height to the toolkit.
                return new wxChoice(p, i, pos, wxSize(size.x, -1));
            });
        auto made = std::make_unique<Choice>(choice, [box] { box->OnSelChange(); });
        made->onDetach = [this, id] { m_listBoxes.erase(id); };
        wrapper = std::move(made);
    } else {
        auto* list =
            replace<CRecordsListBox>(w, [box](wxWindow* p, int i, wxPoint pos, wxSize size, const wxString&) {
                return new CRecordsListBox(p, i, pos, size, box);
            });
        // Needed when replace returned an existing list, which still points to the box it was made
        // for.
        list->m_pBox = box;
        auto made = std::make_unique<ListOfRecords>(list);
        made->onDetach = [this, id] { m_listBoxes.erase(id); };
        wrapper = std::move(made);
    }
    // The plain wrapper may refer to the control just replaced. Pointers that GetDlgItem returned
    // for this ID earlier end here.
    m_controls.erase(id);
    // The former box has to hear of it before the slot is assigned below, because that assignment
    // deletes the wrapper it holds.
    if (auto old = m_listBoxes.find(id); old != m_listBoxes.end() && old->second && m_lists.count(id))
        old->second->ListWindowGone(m_lists[id].get());
    m_listBoxes[id] = box;
    auto& slot = m_lists[id];
    slot = std::move(wrapper);
    return slot.get();
}

// For combos that report to a plain callback instead of a box, such as the one
// CSettingsComboBox::Create passes. No owner is recorded, so whatever the callback refers to has
// to stay alive while the combo is in use.
CLedgridListWnd* CLedgridDlgWnd::SubclassCombo(UINT id, std::function<void()> onSelChange)
{
    wxWindow* w = find(id);
    if (!w)
        return nullptr;
    auto* choice = replace<wxChoice>(w, [](wxWindow* p, int i, wxPoint pos, wxSize size, const wxString&) {
        return new wxChoice(p, i, pos, wxSize(size.x, -1));
    });
    m_controls.erase(id);
    auto& slot = m_lists[id];
    slot = std::make_unique<Choice>(choice, std::move(onSelChange));
    return slot.get();
}

CLedgridButtonWnd* CLedgridDlgWnd::SubclassButton(UINT id, CBoxButton* button)
{
    wxWindow* w = find(id);
    // A null button is refused before anything changes, so the original control stays in place.
    if (!w || !button)
        return nullptr;
    auto* toggle =
        replace<wxToggleButton>(w, [](wxWindow* p, int i, wxPoint pos, wxSize size, const wxString& label) {
            return new wxToggleButton(p, i, label, pos, size);
        });
    m_controls.erase(id);
    // As with lists, the previous owner must let go of its wrapper before the slot gives it up.
    if (auto old = m_buttonOwners.find(id); old != m_buttonOwners.end() && old->second && m_buttons.count(id))
        old->second->WindowGone(m_buttons[id].get());
    m_buttonOwners[id] = button;
    auto made = std::make_unique<Toggle>(toggle, button);
    made->onDetach = [this, id] { m_buttonOwners.erase(id); };
    auto& slot = m_buttons[id];
    // The old Toggle is deleted only now, after the new one has bound its handlers. Its destructor
    // unbinds just the handlers tied to itself, so the new ones stay.
    slot = std::move(made);
    return slot.get();
}
