// quant/ReportOutput.h -- what printed reports need of the program: the report font from its
// preferences, and the pages of the print job that a report opens and closes.
#pragma once

#include <ui/LogFont.h>

#include <functional>

/// The printed-report font; the program sets the source from its preferences. Without one the
/// default font record.
CLogFont loadReportFont();
void setReportFontSource(std::function<CLogFont()> source);

/// The pages of a report print job. The job's first page is open when a report starts drawing.
class CReportPages {
public:
    virtual ~CReportPages() = default;
    /// Starts the next page; 0 when it cannot.
    virtual int BeginReportPage() = 0;
    virtual void EndReportPage() = 0;
};

/// Pages on the device context itself (StartPage and EndPage).
class CDCReportPages : public CReportPages {
public:
    explicit CDCReportPages(class CDC& dc) : m_dc(dc) { }
    int BeginReportPage() override;
    void EndReportPage() override;

private:
    class CDC& m_dc;
};
