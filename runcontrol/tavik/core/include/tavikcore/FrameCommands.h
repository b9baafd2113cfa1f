// FrameCommands.h -- the main frame's menu commands as decisions without windows: their ids, when
// each item is enabled or checked, the folder the storage commands offer and take, and the
// arguments of the template file dialogs.
#pragma once

#include <ui/Types.h>

#include <string>

namespace tavik {

/// Menu commands of the main frame beyond those it had first.
enum FrameCommand : int {
    kCmdAutomationSamples = 32800, // automation mode: "Sample File Folders..."
    kCmdDefaultInstrumentParameters = 32801, // automation mode: no effect
    kCmdAnalyzedDataStorage = 32824,
    kCmdRawDataStorage = 32825,
    kCmdCurrentMonitor = 32826,
    kCmdTooltips = 32827,
    kCmdHelpTopics = 32828,
    kCmdSelectPlateTemplate = 32830,
    kCmdSetDefaultPlateTemplate = 32831,
    kCmdClearDefaultPlateTemplate = 32832,
    kCmdSavePlateTemplate = 32833,
    kCmdSelectInstrumentTemplate = 32834,
    kCmdSaveInstrumentTemplate = 32835,
    kCmdEditMode = 32836,
    kCmdFirstApplication = 32841,
    kCmdLastApplication = 32941,
    kCmdSortByPlateId = 59162,
    kCmdSortByCreationTime = 59163,
    kCmdHelpFinder = 57667,
    kCmdContextHelp = 57669, // Shift+F1
    kCmdHelp = 57670, // F1
    kCmdDefaultHelp = 57671,
    kCmdNextWell = 32812, // to 32815: the run image view's steps
    kCmdLastWellStep = 32815,
};

/// What the items' rules look at, read from the windows when the menu is brought up to date.
struct FrameCommandState {
    int currentTab = 0;
    bool catalogModified = false; // the plate catalog box holds an unsaved change
    bool recordSelected = false; // a catalog record is selected
    bool selectedRunIdEmpty = false; // the parameter view's Run ID of that record is empty
    bool editFlag = false; // the plate set-up's shared edit flag
    bool editFlagAtFirstUpdate = false; // that flag when the Edit Mode item was first brought up to date
    bool editModeByCommand = false; // the edit mode came from the Edit Mode command
    bool allowGlobalEditOverride = true;
    bool allowPlateEditOverride = true;
    bool cursorOnLastNewPlate = false;
    bool taskRunning = false; // the task list's running index is not -1
    bool injectionRunning = false; // the running task is the injection task
    bool genotypingOrSnp = false; // the current application
    bool canStepCapillaries = false; // run image view there, tab 2, brick selection allowed
    bool toolTips = true;
    int sortType = -1; // the catalog box's: 1 by plate ID, 0 by creation time
    int currentApplication = -1;
};

/// Whether item `command` is enabled; commands without a rule of their own are.
bool IsFrameCommandEnabled(int command, const FrameCommandState& state);
/// Whether item `command` shows a check mark.
bool IsFrameCommandChecked(int command, const FrameCommandState& state);

/// The storage folder as the folder browser is offered it: a bare drive ("c:") gets its root.
std::string StorageFolderForBrowser(const std::string& folder);
/// The folder the browser returned as it is stored: without a trailing separator.
std::string StorageFolderFromBrowser(const std::string& folder);

/// The arguments of a template file dialog.
struct TemplateDialogSpec {
    BOOL open = TRUE;
    std::string title;
    std::string defaultExtension; // empty: none
    std::string fileName; // "*" and the extension
    std::string filter; // "Template file (*.ext)|*.ext||"
};
/// `extension` is ".tpl" or ".icp"; `withDefaultExtension` FALSE for Set Default.
TemplateDialogSpec MakeTemplateDialog(BOOL open, const char* title, const std::string& extension,
                                      BOOL withDefaultExtension);
/// Where Set Default starts: the folder of the current default when it names one, else the
/// templates folder.
std::string DefaultTemplateStartFolder(const std::string& currentDefault, const std::string& templatesFolder);

inline constexpr const char* kPlateTemplateExtension = ".tpl"; // string 59154
inline constexpr const char* kInstrumentTemplateExtension = ".icp"; // string 59155
inline constexpr const char* kAccessDenied =
    "Access denied. Check your access rights with your system administrator";
inline constexpr const char* kHelpFileName = "tavik.htb";

/// Stores the analysed data folder as "AnalyzedDataPath" of the base-calling key; FALSE when the
/// key cannot be opened or the value not written (the old value stays).
BOOL StoreAnalyzedDataPath(const std::string& folder);

} // namespace tavik
