// display/PrintAbortDlg.h -- the modeless "Print" box of a report job: the page being printed, the
// printer and its output, and Cancel.
#pragma once

#include <ui/Dialog.h>

#include <string>

namespace blotara {

class CReportPrintDlg;

inline constexpr int IDD_PRINT_ABORT = 9600;
inline constexpr int IDC_PRINT_PRINTER = 601;
inline constexpr int IDC_PRINT_PORT = 602;
inline constexpr int IDC_PRINT_PAGE = 603;

class CPrintAbortDlg : public CDialog {
public:
    /// Creates the box, without a parent, and shows it.
    explicit CPrintAbortDlg(CReportPrintDlg* printDlg);
    void SetPageText(const std::string& text);

    CReportPrintDlg* m_pPrintDlg;

protected:
    /// The printer's name and where its output goes, from the program's printer set-up.
    BOOL OnInitDialog() override;
    /// The only button is "Cancel" (ID 1): it cancels like Escape.
    void OnOK() override { OnCancel(); }
    /// Marks the job cancelled; the box stays until the job closes.
    void OnCancel() override;
};

/// The user-abort flag of the report job (0 or 1) and the "Print" box of the open job, if any;
/// one job at a time.
int GetReportUserAbort();
void SetReportUserAbort(int abort);
CPrintAbortDlg* GetReportAbortWindow();
void SetReportAbortWindow(CPrintAbortDlg* box);

} // namespace blotara
