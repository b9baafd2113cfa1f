// ReportOutput.cpp -- the report font hook and pages on a device context.
#include "quant/ReportOutput.h"

#include <ui/DC.h>

namespace {
std::function<CLogFont()>& fontSource()
{
    static std::function<CLogFont()> source;
    return source;
}
} // namespace

CLogFont loadReportFont()
{
    return fontSource() ? fontSource()() : CLogFont{};
}

void setReportFontSource(std::function<CLogFont()> source)
{
    fontSource() = std::move(source);
}

int CDCReportPages::BeginReportPage()
{
    return m_dc.StartPage() > 0 ? 1 : 0;
}

void CDCReportPages::EndReportPage()
{
    m_dc.EndPage();
}
