// CTextInputDlg.cpp -- the text dialog: the object's text and orientation on opening, the font
// dialog, and the entries written into the object on OK.
#include "drawobjwx/CTextInputDlg.h"

#include "DialogTemplates.h"
#include "drawobjwx/CObjectNameDlg.h"

#include <drawobj/MText.h>
#include <drawobj/TextInput.h>
#include <ui/FontDialog.h>
#include <ui/MessageBox.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

// Edits one text object through a working copy of its font. The object must be set before DoModal,
// because opening reads its text and picks the orientation button from the copied font. The font
// dialog changes only the copy, and OK passes font, text and orientation together to
// applyTextInput, so Cancel leaves the object unchanged.
IMPLEMENT_DYNAMIC(CTextInputDlg, CDialog)

CTextInputDlg::CTextInputDlg(const std::string& caption, const std::string& prompt, unsigned maxLength,
                             wxWindow* parent)
    : CDialog(drawobjwx::textTemplate(), parent), m_caption(caption), m_prompt(prompt), m_maxLength(maxLength)
{ }

// With a null object, or one without a font, the working font stays as it was.
void CTextInputDlg::setTextObject(MText* object)
{
    m_textObject = object;
    if (object)
        if (const CLogFont* font = object->getFont())
            m_font = *font;
}

bool CTextInputDlg::runFor(MText& text, const MToolMgr::TextRequest& request, wxWindow* parent)
{
    CTextInputDlg dialog(request.caption, request.prompt, static_cast<unsigned>(request.limit), parent);
    dialog.setTextObject(&text);
    return dialog.DoModal() == IDOK;
}

BOOL CTextInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTitle(wxString::FromUTF8(m_caption));
    SetDlgItemText(IDC_NAME_PROMPT, m_prompt);
    if (auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(drawobj::orientationButton(m_font))))
        button->SetValue(true);
    if (auto* font = GetDlgItem(IDC_NAME_FONT))
        font->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editFont(); });
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_NAME_EDIT))) {
        if (m_maxLength > 0)
            edit->SetMaxLength(m_maxLength);
        edit->Bind(wxEVT_TEXT_MAXLEN, [](wxCommandEvent&) { wxBell(); });
        if (m_textObject)
            edit->ChangeValue(wxString::FromUTF8(m_textObject->getText()));
        edit->SetFocus();
    }
    return FALSE;
}

void CTextInputDlg::editFont()
{
    // Without an object there is nothing to give the font to, so the button does nothing.
    if (m_textObject)
        m_font.bEdit(this, CF_SCREENFONTS | CF_EFFECTS);
}

void CTextInputDlg::OnOK()
{
    // Horizontal is the fallback: it stands unless the up or the down button is found and checked.
    int button = drawobj::kHorizontalButton;
    for (int id : {drawobj::kUpButton, drawobj::kDownButton})
        if (auto* radio = dynamic_cast<wxRadioButton*>(GetDlgItem(id)); radio && radio->GetValue())
            button = id;
    // A returned message means the entry was refused. It is shown, the focus goes back to the
    // text, and the dialog stays open.
    if (const auto message =
            drawobj::applyTextInput(m_textObject, m_font, GetDlgItemText(IDC_NAME_EDIT), m_caption, button)) {
        AfxMessageBox(message->c_str(), MB_OK | MB_ICONEXCLAMATION);
        if (wxWindow* edit = GetDlgItem(IDC_NAME_EDIT))
            edit->SetFocus();
        return;
    }
    CDialog::OnOK();
}
