// CVolumeReport.h -- the volume quantitation report of a result list, as a spreadsheet report.
#pragma once

#include <quant/VBlobList.h>

#include <ui/Types.h>

namespace blotara {
class CReportPrintDlg;
}

class CVolumeReport {
public:
    /// Binds the list; the caller keeps it alive while the report lives.
    explicit CVolumeReport(VBlobList* list) : m_pList(list) { }
    ~CVolumeReport() { m_pList = nullptr; }
    CVolumeReport(const CVolumeReport&) = delete;
    CVolumeReport& operator=(const CVolumeReport&) = delete;

    /// The printed report on the printer chosen in `printDlg` (its SelectPrinter answered OK): the
    /// active image window's volume report options become the program's, the image page first
    /// unless they say "Results Only", then the volume header and the result table. Nothing is
    /// printed when the job does not start. Built in BlotaraReportsWx (reportswx/VolumeReportPrint.h).
    void Print(blotara::CReportPrintDlg* printDlg);

    /// The result table (VBlobList::exportText, with the program-wide volume report options) as a
    /// new report document "Volume Report #n", n counting the report documents open with it.
    /// FALSE when the text file cannot be written (the user was told); TRUE otherwise, also when
    /// no document could be made (the user was told that too).
    BOOL Export();

private:
    VBlobList* m_pList;
};
