// CVolumeReport.h -- the volume quantitation report of a result list, as a spreadsheet report.
#pragma once

#include <quant/VBlobList.h>

#include <ui/Types.h>

class CVolumeReport {
public:
    /// Binds the list; the caller keeps it alive while the report lives.
    explicit CVolumeReport(VBlobList* list) : m_pList(list) { }
    ~CVolumeReport() { m_pList = nullptr; }
    CVolumeReport(const CVolumeReport&) = delete;
    CVolumeReport& operator=(const CVolumeReport&) = delete;

    /// The result table (VBlobList::exportText, with the program-wide volume report options) as a
    /// new report document "Volume Report #n", n counting the report documents open with it.
    /// FALSE when the text file cannot be written (the user was told); TRUE otherwise, also when
    /// no document could be made (the user was told that too).
    BOOL Export();

private:
    VBlobList* m_pList;
};
