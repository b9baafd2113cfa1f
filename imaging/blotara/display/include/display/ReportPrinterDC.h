// display/ReportPrinterDC.h -- the device context a report is printed on. The report draws its
// pages with ordinary drawing calls; they are kept and sent to the chosen printer when the report
// ends, so a cancelled report prints nothing and leaves no file.
#pragma once

#include "display/PrintAbortDlg.h"

#include <ui/PrinterRecordingDC.h>

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <string>

namespace blotara {

class CReportPrintDlg;

class CReportPrinterDC : public CPrinterRecordingDC {
public:
    /// For a dialog after an OK selection; pages are laid out in the chosen printer's pixels
    /// and paper. Without a selection the context has no printer and BeginReport fails.
    explicit CReportPrinterDC(CReportPrintDlg* printDlg);
    ~CReportPrinterDC() override;
    CReportPrinterDC(const CReportPrinterDC&) = delete;
    CReportPrinterDC& operator=(const CReportPrinterDC&) = delete;

    /// Opens the document under the first 31 characters of `docName`, shows the "Print" box and
    /// disables the main window. 1 on success, 0 on failure (the job is closed again).
    int BeginReport(const std::string& docName);
    /// Shows the page's number in the "Print" box and starts the page; the number of the page
    /// started, or -1 without a "Print" box.
    int BeginReportPage();
    void EndReportPage();
    /// Closes the document: prints its pages when nobody cancelled, else prints nothing; the main
    /// window is enabled again and the box is gone. True when the pages were printed.
    bool EndReport();
    /// "Page %d" of the next page in the "Print" box; the number shown, or -1 without a box.
    int ShowPageNumber();
    void FocusAbortDialog();
    /// Pages that go out before the report's own, in the same job: printed into one file, two
    /// jobs would leave only the second. They are drawn when the report ends.
    void PrintFirst(std::unique_ptr<wxPrintout> pages) { m_leading = std::move(pages); }

    /// The document's name as the printer got it.
    const std::string& GetDocName() const { return m_docName; }
    CPrintAbortDlg* GetAbortDialog() const { return m_pAbortDlg.get(); }

private:
    struct DestroyBox {
        void operator()(CPrintAbortDlg* box) const;
    };
    bool replay();
    /// Enables the main window again and destroys the "Print" box.
    void closeBox();

    std::string m_docName;
    std::unique_ptr<CPrintAbortDlg, DestroyBox> m_pAbortDlg;
    CReportPrintDlg* m_pPrintDlg;
    std::int32_t m_nextPage = 1;
    bool m_hasPrinter = false;
    wxPrintData m_printData;
    std::unique_ptr<wxPrintout> m_leading;
    wxWeakRef<wxWindow> m_mainWnd;
};

/// Keeps the program responsive while a report prints: handles the waiting events (the "Print"
/// box's Cancel and Escape among them) until the user cancels. Nonzero to go on, 0 to abort.
int ReportAbortProc(CDC* dc, int error);

} // namespace blotara
