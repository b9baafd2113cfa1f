// SpreadsheetReport.cpp -- the file lives only inside makeSpreadsheetReport: it is read into the
// document's item and removed before the document is shown.
#include <reports/SpreadsheetReport.h>

#include <reports/ReportTempFile.h>

#include <ui/MessageBox.h>

#include <atomic>

namespace reports {

namespace {
std::atomic<ReportDocuments*> g_documents{nullptr};
} // namespace

void setReportDocuments(ReportDocuments* documents)
{
    g_documents = documents;
}

ReportDocuments* reportDocuments()
{
    return g_documents;
}

SheetReport makeSpreadsheetReport(std::string_view prefix, const std::function<void(std::FILE*)>& write,
                                  const std::function<std::string(int count)>& title,
                                  const NotMadeMessage& notMade)
{
    bool made = false;
    CExcelDoc* doc = nullptr;
    {
        ReportTempFile file(prefix);
        if (file.stream())
            write(file.stream());
        // A text cut short by a full disk would show a report that silently lacks rows.
        if (!file.stream() || !file.close()) {
            AfxMessageBox(kNoOutputFile, MB_OK | MB_ICONEXCLAMATION);
            return SheetReport::NoFile;
        }
        ReportDocuments* documents = reportDocuments();
        doc = documents ? documents->CreateNewDocument() : nullptr;
        if (doc) {
            doc->SetTitle(title(documents->GetDocumentCount()).c_str());
            made = doc->CreateItem().CreateFromFile(file.path());
        }
    }
    if (made) {
        doc->SetModifiedFlag(TRUE);
        reportDocuments()->ShowDocument(doc);
        return SheetReport::Made;
    }
    if (doc) {
        doc->DeleteContents();
        doc->SetModifiedFlag(FALSE);
    }
    if (notMade)
        notMade();
    else
        AfxMessageBox(kNoSpreadsheet, MB_OK | MB_ICONEXCLAMATION);
    return SheetReport::NotMade;
}

} // namespace reports
