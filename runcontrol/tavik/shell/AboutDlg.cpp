// AboutDlg.cpp -- the About box.
#include <tavikshell/AboutDlg.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikui/ShellStrings.h>
#include <tavikcore/TavikDoc.h>

#include <ui/DialogTemplate.h>

#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

namespace {

using ui::ControlKind;

// Lays out the box with its name and build texts empty and two placeholders, all completed by
// OnInitDialog. That method sets the texts, swaps the placeholders for a bitmap and a read-only
// text control at the same place, and gathers the version lines from the document and the current
// application.
const ui::DialogTemplate kAboutTemplate{
    CAboutDlg::IDD,
    "",
    235,
    106,
    {
        {ControlKind::Placeholder, CAboutDlg::IDC_ICON, "", 10, 10, 20, 20},
        {ControlKind::Static, CAboutDlg::IDC_NAME, "", 40, 10, 140, 9},
        {ControlKind::Static, CAboutDlg::IDC_BUILD, "", 40, 22, 140, 9},
        {ControlKind::DefaultButton, IDOK, "OK", 185, 10, 43, 14},
        {ControlKind::Placeholder, CAboutDlg::IDC_VERSIONS, "", 10, 40, 218, 58},
    }};

} // namespace

// The document may be null; OnInitDialog then shows no version lines.
CAboutDlg::CAboutDlg(const CTavikDoc* document, wxWindow* parent)
    : CDialog(kAboutTemplate, parent), m_pDoc(document)
{ }

std::string CAboutDlg::ConfigurationVersions(const std::string& baseCalling, const std::string& instructions)
{
    // With one text missing, the sum is the other alone, without a stray line break; with both
    // missing it is empty, which OnInitDialog uses to hide the field.
    if (baseCalling.empty() || instructions.empty())
        return baseCalling + instructions;
    return baseCalling + "\r\n" + instructions;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::string name = tavik::kStr57344;
    SetTitle(wxString::FromUTF8("About " + name));
    SetDlgItemText(IDC_NAME, "Corvex " + name + " " + tavik::kProgramVersion);
    SetDlgItemText(IDC_BUILD, std::string("(Build ") + tavik::kProgramBuild + ")");
    ui::replacePlaceholder(GetDlgItem(IDC_ICON), [this](const wxPoint& pos, const wxSize& size) {
        return new wxStaticBitmap(
            this, IDC_ICON, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, size), pos, size);
    });

    std::string instructions;
    const CMacrosAndApps* tables = m_pDoc ? m_pDoc->GetTables() : nullptr;
    const int current = CMacrosAndApps::GetCurrentApplication();
    // The current application is a static index kept apart from this document's tables, so it is
    // checked against their count before the lookup; out of range leaves the instructions version
    // empty.
    if (tables && current >= 0 && current < tables->GetApplicationCount())
        instructions = tables->GetApplication(current)->m_csVersionInformation;
    const std::string versions =
        ConfigurationVersions(m_pDoc ? m_pDoc->m_csBaseCallingVersion : std::string(), instructions);
    wxWindow* edit =
        ui::replacePlaceholder(GetDlgItem(IDC_VERSIONS), [&](const wxPoint& pos, const wxSize& size) {
            // The lines as the toolkit breaks them: a CR LF pair would show as two breaks.
            wxString text = wxString::FromUTF8(versions);
            text.Replace("\r\n", "\n");
            return new wxTextCtrl(this, IDC_VERSIONS, text, pos, size, wxTE_MULTILINE | wxTE_READONLY);
        });
    // Without any version text the field is hidden, so no blank frame shows.
    if (edit && versions.empty())
        edit->Hide();
    return TRUE;
}
