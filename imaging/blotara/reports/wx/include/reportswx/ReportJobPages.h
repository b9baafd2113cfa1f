// reportswx/ReportJobPages.h -- the pages of a report print job as the quantitation's printed
// tables start and end them.
#pragma once

#include <display/ReportPrinterDC.h>

#include <quant/ReportOutput.h>

namespace blotara {

class CReportJobPages : public CReportPages {
public:
    /// `dc` must outlive this object.
    explicit CReportJobPages(CReportPrinterDC& dc) : m_dc(dc) { }
    /// The page number started; 0 when the job has no "Print" box (it is not open).
    int BeginReportPage() override;
    void EndReportPage() override;

private:
    CReportPrinterDC& m_dc;
};

} // namespace blotara
