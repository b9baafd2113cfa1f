// FrameCommands.cpp -- the main frame's menu rules and the small conversions its commands make.
#include <tavikcore/FrameCommands.h>

#include <os/Registry.h>
#include <os/Regstore.h>

#include <cctype>
#include <cstdio>

namespace tavik {

// Answers, from a snapshot of the frame's state, whether a menu command is enabled or checked, and
// makes the small text conversions those commands need. The two menu functions handle the range of
// application commands before their switch and differ on unlisted commands: enabled, but not
// checked. The folder and dialog helpers work on strings alone, while StoreAnalyzedDataPath writes
// to the registry store.
bool IsFrameCommandEnabled(int command, const FrameCommandState& s)
{
    const bool plates = s.currentTab == 0;
    if (command >= kCmdFirstApplication && command <= kCmdLastApplication)
        return !s.catalogModified && !s.taskRunning;
    if (command >= kCmdNextWell && command <= kCmdLastWellStep)
        return s.canStepCapillaries;
    switch (command) {
    case kCmdTooltips:
    case kCmdSortByPlateId:
    case kCmdSortByCreationTime:
        return plates;
    case kCmdRawDataStorage:
        return !s.injectionRunning;
    case kCmdAnalyzedDataStorage:
        return !s.genotypingOrSnp && !s.injectionRunning;
    // A plate already run can't take another template unless the catalog has unsaved changes: the
    // record must be selected with an empty run ID.
    case kCmdSelectPlateTemplate:
        return s.editFlag && plates && (s.catalogModified || (s.recordSelected && s.selectedRunIdEmpty));
    case kCmdSetDefaultPlateTemplate:
    case kCmdClearDefaultPlateTemplate:
        return plates && s.editFlag;
    case kCmdSavePlateTemplate:
        return s.editFlag && plates && (s.catalogModified || s.recordSelected);
    case kCmdSelectInstrumentTemplate:
        return s.editFlag && s.currentTab == 1 && !s.taskRunning;
    case kCmdSaveInstrumentTemplate:
        return s.currentTab == 1 && s.editFlag;
    // Unsaved changes block the switch outright. Otherwise the global override is enough alone;
    // the plate override also needs the first tab, the cursor on the last new plate, and edit mode
    // off at the first update.
    case kCmdEditMode:
        return !s.catalogModified &&
               (s.allowGlobalEditOverride ||
                (!s.editFlagAtFirstUpdate && s.allowPlateEditOverride && plates && s.cursorOnLastNewPlate));
    default:
        return true;
    }
}

bool IsFrameCommandChecked(int command, const FrameCommandState& s)
{
    // The command's offset from the first application command is the application's index, so the
    // command numbers must follow the application order.
    if (command >= kCmdFirstApplication && command <= kCmdLastApplication)
        return command - kCmdFirstApplication == s.currentApplication;
    switch (command) {
    case kCmdTooltips:
        return s.toolTips;
    case kCmdSortByPlateId:
        return s.sortType == 1;
    case kCmdSortByCreationTime:
        return s.sortType == 0;
    case kCmdEditMode:
        // An edit mode the command started is the plate set-up's: elsewhere the item shows none.
        return s.editFlag && !(s.editModeByCommand && s.currentTab != 0);
    default:
        return false;
    }
}

std::string StorageFolderForBrowser(const std::string& folder)
{
    // A bare drive such as "D:" means the current folder on that drive, so it becomes "D:\" for
    // the browser. StorageFolderFromBrowser turns it back into "D:".
    if (folder.size() == 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':')
        return folder + "\\";
    return folder;
}

std::string StorageFolderFromBrowser(const std::string& folder)
{
    std::string stored = folder;
    // One separator goes, as a chosen "D:\Data\" is stored "D:\Data"; the root "/" stays itself.
    if (stored.size() > 1 && (stored.back() == '\\' || stored.back() == '/'))
        stored.pop_back();
    return stored;
}

TemplateDialogSpec MakeTemplateDialog(BOOL open, const char* title, const std::string& extension,
                                      BOOL withDefaultExtension)
{
    TemplateDialogSpec spec;
    spec.open = open;
    spec.title = title ? title : "";
    if (withDefaultExtension)
        spec.defaultExtension = extension;
    spec.fileName = "*" + extension;
    char description[64];
    // A long extension is cut in the description to fit the buffer, but the pattern after the bar
    // is added whole. ".abc" gives "Template file (*.abc)|*.abc||".
    std::snprintf(description, sizeof description, "Template file (*%s)", extension.c_str());
    spec.filter = std::string(description) + "|*" + extension + "||";
    return spec;
}

std::string DefaultTemplateStartFolder(const std::string& currentDefault, const std::string& templatesFolder)
{
    // The separator is tried before the drive: "D:\T\x.abc" gives "D:\T\", "D:x.abc" gives "D:",
    // and a plain name falls back to the templates folder.
    const std::size_t slash = currentDefault.find_last_of("\\/");
    const bool drive = currentDefault.size() >= 2 && currentDefault[1] == ':';
    if (slash != std::string::npos)
        return currentDefault.substr(0, slash + 1);
    if (drive)
        return currentDefault.substr(0, 2);
    return templatesFolder;
}

BOOL StoreAnalyzedDataPath(const std::string& folder)
{
    static constexpr const char* kSubkey = "Corvex\\Base Calling";
    // If the key can't be set up, the path isn't written.
    if (!_SetRegKey(kSubkey))
        return FALSE;
    return os::Registry::setString(std::string(kRegstoreRoot) + "\\" + kSubkey, "AnalyzedDataPath", folder)
               ? TRUE
               : FALSE;
}

} // namespace tavik
