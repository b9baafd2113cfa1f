// ObjectManagerButtons.cpp -- the button states of the Object Manager pane from its selected
// entries and the manager's permission word.
#include "quant/ObjectManagerButtons.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MGroup.h>

namespace objectorder {

// Works out which buttons are on for the selected entries, where a leading '#' marks a hidden
// object. The entries switch buttons on, a single selection then loses group, and the manager's
// flags come last, so a forbidden rename, hide, group or ungroup stays off whatever is selected.
ObjectManagerButtons objectManagerButtons(const std::vector<std::string>& selectedEntries,
                                          MDrawObjectMgr* manager)
{
    ObjectManagerButtons on;
    if (!manager)
        return on;
    const bool single = selectedEntries.size() == 1;
    for (const std::string& entry : selectedEntries) {
        if (entry.empty() || entry.front() != '#') {
            on.deleteObjects = on.rename = on.hide = true;
        } else {
            on.show = true;
            if (single)
                on.deleteObjects = on.rename = on.group = false;
        }
        if (MDrawObject* object = manager->getObjectByName(MDrawObject::nameFromKey(entry))) {
            // A lone group can be ungrouped; within a larger selection a group counts like any
            // other object and can itself be grouped.
            if (dynamic_cast<MGroup*>(object) && single)
                on.ungroup = true;
            else
                on.group = true;
        }
    }
    if (single)
        on.group = false;
    const std::uint32_t flags = manager->getFlags();
    if (flags & MDrawObjectMgr::kNoRename)
        on.rename = false;
    if (flags & MDrawObjectMgr::kNoHide)
        on.hide = false;
    if (flags & MDrawObjectMgr::kNoGroup)
        on.group = false;
    if (flags & MDrawObjectMgr::kNoUngroup)
        on.ungroup = false;
    return on;
}

// Marking twice has no further effect: A becomes #A, and #A stays #A.
std::string hiddenEntry(const std::string& entry)
{
    return !entry.empty() && entry.front() == '#' ? entry : "#" + entry;
}

} // namespace objectorder
