// MainFrameTest.cpp -- the program's main frame started on the bundled installation: the
// instrument it finds, the tab strip at its bottom and its pages, the tab rules, closing, and a
// later start meeting the running copy.
#include <tavikshell/MainFrame.h>
#include <tavikui/BaseCallingDlg.h>
#include <tavikui/BaseColorMoreDlg.h>
#include <tavikshell/AboutDlg.h>
#include <tavikcore/AddTools.h>
#include <tavikui/AutomationMsgDlg.h>
#include <tavikui/ElectrophrgrmDlg.h>
#include <tavikui/ExtraParDlg.h>
#include <tavikui/FocusDlg.h>
#include <tavikui/HistoryList.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/CommandLog.h>
#include <tavikcore/Events.h>
#include <tavikui/OverrideDlg.h>
#include <tavikui/PasswordDlg.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikshell/SftTabs.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TavikGraphView.h>
#include <tavikui/TaskView.h>
#include <tavikshell/TavikApp.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikStatusBar.h>
#include <tavikui/ZQESDView.h>

#include "FakeLink.h"
#include "StartedTavik.h"
#include "WhenShown.h"

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/InstanceSocket.h>
#include <os/Profile.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <pktcodec/Pktcodec.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSettings.h>
#include <platewise/PsdFile.h>
#include <platewise/SplashWnd.h>
#include <remotelink/TavikRemoteBase.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <scanlink/HostAnswer.h>
#include <scanlink/HostWatch.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/Splitter.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h> // declares the base the generic dialog derives from
#include <wx/generic/msgdlgg.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <filesystem>
#include <memory>
#include <span>

namespace {

class MainFrameWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A toolkit complaint is printed, never shown in a box that waits for a click.
        previousLog = wxLog::SetActiveTarget(&log);
        savedType = CSampleioNaming::GetInstrumentType();
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        folder = root / "install";
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder);
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        os::Registry::setString(corvex, "DataSystemPath", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "Path", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string());
        // The instrument-control folder holds the templates the bundled settings name.
        std::filesystem::create_directories(root / "ic");
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install/Templates",
                              root / "ic" / "Templates");
        os::Registry::setString(corvex + "\\Instrument Control", "Path", (root / "ic").string());
        prefs = (folder / "Preferences.ini").string();
    }
    void TearDown() override
    {
        // The picture is taken while the frame lives: its deletion is pending after Destroy.
        if (frame && frame->IsShown() && !pictureTaken())
            capture(frame);
        if (frame)
            frame->Destroy();
        frame = nullptr;
        GuiTest::TearDown();
        wxLog::SetActiveTarget(previousLog);
        document.reset();
        CSampleioNaming::SetInstrumentType(savedType);
        CProtocolOptions::Get() = CProtocolOptions();
    }
    void setIdentifier(const char* id)
    {
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "InstrumentID", id);
    }
    int start()
    {
        document = std::make_unique<CTavikDoc>();
        frame = new CMainFrame(document.get());
        // At the size an operator's screen gives it, as its pictures show it.
        frame->SetSize(1200, 900);
        const int created = frame->OnCreate();
        if (created == 0) {
            frame->Show();
            frame->CompleteStartup();
            pump();
        }
        return created;
    }
    // The page a test exercised, checked and in its picture.
    void showTab(int tab)
    {
        frame->SelectTab(tab, TRUE);
        pump();
        expectLegible(frame);
    }

    wxLogStderr log;
    wxLog* previousLog = nullptr;
    testkit::TempRoot root;
    std::filesystem::path folder;
    std::string prefs;
    std::unique_ptr<CTavikDoc> document;
    CMainFrame* frame = nullptr;
    CInstrumentType savedType = kInstrument96;
};

TEST_F(MainFrameWindow, StartsWithItsInstrumentAndShowsEveryTab)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(CSampleioNaming::GetInstrumentType(), kInstrument96);
    EXPECT_EQ(frame->GetInstrument().laserMode, "Green");
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Type", "", prefs.c_str()), "96");
    EXPECT_EQ(frame->GetTitle().utf8_string().rfind("Tavik", 0), 0u);

    CSftTabs* tabs = frame->GetTabStrip();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->GetTabText(0), "Plate Setup");
    EXPECT_EQ(tabs->GetTabText(1), "Instrument Control");
    EXPECT_EQ(tabs->GetTabText(2), "Run Image");
    // The strip lies along the bottom of the client area, the pages fill the rest.
    const wxSize client = frame->GetClientSize();
    EXPECT_EQ(tabs->GetRect(), wxRect(0, client.y - CMainFrame::kReservedHeight, client.x, 27));
    ASSERT_NE(frame->GetTaskView(), nullptr);
    ASSERT_NE(frame->GetRunImageView(), nullptr);
    EXPECT_EQ(frame->GetTaskView()->GetSize().y, client.y - 27);
    // Start-up made both pages; the plate set-up page is the one shown.
    EXPECT_FALSE(frame->GetTaskView()->IsShown());
    EXPECT_FALSE(frame->GetRunImageView()->IsShownOnScreen());
    // The run image tab: the brick display above the sample-data view, the splitter's bar between.
    ASSERT_NE(frame->GetSampleView(), nullptr);
    EXPECT_EQ(frame->GetSampleView()->GetRect().GetTop(),
              frame->GetRunImageView()->GetRect().GetBottom() + 1 + CSplitterWnd::kGap);
    EXPECT_EQ(frame->GetSampleView()->GetRect().GetBottom(), client.y - 28);

    EXPECT_EQ(frame->TaskView().GetInjectionTask(), CTaskList::FindInjectionTask());

    std::filesystem::create_directories(screenshotFolder());
    for (int tab : {1, 2, 0}) {
        SCOPED_TRACE(tab);
        const CRect r = tabs->GetTabRect(tab);
        click(tabs, wxPoint((r.left + r.right) / 2, r.bottom / 2));
        pump();
        EXPECT_EQ(frame->GetCurrentTab(), tab);
        EXPECT_EQ(frame->GetTaskView()->IsShown(), tab == 1);
        EXPECT_EQ(frame->GetRunImageView()->IsShownOnScreen(), tab == 2);
        EXPECT_EQ(frame->GetSampleView()->IsShownOnScreen(), tab == 2);
        expectLegible(frame);
        capture(frame).SaveFile(screenshotFolder() + "/MainFrameWindow.Tab" + std::to_string(tab) + ".png",
                                wxBITMAP_TYPE_PNG);
    }
    frame->SelectTab(1, TRUE);
    pump();
    capture(frame);
}

TEST_F(MainFrameWindow, TheDocumentsCallsReachTheRunImagePanesAndTheStatusBar)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_EQ(views, static_cast<CTavikViews*>(frame));
    // Every duty of the main frame is answered by the frame itself, none by a stand-in.
    EXPECT_EQ(&views->RemoteControl(), static_cast<CRemoteControlView*>(frame));
    EXPECT_EQ(&views->FrameMessages(), static_cast<CFrameMessagesView*>(frame));
    EXPECT_EQ(&views->FrameTimers(), static_cast<CFrameTimersView*>(frame));
    EXPECT_EQ(&views->CapillaryWindows(), static_cast<CCapillaryWindowsView*>(frame));
    EXPECT_EQ(&views->MarkerDialog(), static_cast<CMarkerDialogView*>(frame));
    EXPECT_EQ(&views->FrameDialogs(), static_cast<CFrameDialogsView*>(frame));
    EXPECT_EQ(&views->PlateEditing(), static_cast<CPlateEditingView*>(frame));
    EXPECT_EQ(&views->FrameWindow(), static_cast<CFrameWindowView*>(frame));
    CZQESDView* sample = frame->GetSampleView();
    CTavikStatusBar* bar = frame->GetTavikStatusBar();
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->GetStatusBar(), bar);

    views->StatusBar().SetStatusRunning(TRUE);
    EXPECT_TRUE(bar->IsRunning());
    EXPECT_TRUE(views->StatusBar().IsStatusRunning());
    bar->m_bMainPauseReached = TRUE;
    views->StatusBar().ClearMainPauseReached();
    EXPECT_FALSE(bar->m_bMainPauseReached);
    views->StatusBar().SetStatusRunning(FALSE);
    EXPECT_FALSE(bar->IsRunning());

    // The lock indicators follow the keyboard's Caps Lock and Num Lock.
    const auto pane = [&](int field) { return bar->GetStatusText(field).utf8_string(); };
    const auto toggled = [&](int keyCode) {
        key(keyCode);
        bar->UpdateLockPanes();
        return std::make_pair(pane(CTavikStatusBar::kCapsField), pane(CTavikStatusBar::kNumField));
    };
    bar->UpdateLockPanes();
    const std::string caps = pane(CTavikStatusBar::kCapsField), num = pane(CTavikStatusBar::kNumField);
    EXPECT_TRUE(caps.empty() || caps == "CAP") << caps;
    EXPECT_TRUE(num.empty() || num == "NUM") << num;
    EXPECT_EQ(toggled(WXK_CAPITAL), std::make_pair(std::string(caps.empty() ? "CAP" : ""), num));
    EXPECT_EQ(toggled(WXK_CAPITAL), std::make_pair(caps, num));
    EXPECT_EQ(toggled(WXK_NUMLOCK), std::make_pair(caps, std::string(num.empty() ? "NUM" : "")));
    EXPECT_EQ(toggled(WXK_NUMLOCK), std::make_pair(caps, num));

    // A scan makes the capillaries selectable; a brick's confirmation reaches the sample-data view.
    CBrickListCtrl& bricks = *frame->GetRunImageView()->GetBrickCtrl();
    sample->SetDisplayState(IDS_SELECT_CAPILLARY, 0);
    EXPECT_TRUE(views->SampleDataView().IsSelectingCapillaries());
    EXPECT_TRUE(bricks.IsSelectionEnabled());
    const int capillary = 5;
    frame->GetRunImageView()->ConfirmCapillary(capillary);
    pump();
    EXPECT_EQ(document->m_nSelectedCapillary, capillary + 1);
    EXPECT_EQ(ui::windowText(sample->GetDlgItem(CZQESDView::IDC_WELL)),
              Sampleio::GetCapFileSuffix(capillary, true));
    dynamic_cast<wxCheckBox*>(sample->GetDlgItem(CZQESDView::IDC_CHANNEL1 + 2))->SetValue(false);
    BOOL ticked[4] = {};
    views->SampleDataView().GetChannelBoxes(ticked);
    EXPECT_EQ(std::vector<BOOL>(ticked, ticked + 4), (std::vector<BOOL>{TRUE, TRUE, FALSE, TRUE}));
    views->SampleDataView().SetDisplayState(IDS_NO_RUNNING_SAMPLES);
    EXPECT_FALSE(views->SampleDataView().IsSelectingCapillaries());
    EXPECT_FALSE(bricks.IsSelectionEnabled());
    EXPECT_EQ(views->BrickDisplay().IsBrickRepaintDeferred(), bricks.IsRepaintDeferred());

    // A packet's scan lines and current classes reach the bricks; the repaint arms the next full
    // paint.
    const std::vector<std::uint32_t> line(4 * 96, 1000), currents(96, 5);
    const int rows = bricks.State().GetRowCount();
    views->BrickDisplay().SetBrickFullPaint(FALSE);
    EXPECT_FALSE(bricks.m_bFullPaint);
    views->BrickDisplay().AddBrickScanData(line, currents);
    views->BrickDisplay().AddBrickScanData(line, currents);
    EXPECT_EQ(bricks.State().GetRowCount(), rows + 2);
    views->BrickDisplay().SetBrickCurrentClass(7, 2);
    views->BrickDisplay().SetBrickCurrentClass(400, 2); // off the bricks: ignored
    EXPECT_EQ(bricks.State().currentClass[7], 2);
    bricks.m_bOneShotFullPaint = TRUE;
    views->BrickDisplay().RedrawBricks();
    EXPECT_TRUE(bricks.m_bFullPaint);
    EXPECT_FALSE(bricks.m_bOneShotFullPaint);
    EXPECT_EQ(views->BrickDisplay().GetSelectedBrickBaseline(), nullptr);
    showTab(CMainFrame::kTabRunImage);
}

TEST_F(MainFrameWindow, TheOverrideDialogKeepsTheOperatorsSelection)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    views->FrameDialogs().RecreateOverrideDialog(3);
    ASSERT_NE(frame->GetOverrideDlg(), nullptr);
    EXPECT_TRUE(views->CommandOverride().IsProtocolSelected(2));
    std::vector<std::string> offered;
    new WhenShown<COverrideDlg>([&](COverrideDlg* shown) {
        CSCLCheckListBox* list = shown->GetList();
        for (int i = 0; i < list->GetCount(); ++i)
            offered.push_back(list->GetText(i));
        list->SetCheck(1, 0);
        expectLegible(shown);
        wxWindow* ok = shown->GetDlgItem(IDOK);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
        pump();
    });
    EXPECT_EQ(views->CommandOverride().RunOverrideDialog(2, {"hv 1", "hv 2", "hv 3"}, "Run", "P1", "Run"),
              IDOK);
    EXPECT_EQ(offered, (std::vector<std::string>{"hv 1", "hv 2", "hv 3"}));
    EXPECT_TRUE(views->CommandOverride().IsCommandSelected(2, 0));
    EXPECT_FALSE(views->CommandOverride().IsCommandSelected(2, 1));
    views->CommandOverride().SelectAllSteps();
    EXPECT_TRUE(views->CommandOverride().IsCommandSelected(2, 1));
}

TEST_F(MainFrameWindow, TabRulesAndClosingRememberTheParameterPage)
{
    setIdentifier("ZQ00");
    ASSERT_EQ(start(), 0);
    struct Move {
        int from, to;
        BOOL force;
        int shown;
    };
    // Run image only from instrument control, instrument control only from run image, the plate
    // page only when forced (or under remote control).
    for (const Move& m :
         {Move{0, 2, FALSE, 0}, Move{0, 1, FALSE, 0}, Move{0, 1, TRUE, 1}, Move{1, 2, FALSE, 2},
          Move{2, 1, FALSE, 1}, Move{1, 0, FALSE, 1}, Move{1, 0, TRUE, 0}}) {
        SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
        frame->SelectTab(m.from, TRUE);
        frame->SelectTab(m.to, m.force);
        EXPECT_EQ(frame->GetCurrentTab(), m.shown);
    }
    EXPECT_EQ(frame->SelectTab(5, FALSE), frame->GetCurrentTab());

    frame->SelectTab(1, TRUE);
    frame->GetTaskView()->SelectParameterTab(1);
    pump();
    frame->Close(true);
    frame = nullptr;
    pump();
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Param Page", "", prefs.c_str()), "1");
    EXPECT_EQ(os::readProfileString("Global Parameters", "Tool Tips", "", prefs.c_str()), "1");
}

TEST_F(MainFrameWindow, RefusesToStartWithoutAKnownInstrument)
{
    struct Case {
        const char* identifier;
        const char* message;
    };
    for (const Case& c :
         {Case{"Z", "Unknown Instrument Type: \"Z\""}, Case{"ZQ05", "Unknown Laser Mode: \"ZQ05\""},
          Case{"", "The instrument identifier is not set (InstrumentID)"}}) {
        SCOPED_TRACE(c.identifier);
        messages.clear();
        setIdentifier(c.identifier);
        EXPECT_EQ(start(), -1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        frame->Destroy();
        frame = nullptr;
        pump();
    }
}

TEST(TavikApp, ALaterStartIsRefusedItsCommandLineAndRaisesTheRunningCopy)
{
    testkit::TempRoot root;
    EXPECT_FALSE(CTavikApp::HandOverCommandLine("/A"));
    std::vector<std::string> heard;
    os::InstanceSocket running;
    ASSERT_TRUE(running.Listen(CTavikApp::WindowClassPath(), [&](std::string_view message) {
        heard.emplace_back(message);
        return message == "raise";
    }));
    EXPECT_EQ(CTavikApp::WindowClassPath(), root / "run" / "tavik" / "TavikClass");
    EXPECT_FALSE(CTavikApp::HandOverCommandLine(""));
    EXPECT_FALSE(CTavikApp::HandOverCommandLine("/A"));
    EXPECT_EQ(heard, std::vector<std::string>{"open /A"});
}

} // namespace

TEST_F(MainFrameWindow, UnderAutomationARemoteClientListsTasksAndItsCommandsReachTheFrame)
{
    using namespace remotelink;
    setIdentifier("ZQ01");
    CTavikApp::m_static_bRemoteControl = TRUE;
    struct Restore {
        ~Restore() { CTavikApp::m_static_bRemoteControl = FALSE; }
    } restore;
    ASSERT_EQ(start(), 0);
    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(CTavikStatus::Get(), status);

    // The client drives the workflow from the injection on: the tasks enabled are those the
    // injection task's workflow string enables.
    CTaskListBox* tasks = frame->GetTaskView()->GetTaskList();
    ASSERT_GE(tasks->GetInjectRow(), 0);
    EXPECT_EQ(tasks->GetLastFinishedRow(), tasks->GetInjectRow());
    const std::string digits = CMacrosAndApps::GetStatusDigits(tasks->GetInjectRow());
    for (int row = 0; row < tasks->GetCount() && row < int(digits.size()); ++row)
        if (digits[std::size_t(row)] == '0' || digits[std::size_t(row)] == '1')
            EXPECT_EQ(tasks->IsTaskEnabled(row), digits[std::size_t(row)] == '1') << row;

    const auto call = [](int code, std::vector<std::string> strings, int capacity = 0) {
        RemoteRequest request;
        request.code = code;
        request.strings = std::move(strings);
        request.capacity = capacity;
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(request, &reply, &error)) << error;
        return reply;
    };
    // The main thread handles what the server posted; wait for it with a deadline, no sleep.
    const auto pumpUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            pump(1);
        return done();
    };

    const RemoteReply list = call(4, {}, 1024);
    EXPECT_EQ(list.result, S_OK) << list.errorText;
    EXPECT_EQ(list.strings, CMacrosAndApps::GetProtocolList());
    ASSERT_FALSE(list.strings.empty());

    // A three-part command is pending until the frame handles its message; then the next is taken.
    EXPECT_EQ(call(12, {"a", "b", "c"}).result, S_OK);
    EXPECT_TRUE(pumpUntil([&] { return status->GetRemoteCommand().empty(); }));
    EXPECT_EQ(call(12, {"d", "e", "f"}).result, S_OK);
    EXPECT_TRUE(pumpUntil([&] { return status->GetRemoteCommand().empty(); }));

    // The task list answers for the run command's name, from the server's thread.
    const RemoteReply unknown = call(2, {"No Such Task"});
    EXPECT_EQ(unknown.result, CTavikStatus::kWrongProtocol);
    EXPECT_EQ(unknown.errorText, "Wrong Prorotcol Name");
    EXPECT_EQ(frame->GetTaskView()->GetTaskList()->GetRunningRow(), -1);

    // A task of two steps starts at its first step: no step menu waits for an operator. The start
    // goes on to its checks (here the scan controller, which is not running).
    int menus = 0;
    ui::setPopupMenuHandler([&](wxMenu&, wxPoint) {
        ++menus;
        return 0;
    });
    messages.clear();
    const RemoteReply fill = call(2, {"Matrix Fill and Prerun"});
    EXPECT_EQ(fill.result, S_OK) << fill.errorText;
    EXPECT_TRUE(pumpUntil([&] { return status->GetRemoteCommand().empty(); }));
    ui::setPopupMenuHandler({});
    EXPECT_EQ(menus, 0);
    // The start's refusal reaches the client, not a box.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const RemoteReply refused = call(0, {});
    ASSERT_EQ(refused.notices.size(), 1u);
    EXPECT_EQ(refused.notices[0].kind, NoticeKind::FatalError);
    EXPECT_EQ(refused.notices[0].text, "Pelix is not running.");

    // The end of a step under remote control reports success with the client's next answer; its
    // "Done" row reaches the activity log.
    CTavikViews* views = CTavikDoc::GetTaskView();
    CZQ_HistoryList* activity = frame->GetTaskView()->GetHistoryList();
    const int rows = activity->GetRowCount();
    views->ActivityLog().AddActivity("Done");
    ASSERT_EQ(activity->GetRowCount(), rows + 1);
    EXPECT_NE(activity->GetRowText(rows).find("|Done|"), std::string::npos) << activity->GetRowText(rows);
    views->RemoteControl().ReleaseRemoteWait();
    views->RemoteControl().RemoteCommandSucceeded();
    const RemoteReply next = call(0, {});
    ASSERT_EQ(next.notices.size(), 1u);
    EXPECT_EQ(next.notices[0].kind, NoticeKind::CommandSuccessful);

    // A user command's wait: the client hears of success at once; the scan controller's error
    // fails the wait, which ends without completing anything.
    views->RemoteControl().BeginRemoteUserWait();
    EXPECT_TRUE(frame->IsRemoteWaiting());
    const RemoteReply begun = call(0, {});
    ASSERT_EQ(begun.notices.size(), 1u);
    EXPECT_EQ(begun.notices[0].kind, NoticeKind::CommandSuccessful);
    frame->RemoteWaitFailed();
    EXPECT_TRUE(pumpUntil([&] { return !frame->IsRemoteWaiting(); }));
}

TEST_F(MainFrameWindow, UnderAutomationAnExpiredPostPrerunWaitRefusesOnlyTasksThatDoNotEndIt)
{
    using namespace remotelink;
    setIdentifier("ZQ01");
    CTavikApp::m_static_bRemoteControl = TRUE;
    struct Restore {
        ~Restore() { CTavikApp::m_static_bRemoteControl = FALSE; }
    } restore;
    ASSERT_EQ(start(), 0);
    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    CTaskListBox* tasks = frame->GetTaskView()->GetTaskList();
    const auto run = [](const std::string& task) {
        RemoteRequest request;
        request.code = 2;
        request.strings = {task};
        request.capacity = 2;
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(request, &reply, &error)) << error;
        return reply;
    };

    // A task that does not end the wait is refused and pointed at the prerun.
    tasks->SetTimeExpired(TRUE);
    const RemoteReply store = run("Store Capillaries");
    EXPECT_EQ(store.result, CTavikStatus::kTimeExpired);
    EXPECT_EQ(store.errorText, "The Post-Prerun time expired.");
    ASSERT_FALSE(store.strings.empty());
    EXPECT_EQ(store.strings[0], "Prerun Only");
    EXPECT_TRUE(tasks->IsTimeExpired());

    // A task that ends the wait clears the expiry before it is asked, so it is taken at once.
    const RemoteReply prerun = run("Prerun Only");
    EXPECT_EQ(prerun.result, S_OK) << prerun.errorText;
    EXPECT_FALSE(tasks->IsTimeExpired());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!status->GetRemoteCommand().empty() && std::chrono::steady_clock::now() < deadline)
        pump(1);
    EXPECT_EQ(status->GetRemoteCommand(), "");
}

TEST_F(MainFrameWindow, UnderRemoteControlMessagesBecomeNoticesAndAnInterventionWaitsInANotice)
{
    using namespace remotelink;
    setIdentifier("ZQ01");
    CTavikApp::m_static_bRemoteControl = TRUE;
    struct Restore {
        ~Restore() { CTavikApp::m_static_bRemoteControl = FALSE; }
    } restore;
    ASSERT_EQ(start(), 0);
    ASSERT_NE(frame->GetRemoteStatus(), nullptr);
    const auto notices = [] {
        RemoteRequest request;
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(request, &reply, &error)) << error;
        return reply.notices;
    };
    (void)notices(); // start-up's own notices, if any

    struct Case {
        const char* text;
        unsigned flags;
        int severity;
        int returned;
        int notice; // a NoticeKind, 0 for none
    } cases[] = {
        {"just so you know", MB_OK, 0, -1, 0},
        {"the lid is open", MB_OK | MB_ICONSTOP, 1, IDOK, int(NoticeKind::FatalError)},
        {"running warm", MB_OK, -1, IDOK, int(NoticeKind::Warning)},
        {"other severity", MB_OK, 2, IDOK, 0},
        {"Array error\nreplace it", MB_ABORTRETRYIGNORE | MB_ICONSTOP, 1, IDOK,
         int(NoticeKind::UserInterventionError)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frame->ShowMessage(c.text, c.flags, c.severity), c.returned);
        const std::vector<RemoteNotice> got = notices();
        if (c.notice == 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(int(got[0].kind), c.notice);
        EXPECT_EQ(got[0].text, c.text);
    }
    EXPECT_TRUE(messages.empty()) << "no box under remote control";

    // The intervention left the waiting notice, its text on one line; a second one keeps it.
    CAutomationMsgDlg* notice = CMainFrame::GetAutomationMessage();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetText(), "Array error replace it");
    frame->ShowMessage("Second error", MB_ABORTRETRYIGNORE, 1);
    const std::vector<RemoteNotice> second = notices();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, NoticeKind::UserInterventionError);
    EXPECT_EQ(CMainFrame::GetAutomationMessage(), notice);
    EXPECT_EQ(notice->GetText(), "Array error replace it");
    pump();
    auto* edit = dynamic_cast<wxTextCtrl*>(notice->GetDlgItem(CAutomationMsgDlg::IDC_MESSAGE));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "Array error replace it");
    EXPECT_TRUE(notice->IsShown());
    expectLegible(notice);
    capture(notice).SaveFile(screenshotFolder() + "/MainFrameWindow.AutomationMessage.png",
                             wxBITMAP_TYPE_PNG);
    EXPECT_EQ(CAutomationMsgDlg::OneLine("a\nb\x10"
                                         "c"),
              "a b c");

    // The client's answer closes it.
    ui::postMessage(frame, CTavikStatus::kRemoteAnswer, 3);
    pump();
    EXPECT_EQ(CMainFrame::GetAutomationMessage(), nullptr);

    // A message the plate set-up would have shown reaches the client as a fatal error.
    const char* text = "Plate file damaged";
    ui::sendMessage(frame, CMainFrame::kAutomationText, MB_OK, reinterpret_cast<LPARAM>(text));
    const std::vector<RemoteNotice> got = notices();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, NoticeKind::FatalError);
    EXPECT_EQ(got[0].text, text);
}

TEST_F(MainFrameWindow, UnderRemoteControlTheDocumentsAndThePlatePagesBoxesBecomeNoticesUnlessNoClientListens)
{
    using namespace remotelink;
    setIdentifier("ZQ01");
    // As the program starts with /A: remote control on, the plate set-up in automation.
    CTavikApp::m_static_bRemoteControl = TRUE;
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    struct Restore {
        ~Restore()
        {
            CTavikApp::m_static_bRemoteControl = FALSE;
            CPlateCatalogBoxTavik::SetAutomation(FALSE);
        }
    } restore;
    ASSERT_EQ(start(), 0);
    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    const auto notices = [] {
        RemoteRequest request;
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(request, &reply, &error)) << error;
        return reply.notices;
    };
    (void)notices(); // start-up's own notices, if any

    std::string& defaultTemplate = CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[0];
    const std::string before = defaultTemplate;
    const std::string missing = (root / "missing.tpl").string();
    const char* catalogText = "Plate file damaged";
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string text;
    } cases[] = {
        {"document", [] { EXPECT_EQ(CTavikDoc::ShowMessage("Pelix is not running.", MB_OK), 0); },
         "Pelix is not running."},
        // A question for the client's later answer has no taker here: a plain error, no waiting notice.
        {"document's question",
         [] { EXPECT_EQ(CTavikDoc::ShowMessage("Disk full", MB_ABORTRETRYIGNORE | MB_ICONSTOP), 0); },
         "Disk full"},
        {"range check", [this] { frame->GetParamView()->ShowWrongValueMsg("Wrong", TRUE); },
         "Wrong\nDo you want to see the Plate Setup Log?"},
        {"template", [&] { frame->SetDefaultPlateTemplate(missing); },
         "Could not open the template:\n" + missing},
        {"catalog",
         [&] {
             ui::sendMessage(frame, CMainFrame::kAutomationText, MB_OK,
                             reinterpret_cast<LPARAM>(catalogText));
         },
         catalogText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        c.act();
        EXPECT_TRUE(messages.empty()) << messages.front();
        const std::vector<RemoteNotice> got = notices();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, NoticeKind::FatalError);
        EXPECT_EQ(got[0].text, c.text);
    }
    EXPECT_EQ(CMainFrame::GetAutomationMessage(), nullptr);
    EXPECT_EQ(defaultTemplate, before);

    // With no client listening (another copy serves, or the server is not up yet) the operator
    // gets the boxes.
    status->Detach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        c.act();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.text);
    }
    EXPECT_EQ(CMainFrame::GetAutomationMessage(), nullptr);
}

TEST_F(MainFrameWindow, TimersWaitForTheOperatorAndTheInjectionTimeRunsOut)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    os::ManualClock clock;
    os::setClock(&clock);
    struct Restore {
        ~Restore() { os::setClock(nullptr); }
    } restore;
    ASSERT_EQ(CProtocolOptions::Get().m_nInjectionTimeout, 15);

    // The countdown flashes while time is left and ends once the option's minutes have passed.
    frame->StartMainTimer(1, 500);
    EXPECT_EQ(frame->GetTimerId(), 1u);
    clock.advance(std::chrono::minutes(14));
    frame->OnTimer(1);
    EXPECT_EQ(CRepeatDialog::ms_nElapsedSeconds, 14 * 60);
    EXPECT_EQ(frame->GetTimerId(), 1u);
    clock.advance(std::chrono::minutes(1));
    frame->OnTimer(1);
    EXPECT_EQ(frame->GetTimerId(), 0u);
    EXPECT_TRUE(messages.empty());

    // The operator's return ends either timer and hands over to the run's event; without one the
    // frame says so.
    struct Case {
        UINT timer;
        const char* message;
    } cases[] = {{1, "Error in the code (wrong type-cast)!"}, {2, "Error in the code (zero receiver)!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        messages.clear();
        frame->StartMainTimer(int(c.timer), 500);
        frame->OnActivate(FALSE);
        EXPECT_EQ(frame->GetTimerId(), c.timer);
        frame->OnActivate(TRUE);
        EXPECT_EQ(frame->GetTimerId(), 0u);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    // Activation without a running timer changes nothing.
    messages.clear();
    frame->OnActivate(TRUE);
    EXPECT_TRUE(messages.empty());

    // The parameter pages' value range reaches its status pane; the clock panes show the time.
    CTavikStatusBar* bar = frame->GetTavikStatusBar();
    ASSERT_NE(bar, nullptr);
    frame->ShowValueRangeInt(5, -1);
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kValueRangeField), " 5 - N/A");
    frame->ShowValueRangeFloat(1.5f, 20.0f);
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kValueRangeField), " 1.50 - 20.00");
    captureWithStatusBar(frame).SaveFile(screenshotFolder() + "/MainFrameWindow.StatusBar.png",
                                         wxBITMAP_TYPE_PNG);
    frame->ClearValueRange();
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kValueRangeField), "Value Range");
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kTimeField).utf8_string().size(), 10u);
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kDateField).utf8_string().size(), 8u);

    // The injection time-out box comes from a posted message.
    frame->PostInjectionTimeExpired("Sample Injection Time expired.\nStopped the protocol.", MB_ICONERROR);
    EXPECT_TRUE(messages.empty());
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Sample Injection Time expired.\nStopped the protocol."});
}

TEST_F(MainFrameWindow, TheToolsMenuFollowsTheProfile)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int index = bar->FindMenu("Tools");
    ASSERT_NE(index, wxNOT_FOUND);
    wxMenu* tools = bar->GetMenu(std::size_t(index));
    const auto items = [&] {
        std::vector<std::string> texts;
        for (wxMenuItem* item : tools->GetMenuItems())
            texts.push_back(item->GetItemLabel().utf8_string() + (item->IsEnabled() ? "" : " (grayed)") +
                            "#" + std::to_string(item->GetId()));
        return texts;
    };
    // No list: one grayed item.
    EXPECT_EQ(items(), std::vector<std::string>{"Tools List (grayed)#5000"});

    const auto set = [](const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileString("Tools", key, value, CAddTools::kProfile));
    };
    set("TotalTools", "2");
    set("MenuName#0", "&Viewer");
    set("MenuName#1", "Editor");
    // Opened twice: the tools once, in index order.
    CMainFrame::RebuildToolsMenu(bar);
    CMainFrame::RebuildToolsMenu(bar);
    EXPECT_EQ(items(), (std::vector<std::string>{"&Viewer#5000", "Editor#5001"}));
    set("TotalTools", "0");
    CMainFrame::RebuildToolsMenu(bar);
    EXPECT_EQ(items(), std::vector<std::string>{"Tools List (grayed)#5000"});

    // Without automation there is no Automation item.
    EXPECT_EQ(bar->FindItem(ui::wxIdOf(CMainFrame::kCmdRemoteControl)), nullptr);
    // A plate file that cannot be read is shown in a box.
    const char* text = "Could not read the plate file";
    ui::sendMessage(frame, CMainFrame::kPlateFileError, reinterpret_cast<WPARAM>(text));
    EXPECT_EQ(messages, std::vector<std::string>{text});

    // A menu bar without a Tools popup is left alone.
    wxMenuBar other;
    auto* file = new wxMenu;
    file->Append(wxID_ANY, "One");
    other.Append(file, "&File");
    CMainFrame::RebuildToolsMenu(&other);
    EXPECT_EQ(other.GetMenuCount(), 1u);
    EXPECT_EQ(file->GetMenuItemCount(), 1u);
    // Exit is refused under remote control.
    wxUpdateUIEvent update(ui::wxIdOf(CMainFrame::kCmdExit));
    CTavikApp::m_static_bRemoteControl = TRUE;
    frame->ProcessWindowEvent(update);
    CTavikApp::m_static_bRemoteControl = FALSE;
    EXPECT_TRUE(update.GetSetEnabled());
    EXPECT_FALSE(update.GetEnabled());
}

TEST_F(MainFrameWindow, TheAboutBoxNamesTheProgramItsBuildAndTheConfiguration)
{
    struct Case {
        const char* baseCalling;
        const char* instructions;
        const char* joined;
    } cases[] = {{"", "", ""},
                 {"Base Calling V2", "", "Base Calling V2"},
                 {"", "Tables 3", "Tables 3"},
                 {"Base Calling V2", "Tables 3", "Base Calling V2\r\nTables 3"}};
    for (const Case& c : cases)
        EXPECT_EQ(CAboutDlg::ConfigurationVersions(c.baseCalling, c.instructions), c.joined);

    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    document->m_csBaseCallingVersion = "Base Calling Version 2.1";
    bool seen = false;
    new WhenShown<CAboutDlg>([&](CAboutDlg* about) {
        seen = true;
        EXPECT_EQ(about->GetTitle(), "About Tavik");
        EXPECT_EQ(about->GetDlgItemText(CAboutDlg::IDC_NAME), "Corvex Tavik 1.0");
        EXPECT_EQ(about->GetDlgItemText(CAboutDlg::IDC_BUILD), "(Build 1.0.0.1)");
        wxWindow* versions = about->GetDlgItem(CAboutDlg::IDC_VERSIONS);
        ASSERT_NE(versions, nullptr);
        EXPECT_TRUE(versions->IsShown());
        EXPECT_EQ(about->GetDlgItemText(CAboutDlg::IDC_VERSIONS), "Base Calling Version 2.1");
        expectLegible(about);
        capture(about).SaveFile(screenshotFolder() + "/MainFrameWindow.About.png", wxBITMAP_TYPE_PNG);
        about->EndDialog(IDOK);
    });
    wxCommandEvent command(wxEVT_MENU, ui::wxIdOf(CMainFrame::kCmdAbout));
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(seen);
}

TEST_F(MainFrameWindow, TheStartUpPictureShowsWhileTheFrameStartsAndWaitsDuringABox)
{
    setIdentifier("ZQ01");
    CSplashWnd::EnableSplashScreen(TRUE);
    // The picture's time runs on this clock, which moves only when the test moves it: on a loaded
    // machine the frame's start alone could outlast the showing time.
    os::ManualClock clock;
    os::setClock(&clock);
    struct Restore {
        ~Restore()
        {
            CSplashWnd::HideSplashScreen();
            CSplashWnd::EnableSplashScreen(FALSE);
            os::setClock(nullptr);
        }
    } restore;
    ASSERT_EQ(start(), 0);
    // The picture's timer waits while the test takes its picture.
    CSplashWnd::KillTheTimer();
    CSplashWnd* splash = CSplashWnd::c_pSplashWnd;
    ASSERT_NE(splash, nullptr);
    splash->Raise();
    pump();
    capture(splash).SaveFile(screenshotFolder() + "/MainFrameWindow.Splash.png", wxBITMAP_TYPE_PNG);
    CSplashWnd::ResetTheTimer();
    // A box stops the picture's timer: the time left is kept for when it starts again.
    clock.advance(std::chrono::milliseconds(1000));
    frame->ShowMessage("Look here", MB_OK, 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Look here"});
    EXPECT_EQ(CSplashWnd::m_nTimerCountLeft, CSplashWnd::kDurationMs - 1000);
}

TEST_F(MainFrameWindow, TheScanControllersAnnouncementStartsTheInquiryAndItsEndStopsStarts)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CPelixLinkState* link = frame->GetLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(CTavikDoc::GetLink(), link);
    EXPECT_FALSE(link->IsPelixRunning());

    // The scan controller's pipe answers inquiries.
    int inquiries = 0;
    TheScanlink().SetExchange([&](const SCAN_MSG& request, SCAN_MSG& reply) {
        inquiries += request.id == kScanlinkInquiry;
        reply.status = kScanMsgAccepted;
        return true;
    });
    struct Restore {
        ~Restore() { TheScanlink().SetExchange(nullptr); }
    } restore;

    // The announcement: a second later, on the frame's timer, the first inquiry goes out.
    frame->OnScanlinkPost({kScanlinkConnectedMessage, nullptr, nullptr});
    EXPECT_EQ(inquiries, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (inquiries == 0 && std::chrono::steady_clock::now() < deadline)
        pump(10);
    EXPECT_EQ(inquiries, 1);
    EXPECT_TRUE(link->IsPelixRunning());
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The scan controller went away: no protocol starts until it answers again.
    frame->OnScanlinkPost({kScanlinkGoneMessage, nullptr, nullptr});
    EXPECT_FALSE(link->IsPelixRunning());
}

TEST_F(MainFrameWindow, ABurstOfHostRecordsWaitsAsOneCallAndShowsTheLastReadings)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CPelixLinkState* link = frame->GetLink();
    ASSERT_NE(link, nullptr);
    // A script of ours is under way, so a record's readings are shown; its answer is not among them.
    link->m_bCommandPending = TRUE;
    link->m_dwTag = 99;
    pump();
    ASSERT_FALSE(wxTheApp->HasPendingEvents());
    const auto record = [](std::uint8_t reading, const char* autofocus) {
        auto host = std::make_shared<HOST_STATUS>();
        const auto bytes = std::span(reinterpret_cast<std::byte*>(host->bytes), kHostStatusSize);
        os::storeLE32(bytes, kHostInstrumentState, 61);
        host->bytes[kHostReading1] = reading;
        host->bytes[kHostReading2] = reading;
        std::memcpy(host->bytes + kHostAutofocusText, autofocus, std::strlen(autofocus));
        return ScanlinkPost{kScanlinkAnswerMessage, host, nullptr};
    };
    // The session's records arrive faster than the frame takes them; one in the middle brings an
    // autofocus text.
    for (int k = 1; k <= 100; ++k)
        frame->GetScanWindow().Post(record(std::uint8_t(k), k == 50 ? "Focus 3" : ""));
    ASSERT_TRUE(wxTheApp->HasPendingEvents());
    // One queued call of the frame handles them all: the readings are the last record's and the
    // text is not lost.
    static_cast<wxEvtHandler*>(frame)->ProcessPendingEvents();
    EXPECT_FALSE(wxTheApp->HasPendingEvents());
    wxListCtrl* readings = frame->GetSampleView()->GetReadingsList();
    ASSERT_NE(readings, nullptr);
    EXPECT_EQ(readings->GetItemText(0, 0).utf8_string(), FormatReading(100 * 1100 / 255));
    EXPECT_EQ(readings->GetItemText(0, 1).utf8_string(), FormatReading(100 * 1100 / 255));
    std::string info;
    EXPECT_TRUE(link->GetInfoMessage(info));
    EXPECT_EQ(info, "Focus 3");
    link->m_bCommandPending = FALSE;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MainFrameWindow, TheAutomationItemSwitchesRemoteControlOffAndOn)
{
    setIdentifier("ZQ01");
    CTavikApp::m_static_bAutomation = TRUE;
    CTavikApp::m_static_bRemoteControl = TRUE;
    struct Restore {
        ~Restore()
        {
            CTavikApp::m_static_bAutomation = CTavikApp::m_static_bRemoteControl = FALSE;
            // The switch set the plate set-up's automation too; later tests in this process expect
            // it off.
            CPlateCatalogBoxTavik::SetAutomation(FALSE);
        }
    } restore;
    ASSERT_EQ(start(), 0);
    const int id = ui::wxIdOf(CMainFrame::kCmdRemoteControl);
    ASSERT_NE(frame->GetMenuBar()->FindItem(id), nullptr);
    const auto itemText = [&] {
        wxUpdateUIEvent update(id);
        frame->ProcessWindowEvent(update);
        return update.GetText().utf8_string();
    };
    EXPECT_EQ(itemText(), "Automation  ON");
    wxWindow* startButton = frame->GetTaskView()->GetDlgItem(ZQ_CTaskView1::IDC_START);
    ASSERT_NE(startButton, nullptr);
    frame->ShowMessage("Waiting for the client", MB_ABORTRETRYIGNORE, 1);
    ASSERT_NE(CMainFrame::GetAutomationMessage(), nullptr);

    // Off: the operator has the buttons again, the waiting notice goes; on: the client has them.
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
    EXPECT_FALSE(CTavikApp::m_static_bRemoteControl);
    EXPECT_EQ(itemText(), "Automation  OFF");
    EXPECT_EQ(CMainFrame::GetAutomationMessage(), nullptr);
    EXPECT_TRUE(startButton->IsEnabled());
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(CTavikApp::m_static_bRemoteControl);
    EXPECT_EQ(itemText(), "Automation  ON");
    EXPECT_FALSE(startButton->IsEnabled());
}

TEST_F(MainFrameWindow, RemovingTheLastRunsPlateClearsWhatIsShownOfIt)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
    ASSERT_NE(record, nullptr);
    record->SetPlateRun("P1", "R1", "");
    document->SetRunTitle("P1", "R1");
    ASSERT_NE(document->GetShownTitle().find("P1R1"), std::string::npos);

    struct Case {
        const char* plate;
        const char* run;
        bool cleared;
    } cases[] = {{"P2", "R1", false}, {"P1", "R2", false}, {"P1", "R1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plate) + c.run);
        ui::sendMessage(frame, CMainFrame::kPlateRemoved, reinterpret_cast<WPARAM>(c.plate),
                        reinterpret_cast<LPARAM>(c.run));
        std::string plate;
        record->GetPlateRun(&plate, nullptr, nullptr);
        EXPECT_EQ(plate, c.cleared ? "" : "P1");
        EXPECT_EQ(document->GetShownTitle().find("P1R1") == std::string::npos, c.cleared);
    }
    ASSERT_NE(frame->GetSampleView()->GetGraphView(), nullptr);
    EXPECT_EQ(frame->GetSampleView()->GetGraphView()->m_csMessage, "No running samples.");
    showTab(CMainFrame::kTabRunImage);
}

TEST_F(MainFrameWindow, TheElectropherogramAttributesKeepTheGraphsRange)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CElectrophrgrmDlg* dialog = frame->GetElectrophrgrmDlg();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(frame->GetSampleView()->GetGraphView(), nullptr);
    EXPECT_EQ(frame->GetSampleView()->GetGraphView()->m_pRange, &dialog->GetRange());
    bool seen = false;
    new WhenShown<CElectrophrgrmDlg>([&](CElectrophrgrmDlg* shown) {
        seen = true;
        EXPECT_EQ(shown, dialog);
        expectLegible(shown);
        shown->EndDialog(IDCANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, ui::wxIdOf(CMainFrame::kCmdElectropherogramAttributes));
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(seen);
}

// The frame keeps these dialogs for the whole run: each opens again, shows what the last OK took
// and its OK takes effect every time.
TEST_F(MainFrameWindow, KeptDialogsOpenAgainAndTheirOKTakesEffectEachTime)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    views->FrameDialogs().RecreateOverrideDialog(3);
    auto menu = [&](int command) {
        return [this, command] {
            wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(command));
            frame->ProcessWindowEvent(event);
        };
    };
    auto check = [](CDialog* dialog, int id, bool value) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(id));
        ASSERT_NE(box, nullptr);
        if (box->GetValue() == value)
            return;
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        // Changes the shown dialog for this round; returns what the controls showed on arrival.
        std::function<std::string(CDialog*, int)> change;
        std::function<std::string()> taken; // what the frame holds after OK
    };
    const Case cases[] = {
        {"electropherogram range", menu(CMainFrame::kCmdElectropherogramAttributes),
         [&](CDialog* d, int round) {
             check(d, CElectrophrgrmDlg::IDC_AUTOSCALE, false);
             const std::string before = d->GetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM);
             d->SetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM, std::to_string(1000 + round));
             return before;
         },
         [&] { return std::to_string(frame->GetElectrophrgrmDlg()->GetRange().m_nMaximum); }},
        {"run image normalising", menu(CMainFrame::kCmdRunImageAttributes),
         [&](CDialog* d, int round) {
             auto* box = dynamic_cast<wxCheckBox*>(d->GetDlgItem(CBaseColorMoreDlg::IDC_NORMALISE));
             const std::string before = box && box->GetValue() ? "1" : "0";
             check(d, CBaseColorMoreDlg::IDC_NORMALISE, round % 2 == 1);
             return before;
         },
         [&] { return std::string(frame->GetBaseColorMoreDlg()->m_bNormalise ? "1" : "0"); }},
        {"override steps",
         [views] {
             views->CommandOverride().RunOverrideDialog(2, {"hv 1", "hv 2", "hv 3"}, "Run", "P1", "Run");
         },
         [&](CDialog* d, int round) {
             CSCLCheckListBox* list = dynamic_cast<COverrideDlg*>(d)->GetList();
             std::string before;
             for (int i = 0; i < list->GetCount(); ++i) {
                 before += list->GetCheck(i) ? '1' : '0';
                 list->SetCheck(i, i == round ? 0 : 1);
             }
             return before;
         },
         [&] {
             std::string taken;
             for (int i = 0; i < 3; ++i)
                 taken += views->CommandOverride().IsCommandSelected(2, i) ? '1' : '0';
             return taken;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown, taken;
        for (int round = 1; round <= 2; ++round) {
            bool seen = false;
            new WhenShown<CDialog>([&](CDialog* d) {
                seen = true;
                shown.push_back(c.change(d, round));
                expectLegible(d);
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(d->GetDlgItem(IDOK));
                d->GetDlgItem(IDOK)->ProcessWindowEvent(ok);
            });
            c.open();
            EXPECT_TRUE(seen) << "round " << round;
            taken.push_back(c.taken());
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], taken[0]); // the second opening shows what the first OK took
        EXPECT_NE(taken[1], taken[0]);
    }
}

TEST_F(MainFrameWindow, AutomaticBaseCallingTakesTheDialogsOptionsOnOK)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    const int id = ui::wxIdOf(CMainFrame::kCmdAutomaticBaseCalling);
    const auto checked = [&] {
        wxUpdateUIEvent update(id);
        frame->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetEnabled()); // a sequencing application
        return update.GetChecked();
    };
    CPlateParamSettings::m_static_IniAttributes.m_csBaseCallerNames = {"", "Caller A", "Caller B"};
    CPlateParamSettings::m_static_IniAttributes.m_csDefaultBaseCaller = "Caller A";
    CProtocolOptions::Get().m_BaseCallOptions.m_bAutomaticBaseCalling = 1;
    EXPECT_TRUE(checked());

    struct Case {
        int answer;
        bool automatic;
        const char* caller;
    } cases[] = {{IDCANCEL, true, "Caller A"}, {IDOK, false, "Caller B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        bool seen = false;
        new WhenShown<CBaseCallingDlg>([&](CBaseCallingDlg* dialog) {
            seen = true;
            EXPECT_EQ(dialog->m_csBaseCaller, "Caller A");
            dialog->m_bAutomaticBaseCalling = 0;
            dialog->m_csBaseCaller = "Caller B";
            expectLegible(dialog);
            dialog->EndDialog(c.answer);
        });
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
        EXPECT_TRUE(seen);
        EXPECT_EQ(checked(), c.automatic);
        EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_csDefaultBaseCaller, c.caller);
    }
}

TEST_F(MainFrameWindow, PlateEditingEndsCommandEditModeAndAnInvalidDefaultIsOnlyQuestioned)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(CPlateParamSettings::EditEnabled());
    // Edit mode the operator keeps stays when plate editing ends; the command's own ends with it.
    for (BOOL byCommand : {FALSE, TRUE}) {
        SCOPED_TRACE(byCommand);
        frame->SetEditModeByCommand(byCommand);
        EXPECT_EQ(ui::sendMessage(frame, CMainFrame::kLeaveEditMode, 0, 0), 0);
        EXPECT_EQ(CPlateParamSettings::EditEnabled(), !byCommand);
        EXPECT_FALSE(frame->IsEditModeByCommand());
    }

    messages.clear();
    for (int answer : {IDYES, IDNO}) {
        answers = {answer};
        const char* text = "The default chemistry \"Green\" is not installed.";
        EXPECT_EQ(ui::sendMessage(frame, CMainFrame::kInvalidDefault, reinterpret_cast<WPARAM>(text), 0), 0);
    }
    const std::string shown =
        "The default chemistry \"Green\" is not installed.\n\nDo you want to select a valid default now?";
    EXPECT_EQ(messages, (std::vector<std::string>{shown, shown}));
    EXPECT_EQ(frame->GetCurrentTab(), CMainFrame::kTabPlateSetup);
}

TEST_F(MainFrameWindow, CapillariesNotFoundAreReportedOncePerRunWithoutWaiting)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CZQ_HistoryList* log = frame->GetTaskView()->GetHistoryList();
    ASSERT_NE(log, nullptr);
    const auto packet = [](std::uint16_t capillaryError) {
        auto bytes = std::make_shared<std::vector<std::byte>>(CPktcodec::GetDataPacketSize());
        (*bytes)[64] = std::byte(capillaryError & 0xFF);
        (*bytes)[65] = std::byte(capillaryError >> 8);
        return ScanlinkPost{kScanlinkPacketMessage, nullptr, bytes};
    };
    const std::string text = "Unable to find capillaries. Use the default template.";
    const auto reported = [&] {
        int rows = 0;
        for (int row = 0; row < log->GetRowCount(); ++row)
            rows += log->GetRowText(row).find(text) != std::string::npos;
        return rows;
    };

    // Found capillaries keep the check armed; not found ends it with one row and one box.
    document->m_bCapillaryCheckArmed = TRUE;
    frame->OnScanlinkPost(packet(0));
    EXPECT_TRUE(document->m_bCapillaryCheckArmed);
    EXPECT_EQ(reported(), 0);
    frame->OnScanlinkPost(packet(0x0100));
    pump();
    EXPECT_FALSE(document->m_bCapillaryCheckArmed);
    EXPECT_EQ(reported(), 1);
    EXPECT_TRUE(messages.empty()) << "the box does not wait: " << messages.front();
    EXPECT_TRUE(CPSDFileAddInjection::CloseMessageBox());
    frame->OnScanlinkPost(packet(1));
    pump();
    EXPECT_EQ(reported(), 1);
    EXPECT_FALSE(CPSDFileAddInjection::CloseMessageBox());
    showTab(CMainFrame::kTabInstrumentControl);
}

TEST_F(MainFrameWindow, TheEnginesRowsReachTheActivityLog)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CZQ_HistoryList* log = frame->GetTaskView()->GetHistoryList();
    ASSERT_NE(log, nullptr);
    const int before = log->GetRowCount();
    // A step's end and an error of two lines, the second without the time.
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_EQ(views, frame);
    views->ActivityLog().AddActivity("Done");
    views->ActivityLog().AddActivity("Error: the scan controller refused");
    views->ActivityLog().AddActivityLine("on node 3");
    ASSERT_EQ(log->GetRowCount(), before + 3);
    // Blank protocol, plate and run, the status in its column, then the time ("%m/%d/%y ...") or
    // three blanks; no application (that is for "Sent" rows).
    EXPECT_EQ(log->GetRowText(before).rfind("| | | |Done|", 0), 0u) << log->GetRowText(before);
    EXPECT_EQ(log->GetRowText(before).find('/'), 14u) << log->GetRowText(before);
    EXPECT_EQ(log->GetItemText(before, 3).utf8_string(), "Done");
    EXPECT_EQ(log->GetItemText(before, 5).utf8_string(), "");
    EXPECT_EQ(log->GetRowText(before + 2), "| | | |on node 3|   |");
    EXPECT_EQ(views->ActivityLog().GetActivityLogCount(), before + 3);
    showTab(CMainFrame::kTabInstrumentControl);
}

TEST_F(MainFrameWindow, AStepsStartAndEndReachTheTaskViewSoTheNextTaskCanStart)
{
    // The run engine reaches the task view only through the frame's hooks: a finished or reset
    // step must leave the row idle, Start on and Stop off, and the remote status no longer busy.
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_EQ(views, frame);
    ZQ_CTaskView1* view = frame->GetTaskView();
    CTaskListBox* list = view->GetTaskList();
    wxWindow* startButton = view->GetDlgItem(ZQ_CTaskView1::IDC_START);
    wxWindow* stopButton = view->GetDlgItem(ZQ_CTaskView1::IDC_STOP);
    ASSERT_NE(startButton, nullptr);
    ASSERT_NE(stopButton, nullptr);
    EXPECT_EQ(views->TaskView().GetStoreCapillariesTask(), list->GetStoreRow());
    EXPECT_EQ(views->TaskView().GetFocusTask(), list->GetFocusRow());
    EXPECT_EQ(views->TaskView().GetReplaceCapillariesTask(), list->GetReplaceRow());
    const int fill = 0;
    ASSERT_EQ(list->GetTaskName(fill, TRUE), "Matrix Fill and Prerun");
    CZQ_HistoryList* history = view->GetHistoryList();
    const int rows = history->GetRowCount();

    const auto startStep = [&](int task) {
        views->TaskView().SetIdle(FALSE);
        views->TaskView().SetActiveTask(task);
        views->TaskView().LogProtocolSent();
        pump();
        EXPECT_EQ(list->GetRunningRow(), task);
        EXPECT_FALSE(startButton->IsEnabled());
        EXPECT_TRUE(stopButton->IsEnabled());
        EXPECT_TRUE(frame->IsTaskRunning()) << "a remote define is refused while it runs";
    };
    startStep(fill);
    ASSERT_EQ(history->GetRowCount(), rows + 1);
    EXPECT_EQ(history->GetRowText(rows).rfind("|Matrix Fill and Prerun| | |Sent|", 0), 0u)
        << history->GetRowText(rows);

    // Done: the workflow moves on to the prerun, which the operator can start at once.
    views->ActivityLog().AddActivity("Done");
    views->TaskView().OnProtocolFinished();
    pump();
    EXPECT_EQ(list->GetRunningRow(), -1);
    EXPECT_FALSE(frame->IsTaskRunning());
    EXPECT_EQ(list->CTaskList::GetCurSel(), list->GetPrerunRow());
    EXPECT_EQ(views->TaskView().GetNextTask(), list->GetPrerunRow());
    EXPECT_TRUE(startButton->IsEnabled());
    EXPECT_FALSE(stopButton->IsEnabled());

    // Stopped: the same task is offered again.
    startStep(list->GetPrerunRow());
    views->TaskView().ResetToTask(list->GetPrerunRow());
    pump();
    EXPECT_EQ(list->GetRunningRow(), -1);
    EXPECT_FALSE(frame->IsTaskRunning());
    EXPECT_EQ(list->CTaskList::GetCurSel(), list->GetPrerunRow());
    EXPECT_TRUE(startButton->IsEnabled());
    EXPECT_FALSE(stopButton->IsEnabled());
    EXPECT_TRUE(messages.empty()) << messages.front();
    showTab(CMainFrame::kTabInstrumentControl);
}

TEST_F(MainFrameWindow, TheRunImageSharesItsPageAndTheEndOfAWholeRunDropsItsTitle)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    frame->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
    frame->SelectTab(CMainFrame::kTabRunImage, TRUE);
    pump();
    const int page = frame->GetClientSize().y - CMainFrame::kReservedHeight;
    EXPECT_EQ(frame->GetRunImageView()->GetSize().y, page / 2);
    EXPECT_EQ(frame->GetSampleView()->GetRect().GetBottom(), page - 1);
    EXPECT_NEAR(frame->GetRunImageSplit(), 0.5, 0.01);

    CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
    ASSERT_NE(record, nullptr);
    struct Case {
        std::vector<unsigned char> used;
        const char* sheet;
        int mode;
        bool cleared;
    } cases[] = {
        {{1, 0, 0, 0}, "", 2, false}, // more injections of the plate follow
        {{1, 1, 1, 1}, "S1", 2, false}, // chosen with a parameter sheet
        {{1, 1, 1, 1}, "", 2, true},
        {{1, 0, 0, 0}, "S1", 1, true}, // a cleared run always goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + c.sheet + std::to_string(c.used[1]));
        record->SetPlateRun("P1", "R1", "");
        record->m_used = c.used;
        document->m_csParameterSheetName = c.sheet;
        document->SetRunTitle("P1", "R1");
        ASSERT_NE(document->GetShownTitle().find("P1R1"), std::string::npos);
        frame->GetSampleView()->SetDisplayState(IDS_NO_RUNNING_SAMPLES, c.mode);
        EXPECT_EQ(document->GetShownTitle().find("P1R1") == std::string::npos, c.cleared);
    }
    document->m_csParameterSheetName.clear();
}

TEST_F(MainFrameWindow, TheOperatorDragsTheRunImageSplitUntilThePageIsLaidOutAgain)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    frame->SelectTab(CMainFrame::kTabRunImage, TRUE);
    pump();
    CSplitterWnd* splitter = frame->GetRunSplitter();
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->IsShownOnScreen());
    EXPECT_EQ(splitter->GetPane(0, 0), frame->GetRunImageView());
    EXPECT_EQ(splitter->GetPane(1, 0), frame->GetSampleView());
    const int height = splitter->GetClientSize().y;
    ASSERT_EQ(frame->GetRunImageView()->GetSize().y, height / 2);

    // Taken by the bar and let go 60 pixels lower: the bricks grow, the sample data shrink, and
    // the frame keeps the upper pane's share of the splitter.
    const int bar = height / 2 + CSplitterWnd::kGap / 2;
    drag(splitter, wxPoint(100, bar), wxPoint(100, bar + 60));
    EXPECT_EQ(frame->GetRunImageView()->GetSize().y, height / 2 + 60);
    EXPECT_EQ(frame->GetSampleView()->GetRect().GetTop(), height / 2 + 60 + CSplitterWnd::kGap);
    EXPECT_EQ(frame->GetSampleView()->GetRect().GetBottom(), height - 1);
    EXPECT_NEAR(frame->GetRunImageSplit(), double(height / 2 + 60) / height, 0.001);
    int ideal = 0, minimum = 0;
    splitter->GetRowInfo(0, ideal, minimum);
    EXPECT_EQ(ideal, height / 2 + 60);
    captureWithStatusBar(frame);
    expectLegible(frame);

    // Another page and back: the layout shares the page half and half again, and the frame's own
    // layout does not count as the operator's split.
    frame->SelectTab(CMainFrame::kTabPlateSetup, TRUE);
    frame->SelectTab(CMainFrame::kTabRunImage, TRUE);
    pump();
    EXPECT_EQ(frame->GetRunImageView()->GetSize().y, height / 2);
    EXPECT_NEAR(frame->GetRunImageSplit(), double(height / 2 + 60) / height, 0.001);
}

TEST_F(MainFrameWindow, TheOperatorAnswersEveryBoxOnTheScreenAndRemoteControlKeepsThemNotices)
{
    using namespace remotelink;
    setIdentifier("ZQ01");
    const std::string error = "Instrument error: Lid open\n";
    const auto instrumentError = [&](CMainFrame* f) {
        return f->ShowMessage(error, MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2, 1);
    };

    // The operator's program: each box is on the screen with its exact text and the buttons of
    // its kind, and the answer clicked is the one its caller gets.
    {
        StartedTavik tavik;
        ASSERT_TRUE(tavik.start({}));
        CMainFrame* f = tavik.frame();
        pump();
        ASSERT_TRUE(messages.empty()) << messages.front();
        ui::installWxMessageBoxes();
        const auto answering = [&](int button, const char* picture, const std::function<int()>& show) {
            ui::testing::ShownMessageBox shown;
            new WhenShown<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
                shown = ui::testing::readMessageBox(box);
                expectLegible(box);
                capture(box).SaveFile(screenshotFolder() + "/MainFrameWindow." + picture + ".png",
                                      wxBITMAP_TYPE_PNG);
                wxWindow* chosen = box->FindWindow(button);
                ASSERT_NE(chosen, nullptr);
                click(chosen, wxPoint(chosen->GetClientSize().x / 2, chosen->GetClientSize().y / 2));
            });
            const int answer = show();
            pump();
            return std::make_pair(shown, answer);
        };
        std::filesystem::create_directories(screenshotFolder());
        auto [box, answer] = answering(wxID_NO, "InstrumentErrorBox", [&] { return instrumentError(f); });
        EXPECT_EQ(box.text, error);
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"&Abort", "&Ignore", "&Retry"}));
        EXPECT_EQ(box.defaultButton, "&Retry");
        EXPECT_EQ(answer, IDRETRY);

        auto [expired, ok] = answering(wxID_OK, "PostPrerunBox", [&] {
            f->GetTaskView()->GetTaskList()->OnWaitExpired(std::time(nullptr));
            return IDOK;
        });
        EXPECT_EQ(expired.text, "The Post-Prerun time expired.");
        EXPECT_EQ(expired.buttons, std::vector<std::string>{"&OK"});
        EXPECT_TRUE(messages.empty()) << "nothing went past the screen: " << messages.front();
        f->Destroy();
        pump();
    }

    // Under remote control the same calls become notices for the controlling program, no box.
    ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    StartedTavik tavik;
    ASSERT_TRUE(tavik.start({"/A"}));
    CMainFrame* f = tavik.frame();
    pump();
    const auto notices = [] {
        RemoteRequest request;
        RemoteReply reply;
        std::string why;
        EXPECT_TRUE(callTavik(request, &reply, &why)) << why;
        return reply.notices;
    };
    (void)notices();
    EXPECT_EQ(instrumentError(f), IDOK);
    f->GetTaskView()->GetTaskList()->OnWaitExpired(std::time(nullptr));
    const std::vector<RemoteNotice> got = notices();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, NoticeKind::UserInterventionError);
    EXPECT_EQ(got[0].text, error);
    EXPECT_TRUE(messages.empty()) << "a box under remote control: " << messages.front();
    ui::postMessage(f, CTavikStatus::kRemoteAnswer, 3);
    pump();
    f->Destroy();
    pump();
}

TEST_F(MainFrameWindow, UnderAutomationAServerNoClientCanReachEndsTheProgram)
{
    // Another program serves the remote-control socket already.
    struct Other : CTavikRemoteBase {
        HRESULT ExecuteCommand(void*, int*, int*, int, int*, BSTR*) override { return S_OK; }
    } other;
    std::string text;
    ASSERT_TRUE(other.IsAttached(text)) << text;
    setIdentifier("ZQ01");
    ui::setMessageBoxHandler([this](std::string_view shown, unsigned) {
        messages.emplace_back(shown);
        return IDOK;
    });
    StartedTavik tavik;
    EXPECT_FALSE(tavik.start({"/A"}));
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Another Tavik is under remote control already."});
    EXPECT_EQ(tavik.frame(), nullptr);
}

TEST_F(MainFrameWindow, TheActivityLogKeepsItsTitledColumnsAcrossAReloadAndHoldsTheTaskNames)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    frame->SetSize(1200, 900);
    frame->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
    pump();
    ZQ_CTaskView1* view = frame->GetTaskView();
    CZQ_HistoryList* log = view->GetHistoryList();
    const std::vector<std::string> titles = {"Protocol", "Date/Time", "Status"};
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(log->GetColumnCount(), 6);
        int sum = 0;
        for (int c = 0; c < 6; ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
            ASSERT_TRUE(log->GetColumn(c, column));
            EXPECT_FALSE(column.GetText().empty()) << "column " << c << " has no title";
            sum += log->GetColumnWidth(c);
        }
        // The columns fill the list: no toolkit-default columns beside an empty stretch.
        EXPECT_NEAR(sum, log->GetClientSize().x, 2);
        EXPECT_GE(log->GetColumnWidth(0), log->GetTextExtent("Inject Samples and Run").x + 12)
            << "the injection task's name is cut";
    };
    log->AddActivity("Sent", TRUE, "Inject Samples and Run", "Run01", "P1", nullptr);
    pump();
    check("started");
    // An application switch reloads the log from the document.
    view->ReloadHistory();
    frame->SetSize(1024, 740);
    log->AddActivity("Sent", TRUE, "Inject Samples and Run", "Run02", "P2", nullptr);
    pump();
    check("reloaded");
    std::filesystem::create_directories(screenshotFolder());
    capture(view).SaveFile(screenshotFolder() + "/MainFrameWindow.ActivityLogReloaded.png",
                           wxBITMAP_TYPE_PNG);
    expectLegible(frame);
}

TEST_F(MainFrameWindow, ADisabledTaskSelectedSaysWhyStartIsGrey)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0);
    frame->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
    pump();
    ZQ_CTaskView1* view = frame->GetTaskView();
    CTaskListBox* list = view->GetTaskList();
    wxWindow* startButton = view->GetDlgItem(ZQ_CTaskView1::IDC_START);
    int disabled = -1, enabled = -1;
    for (int row = 0; row < list->GetCount(); ++row)
        (list->IsTaskEnabled(row) ? enabled : disabled) = row;
    ASSERT_GE(disabled, 0) << "the fresh workflow holds no task back";
    ASSERT_GE(enabled, 0);
    const auto clickRow = [&](int row) {
        click(list, wxPoint(20, row * list->GetItemHeight() + list->GetItemHeight() / 2));
        pump();
    };
    const auto prompt = [&] { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); };

    clickRow(disabled);
    ASSERT_EQ(list->CTaskList::GetCurSel(), disabled);
    EXPECT_FALSE(startButton->IsEnabled());
    std::filesystem::create_directories(screenshotFolder());
    EXPECT_EQ(prompt(), "Held back by the workflow (right-click: Override...)");
    // The whole reason fits the message pane at the frame's first size.
    wxRect pane;
    ASSERT_TRUE(frame->GetStatusBar()->GetFieldRect(0, pane));
    EXPECT_LT(frame->GetStatusBar()->GetTextExtent(wxString::FromUTF8(prompt())).x, pane.width - 8);
    captureWithStatusBar(frame).SaveFile(screenshotFolder() + "/MainFrameWindow.DisabledTaskSelected.png",
                                         wxBITMAP_TYPE_PNG);
    expectLegible(frame);

    // An enabled task takes the word away again.
    clickRow(enabled);
    EXPECT_TRUE(startButton->IsEnabled());
    EXPECT_EQ(prompt(), "");
}

TEST_F(MainFrameWindow, FileExitWhileAWorkflowRunsAsksTheOperatorAndCancelKeepsTheRun)
{
    setIdentifier("ZQ01");
    StartedTavik tavik;
    ASSERT_TRUE(tavik.start({}));
    pump();
    // The program's main installs the window boxes before its start-up; the test's own start does it here.
    ui::installWxMessageBoxes();
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_EQ(views, tavik.frame());
    CTaskListBox* list = tavik.frame()->GetTaskView()->GetTaskList();
    // The engine reports the first task sent: the workflow runs until its end comes.
    const int fill = 0;
    views->TaskView().SetIdle(FALSE);
    views->TaskView().SetActiveTask(fill);
    views->TaskView().LogProtocolSent();
    tavik.frame()->GetTaskView()->SelectParameterTab(1);
    list->SetFocus();
    pump();
    ASSERT_EQ(list->GetRunningRow(), fill);
    ASSERT_EQ(os::readProfileString("Global Parameters", "Instrument Param Page", "0", prefs.c_str()), "0");

    struct Shown : ui::testing::ShownMessageBox {
        bool seen = false;
    };
    // File > Exit through the menu bar with Alt and the mnemonics, or by its key Ctrl+X; the box is
    // answered with a click.
    const auto exitAnswering = [&](int button, const char* picture, bool byKey) {
        Shown shown;
        new WhenShown<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
            shown.seen = true;
            static_cast<ui::testing::ShownMessageBox&>(shown) = ui::testing::readMessageBox(box);
            expectLegible(box);
            capture(box).SaveFile(screenshotFolder() + "/MainFrameWindow." + picture + ".png",
                                  wxBITMAP_TYPE_PNG);
            wxWindow* chosen = box->FindWindow(button);
            ASSERT_NE(chosen, nullptr);
            click(chosen, wxPoint(chosen->GetClientSize().x / 2, chosen->GetClientSize().y / 2));
        });
        CMainFrame* f = tavik.frame();
        f->Raise();
        f->SetFocus();
        pump();
        if (byKey) {
            // A text field keeps Ctrl+X for cutting; the task list passes it to the menu.
            list->SetFocus();
            pump();
            key('x', wxMOD_CONTROL);
        } else {
            key('F', wxMOD_ALT);
            pump();
            key('X');
        }
        pump();
        return shown;
    };
    std::filesystem::create_directories(screenshotFolder());
    const char* question = "If you exit now, the currently running workflow will not be completed.\n"
                           "Are you sure you want to exit the Tavik?";

    // Cancel, the default: the program and its run go on.
    const Shown cancelled = exitAnswering(wxID_CANCEL, "ExitWhileRunningBox", false);
    ASSERT_TRUE(cancelled.seen) << "no box on File > Exit while the workflow runs";
    EXPECT_EQ(cancelled.text, question);
    EXPECT_EQ(cancelled.buttons, (std::vector<std::string>{"&Cancel", "&OK"}));
    EXPECT_EQ(cancelled.defaultButton, "&Cancel");
    ASSERT_NE(tavik.frame(), nullptr) << "Cancel closed the program";
    EXPECT_TRUE(tavik.frame()->IsShown());
    EXPECT_EQ(list->GetRunningRow(), fill) << "Cancel stopped the run";
    // The start settings were written before the question, so a cancelled close kept them too.
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Param Page", "", prefs.c_str()), "1");

    // OK: the program ends. The item shows its key, and the key asks the same.
    const wxMenuItem* exitItem = tavik.frame()->GetMenuBar()->FindItem(ui::wxIdOf(CMainFrame::kCmdExit));
    ASSERT_NE(exitItem, nullptr);
    EXPECT_EQ(exitItem->GetItemLabel(), "E&xit\tCtrl+X");
    const Shown confirmed = exitAnswering(wxID_OK, "ExitConfirmedBox", true);
    EXPECT_TRUE(confirmed.seen);
    EXPECT_EQ(confirmed.text, question);
    pump();
    EXPECT_EQ(tavik.frame(), nullptr) << "OK left the program open";
}

TEST_F(MainFrameWindow, AConfirmBoxWithTheFocusOptionCallsUpTheFocusDialogWhoseStopStopsTheStep)
{
    setIdentifier("ZQ01");
    WritePrivateProfileString("Focus", "Step", "4", prefs.c_str());
    StartedTavik tavik;
    ASSERT_TRUE(tavik.start({}));
    CMainFrame* f = tavik.frame();
    pump();
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_EQ(views, f);
    // Nothing stored yet: the focus position a protocol line asks for is 0.
    EXPECT_EQ(views->FrameDialogs().GetFocusPosition(), 0);

    constexpr int kConfirmBox = 51811;
    const auto clickButton = [](wxDialog* dialog, int id) {
        wxWindow* button = dialog->FindWindow(ui::wxIdOf(id));
        EXPECT_NE(button, nullptr) << id;
        if (!button) {
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    };
    // The operator continues in the confirm box; the focus dialog then waits for Set or Stop.
    const auto confirmThenFocus = [&](const std::function<void(CFocusDlg*)>& answer) {
        bool focusShown = false;
        new WhenShown<CConfirmDialog>([&](CConfirmDialog* confirm) {
            new WhenShown<CFocusDlg>([&](CFocusDlg* focus) {
                focusShown = true;
                answer(focus);
            });
            clickButton(confirm, IDOK);
        });
        const int result = f->RunScriptDialog(kConfirmBox, "Look at the focus. | Focus Dialog", -1);
        pump();
        EXPECT_TRUE(focusShown) << "no focus dialog after the confirm box";
        return result;
    };

    // Set keeps the offset; the protocol goes on and its focus placeholder follows.
    std::filesystem::create_directories(screenshotFolder());
    const int set = confirmThenFocus([&](CFocusDlg* focus) {
        EXPECT_TRUE(focus->FindWindow(ui::wxIdOf(CFocusDlg::IDC_STOP))->IsShown())
            << "Stop stands in for Cancel";
        EXPECT_FALSE(focus->FindWindow(ui::wxIdOf(IDCANCEL))->IsShown());
        auto* offset = dynamic_cast<wxTextCtrl*>(focus->FindWindow(ui::wxIdOf(CFocusDlg::IDC_OFFSET)));
        EXPECT_NE(offset, nullptr);
        if (!offset)
            return focus->EndModal(wxID_CANCEL);
        offset->SetFocus();
        offset->SelectAll();
        type("6");
        pump();
        expectLegible(focus);
        capture(focus).SaveFile(screenshotFolder() + "/MainFrameWindow.FocusDialog.png", wxBITMAP_TYPE_PNG);
        clickButton(focus, IDOK);
    });
    EXPECT_EQ(set, IDOK);
    // Step times offset; the second instrument type counts half the offset, rounded up.
    EXPECT_EQ(views->FrameDialogs().GetFocusPosition(), f->GetInstrument().type == 2 ? 4 * 3 : 4 * 6);
    char stored[16] = {};
    GetPrivateProfileString("Focus", "Focus Offset", "", stored, sizeof stored, prefs.c_str());
    EXPECT_STREQ(stored, "6");

    // Stop ends the step as the confirm box's own Stop would.
    const int stopped = confirmThenFocus([&](CFocusDlg* focus) { clickButton(focus, CFocusDlg::IDC_STOP); });
    EXPECT_EQ(stopped, CConfirmDialog::kStop);
    f->Destroy();
    pump();
}

TEST_F(MainFrameWindow, TheStoredCurrentThresholdsClassTheCapillariesCurrents)
{
    setIdentifier("ZQ01");
    ASSERT_TRUE(WritePrivateProfileSection(
        "Current Threshold", "Night=0|900|800|200|100\0Day=1|60000|50000|2000|1000\0", prefs.c_str()));
    StartedTavik tavik;
    ASSERT_TRUE(tavik.start({}));
    pump();
    const CTavikDoc* doc = tavik.app()->GetDocument();
    ASSERT_NE(doc, nullptr);
    // The default setting "Day": upper limit 60000, upper marginal 50000, lower marginal 2000,
    // lower limit 1000.
    const struct {
        std::uint32_t current;
        int currentClass;
    } cases[] = {{65000, 2}, {60000, 2}, {59999, 1}, {50000, 1},
                 {2000, 0},  {1999, -1}, {1000, -1}, {999, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(doc->ClassifyCurrent(c.current), c.currentClass) << c.current;
    tavik.frame()->Destroy();
    pump();
}

// The program started as its main starts it, on the instrument-control page, with the scan
// controller standing idle at the run page's temperature (40 degrees C in the bundled template).
class StartedWorkflow : public MainFrameWindow {
protected:
    void SetUp() override
    {
        MainFrameWindow::SetUp();
        setIdentifier("ZQ01");
        ASSERT_TRUE(tavik.start({}));
        pump();
        f = tavik.frame();
        ASSERT_EQ(CTavikDoc::GetTaskView(), f);
        previousLink = CTavikDoc::GetLink();
        link.temperature = 40;
        CTavikDoc::SetLink(&link);
        f->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
        pump();
        view = f->GetTaskView();
        list = view->GetTaskList();
        log = view->GetCommandLog();
        fill = 0;
        ASSERT_EQ(list->GetTaskName(fill, TRUE), "Matrix Fill and Prerun");
        // "Override..." from the context menu, then the first step ("Fill") from the step menu.
        ui::setPopupMenuHandler([](wxMenu& menu, wxPoint) {
            return menu.FindItem(CTaskListBox::kOverrideCommand) ? CTaskListBox::kOverrideCommand
                                                                 : CTaskListBox::kFirstStepCommand;
        });
    }
    void TearDown() override
    {
        ui::setPopupMenuHandler({});
        CEventInOut::DeleteAllEvents();
        CTavikDoc::SetLink(previousLink);
        if (tavik.frame()) {
            tavik.frame()->Destroy();
            pump();
        }
        MainFrameWindow::TearDown();
    }
    void rightClickRow(int row)
    {
        click(list, wxPoint(20, row * list->GetItemHeight() + list->GetItemHeight() / 2), 0,
              wxMOUSE_BTN_RIGHT);
        pump();
    }
    static void clickButton(wxDialog* dialog, int id)
    {
        wxWindow* button = dialog->FindWindow(ui::wxIdOf(id));
        EXPECT_NE(button, nullptr) << id;
        if (!button)
            return dialog->EndModal(wxID_CANCEL);
        click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    }
    // Clicks into the shown password dialog's field, types `password` and clicks OK.
    static void enter(CPasswordDlg* dialog, const char* password)
    {
        wxWindow* edit = dialog->GetDlgItem(CPasswordDlg::IDC_PASSWORD);
        EXPECT_EQ(wxWindow::FindFocus(), edit) << "the field has the focus when the dialog opens";
        click(edit, wxPoint(edit->GetClientSize().x / 2, edit->GetClientSize().y / 2));
        type(password);
        pump();
        clickButton(dialog, IDOK);
        pump();
    }
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < log->GetCount(); ++i)
            lines.push_back(log->GetText(i));
        return lines;
    }
    // The operator starts `row`'s first step out of turn with the right password, its lines left
    // as offered.
    void overrideRow(int row)
    {
        new WhenShown<CPasswordDlg>([&](CPasswordDlg* password) {
            new WhenShown<COverrideDlg>([&](COverrideDlg* dialog) {
                offered = dialog->GetList()->GetCount();
                clickButton(dialog, IDOK);
            });
            enter(password, "wqk");
        });
        rightClickRow(row);
    }

    StartedTavik tavik;
    CMainFrame* f = nullptr;
    FakeLink link;
    CPelixLink* previousLink = nullptr;
    ZQ_CTaskView1* view = nullptr;
    CTaskListBox* list = nullptr;
    CCommandLog* log = nullptr;
    int fill = -1;
    int offered = -1;
};

TEST_F(StartedWorkflow, OverrideAndIgnoreAskForThePasswordAndAStepOutsideTheTemperatureWaits)
{
    // Outside the run page's band around its set temperature a focus step waits when asked.
    link.temperature = 45;
    answers = {IDYES};
    // A step that started anyway would wait in its confirm box: it is stopped there.
    bool confirmShown = false;
    new WhenShown<CConfirmDialog>([&](CConfirmDialog* confirm) {
        confirmShown = true;
        clickButton(confirm, CConfirmDialog::IDC_STOP);
    });
    overrideRow(list->GetFocusRow());
    EXPECT_FALSE(confirmShown);
    ASSERT_EQ(messages.size(), 1u) << "no temperature question";
    EXPECT_EQ(messages[0],
              "The temperature is 45 degrees C. \nYou should wait until it reaches  40 degrees C as "
              "specified in Instrument Parameters.\nDo you want to wait?");
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the step started at 45 degrees";
    messages.clear();
    link.temperature = 40;

    // Cancel at the password: nothing starts.
    bool asked = false;
    new WhenShown<CPasswordDlg>([&](CPasswordDlg* password) {
        asked = true;
        clickButton(password, IDCANCEL);
    });
    rightClickRow(fill);
    EXPECT_TRUE(asked) << "Override... started without the password";
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // A wrong password is refused in a box and the prompt stays, emptied; the right one opens
    // "Override Commands", whose OK starts the step.
    bool refusedAndKept = false;
    std::string typedAfterRefusal = "?";
    new WhenShown<CPasswordDlg>([&](CPasswordDlg* password) {
        enter(password, "wqx");
        refusedAndKept = password->IsModal() && password->IsShown();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(password->GetDlgItem(CPasswordDlg::IDC_PASSWORD)))
            typedAfterRefusal = edit->GetValue().utf8_string();
        new WhenShown<COverrideDlg>([&](COverrideDlg* dialog) {
            offered = dialog->GetList()->GetCount();
            std::filesystem::create_directories(screenshotFolder());
            capture(dialog).SaveFile(screenshotFolder() + "/MainFrameWindow.OverrideAfterPassword.png",
                                     wxBITMAP_TYPE_PNG);
            clickButton(dialog, IDOK);
        });
        enter(password, "wqk");
    });
    rightClickRow(fill);
    EXPECT_EQ(messages, (std::vector<std::string>{"This is not a valid password"}));
    EXPECT_TRUE(refusedAndKept);
    EXPECT_EQ(typedAfterRefusal, "");
    EXPECT_EQ(offered, 2) << "the Fill step's two lines";
    ASSERT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the override did not start the step";
    messages.clear();

    // The scan controller reports an error; Ignore asks for the password before it is accepted:
    // Cancel shows the box again, the right password lets the step go on with its next line.
    answers = {IDIGNORE, IDIGNORE};
    int prompts = 0;
    new WhenShown<CPasswordDlg>([&](CPasswordDlg* password) {
        ++prompts;
        // Watched for only once this one has ended.
        clickButton(password, IDCANCEL);
        new WhenShown<CPasswordDlg>([&](CPasswordDlg* again) {
            ++prompts;
            enter(again, "wqk");
        });
    });
    const std::size_t sentBefore = link.sent.size();
    EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51611, 3, 17));
    pump();
    EXPECT_EQ(prompts, 2);
    ASSERT_EQ(messages.size(), 2u) << "the error box, then again after the cancelled password";
    EXPECT_EQ(messages[0], "Error on node " + link.nodeText + "17\n");
    EXPECT_EQ(link.sent.size(), sentBefore + 1) << "Ignore did not go on with the next line";
    CZQ_HistoryList* history = view->GetHistoryList();
    EXPECT_NE(history->GetRowText(history->GetRowCount() - 1).find("Error /Ignore/"), std::string::npos)
        << history->GetRowText(history->GetRowCount() - 1);
}

TEST_F(StartedWorkflow, TheCommandLogMarksWhatRunsAndTheAbortAndTheNextRunResetsTheBricks)
{
    // The bricks still show the last run's scans until the next run starts.
    CBrickListCtrl* bricks = f->GetRunImageView()->GetBrickCtrl();
    ASSERT_NE(bricks, nullptr);
    const std::vector<std::uint32_t> values(std::size_t(bricks->GetBrickCount()) * 4, 1000);
    const std::vector<std::uint32_t> currents(std::size_t(bricks->GetBrickCount()), 20000);
    f->BrickDisplay().AddBrickScanData(values, currents);
    ASSERT_EQ(bricks->State().GetScanCount(), 1);

    overrideRow(fill);
    ASSERT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
    EXPECT_EQ(bricks->State().GetScanCount(), 0) << "the next run did not reset the bricks";
    const std::vector<std::string> listed = logLines();
    ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
    // Each line sent is marked while the scan controller runs it.
    EXPECT_EQ(log->GetFirstHighlighted(), 0);
    EXPECT_EQ(log->GetLastHighlighted(), 0);
    ASSERT_TRUE(CEventInOut::DeliverCommandDone(CEventInOut::kRunId));
    pump();
    EXPECT_EQ(log->GetFirstHighlighted(), 1);
    EXPECT_EQ(log->GetLastHighlighted(), 1);

    // Abort in the error box: the marker follows the marked line, then the abort commands, marked.
    answers = {IDABORT};
    EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 3, 0));
    pump();
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{listed[0], listed[1], " ... ",
                                        "<<<<<<<<<<      Aborting:      >>>>>>>>>", " ", "hv 0"}));
    EXPECT_EQ(log->GetFirstHighlighted(), 5);
    EXPECT_EQ(log->GetLastHighlighted(), 5);
    view->SelectLogTab(1);
    pump();
    expectLegible(f);
    capture(f).SaveFile(screenshotFolder() + "/MainFrameWindow.CommandLogAborting.png", wxBITMAP_TYPE_PNG);
}
