// CDeleteDlg.cpp -- the File Delete dialog.
#include <shellwx/CDeleteDlg.h>

#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>

IMPLEMENT_DYNAMIC(CDeleteDlg, CClassicFileDialog)

const ui::DialogTemplate& CDeleteDlg::Template()
{
    using K = ui::ControlKind;
    using D = CClassicFileDialog;
    static const ui::DialogTemplate tpl{
        kTemplateId,
        kTitle,
        259,
        197,
        {
            {K::GroupBox, kSource, "Source", 6, 4, 247, 184},
            {K::Static, 1090, "File &Name:", 14, 16, 110, 9},
            {K::Edit, D::kFileName, "", 14, 26, 110, 12},
            {K::ListBox, D::kFiles, "", 14, 42, 110, 84},
            {K::Static, D::kFolderPath, "", 132, 27, 113, 10},
            {K::ListBox, D::kFolders, "", 132, 42, 113, 84},
            {K::Static, 1089, "List Files of &Type:", 14, 132, 110, 9},
            {K::DropList, D::kFileTypes, "", 14, 142, 110, 14},
            {K::Static, 1091, "Dri&ves:", 132, 132, 113, 9},
            {K::DropList, D::kDrives, "", 132, 142, 113, 14},
            {K::DefaultButton, IDOK, "&Delete", 14, 164, 50, 14},
            {K::Button, kCancel, "&Cancel", 74, 164, 50, 14},
            {K::Button, D::kNetwork, "Net&work...", 132, 164, 54, 14},
            {K::Button, D::kHelp, "&Help", 191, 164, 54, 14},
        },
    };
    return tpl;
}

CDeleteDlg::CDeleteDlg(int /*open*/, const char* defaultExt, const char* fileName, long /*flags*/,
                       const char* filter, wxWindow* parent)
    : CClassicFileDialog(Template(), defaultExt, fileName, filter, parent)
{ }

BOOL CDeleteDlg::OnInitDialog()
{
    CClassicFileDialog::OnInitDialog();
    // A file can only be chosen from the list: nothing typed can name a file the list does not show.
    if (wxWindow* name = GetDlgItem(kFileName))
        name->Disable();
    // The template's Cancel button does not carry the toolkit's cancel id; it still cancels, and
    // Escape presses it.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, ui::wxIdOf(kCancel));
    SetEscapeId(ui::wxIdOf(kCancel));
    if (!IsReinitialising())
        ui::bindHelpButton(this, ui::wxIdOf(kHelp), "filedelete.html");
    return TRUE;
}
