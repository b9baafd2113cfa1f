// CExcelDoc.h -- a spreadsheet report document: one spreadsheet object, no file of its own; the
// data is saved from the spreadsheet program.
#pragma once

#include <reports/CContainerItem.h>

#include <ui/Document.h>

#include <memory>

/// The question asked before a modified report closes.
inline constexpr const char* kSaveFromSpreadsheet = "Data must be saved from Excel\n Activate Excel?";

class CExcelDoc : public CDocument {
    DECLARE_DYNCREATE(CExcelDoc)
public:
    CExcelDoc() = default;
    ~CExcelDoc() override;

    /// The document's item (made on first call); a report holds exactly one.
    CContainerItem& CreateItem();
    /// The item, or null when the document has none.
    CContainerItem* GetItem() const { return m_item.get(); }

    /// Releases the item without saving it.
    void DeleteContents() override;
    /// Before a close: a modified report asks kSaveFromSpreadsheet. Cancel keeps it (FALSE); Yes
    /// opens the data in the spreadsheet program and keeps it (FALSE); No, or an unmodified
    /// report, releases the item and lets it close (TRUE).
    virtual BOOL SaveModified();

private:
    std::unique_ptr<CContainerItem> m_item;
};
