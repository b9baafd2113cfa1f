// CoreWindowsTest.cpp -- the progress window, the status-bar percentage over wx, and the modal
// dialog bases' parents and nesting.
#include <corewx/ModalDialogs.h>
#include <corewx/ProgressBar.h>
#include <corewx/WxUiHost.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

namespace {

using CoreWindows = ui::testing::GuiTest;

// Takes one progress window through a cancelled run and then a second run, checking that the frame
// survives the cancel.
TEST_F(CoreWindows, ProgressWindowShowsPercentAndAbortsOnCancel)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(main);
    main->Show();
    auto* progress = new ProgressBar;
    ASSERT_EQ(progress->BeginPercent("Copying"), 1);
    pump();
    EXPECT_TRUE(progress->IsShown());
    EXPECT_EQ(progress->GetTitle(), "Copying");
    ASSERT_NE(progress->GetProgressBarDialog(), nullptr);
    EXPECT_EQ(progress->MonitorPercent(1, 4, 1), 0);
    // 1 of 4 is 25 percent, padded to three places, hence the leading space.
    EXPECT_EQ(progress->GetProgressBarDialog()->text()->GetLabel(), " 25% done.  Press ESC to abort.");
    EXPECT_DOUBLE_EQ(progress->GetPercent(), 25.0);
    expectLegible(progress->GetProgressBarDialog());
    progress->GetProgressBarDialog()->OnCancel();
    // Cancelling removed the panel, so this call returns the abort flag at once and leaves the
    // percentage alone.
    EXPECT_EQ(progress->MonitorPercent(2, 4, 1), 1);
    EXPECT_FALSE(progress->IsShown());
    // With no title given the earlier one is kept, and the panel is built anew inside the existing
    // frame.
    ASSERT_EQ(progress->BeginPercent(), 1) << "shown again, abort cleared";
    EXPECT_EQ(progress->MonitorPercent(3, 4, 1), 0);
    EXPECT_EQ(progress->EndPercent(), 1);
    EXPECT_FALSE(progress->IsShown());
    progress->Destroy();
    main->Destroy();
    // Destroy on a top-level window is deferred, so the events must run for the frames to be
    // deleted.
    pump();
}

// Runs the percentage through the status bar instead of a progress window: the main window is
// disabled from begin to end, and the pane returns to "Ready" afterwards.
TEST_F(CoreWindows, StatusBarPercentDisablesTheMainWindow)
{
    // As wide as a main window is, so the first of two panes holds the whole message.
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(720, 300));
    wxTheApp->SetTopWindow(main);
    wxStatusBar* bar = main->CreateStatusBar(2);
    main->Show();
    WxUiHost host;
    WxStatusBarSink sink(bar);
    CORE_SetUiHost(&host);
    CORE_SetStatusBar(&sink);
    ASSERT_EQ(APP_BeginPercent(), 1);
    EXPECT_FALSE(main->IsEnabled());
    APP_MonitorPercent(30, 100, 1);
    EXPECT_EQ(bar->GetStatusText(0), " 30% done.  Press ESC to abort.");
    expectLegible(main);
    APP_EndPercent();
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_EQ(bar->GetStatusText(0), "Ready");
    // The sink and the host are locals registered by address, so both must be unregistered before
    // the test returns.
    CORE_SetStatusBar(nullptr);
    CORE_SetUiHost(nullptr);
    main->Destroy();
    pump();
}

// The using declarations make the enter and exit steps public, so a test can call them without
// running a modal loop.
class Modal : public CXModalDlg {
public:
    using CXBaseModal::vEnterModal;
    using CXBaseModal::vExitModal;
    using CXModalDlg::CXModalDlg;
};

const ui::DialogTemplate kTemplate{
    100, "Modal", 120, 60, {{ui::ControlKind::DefaultButton, 1, "OK", 10, 10, 40, 14}}};

// Checks which parent a dialog gets with and without an explicit one, then steps through nested
// modal levels by hand to see when the other windows are disabled and enabled.
TEST_F(CoreWindows, ModalBasesTakeTheActiveWindowAndDisableOnceWhenNested)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(main);
    main->Show();
    auto* tool = new wxFrame(main, wxID_ANY, "tool");
    tool->Show();
    tool->Raise();
    tool->SetFocus();
    pump();
    wxWindow* active = CXActiveWindow();
    auto* dialog = new Modal(kTemplate);
    ASSERT_EQ(dialog->Create(), 1);
    // The desktop may refuse to activate the tool window, leaving no active window; the parent is
    // then not checked.
    if (active) {
        EXPECT_EQ(dialog->GetParent(), active) << "owned by the window active at construction";
    }
    auto* given = new Modal(kTemplate, main);
    ASSERT_EQ(given->Create(), 1);
    EXPECT_EQ(given->GetParent(), main);
    dialog->Hide();
    given->Hide();

    dialog->vEnterModal(nullptr);
    EXPECT_FALSE(main->IsEnabled());
    EXPECT_FALSE(tool->IsEnabled());
    // A second level on the same dialog raises the shared count to 2. The first exit lowers it to
    // 1 and the windows stay disabled; only the second exit, back at 0, enables them.
    dialog->vEnterModal(nullptr);
    EXPECT_EQ(CXBaseModal::iModCnt, 2);
    dialog->vExitModal(nullptr);
    EXPECT_FALSE(main->IsEnabled()) << "the inner level enables nothing";
    dialog->vExitModal(nullptr);
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(tool->IsEnabled());

    // Without a main window only the other top-level windows are disabled.
    wxTheApp->SetTopWindow(nullptr);
    dialog->vEnterModal(tool);
    EXPECT_TRUE(tool->IsEnabled()) << "the window itself stays usable";
    dialog->vExitModal(tool);
    EXPECT_TRUE(CXModalDlg::GetThisClass()->IsDerivedFrom(RUNTIME_CLASS(CDialog)));
    // Looks the class up by its name at run time, which succeeds only if the class has been
    // registered.
    EXPECT_NE(CRuntimeClass::FromName("CXFileDlg"), nullptr);
    dialog->Destroy();
    given->Destroy();
    tool->Destroy();
    main->Destroy();
    pump();
}

// Runs the file dialog with typed paths and compares the path it reports, covering names with and
// without an extension and, when opening, files that do and do not exist.
TEST_F(CoreWindows, FileDialogAddsTheDefaultExtensionToABareName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corewx-filedlg";
    std::filesystem::create_directories(dir);
    // A real file without an extension, needed for the case where an existing bare name must be
    // kept as typed.
    std::ofstream(dir / "lanes") << "x";
    struct Case {
        int open;
        const char* ext;
        std::string typed;
        std::string expected;
    };
    // With "gph", "report" becomes "report.gph" but "report.txt" stays. A null extension adds
    // nothing. When opening with "tpa", the existing "lanes" stays bare, while "missing" becomes
    // "missing.tpa".
    const Case cases[] = {
        {0, "gph", (dir / "report").string(), (dir / "report.gph").string()},
        {0, "gph", (dir / "report.txt").string(), (dir / "report.txt").string()},
        {0, nullptr, (dir / "report").string(), (dir / "report").string()},
        {1, "tpa", (dir / "lanes").string(), (dir / "lanes").string()},
        {1, "tpa", (dir / "missing").string(), (dir / "missing.tpa").string()},
    };
    for (const Case& c : cases) {
        CXFileDlg dialog(c.open, c.ext);
        int result = 0;
        // The wx test hook answers the modal file dialog with the typed path, so no user is
        // needed; the case fails if no such dialog appears.
        wxTEST_DIALOG(result = dialog.DoModal(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(c.typed)));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetPathName(), c.expected) << c.typed;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
