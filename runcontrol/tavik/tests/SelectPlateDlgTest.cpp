// SelectPlateDlgTest.cpp -- "Select a Plate" over a real catalog folder, driven through the display:
// typed plate IDs and bar codes, a scanned entry, the import of an unlisted sheet, the index
// positions of a 384-well plate, and the marker dialog's forms.
#include "../../platewise/tests/PlateTestKit.h"
#include "FakeViews.h"
#include "WhenShown.h"

#include <tavikcore/MacrosAndApps.h>
#include <tavikui/MarkerDialog.h>
#include <tavikcore/ParameterRanges.h>
#include <tavikui/ParameterViews.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

namespace {

// The using-declarations make these GuiTest members public. They are called without an object, so
// the free functions below can reach them outside a fixture.
struct Driver : ui::testing::GuiTest {
    using GuiTest::capture;
    using GuiTest::click;
    using GuiTest::expectMatchesReference;
    using GuiTest::key;
    using GuiTest::pump;
    using GuiTest::type;
};

// Runs `script` on the modal dialog once it is on screen (polled, with a deadline). A script that
// leaves the dialog open (a failed check) cancels it, so the test ends.
template <class Dialog>
void whenShown(std::function<void(Dialog*)> script, int triesLeft = 500)
{
    // CallAfter queues the lambda for the event loop, so whenShown has to be called before
    // DoModal, whose nested loop then runs it. The lambda owns the script and is mutable so that a
    // retry can move the script on. What the script captures by reference must live until DoModal
    // returns.
    wxTheApp->CallAfter([script = std::move(script), triesLeft]() mutable {
        Dialog* found = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal() && d->IsShownOnScreen())
                found = d;
        // Being modal and on screen are both required, because a dialog object is already a
        // top-level window before DoModal shows it. If several match, the last in the list wins.
        if (found) {
            Driver::pump();
            script(found);
            // A failed ASSERT inside a script merely returns from the lambda and leaves the modal
            // loop running. EndModal makes DoModal return wxID_CANCEL, so a test expecting IDOK
            // fails instead of hanging.
            if (found->IsModal()) {
                ADD_FAILURE() << "the dialog is still open";
                found->EndModal(wxID_CANCEL);
            }
        } else if (triesLeft > 0) {
            // 500 retries of 10 ms each give the dialog at least five seconds to appear. Each
            // retry is queued anew rather than looped here, so the event loop can go on creating
            // and showing the dialog in between.
            wxMilliSleep(10);
            whenShown<Dialog>(std::move(script), triesLeft - 1);
        }
    });
}

// Clicks the middle of the button, in its own client coordinates, and then pumps, so the handlers
// have run by the time the caller checks the dialog.
void press(CDialog* dialog, int id)
{
    wxWindow* button = dialog->GetDlgItem(id);
    // ASSERT returns from this helper alone. The calling script carries on, with the failure
    // recorded.
    ASSERT_NE(button, nullptr) << id;
    Driver::click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    Driver::pump();
}

// Sends real key strokes, which go to the focused window, hence the focus and a pump before
// typing. The field is not emptied first: a script that types into it again clears it with
// SetDlgItemText.
void typeInto(CDialog* dialog, int id, const char* text)
{
    wxWindow* edit = dialog->GetDlgItem(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetFocus();
    Driver::pump();
    Driver::type(text);
    Driver::pump();
}

// Each test writes its plates with plate(), then calls open() to get a catalog box over them, and
// constructs the dialog on that box.
class SelectPlate : public ui::testing::GuiTest {
protected:
    explicit SelectPlate(CInstrumentType type = kInstrument96) : m_catalog(type) { }
    void SetUp() override
    {
        GuiTest::SetUp();
        // These options and the plate ID settings below are process-wide, so a test that changes
        // them, such as one turning off m_bAllowIndexOverride, would otherwise affect the tests
        // after it.
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes.m_csPlateIDTerminator.clear();
        CPlateParamSettings::m_static_IniAttributes.m_nPlateIDLength = 0;
    }
    void TearDown() override
    {
        // Cleared here as well as in SetUp, so that a "#" set by a scan test does not reach tests
        // of other fixtures in the same process.
        CPlateParamSettings::m_static_IniAttributes.m_csPlateIDTerminator.clear();
        GuiTest::TearDown();
    }
    // Writes one plate file. The run is part of the file name and not of the record: "P2Run01"
    // splits into plate "P2" and run "Run01", and the record is made for "P2". The optional edit
    // changes the record before it is written.
    void plate(const std::string& stem, int order, const std::function<void(CAttributes&)>& edit = {})
    {
        std::string name, run;
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name);
        if (edit)
            edit(a);
        ASSERT_TRUE(platetest::writePlate(m_catalog.folder / (stem + ".plt"), a));
        // Explicit times keep the files a known number of seconds apart, however fast they are
        // written: order 1 gives 1000000001 and order 3 gives 1000000003.
        platetest::CatalogRoot::setTime(m_catalog.folder / (stem + ".plt"), 1000000000 + order);
    }
    // Call this after the plates are written; a file added later needs RefreshRecords, as in the
    // import test. The fixture owns the box, and a second call would destroy the first one,
    // leaving earlier references dangling.
    CPlateCatalogBoxTavik& open()
    {
        m_box = std::make_unique<CPlateCatalogBoxTavik>(nullptr, nullptr);
        m_box->SetCurrentApp("Sequencing", CPlateCatalogBoxTavik::kAppSequencing);
        m_box->Initialize();
        return *m_box;
    }

    // Declared before m_box so that it is destroyed after it: the box goes while its catalog is
    // still there.
    platetest::CatalogRoot m_catalog;
    std::unique_ptr<CPlateCatalogBoxTavik> m_box;
};

// Same steps over the other instrument type, for the tests that work with the four index
// positions.
class SelectPlate384 : public SelectPlate {
protected:
    SelectPlate384() : SelectPlate(kInstrument96On384) { }
};

} // namespace

TEST_F(SelectPlate, TypedIdOrBarCodeChoosesTheListedPlate)
{
    plate("P1", 1);
    plate("P2", 2, [](CAttributes& a) { a.csBarCode = "BC2"; });
    plate("P3Run01", 3); // a plate with a run is not new
    CPlateCatalogBoxTavik& box = open();
    struct Case {
        const char* typed;
        const char* plate;
    };
    // Matching ignores case and accepts either key: "p1" finds plate P1, "bc2" finds P2 through
    // its bar code BC2, and "P2" finds it by name.
    const Case cases[] = {{"p1", "P1"}, {"bc2", "P2"}, {"P2", "P2"}};
    for (const Case& c : cases) {
        // Counter, hooks and dialog are made afresh for each case, so OK starts out disabled every
        // time and the count covers a single dialog.
        int applied = 0;
        CSelectPlateDlg::Hooks hooks;
        hooks.applyPlateParameters = [&] { ++applied; };
        CSelectPlateDlg dialog(box, hooks);
        whenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
            EXPECT_EQ(shown->GetTitle(), "Select a Plate");
            EXPECT_EQ(shown->GetNewPlatesList()->GetCount(), 2u) << "P3 has a run: it is not new";
            EXPECT_FALSE(shown->GetDlgItem(IDOK)->IsEnabled());
            EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_PLATE_LABEL),
                      "Plate &ID (or .psd file name):");
            // One case is enough for the picture, which must be taken before typing because the
            // reference shows the untouched dialog.
            if (std::string(c.typed) == "p1") {
                const wxImage picture = capture(shown);
                expectMatchesReference(picture, CORVEX_TEST_DATA "/select-plate-219.png");
                expectLegible(shown);
            }
            typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, c.typed);
            // Choosing a plate does not rewrite the field. It keeps "p1" or "bc2", while
            // GetPlateID later returns the listed spelling, "P1" or "P2".
            EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_PLATE_ID), c.typed);
            EXPECT_TRUE(shown->GetDlgItem(IDOK)->IsEnabled());
            press(shown, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(dialog.GetPlateID(), c.plate) << c.typed;
        EXPECT_EQ(dialog.GetRunID(), "");
        // Exactly one call is expected over the whole dialog, typing and OK together.
        EXPECT_EQ(applied, 1) << "the chosen plate's parameters were shown";
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SelectPlate, APlateSetApplicationNamesPlateSets)
{
    // A local box is used because open() always selects the Sequencing application. The
    // application kind is set before Initialize, and the dialog takes its title and labels from
    // it.
    CPlateCatalogBoxTavik box(nullptr, nullptr);
    box.SetCurrentApp("SNP", CPlateCatalogBoxTavik::kAppPlateSet);
    box.Initialize();
    CSelectPlateDlg dialog(box);
    whenShown<CSelectPlateDlg>([](CSelectPlateDlg* shown) {
        EXPECT_EQ(shown->GetTitle(), "Select a Plate Set");
        EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_PLATE_LABEL),
                  "Plate Set &ID (or .psd file name):");
        EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_LIST_LABEL), "Plate Sets to run:");
        capture(shown);
        expectLegible(shown);
        press(shown, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The terminator "#" ends a scan: it is not kept in the field and acts as OK. Three scans run in
// one dialog: NEW7 fails to import, P1 is refused, and NEW7 is then imported and accepted.
TEST_F(SelectPlate, AScanPressesOkOnceAndAnUnlistedNameIsImported)
{
    plate("P1", 1);
    CPlateCatalogBoxTavik& box = open();
    CPlateParamSettings::m_static_IniAttributes.m_csPlateIDTerminator = "#";
    std::vector<std::string> imports;
    CSelectPlateDlg::Hooks hooks;
    // Captured by reference by the hook, so the script can switch the import from failing to
    // working while the dialog is open.
    bool importWorks = false;
    hooks.importSheet = [&](const std::string& name) {
        imports.push_back(name);
        if (!importWorks)
            return FALSE;
        // The set-up window stores the imported sheet as a new plate of the catalog.
        plate(name, 5);
        // The box was initialized before this file existed. Without the refresh the new plate
        // would not be among its records when the dialog looks for it after the import.
        box.RefreshRecords(TRUE);
        return TRUE;
    };
    hooks.plateUnderEdit = [] { return std::string("P1"); };
    CSelectPlateDlg dialog(box, hooks);
    whenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
        // A scanned name that is not listed: one OK, one import attempt, which fails.
        typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "NEW7#");
        // A single entry shows that the terminator pressed OK once, and that the name reached the
        // hook without its "#".
        EXPECT_EQ(imports, std::vector<std::string>{"NEW7"});
        EXPECT_TRUE(shown->IsModal());
        EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_PLATE_ID), "NEW7");
        // The plate under edit in the set-up window cannot be run.
        shown->SetDlgItemText(CSelectPlateDlg::IDC_PLATE_ID, "");
        typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "P1#");
        EXPECT_TRUE(shown->IsModal());
        importWorks = true;
        shown->SetDlgItemText(CSelectPlateDlg::IDC_PLATE_ID, "");
        typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "NEW7#");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // P1 is missing here because it is a listed plate: it is refused for being under edit and
    // never goes to the import.
    EXPECT_EQ(imports, (std::vector<std::string>{"NEW7", "NEW7"}));
    EXPECT_EQ(dialog.GetPlateID(), "NEW7");
    EXPECT_EQ(dialog.GetNewPlatesList()->GetCount(), 2u) << "the imported plate became a row";
    // This is the complete list of messages, so the failed import adds none from the dialog
    // itself.
    EXPECT_EQ(messages, std::vector<std::string>{"To run the plate \"P1\" you must save or cancel your "
                                                 "changes in the Plate Setup window."});
}

TEST_F(SelectPlate384, IndexPositionsOfAnIncompletePlate)
{
    plate("P5", 1);
    plate("P2", 2, [](CAttributes& a) { a.csBarCode = "BC2"; });
    // P2 now has two files, one without a run and one for Run01. The first keeps it among the new
    // plates, the second makes it a row of the incomplete list. Stored index positions count from
    // 1, while places in the dialog count from 0, so "1" means place 0 has run.
    plate("P2Run01", 3, [](CAttributes& a) {
        a.csBarCode = "BC2";
        a.csIndexPositions = "1";
    });
    CPlateCatalogBoxTavik& box = open();
    int positionChanges = 0;
    CSelectPlateDlg::Hooks hooks;
    hooks.indexPositionChanged = [&] { ++positionChanges; };
    CSelectPlateDlg dialog(box, hooks);
    // Places follow the index order 1 to 4, which goes clockwise round the wells: A01, A02, B02,
    // B01. The fourth place is therefore B01, not B02.
    const char* const labels[4] = {"(A01)  1", "2  (A02)", "3  (B02)", "(B01)  4"};
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ(dialog.GetPositionButtons()[std::size_t(place)].label, labels[place]) << place;
    whenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
        EXPECT_EQ(shown->GetNewPlatesList()->GetCount(), 2u);
        ASSERT_NE(shown->GetIncompleteList(), nullptr);
        ASSERT_EQ(shown->GetIncompleteList()->GetCount(), 1u) << "one row per incomplete run";
        EXPECT_EQ(shown->GetIncompleteList()->GetString(0), "P2Run01");
        EXPECT_EQ(shown->GetSelectedPlace(), 0) << "the default index";
        // Without a selected plate nothing is checked yet, yet a place was chosen: OK needs a plate.
        press(shown, IDOK);
        EXPECT_TRUE(shown->IsModal());
        // On the second tab the list row chooses the plate. The typed ID merely confirms it and
        // may stay empty, as the label checked below says.
        shown->SelectTab(1);
        pump();
        EXPECT_EQ(shown->GetDlgItemText(CSelectPlateDlg::IDC_PLATE_LABEL), "Verify Plate &ID (optional):");
        // SetSelection sends no event in wxWidgets, so the selection event is built and delivered
        // by hand; otherwise the dialog would not notice the new row.
        auto choose = [&](int row) {
            shown->GetIncompleteList()->SetSelection(row);
            wxCommandEvent select(wxEVT_LISTBOX, shown->GetIncompleteList()->GetId());
            select.SetEventObject(shown->GetIncompleteList());
            shown->GetIncompleteList()->ProcessWindowEvent(select);
            pump();
        };
        choose(wxNOT_FOUND);
        EXPECT_FALSE(shown->GetDlgItem(CSelectPlateDlg::IDC_POSITION_0)->IsEnabled())
            << "no incomplete plate selected";
        EXPECT_FALSE(shown->GetDlgItem(IDOK)->IsEnabled());
        choose(0);
        EXPECT_EQ(shown->GetSelectedPlace(), 1) << "index position 1 ran: 2 is next";
        // Red marks the place that has already run. Its button stays enabled, since running it
        // again is allowed after a confirmation.
        EXPECT_EQ(shown->GetDlgItem(CSelectPlateDlg::IDC_LABEL_0)->GetBackgroundColour(), *wxRED);
        EXPECT_TRUE(shown->GetDlgItem(CSelectPlateDlg::IDC_POSITION_0)->IsEnabled());
        const wxImage picture = capture(shown);
        expectMatchesReference(picture, CORVEX_TEST_DATA "/select-plate-223.png");
        expectLegible(shown);
        // A wrong verification ID keeps the dialog; the used place asks before it is run again.
        typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "P9");
        press(shown, IDOK);
        EXPECT_TRUE(shown->IsModal());
        // Goes back to the used place 0, away from the suggested place 1. The two checks that
        // follow show that the place and the radio buttons agree.
        click(shown->GetDlgItem(CSelectPlateDlg::IDC_POSITION_0), wxPoint(4, 4));
        pump();
        EXPECT_EQ(shown->GetSelectedPlace(), 0);
        EXPECT_FALSE(
            dynamic_cast<wxRadioButton*>(shown->GetDlgItem(CSelectPlateDlg::IDC_POSITION_1))->GetValue());
        // Replaces the wrong "P9". The bar code verifies the plate as well as its ID would, again
        // ignoring case.
        shown->SetDlgItemText(CSelectPlateDlg::IDC_PLATE_ID, "bc2");
        // Reply for the overwrite question that the next OK raises. It is set after the wrong ID
        // has been reported, so that earlier message cannot use it up.
        answers = {IDOK};
        press(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPlateID(), "P2");
    EXPECT_EQ(dialog.GetRunID(), "Run01");
    EXPECT_TRUE(dialog.GetOverwriteAgreed());
    // OK hands the chosen place to the shared file naming, counted from 0: index position 1 is
    // stored as 0.
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 0);
    // The selected place went from 0 to 1 and back to 0, yet the hook is expected once for the
    // whole dialog.
    EXPECT_EQ(positionChanges, 1);
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Incorrect Plate ID or Bar Code",
                  "This Index Position has already been run.\nDo you want to overwrite existing files?"}));
}

TEST_F(SelectPlate384, WithoutIndexOverrideThePositionsStayDisabled)
{
    plate("P5", 1, [](CAttributes& a) { a.nDefaultIndex = 3; });
    CPlateCatalogBoxTavik& box = open();
    // Set after SetUp has restored the defaults and before the dialog is constructed.
    CProtocolOptions::Get().m_bAllowIndexOverride = 0;
    CProtocolOptions::Get().m_nNextPositionMode = 0; // SAME: each plate has its default index
    CSelectPlateDlg dialog(box);
    whenShown<CSelectPlateDlg>([&](CSelectPlateDlg* shown) {
        EXPECT_EQ(shown->GetIncompleteList(), nullptr) << "a single tab";
        for (int id : {CSelectPlateDlg::IDC_POSITION_0, CSelectPlateDlg::IDC_POSITION_1,
                       CSelectPlateDlg::IDC_POSITION_2, CSelectPlateDlg::IDC_POSITION_3})
            EXPECT_FALSE(shown->GetDlgItem(id)->IsEnabled()) << id;
        // The user cannot click a position here, so the place must come from the plate: choosing
        // P5 brings in its own default index.
        typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "P5");
        press(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The expected place is computed with the options' own mapping of default index 3 instead of a
    // fixed number, so the dialog and the options have to agree.
    EXPECT_EQ(dialog.GetSelectedPlace(), CProtocolOptions::Get().GetIndexOrder(3, -1));
}

namespace {

// The instrument-control page with the real plate dialog; the step itself only counts.
class PlateTaskView : public ZQ_CTaskView1 {
public:
    using ZQ_CTaskView1::ZQ_CTaskView1;
    // Not owned: it points at the fixture's box and must be set before Start is clicked.
    CPlateCatalogBoxTavik* box = nullptr;
    int starts = 0;

protected:
    // Constant answers let Start get as far as the plate dialog without an instrument. The step
    // may start, its run event exists but is not logged yet, and no files would be overwritten, so
    // no other question gets in the way.
    BOOL ListProtocolCommands(int, int) override { return TRUE; }
    BOOL CanStart(BOOL) override { return TRUE; }
    // The comma expression counts the start and then reports success.
    BOOL StartProtocolEvent(int, int) override { return ++starts, TRUE; }
    BOOL RunEventExists() override { return TRUE; }
    BOOL IsRunEventLogged() override { return FALSE; }
    void SetRunEventLogged() override { }
    int CountFilesToOverwrite(const std::string&) override { return 0; }
    CPlateCatalogBoxTavik* GetCatalogBox() override { return box; }
};

} // namespace

TEST_F(SelectPlate, StartOfTheInjectionTakesTheScannedPlate)
{
    plate("P1", 1);
    plate("P2", 2);
    // The trailing slash matters, because file names are appended to this string directly.
    const std::string folder = m_catalog.root.path().string() + "/";
    // The file lists the applications first, then a section named after the application plus "
    // Protocols". Name and value are separated by a tab.
    std::string protocols = "[Applications]\nSequencing\tS\n[Sequencing Protocols]\nN/A\t111111\n";
    for (const char* p : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                          "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
        protocols += std::string(p) + "\t111111\n";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // LoadProtocols reads it.
    std::ofstream(folder + "Protocols.ini") << protocols;
    CMacrosAndApps tables(folder);
    ASSERT_TRUE(tables.LoadProtocols());
    tables.SetCurrentApplication(0);
    // The limits are shared by the whole process; they are emptied here and again at the end of
    // the test.
    parameterLimits() = {};
    CTavikDoc doc; // keeps the activity log's rows
    doc.m_csDataSystemPath = folder;
    FakeViews views;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Instrument Control", wxDefaultPosition, wxSize(1160, 640));
    auto* view = new PlateTaskView(&views);
    ASSERT_TRUE(view->Create(frame, 59648, CRect(0, 0, 1160, 640)));
    // The page states are filled first, and UpdateAllData(FALSE) then carries them to the
    // controls, following the MFC direction of that flag.
    view->GetRunPage()->m_state.m_values = {120, 20, 20,    0,  60, 0,  0, {600, 650, 0, 0},
                                            40,  60, 10.5f, 12, 2,  30, 5};
    view->GetSleepPage()->m_state.m_values = {12, 25};
    view->UpdateAllData(FALSE);
    view->box = &open();
    view->Show();
    frame->Show();
    pump();
    CPlateParamSettings::m_static_IniAttributes.m_csPlateIDTerminator = "#";
    // Must be in place before the click on Start, because that click opens the modal dialog. "p2#"
    // finds P2 whatever its case, and the "#" presses OK.
    new WhenShown<CSelectPlateDlg>(
        [](CSelectPlateDlg* shown) { typeInto(shown, CSelectPlateDlg::IDC_PLATE_ID, "p2#"); });
    CTaskListBox* list = view->GetTaskList();
    const int row = list->GetInjectRow();
    // Aims at the middle of the inject row, measured from the top of an unscrolled list: row 2
    // with 20-pixel rows would give y = 50.
    click(list, wxPoint(20, row * list->GetItemHeight() + list->GetItemHeight() / 2));
    pump();
    wxWindow* start = view->GetDlgItem(ZQ_CTaskView1::IDC_START);
    click(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
    pump();
    EXPECT_EQ(view->starts, 1);
    EXPECT_EQ(list->GetRunningRow(), row);
    // P2 has no run yet, so the run ID is a newly made one and not one picked by the user.
    EXPECT_FALSE(view->IsRunIDChosen());
    EXPECT_FALSE(view->GetNewRunID().empty());
    EXPECT_EQ(view->box->GetAttributeCopy()->csPlateID, "P2");
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    expectLegible(frame);
    parameterLimits() = {};
}

// Needs no display fixture, since no dialog is shown. The table covers all eight combinations of
// the three questions; with none asked the template ID is 0.
TEST(MarkerDialogForms, TemplateFollowsTheQuestions)
{
    struct Case {
        BOOL marker, plate, copy;
        int id;
    };
    const Case cases[] = {{1, 1, 0, 230}, {1, 1, 1, 238}, {1, 0, 0, 229}, {1, 0, 1, 239},
                          {0, 1, 0, 237}, {0, 1, 1, 240}, {0, 0, 1, 241}, {0, 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CMarkerDialog::TemplateFor(c.marker, c.plate, c.copy), c.id)
            << c.marker << c.plate << c.copy;
    CMarkerDialog nothing(TRUE, FALSE, FALSE, FALSE);
    EXPECT_FALSE(nothing.HasQuestions());
    EXPECT_EQ(nothing.DoModal(), IDOK) << "nothing to ask: no dialog";
    // Both strings are filled in beforehand and must come back unchanged, which the joined "M1PL1"
    // checks in one step.
    std::string marker = "M1", plateID = "PL1";
    EXPECT_EQ(tavik::RunPlateMarkerDialog(marker, plateID), IDOK) << "a plate with both asks nothing";
    EXPECT_EQ(marker + plateID, "M1PL1");
}

TEST_F(SelectPlate, MarkerDialogNeedsANameAndRemembersTheChoices)
{
    // The choices are static and outlive the dialog. They are reset before the test so the
    // questions start from their defaults, and after it so other tests do too.
    CMarkerDialog::ms_choices = CMarkerDialogChoices{};
    CMarkerDialog dialog(TRUE, TRUE, TRUE, TRUE);
    whenShown<CMarkerDialog>([&](CMarkerDialog* shown) {
        EXPECT_EQ(shown->GetTitle(), "Specify Marker Name/Plate ID");
        EXPECT_FALSE(shown->GetDlgItem(IDOK)->IsEnabled()) << "a name is required";
        typeInto(shown, CMarkerDialog::IDC_MARKER, "SNP-7");
        // The marker name alone enables OK; the plate ID is still empty at this point.
        EXPECT_TRUE(shown->GetDlgItem(IDOK)->IsEnabled());
        typeInto(shown, CMarkerDialog::IDC_PLATE, "PL9");
        // SetValue sends no check box event in wxWidgets, so these states have to be picked up
        // from the controls when OK is pressed.
        dynamic_cast<wxCheckBox*>(shown->GetDlgItem(CMarkerDialog::IDC_USE_LAST))->SetValue(true);
        dynamic_cast<wxCheckBox*>(shown->GetDlgItem(CMarkerDialog::IDC_COPY))->SetValue(false);
        const wxImage picture = capture(shown);
        expectLegible(shown);
        press(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_csMarkerName, "SNP-7");
    EXPECT_EQ(dialog.m_csPlateID, "PL9");
    // The stored flag is the inverse of the box: ticking "use last" for the marker turns asking
    // off. The plate ID question was left alone and stays on.
    EXPECT_FALSE(CMarkerDialog::ms_choices.askMarkerAgain);
    EXPECT_TRUE(CMarkerDialog::ms_choices.askPlateIDAgain);
    EXPECT_FALSE(CMarkerDialog::ms_choices.copySampleNames);
    CMarkerDialog::ms_choices = CMarkerDialogChoices{};
}
