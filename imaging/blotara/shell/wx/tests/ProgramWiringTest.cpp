// ProgramWiringTest.cpp -- the program's process-wide hooks: every one is installed with the main
// window and goes with it, leaving what was there before.
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/ImageFrameHost.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/ZQFileDialog.h>

#include <display/DispXContainer.h>
#include <drawobj/MToolMgr.h>
#include <graphs/GraphDocHost.h>
#include <graphs/GraphHost.h>
#include <plotkit/PaneSelection.h>
#include <quant/QuantPreferences.h>
#include <quantwx/ObjectPaneHost.h>
#include <reports/AreaReportSetup.h>
#include <reportswx/CExcelView.h>
#include <reportswx/CImageSaveDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/View.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

// Whether a hook its setter swaps is installed: the setter answers the one it replaced, which goes
// straight back.
template <class Hook, class Setter>
bool isSet(Setter set)
{
    // Putting in an empty hook is how the old one is got at, so until the last set the program
    // runs without it; nothing that could fire the hook may come between.
    Hook hook = set(Hook{});
    // Read before the move below, which may leave the local hook empty.
    const bool installed = static_cast<bool>(hook);
    set(std::move(hook));
    return installed;
}

class ProgramWiringTest : public ui::testing::GuiTest {
protected:
    testkit::TempRoot m_root;
};

} // namespace

TEST_F(ProgramWiringTest, TheMainWindowBringsEveryHookAndTakesThemAway)
{
    // Declared before the application so that it outlives it: the application is handed its
    // address.
    blotara::GraphDocHost graphDocuments;
    const QuantPreferenceStore* ownStore = &quantPreferences();
    // Pointers are compared, while swapped hooks are taken out and put back, so a look leaves
    // everything as it was and can be repeated: here before, during and after the main window.
    const auto hooks = [&] {
        MToolMgr::FrameHooks tools = MToolMgr::setFrameHooks({});
        const bool toolsSet = static_cast<bool>(tools.activeObjectManager);
        MToolMgr::setFrameHooks(std::move(tools));
        return std::map<std::string, bool>{
            {"graph host", blotara::graphHost() != nullptr},
            {"image frames' host", imageAppHost() != nullptr},
            {"image documents' host", CBlotaraImageDoc::Host() != nullptr},
            {"graph documents' host", &blotara::graphDocHost() == &graphDocuments},
            {"graph frame class", CMainFrame::GraphFrameClass() != nullptr},
            {"graph selection", isSet<plotkit::PaneSelectionObserver>(plotkit::setPaneSelectionObserver)},
            {"open-file check", isSet<ZQFileDialog::OpenFileCheck>(ZQFileDialog::setOpenFileCheck)},
            {"printed image header",
             isSet<blotara::PrintHeaderDrawer>(blotara::DispXContainer::SetPrintHeaderDrawer)},
            {"quantitation preferences", &quantPreferences() != ownStore},
            {"area report setup", reports::areaReportSetupHost() != nullptr},
            {"report windows' inspector", isSet<std::function<void()>>(reports::setInspectorHider)},
            {"save-a-copy choice", isSet<CImageSaveDlg::ChoiceReceiver>(CImageSaveDlg::setChoiceReceiver)},
            {"object panes' host", static_cast<bool>(quantwx::objectPaneHost().activeManager)},
            {"select tool's frame", toolsSet},
        };
    };
    // The baseline may hold hooks that are already installed; the end of the test asks for this
    // same state, not for all of them to be gone.
    const std::map<std::string, bool> before = hooks();

    CBlotaraApp app;
    app.SetGraphWindows({&graphDocuments, RUNTIME_CLASS(CMDIChildWnd), [](C2DDataView&, int) {}});
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    for (const auto& [hook, installed] : hooks())
        EXPECT_TRUE(installed) << hook;
    // Being non-null is not enough for these three: they must be this application and this main
    // window's own object.
    EXPECT_EQ(blotara::graphHost(), &app);
    EXPECT_EQ(imageAppHost(), &app);
    EXPECT_EQ(reports::areaReportSetupHost(), app.GetMainFrame()->AreaSetupHost());

    app.GetMainFrame()->Close(true);
    // A wx frame is deleted after Close returns, from the event loop, so the hooks are looked at
    // after pumping. The application object is still alive here, which ties their removal to the
    // window.
    pump();
    EXPECT_EQ(hooks(), before);
}
