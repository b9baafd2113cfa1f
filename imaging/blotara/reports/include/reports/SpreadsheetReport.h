// SpreadsheetReport.h -- a report's text file made into a spreadsheet report document: what the
// report writers share, and what they need of the program's report documents.
#pragma once

#include <reports/CExcelDoc.h>
#include <reports/ReportTexts.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace reports {

/// The program's spreadsheet report documents (its report document template).
class ReportDocuments {
public:
    virtual ~ReportDocuments() = default;
    /// A new report document, kept by the program, without a frame yet, after the window
    /// messages already waiting were handled; null when none can be made.
    virtual CExcelDoc* CreateNewDocument() = 0;
    /// The report documents open now.
    virtual int GetDocumentCount() const = 0;
    /// Shows `doc` in a new frame and runs its views' initial update.
    virtual void ShowDocument(CExcelDoc* doc) = 0;
};

/// The program installs its report documents once; null (the default) makes no document.
void setReportDocuments(ReportDocuments* documents);
ReportDocuments* reportDocuments();

/// How a spreadsheet report ended.
enum class SheetReport {
    NoFile, ///< the text file could not be written: kNoOutputFile was shown, nothing else made
    NotMade, ///< the document could not be made: kNoSpreadsheet was shown
    Made, ///< a new report document is shown, marked modified
};

/// How a report writer tells the user that no spreadsheet document was made (the area reports show
/// the box over their pane with the program's caption).
using NotMadeMessage = std::function<void()>;

/// Writes the report text (`write`) into a temporary file named `prefix` ("~GR", "~VR") with the
/// extension "XLS", makes a new report document titled `title` (given the number of report
/// documents open with the new one) and its item from the file, and removes the file whatever
/// happens. A document whose item could not be made is emptied, left unmodified and gets no frame.
SheetReport makeSpreadsheetReport(std::string_view prefix, const std::function<void(std::FILE*)>& write,
                                  const std::function<std::string(int count)>& title,
                                  const NotMadeMessage& notMade = {});

} // namespace reports
