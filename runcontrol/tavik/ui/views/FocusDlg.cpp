// FocusDlg.cpp -- the "Focus" dialog.
#include <tavikui/FocusDlg.h>

#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>

#include <os/Profile.h>
#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <cstdlib>

namespace {

using ui::ControlKind;

// Asks for a focus offset and stores it, with the step, in an ini file. Both numbers are read in
// the constructor, and GetFocusPosition combines them with the instrument type. While focusing is
// under way, Stop takes the place of Cancel and is the way out without setting an offset.
const ui::DialogTemplate kFocus{CFocusDlg::IDD,
                                "Focus",
                                150,
                                62,
                                {
                                    {ControlKind::Static, -1, "Focus Offset:", 10, 12, 60, 9},
                                    {ControlKind::Edit, CFocusDlg::IDC_OFFSET, "", 74, 10, 60, 13},
                                    {ControlKind::DefaultButton, IDOK, "&Set", 10, 38, 40, 14},
                                    {ControlKind::Button, IDCANCEL, "&Cancel", 55, 38, 40, 14},
                                    {ControlKind::Button, CFocusDlg::IDC_STOP, "&Stop", 100, 38, 40, 14},
                                }};

constexpr const char* kFocusSection = "Focus";

int readFocusKey(const std::string& file, const char* key, const char* fallback)
{
    // Room for four characters and the terminator, enough for the largest offset, 3000. A longer
    // entry is cut: "12345" would be read as 1234.
    char text[5] = "";
    GetPrivateProfileString(kFocusSection, key, fallback, text, sizeof text, file.c_str());
    return std::atoi(text);
}

} // namespace

CFocusDlg::CFocusDlg(int instrumentType, wxWindow* parent, const std::string& iniFile)
    : CDialog(kFocus, parent), m_nInstrumentType(instrumentType),
      m_strIniFile(iniFile.empty() ? CTavikDoc::GetDataSystemPath() + "Preferences.ini" : iniFile)
{
    m_nFocusStep = readFocusKey(m_strIniFile, "Step", "3");
    m_nFocusOffset = readFocusKey(m_strIniFile, "Focus Offset", "0");
}

// Uses the offset from the last exchange, not text still being typed.
int CFocusDlg::GetFocusPosition() const
{
    return FocusPosition(m_nFocusStep, m_nFocusOffset, m_nInstrumentType);
}

BOOL CFocusDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // One of the two buttons shows at a time, so m_bFocusing has to be set before the dialog
    // opens.
    if (wxWindow* cancel = GetDlgItem(IDCANCEL))
        cancel->Show(!m_bFocusing);
    if (wxWindow* stop = GetDlgItem(IDC_STOP)) {
        stop->Show(m_bFocusing != 0);
        // Stop ends the focusing and closes as Cancel would.
        stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // Cleared before closing, because OnCancel does nothing while it is set.
            m_bFocusing = FALSE;
            EndDialog(IDCANCEL);
        });
    }
    return TRUE;
}

void CFocusDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_OFFSET, m_nFocusOffset);
    // Instrument type 2 accepts offsets from 1 to 3000, other types from 1 to 1000.
    DDV_MinMaxUInt(dx, IDC_OFFSET, m_nFocusOffset, 1, m_nInstrumentType == 2 ? 3000 : 1000);
}

void CFocusDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Reached only after the offset has passed its range check, so a refused entry is not written.
    WritePrivateProfileString(kFocusSection, "Step", std::to_string(m_nFocusStep).c_str(),
                              m_strIniFile.c_str());
    WritePrivateProfileString(kFocusSection, "Focus Offset", std::to_string(m_nFocusOffset).c_str(),
                              m_strIniFile.c_str());
    m_bFocusing = FALSE;
    EndDialog(IDOK);
}

void CFocusDlg::OnCancel()
{
    // Swallows a cancel, such as one from the Escape key, so that focusing ends through Stop or
    // Set.
    if (m_bFocusing)
        return;
    CDialog::OnCancel();
}
