// ReportPrintDlg.cpp -- the printer selection of a report job.
#include "display/ReportPrintDlg.h"

#include "display/SharedPrinterSetup.h"

#include <ui/PrintChoice.h>

namespace blotara {

// The program-wide set-up seeds the dialog as it is made: the toolkit's dialog keeps its print job
// in the data it starts with.
CReportPrintDlg::CReportPrintDlg() : CReportPrintDlg(GetSharedDevMode()) { }

CReportPrintDlg::CReportPrintDlg(const std::optional<wxPrintData>& setup)
    : CXPrintDlg(0, 0, nullptr, setup ? &*setup : nullptr)
{
    wxPrintDialogData& data = GetPrintDialogData();
    data.EnablePageNumbers(false);
    data.EnableSelection(false);
    // A report prints all its pages; a range would open on "0-", since no page exists yet.
    data.SetAllPages(true);
    data.SetFromPage(1);
    data.SetToPage(1);
}

CReportPrintDlg::~CReportPrintDlg() = default;

int CReportPrintDlg::SelectPrinter()
{
    if (DoModal() != IDOK)
        return IDCANCEL;
    wxPrintData chosen = GetPrintDialogData().GetPrintData();
    // A file printer's PostScript is written by the report itself.
    if (!ui::adoptPostScriptFile(chosen))
        return IDCANCEL;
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
