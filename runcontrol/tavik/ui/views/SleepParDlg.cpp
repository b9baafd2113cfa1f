// SleepParDlg.cpp -- the "Sleep Parameters" dialog.
#include <tavikui/SleepParDlg.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

namespace {

using ui::ControlKind;

// Lets the user edit a sleep temperature and a sleep time, which the data exchange moves between
// the edit fields and the members and holds to fixed ranges.
const ui::DialogTemplate kSleepParameters{
    CSleepParDlg::IDD,
    "Sleep Parameters",
    200,
    70,
    {
        {ControlKind::Static, -1, "Sleep &Temperature (degrees Celsius):", 8, 12, 134, 9},
        {ControlKind::Edit, CSleepParDlg::IDC_TEMPERATURE, "", 146, 10, 46, 13},
        {ControlKind::Static, -1, "Sleep T&ime (hours):", 8, 30, 134, 9},
        {ControlKind::Edit, CSleepParDlg::IDC_TIME, "", 146, 28, 46, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 44, 50, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 106, 50, 50, 14},
    }};

} // namespace

CSleepParDlg::CSleepParDlg(wxWindow* parent) : CDialog(kSleepParameters, parent) { }

// Each range check follows the transfer of its own field, because it tests the value just read.
// The limits are 25 to 44 degrees and 2 to 1000 hours.
void CSleepParDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_TEMPERATURE, m_fSleepTemperature);
    DDV_MinMaxFloat(dx, IDC_TEMPERATURE, m_fSleepTemperature, 25, 44);
    DDX_Text(dx, IDC_TIME, m_fSleepTime);
    DDV_MinMaxFloat(dx, IDC_TIME, m_fSleepTime, 2, 1000);
}
