// quant/VolumeReport.h -- the volume report of named objects: which objects can be reported, their
// results gathered into one list, and the hand-over to the printer and the display the program set.
#pragma once

#include "quant/CVolumeReportOptions.h"
#include "quant/VBlobList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MDrawObject;
class MDrawObjectMgr;

/// How many reportable objects `object` holds: 1 for a rectangle, point set, polygon, ellipse,
/// freehand curve, grid or region, the sum over the members for a group, 0 for anything else
/// (lines, polylines, regular grids, text, null). Visibility plays no part.
int isReportable(const MDrawObject* object);

/// The user's default background method for objects whose state has no settings of its own: the
/// quantitation preferences' user method (`quantPreferences`, the profile's once the program
/// installed its preferences).
int userDefaultBgMethod();
/// An object whose quantitation state holds no background settings of its own takes the state's
/// settings with the user's default method (its earlier result is discarded). Nothing for an
/// object without a state or one that has its own settings.
void applyDefaultBackground(MDrawObject& object);

/// What the report of a list of names gathered.
struct VolumeReportResults {
    /// The results in the order of the names; a grid or group adds every entry of its list.
    std::unique_ptr<VBlobList> results = std::make_unique<VBlobList>();
    /// Keys of the objects that gave no result (hidden ones, shapes the engine refused), in order.
    std::vector<std::string> skipped;
    /// The user stopped the quantitation with Escape; what came before is kept.
    bool aborted = false;
};

/// Quantifies the named objects of `manager` in order (names the manager does not know are passed
/// over), measuring what the switched-on columns of `options` need (`CVolumeReportOptions::measures`;
/// a result that holds more serves), with a "Quantitation..." progress that Escape stops. Objects without their own background
/// settings take the user's default method first; a grid whose list was made under another
/// grid-column switch than `options` holds is quantified anew. Objects without a result are
/// skipped and named, not an end to the collection.
VolumeReportResults collectVolumeResults(MDrawObjectMgr& manager, const std::vector<std::string>& names,
                                         const CVolumeReportOptions& options);

/// The message that names the objects a report left out.
std::string skippedObjectsMessage(const std::vector<std::string>& keys);

/// Prints `results` of the objects of `manager`: chooses the printer first and answers false,
/// printing nothing, when the user cancels that choice.
using VolumeReportPrinter = std::function<bool(VBlobList& results, MDrawObjectMgr& manager)>;
/// Shows `results` on screen (the spreadsheet report).
using VolumeReportDisplay = std::function<void(VBlobList& results)>;
/// The program's printer and display; empty for none (a report then leaves that output out).
void setVolumeReportPrinter(VolumeReportPrinter printer);
void setVolumeReportDisplay(VolumeReportDisplay display);

/// Quantifies the named objects with a copy of the program's volume report options, names the
/// objects left out in one message, then prints (when `print`) and displays (when `display`) the
/// results. 1 when a report was made; 0 without a manager, with nothing collected, or when the
/// printer choice was cancelled (nothing is displayed then either).
int RunVolumeReport(MDrawObjectMgr* manager, const std::vector<std::string>& names, int display, int print);
