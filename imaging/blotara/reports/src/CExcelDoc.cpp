// CExcelDoc.cpp -- a report document owns its one item; closing asks where the data is saved.
#include <reports/CExcelDoc.h>

#include <reports/ReportTexts.h>

#include <ui/MessageBox.h>

IMPLEMENT_DYNCREATE(CExcelDoc, CDocument)

CExcelDoc::~CExcelDoc() = default;

CContainerItem& CExcelDoc::CreateItem()
{
    if (!m_item)
        m_item = std::make_unique<CContainerItem>(this);
    return *m_item;
}

void CExcelDoc::DeleteContents()
{
    m_item.reset();
}

BOOL CExcelDoc::SaveModified()
{
    if (IsModified()) {
        const int answer = AfxMessageBox(kSaveFromSpreadsheet, MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            // The report stays open either way; the user is told when no program took the data.
            if (m_item && !m_item->OpenInServer())
                AfxMessageBox(reports::notShownMessage(m_item->GetWorkbookFile()).c_str(),
                              MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    DeleteContents();
    return TRUE;
}
