// VolumeReportPrint.h -- the printed volume report: its printer, and what it takes from the active
// image window.
#pragma once

#include <settings/CPreferences.h>

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>

class ImgDoc;
class VBlobList;

namespace blotara {
class DispXContainer;
}

namespace reports {

/// The active image window as the volume report prints it.
struct VolumeReportSource {
    /// The window's preferences (its volume report options); null leaves the program's options.
    CPreferences* preferences = nullptr;
    /// The image document the header describes, and its title (the print job's name).
    ImgDoc* document = nullptr;
    std::string title;
    /// Prints the image page of the report ("-- Page 1 --" below its header).
    std::function<void()> printImagePage;
    /// The same page as a printout of its own, which the report prints in its own job when that
    /// job writes a file: a second job into the file would replace the first.
    std::function<std::unique_ptr<wxPrintout>()> imagePagePrintout;
};

/// The program tells the report where its active image window is; without a source the report
/// prints the table under an empty header and no image page.
void setVolumeReportSource(std::function<VolumeReportSource()> source);

/// The volume report's printer: the printer chosen with the report print dialog, then
/// CVolumeReport::Print of `results`. False, printing nothing, when the choice was cancelled.
bool printVolumeReport(VBlobList& results);

/// The source of an image view: its document and title, and its File > Print with the plain-print
/// flag cleared for the image page.
VolumeReportSource imageViewSource(blotara::DispXContainer* view, CPreferences* preferences);

} // namespace reports
