// display/ReportPrintDlg.h -- choosing the printer for a printed report. The choice becomes the
// program's printer set-up, which image printing uses next.
#pragma once

#include <corewx/ModalDialogs.h>

#include <wx/cmndata.h>

#include <optional>
#include <string>

namespace blotara {

class CReportPrintDlg : public CXPrintDlg {
public:
    /// A full print dialog without page numbers or a selection to print, on the program's
    /// printer set-up.
    CReportPrintDlg();
    ~CReportPrintDlg() override;

    /// Runs the dialog on the program's printer set-up. OK with a printer (or a file to print
    /// to) makes that the program's set-up and answers IDOK; OK without one counts as Cancel,
    /// since no printer could be opened for it. Anything else leaves the set-up as it was.
    int SelectPrinter();

    /// What the dialog answered with (empty until an OK selection).
    std::optional<wxPrintData> m_hDevMode;
    std::optional<std::string> m_hDevNames;
    /// The selected settings and printer name; null until an OK selection.
    const wxPrintData* m_pDevMode = nullptr;
    const std::string* m_pDevNames = nullptr;

private:
    explicit CReportPrintDlg(const std::optional<wxPrintData>& setup);
};

} // namespace blotara
