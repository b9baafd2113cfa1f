// CObjectNameDlg.cpp -- opening with the bound name, the checks on OK, and the base-name order.
#include "drawobjwx/CObjectNameDlg.h"

#include "DialogTemplates.h"

#include <drawobj/MDrawObjectMgr.h>
#include <ui/MessageBox.h>

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

// Asks for a name in a modal dialog and lets OK close it only with a name that checkObjectName
// accepts. The caller binds a string and sets the manager before DoModal, as the rename hook does.
// Opening fills the controls from that string, and OK checks the entry, writes it back and calls
// accepted(), where the base-name dialog picks up its numbering order.
IMPLEMENT_DYNAMIC(CObjectNameDlg, CXModalDlg)
IMPLEMENT_DYNAMIC(CBaseNameDlg, CObjectNameDlg)

namespace {

// Null when the control is missing or is not a text control, so callers test the result.
wxTextCtrl* editOf(const CDialog& dialog)
{
    return dynamic_cast<wxTextCtrl*>(dialog.GetDlgItem(IDC_NAME_EDIT));
}

} // namespace

CObjectNameDlg::CObjectNameDlg(const std::string& caption, const std::string& prompt, wxWindow* parent,
                               int maxLength)
    : CObjectNameDlg(drawobjwx::textTemplate(), caption, prompt, parent, maxLength,
                     drawobj::NameDialogKind::ObjectName)
{ }

CObjectNameDlg::CObjectNameDlg(const ui::DialogTemplate& tpl, const std::string& caption,
                               const std::string& prompt, wxWindow* parent, int maxLength,
                               drawobj::NameDialogKind kind)
    : CXModalDlg(tpl, parent), m_caption(caption), m_prompt(prompt), m_maxLength(maxLength), m_kind(kind)
{ }

// Keeps the pointer and not a copy, so the string must outlive the dialog. Null leaves an earlier
// binding in place.
void CObjectNameDlg::setNameString(std::string* name)
{
    if (name)
        m_name = name;
}

BOOL CObjectNameDlg::OnInitDialog()
{
    CXModalDlg::OnInitDialog();
    SetTitle(wxString::FromUTF8(m_caption));
    SetDlgItemText(IDC_NAME_PROMPT, m_prompt);
    if (wxTextCtrl* edit = editOf(*this)) {
        if (m_maxLength > 0)
            edit->SetMaxLength(static_cast<unsigned long>(m_maxLength));
        edit->Bind(wxEVT_TEXT_MAXLEN, [](wxCommandEvent&) { wxBell(); });
        if (m_name && !m_name->empty())
            edit->ChangeValue(wxString::FromUTF8(*m_name));
        edit->SetFocus();
    }
    // The text template is shared with the text input dialog, and a plain name has no use for its
    // font button.
    if (m_kind == drawobj::NameDialogKind::ObjectName)
        if (wxWindow* font = GetDlgItem(IDC_NAME_FONT)) {
            font->Hide();
            font->Disable();
        }
    // By the MFC convention FALSE keeps the focus that was set here.
    return FALSE;
}

void CObjectNameDlg::OnOK()
{
    const std::string typed = GetDlgItemText(IDC_NAME_EDIT);
    // The bound string still holds the old name at this point and goes into the check beside the
    // typed one.
    const drawobj::NameCheck check =
        drawobj::checkObjectName(typed, m_name ? *m_name : std::string(), m_manager, m_kind);
    if (!check.accepted) {
        if (check.beep)
            wxBell();
        AfxMessageBox(check.message.c_str(), MB_OK | MB_ICONINFORMATION);
        if (wxTextCtrl* edit = editOf(*this)) {
            // The check may hand back a different text to go on with. The field is rewritten only
            // then, so an unchanged entry is left alone.
            if (check.text != typed)
                edit->ChangeValue(wxString::FromUTF8(check.text));
            edit->SetFocus();
        }
        return;
    }
    // Written only after the check, so a refused or cancelled dialog leaves the caller's string as
    // it was.
    if (m_name)
        *m_name = check.text;
    accepted();
    CXModalDlg::OnOK();
}

void CObjectNameDlg::installAsRenameDialog()
{
    MDrawObjectMgr::setNameDialog(
        [](const MDrawObjectMgr::NameRequest& request) -> std::optional<std::string> {
            // The dialog edits this local copy, and an empty optional tells the manager that the
            // user cancelled.
            std::string name = request.start;
            CObjectNameDlg dialog(request.caption, request.prompt, CXActiveWindow(), request.limit);
            dialog.setNameString(&name);
            dialog.m_manager = request.manager;
            if (dialog.DoModal() != IDOK)
                return std::nullopt;
            return name;
        });
}

CBaseNameDlg::CBaseNameDlg(const std::string& caption, const std::string& prompt, wxWindow* parent,
                           int maxLength)
    : CObjectNameDlg(drawobjwx::baseNameTemplate(), caption, prompt, parent, maxLength,
                     drawobj::NameDialogKind::BaseName)
{ }

BOOL CBaseNameDlg::OnInitDialog()
{
    CObjectNameDlg::OnInitDialog();
    if (auto* order = dynamic_cast<wxChoice*>(GetDlgItem(IDC_NAME_ORDER))) {
        for (const char* entry : drawobj::kBaseNameOrders)
            order->Append(entry);
        order->SetSelection(0);
    }
    return FALSE;
}

void CBaseNameDlg::accepted()
{
    // GetSelection gives -1 when nothing is selected, which becomes order 0.
    if (auto* order = dynamic_cast<wxChoice*>(GetDlgItem(IDC_NAME_ORDER)))
        m_order = std::max(0, order->GetSelection());
}
