// ReportJobPages.cpp -- report pages on the print job.
#include <reportswx/ReportJobPages.h>

namespace blotara {

int CReportJobPages::BeginReportPage()
{
    const int page = m_dc.BeginReportPage();
    return page > 0 ? page : 0;
}

void CReportJobPages::EndReportPage()
{
    m_dc.EndReportPage();
}

} // namespace blotara
