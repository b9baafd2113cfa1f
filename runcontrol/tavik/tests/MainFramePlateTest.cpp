// MainFramePlateTest.cpp -- the main frame's plate set-up page on the bundled installation: the
// catalog beside the plate parameter view, an open plate edit or a plate with missing values that
// keeps the operator on the page, a remote client's plates made through the page, and the reason a
// client's injection of one was refused, told to the client.
#include <tavikshell/MainFrame.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikui/TaskListBox.h>
#include <tavikshell/SftTabs.h>
#include <tavikui/TaskView.h>
#include <tavikshell/TavikApp.h>
#include <tavikcore/TavikDoc.h>

#include "../../platewise/tests/PlateTestKit.h"
#include "StartedTavik.h"
#include "WhenShown.h"

#include <cellform/SampleFormView.h>
#include <cellform/TableCtrl.h>
#include <ledgrid/CatalogViews.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>
#include <platewise/DrawTabCtrl.h>
#include <platewise/PlateFile.h>
#include <platewise/PlateSettings.h>
#include <remotelink/TavikCall.h>
#include <remotelink/TavikRemoteBase.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <scanlink/ScanMsg.h>
#include <scanlink/ScanlinkSession.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/GuiTest.h>
#include <ui/Splitter.h>
#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class PlatePageWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        previousLog = wxLog::SetActiveTarget(&log);
        savedType = CSampleioNaming::GetInstrumentType();
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        const fs::path install = root / "install";
        fs::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", install,
                 fs::copy_options::recursive);
        // The default plate template lies in the instrument-control folder, the catalog below it.
        fs::create_directories(root / "ic" / "Dbase");
        fs::copy(install / "Templates", root / "ic" / "Templates");
        catalog = root / "ic" / "Dbase";
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        os::Registry::setString(corvex, "DataSystemPath", install.string());
        os::Registry::setString(corvex + "\\Instrument Control", "Path", (root / "ic").string());
        os::Registry::setString(corvex + "\\Base Calling", "Path", install.string());
        os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string());
        os::Registry::setString(corvex, "InstrumentID", "ZQ01");
    }
    void TearDown() override
    {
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
    void start()
    {
        document = std::make_unique<CTavikDoc>();
        frame = new CMainFrame(document.get());
        ASSERT_EQ(frame->OnCreate(), 0) << (messages.empty() ? "" : messages.front());
        frame->Show();
        frame->CompleteStartup();
        pump();
    }
    /// A plate of the catalog, with the installation's chemistry.
    void plate(const std::string& stem, int order)
    {
        std::string name, run;
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name);
        a.csRunID = run;
        a.csChemistry = "Green Terminators";
        ASSERT_TRUE(platetest::writePlate(catalog / (stem + ".plt"), a));
        platetest::CatalogRoot::setTime(catalog / (stem + ".plt"), 1000000000 + order);
    }
    void clickTab(int tab)
    {
        const CRect r = frame->GetTabStrip()->GetTabRect(tab);
        click(frame->GetTabStrip(), wxPoint((r.left + r.right) / 2, r.bottom / 2));
        pump();
    }

    wxLogStderr log;
    wxLog* previousLog = nullptr;
    testkit::TempRoot root;
    fs::path catalog;
    std::unique_ptr<CTavikDoc> document;
    CMainFrame* frame = nullptr;
    CInstrumentType savedType = kInstrument96;
};

} // namespace

TEST_F(PlatePageWindow, ShowsTheCatalogBesideThePlateAndKeepsAnOpenEdit)
{
    plate("P1", 1);
    plate("P2Run01", 2);
    start();
    EXPECT_TRUE(messages.empty()) << messages.front();
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), box);
    EXPECT_EQ(box->GetTotNumItems(), 2);
    EXPECT_EQ(frame->GetParamView()->GetPlateCatalogBox(), box);

    // The catalog list and the plate view side by side, the record buttons below them, the tab
    // strip below the page; nothing of the page shows on another tab.
    const wxSize client = frame->GetClientSize();
    const wxRect splitter = frame->GetPlateSplitter()->GetScreenRect();
    const wxRect bar = frame->GetButtonBar()->GetScreenRect();
    EXPECT_TRUE(frame->GetPlateSplitter()->IsShownOnScreen());
    EXPECT_EQ(bar.GetTop(), splitter.GetBottom() + 1);
    EXPECT_EQ(splitter.height + bar.height, client.y - CMainFrame::kReservedHeight);
    EXPECT_GT(bar.height, 20);
    EXPECT_LT(frame->GetCatalogView()->GetRect().GetRight(), frame->GetParamView()->GetRect().GetLeft());
    // A frame 400 pixels high inside (status bar included): the splitter gets 400 - 27 - status
    // bar - button bar.
    const int statusBar = frame->GetStatusBar()->GetSize().y;
    frame->SetClientSize(client.x, 400 - statusBar);
    pump();
    EXPECT_EQ(frame->GetPlateSplitter()->GetSize().y, 400 - 27 - statusBar - bar.height);
    EXPECT_EQ(frame->GetButtonBar()->GetSize().y, bar.height);
    frame->SetClientSize(client);
    pump();

    box->SelectRecord(box->FindRecord("P1", -1, nullptr, nullptr));
    pump();
    EXPECT_EQ(frame->GetParamView()->GetDlgItemText(50251), "P1");
    expectLegible(frame);
    fs::create_directories(screenshotFolder());
    capture(frame).SaveFile(screenshotFolder() + "/PlatePageWindow.Tab0.png", wxBITMAP_TYPE_PNG);

    // An open edit: Cancel keeps the operator on the page, No drops the edit and lets them go.
    box->Edit(FALSE);
    ASSERT_TRUE(box->IsModified());
    CTavikViews* views = CTavikDoc::GetTaskView();
    EXPECT_EQ(views->PlateEditing().GetPlateUnderEdit(), "P1");
    messages.clear();
    answers = {IDCANCEL};
    clickTab(1);
    EXPECT_EQ(frame->GetCurrentTab(), 0);
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(frame->GetPlateSplitter()->IsShownOnScreen());
    EXPECT_FALSE(frame->GetTaskView()->IsShown());
    ASSERT_EQ(messages.size(), 1u);
    answers = {IDNO};
    clickTab(1);
    EXPECT_EQ(frame->GetCurrentTab(), 1);
    EXPECT_FALSE(box->IsModified());
    EXPECT_FALSE(frame->GetPlateSplitter()->IsShownOnScreen());
    EXPECT_TRUE(frame->GetTaskView()->IsShown());
    EXPECT_EQ(views->PlateEditing().GetPlateUnderEdit(), "");

    // A typed name that is no sheet is imported through the page and refused there.
    messages.clear();
    answers = {IDCANCEL}; // no log viewer
    EXPECT_FALSE(views->PlateEditing().ImportPlateSheet("NoSuchSheet"));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].rfind("Failed to load file:\n", 0), 0u) << messages[0];
    EXPECT_FALSE(box->IsModified());

    // The plate view calls its page forward over an open plate selection, which ends.
    CPlateChoice choice;
    new WhenShown<CSelectPlateDlg>([](CSelectPlateDlg*) { platewise::sendToMainWindow(0x83F); });
    EXPECT_EQ(tavik::RunSelectPlateDialog(*box, choice, {}, frame), IDCANCEL);
    EXPECT_EQ(frame->GetCurrentTab(), 0);
    EXPECT_EQ(CSelectPlateDlg::GetOpenDialog(), nullptr);

    // Closing asks the same; Cancel keeps the program open with the edit.
    box->Edit(FALSE);
    ASSERT_TRUE(box->IsModified());
    answers = {IDCANCEL};
    EXPECT_FALSE(frame->Close(false));
    pump();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(box->IsModified());
    box->UndoModify(FALSE);
}

TEST_F(PlatePageWindow, ARemoteClientsPlateIsMadeOrRerunAndOnlyAWaitingPlateIsReported)
{
    using namespace remotelink;
    CTavikApp::m_static_bRemoteControl = TRUE;
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    struct Restore {
        ~Restore()
        {
            CTavikApp::m_static_bRemoteControl = FALSE;
            CPlateCatalogBoxTavik::SetAutomation(FALSE);
        }
    } restore;
    plate("P8Run01", 1);
    start();
    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);

    std::vector<std::string> names;
    for (int w = 0; w < 96; ++w)
        names.push_back("Smp" + std::to_string(w + 1));
    struct Case {
        const char* plate;
        bool withNames;
        bool removeTemplate; // the new plate then lacks its chemistry
        bool defined;
        std::vector<NoticeKind> notices;
    };
    const Case cases[] = {
        {"P7", true, false, true, {NoticeKind::CommandSuccessful}},
        {"P8", false, false, true, {NoticeKind::CommandSuccessful}}, // the rerun of P8Run01
        // P7 waits for its first run: defining it again keeps its names all the same, and says so.
        {"P7", true, false, true, {NoticeKind::Warning, NoticeKind::CommandSuccessful}},
        // P8 has run: its names stay those of its run.
        {"P8", true, false, true, {NoticeKind::Warning, NoticeKind::CommandSuccessful}},
        // The plate view's own messages say why, to the client: no box holds the run.
        {"P9", false, true, false, {NoticeKind::FatalError, NoticeKind::FatalError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate);
        if (c.removeTemplate)
            fs::remove(root / "ic" / "Templates" / "Sequencing.tpl");
        RemoteRequest request;
        request.code = 1;
        request.strings = {c.plate};
        if (c.withNames) {
            request.nameCount = 96;
            request.strings.insert(request.strings.end(), names.begin(), names.end());
        }
        RemoteReply reply;
        std::string error;
        ASSERT_TRUE(callTavik(request, &reply, &error)) << error;
        ASSERT_EQ(reply.result, S_OK) << reply.errorText;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!status->GetRemoteCommand().empty() && std::chrono::steady_clock::now() < deadline)
            pump(1);
        ASSERT_TRUE(status->GetRemoteCommand().empty());

        RemoteReply told;
        ASSERT_TRUE(callTavik(RemoteRequest{2, 0, 0, 0, {}}, &told, &error)) << error;
        std::vector<NoticeKind> kinds;
        std::ostringstream texts;
        for (const RemoteNotice& n : told.notices) {
            kinds.push_back(n.kind);
            texts << n.text << "|";
        }
        EXPECT_EQ(kinds, c.notices) << texts.str();
        if (std::count(c.notices.begin(), c.notices.end(), NoticeKind::Warning)) {
            EXPECT_EQ(told.notices.empty() ? "" : told.notices[0].text,
                      "Sample Names ignored when rerunning an existing plate");
        }
        EXPECT_EQ(fs::exists(catalog / (std::string(c.plate) + ".plt")), c.defined);
        EXPECT_EQ(frame->GetCurrentTab(), 1) << "the client's task list is shown again";
        EXPECT_FALSE(box->IsModified());
        if (c.removeTemplate) {
            ASSERT_FALSE(told.notices.empty());
            EXPECT_EQ(told.notices[0].text.rfind("Could not open the template:", 0), 0u)
                << told.notices[0].text;
        }
        EXPECT_TRUE(messages.empty()) << messages[0];
        messages.clear();
    }
    EXPECT_TRUE(fs::exists(catalog / "P8Run01.plt")) << "the rerun keeps the run";

    // A run reads the plate as the selection prepared it: the run copy, its final file names made.
    ASSERT_NE(box->GetAttributes("P7", nullptr), nullptr);
    ASSERT_NE(box->GetSampleNames("P7", nullptr), nullptr);
    box->CopyAttributes(TRUE);
    CTavikViews* views = CTavikDoc::GetTaskView();
    ASSERT_NE(views, nullptr);
    const CAttributes* current = views->PlateEditing().GetCurrentPlate();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->csaFinalFileNames.size(), 96u);
    EXPECT_EQ(std::count(current->csaFinalFileNames.begin(), current->csaFinalFileNames.end(), ""), 0);
    views->PlateEditing().SetCurrentPlateRunTime(45);
    EXPECT_EQ(current->nRunTime, 45);
    // The end of the run's base-calling jobs: a base caller per capillary (the plate's, from the
    // bundled template) and the sample names the client gave.
    std::vector<std::string> callers;
    ASSERT_TRUE(views->PlateEditing().CheckBaseCallers(callers));
    EXPECT_EQ(std::count(callers.begin(), callers.end(), "callplug.so"), 96);
    std::vector<std::string> named;
    for (int w = 0; w < 96; ++w)
        named.push_back(views->PlateEditing().GetSampleName(w));
    std::sort(named.begin(), named.end());
    std::vector<std::string> given = names;
    std::sort(given.begin(), given.end());
    EXPECT_EQ(named, given);

    // The stored plates, read by the independent reader of the format: P7 with the client's names,
    // the rerun P8 with the names of its run.
    std::map<std::string, std::string> byWell;
    const auto read = [&](const char* stem, std::string* plateId) {
        byWell.clear();
        std::string text;
        EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + CORVEX_SOURCE_ROOT +
                                       "/runcontrol/platewise/tests/data/xhdr_reader.py " +
                                       (catalog / (std::string(stem) + ".plt")).string(),
                                   &text),
                  0)
            << text;
        std::vector<std::string> stored;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::string value = line.substr(line.rfind('\t') + 1);
            if (line.size() > 9 && line.compare(3, 6, ".NAME\t") == 0) {
                stored.push_back(value);
                byWell[line.substr(0, 3)] = value;
            }
            if (line.rfind("PLATE ID\t", 0) == 0)
                *plateId = value;
        }
        std::sort(stored.begin(), stored.end());
        return stored;
    };
    std::string plateId;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(read("P7", &plateId), names);
    EXPECT_EQ(plateId, "P7");
    // The client's names come in well-index order, and the plate numbers its wells from the far
    // corner, column by column: the first name lands on H12, the last on A01.
    const std::pair<const char*, const char*> wells[] = {
        {"A01", "Smp96"}, {"A02", "Smp88"}, {"B01", "Smp95"}, {"H12", "Smp1"}};
    for (const auto& [well, name] : wells)
        EXPECT_EQ(byWell[well], name) << well;
    std::vector<std::string> runNames;
    for (int w = 0; w < 96; ++w)
        runNames.push_back("S" + std::to_string(w));
    std::sort(runNames.begin(), runNames.end());
    EXPECT_EQ(read("P8", &plateId), runNames);
    EXPECT_EQ(plateId, "P8");
}

TEST_F(PlatePageWindow, LeavingAPlateWithMissingValuesAsksWhetherToSetThemFirst)
{
    plate("P1", 1);
    {
        // A plate file without the laser mode.
        CPlateFile f;
        CAttributes a = platetest::plateRecord("P2");
        a.csChemistry = "Green Terminators";
        ASSERT_TRUE(f.Parse(platetest::plateBytes(a)));
        std::vector<std::uint8_t> buf(20000);
        std::uint8_t* end = buf.data();
        xhdr_init(buf.data(), buf.data() + buf.size());
        for (const auto& [key, value] : f.KeyValues())
            if (key != "CHEMISTRY.LASER MODE") {
                ASSERT_EQ(
                    xhdr_put_string(key.c_str(), value.c_str(), buf.data(), buf.data() + buf.size(), end),
                    xhdr_put_result::ok);
            }
        buf.resize(std::size_t(end - buf.data()) + 4);
        CPlateFile missing;
        missing.SetData(buf);
        ASSERT_TRUE(missing.Save((catalog / "P2.plt").c_str(), nullptr));
        platetest::CatalogRoot::setTime(catalog / "P2.plt", 1000000002);
    }
    start();
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetTotNumItems(), 2);
    const auto select = [&](const char* name) {
        box->SelectRecord(box->FindRecord(name, -1, nullptr, nullptr));
        pump();
    };

    // A whole plate goes with the operator without a question.
    select("P1");
    messages.clear();
    clickTab(1);
    EXPECT_EQ(frame->GetCurrentTab(), 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
    clickTab(0);
    ASSERT_EQ(frame->GetCurrentTab(), 0);

    // Yes: the operator stays, with the page of the first missing value shown; No: goes without
    // the plate.
    select("P2");
    const std::string question =
        "Some values are missing in the plate (not specified in the database).\nYou must set them if you "
        "want to proceed with this plate. \nDo you want to set the values now? Otherwise the plate will not "
        "be copied to other windows.";
    messages.clear();
    answers = {IDYES};
    clickTab(1);
    EXPECT_EQ(frame->GetCurrentTab(), 0);
    EXPECT_TRUE(frame->GetPlateSplitter()->IsShownOnScreen());
    EXPECT_EQ(frame->GetParamView()->GetTabCtrl()->GetCurSel(),
              frame->GetParamView()->FindTabPageForID(50299));
    answers = {IDNO};
    clickTab(1);
    EXPECT_EQ(frame->GetCurrentTab(), 1);
    EXPECT_EQ(messages, (std::vector<std::string>{question, question}));
}

TEST_F(PlatePageWindow, TheWellTableShowsUnusedWellsWhole)
{
    // Wells the operator leaves out, in both spellings the run accepts, in every column.
    CAttributes a = platetest::plateRecord("P1");
    a.csChemistry = "Green Terminators";
    for (int w = 0; w < 96; w += 7)
        a.csaSampleNames[std::size_t(w)] = w % 2 ? "not used" : "NOT USED";
    ASSERT_TRUE(platetest::writePlate(catalog / "P1.plt", a));
    start();
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);
    box->SelectRecord(box->FindRecord("P1", -1, nullptr, nullptr));
    pump();

    // The operator opens the sample names' page by its tab.
    CPlateParamView* view = frame->GetParamView();
    const int page = view->FindTabPageForID(CPlateParamView::kSampleFormID);
    ASSERT_GE(page, 0);
    const CRect tab = view->GetTabCtrl()->GetItemRect(page);
    click(view->GetTabCtrl(), wxPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    pump();
    ASSERT_EQ(view->GetTabCtrl()->GetCurSel(), page);

    // Every cell holding one of them is wide enough for its text and shown inside the page.
    CTableCtrl* table = view->GetSampleFormView()->GetSampleListCtrl();
    const wxRect shown = view->GetSampleFormView()->GetScreenRect();
    int unused = 0;
    for (int col = 0; col < table->GetNumColumns(); ++col) {
        CTableControlColumn* column = table->GetColumn(col);
        for (int row = 0; row < table->GetNumRows(); ++row) {
            const std::string text = table->GetCellText(row, col);
            if (!CSampleioNaming::IsNotUsedCapillary(text.c_str()))
                continue;
            ++unused;
            const CRect cell = column->GetItemRect(row);
            EXPECT_LE(column->GetTextExtent(wxString::FromUTF8(text)).x + 6, cell.Width())
                << text << " in column " << col + 1;
            EXPECT_TRUE(shown.Contains(column->GetScreenRect())) << "column " << col + 1;
        }
    }
    EXPECT_EQ(unused, 14);
    expectLegible(frame);
    fs::create_directories(screenshotFolder());
    capture(frame).SaveFile(screenshotFolder() + "/PlatePageWindow.UnusedWells.png", wxBITMAP_TYPE_PNG);
}

TEST_F(PlatePageWindow, ASaveRefusesNamesNoFileCanCarryAndSaysWhy)
{
    // Control bytes and names of dots only cannot name a file even without a forbidden character:
    // the one box of the refused save gives that reason, and quotes the name escaped.
    plate("P1", 1);
    start();
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);
    CPlateParamView* view = frame->GetParamView();
    auto press = [&](const char* caption) {
        wxWindow* button = frame->GetButtonBar()->GetButton(caption);
        ASSERT_NE(button, nullptr) << caption;
        ASSERT_TRUE(button->IsEnabled()) << caption;
        click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
        pump();
    };
    const std::string well = Sampleio::GetCapFileSuffix(5, false);
    const std::string wrong = Sampleio::GetWrongNonSpaceCharacters();
    struct Case {
        const char* what;
        bool newPlate; // else the stored plate P1 is edited
        std::string plateId, sample, text;
    };
    const Case cases[] = {
        {"sample of dots", false, "", "..",
         "Sample/File Names may not consist of dots only:\nName '..' for well '" + well + "'"},
        {"sample with a line break", false, "", "new\nline",
         "Sample/File Names may not contain control characters (shown escaped):\nName 'new\\nline' for well "
         "'" +
             well + "'"},
        {"sample with an escape", false, "", "esc\x1b[31m",
         "Sample/File Names may not contain control characters (shown escaped):\nName 'esc\\x1B[31m' for "
         "well '" +
             well + "'"},
        // A forbidden character is reported first, as it always was; the name still shown escaped.
        {"sample with both", false, "", "a:b\n",
         "Sample/File Names may not contain any of the following characters:\n" + wrong +
             "\nName 'a:b\\n' for well '" + well + "'"},
        {"plate of dots", true, "..", "", "Plate Names may not consist of dots only:\n'..'"},
        {"plate with a line break", true, "P\n2", "",
         "Plate Names may not contain control characters (shown escaped):\n'P\\n2'"},
        {"plate with an escape", true, "P\x1b", "",
         "Plate Names may not contain control characters (shown escaped):\n'P\\x1B'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SelectRecord(box->FindRecord("P1", -1, nullptr, nullptr));
        pump();
        // The page has no Edit button: a change of the stored plate starts its edit.
        if (c.newPlate)
            press("New");
        else
            box->Edit(FALSE);
        ASSERT_TRUE(box->IsModified());
        if (c.newPlate)
            view->SetDlgItemText(50251, c.plateId.c_str());
        else
            view->SetSampleCellByIndex(5, c.sample);
        messages.clear();
        press("Save");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.text);
        EXPECT_TRUE(box->IsModified()) << "the refused plate stays open";
        if (!c.newPlate)
            expectLegible(frame);
        box->UndoModify(FALSE);
        pump();
    }
    EXPECT_EQ(box->GetTotNumItems(), 1);
}

TEST_F(PlatePageWindow, DeletingTheLastRunInTheCatalogClearsWhatTheProgramShowsOfIt)
{
    // Started as its main starts it: the plate set-up knows it is inside this program and tells
    // the main window of the run it removes.
    plate("P1", 1);
    plate("P1Run01", 2);
    StartedTavik tavik;
    ASSERT_TRUE(tavik.start({})) << (messages.empty() ? "" : messages.front());
    pump();
    CMainFrame* f = tavik.frame();
    CTavikDoc* doc = tavik.app()->GetDocument();
    // A failed step still closes the program: the frame must be gone before it ends.
    const auto deleteTheLastRun = [&] {
        CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
        ASSERT_NE(record, nullptr);
        record->SetPlateRun("P1", "Run01", "");
        doc->SetRunTitle("P1", "Run01");
        ASSERT_NE(doc->GetShownTitle().find("P1Run01"), std::string::npos);

        f->SelectTab(CMainFrame::kTabPlateSetup, TRUE);
        pump();
        CPlateCatalogBoxTavik* box = f->GetCatalogBox();
        ASSERT_NE(box, nullptr);
        unsigned index = 0;
        ASSERT_TRUE(box->FindPlateByNameAndRunID(&index, "P1", "Run01", nullptr, nullptr, nullptr));
        // The search answers the position after the record found.
        box->SelectRecord(int(index) - 1);
        pump();
        ASSERT_EQ(f->GetParamView()->GetDlgItemText(50198), "Run01");
        messages.clear();
        wxWindow* remove = f->GetButtonBar()->GetButton("Delete");
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(remove->IsEnabled());
        click(remove, wxPoint(remove->GetClientSize().x / 2, remove->GetClientSize().y / 2));
        pump();

        EXPECT_FALSE(fs::exists(catalog / "P1Run01.plt"));
        EXPECT_TRUE(fs::exists(catalog / "P1.plt"));
        std::string plate;
        record->GetPlateRun(&plate, nullptr, nullptr);
        EXPECT_EQ(plate, "") << "the last run record still names the deleted run";
        EXPECT_EQ(doc->GetShownTitle().find("P1Run01"), std::string::npos) << doc->GetShownTitle();
        EXPECT_TRUE(messages.empty()) << messages.front();
        expectLegible(f);
        capture(f);
    };
    deleteTheLastRun();
    if (tavik.frame())
        tavik.frame()->Destroy();
    pump();
}

TEST_F(PlatePageWindow, UnderRemoteControlARefusedInjectionTellsTheClientWhy)
{
    using namespace remotelink;
    CTavikApp::m_static_bRemoteControl = TRUE;
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    struct Restore {
        ~Restore()
        {
            CTavikApp::m_static_bRemoteControl = FALSE;
            CPlateCatalogBoxTavik::SetAutomation(FALSE);
            TheScanlink().SetExchange(nullptr);
        }
    } restore;
    // The instrument ZQ01 has the green laser only; the plate's chemistry asks for both.
    plate("P1", 1);
    start();
    CTavikStatus* status = frame->GetRemoteStatus();
    ASSERT_NE(status, nullptr);
    const auto pumpUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            pump(1);
        return done();
    };
    // The scan controller is there and idle, so the start gets as far as the plate's checks.
    TheScanlink().SetExchange([](const SCAN_MSG&, SCAN_MSG& reply) {
        reply.status = kScanMsgAccepted;
        return true;
    });
    frame->OnScanlinkPost({kScanlinkConnectedMessage, nullptr, nullptr});
    ASSERT_TRUE(pumpUntil([&] { return frame->GetLink()->IsPelixRunning(); }));
    std::string error;
    RemoteReply before;
    ASSERT_TRUE(callTavik(RemoteRequest{0, 0, 0, 0, {}}, &before, &error)) << error;

    // The plate handler's scanner enters the plate into "Select a Plate".
    new WhenShown<CSelectPlateDlg>([](CSelectPlateDlg* shown) {
        wxWindow* edit = shown->GetDlgItem(CSelectPlateDlg::IDC_PLATE_ID);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        pump();
        type("P1");
        pump();
        wxWindow* ok = shown->GetDlgItem(IDOK);
        ASSERT_TRUE(ok->IsEnabled());
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
    });
    RemoteRequest run;
    run.code = 2;
    run.strings = {"Inject Samples and Run"};
    RemoteReply accepted;
    ASSERT_TRUE(callTavik(run, &accepted, &error)) << error;
    ASSERT_EQ(accepted.result, S_OK) << accepted.errorText;
    ASSERT_TRUE(pumpUntil([&] { return status->GetRemoteCommand().empty(); }));
    EXPECT_EQ(frame->GetTaskView()->GetTaskList()->GetRunningRow(), -1) << "the injection was refused";

    // The refusal is the client's to read: no box waits on the screen for an operator.
    RemoteReply told;
    ASSERT_TRUE(callTavik(RemoteRequest{0, 0, 0, 0, {}}, &told, &error)) << error;
    std::vector<std::string> texts;
    for (const RemoteNotice& n : told.notices)
        texts.push_back(n.text);
    ASSERT_EQ(told.notices.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(told.notices[0].kind, NoticeKind::FatalError);
    EXPECT_EQ(told.notices[0].text, "Laser Mode \"Dual\" is incompatible with the type of this Instrument");
    EXPECT_TRUE(messages.empty()) << messages.front();
}
