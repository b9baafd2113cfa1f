// quantwx/VolumeReportPrint.h -- the printed volume report: the printer chosen in the report
// print dialog, then the header block and the results table through the report print job.
#pragma once

#include <functional>

class MDrawObjectMgr;
class VBlobList;

/// Asks for the printer and prints `results` of the image `manager` quantifies: the image page
/// first unless the program's options ask for results only, then the "Volume Quantitation
/// Report" header and the "Analysis Results" table. False when the printer choice was cancelled.
bool printVolumeReport(VBlobList& results, MDrawObjectMgr& manager);

/// Makes printVolumeReport the volume report's printer (RunVolumeReport).
void installVolumeReportPrinter();

/// Prints the image page of the image `manager` shows, before the results; the program sets it
/// (the image view's own printing). Empty: no image page.
void setVolumeReportImagePage(std::function<void(MDrawObjectMgr& manager)> page);
