// FrameCommandsTest.cpp -- the main frame's menu rules and the folder and template arguments of
// its commands, without windows.
#include <tavikcore/FrameCommands.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace tavik;

namespace {

// Supplies the common starting state, the plate page with editing on, for checks of the frame's
// command rules that need no window. The menu tests change a few fields of this state and ask
// whether a command is enabled or checked. The later tests pass plain strings to the folder and
// template helpers, and one writes to the registry and reads the value back.
FrameCommandState plateTab()
{
    FrameCommandState s;
    s.currentTab = 0;
    s.editFlag = true;
    return s;
}

} // namespace

TEST(FrameCommands, ItemsAreEnabledAsTheirRulesSay)
{
    // Rows for one command differ by as little as possible, so each shows what a single flag does.
    // Raw data storage, for example, stays enabled with taskRunning but not with injectionRunning,
    // and selecting a plate template needs edit mode plus either a record with an empty run ID or
    // an unsaved plate.
    struct Case {
        const char* what;
        int command;
        // Edits the plateTab() state in place; an empty lambda tests that state as it is.
        std::function<void(FrameCommandState&)> change;
        bool enabled;
    } cases[] = {
        {"tooltips on the plate page", kCmdTooltips, [](auto&) {}, true},
        {"tooltips elsewhere", kCmdTooltips, [](auto& s) { s.currentTab = 2; }, false},
        {"sort elsewhere", kCmdSortByCreationTime, [](auto& s) { s.currentTab = 1; }, false},
        {"raw data while another task runs", kCmdRawDataStorage, [](auto& s) { s.taskRunning = true; }, true},
        {"raw data while injecting", kCmdRawDataStorage, [](auto& s) { s.injectionRunning = true; }, false},
        {"analysed data for genotyping", kCmdAnalyzedDataStorage, [](auto& s) { s.genotypingOrSnp = true; },
         false},
        {"analysed data while injecting", kCmdAnalyzedDataStorage, [](auto& s) { s.injectionRunning = true; },
         false},
        {"select template: nothing selected", kCmdSelectPlateTemplate, [](auto&) {}, false},
        {"select template: a record without run ID", kCmdSelectPlateTemplate,
         [](auto& s) { s.recordSelected = s.selectedRunIdEmpty = true; }, true},
        {"select template: a record with a run ID", kCmdSelectPlateTemplate,
         [](auto& s) { s.recordSelected = true; }, false},
        {"select template: an unsaved plate", kCmdSelectPlateTemplate,
         [](auto& s) { s.catalogModified = true; }, true},
        {"select template: edit mode off", kCmdSelectPlateTemplate,
         [](auto& s) { s.catalogModified = true, s.editFlag = false; }, false},
        {"save template: a record with a run ID", kCmdSavePlateTemplate,
         [](auto& s) { s.recordSelected = true; }, true},
        {"set default", kCmdSetDefaultPlateTemplate, [](auto&) {}, true},
        {"clear default on tab 1", kCmdClearDefaultPlateTemplate, [](auto& s) { s.currentTab = 1; }, false},
        {"instrument template on tab 1", kCmdSelectInstrumentTemplate, [](auto& s) { s.currentTab = 1; },
         true},
        {"instrument template while a task runs", kCmdSelectInstrumentTemplate,
         [](auto& s) { s.currentTab = 1, s.taskRunning = true; }, false},
        {"save instrument template while a task runs", kCmdSaveInstrumentTemplate,
         [](auto& s) { s.currentTab = 1, s.taskRunning = true; }, true},
        {"save instrument template on tab 0", kCmdSaveInstrumentTemplate, [](auto&) {}, false},
        {"edit mode with global override", kCmdEditMode, [](auto& s) { s.currentTab = 2; }, true},
        {"edit mode over an unsaved plate", kCmdEditMode, [](auto& s) { s.catalogModified = true; }, false},
        // Without the global override only a new plate at the end of the catalog may be edited.
        {"edit mode: new last plate", kCmdEditMode,
         [](auto& s) { s.allowGlobalEditOverride = false, s.cursorOnLastNewPlate = true; }, true},
        {"edit mode: an older plate", kCmdEditMode, [](auto& s) { s.allowGlobalEditOverride = false; },
         false},
        {"edit mode: plate override off", kCmdEditMode,
         [](auto& s) {
             // The new last plate was enough in the row where only the global override was off;
             // with the plate override off as well, it no longer is.
             s.allowGlobalEditOverride = s.allowPlateEditOverride = false;
             s.cursorOnLastNewPlate = true;
         },
         false},
        {"edit mode: flag on at first", kCmdEditMode,
         [](auto& s) {
             // The comma separates two assignments: the global override becomes false, the other
             // two flags true. Only editFlagAtFirstUpdate differs from the enabled row for a new
             // last plate, so it alone turns the result.
             s.allowGlobalEditOverride = false, s.cursorOnLastNewPlate = s.editFlagAtFirstUpdate = true;
         },
         false},
        {"edit mode: new last plate, tab 1", kCmdEditMode,
         [](auto& s) { s.allowGlobalEditOverride = false, s.cursorOnLastNewPlate = true, s.currentTab = 1; },
         false},
        {"well stepping", kCmdNextWell + 3, [](auto& s) { s.canStepCapillaries = true; }, true},
        {"well stepping without the bricks", kCmdNextWell, [](auto&) {}, false},
        {"application switch", kCmdFirstApplication + 1, [](auto&) {}, true},
        {"application switch while a task runs", kCmdFirstApplication, [](auto& s) { s.taskRunning = true; },
         false},
        {"application switch over an unsaved plate", kCmdLastApplication,
         [](auto& s) { s.catalogModified = true; }, false},
        {"sample folders", kCmdAutomationSamples, [](auto& s) { s.currentTab = 2; }, true},
        {"current monitor", kCmdCurrentMonitor, [](auto& s) { s.taskRunning = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so no change carries over into the next.
        FrameCommandState s = plateTab();
        c.change(s);
        EXPECT_EQ(IsFrameCommandEnabled(c.command, s), c.enabled);
    }
}

TEST(FrameCommands, CheckMarksFollowTheState)
{
    FrameCommandState s = plateTab();
    s.sortType = 1;
    // Application commands have consecutive numbers, so application 2 is checked at
    // kCmdFirstApplication + 2 and the first one is not.
    s.currentApplication = 2;
    EXPECT_TRUE(IsFrameCommandChecked(kCmdSortByPlateId, s));
    EXPECT_FALSE(IsFrameCommandChecked(kCmdSortByCreationTime, s));
    s.sortType = 0;
    EXPECT_TRUE(IsFrameCommandChecked(kCmdSortByCreationTime, s));
    s.sortType = -1; // sorted descending: neither
    // One expectation over both commands: it fails if either shows a mark.
    EXPECT_FALSE(IsFrameCommandChecked(kCmdSortByPlateId, s) ||
                 IsFrameCommandChecked(kCmdSortByCreationTime, s));
    EXPECT_TRUE(IsFrameCommandChecked(kCmdFirstApplication + 2, s));
    EXPECT_FALSE(IsFrameCommandChecked(kCmdFirstApplication, s));
    EXPECT_TRUE(IsFrameCommandChecked(kCmdTooltips, s));
    s.toolTips = false;
    EXPECT_FALSE(IsFrameCommandChecked(kCmdTooltips, s));

    // The edit mode the command started shows only on the plate page.
    EXPECT_TRUE(IsFrameCommandChecked(kCmdEditMode, s));
    // With editFlag on, the mark shows on tab 0 whether or not the command started edit mode. On
    // tab 1 it disappears while editModeByCommand is true and returns once that is false.
    s.editModeByCommand = true;
    EXPECT_TRUE(IsFrameCommandChecked(kCmdEditMode, s));
    s.currentTab = 1;
    EXPECT_FALSE(IsFrameCommandChecked(kCmdEditMode, s));
    s.editModeByCommand = false;
    EXPECT_TRUE(IsFrameCommandChecked(kCmdEditMode, s));
    // Without editFlag there is no mark, even in the state that was checked a line earlier.
    s.editFlag = false;
    EXPECT_FALSE(IsFrameCommandChecked(kCmdEditMode, s));
}

TEST(FrameCommands, StorageFoldersAndTemplateDialogs)
{
    // On Windows a bare "c:" means the current folder of that drive, so a letter and colon gain a
    // backslash to name its root. "1:" does not start with a letter and passes through unchanged,
    // as does a path with no drive.
    EXPECT_EQ(StorageFolderForBrowser("c:"), "c:\\");
    EXPECT_EQ(StorageFolderForBrowser("Z:"), "Z:\\");
    EXPECT_EQ(StorageFolderForBrowser("1:"), "1:");
    EXPECT_EQ(StorageFolderForBrowser("/data"), "/data");
    // The way back drops the trailing separator of either kind. The lone "/" is kept, since
    // removing it would leave an empty path.
    EXPECT_EQ(StorageFolderFromBrowser("D:\\Data\\"), "D:\\Data");
    EXPECT_EQ(StorageFolderFromBrowser("/data/runs/"), "/data/runs");
    EXPECT_EQ(StorageFolderFromBrowser("/"), "/");

    // The first argument decides between opening and saving, and FALSE gives a save dialog. The
    // extension also yields the starting name "*.icp" and the filter, a description and a pattern
    // split by bars and closed by two.
    const TemplateDialogSpec save =
        MakeTemplateDialog(FALSE, "Save Template", kInstrumentTemplateExtension, TRUE);
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.defaultExtension, ".icp");
    EXPECT_EQ(save.fileName, "*.icp");
    EXPECT_EQ(save.filter, "Template file (*.icp)|*.icp||");
    const TemplateDialogSpec defaults =
        MakeTemplateDialog(TRUE, "Set Default Template", kPlateTemplateExtension, FALSE);
    EXPECT_EQ(defaults.defaultExtension, "");
    EXPECT_EQ(defaults.filter, "Template file (*.tpl)|*.tpl||");

    // Set Default starts where the current default lies, else in the templates folder.
    EXPECT_EQ(DefaultTemplateStartFolder("", "/ic/Templates/"), "/ic/Templates/");
    // A bare file name has no folder part, so the templates folder is used just as for an empty
    // default.
    EXPECT_EQ(DefaultTemplateStartFolder("Seq.tpl", "/ic/Templates/"), "/ic/Templates/");
    EXPECT_EQ(DefaultTemplateStartFolder("/other/Seq.tpl", "/ic/Templates/"), "/other/");
    // The folder is cut after the last separator, which is kept: "C:\\T\\Seq.tpl" gives "C:\\T\\".
    // Where a drive colon is the only separator, as in the next case, the cut falls after the
    // colon.
    EXPECT_EQ(DefaultTemplateStartFolder("C:\\T\\Seq.tpl", "/ic/Templates/"), "C:\\T\\");
    EXPECT_EQ(DefaultTemplateStartFolder("C:Seq.tpl", "/ic/Templates/"), "C:");
}

TEST(FrameCommands, TheAnalysedDataFolderIsStoredInTheBaseCallingKey)
{
    testkit::TempRoot root;
    ASSERT_TRUE(StoreAnalyzedDataPath("/data/analysed"));
    // Read through the registry directly, which fixes both the key path and the value name that
    // other readers must use.
    EXPECT_EQ(
        os::Registry::getString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "AnalyzedDataPath"),
        "/data/analysed");
    // A registry that cannot be written refuses the folder (the frame then says "Access denied").
    testkit::writeFile(root / "a-file", "x");
    ::setenv("CORVEX_ROOT", (root / "a-file" / "root").c_str(), 1);
    // The root now lies beneath a regular file, where no folder can be created, so the write fails
    // whatever permissions the user has.
    EXPECT_FALSE(StoreAnalyzedDataPath("/data/other"));
}
