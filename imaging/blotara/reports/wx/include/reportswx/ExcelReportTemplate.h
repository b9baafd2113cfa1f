// ExcelReportTemplate.h -- the program's spreadsheet report documents: a multiple-document template
// of CExcelDoc, CExcelFrame and CExcelView that the report writers reach as ReportDocuments.
#pragma once

#include <reports/SpreadsheetReport.h>

#include <ui/DocTemplate.h>

namespace reports {

/// Resource id of the report document template.
inline constexpr UINT kExcelTemplateId = 129;

class ExcelReportTemplate : public ReportDocuments {
public:
    /// Report frames open as tabs of `main` (or the application's top window when null).
    explicit ExcelReportTemplate(CMDIFrameWnd* main = nullptr);

    CExcelDoc* CreateNewDocument() override;
    int GetDocumentCount() const override;
    void ShowDocument(CExcelDoc* doc) override;

    CMultiDocTemplate& GetTemplate() { return m_template; }

private:
    CMDIFrameWnd* m_main;
    CMultiDocTemplate m_template;
};

} // namespace reports
