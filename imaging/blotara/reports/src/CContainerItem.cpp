// CContainerItem.cpp -- the report's cells are read when the item is made from the file, and again
// from the report's workbook file whenever the user saved it in the spreadsheet program.
#include <reports/CContainerItem.h>

#include <reports/WorkbookOpener.h>

#include <ui/Document.h>

#include <sheet/TabText.h>
#include <sheet/XlsxRead.h>

#include <system_error>
#include <utility>

IMPLEMENT_DYNAMIC(CContainerItem, CObject)

BOOL CContainerItem::CreateFromFile(const std::filesystem::path& path, std::string* error)
{
    sheet::Workbook book;
    if (!sheet::readTabFile(path, book, error))
        return FALSE;
    m_workbook = std::move(book);
    m_workbookFile.clear();
    return TRUE;
}

const sheet::Worksheet& CContainerItem::GetSheet() const
{
    static const sheet::Worksheet empty("Sheet1");
    return m_workbook.worksheetCount() == 0 ? empty : m_workbook.worksheet(0);
}

void CContainerItem::SetPosition(const CRect& rect, bool tell)
{
    if (!m_pDocument || !tell) {
        m_rect = rect;
        return;
    }
    m_pDocument->UpdateAllViews(nullptr, 1, this);
    m_rect = rect;
    m_pDocument->UpdateAllViews(nullptr, 1, this);
    m_pDocument->SetModifiedFlag();
}

BOOL CContainerItem::OpenInServer(std::string* error)
{
    if (m_workbook.worksheetCount() == 0) {
        if (error)
            *error = "the report holds no cells";
        return FALSE;
    }
    if (m_workbookFile.empty()) {
        m_workbookFile =
            reports::claimWorkbookFile(m_pDocument ? m_pDocument->GetTitle() : std::string(), error);
        if (m_workbookFile.empty())
            return FALSE;
        if (!m_workbook.saveAs(m_workbookFile, error)) {
            std::error_code ignored;
            std::filesystem::remove(m_workbookFile, ignored);
            m_workbookFile.clear();
            return FALSE;
        }
        rememberWorkbookTime();
    } else if (std::error_code ec; !std::filesystem::exists(m_workbookFile, ec)) {
        // Moved or deleted by the user: the report's cells are all there is to show.
        if (!m_workbook.saveAs(m_workbookFile, error))
            return FALSE;
        rememberWorkbookTime();
    }
    // A file that is there holds the report's cells or the edits the user saved over them: never
    // written over.
    return reports::showWorkbook(m_workbookFile, error);
}

void CContainerItem::rememberWorkbookTime()
{
    std::error_code ec;
    m_workbookTime = std::filesystem::last_write_time(m_workbookFile, ec);
}

BOOL CContainerItem::ReadBackEdits(std::string* error)
{
    if (m_workbookFile.empty())
        return FALSE;
    std::error_code ec;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(m_workbookFile, ec);
    // Gone (it is written again at the next opening) or as the report last had it.
    if (ec || time == m_workbookTime || time == m_failedTime)
        return FALSE;
    sheet::Workbook book;
    if (!sheet::readXlsxFile(m_workbookFile, book, error)) {
        m_failedTime = time;
        return FALSE;
    }
    m_workbookTime = time;
    if (m_pDocument)
        m_pDocument->UpdateAllViews(nullptr, 1, this);
    m_workbook = std::move(book);
    ++m_cellsVersion;
    if (m_pDocument) {
        m_pDocument->UpdateAllViews(nullptr, 1, this);
        m_pDocument->SetModifiedFlag();
    }
    return TRUE;
}
