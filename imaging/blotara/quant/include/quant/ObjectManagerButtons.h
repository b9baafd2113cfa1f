// quant/ObjectManagerButtons.h -- which commands of the Object Manager pane apply to the selected
// entries of its objects list, and the entry texts its Hide leaves.
#pragma once

#include <drawobj/MDrawObjectMgr.h>

#include <string>
#include <vector>

struct ObjectManagerButtons {
    bool deleteObjects = false;
    bool rename = false;
    bool hide = false;
    bool show = false;
    bool group = false;
    bool ungroup = false;
};

namespace objectorder {

/// The buttons for the selected entries (object keys, "#" before a hidden object's), in list
/// order: visible entries allow Delete, Rename and Hide; hidden ones Show (one hidden entry alone
/// allows nothing else); one group alone allows Ungroup, several objects Group. The manager's
/// permission word then takes away Rename, Hide, Group and Ungroup. No manager: nothing.
ObjectManagerButtons objectManagerButtons(const std::vector<std::string>& selectedEntries,
                                          MDrawObjectMgr* manager);

/// The entry's text after Hide: "#" before a visible object's key, a hidden one's unchanged.
std::string hiddenEntry(const std::string& entry);

} // namespace objectorder
