// WholeRoadWindowTest.cpp -- the run-control program's whole road driven from its windows as an
// operator drives it: the main frame on the bundled installation, linked to pelix and the
// simulated instrument, the injection task chosen in the task view and started, the plate typed
// into "Select a Plate" with the scanner's terminator; while the run records, the run image page's
// coloured rows and a brick's electropherogram; afterwards the 96 sample files, the batch caller's
// SCF files and the activity log's rows.
#include <tavikui/HistoryList.h>
#include <tavikshell/MainFrame.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/RunImageView.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikshell/SftTabs.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikStatusBar.h>
#include <tavikui/ZQESDView.h>

#include <ui/Commands.h>

#include "../../platewise/tests/PlateTestKit.h"
#include "LivePelix.h"
#include "RunFolderChecks.h"
#include "StartedTavik.h"
#include "WhenShown.h"

#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <platewise/PlateFile.h>
#include <platewise/PlateSettings.h>
#include <remotelink/TavikRemoteBase.h>
#include <sampleio/CapNaming.h>
#include <scanlink/HostWatch.h>
#include <scanlink/ScanlinkSession.h>
#include <scanlink/Zqipc.h>
#include <scsi/Port.h>
#include <spooler/Spooler.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using runchecks::kCalledWells;
using runchecks::wellId;

// The host record's instrument state once the instrument runs its firmware.
constexpr std::uint32_t kInstrumentReady = 61;
// What a pump may take of the queue while a run records.
constexpr std::chrono::milliseconds kRecordingPumpBudget{500};

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == extension)
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

class WholeRoadWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        // The instrument, pelix and the program's clock run twenty-five times faster than real time
        // (the programs inherit the scale): slow enough that a loaded machine's window still sees
        // the run recording before it ends.
        ::setenv("CORVEX_TIME_SCALE", "0.04", 1);
        GuiTest::SetUp();
        previousLog = wxLog::SetActiveTarget(&log);
        savedType = CSampleioNaming::GetInstrumentType();
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        ASSERT_EQ(testkit::runTool(std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null", nullptr), 0);

        // The bundled installation; its templates and the plate catalog in the instrument-control
        // folder, the runs stored in data/, the calls in calls/.
        const fs::path install = root / "install";
        fs::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", install,
                 fs::copy_options::recursive);
        // A run of minutes holds no read the plug-in calls; the batch caller exports the samples
        // it failed to call too, so each called well gets its SCF file.
        std::string settings = testkit::readFile(install / "Corvex.ini");
        settings.insert(settings.find('\n') + 1, "EXPORT IF BASE CALLING FAILED\tY\n");
        testkit::writeFile(install / "Corvex.ini", settings);
        fs::create_directories(root / "ic" / "Dbase");
        fs::create_directories(root / "data");
        fs::copy(install / "Templates", root / "ic" / "Templates");
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        ASSERT_TRUE(os::Registry::setString(corvex, "DataSystemPath", install.string()));
        ASSERT_TRUE(os::Registry::setString(corvex + "\\Instrument Control", "Path", (root / "ic").string()));

        // The base-calling installation: the batch caller, the shipped plug-in and the bundled
        // table of base callers.
        const fs::path basecall = root / "basecall";
        fs::create_directories(basecall);
        fs::create_symlink(BATCHCALL_PATH, basecall / "batchcall");
        fs::copy_file(CALLPLUG_MODULE, basecall / "callplug.so");
        fs::copy_file(install / "BaseCall.ini", basecall / "BaseCall.ini");
        ASSERT_TRUE(os::Registry::setString(corvex + "\\Base Calling", "Path", basecall.string()));
        ASSERT_TRUE(
            os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string()));
        ASSERT_TRUE(os::Registry::setString(corvex + "\\Base Calling", "AnalyzedDataPath",
                                            (root / "calls").string()));
        // The registered spooler is a script that keeps zvmspooler's standard error for the test.
        spoolerLog = root / "spooler.err";
        testkit::writeFile(root / "server", "#!/bin/sh\nexec '" + std::string(ZVMSPOOLER_PATH) +
                                                "' --once \"$@\" 2>> '" + spoolerLog.string() + "'\n");
        fs::permissions(root / "server", fs::perms::owner_all);
        ASSERT_TRUE(spooler::registerSpoolerServer((root / "server").string(), nullptr));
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
        tavik.reset();
        document.reset();
        pelix.reset();
        instrument.reset();
        wxLog::SetActiveTarget(previousLog);
        CSampleioNaming::SetInstrumentType(savedType);
        CProtocolOptions::Get() = CProtocolOptions();
        ::unsetenv("CORVEX_TIME_SCALE");
    }

    // The instrument has run before: its last task was a prerun, whose wait has run out, so the
    // workflow offers the injection.
    void seedEarlierPrerun()
    {
        testkit::writeFile(root / "install" / "Tavik.ini",
                           "[History List]\r\n"
                           "number of items=3\r\n"
                           "0=|Prerun Only| | |Sent|12/13/26 10:00:00|Sequencing\r\n"
                           "1=| | | |Done|12/13/26 10:10:00|\r\n"
                           "2=|Prerun Only| | |Expired|12/13/26 10:40:00|\r\n");
    }

    // Plate `name` in the catalog: a sample in every well, named after it, injected for 20 s at
    // 1.5 kV and run for `minutes` at 9.5 kV; the wells of kCalledWells name the base caller, the
    // others none.
    void writePlate(int minutes, const std::string& name = "P1")
    {
        CAttributes a = platetest::plateRecord(name.c_str());
        a.csChemistry = "Green Terminators";
        a.csLaserMode = "Green";
        a.nRunTime = minutes;
        CRecordExtras extras(96);
        for (int w = 0; w < 96; ++w) {
            a.csaSampleNames[std::size_t(w)] = "S" + wellId(w);
            extras.wellKeys[std::size_t(w)] = {"BASE CALLER"};
            extras.wellValues[std::size_t(w)] = {kCalledWells.count(wellId(w)) ? "Callplug" : ""};
        }
        CPlateFile file;
        file.SetData(platetest::plateBytes(a, &extras));
        ASSERT_TRUE(file.Save((root / "ic" / "Dbase" / (name + ".plt")).c_str(), nullptr));
    }

    // The simulated instrument and pelix, once pelix reports the instrument ready.
    void startInstrument()
    {
        // pelix counts the instrument's acknowledgement time-out on the scaled clock too: its 23 s
        // became half a second, less than a starved simulator took to acknowledge the stop of its
        // scan, and pelix then closed the running script as if the instrument had failed. The
        // installation keeps the 23 s in real time.
        const char* scale = std::getenv("CORVEX_TIME_SCALE");
        const double factor = scale ? std::atof(scale) : 1.0;
        ASSERT_GT(factor, 0.0);
        ASSERT_TRUE(os::Registry::setDword(std::string(kRegstoreRoot) + "\\Corvex", "ScsiTimeOut",
                                           std::uint32_t(23.0 / factor)));
        // The instrument holds 16 strokes for a host that falls behind; on the faster clock it holds
        // 8 s of real time. pelix gives up when no instrument answers, so it starts after.
        instrument.emplace(std::vector<std::string>{ESCSIM_PATH, "--port", "0", "--boot", "--fifo", "800"});
        const auto up = Clock::now() + std::chrono::seconds(60);
        while (!scsi::openPort(0) && Clock::now() < up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pelix.emplace(std::vector<std::string>{PELIX_PATH}, true);
        // The program knows its instrument by the identifier pelix stores once the instrument answers.
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        const auto identified = Clock::now() + std::chrono::seconds(60);
        while (os::Registry::getString(corvex, "InstrumentID").value_or("").empty() &&
               Clock::now() < identified)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(os::Registry::getString(corvex, "InstrumentID").value_or("").empty());
        // pelix loads the instrument's firmware after it first answers and refuses scripts while the
        // instrument reboots: a client of the test's own waits until pelix reports it ready.
        {
            livepelix::Window probeWindow;
            ScanlinkSession probe;
            probe.SetWindow(&probeWindow);
            bool ready = false;
            const auto booted = Clock::now() + std::chrono::seconds(60);
            while (!ready && Clock::now() < booted) {
                probe.DoCAECommand1();
                if (std::optional<ScanlinkPost> post = probeWindow.next(std::chrono::milliseconds(200)))
                    ready = post->message == kScanlinkAnswerMessage && post->answer &&
                            os::loadLE32(os::bytesOf(std::span(post->answer->bytes)), kHostInstrumentState) ==
                                kInstrumentReady;
            }
            probe.Stop();
            ASSERT_TRUE(ready) << "pelix never reported the instrument ready";
        }
    }

    // The frame's own message loop until `done` holds or `limit` of real time has passed (the
    // programs may be sanitized, the machine loaded).
    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            pumpBriefly();
        }
        return true;
    }

    // Waits for the page, not for the queue to run dry: while a run records, its packets and
    // records keep the queue busy for as long as the run lasts on a starved machine.
    void clickTab(int tab)
    {
        const CRect r = frame->GetTabStrip()->GetTabRect(tab);
        click(frame->GetTabStrip(), wxPoint((r.left + r.right) / 2, r.bottom / 2));
        pumpUntil([&] { return frame->GetCurrentTab() == tab; }, std::chrono::seconds(30));
    }

    // Rows of the run image in which at least one brick shows a channel's colour.
    int colouredRows()
    {
        CBrickScanState& state = frame->GetRunImageView()->GetBrickCtrl()->State();
        int coloured = 0;
        for (int row = 0; row < state.GetRowCount(); ++row)
            for (int brick = 0; brick < state.GetBrickCount(); ++brick)
                if (state.Winner(row, brick) != 0) {
                    ++coloured;
                    break;
                }
        return coloured;
    }

    // The share of the bricks' pixels in `picture` (the frame's, as the operator sees it) that are
    // neither black nor grey: the cells the run image coloured.
    double paintedBrickShare(CBrickListCtrl* bricks, const wxImage& picture)
    {
        const wxPoint at = bricks->GetScreenPosition() - frame->ClientToScreen(wxPoint(0, 0));
        const wxSize size = bricks->GetClientSize();
        long cells = 0, coloured = 0;
        for (const CRect& r : bricks->GetBrickRects())
            for (int y = at.y + bricks->GetItemTop() + 2;
                 y < std::min(at.y + size.y, picture.GetHeight()) - 2; ++y)
                for (int x = at.x + r.left + 2; x < std::min(at.x + int(r.right), picture.GetWidth()) - 2;
                     ++x) {
                    ++cells;
                    const int red = picture.GetRed(x, y), green = picture.GetGreen(x, y),
                              blue = picture.GetBlue(x, y);
                    coloured += std::max({red, green, blue}) - std::min({red, green, blue}) > 60;
                }
        return cells ? double(coloured) / double(cells) : 0.0;
    }

    wxLogStderr log;
    wxLog* previousLog = nullptr;
    testkit::TempRoot root;
    fs::path spoolerLog;
    std::optional<livepelix::Child> instrument, pelix;
    std::unique_ptr<CTavikDoc> document;
    // The program as its main starts it, for the remote client's road.
    std::optional<StartedTavik> tavik;
    CMainFrame* frame = nullptr;
    CInstrumentType savedType = kInstrument96;
};

} // namespace

TEST_F(WholeRoadWindow, AnOperatorRecordsAPlateFromTheTaskViewAndTheSpoolerCallsIt)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    if (!testkit::haveTool("scf_info"))
        GTEST_SKIP() << "scf_info (io_lib) is not installed";
    // The day's plates are in the catalog before the program starts. Each run lasts long enough on
    // the faster clock for the window to be seen recording it: the run shows as recording only
    // while the scan runs and its run pause has begun, and the pause begins once the run voltage is
    // up. Starved sanitized programs fall seconds behind a clock this fast (the instrument's
    // packets queue up ahead of the voltage's answer), so a run of a few real seconds can end its
    // scan before its pause begins, or before the window has shown it. On two cores shared with two
    // busy loops the pause began four seconds after the data set, and the window's clicks, checks
    // and picture took more than the 25 s a run of 12 minutes then had left.
    writePlate(20);
    writePlate(20, "P2");

    startInstrument();
    if (HasFatalFailure())
        return;

    document = std::make_unique<CTavikDoc>();
    frame = new CMainFrame(document.get());
    ASSERT_EQ(frame->OnCreate(), 0) << (messages.empty() ? "" : messages.front());
    frame->Show();
    frame->CompleteStartup();
    frame->ActivateLink();
    pump();
    // 0x466, the inquiry and its answers until the instrument is up mark pelix running.
    ASSERT_TRUE(pumpUntil([&] {
        CPelixLinkState* link = frame->GetLink();
        int code = 31;
        ZQIPC_GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
        return link && link->IsPelixRunning() && !link->m_bFirstContact && !ZQIPC_PelixDownOrReboot() &&
               code != 31;
    })) << "the link to pelix";
    EXPECT_TRUE(messages.empty()) << messages.front();
    messages.clear();

    // A fresh installation offers the matrix fill first. The operator starts it from the
    // instrument-control page (its menu of steps answered with the first, "Fill"), then the prerun
    // the workflow recommends next, after which the injection is recommended.
    clickTab(CMainFrame::kTabInstrumentControl);
    ASSERT_EQ(frame->GetCurrentTab(), CMainFrame::kTabInstrumentControl);
    ZQ_CTaskView1* view = frame->GetTaskView();
    CTaskListBox* list = view->GetTaskList();
    CZQ_HistoryList* history = view->GetHistoryList();
    wxWindow* start = view->GetDlgItem(ZQ_CTaskView1::IDC_START);
    const int task = list->GetInjectRow();
    ASSERT_GE(task, 0);
    EXPECT_EQ(list->GetTaskName(task, TRUE), "Inject Samples and Run");
    const int fill = [&] {
        for (int row = 0; row < list->GetCount(); ++row)
            if (list->GetTaskName(row, TRUE) == "Matrix Fill and Prerun")
                return row;
        return -1;
    }();
    ASSERT_GE(fill, 0);
    EXPECT_EQ(history->GetRowCount(), 0);
    const auto selectRow = [&](int row) {
        click(list, wxPoint(20, row * list->GetItemHeight() + list->GetItemHeight() / 2));
        pump();
        EXPECT_EQ(list->CTaskList::GetCurSel(), row);
        EXPECT_TRUE(start->IsEnabled()) << list->GetTaskName(row, TRUE);
    };
    const auto pressStart = [&] {
        click(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
    };
    // The task that starts at `first` of the log ends with "Done".
    const auto awaitDone = [&](int first, const std::string& name) {
        ASSERT_TRUE(pumpUntil([&] { return history->GetRowCount() >= first + 2; }))
            << name << " did not end; " << (messages.empty() ? "no message" : messages.front());
        EXPECT_EQ(history->GetRowText(first).rfind("|" + name + "|", 0), 0u) << history->GetRowText(first);
        EXPECT_EQ(history->GetItemText(first + 1, 3).utf8_string(), "Done") << history->GetRowText(first + 1);
        EXPECT_TRUE(messages.empty()) << messages.front();
    };
    const auto fillAndPrerun = [&] {
        ASSERT_TRUE(list->IsTaskEnabled(fill));
        const int first = history->GetRowCount();
        std::string firstStep;
        ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
            wxMenuItem* item = menu.FindItem(CTaskListBox::kFirstStepCommand);
            firstStep = item ? item->GetItemLabelText().utf8_string() : "";
            return item ? CTaskListBox::kFirstStepCommand : 0;
        });
        selectRow(fill);
        pressStart();
        awaitDone(first, "Matrix Fill and Prerun");
        ui::setPopupMenuHandler({});
        EXPECT_EQ(firstStep, "Fill");
        ASSERT_EQ(list->CTaskList::GetCurSel(), list->GetPrerunRow());
        selectRow(list->GetPrerunRow());
        pressStart();
        awaitDone(first + 2, "Prerun Only");
        EXPECT_EQ(list->CTaskList::GetCurSel(), task);
        EXPECT_TRUE(list->IsTaskEnabled(task));
    };
    fillAndPrerun();
    ui::setPopupMenuHandler({});
    if (HasFatalFailure())
        return;

    // The operator picks the injection task and presses Start; "Select a Plate" takes the plate as
    // a scanner enters it: its ID and the terminator, which presses OK.
    selectRow(task);
    const std::string terminator = CPlateParamSettings::m_static_IniAttributes.m_csPlateIDTerminator;
    EXPECT_EQ(terminator, "_");
    std::string offered;
    bool closed = false;
    new WhenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
        offered = shown->GetTitle().utf8_string();
        wxWindow* field = shown->GetDlgItem(CSelectPlateDlg::IDC_PLATE_ID);
        field->SetFocus();
        pump();
        type(("P1" + terminator).c_str());
        pump();
        closed = !shown->IsModal();
    });
    // Once the run starts its posts never stop: the click that starts it, and the clicks and
    // pictures while it records, take their share of the queue, not all of it, or they would last
    // as long as the run.
    std::optional<PumpBudget> whileRecording(std::in_place, kRecordingPumpBudget);
    pressStart();
    ASSERT_TRUE(pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) != nullptr; },
                          std::chrono::seconds(30)))
        << "no run started; " << (messages.empty() ? "no message" : messages.front()) << "; dialog '"
        << offered << "'";
    EXPECT_EQ(offered, "Select a Plate");
    EXPECT_TRUE(closed) << "the terminator pressed OK";
    EXPECT_TRUE(messages.empty()) << messages.front();

    // While it records, the operator sees it live: the status bar's run time moves, the PMTs read
    // the voltage the run set (700 V, which the instrument holds in steps of 1100/255 V), the
    // bricks fill with colour on screen; a click on B01's brick brings its electropherogram of
    // four traces (B01 holds a good read; the simulated A01 is blocked).
    clickTab(CMainFrame::kTabRunImage);
    ASSERT_EQ(frame->GetCurrentTab(), CMainFrame::kTabRunImage);
    const auto running = [] { return CEventInOut::FindEvent(CEventInOut::kRunId) != nullptr; };
    CTavikStatusBar* bar = frame->GetTavikStatusBar();
    ASSERT_TRUE(pumpUntil([&] { return bar->IsRunning() || !running(); }) && running()) << "no scan started";
    const auto elapsed = [&] { return bar->GetStatusText(CTavikStatusBar::kElapsedField).utf8_string(); };
    const std::string before = elapsed();
    // The pane moves on the status bar's clock, which a starved loop runs late: the wait is for the
    // pane, for as long as the run is shown.
    const auto moved = [&] { return elapsed() > before && elapsed() > kElapsedPaneText; };
    EXPECT_TRUE(pumpUntil([&] { return moved() || !bar->IsRunning(); }) && moved())
        << "the run time stood at '" << before << "'";
    wxListCtrl* pmts = frame->GetSampleView()->GetReadingsList();
    const auto pmt = [&](int column) {
        return std::atoi(pmts->GetItemText(0, column).utf8_string().c_str());
    };
    const auto set = [&] { return std::abs(pmt(0) - 700) <= 5 && std::abs(pmt(1) - 700) <= 5; };
    EXPECT_TRUE(pumpUntil([&] { return set() || !bar->IsRunning(); }) && set())
        << "PMTs " << pmts->GetItemText(0, 0) << " " << pmts->GetItemText(0, 1);
    ASSERT_TRUE(pumpUntil([&] { return colouredRows() >= 20 || !running(); }) && running())
        << "coloured rows " << colouredRows() << " of "
        << frame->GetRunImageView()->GetBrickCtrl()->State().GetRowCount();
    CBrickListCtrl* bricks = frame->GetRunImageView()->GetBrickCtrl();
    // The picture while the run is shown: the bricks, the PMTs and the run time in the status bar.
    // One short round, not a pump until the queue runs dry, which lasts as long as the run's
    // records.
    pumpBriefly();
    const bool live = bar->IsRunning();
    const wxImage recording = captureWithStatusBar(frame);
    fs::create_directories(screenshotFolder());
    recording.SaveFile(screenshotFolder() + "/WholeRoadWindow.Recording.png", wxBITMAP_TYPE_PNG);
    const double share = paintedBrickShare(bricks, recording);
    EXPECT_TRUE(live && share > 0.05) << share << " of the bricks' pixels in colour while the run was "
                                      << (live ? "shown" : "no longer shown");
    ASSERT_TRUE(pumpUntil([&] { return bricks->IsSelectionEnabled() == TRUE; }, std::chrono::seconds(30)));
    int b01 = 0;
    while (b01 < 95 && CSampleioNaming::GetCapFileSuffix(b01, true) != "B01")
        ++b01;
    const CRect brick = bricks->GetBrickRects().at(std::size_t(CBrickListCtrl::CapillaryToBrick(b01)));
    click(bricks, wxPoint((brick.left + brick.right) / 2, bricks->GetItemTop() + 8 + 10));
    CTavikGraphView* graph = frame->GetSampleView()->GetGraphView();
    ASSERT_TRUE(pumpUntil([&] { return graph->m_naTraceChannels.size() == 4; }, std::chrono::seconds(30)))
        << "traces " << graph->m_naTraceChannels.size();
    EXPECT_EQ(document->m_nSelectedCapillary, b01 + 1);
    EXPECT_EQ(ui::windowText(frame->GetSampleView()->GetDlgItem(CZQESDView::IDC_WELL)), "B01");
    EXPECT_EQ(ui::windowText(frame->GetRunImageView()->GetDlgItem(CRunImageView::kLabelId)),
              "Sample Name:  SB01");
    EXPECT_EQ(graph->m_naTraceChannels, (std::vector<int>{0, 1, 2, 3}));
    expectLegible(frame);

    ASSERT_TRUE(pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "the run did not end";
    whileRecording.reset();
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Every well's sample file carries plate P1 in its standard and its extended header.
    const fs::path runFolder = os::hostPath(document->m_csRunFolder);
    std::string listing;
    const std::map<std::string, std::string> plates = runchecks::plateIdsOf(runFolder, listing);
    EXPECT_EQ(plates.size(), 96u) << listing;
    for (int w = 0; w < 96; ++w)
        EXPECT_EQ(plates.contains("S" + wellId(w)) ? plates.at("S" + wellId(w)) : "", "P1 P1") << wellId(w);

    // The activity log: the task sent with its plate, run and application, then its end.
    const int rows = history->GetRowCount();
    ASSERT_GE(rows, 2);
    EXPECT_EQ(history->GetRowText(rows - 2).rfind("|Inject Samples and Run|P1|Run01|Sent|", 0), 0u)
        << history->GetRowText(rows - 2);
    EXPECT_EQ(history->GetRowText(rows - 2).substr(history->GetRowText(rows - 2).rfind('|')), "|Sequencing");
    EXPECT_EQ(history->GetItemText(rows - 1, 3).utf8_string(), "Done") << history->GetRowText(rows - 1);

    // The finished run leaves the task view ready for the next task without a restart: Start on,
    // Stop off, no row drawn running, and the workflow's next task selected. The operator starts
    // it, answers its instruction, and the view is ready again.
    wxWindow* stop = view->GetDlgItem(ZQ_CTaskView1::IDC_STOP);
    EXPECT_TRUE(start->IsEnabled());
    EXPECT_FALSE(stop->IsEnabled());
    EXPECT_EQ(list->GetRunningRow(), -1);
    clickTab(CMainFrame::kTabInstrumentControl);
    const int store = list->GetStoreRow();
    ASSERT_EQ(list->CTaskList::GetCurSel(), store);
    std::string instruction;
    new WhenShown<CConfirmDialog>([&](CConfirmDialog* shown) {
        instruction = ui::windowText(shown->GetDlgItem(CConfirmDialog::IDC_TEXT));
        wxWindow* ok = shown->FindWindow(ui::wxIdOf(IDOK));
        ASSERT_NE(ok, nullptr);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
    });
    click(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
    ASSERT_TRUE(pumpUntil([&] { return history->GetRowCount() >= rows + 2; }, std::chrono::seconds(60)))
        << "the second task did not end; " << (messages.empty() ? "no message" : messages.front());
    EXPECT_EQ(instruction, "Put the capillaries into the storage buffer.");
    EXPECT_EQ(history->GetRowText(rows).rfind("|Store Capillaries|", 0), 0u) << history->GetRowText(rows);
    EXPECT_EQ(history->GetItemText(rows + 1, 3).utf8_string(), "Done") << history->GetRowText(rows + 1);
    EXPECT_TRUE(start->IsEnabled());
    EXPECT_FALSE(stop->IsEnabled());
    EXPECT_EQ(list->GetRunningRow(), -1);
    // The second plate of the day, without a restart: the operator fills the matrix and preruns
    // again, then injects P2; its run shows live too.
    fillAndPrerun();
    ui::setPopupMenuHandler({});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(list->IsTaskEnabled(task));
    std::string offeredAgain;
    new WhenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
        offeredAgain = shown->GetTitle().utf8_string();
        shown->GetDlgItem(CSelectPlateDlg::IDC_PLATE_ID)->SetFocus();
        pump();
        type(("P2" + terminator).c_str());
        pump();
    });
    selectRow(task);
    whileRecording.emplace(kRecordingPumpBudget);
    pressStart();
    ASSERT_TRUE(pumpUntil(running, std::chrono::seconds(30)))
        << "P2 did not start; " << (messages.empty() ? "no message" : messages.front());
    EXPECT_EQ(offeredAgain, "Select a Plate");
    clickTab(CMainFrame::kTabRunImage);
    ASSERT_TRUE(pumpUntil([&] { return bar->IsRunning() || !running(); }) && running()) << "P2 never scanned";
    const std::string second = elapsed();
    const int leftOver = colouredRows();
    // The picture is taken as soon as the run time has moved and the bricks show colour, while P2
    // still records.
    ASSERT_TRUE(pumpUntil([&] {
                    return (elapsed() > second && elapsed() > kElapsedPaneText && colouredRows() >= 5) ||
                           !running();
                }) &&
                running())
        << "P2's run time stood at '" << second << "'; coloured rows " << colouredRows() << " (" << leftOver
        << " at its start)";
    const wxImage secondRecording = captureWithStatusBar(frame);
    const bool secondLive = bar->IsRunning();
    const std::string shownTime = elapsed();
    secondRecording.SaveFile(screenshotFolder() + "/WholeRoadWindow.SecondPlate.png", wxBITMAP_TYPE_PNG);
    const double secondShare = paintedBrickShare(bricks, secondRecording);
    EXPECT_TRUE(secondLive && secondShare > 0.02 && shownTime > kElapsedPaneText)
        << secondShare << " of the bricks' pixels in colour, the run time at '" << shownTime
        << "', while P2 was " << (secondLive ? "shown" : "no longer shown") << "; " << leftOver
        << " coloured rows at its start";
    expectLegible(frame);
    ASSERT_TRUE(pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "P2's run did not end";
    whileRecording.reset();
    EXPECT_TRUE(messages.empty()) << messages.front();
    const fs::path secondFolder = os::hostPath(document->m_csRunFolder);
    EXPECT_NE(secondFolder, runFolder);
    const std::map<std::string, std::string> secondPlates = runchecks::plateIdsOf(secondFolder, listing);
    EXPECT_EQ(secondPlates.size(), 96u) << listing;
    for (int w = 0; w < 96; ++w)
        EXPECT_EQ(secondPlates.contains("S" + wellId(w)) ? secondPlates.at("S" + wellId(w)) : "", "P2 P2")
            << wellId(w);
    EXPECT_EQ(history->GetItemText(history->GetRowCount() - 1, 3).utf8_string(), "Done");

    // The spooler, started on demand, runs the batch caller once per called well of each plate;
    // io_lib reads each SCF file it wrote.
    const std::size_t calls = 2 * kCalledWells.size();
    const auto spooled = Clock::now() + std::chrono::minutes(3);
    while (filesIn(root / "calls", ".scf").size() < calls && Clock::now() < spooled)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto scf = filesIn(root / "calls", ".scf");
    EXPECT_EQ(scf.size(), calls) << testkit::readFile(spoolerLog)
                                 << testkit::readFile(runFolder / "basecall.log");
    for (const fs::path& file : scf) {
        std::string info;
        ASSERT_EQ(testkit::runTool("scf_info '" + file.string() + "'", &info), 0) << file;
        EXPECT_NE(info.find("Version_number       3.00"), std::string::npos) << file << "\n" << info;
    }
}

// A plate handler's host drives one Tavik through a day: P1 defined and recorded, P1 again (a rerun,
// recorded into its next run folder), P2 stopped while it records, and then a further plate is
// still taken: the program never stays busy and is never restarted. Every run that ended is read
// back by the independent reader of sample files.
TEST_F(WholeRoadWindow, ARemoteClientRunsPlatesBackToBackWithARerunAndAStopWithoutARestart)
{
    using namespace remotelink;
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    if (!testkit::haveTool("scf_info"))
        GTEST_SKIP() << "scf_info (io_lib) is not installed";
    // Short runs on a clock fifty times faster: no window has to see them recording. The data set's
    // time counts from its DATASET line, and the program sends RUNINFO, STARTSCAN and the run
    // voltage after it one answer at a time, which took starved programs four seconds of real time:
    // a run of a minute (1.2 s) closed its data set before its scan began and recorded nothing.
    // P2 is seen recording and then stopped, so its length costs nothing: it is long enough that
    // its run pause still begins while it scans when the starved programs fall seconds behind.
    ::setenv("CORVEX_TIME_SCALE", "0.02", 1);
    writePlate(8, "P1");
    writePlate(30, "P2");
    writePlate(8, "P3");
    seedEarlierPrerun();
    startInstrument();
    if (HasFatalFailure())
        return;
    tavik.emplace();
    ASSERT_TRUE(tavik->start({"/A"})) << (messages.empty() ? "" : messages.front());
    frame = tavik->frame();
    CTavikDoc* doc = tavik->app()->GetDocument();
    ASSERT_TRUE(pumpUntil([&] {
        CPelixLinkState* link = frame->GetLink();
        int code = 31;
        ZQIPC_GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
        return link && link->IsPelixRunning() && !link->m_bFirstContact && !ZQIPC_PelixDownOrReboot() &&
               code != 31;
    })) << "the link to pelix";

    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    // One command to the program, as remoteclient sends it; the program has taken it in once its
    // pending command is empty. The notices it has for the client since the last call come back.
    const auto call = [&](RemoteRequest request) {
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(request, &reply, &error)) << error;
        EXPECT_EQ(reply.result, S_OK) << reply.errorText;
        EXPECT_TRUE(pumpUntil([&] { return status->GetRemoteCommand().empty(); }, std::chrono::seconds(30)));
        return reply;
    };
    const auto notices = [&] {
        std::string texts;
        RemoteReply reply;
        std::string error;
        EXPECT_TRUE(callTavik(RemoteRequest{2, 0, 0, 0, {}}, &reply, &error)) << error;
        for (const RemoteNotice& n : reply.notices)
            texts += std::to_string(int(n.kind)) + ":" + n.text + "|";
        return texts;
    };
    const auto define = [&](const std::string& plate) {
        RemoteRequest request;
        request.code = 1;
        request.strings = {plate};
        call(request);
        return notices();
    };
    const auto running = [] { return CEventInOut::FindEvent(CEventInOut::kRunId) != nullptr; };
    // The injection task run by the client; the plate handler's scanner answers "Select a Plate".
    const auto inject = [&](const std::string& plate) {
        bool asked = false;
        new WhenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
            asked = true;
            shown->GetDlgItem(CSelectPlateDlg::IDC_PLATE_ID)->SetFocus();
            pump();
            type((plate + "_").c_str());
            pump();
        });
        RemoteRequest request;
        request.code = 2;
        request.capacity = 2;
        request.strings = {"Inject Samples and Run"};
        call(request);
        EXPECT_TRUE(pumpUntil(running, std::chrono::seconds(30)))
            << "no run of " << plate << " started; " << notices();
        EXPECT_TRUE(asked) << "no \"Select a Plate\" for " << plate;
    };
    const auto ended = [&] { return pumpUntil([&] { return !running(); }, std::chrono::seconds(90)); };
    const auto readBack = [&](const std::string& plate) {
        const fs::path folder = os::hostPath(doc->m_csRunFolder);
        std::string listing;
        const std::map<std::string, std::string> plates = runchecks::plateIdsOf(folder, listing);
        EXPECT_EQ(plates.size(), 96u) << folder << "\n" << listing;
        for (int w = 0; w < 96; ++w)
            EXPECT_EQ(plates.contains("S" + wellId(w)) ? plates.at("S" + wellId(w)) : "", plate + " " + plate)
                << wellId(w);
        return folder;
    };
    const std::string success = std::to_string(int(NoticeKind::CommandSuccessful)) + ":";

    // P1, recorded to the end.
    EXPECT_NE(define("P1").find(success), std::string::npos);
    inject("P1");
    ASSERT_TRUE(ended()) << "P1's run did not end";
    const fs::path first = readBack("P1");

    // P1 again: its rerun, recorded into a folder of its own.
    EXPECT_NE(define("P1").find(success), std::string::npos);
    inject("P1");
    ASSERT_TRUE(ended()) << "the rerun of P1 did not end";
    const fs::path rerun = readBack("P1");
    EXPECT_NE(rerun, first);
    std::string listing;
    EXPECT_EQ(runchecks::plateIdsOf(first, listing).size(), 96u) << "the rerun kept the first run\n"
                                                                 << listing;

    // P2, stopped by the client while it records.
    EXPECT_NE(define("P2").find(success), std::string::npos);
    inject("P2");
    CTavikStatusBar* bar = frame->GetTavikStatusBar();
    ASSERT_TRUE(pumpUntil([&] { return bar->IsRunning() || !running(); }) && running()) << "P2 never scanned";
    call(RemoteRequest{2, 3, 0, 0, {}});
    ASSERT_TRUE(pumpUntil([&] { return !running(); }, std::chrono::seconds(30))) << "the stop did not end P2";

    // No restart: the next plate is taken and its task starts.
    const std::string told = define("P3");
    EXPECT_NE(told.find(success), std::string::npos) << told;
    EXPECT_EQ(told.find("busy"), std::string::npos) << told;
    inject("P3");
    ASSERT_TRUE(ended()) << "P3's run did not end";
    readBack("P3");
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The spooler has the batch caller call the called wells of every run that ended; io_lib
    // reads each SCF file it wrote.
    const std::size_t calls = 3 * kCalledWells.size();
    const auto spooled = Clock::now() + std::chrono::minutes(3);
    while (filesIn(root / "calls", ".scf").size() < calls && Clock::now() < spooled)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto scf = filesIn(root / "calls", ".scf");
    EXPECT_EQ(scf.size(), calls) << testkit::readFile(spoolerLog);
    std::set<std::string> runs;
    for (const fs::path& file : scf) {
        runs.insert(file.parent_path().parent_path().filename().string().substr(0, 7));
        std::string info;
        ASSERT_EQ(testkit::runTool("scf_info '" + file.string() + "'", &info), 0) << file;
        EXPECT_NE(info.find("Version_number       3.00"), std::string::npos) << file << "\n" << info;
    }
    EXPECT_EQ(runs, (std::set<std::string>{"P1Run01", "P1Run02", "P3Run01"}));
}
