// TageditStrings.cpp -- the texts behind Tagedit's string identifiers.
#include <tagedit/TageditStrings.h>

#include <ui/StringTable.h>

namespace tagedit {

void RegisterTageditStrings()
{
    static const bool registered = [] {
        ui::registerStrings({
            {IDS_APPLY_TO_FOLDER, "All files in this folder will be modified.  Is this OK ?"},
            {IDS_FOLDER_READ_ONLY, "Some files in this folder were read-only and were not modified."},
        });
        return true;
    }();
    (void)registered;
}

} // namespace tagedit
