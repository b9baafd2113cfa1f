// CContainerItem.h -- the spreadsheet object a report document holds: the report's cells and where
// the view places them.
#pragma once

#include <sheet/Workbook.h>

#include <ui/Object.h>
#include <ui/Types.h>

#include <filesystem>
#include <string>

class CDocument;

class CContainerItem : public CObject {
    DECLARE_DYNAMIC(CContainerItem)
public:
    explicit CContainerItem(CDocument* doc) : m_pDocument(doc) { }

    /// Reads the report's tab-separated text file into the item's workbook; FALSE, with the
    /// reason in *error, when it cannot be read or holds more than a sheet.
    BOOL CreateFromFile(const std::filesystem::path& path, std::string* error = nullptr);

    const sheet::Workbook& GetWorkbook() const { return m_workbook; }
    /// The first sheet's cells (a report has exactly one); an empty sheet before the item is made.
    const sheet::Worksheet& GetSheet() const;
    CDocument* GetDocument() const { return m_pDocument; }

    const CRect& GetPosition() const { return m_rect; }
    /// Moves the item. With `tell`, the document's views are told (hint 1 with the item) before and
    /// after, and the document is marked modified; a view placing the item it shows does not tell.
    void SetPosition(const CRect& rect, bool tell = true);

    /// Opens the cells in the spreadsheet program's own window. The report has a workbook file of
    /// its own (claimWorkbookFile), written the first time and again only when it has gone: what
    /// the user saved there in the spreadsheet program is what opens next time. FALSE, with the
    /// reason in *error, when the file cannot be written or no program takes it.
    BOOL OpenInServer(std::string* error = nullptr);
    /// The report's workbook file; empty until it was first opened in the spreadsheet program.
    const std::filesystem::path& GetWorkbookFile() const { return m_workbookFile; }

    /// The object's change: when the workbook file was saved since the report last wrote or read
    /// it, its first sheet becomes the report's cells; the views are told (hint 1 with the item)
    /// and the document is marked modified. TRUE when the cells came back. A file that cannot be
    /// read (one the spreadsheet program is still writing) leaves the cells as they are, with the
    /// reason in *error, and is tried again once it changes.
    BOOL ReadBackEdits(std::string* error = nullptr);
    /// Counts the times the cells were replaced, so that a view knows when to show them anew.
    unsigned GetCellsVersion() const { return m_cellsVersion; }

private:
    void rememberWorkbookTime();

    CDocument* m_pDocument;
    sheet::Workbook m_workbook;
    std::filesystem::path m_workbookFile;
    /// When the workbook file was last written or read back by the report, and when a read of it
    /// last failed.
    std::filesystem::file_time_type m_workbookTime{};
    std::filesystem::file_time_type m_failedTime{};
    unsigned m_cellsVersion = 0;
    CRect m_rect{10, 10, 500, 1000};
};
