// RunLengthDlg.cpp -- the "Run Length" dialog.
#include <tavikui/RunLengthDlg.h>

#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <platewise/Attributes.h>
#include <platewise/PlateSettings.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <utility>

namespace {

using ui::ControlKind;

// Asks for the minutes to add to a run and accepts them only within bounds worked out from the
// elapsed time, the plate's run time and the maximum. ForRun collects these values and supplies a
// disk space check. On OK the data exchange validates the entry, then the new run time must pass
// the check before the dialog closes.
const ui::DialogTemplate kRunLength{
    CRunLengthDlg::IDD,
    "Run Length",
    170,
    56,
    {
        {ControlKind::Static, -1, "Add to the run time (min):", 8, 12, 100, 9},
        {ControlKind::Edit, CRunLengthDlg::IDC_CHANGE, "", 112, 10, 50, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 30, 34, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 90, 34, 50, 14},
    }};

} // namespace

CRunLengthDlg::CRunLengthDlg(int elapsedMinutes, int plateRunTime, int maxRunTime,
                             std::function<BOOL(int)> diskSpaceOk, wxWindow* parent)
    : CDialog(kRunLength, parent), m_nElapsedMinutes(elapsedMinutes), m_nPlateRunTime(plateRunTime),
      m_nMaxRunTime(maxRunTime), m_diskSpaceOk(std::move(diskSpaceOk))
{ }

// The caller owns the returned dialog. Its check refers to the document, which must therefore
// outlive it.
CRunLengthDlg* CRunLengthDlg::ForRun(CTavikDoc& document, wxWindow* parent)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    const CAttributes* plate = views ? views->PlateEditing().GetCurrentPlate() : nullptr;
    return new CRunLengthDlg(
        views ? views->StatusBar().GetElapsedRunMinutes() : 0, plate ? plate->nRunTime : 0,
        CPlateParamSettings::GetMaxRunTime(),
        [&document](int runTime) { return document.CheckDiskSpace(nullptr, &runTime); }, parent);
}

void CRunLengthDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_CHANGE, m_nChange);
    const CRunLengthBounds bounds = RunLengthBounds(m_nElapsedMinutes, m_nPlateRunTime, m_nMaxRunTime);
    // This has to follow DDX_Text, since it tests the value just read into m_nChange.
    DDV_MinMaxInt(dx, IDC_CHANGE, m_nChange, bounds.nMin, bounds.nMax);
}

void CRunLengthDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_nNewRunTime = RunLengthNewTime(m_nPlateRunTime, m_nChange);
    // A refusal leaves the dialog open for another entry; an empty function skips the check.
    if (m_diskSpaceOk && !m_diskSpaceOk(m_nNewRunTime))
        return;
    EndDialog(IDOK);
}
