// VolumeReport.cpp -- gathering the results of named objects for the volume report and handing
// them to the program's printer and display.
#include "quant/VolumeReport.h"

#include "quant/QuantPreferences.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MGroup.h>
#include <drawobj/QntSemantics.h>
#include <imag/ZQStatus.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <utility>

namespace {

enum : int {
    kRect = 1002,
    kPointSet = 1003,
    kPolygon = 1005,
    kEllipse = 1006,
    kFreehand = 1007,
    kGrid = 1008,
    kGroup = 1010,
    kRegion = 1012,
};

VolumeReportPrinter& printer()
{
    static VolumeReportPrinter hook;
    return hook;
}

VolumeReportDisplay& display()
{
    static VolumeReportDisplay hook;
    return hook;
}

QntSemantics* stateOf(MDrawObject& object)
{
    return dynamic_cast<QntSemantics*>(object.getOwner());
}

/// The object's result with the figures the report's columns need (a state measures no more).
Notifier* reportData(MDrawObject& object, const CVolumeReportOptions& options)
{
    if (QntSemantics* state = stateOf(object))
        return state->getData(options.measures());
    return object.getData();
}

/// The object's result list after the default background; a grid made under another grid-column
/// switch than `options` holds is quantified again first.
QntBlobList* listResult(MDrawObject& object, const CVolumeReportOptions& options)
{
    auto* list = dynamic_cast<QntBlobList*>(reportData(object, options));
    if (list && object.getType() == kGrid &&
        list->options.get(CVolumeReportOptions::GridColumn) != options.get(CVolumeReportOptions::GridColumn))
        if (QntSemantics* state = stateOf(object)) {
            state->releaseResult();
            list = dynamic_cast<QntBlobList*>(reportData(object, options));
        }
    return list;
}

} // namespace

int isReportable(const MDrawObject* object)
{
    if (!object)
        return 0;
    switch (object->getType()) {
    case kGroup: {
        const auto* group = dynamic_cast<const MGroup*>(object);
        int count = 0;
        if (group)
            for (const auto& member : group->members())
                count += isReportable(member.get());
        return count;
    }
    case kRect:
    case kPointSet:
    case kPolygon:
    case kEllipse:
    case kFreehand:
    case kGrid:
    case kRegion:
        return 1;
    default:
        return 0;
    }
}

int userDefaultBgMethod()
{
    return quantPreferences().LoadUserBgCorrectionType();
}

void applyDefaultBackground(MDrawObject& object)
{
    QntSemantics* state = stateOf(object);
    if (!state || state->hasExplicitBackground())
        return;
    CBgCorrectionSettings settings(state->settings());
    settings.method = userDefaultBgMethod();
    state->setBackground(settings, object.getType());
}

VolumeReportResults collectVolumeResults(MDrawObjectMgr& manager, const std::vector<std::string>& names,
                                         const CVolumeReportOptions& options)
{
    VolumeReportResults out;
    ZQStatus status(static_cast<int>(names.size()) - 1, "Quantitation...", 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool skipped = false;
        if (MDrawObject* object = manager.getObjectByName(names[i])) {
            applyDefaultBackground(*object);
            bool found = false;
            if (object->getType() == kGrid || object->getType() == kGroup) {
                // A grid whose first cell could not be measured leaves an empty list: nothing of
                // it reaches the report, so it is named like an object without a result.
                if (QntBlobList* list = listResult(*object, options)) {
                    for (std::size_t k = 0; k < list->size(); ++k)
                        out.results->add(list->itemAt(k));
                    found = list->size() > 0;
                }
            } else if (auto* blob = dynamic_cast<VBlob*>(reportData(*object, options))) {
                blob->comment = object->getText();
                out.results->add(blob);
                found = true;
            }
            if (!found) {
                out.skipped.push_back(MDrawObject::makeObjectKey(object));
                skipped = true;
            }
        }
        if (status.bReport(static_cast<int>(i))) {
            // Escape during the object's own quantitation left it without a result: that is the
            // user's stop, not an object to name.
            if (skipped)
                out.skipped.pop_back();
            out.aborted = true;
            break;
        }
    }
    return out;
}

std::string skippedObjectsMessage(const std::vector<std::string>& keys)
{
    std::string text = keys.size() == 1 ? "This object has no result and is left out of the report:"
                                        : "These objects have no result and are left out of the report:";
    for (const std::string& key : keys)
        text += "\n" + key;
    return text;
}

void setVolumeReportPrinter(VolumeReportPrinter hook)
{
    printer() = std::move(hook);
}

void setVolumeReportDisplay(VolumeReportDisplay hook)
{
    display() = std::move(hook);
}

int RunVolumeReport(MDrawObjectMgr* manager, const std::vector<std::string>& names, int show, int print)
{
    ui::CWaitCursor wait;
    if (!manager)
        return 0;
    CVolumeReportOptions options;
    options.assign(GetVolumeReportOptions());
    VolumeReportResults collected = collectVolumeResults(*manager, names, options);
    if (!collected.skipped.empty())
        AfxMessageBox(skippedObjectsMessage(collected.skipped).c_str(), MB_OK | MB_ICONINFORMATION);
    if (collected.results->size() == 0)
        return 0;
    if (print && printer() && !printer()(*collected.results, *manager))
        return 0;
    if (show && display())
        display()(*collected.results);
    return 1;
}
