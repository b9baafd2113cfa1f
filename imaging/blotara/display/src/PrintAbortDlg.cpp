// PrintAbortDlg.cpp -- the "Print" box of a report job.
#include "display/PrintAbortDlg.h"

#include "display/SharedPrinterSetup.h"

#include <wx/filename.h>

namespace blotara {
namespace {

using ui::ControlKind;

// Shows the progress box of a running report and holds the job's cancel state. The box stops
// nothing by itself: OnCancel only raises a flag, which the printing code has to poll through
// GetReportUserAbort. The flag and the pointer to the current box are globals of this file, so
// they serve one report at a time, and whoever runs the job must set and clear them. Printer and
// file names come from the shared set-up when the box is initialised.
const ui::DialogTemplate kPrintAbort{IDD_PRINT_ABORT,
                                     "Print",
                                     128,
                                     66,
                                     {
                                         {ControlKind::StaticRight, 100, "Printing", 4, 6, 36, 10},
                                         {ControlKind::Static, IDC_PRINT_PAGE, "", 44, 6, 80, 10},
                                         {ControlKind::StaticRight, 102, "on the", 4, 18, 36, 10},
                                         {ControlKind::Static, IDC_PRINT_PRINTER, "", 44, 18, 80, 10},
                                         {ControlKind::StaticRight, 104, "on", 4, 30, 36, 10},
                                         {ControlKind::Static, IDC_PRINT_PORT, "", 44, 30, 80, 10},
                                         {ControlKind::DefaultButton, IDOK, "Cancel", 39, 46, 50, 14},
                                     }};

int g_userAbort = 0;
CPrintAbortDlg* g_abortWindow = nullptr;

} // namespace

int GetReportUserAbort()
{
    return g_userAbort;
}

void SetReportUserAbort(int abort)
{
    g_userAbort = abort;
}

CPrintAbortDlg* GetReportAbortWindow()
{
    return g_abortWindow;
}

// Keeps the pointer without owning the box; the owner has to pass null once the box is gone.
void SetReportAbortWindow(CPrintAbortDlg* box)
{
    g_abortWindow = box;
}

CPrintAbortDlg::CPrintAbortDlg(CReportPrintDlg* printDlg)
    : CDialog(kPrintAbort, nullptr), m_pPrintDlg(printDlg)
{
    Create(nullptr);
}

BOOL CPrintAbortDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Escape presses the one button, which cancels.
    SetEscapeId(wxID_OK);
    if (auto names = GetSharedDevNames())
        SetDlgItemText(IDC_PRINT_PRINTER, *names);
    // A printer of this system has no port; output to a file goes to that file.
    if (auto mode = GetSharedDevMode(); mode && mode->GetPrintMode() == wxPRINT_MODE_FILE)
        SetDlgItemText(IDC_PRINT_PORT, wxFileName(mode->GetFilename()).GetFullName().utf8_string());
    return TRUE;
}

void CPrintAbortDlg::SetPageText(const std::string& text)
{
    SetDlgItemText(IDC_PRINT_PAGE, text);
}

// The base handler is not called, so the box stays up until its owner destroys it. A box made
// without a print dialog ignores the request.
void CPrintAbortDlg::OnCancel()
{
    if (m_pPrintDlg != nullptr)
        SetReportUserAbort(1);
}

} // namespace blotara
