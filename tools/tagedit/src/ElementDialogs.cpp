// ElementDialogs.cpp -- the Boolean, string, number and label dialogs and their caret edits.
#include <tagedit/ElementDialogs.h>

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <xhdr/xhdr.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

// Asks the user for an element's label and value in small modal dialogs: Boolean, string, number,
// or a label alone. WindowDialogs fills a dialog's members through prepare(), runs it, and copies
// the members back only after OK. A derived OnInitDialog first swaps its template placeholders for
// real controls and fills them, then calls CElementDlg::OnInitDialog, which sets the label, focus
// and view-only state and so needs the final controls in place. OnOK checks the label first, then
// reads the value, and closes the dialog only when both are accepted.
IMPLEMENT_DYNAMIC(CElementDlg, CDialog)
IMPLEMENT_DYNAMIC(CBooleanDlg, CElementDlg)
IMPLEMENT_DYNAMIC(CStringDlg, CElementDlg)
IMPLEMENT_DYNAMIC(CNumberDlg, CElementDlg)
IMPLEMENT_DYNAMIC(CLabelDlg, CElementDlg)

namespace {

using ui::ControlKind;

// The label field has this number in all four templates, which lets CElementDlg find it without
// knowing the derived dialog.
constexpr int kLabelId = 1002;
constexpr int kValueId = 1004;
// Numbers the template's placeholder first and then the read-only caret display that takes over
// its area.
constexpr int kPositionId = 1068;
constexpr int kTrueId = 1000;
constexpr int kFalseId = 1001;
constexpr int kAsciiId = 1007;
constexpr int kUnicodeId = 1008;
constexpr int kTypeId = 1011;
constexpr int kDecimalId = 1070;
constexpr int kHexId = 1071;

// A Placeholder entry only reserves an area and a number. Each one here must be swapped in
// OnInitDialog, so a change to these entries needs a matching change there.
const ui::DialogTemplate kBooleanTemplate{
    131,
    "Edit Boolean Value",
    154,
    52,
    {
        {ControlKind::Static, -1, "&Label :", 7, 9, 30, 8},
        {ControlKind::Edit, kLabelId, "", 40, 7, 60, 12},
        {ControlKind::Placeholder, kTrueId, "&True", 40, 23, 50, 10},
        {ControlKind::Placeholder, kFalseId, "&False", 40, 36, 50, 10},
        {ControlKind::DefaultButton, IDOK, "OK", 105, 7, 42, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 105, 25, 42, 14},
    },
};

const ui::DialogTemplate kStringTemplate{
    132,
    "Edit String Value",
    149,
    87,
    {
        {ControlKind::Static, -1, "&Label :", 7, 9, 30, 8},
        {ControlKind::Edit, kLabelId, "", 40, 7, 58, 12},
        {ControlKind::Static, -1, "&Value :", 7, 25, 30, 8},
        {ControlKind::Placeholder, kValueId, "", 40, 23, 58, 12},
        {ControlKind::Placeholder, kAsciiId, "&ASCII", 40, 39, 50, 10},
        {ControlKind::Placeholder, kUnicodeId, "&Unicode", 40, 51, 50, 10},
        {ControlKind::DefaultButton, IDOK, "OK", 102, 7, 42, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 102, 25, 42, 14},
        {ControlKind::Static, -1, "&Column :", 7, 69, 32, 8},
        {ControlKind::Placeholder, kPositionId, "", 40, 67, 30, 12},
    },
};

const ui::DialogTemplate kNumberTemplate{
    134,
    "Enter Numeric Value",
    149,
    122,
    {
        {ControlKind::Static, -1, "&Label :", 7, 9, 36, 8},
        {ControlKind::Edit, kLabelId, "", 45, 7, 53, 12},
        {ControlKind::Static, -1, "&Type :", 7, 25, 36, 8},
        {ControlKind::Placeholder, kTypeId, "", 45, 23, 53, 12},
        {ControlKind::Static, -1, "&Value(s) :", 7, 41, 36, 8},
        {ControlKind::Placeholder, kValueId, "", 45, 39, 53, 12},
        {ControlKind::Static, -1, "(Use commas for multiple values)", 7, 55, 135, 8},
        {ControlKind::Placeholder, kDecimalId, "&Decimal Display", 7, 68, 90, 10},
        {ControlKind::Placeholder, kHexId, "&Hex Display", 7, 80, 90, 10},
        {ControlKind::DefaultButton, IDOK, "OK", 102, 7, 42, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 102, 25, 42, 14},
        {ControlKind::Static, -1, "&Element Index :", 7, 101, 60, 8},
        {ControlKind::Placeholder, kPositionId, "", 70, 99, 30, 12},
    },
};

const ui::DialogTemplate kLabelTemplate{
    136,
    "Edit New List",
    144,
    42,
    {
        {ControlKind::Static, -1, "&Label :", 7, 9, 30, 8},
        {ControlKind::Edit, kLabelId, "", 40, 7, 55, 12},
        {ControlKind::DefaultButton, IDOK, "OK", 98, 7, 40, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 98, 25, 40, 14},
    },
};

struct NumberType {
    const char* name;
    std::uint32_t type;
};
// The order is also that of the choice list, so a selection index works directly as an index here:
// 2 is Long. Entry 0, Byte, is what a new number starts with.
constexpr NumberType kNumberTypes[] = {
    {"Byte", XHDR_BYTE},   {"Short", XHDR_SHORT},   {"Long", XHDR_LONG},
    {"Float", XHDR_FLOAT}, {"Double", XHDR_DOUBLE},
};

// The toolkit's text is UTF-32 here; values are UTF-16.
wxString toWx(std::u16string_view text)
{
    wxString out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair becomes one character. For D834 DD1E the first half gives hex D000 and
        // the second hex 11E, which with hex 10000 make 1D11E. The ++i consumes the second half; a
        // half without its partner passes through unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        out += wxUniChar(static_cast<wxUint32>(c));
    }
    return out;
}

std::u16string fromWx(const wxString& text)
{
    std::u16string out;
    for (wxUniChar ch : text) {
        const wxUint32 c = ch.GetValue();
        // The reverse split: 1D11E less 10000 leaves hex D11E, whose bits above the low ten are 34
        // and give D834, and whose low ten bits are 11E and give DD1E.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Creates the display as a child of the dialog, which destroys it with its other windows. It is
// created after the template's controls and is not moved in the tab order.
wxTextCtrl* positionDisplay(wxWindow* parent, const wxRect& area)
{
    auto* display = new wxTextCtrl(parent, kPositionId, "0", area.GetPosition(), area.GetSize(),
                                   wxTE_READONLY | wxTE_RIGHT);
    return display;
}

} // namespace

// ---------------------------------------------------------------------------------------------

CCaretEdit::CCaretEdit(wxWindow* parent, int id, const wxPoint& position, const wxSize& size)
    : wxTextCtrl(parent, id, "", position, size)
{
    // After the toolkit moved the caret for a key or a click, the display follows.
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        ShowCaretPosition();
        event.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // The caret has not moved yet when this handler runs. Skip() lets the toolkit process the
        // key, and the deferred call then reads the new position.
        event.Skip();
        CallAfter([this] { ShowCaretPosition(); }); // keys held down repeat without a key up
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        ShowCaretPosition();
        event.Skip();
    });
    // Dragging with the button held changes the selection, so its start may move before any
    // button-up event arrives.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        if (event.LeftIsDown())
            ShowCaretPosition();
        event.Skip();
    });
}

// Without a selection both ends equal the caret. With one, its start counts: when characters 3 to
// 7 are marked, the text before position 3 is returned, whichever end the caret is at.
wxString CCaretEdit::TextBeforeCaret() const
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    return GetRange(0, from);
}

// Does nothing until SetDisplay has supplied a control. ChangeValue is used because, unlike
// SetValue, it sends no text event.
void CCaretEdit::ShowCaretPosition()
{
    if (m_display)
        m_display->ChangeValue(wxString::Format("%d", static_cast<int>(TextBeforeCaret().length())));
}

// Counts the commas before the caret, which is the zero-based index of the number it stands in: in
// "10,20,30" a caret inside 20 has one comma before it and shows 1.
void CIndexEdit::ShowCaretPosition()
{
    if (!m_display)
        return;
    const wxString before = TextBeforeCaret();
    int commas = 0;
    for (wxUniChar c : before)
        commas += c == ',';
    m_display->ChangeValue(wxString::Format("%d", commas));
}

// ---------------------------------------------------------------------------------------------

CElementDlg::CElementDlg(const ui::DialogTemplate& tpl, wxWindow* parent) : CDialog(tpl, parent) { }

// Builds the real control in the placeholder's area under the same number. The area and the next
// sibling must be read before Destroy(), after which the placeholder may not be used. `args` go
// between the number and the position, as with a radio button's caption.
template <typename Control, typename... Args>
Control* CElementDlg::Replace(int id, Args&&... args)
{
    wxWindow* placeholder = GetDlgItem(id);
    const wxRect area = placeholder->GetRect();
    wxWindow* next = placeholder->GetNextSibling();
    placeholder->Destroy();
    auto* control = new Control(this, id, std::forward<Args>(args)..., area.GetPosition(), area.GetSize());
    // A new window joins at the end of the tab order, so it is moved back to the placeholder's
    // place. Without a next sibling it already stands last.
    if (next)
        control->MoveBeforeInTabOrder(next);
    return control;
}

// Runs after the derived dialog has put its controls in place. The search for a focus target walks
// the label's siblings, so a placeholder still present, or a control disabled too late, could
// change which one is found.
BOOL CElementDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* label = static_cast<wxTextCtrl*>(GetDlgItem(kLabelId));
    label->ChangeValue(toWx(m_label));
    bool focused = false;
    if (m_check.existingElement) {
        label->SetEditable(false);
        // The focus goes to the control after the label.
        for (wxWindow* next = label->GetNextSibling(); next && !focused; next = next->GetNextSibling())
            if (next->IsEnabled() && next->AcceptsFocusFromKeyboard()) {
                next->SetFocus();
                focused = true;
            }
    }
    // Comes after the focus search so that Cancel wins: with OK disabled, Enter must have another
    // default button, and Cancel is the one that closes the dialog.
    if (m_viewOnly) {
        auto* ok = GetDlgItem(IDOK);
        auto* cancel = static_cast<wxButton*>(GetDlgItem(IDCANCEL));
        ok->Disable();
        cancel->SetDefault();
        cancel->SetFocus();
        focused = true;
    }
    // FALSE tells the dialog that the focus was set here and must be left alone. For a new element
    // it stays TRUE and the usual first control gets it.
    return focused ? FALSE : TRUE;
}

// Stores the typed label even when it is refused. Only a new element with a target list is
// checked, because an existing element's label would be found in its own parent as a duplicate. On
// refusal the focus returns to the label and the caller must keep the dialog open.
bool CElementDlg::AcceptLabel()
{
    auto* label = static_cast<wxTextCtrl*>(GetDlgItem(kLabelId));
    m_label = fromWx(label->GetValue());
    if (m_check.existingElement || !m_check.target || tagedit::CheckLabel(*m_check.target, m_label))
        return true;
    label->SetFocus();
    return false;
}

// ---------------------------------------------------------------------------------------------

CBooleanDlg::CBooleanDlg(wxWindow* parent) : CElementDlg(kBooleanTemplate, parent) { }

BOOL CBooleanDlg::OnInitDialog()
{
    m_true = Replace<wxRadioButton>(kTrueId, "&True");
    m_true->SetWindowStyleFlag(m_true->GetWindowStyleFlag() | wxRB_GROUP);
    m_false = Replace<wxRadioButton>(kFalseId, "&False");
    // A new entry starts on True.
    const bool shown = m_check.existingElement ? m_value : true;
    (shown ? m_true : m_false)->SetValue(true);
    // A radio button has no read-only state, so in view-only mode a click is undone by selecting
    // the stored value again. The value itself changes only in OnOK.
    auto restore = [this](wxCommandEvent& event) {
        if (m_viewOnly)
            (m_value ? m_true : m_false)->SetValue(true);
        event.Skip();
    };
    m_true->Bind(wxEVT_RADIOBUTTON, restore);
    m_false->Bind(wxEVT_RADIOBUTTON, restore);
    return CElementDlg::OnInitDialog();
}

// Leaves m_value untouched when the label is refused, so the dialog can go on with the same state.
void CBooleanDlg::OnOK()
{
    if (!AcceptLabel())
        return;
    m_value = m_true->GetValue();
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

CStringDlg::CStringDlg(wxWindow* parent) : CElementDlg(kStringTemplate, parent) { }

// The text is loaded with the caret at 0, which agrees with the display's initial "0". The text
// handler is bound only after that, so loading does not run it.
BOOL CStringDlg::OnInitDialog()
{
    m_edit = Replace<CCaretEdit>(kValueId);
    m_ascii = Replace<wxRadioButton>(kAsciiId, "&ASCII");
    m_unicodeButton = Replace<wxRadioButton>(kUnicodeId, "&Unicode");
    const wxRect area = GetDlgItem(kPositionId)->GetRect();
    GetDlgItem(kPositionId)->Destroy();
    m_edit->SetDisplay(positionDisplay(this, area));
    m_edit->ChangeValue(toWx(m_value));
    m_edit->SetInsertionPoint(0);
    if (m_viewOnly)
        m_edit->SetEditable(false);
    (m_unicode ? m_unicodeButton : m_ascii)->SetValue(true);
    // Works as in the Boolean dialog: m_unicode keeps the stored kind until OK, so a click in
    // view-only mode can be taken back from it.
    auto restore = [this](wxCommandEvent& event) {
        if (m_viewOnly)
            (m_unicode ? m_unicodeButton : m_ascii)->SetValue(true);
        event.Skip();
    };
    m_ascii->Bind(wxEVT_RADIOBUTTON, restore);
    m_unicodeButton->Bind(wxEVT_RADIOBUTTON, restore);
    // Text can change without a key or click in the field, as when it is pasted from a menu, so
    // the display is refreshed on each text event too.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        m_edit->ShowCaretPosition();
        event.Skip();
    });
    return CElementDlg::OnInitDialog();
}

void CStringDlg::OnOK()
{
    if (!AcceptLabel())
        return;
    m_value = fromWx(m_edit->GetValue());
    m_unicode = m_unicodeButton->GetValue();
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

CNumberDlg::CNumberDlg(wxWindow* parent) : CElementDlg(kNumberTemplate, parent), m_value(XHDR_END, 0) { }

// A new number starts with an empty field and Byte; the passed value is shown only for an existing
// element. Its type is looked up in kNumberTypes, and a type not listed there leaves Byte
// selected. The text starts in decimal.
BOOL CNumberDlg::OnInitDialog()
{
    m_type = Replace<wxChoice>(kTypeId);
    for (const NumberType& t : kNumberTypes)
        m_type->Append(t.name);
    m_edit = Replace<CIndexEdit>(kValueId);
    m_decimal = Replace<wxRadioButton>(kDecimalId, "&Decimal Display");
    m_hex = Replace<wxRadioButton>(kHexId, "&Hex Display");
    const wxRect area = GetDlgItem(kPositionId)->GetRect();
    GetDlgItem(kPositionId)->Destroy();
    m_edit->SetDisplay(positionDisplay(this, area));
    int selected = 0;
    if (m_check.existingElement) {
        m_edit->ChangeValue(toWx(m_value.ToText(10)));
        for (std::size_t i = 0; i < std::size(kNumberTypes); ++i)
            if (kNumberTypes[i].type == m_value.GetType())
                selected = static_cast<int>(i);
    }
    m_type->SetSelection(selected);
    m_decimal->SetValue(true);
    if (m_viewOnly) {
        m_edit->SetEditable(false);
        m_type->Disable();
    }
    // Both displays stay available in view-only mode, since changing the base rewrites the shown
    // text and not m_value.
    m_decimal->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SwitchBase(10); });
    m_hex->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SwitchBase(16); });
    return CElementDlg::OnInitDialog();
}

// Converts the whole field to the type chosen in the list. With no selection the index is -1 and
// becomes 0, Byte. On failure it has already told the user and focused the field, so callers just
// return.
bool CNumberDlg::Parse(CHeaderValue& value)
{
    const int index = std::max(0, m_type->GetSelection());
    const auto result = value.FromText(fromWx(m_edit->GetValue()), kNumberTypes[index].type);
    if (result.ok)
        return true;
    AfxMessageBox(("Can't convert element at index " + std::to_string(result.failedIndex) +
                   " to specified type of number")
                      .c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    m_edit->SetFocus();
    return false;
}

// Rewrites the field by reading it into a value and printing that in the other base, so text that
// does not fit the chosen type blocks the switch. The radio button has already moved by then and
// is set back to the base still in use. m_radix changes only after the text has.
void CNumberDlg::SwitchBase(int base)
{
    if (base == m_radix)
        return;
    CHeaderValue value(XHDR_END, 0);
    if (!Parse(value)) {
        (m_radix == 16 ? m_hex : m_decimal)->SetValue(true);
        return;
    }
    m_edit->ChangeValue(toWx(value.ToText(base)));
    m_radix = base;
}

void CNumberDlg::OnOK()
{
    if (!AcceptLabel())
        return;
    // Parsed into a local value, so a failed conversion leaves m_value as it was while the dialog
    // stays open.
    CHeaderValue value(XHDR_END, 0);
    if (!Parse(value))
        return;
    m_value = value;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

CLabelDlg::CLabelDlg(wxWindow* parent) : CElementDlg(kLabelTemplate, parent) { }

// An empty title keeps the template's "Edit New List"; pasting supplies its own when it asks for
// another label.
BOOL CLabelDlg::OnInitDialog()
{
    if (!m_title.empty())
        SetTitle(wxString::FromUTF8(m_title));
    return CElementDlg::OnInitDialog();
}

void CLabelDlg::OnOK()
{
    if (AcceptLabel())
        EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

namespace tagedit {

namespace {

// Carries out each request with a dialog that lives only for the call. The caller's variables are
// both input and output, and on Cancel they keep their values.
class WindowDialogs : public ElementDialogs {
public:
    bool AskString(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                   std::u16string& text, bool& unicode) override
    {
        CStringDlg dlg(owner());
        prepare(dlg, target, isNew, viewOnly, label);
        dlg.m_value = text;
        dlg.m_unicode = unicode;
        if (dlg.DoModal() != IDOK)
            return false;
        label = dlg.m_label;
        text = dlg.m_value;
        unicode = dlg.m_unicode;
        return true;
    }
    bool AskBoolean(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                    bool& value) override
    {
        CBooleanDlg dlg(owner());
        prepare(dlg, target, isNew, viewOnly, label);
        dlg.m_value = value;
        if (dlg.DoModal() != IDOK)
            return false;
        label = dlg.m_label;
        value = dlg.m_value;
        return true;
    }
    bool AskNumber(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                   CHeaderValue& value) override
    {
        CNumberDlg dlg(owner());
        prepare(dlg, target, isNew, viewOnly, label);
        dlg.m_value = value;
        if (dlg.DoModal() != IDOK)
            return false;
        label = dlg.m_label;
        value = dlg.m_value;
        return true;
    }
    // Passes isNew as true and viewOnly as false, so the label can be edited and is checked
    // against the target list.
    bool AskLabel(const CHeaderElement& target, const std::string& title, std::u16string& label) override
    {
        CLabelDlg dlg(owner());
        prepare(dlg, target, true, false, label);
        dlg.m_title = title;
        if (dlg.DoModal() != IDOK)
            return false;
        label = dlg.m_label;
        return true;
    }

private:
    // Without an application object the dialog gets no parent window.
    static wxWindow* owner() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }
    // Must run before DoModal(), because OnInitDialog reads these members. The dialog keeps only a
    // pointer to `target`, which has to outlive the modal call.
    static void prepare(CElementDlg& dlg, const CHeaderElement& target, bool isNew, bool viewOnly,
                        const std::u16string& label)
    {
        dlg.m_check.existingElement = !isNew;
        dlg.m_check.target = &target;
        dlg.m_viewOnly = viewOnly;
        dlg.m_label = label;
    }
};

} // namespace

std::unique_ptr<ElementDialogs> MakeElementDialogs()
{
    return std::make_unique<WindowDialogs>();
}

} // namespace tagedit
