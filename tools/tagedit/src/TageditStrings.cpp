// TageditStrings.cpp -- the texts behind Tagedit's string identifiers.
#include <tagedit/TageditStrings.h>

#include <ui/StringTable.h>

namespace tagedit {

// Registers the texts under their identifiers once per process: the initializer of the static
// local runs on the first call, and later calls find it done, so callers need not keep track.
void RegisterTageditStrings()
{
    // The variable exists only for its initializer; its value carries no information.
    static const bool registered = [] {
        ui::registerStrings({
            {IDS_APPLY_TO_FOLDER, "All files in this folder will be modified.  Is this OK ?"},
            {IDS_FOLDER_READ_ONLY, "Some files in this folder were read-only and were not modified."},
            {IDS_FOLDER_NOT_APPLIED,
             "Changes to all samples in folder have not been applied.\nDo you  want to "
             "save changes to all samples in folder ?"},
            {IDS_FIELD_WILL_BE_DELETED, "This field will be deleted.  Is this OK ?"},
            {IDS_PANE_NORMAL, "Normal"},
            {IDS_PANE_FOLDER, "Edit All Samples in Folder"},
        });
        return true;
    }();
    (void)registered;
}

} // namespace tagedit
