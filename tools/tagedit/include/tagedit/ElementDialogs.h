// ElementDialogs.h -- the modal dialogs that collect a new element's label and value or change an
// existing element's value, and the edits that show where the caret stands in a value.
#pragma once

#include <tagedit/HeaderEditor.h>

#include <ui/Dialog.h>

#include <wx/textctrl.h>

#include <memory>
#include <string>

class wxChoice;
class wxRadioButton;

/// A value edit that writes the caret's character position into its display.
class CCaretEdit : public wxTextCtrl {
public:
    CCaretEdit(wxWindow* parent, int id, const wxPoint& position, const wxSize& size);
    void SetDisplay(wxTextCtrl* display) { m_display = display; }
    /// Writes the position into the display now.
    virtual void ShowCaretPosition();

protected:
    /// The characters before the caret.
    wxString TextBeforeCaret() const;
    wxTextCtrl* m_display = nullptr;
};

/// A values edit whose display shows the index of the comma-separated value under the caret.
class CIndexEdit : public CCaretEdit {
public:
    using CCaretEdit::CCaretEdit;
    void ShowCaretPosition() override;
};

/// The label rule of a new element: not empty, no period, not already in the target list.
struct CLabelCheck {
    bool existingElement = false;
    const CHeaderElement* target = nullptr;
};

/// What the four dialogs share: the label field, the check and the view-only state.
class CElementDlg : public CDialog {
    DECLARE_DYNAMIC(CElementDlg)
public:
    CElementDlg(const ui::DialogTemplate& tpl, wxWindow* parent);

    CLabelCheck m_check;
    std::u16string m_label;
    bool m_viewOnly = false;

protected:
    /// Fills the label; for an existing element makes it read-only; for a view-only dialog
    /// disables OK and makes Cancel the default.
    BOOL OnInitDialog() override;
    /// Reads the label back and checks it; false (focus on the label) when refused.
    bool AcceptLabel();
    /// Puts a control of the toolkit's own kind in the place of a template placeholder.
    template <typename Control, typename... Args>
    Control* Replace(int id, Args&&... args);
};

class CBooleanDlg : public CElementDlg {
    DECLARE_DYNAMIC(CBooleanDlg)
public:
    explicit CBooleanDlg(wxWindow* parent = nullptr);
    bool m_value = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    wxRadioButton* m_true = nullptr;
    wxRadioButton* m_false = nullptr;
};

class CStringDlg : public CElementDlg {
    DECLARE_DYNAMIC(CStringDlg)
public:
    explicit CStringDlg(wxWindow* parent = nullptr);
    std::u16string m_value;
    bool m_unicode = false;
    CCaretEdit* GetValueEdit() const { return m_edit; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CCaretEdit* m_edit = nullptr;
    wxRadioButton* m_ascii = nullptr;
    wxRadioButton* m_unicodeButton = nullptr;
};

class CNumberDlg : public CElementDlg {
    DECLARE_DYNAMIC(CNumberDlg)
public:
    explicit CNumberDlg(wxWindow* parent = nullptr);
    /// In: the element's value (shown only for an existing element); out: the parsed value.
    CHeaderValue m_value;
    CIndexEdit* GetValueEdit() const { return m_edit; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    /// Parses the values text as the chosen type; shows the failing index and returns false.
    bool Parse(CHeaderValue& value);
    void SwitchBase(int base);

    CIndexEdit* m_edit = nullptr;
    wxChoice* m_type = nullptr;
    wxRadioButton* m_decimal = nullptr;
    wxRadioButton* m_hex = nullptr;
    int m_radix = 10;
};

class CLabelDlg : public CElementDlg {
    DECLARE_DYNAMIC(CLabelDlg)
public:
    explicit CLabelDlg(wxWindow* parent = nullptr);
    /// Replaces the window title when not empty.
    std::string m_title;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

namespace tagedit {

/// The element dialogs in windows, over the program's main window.
std::unique_ptr<ElementDialogs> MakeElementDialogs();

} // namespace tagedit
