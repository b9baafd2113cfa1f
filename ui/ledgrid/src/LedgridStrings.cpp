// LedgridStrings.cpp -- the texts of the records box library.
#include <ledgrid/LedgridStrings.h>

#include <ui/StringTable.h>

#include <mutex>

namespace ledgrid {

// Hands the library's message texts to the string table, keyed by their IDS_ constants. Several
// entries are pieces to build on: IDS_NAME_DIFFERS and IDS_COPY_OF keep their trailing space so
// that a name can follow directly, and %1 and %2 mark the places for inserted values.
void registerStrings()
{
    // Local to the function yet shared by every caller, so it records across the whole process
    // whether the registration has run.
    static std::once_flag once;
    // Callers that arrive at the same time wait here until the first one has finished, so the
    // texts are registered when the function returns. If the registration throws, the flag stays
    // unset and the next call tries again.
    std::call_once(once, [] {
        // A new message needs one pair of id and text in this list. Long texts are split into
        // adjacent literals which the compiler joins without a separator, so the space at the end
        // of a piece must stay.
        ui::registerStrings({
            {IDS_SPECIFY_NAME, "You must specify a name."},
            {IDS_STANDARD, "Standard"},
            {IDS_SETTING_EXISTS, "Settings with this name already exist. Do you want to overwrite?"},
            {IDS_NAME_DIFFERS, "You must specify a name that differs from "},
            {IDS_BAD_DEFAULT_ID,
             "CSettingsComboBox: The ID of the \"Set as default\" button that you passed to the "
             "constructor is not a valid ID"},
            {IDS_BAD_DELETE_ID,
             "CSettingsComboBox: The ID of the \"Delete Setting\" button that you passed to the "
             "constructor is not a valid ID"},
            {IDS_NO_DIALOG,
             "CSettingsComboBox: You didn't pass the pointer to your dialog window to this object. "
             "Call CSettingsComboBox::Attach( this ) from the OnInitDialog() member function of your "
             "dialog"},
            {IDS_NO_SUBCLASS,
             "CSettingsComboBox: Could not subclass this class to the combo box. Check the combo "
             "box ID that you passed to the constructor"},
            {IDS_NO_DELETE_ID,
             "CSettingsComboBox: You must specify a resource ID of the \"Delete Setting\" button "
             "in the constructor if you wish to call DeleteSetting() function"},
            {IDS_DELETE_SETTING, "Are you sure you want to delete this setting?"},
            {IDS_FILE_CORRUPTED, "The file:\n%1\nis corrupted"},
            {IDS_SETTINGS_NO_MEMORY, "Out of memory"},
            {IDS_NAME_HAS_EQUALS, "A setting name cannot contain \"=\"."},
            {IDS_VALUE_HAS_BAR, "A setting value cannot contain \"|\"."},
            {IDS_SAVE_NESTED, "You must save the nested change(s) first."},
            {IDS_SAVE_FIRST, "You have to save change(s) first."},
            {IDS_UNDO_CHANGES, "Are you sure you want to undo all your changes?"},
            {IDS_NAME_EXISTS, "The record with this name already exists. You must enter a different name."},
            {IDS_NAME_NO_OVERWRITE, "The record with this name already exists and does not have an overwrite "
                                    "permission. \nYou must enter a different name."},
            {IDS_NAME_OVERWRITE, "The record with this name already exists. Do you want to overwrite?"},
            {IDS_DELETE_RECORD, "Are you sure you want to delete this record?"},
            {IDS_PARENT_CATALOG, "parent catalog"},
            {IDS_RECORD_IN_USE,
             "You cannot remove this record as it is in use in the %1 by the record named '%2'."},
            {IDS_COPY_OF, "Copy of "},
            {IDS_COMMIT_NOW,
             "Some of the records have not been committed to the database.\n Do you want to commit "
             "them now?"},
            {IDS_SAVE_CHANGES, "Do you want to save your changes%1?"},
        });
    });
}

} // namespace ledgrid
