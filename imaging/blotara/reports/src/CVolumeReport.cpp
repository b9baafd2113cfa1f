// CVolumeReport.cpp -- the volume report's temporary files start with "~VR".
#include <reports/CVolumeReport.h>

#include <reports/SpreadsheetReport.h>

#include <os/Numbers.h>

BOOL CVolumeReport::Export()
{
    const reports::SheetReport result = reports::makeSpreadsheetReport(
        "~VR", [this](std::FILE* file) { m_pList->exportText(file); },
        [](int count) { return os::format("Volume Report #%i", count); });
    return result != reports::SheetReport::NoFile;
}
