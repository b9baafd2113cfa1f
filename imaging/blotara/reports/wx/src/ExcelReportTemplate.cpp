// ExcelReportTemplate.cpp -- report documents settle (waiting events handled) before their item is
// made, and get a frame only when the item was made.
#include <reportswx/ExcelReportTemplate.h>

#include <reportswx/CExcelFrame.h>
#include <reportswx/CExcelView.h>

#include <wx/app.h>

namespace reports {

ExcelReportTemplate::ExcelReportTemplate(CMDIFrameWnd* main)
    : m_main(main), m_template(kExcelTemplateId, RUNTIME_CLASS(CExcelDoc), RUNTIME_CLASS(CExcelFrame),
                               RUNTIME_CLASS(CExcelView))
{ }

CExcelDoc* ExcelReportTemplate::CreateNewDocument()
{
    auto* doc = dynamic_cast<CExcelDoc*>(m_template.CreateNewDocument());
    if (doc && wxTheApp)
        wxTheApp->ProcessPendingEvents();
    return doc;
}

int ExcelReportTemplate::GetDocumentCount() const
{
    return static_cast<int>(m_template.GetDocuments().size());
}

void ExcelReportTemplate::ShowDocument(CExcelDoc* doc)
{
    CMDIChildWnd* frame = m_template.CreateNewFrame(doc, nullptr, m_main);
    if (!frame)
        return;
    frame->SetTitle(doc->GetTitle());
    m_template.InitialUpdateFrame(frame, doc, TRUE);
}

} // namespace reports
