// ReportPrintDlg.cpp -- the printer selection of a report job.
#include "display/ReportPrintDlg.h"

#include "display/SharedPrinterSetup.h"

namespace blotara {

CReportPrintDlg::CReportPrintDlg() : CXPrintDlg(0)
{
    wxPrintDialogData& data = GetPrintDialogData();
    data.EnablePageNumbers(false);
    data.EnableSelection(false);
}

CReportPrintDlg::~CReportPrintDlg() = default;

int CReportPrintDlg::SelectPrinter()
{
    wxPrintDialogData& data = GetPrintDialogData();
    if (auto shared = GetSharedDevMode())
        data.SetPrintData(*shared);
    if (DoModal() != IDOK)
        return IDCANCEL;
    const wxPrintData& chosen = GetPrintDialogData().GetPrintData();
    const bool toFile = chosen.GetPrintMode() == wxPRINT_MODE_FILE && !chosen.GetFilename().empty();
    if (!chosen.IsOk() || (chosen.GetPrinterName().empty() && !toFile))
        return IDCANCEL;
    m_hDevMode = chosen;
    m_hDevNames = chosen.GetPrinterName().utf8_string();
    SetSharedPrinterSetup(&*m_hDevMode, &*m_hDevNames);
    // The program-wide set-up as it now stands is what the job prints with.
    m_hDevMode = GetSharedDevMode();
    m_hDevNames = GetSharedDevNames();
    m_pDevMode = &*m_hDevMode;
    m_pDevNames = &*m_hDevNames;
    return IDOK;
}

} // namespace blotara
