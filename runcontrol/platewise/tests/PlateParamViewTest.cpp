// PlateParamViewTest.cpp -- the plate set-up window as the run-control program hosts it: a frame
// with the catalog list and the plate parameter view, both made by their runtime classes.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>

#include <cellform/SampleFormView.h>
#include <ledgrid/BoxButton.h>
#include <ledgrid/LedgridWx.h>
#include <os/Root.h>
#include <platewise/PlateSetupLog.h>
#include <ui/Frame.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <xhdr/xhdr.h>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The two chemistries differ in their bases and dye names, so a switch between them shows: BASE 1
// is A in BigDye and T in Other, DYE 1 is Fam and D1. Plates written by the tests carry their own
// dye names such as Dye1. A view showing Dye1 has therefore read the plate, one showing D1 has
// read this file. Keys and values are separated by a tab.
const char* const kChemistryIni = "[BigDye]\nBASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\n"
                                  "DYE 1\tFam\nDYE 2\tJoe\nDYE 3\tTamra\nDYE 4\tRox\n"
                                  "FILTER 1\tF1\nFILTER 2\tF2\nFILTER 3\tF3\nFILTER 4\tF4\n"
                                  "BEAMSPLITTER A\tBS-A\nBEAMSPLITTER B\tBS-B\nBEAMSPLITTER C\tBS-C\n"
                                  "LASERMODE\tDUAL\n"
                                  "[Other]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\n"
                                  "DYE 1\tD1\nDYE 2\tD2\nDYE 3\tD3\nDYE 4\tD4\nLASERMODE\tDUAL\n";

// One message as the frame received it. What the lParam pointed to is copied on arrival, because
// that memory belongs to the sender and need not outlive the call.
struct Sent {
    UINT message;
    WPARAM wParam;
    // Lower and upper limit of a float field, such as 1.0 and 15.0. Filled for 0x83E with wParam
    // 2, otherwise zero.
    float f[2];
    // Lower and upper limit of an integer field, such as 1 and 720. Filled for 0x83E with wParam
    // 1, otherwise zero.
    int n[2];
    std::string text; // of a message handed to the main window (0x433)
};

// The message handlers and the sender capture this object's address, so it must not be copied or
// moved once built. The destructor puts back the sender but does not destroy the frame: a test
// that needs a second window calls frame->Destroy() and pumps before building it.
struct SetupWindow {
    CFrameWnd* frame;
    CButtonViewBase* bar;
    CPlateCatalogViewTavik* list;
    CPlateParamView* view;
    std::vector<Sent> sent;
    // The sender that was in place before this window; it has to go back because the replacement
    // calls into this object.
    platewise::MainWindowSender previous;

    // The views are created first, then given pointers to each other, then told the application,
    // and only after that does OnInitialUpdate run, so both start with the wiring and the
    // application in place. Static settings such as the instrument type or the number of
    // capillaries must be set before this constructor is called.
    SetupWindow(const char* app, int appType)
    {
        frame = new CFrameWnd(nullptr, wxID_ANY, "Plate Setup", wxPoint(0, 0), wxSize(1240, 900));
        // One handler serves the whole list of messages. The id m is captured by value because the
        // handler is called long after the loop has ended. A message the tests want to take() has
        // to be listed here.
        for (UINT m : {0x433u, 0x434u, 0x435u, 0x436u, 0x83Eu, 0x83Fu})
            ui::onMessage(frame, m, [this, m](WPARAM w, LPARAM l) {
                Sent s{m, w, {0, 0}, {0, 0}, {}};
                // The wParam tells what the lParam points to: 2 means two floats, 1 means two
                // ints. For other values, such as the 3 sent when a field loses the focus, nothing
                // may be read through it.
                if (m == 0x83E && w == 2)
                    std::copy_n(reinterpret_cast<const float*>(l), 2, s.f);
                if (m == 0x83E && w == 1)
                    std::copy_n(reinterpret_cast<const int*>(l), 2, s.n);
                // A null lParam leaves the text empty; building a string from a null pointer would
                // be undefined.
                if (m == 0x433 && l)
                    s.text = reinterpret_cast<const char*>(l);
                sent.push_back(s);
                // The answer 0 matters in automation: it goes back to the sender as the reply to a
                // question, and since it is not IDOK no log viewer is started.
                return LRESULT(0);
            });
        // Messages meant for the main window are sent to this frame instead, so they land in sent
        // through the handlers above and the caller gets their result at once.
        previous = platewise::setMainWindowSender(
            [this](UINT m, WPARAM w, LPARAM l) { return ui::sendMessage(frame, m, w, l); });
        bar = new CButtonViewBase;
        bar->Create(CRect(0, 0, 1240, 40), frame);
        auto* splitter = new wxSplitterWindow(frame, wxID_ANY);
        // A static call that sets the bar for the class and not for one list, which is why it can
        // come before the list exists.
        CItemListBaseView::SetButtonView(bar);
        list = dynamic_cast<CPlateCatalogViewTavik*>(CRuntimeClass::CreateObject("CPlateCatalogViewTavik"));
        list->Create(splitter, 2, CRect(0, 0, 220, 700));
        view = dynamic_cast<CPlateParamView*>(CRuntimeClass::CreateObject("CPlateParamView"));
        view->Create(splitter, 1, CRect(0, 0, 1000, 700));
        // The view sends under the numbers given here. They have to match the ids the frame
        // listens to above and those the tests pass to take().
        view->SetMessage(CPlateParamView::UPDATE_VALUE_RANGE_PANE, 0x83E);
        view->SetMessage(CPlateParamView::SHOW_PLATE_SETUP_PAGE, 0x83F);
        splitter->SplitVertically(list, view, 220);
        list->SetUserView(view);
        bar->SetUserView(view);
        view->SetFrameWnd(frame);
        view->SetItemListView(list);
        view->SetButtonView(bar);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(splitter, 1, wxEXPAND);
        sizer->Add(bar, 0, wxEXPAND);
        // The sizer gives the bar no share of the spare height, so its height at creation is kept
        // as a minimum; -1 leaves the width free.
        bar->SetMinSize(wxSize(-1, bar->GetHeight()));
        frame->SetSizer(sizer);
        // The tests pass the same application name and number here as they use for writing their
        // plates, for example SNP with 2.
        box()->SetCurrentApp(app, appType);
        view->OnInitialUpdate();
        list->OnInitialUpdate();
        frame->Show();
        // Layout is asked for directly, so the windows have their sizes before the test handles
        // its first events.
        frame->Layout();
        bar->Layout();
    }
    ~SetupWindow() { platewise::setMainWindowSender(previous); }

    CPlateCatalogBoxTavik* box() const { return list->GetPlateCatalogBox(); }
    std::string text(int id) const { return view->GetDlgItemText(UINT(id)); }
    // False also for an id the view does not have, so an expected false does not prove that the
    // control exists. IsShown is the control's own flag and says nothing about its parents.
    bool shown(int id) const { return view->GetDlgItem(id) && view->GetDlgItem(id)->IsShown(); }
    bool enabled(int id) const { return view->GetDlgItem(id) && view->GetDlgItem(id)->IsEnabled(); }
    // Searches by the plate name without the run ID: "P1" also finds the plate stored as P1Run01.
    // Where two records share a name, a test has to tell them apart by column 1, the run ID.
    void select(const char* plate) { box()->SelectRecord(box()->FindRecord(plate, -1, nullptr, nullptr)); }
    void setText(int id, const char* value) { view->SetDlgItemText(UINT(id), value); }
    // Returns the messages of one id in the order they came and then empties the whole record,
    // other ids included. A test that wants two kinds of message from one action cannot call this
    // twice.
    std::vector<Sent> take(UINT message)
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.message == message)
                out.push_back(s);
        sent.clear();
        return out;
    }
};

class PlateParamViewTest : public ui::testing::GuiTest {
protected:
    // Puts the static settings and the files in place that a window reads, so it has to run before
    // a SetupWindow is made. The test bodies change some of these settings again and do so before
    // building their window where the window depends on them.
    void SetUp() override
    {
        GuiTest::SetUp();
        ledgrid::installWxDialogs();
        Sampleio::SetInstrumentType(kInstrument96);
        CSampleFormView::SetNumSparvexCapillaries(-1);
        CPlateParamSettings::SetEditMode(TRUE);
        // Three entries, the first of them empty. The base caller test counts on this number and
        // on the spelling "KB" and "Classic".
        CPlateParamView::m_static_IniAttributes.m_csBaseCallerNames = {"", "KB", "Classic"};
        // The program sees Windows paths; the files behind them lie under drive_c in the temporary
        // root, so C:\Corvex\Dbase is root/drive_c/Corvex/Dbase.
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                "C:\\Corvex");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath",
                                "C:\\Corvex\\System");
        // The plate files go here; a test writes them before it builds the window, so that the
        // catalog finds them when it fills.
        folder = root / "drive_c/Corvex/Dbase";
        fs::create_directories(folder);
        fs::create_directories(root / "drive_c/Corvex/System");
        testkit::writeFile(root / "drive_c/Corvex/System/Chemistry.ini", kChemistryIni);
        fs::current_path(root.path());
    }
    // The capillary count is static and would carry over into the next test. The working directory
    // is put back here because the fixture's members, the temporary root among them, are destroyed
    // after this method.
    void TearDown() override
    {
        CSampleFormView::SetNumSparvexCapillaries(-1);
        fs::current_path(m_cwd);
        GuiTest::TearDown();
    }
    // Writes a plate file named after its stem. SplitFileName divides the stem, so "P1Run01" gives
    // plate P1 with run ID Run01 and "P1" gives a plate that has not run. The order becomes the
    // file time in seconds after a fixed moment, which keeps the times distinct however fast the
    // files are written.
    void plate(const std::string& stem, int order, const char* app = "Sequencing", int appType = 0,
               const std::function<void(CAttributes&)>& change = {})
    {
        std::string name, run;
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name, app);
        a.csRunID = run;
        // The change comes after the name and run ID are filled in, so it can override them as
        // well.
        if (change)
            change(a);
        // A fatal assertion leaves only this helper; the calling test goes on and fails again
        // later where it misses the plate.
        ASSERT_TRUE(platetest::writePlate(folder / (stem + ".plt"), a, appType));
        platetest::CatalogRoot::setTime(folder / (stem + ".plt"), 1000000000 + order);
    }
    void checkPages(SetupWindow& w, int first, int last);
    std::string screenshot(const char* name) const { return std::string(CORVEX_TEST_DATA "/") + name; }

    testkit::TempRoot root;
    fs::path folder;
    // Taken when the fixture is constructed, before SetUp moves into the temporary root.
    fs::path m_cwd = fs::current_path();
};

} // namespace

// The pages of a loaded plate, each with its reference picture; only the page's own controls show.
void PlateParamViewTest::checkPages(SetupWindow& w, int first, int last)
{
    // Indexed by page number, so first and last must lie within 0 to 4.
    const char* pictures[5] = {"param_page0.png", "param_page1.png", "param_page2.png", "param_page3.png",
                               "param_page4.png"};
    for (int page = first; page <= last; ++page) {
        w.view->SetInstrParTabPage(page);
        pump();
        EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), page);
        // Only the controls of other pages are checked. Those of the current page may rightly be
        // hidden, as the interval fields are in Genotyping on page 0. An id listed on two pages
        // would fail here.
        for (int p = 0; p < 5; ++p)
            for (int id : w.view->GetPageControls(p))
                if (p != page) {
                    EXPECT_FALSE(w.shown(id)) << "page " << p << " control " << id;
                }
        expectLegible(w.frame);
        expectMatchesReference(capture(w.view), screenshot(pictures[page]));
    }
}

// Covers pages 0 to 2 with the values of an unchanged test record; the next test covers pages 3
// and 4 with values set for them.
TEST_F(PlateParamViewTest, LoadedPlateFirstPages)
{
    plate("P1", 1);
    plate("P2", 2, "Sequencing", 0, [](CAttributes& a) { a.csComment = ""; });
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    EXPECT_EQ(w.text(50251), "P1");
    EXPECT_EQ(w.text(50246), "9.5");
    EXPECT_EQ(w.text(50248), "120");
    EXPECT_EQ(w.text(50245), "1.5");
    EXPECT_EQ(w.text(50226), "") << "a value of 0 shows as an empty field";
    EXPECT_EQ(w.text(50301), "BigDye");
    EXPECT_EQ(w.text(50291), "A");
    // The plate's own dye name. Chemistry.ini has Fam for this chemistry, so loading a plate must
    // not replace its stored values with those of the file.
    EXPECT_EQ(w.text(50295), "Dye1");
    EXPECT_EQ(w.text(50235), "BS-A");
    EXPECT_EQ(w.view->GetSampleCellByIndex(0), "S0");
    // Index 95 is the last of the 96 wells, so both ends of the table are looked at.
    EXPECT_EQ(w.view->GetSampleCellByIndex(95), "S95");
    // The display-only fields stay disabled whatever the records box enables.
    for (int id : {50198, 50291, 50295, 50230, 50235, 50299})
        EXPECT_FALSE(w.enabled(id)) << id;
    // The contrast to the loop above: an ordinary value field is enabled on a selected plate even
    // though no edit has been started.
    EXPECT_TRUE(w.enabled(50246));
    checkPages(w, 0, 2);
    w.frame->Destroy();
    pump();
}

// The unchanged record has 0 as its first PMT voltage, which shows as an empty field. A voltage, a
// temperature and a comment are therefore set, so that the last two pages have something to show.
TEST_F(PlateParamViewTest, LoadedPlateLastPages)
{
    plate("P1", 1, "Sequencing", 0, [](CAttributes& a) {
        a.csComment = "Second run of the ladder";
        a.nPMTVoltage[0] = 650;
        // Deliberately outside the 27 to 44 that CheckValues allows: loading shows what the file
        // holds, and the limits count only when values are checked.
        a.fRunTemperature = 50.0f;
    });
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    EXPECT_EQ(w.text(50226), "650");
    EXPECT_EQ(w.text(50228), "50") << "a stored value is shown even when a check would refuse it";
    EXPECT_EQ(w.text(50288), "Second run of the ladder");
    checkPages(w, 3, 4);
}

// Each case puts one wrong text into an otherwise valid plate, runs CheckValues and puts the old
// text back. The check reports a single message and turns the tab control to the page that holds
// the field.
TEST_F(PlateParamViewTest, ChecksNameTheFieldWithItsLimits)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    struct Case {
        int id;
        const char* text;
        const char* message; // null: passes
    };
    // Most refused numbers lie just past a limit: 601 against 600, 499 against 500, 45 against 44.
    // "12a" and "1,5" are not numbers at all and get the other wording. An empty required field
    // counts as out of range, while an empty optional one passes. Integer fields name whole
    // limits, float fields name them with two decimals.
    const Case cases[] = {
        {50248, "12a", "Run Time contains illegal characters.\nPlease enter a number between 1 and 720"},
        {50248, "-5", "Run Time is out of range.\nPlease enter a number between 1 and 720"},
        {50248, "", "Run Time is out of range.\nPlease enter a number between 1 and 720"},
        {50247, "601", "Sample Injection Time is out of range.\nPlease enter a number between 1 and 600"},
        {50245, "1,5",
         "Sample Injection Voltage contains illegal characters.\nPlease enter a number between 1.00 and "
         "20.00"},
        {50246, "16.0", nullptr}, // only instrument type 2 limits the run voltage to 15
        {50226, "", nullptr}, // optional fields may stay empty
        {50226, "499", "PMT1 Voltage is out of range.\nPlease enter a number between 500 and 900"},
        {50228, "45", "Run Temperature is out of range.\nPlease enter a number between 27.00 and 44.00"},
        {50339, "99", nullptr}, // interval values count in the plate-set application only
    };
    for (const Case& c : cases) {
        // The old text goes back at the end of the round. Otherwise the next case would meet two
        // wrong fields and the message could name the earlier one.
        const std::string before = w.text(c.id);
        w.setText(c.id, c.text);
        messages.clear();
        EXPECT_EQ(w.view->CheckValues(TRUE), c.message == nullptr) << c.id << " '" << c.text << "'";
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            // The page is looked up from the id and not written into the table, so moving a field
            // to another page does not break the case.
            EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), w.view->FindTabPageForID(UINT(c.id)));
        } else {
            EXPECT_TRUE(messages.empty()) << messages[0];
        }
        w.setText(c.id, before.c_str());
    }
    // The chemistry must be chosen.
    static_cast<wxChoice*>(w.view->GetDlgItem(50301))->SetSelection(wxNOT_FOUND);
    // The number fields are valid again by now, so the missing chemistry is the one thing left to
    // complain about. Its box is on page 1, where the check has to lead.
    messages.clear();
    EXPECT_FALSE(w.view->CheckValues(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You have to specify Chemistry Name");
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), 1);
}

// The instrument type has to be set before the plate window is built. With it the upper limit of
// the run voltage is 15, where the test above let 16.0 pass.
TEST_F(PlateParamViewTest, InstrumentType2RangesPagesAndOptics)
{
    Sampleio::SetInstrumentType(kInstrument384);
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    // Focus on Run Voltage shows its range; leaving clears it.
    w.view->SetInstrParTabPage(0);
    pump();
    // Loading the plate and turning the page may already have sent messages; they are dropped so
    // that what follows comes from the focus change.
    w.sent.clear();
    w.view->GetDlgItem(50246)->SetFocus();
    pump();
    std::vector<Sent> range = w.take(0x83E);
    ASSERT_FALSE(range.empty());
    // Run Voltage is a float field, so its range arrives as wParam 2 with two floats.
    EXPECT_EQ(range[0].wParam, 2u);
    EXPECT_FLOAT_EQ(range[0].f[0], 1.0f);
    EXPECT_FLOAT_EQ(range[0].f[1], 15.0f);
    w.view->GetDlgItem(50248)->SetFocus();
    pump();
    range = w.take(0x83E);
    // Moving from one field to the next sends two messages in this order: 3 for the field left,
    // then the new range. Run Time is an integer field, hence wParam 1 with 1 and 720. In the
    // other order the clearing would wipe out the range just shown.
    ASSERT_GE(range.size(), 2u);
    EXPECT_EQ(range[0].wParam, 3u);
    EXPECT_EQ(range[1].wParam, 1u);
    EXPECT_EQ(range[1].n[0], 1);
    EXPECT_EQ(range[1].n[1], 720);

    // A run voltage above 15 kV fails, from any page: the main window shows the set-up page first.
    w.view->SetInstrParTabPage(3);
    // The wrong field is on page 0 while page 3 is showing, so the check has to change the page
    // for the user to see the field.
    w.setText(50246, "16.0");
    messages.clear();
    w.sent.clear();
    EXPECT_FALSE(w.view->CheckValues(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Run Voltage is out of range.\nPlease enter a number between 1.00 and 15.00");
    EXPECT_EQ(w.take(0x83F).size(), 1u);
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), 0);
    // The focus is compared only after the pending events have been handled, because the page has
    // changed and the field has just become visible.
    pump();
    EXPECT_EQ(wxWindow::FindFocus(), w.view->GetDlgItem(50246));

    // The chemistry page shows beamsplitter C with three brackets; PMT3 and PMT4 are exchanged.
    w.view->SetInstrParTabPage(1);
    pump();
    EXPECT_TRUE(w.shown(50250));
    EXPECT_EQ(w.view->GetTabCtrl()->GetOutline(1).size(), 6u);
    expectLegible(w.frame);
    expectMatchesReference(capture(w.view), screenshot("param_page1_type2.png"));
    w.view->SetInstrParTabPage(3);
    pump();
    EXPECT_TRUE(w.shown(50306));
    EXPECT_TRUE(w.shown(50307));
}

// The same view serves several applications and shows or hides fields by the application given to
// SetCurrentApp. Genotyping hides the interval and injection fields; SNP shows them, hides the
// base caller and names the third tab differently.
TEST_F(PlateParamViewTest, ApplicationsShowTheirFields)
{
    plate("G1", 1, "Genotyping", 1);
    {
        SetupWindow w("Genotyping", 1);
        w.select("G1");
        pump();
        // The page is chosen before looking. On another page these fields would be hidden anyway
        // and the check would tell nothing about the application.
        w.view->SetInstrParTabPage(3);
        for (int id : {50312, 50317, 50345, 50346})
            EXPECT_FALSE(w.shown(id)) << id;
        w.view->SetInstrParTabPage(0);
        for (int id : {50339, 50340, 50343, 50344})
            EXPECT_FALSE(w.shown(id)) << id;
        // Destroy only marks the frame for deletion; the pump lets the event loop finish it before
        // the second window is made.
        w.frame->Destroy();
        pump();
    }
    // The interval values and the number of injections are given values of their own, so that the
    // fields shown further down are seen to hold the plate's data.
    plate("S1", 2, "SNP", 2, [](CAttributes& a) {
        a.csPlateSetID = "S1";
        a.fIntervalVoltage = 2.5f;
        a.nIntervalTime = 30;
        a.nNumInjections = 3;
    });
    SetupWindow w("SNP", 2);
    w.select("S1");
    pump();
    w.view->SetInstrParTabPage(0);
    pump();
    EXPECT_TRUE(w.shown(50339));
    EXPECT_EQ(w.text(50339), "2.5");
    EXPECT_EQ(w.text(50340), "30");
    expectLegible(w.frame);
    expectMatchesReference(capture(w.view), screenshot("param_page0_app2.png"));
    w.view->SetInstrParTabPage(3);
    pump();
    EXPECT_FALSE(w.shown(50312));
    EXPECT_TRUE(w.shown(50346));
    EXPECT_EQ(w.text(50346), "3");
    // The injections take the base caller's row.
    EXPECT_EQ(w.view->GetDlgItem(50346)->GetPosition().y, w.view->GetDlgItem(50312)->GetPosition().y);
    expectLegible(w.frame);
    expectMatchesReference(capture(w.view), screenshot("param_page3_app2.png"));
    // The title of the tab itself depends on the application, not just the fields on its page.
    EXPECT_EQ(w.view->GetTabCtrl()->GetItemText(2), "File Names");
}

// The sample table widens in three equal steps from its starting width to a widest one worked out
// from a 1280 pixel screen. No plates are written, since the widths do not depend on one.
TEST_F(PlateParamViewTest, SampleTableWidthSteps)
{
    {
        SetupWindow w("Sequencing", 0);
        pump();
        CSampleFormView* form = w.view->GetSampleFormView();
        ASSERT_EQ(form->GetSampleListCtrl()->GetNumColumns(), 12);
        const std::vector<int> widths = w.view->GetWidthSteps();
        ASSERT_EQ(widths.size(), 4u);
        const int m = form->GetListCtrlMargins().cx;
        // The widest table is three times 1280 less both margins: 12 columns times a twelfth
        // cancel out, and 0.5 rounds. With no margin this is 3840. From a starting width of 900
        // the steps would be 900 + 2940 / 3 = 1880, then (1880 + 3840) / 2 = 2860, then 3840. The
        // divisions are whole-number ones and have to match the view's exactly.
        const int big = int(double(1280 - 2 * m) * 3 * 12 * 0.083333336 + 0.5);
        const int w0 = widths[0];
        EXPECT_EQ(widths[1], w0 + (big - w0) / 3);
        EXPECT_EQ(widths[2], (widths[1] + big) / 2);
        EXPECT_EQ(widths[3], big);
        // The table starts at its narrowest, so the button for narrower columns is off and the one
        // for wider columns is on.
        EXPECT_FALSE(w.enabled(50311));
        EXPECT_TRUE(w.enabled(50310));
        w.view->SetInstrParTabPage(2);
        // Three enlargements use up the four widths; the list control's real size is compared, not
        // just the calculated step.
        for (int step = 1; step <= 3; ++step) {
            w.view->SwitchSize(TRUE);
            CRect r;
            form->GetSampleListCtrl()->GetWindowRect(&r);
            EXPECT_EQ(r.Width(), widths[std::size_t(step)]);
        }
        // At the widest step the two buttons have changed places.
        EXPECT_FALSE(w.enabled(50310));
        EXPECT_TRUE(w.enabled(50311));
        w.frame->Destroy();
        pump();
    }
    // The count is static and read while the window is built, so it is set between the two
    // windows. With 16 capillaries the table cannot be widened even from its first step. TearDown
    // sets the count back to -1.
    ASSERT_TRUE(CSampleFormView::SetNumSparvexCapillaries(16));
    SetupWindow w("Sequencing", 0);
    pump();
    EXPECT_FALSE(w.enabled(50310));
}

// CheckSampleNameSyntax works on the table and on an array of names, one for each of the 96 wells,
// and can change both: a name that can be repaired is written back, one that cannot stops the
// check with a message and turns to page 2.
TEST_F(PlateParamViewTest, SampleNamesDuplicatesAndBlanks)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    std::vector<std::string> names(96);
    w.view->SetSampleCellByIndex(3, "x");
    // Differs from cell 3 only in case and still counts as a duplicate; the message quotes the
    // spelling of the first.
    w.view->SetSampleCellByIndex(40, "X");
    EXPECT_FALSE(w.view->CheckSampleNameSyntax(names.data(), TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Duplicated sample/file names detected: 'x'.");
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), 2);
    messages.clear();
    // The words "not used" mark an empty well in upper or lower case and may be repeated. Without
    // that exception a plate with two unused wells could not be saved.
    w.view->SetSampleCellByIndex(40, "NOT USED");
    w.view->SetSampleCellByIndex(41, "not used");
    // Outer spaces are cut off and the inner one becomes an underscore, so " a b " turns into
    // "a_b". The result has to reach both the array and the table cell, or the saved name would
    // differ from the one shown.
    names[7] = " a b ";
    EXPECT_TRUE(w.view->CheckSampleNameSyntax(names.data(), TRUE));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(names[7], "a_b");
    EXPECT_EQ(w.view->GetSampleCellByIndex(7), "a_b");
    // The form's marker bar stands on the frame's left edge, beside the middle rows.
    wxWindow* marker = w.view->GetSampleFormView()->GetDlgItem(26713);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsShown());
    // Both positions are measured within the form, so the two left edges can be compared directly.
    EXPECT_EQ(marker->GetPosition().x, w.view->GetSampleFormView()->GetFrame()->GetPosition().x);
    expectLegible(w.frame);
    // A colon, unlike a space, cannot be repaired. The message names the well as well as the text,
    // because the same list of forbidden characters would not tell the user where to look.
    w.view->SetSampleCellByIndex(9, "a:b");
    EXPECT_FALSE(w.view->CheckSampleNameSyntax(names.data(), TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Sample/File Names may not contain any of the following characters:\n" +
                               Sampleio::GetWrongNonSpaceCharacters() + "\nName 'a:b' for well '" +
                               Sampleio::GetCapFileSuffix(9, false) + "'");
}

// Edit opens the selected plate, the texts are typed into the view's fields, and Save collects
// them into the record. GetAttributes then gives the stored values by plate name.
TEST_F(PlateParamViewTest, EditedValuesAndSampleNamesAreStored)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    CPlateCatalogBoxTavik* box = w.box();
    box->Edit(FALSE);
    pump();
    w.setText(50246, "12.5");
    w.setText(50226, "650");
    w.setText(50288, "a comment");
    w.view->SetSampleCellByIndex(5, "Sample5");
    w.view->SetSampleCellByIndex(6, "");
    ASSERT_TRUE(box->Save(TRUE, nullptr));
    pump();
    const CAttributes* a = box->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->fRunVoltage, 12.5f);
    EXPECT_EQ(a->nPMTVoltage[0], 650);
    EXPECT_EQ(a->csComment, "a comment");
    // The chemistry was not touched, and a save must keep it along with the changed fields.
    EXPECT_EQ(a->csChemistry, "BigDye");
    EXPECT_EQ(a->csaSampleNames[5], "Sample5");
    EXPECT_EQ(a->csaSampleNames[6], Sampleio::GetCapFileSuffix(6, false)) << "an empty cell stores the well";
    // A saved edit leaves the Plate ID locked again, as it is for a plate that is only viewed.
    EXPECT_FALSE(w.enabled(50251));
}

TEST_F(PlateParamViewTest, ClosingTheChemistryListKeepsThePlatesChemistry)
{
    // This name is not in Chemistry.ini. A plate may outlive its chemistry, and its name must
    // neither vanish from the box nor be lost by opening the list.
    plate("P1", 1, "Sequencing", 0, [](CAttributes& a) { a.csChemistry = "Retired"; });
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    auto* combo = static_cast<wxChoice*>(w.view->GetDlgItem(50301));
    EXPECT_EQ(combo->GetStringSelection(), "Retired") << "a viewed plate shows its chemistry";
    w.box()->Edit(FALSE);
    // Stands for a list that was opened and closed without a choice. Closing puts the plate's own
    // chemistry back instead of leaving the box empty.
    combo->SetSelection(wxNOT_FOUND);
    w.view->OnCloseupChemistry();
    EXPECT_EQ(combo->GetStringSelection(), "Retired");
    // Choosing a chemistry while editing copies its values into the view.
    w.view->OnDropdownChemistry();
    combo->SetStringSelection("Other");
    // Selecting by code raises no event in wxWidgets, so the handler for a user's choice is called
    // by hand. T and D1, checked next, are the first base and dye of [Other].
    w.view->GetChemistryBox()->OnSelChange();
    pump();
    EXPECT_EQ(w.text(50291), "T");
    EXPECT_EQ(w.text(50295), "D1");
    EXPECT_FALSE(w.enabled(50299)) << "the laser mode only shows a value";
}

// GetPSDPath joins the sheet folder, the plate ID and ".psd". An ID with a slash or backslash
// could lead to another folder, so it gives an empty path, and finishing such a plate fails as a
// file that cannot be loaded.
TEST_F(PlateParamViewTest, PlateIdsWithPathSeparatorsNameNoSheet)
{
    CPlateParamView::m_static_IniAttributes.m_csPSDDirectory = "C:\\Corvex\\Sheets\\";
    EXPECT_EQ(CPlateParamView::GetPSDPath("P7"), "C:\\Corvex\\Sheets\\P7.psd");
    for (const char* bad : {"..\\Dbase\\P1", "../x", "a/b", "\\\\server\\share\\x"})
        EXPECT_EQ(CPlateParamView::GetPSDPath(bad), "") << bad;
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    pump();
    // With a sheet required and the import switched on, finishing the plate has to load the sheet
    // of that ID, which brings the path rule into play.
    CPlateParamView::m_static_IniAttributes.m_bPSDRequired = TRUE;
    w.view->SetImportPlateParameters(TRUE);
    w.view->EnablePlateID(TRUE);
    w.view->GetDlgItem(50251)->SetFocus();
    pump();
    w.setText(50251, "..\\Dbase\\P1");
    answers = {IDCANCEL}; // the offered log is not opened
    EXPECT_FALSE(w.view->FinishPlate(FALSE));
    // The refused ID is taken out of the field, so that it cannot be stored by a later save.
    EXPECT_EQ(w.text(50251), "");
    ASSERT_FALSE(messages.empty());
    // Searching backwards from position 0 tests whether the message begins with this text; what
    // follows it is left open.
    EXPECT_EQ(messages.back().rfind("Failed to load file:\n..\\Dbase\\P1", 0), 0u) << messages.back();
    // The settings are static and would otherwise demand a sheet in later tests.
    CPlateParamView::m_static_IniAttributes.m_bPSDRequired = FALSE;
    CPlateParamView::m_static_IniAttributes.m_csPSDDirectory.clear();
}

// ShowWrongValueMsg can offer the log after its message. On OK it tries localc first and xdg-open
// when localc cannot be started; if neither can, a second message gives the path of the log.
TEST_F(PlateParamViewTest, TheLogOfferStartsAViewer)
{
    // Recording stand-ins for the viewers, first on PATH.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    // The record appears whole, by a rename: the test reads it as soon as it exists, and a
    // redirection creates the file empty before the viewer has written to it. PATH holds only
    // the stand-ins, so mv is named by its path.
    auto script = [&](const char* name) {
        const fs::path p = bin / name;
        const std::string record = (root / name).string() + ".ran";
        // The script writes its own path and then its arguments, one to a line, because printf
        // repeats its format for each argument.
        std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << record << ".tmp\" && /bin/mv \""
                         << record << ".tmp\" \"" << record << "\"\n";
        fs::permissions(p, fs::perms::owner_all);
    };
    // PATH is replaced for the whole process, so its old value is kept and set again at the end.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    SetupWindow w("Sequencing", 0);
    pump();
    // The viewers are programs of the host system, so they are handed the host's path and not the
    // Windows one.
    const std::string log = os::hostPath(CPlateSetupLog::GetLogFilePath()).string();
    auto ran = [&](const char* name) {
        const fs::path p = root / (std::string(name) + ".ran");
        // The viewer runs as its own process. The loop waits up to 200 times 10 ms, two seconds,
        // and then reads whatever is there; a missing record gives an empty name and fails the
        // comparison.
        for (int i = 0; i < 200 && !fs::exists(p); ++i)
            wxMilliSleep(10);
        std::ifstream in(p);
        std::string program, argument;
        std::getline(in, program);
        std::getline(in, argument);
        return fs::path(program).filename().string() + " " + argument;
    };
    script("localc");
    script("xdg-open");
    ::setenv("PATH", bin.c_str(), 1);
    // The answers are given to the messages in order: Cancel for the first offer, OK for the
    // second.
    answers = {IDCANCEL, IDOK};
    w.view->ShowWrongValueMsg("Wrong", TRUE);
    EXPECT_EQ(messages.back(), "Wrong\nDo you want to see the Plate Setup Log?");
    EXPECT_FALSE(fs::exists(root / "localc.ran")) << "Cancel opens nothing";
    w.view->ShowWrongValueMsg("Wrong", TRUE);
    EXPECT_EQ(ran("localc"), "localc " + log);
    // With the first choice gone, the same offer has to fall through to the second.
    fs::remove(bin / "localc");
    w.view->ShowWrongValueMsg("Wrong", TRUE);
    EXPECT_EQ(ran("xdg-open"), "xdg-open " + log);
    // With no viewer at all the operator is told where the log is.
    fs::remove(bin / "xdg-open");
    messages.clear();
    answers = {IDOK};
    w.view->ShowWrongValueMsg("Wrong", TRUE);
    // The first message is the offer itself, the second the notice that no viewer could be
    // started.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
              "The Plate Setup Log cannot be shown: no viewer could be started.\nThe log is the file\n" +
                  log);
    ::setenv("PATH", oldPath.c_str(), 1);
}

// In automation the text that would fill a message box goes to the main window as message 0x433,
// with the box type as wParam. The test runs a failed check, a log offer and a missing template
// and expects exactly one such message from each and no box.
TEST_F(PlateParamViewTest, InAutomationChecksAndTemplateErrorsGoToTheMainWindowNotABox)
{
    // Nobody need be at the screen: a box would hold an unattended run.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    for (const char* name : {"localc", "xdg-open"}) {
        const fs::path p = bin / name;
        std::ofstream(p) << "#!/bin/sh\ntouch \"" << (root / name).string() << ".ran\"\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    // Restores the automation flag and PATH in its destructor, which also runs when a fatal
    // assertion leaves the test early. It is declared after the window and is therefore destroyed
    // before it.
    struct Reset {
        std::string path;
        ~Reset()
        {
            CPlateCatalogBoxTavik::SetAutomation(FALSE);
            ::setenv("PATH", path.c_str(), 1);
        }
    } reset{oldPath};

    const std::string missing = (root / "missing.tpl").string();
    // act performs the step, text and type are what the main window must receive: the words of the
    // message and the flags the box would have had.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string text;
        unsigned type;
    } cases[] = {
        {"range check",
         [&] {
             w.setText(50248, "-5");
             EXPECT_FALSE(w.view->CheckValues(TRUE));
             // A valid value goes back in, so the wrong run time does not reach into the steps
             // that follow.
             w.setText(50248, "30");
         },
         "Run Time is out of range.\nPlease enter a number between 1 and 720", MB_OK},
        // The answer 0 is not OK: the log is not opened.
        {"log offer", [&] { w.view->ShowWrongValueMsg("Wrong", TRUE); },
         "Wrong\nDo you want to see the Plate Setup Log?", MB_OKCANCEL | MB_DEFBUTTON2},
        {"template", [&] { w.view->LoadTemplate(missing.c_str()); },
         "Could not open the template:\n" + missing, MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Cleared before each step, so that the count of one below covers this step alone.
        w.sent.clear();
        c.act();
        EXPECT_TRUE(messages.empty()) << messages.front();
        const std::vector<Sent> texts = w.take(0x433);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[0].wParam, c.type);
    }
    EXPECT_FALSE(fs::exists(root / "localc.ran"));
    EXPECT_FALSE(fs::exists(root / "xdg-open.ran"));
}

// What Enter does in the Plate ID depends on the page: on page 0 it goes on to the next field and
// the edit stays open, on page 1 it saves.
TEST_F(PlateParamViewTest, EnterInThePlateIdMovesOnOrSaves)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    w.box()->Edit(FALSE);
    // The ID of a stored plate is locked; it has to be enabled before it can take the focus and
    // the key.
    w.view->EnablePlateID(TRUE);
    w.view->SetInstrParTabPage(0);
    wxWindow* plateID = w.view->GetDlgItem(50251);
    plateID->SetFocus();
    pump();
    key(WXK_RETURN);
    pump();
    EXPECT_NE(wxWindow::FindFocus(), plateID) << "on page 0 Enter moves to the next field";
    EXPECT_TRUE(w.box()->IsModified());
    // Changed between the two key presses, so that 240 in the stored record can only come from the
    // second one.
    w.setText(50248, "240");
    w.view->SetInstrParTabPage(1);
    plateID->SetFocus();
    pump();
    key(WXK_RETURN);
    pump();
    EXPECT_FALSE(w.box()->IsModified()) << "on page 1 Enter saves the plate";
    const CAttributes* a = w.box()->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nRunTime, 240);
}

// Text typed into an open cell is not yet part of the table. Turning the page must close the
// cell's editor and take the text over, or the name would be lost without notice.
TEST_F(PlateParamViewTest, LeavingTheSamplePageKeepsAnOpenCellEdit)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    w.box()->Edit(FALSE);
    w.view->SetInstrParTabPage(2);
    pump();
    CTableCtrl* table = w.view->GetSampleFormView()->GetSampleListCtrl();
    // The point holds the column in x and the row in y, while Edit takes the row first; hence the
    // swapped order in the call.
    const CPoint cell = w.view->GetSampleFormView()->GetTableRowColFromCapID(10);
    table->Edit(cell.y, cell.x);
    pump();
    ASSERT_TRUE(table->GetEditCtrl()->IsOpen());
    // Fills the cell's editor without confirming it, as if the user had typed and then gone
    // straight to another tab.
    table->GetEditCtrl()->GetWindow()->SetValue("Typed");
    w.view->SetInstrParTabPage(0);
    pump();
    EXPECT_FALSE(table->GetEditCtrl()->IsOpen());
    EXPECT_EQ(w.view->GetSampleCellByIndex(10), "Typed");
}

TEST_F(PlateParamViewTest, TooltipsAndSavedNamesOutsideTheList)
{
    SetupWindow w("Sequencing", 0);
    pump();
    // Each control asks the view for its tip when the mouse reaches it.
    auto enter = [](wxWindow* tool) {
        wxMouseEvent e(wxEVT_ENTER_WINDOW);
        e.SetEventObject(tool);
        tool->GetEventHandler()->ProcessEvent(e);
        // The event is handled within ProcessEvent, so the tip can be read at once without a pump.
        // A control with no tip gives "(none)", which keeps it apart from an empty tip.
        return tool->GetToolTip() ? tool->GetToolTipText().utf8_string() : std::string("(none)");
    };
    EXPECT_EQ(enter(w.view->GetDlgItem(50310)), "Increases the column width");
    EXPECT_EQ(enter(w.view->GetDlgItem(50311)), "Decreases the column width");
    EXPECT_EQ(enter(w.view->GetDlgItem(50246)), "(none)");
    // Starts from an empty list, so the names found afterwards are those saved here.
    w.view->CleanSampleNames();
    const std::string names[2] = {"", "B"};
    w.view->SaveSampleNames(names, 2);
    EXPECT_EQ(w.view->GetSavedSampleName(1), "B");
    // Valid positions run from 0 to 95. One before and one past that range give an empty name
    // instead of reading outside the list.
    EXPECT_EQ(w.view->GetSavedSampleName(-1), "");
    EXPECT_EQ(w.view->GetSavedSampleName(96), "");
}

// Save runs the view's checks before it writes. If one fails, it returns false with one message
// and the stored record keeps its values.
TEST_F(PlateParamViewTest, ASaveChecksWhatTheViewShows)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    w.box()->Edit(FALSE);
    w.setText(50248, "240");
    // Index -1 selects nothing in the chemistry box, which the check has to report even though the
    // plate's record still holds a chemistry.
    w.view->GetChemistryBox()->SelectRecord(-1);
    messages.clear();
    EXPECT_FALSE(w.box()->Save(TRUE, nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You have to specify Chemistry Name");
    // Gives the stored record, not the fields on screen: the view shows 240 here while the record
    // still has 120.
    const CAttributes* a = w.box()->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nRunTime, 120) << "the refused save left the plate file as it was";
}

// Two reasons refuse an edit: the plate already has a run ID, or the instrument is running it now.
// The first is a property of the plate, the second lasts as long as the name is set with
// SetRunningPlate.
TEST_F(PlateParamViewTest, ARunPlateIsNotModified)
{
    plate("P1Run01", 1);
    plate("P2", 2);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    ASSERT_EQ(w.text(50198), "Run01");
    messages.clear();
    // While the view validates a changed value, the message shows once however often it is asked.
    w.box()->SetModifyIngValue(TRUE);
    // Asked twice under the flag set above, and one message is expected; without the flag's effect
    // the count below would be two.
    w.box()->Edit(FALSE);
    w.box()->Edit(FALSE);
    w.box()->SetModifyIngValue(FALSE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You cannot modify the plate that has been run.");
    EXPECT_FALSE(w.box()->IsModified());
    // A plate the instrument is running is refused with its name.
    w.box()->SetRunningPlate("P2", "");
    w.select("P2");
    pump();
    messages.clear();
    w.box()->Edit(FALSE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You cannot modify the plate named 'P2':\nIt is currently being used in the "
                           "Instrument Control window.");
    EXPECT_FALSE(w.box()->IsModified());
    // With no running plate named, the same selected plate can be edited, so the refusal leaves
    // nothing behind.
    w.box()->SetRunningPlate("", "");
    w.box()->Edit(FALSE);
    EXPECT_TRUE(w.box()->IsModified());
}

TEST_F(PlateParamViewTest, ARerunIsTheRunPlateUnderItsNameWithoutRunData)
{
    plate("P1Run01", 1);
    plate("P2", 2);
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    w.select("P2");
    pump();
    messages.clear();
    box->Copy();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You can only rerun the plates with Run ID.");
    EXPECT_EQ(box->GetTotNumItems(), 2);
    w.select("P1");
    pump();
    messages.clear();
    box->Copy();
    pump();
    EXPECT_TRUE(messages.empty()) << messages[0];
    // Two plates were written and the copy makes three; the run plate stays in the catalog.
    EXPECT_EQ(box->GetTotNumItems(), 3);
    EXPECT_TRUE(fs::exists(folder / "P1.plt"));
    const CAttributes* a = box->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->csPlateID, "P1");
    EXPECT_EQ(a->csRunID, "");
    // A second rerun takes the plate already waiting.
    for (int r = 0; r < box->GetTotNumItems(); ++r)
        if (box->GetStrValue(1, r) == "Run01")
            box->SelectRecord(r);
    pump();
    // P1 now stands in the list twice, so the row was found by its run ID. This makes sure the run
    // plate is selected and not the waiting one.
    ASSERT_EQ(box->GetStrValue(1, box->GetCurRecordIndex()), "Run01");
    box->Copy();
    pump();
    // Still three: the waiting P1 was selected and nothing was added, which the empty run ID of
    // the current record confirms.
    EXPECT_EQ(box->GetTotNumItems(), 3);
    EXPECT_EQ(box->GetStrValue(1, box->GetCurRecordIndex()), "");
}

// Removing a run plate asks whether its data should go too. Yes deletes the known run files, the
// folder if that empties it, and the reservation of the run ID; No deletes the plate file alone.
// Three plates with equal data let each answer be seen on its own.
TEST_F(PlateParamViewTest, DeletingARunCanDeleteItsDataAndFreeItsRunId)
{
    const fs::path data = root / "drive_c/Corvex/Data";
    auto runPlate = [&](const char* stem, int order) {
        // The first two characters of the stem are the plate name, so stems here need a name of
        // exactly that length: "P1Run01" gives P1.
        CAttributes a = platetest::plateRecord(std::string(stem).substr(0, 2));
        a.csRunID = "Run01";
        // The data folder is written into the plate file, which is how Remove knows where the
        // run's files are.
        const auto bytes = platetest::plateBytes(a, nullptr, 0, std::string("C:\\Corvex\\Data\\") + stem);
        testkit::writeFile(folder / (std::string(stem) + ".plt"), std::string(bytes.begin(), bytes.end()));
        platetest::CatalogRoot::setTime(folder / (std::string(stem) + ".plt"), 1000000000 + order);
        fs::create_directories(data / stem);
        // One file for each kind the deletion has to cover, with extensions in both cases. If one
        // were left behind, the folder would not become empty and the check that it is gone would
        // fail.
        for (const char* f : {"A01.rsd", "B01.RSD", "~", "~.t", "run.sts", "notes.TXT"})
            testkit::writeFile(data / stem / f, "x");
    };
    runPlate("P1Run01", 1);
    runPlate("P2Run01", 2);
    runPlate("P3Run01", 3);
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    box->ReserveRun("P1Run01");
    box->ReserveRun("P2Run01");
    box->ReserveRun("P3Run01");
    // No: only the plate file goes; the data and the run ID stay.
    w.select("P3");
    pump();
    answers = {IDNO};
    // Index -1 stands for the selected record, so the selection just before decides what is
    // removed.
    box->Remove(-1, TRUE);
    pump();
    EXPECT_FALSE(fs::exists(folder / "P3Run01.plt"));
    EXPECT_TRUE(fs::exists(data / "P3Run01" / "A01.rsd"));
    EXPECT_TRUE(box->IsReservedRun("P3Run01"));
    w.select("P1");
    pump();
    answers = {IDYES};
    box->Remove(-1, TRUE);
    pump();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Do you want to delete the .RSD files for this plate from your hard drive?");
    EXPECT_FALSE(fs::exists(folder / "P1Run01.plt"));
    EXPECT_FALSE(fs::exists(data / "P1Run01")) << "the emptied run folder goes";
    EXPECT_TRUE(fs::exists(data / "P2Run01" / "A01.rsd")) << "another run's data stay";
    EXPECT_TRUE(fs::is_directory(data)) << "the data folder stays";
    EXPECT_FALSE(box->IsReservedRun("P1Run01"));
    EXPECT_TRUE(box->IsReservedRun("P2Run01"));

    // A file the patterns do not name keeps the run folder; with stand-alone testing nothing goes.
    testkit::writeFile(data / "P2Run01" / "keep.dat", "x");
    w.select("P2");
    pump();
    answers = {IDYES};
    // Set just around the one call and cleared at once, because the flag is static and would
    // change the removals of later tests.
    CPlateCatalogBoxTavik::ms_bAloneTesting = 1;
    box->Remove(-1, TRUE);
    CPlateCatalogBoxTavik::ms_bAloneTesting = 0;
    pump();
    EXPECT_FALSE(fs::exists(folder / "P2Run01.plt"));
    EXPECT_TRUE(fs::exists(data / "P2Run01" / "A01.rsd"));
    EXPECT_FALSE(box->IsReservedRun("P2Run01")) << "the run ID is free again";
}

// New fills the view from the default template and empties what belongs to one plate: Plate ID,
// run ID and sample names. The template is named in the settings as "abc" and found as abc.TPL in
// the template folder, although neither folder nor extension is given and the extension is in
// capitals.
TEST_F(PlateParamViewTest, ANewPlateStartsFromTheDefaultTemplate)
{
    plate("P1Run01", 1);
    fs::create_directories(root / "drive_c/Corvex/Templates");
    fs::create_directories(root / "drive_c/Corvex/LogFiles");
    testkit::writeFile(root / "drive_c/Corvex/Templates/abc.TPL", "RUN VOLTAGE\t7.5\r\nRUN TIME\t90\r\n");
    CPlateCatalogBoxTavik::SetDefaultTemplateDir("C:\\Corvex\\Templates\\");
    CPlateParamView::m_static_IniAttributes.m_csDefaultPlateTemplates[0] = "abc";
    SetupWindow w("Sequencing", 0);
    // A plate that has run is shown first, so that the run ID has something to lose when New
    // empties the field.
    w.select("P1");
    pump();
    ASSERT_EQ(w.text(50198), "Run01");
    w.sent.clear();
    w.box()->New();
    pump();
    EXPECT_EQ(w.text(50246), "7.5");
    EXPECT_EQ(w.text(50248), "90");
    EXPECT_EQ(w.text(50251), "");
    EXPECT_TRUE(w.enabled(50251));
    EXPECT_EQ(w.text(50198), "");
    EXPECT_FALSE(w.enabled(50198));
    // A new plate names its wells after themselves; the first cell holds the well name of index 0.
    EXPECT_EQ(w.view->GetSampleCellByIndex(0), Sampleio::GetCapFileSuffix(0, false));
    EXPECT_FALSE(w.take(0x435).empty());
    // Closed before the file is read, so that lines still in a buffer have been written.
    w.box()->GetPlateSetupLog()->Close();
    std::ifstream log(os::hostPath(CPlateSetupLog::GetLogFilePath()));
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    // The log's lines end in carriage return and line feed. getline takes off the line feed and
    // leaves the carriage return in the text.
    EXPECT_EQ(first, "Load Default Template\r");
    EXPECT_EQ(second, "\tDefault Template (Corvex.ini) - abc\r");
    // A name with a folder and an extension is taken as it stands.
    w.box()->UndoModify(TRUE);
    fs::create_directories(root / "drive_c/Other");
    // The extension is .tp, so a lookup that added or replaced the ending would miss this file and
    // 8.5 would not appear.
    testkit::writeFile(root / "drive_c/Other/run.tp", "RUN VOLTAGE\t8.5\r\n");
    CPlateParamView::m_static_IniAttributes.m_csDefaultPlateTemplates[0] = "C:\\Other\\run.tp";
    w.box()->New();
    pump();
    EXPECT_EQ(w.text(50246), "8.5");
    w.box()->UndoModify(TRUE);
    CPlateParamView::m_static_IniAttributes.m_csDefaultPlateTemplates[0].clear();
    CPlateCatalogBoxTavik::SetDefaultTemplateDir("");
}

// Runs one edit to its save and a second to its cancel. The saved 240 is the value the cancel has
// to bring back in place of the 300 typed afterwards.
TEST_F(PlateParamViewTest, ASaveStoresThePlateAndACancelRestoresIt)
{
    plate("P1", 1);
    fs::create_directories(root / "drive_c/Corvex/LogFiles");
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    w.select("P1");
    pump();
    box->Edit(FALSE);
    w.setText(50248, "240");
    ASSERT_TRUE(box->Save(TRUE, nullptr));
    pump();
    EXPECT_FALSE(box->IsSavedSinceEdit());
    // The plate file holds the saved value: a catalog read afresh from the files finds it.
    box->RefreshRecords(TRUE);
    const CAttributes* a = box->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nRunTime, 240);

    // A cancel brings the stored values back, ends the log and leaves the Plate ID locked.
    w.select("P1");
    pump();
    box->Edit(FALSE);
    box->GetPlateSetupLog()->OpenLog(TRUE);
    // Unlocked by hand, so that the cancel has a lock to restore.
    w.view->EnablePlateID(TRUE);
    w.setText(50248, "300");
    // Names handed over from outside are kept beside the table until the next save. A cancel has
    // to drop them, or they would slip into a later, unrelated save.
    box->SetCapFileName(4, "handed");
    box->UndoModify(TRUE);
    pump();
    EXPECT_FALSE(box->IsModified());
    EXPECT_EQ(w.text(50248), "240");
    EXPECT_FALSE(w.enabled(50251));
    EXPECT_FALSE(box->GetPlateSetupLog()->IsOpen());
    std::ifstream log(os::hostPath(CPlateSetupLog::GetLogFilePath()));
    std::string line, last;
    // Reads to the end of the log; the last line tells how the edit was closed.
    while (std::getline(log, line))
        last = line;
    EXPECT_EQ(last, "Canceled\r");
    // The handed-over file name went with the cancelled edit: the next save keeps the table's names.
    box->Edit(FALSE);
    ASSERT_TRUE(box->Save(TRUE, nullptr));
    a = box->GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->csaFileNames[4], "");
}

// EditOrNew, called for the chemistry box with no plate selected, opens a simulated new mode:
// fields can be changed, but Save ends it like a cancel and writes nothing.
TEST_F(PlateParamViewTest, AChemistryChosenWithoutAPlateMakesNoPlate)
{
    plate("P1", 1);
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    box->SelectRecord(-1);
    pump();
    // Started from the chemistry box with no plate selected: a look at the chemistry only.
    ASSERT_TRUE(box->EditOrNew(w.view->GetChemistryBox(), FALSE, TRUE));
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(box->IsInSimulatedNewMode());
    w.view->SelectChemistry("BigDye");
    for (auto [id, text] :
         {std::pair{50251, "P5"}, {50246, "9.5"}, {50248, "120"}, {50245, "1.5"}, {50247, "20"}})
        w.setText(id, text);
    messages.clear();
    // The fields hold acceptable values and a chemistry is chosen, so the refusal cannot come from
    // a check. That is why there is no message either.
    EXPECT_FALSE(box->Save(TRUE, nullptr));
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_FALSE(box->IsModified()) << "the look ends as a cancel";
    EXPECT_EQ(box->GetTotNumItems(), 1);
    EXPECT_FALSE(fs::exists(folder / "P5.plt"));
    // New started directly is a plate, whatever the chemistry box did after it.
    box->New();
    ASSERT_TRUE(box->IsModified());
    EXPECT_FALSE(box->IsInSimulatedNewMode());
    box->UndoModify(TRUE);

    // In automation a change in the chemistry box starts no edit; the plate stays selected.
    w.select("P1");
    pump();
    box->SetAutomationMode(TRUE);
    EXPECT_FALSE(static_cast<CLedgrid*>(box)->GetButton(CBoxButton::New)->GetWnd()->IsWindowEnabled());
    // Returns true although no edit has begun: the change in the box is accepted and the plate is
    // left alone.
    EXPECT_TRUE(box->EditOrNew(w.view->GetChemistryBox(), TRUE, TRUE));
    EXPECT_FALSE(box->IsModified());
    EXPECT_EQ(box->GetCurSelText(), "P1");
    // Switches off the static automation flag too, which the last line confirms; left on, it would
    // send later tests' messages to the main window instead of a box.
    box->SetAutomationMode(FALSE);
    EXPECT_TRUE(static_cast<CLedgrid*>(box)->GetButton(CBoxButton::New)->GetWnd()->IsWindowEnabled());
    EXPECT_FALSE(CPlateCatalogBoxTavik::IsAutomation());
}

// IsOkToLeaveThePlateView answers in three ways: its return value says whether the page may be
// left, state tells what stands in the way, and ok tells whether the plate can go along to other
// windows.
TEST_F(PlateParamViewTest, LeavingThePageAsksForMissingValues)
{
    plate("P1", 1);
    {
        // A plate file without the laser mode.
        CPlateFile f;
        // A complete plate is taken apart and written again without one key, so P2 differs from a
        // good file in nothing but the missing laser mode.
        ASSERT_TRUE(f.Parse(platetest::plateBytes(platetest::plateRecord("P2"))));
        std::vector<std::uint8_t> buf(20000);
        // Marks the end of the written entries and moves on with each string put; the final size
        // of the file is worked out from it.
        std::uint8_t* end = buf.data();
        xhdr_init(buf.data(), buf.data() + buf.size());
        for (const auto& [key, value] : f.KeyValues())
            if (key != "CHEMISTRY.LASER MODE") {
                ASSERT_EQ(
                    xhdr_put_string(key.c_str(), value.c_str(), buf.data(), buf.data() + buf.size(), end),
                    xhdr_put_result::ok);
            }
        buf.resize(std::size_t(end - buf.data()) + 4);
        testkit::writeFile(folder / "P2.plt", std::string(buf.begin(), buf.end()));
        platetest::CatalogRoot::setTime(folder / "P2.plt", 1000000002);
    }
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    w.select("P1");
    pump();
    int state = 0, ok = FALSE;
    EXPECT_TRUE(box->IsOkToLeaveThePlateView(&state, ok)) << "nothing open, nothing failed";
    box->Edit(FALSE);
    // An open edit holds the user on the page. State 1 reports it, and ok stays true because
    // nothing is wrong with the plate itself.
    EXPECT_FALSE(box->IsOkToLeaveThePlateView(&state, ok));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(ok);
    box->UndoModify(TRUE);

    // The check of a record leaves the attributes a run reads as they were.
    ASSERT_NE(box->GetAttributes("P1", nullptr), nullptr);
    EXPECT_TRUE(box->IsRecordComplete("P1", nullptr));
    // P2 is incomplete, but asking must not load it: the current attributes, checked next, are
    // still those of P1.
    EXPECT_FALSE(box->IsRecordComplete("P2", nullptr));
    EXPECT_EQ(box->GetAttributes()->csPlateID, "P1");
    EXPECT_EQ(box->GetAttributes()->csLaserMode, "Dual");
    // This failed read of P2 is what the question below is about. It needs to come after the
    // checks on P1, which rely on the attributes read before.
    ASSERT_EQ(box->GetAttributes("P2", nullptr), nullptr) << "the laser mode is missing";
    // The laser mode is on page 1. Starting from page 0 shows which answer moves the user there.
    w.view->SetInstrParTabPage(0);
    const std::string question =
        "Some values are missing in the plate (not specified in the database).\nYou must set them if you "
        "want to proceed with this plate. \nDo you want to set the values now? Otherwise the plate will not "
        "be copied to other windows.";
    state = 2;
    messages.clear();
    answers = {IDNO};
    // No lets the user leave, but ok becomes false and the plate is not handed to the other
    // windows.
    EXPECT_TRUE(box->IsOkToLeaveThePlateView(&state, ok));
    EXPECT_FALSE(ok) << "the plate stays behind";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], question);
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), 0);
    answers = {IDYES};
    // Yes keeps the user here and opens the page with the missing field, 50299, so that it can be
    // filled in.
    EXPECT_FALSE(box->IsOkToLeaveThePlateView(&state, ok)) << "the user sets the values first";
    EXPECT_TRUE(ok);
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), w.view->FindTabPageForID(50299));
    EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), 1);
}

// Message 0x435 ends plate editing in the main window. Selecting a new plate in the last row must
// not send it, while selecting another record does.
TEST_F(PlateParamViewTest, TheLastNewPlateKeepsPlateEditing)
{
    plate("P1Run01", 1);
    plate("P2", 2);
    SetupWindow w("Sequencing", 0);
    CPlateCatalogBoxTavik* box = w.box();
    ASSERT_EQ(box->GetTotNumItems(), 2);
    const int last = box->GetRecordIndex(1);
    // Worked out from the run ID and not assumed, so the expectations hold whichever of the two
    // plates the list puts last.
    const bool lastIsNew = box->GetStrValue(1, last).empty();
    box->SelectRecord(last);
    pump();
    EXPECT_EQ(bool(box->CursorOnLastNewPlate()), lastIsNew);
    w.sent.clear();
    box->SelectRecord(box->GetRecordIndex(0));
    pump();
    EXPECT_FALSE(box->CursorOnLastNewPlate());
    EXPECT_FALSE(w.take(0x435).empty()) << "another plate ends plate editing";
    box->SelectRecord(last);
    pump();
    // Expects silence if the last record is a plate without a run ID, and a message otherwise.
    EXPECT_EQ(w.take(0x435).empty(), lastIsNew);
}

// The longest sample name depends on the data path and the plate name, because the name becomes
// part of a file path that has a maximum length. 235 characters are saved and 236 are refused with
// the excess of 1 in the message.
TEST_F(PlateParamViewTest, SampleNamesMustFitTheDataPath)
{
    plate("P1", 1);
    CPlateCatalogBoxTavik::SetFileSystemPath("D:\\Runs");
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    w.box()->Edit(FALSE);
    // 259 - "D:\Runs" - "\" - "P1" - "Run999\A01.RSD" leaves 235 characters.
    EXPECT_EQ(w.view->GetMaxSampleNameLen(), 235);
    w.view->SetSampleCellByIndex(3, std::string(235, 'a'));
    ASSERT_TRUE(w.box()->Save(TRUE, nullptr));
    w.box()->Edit(FALSE);
    w.view->SetSampleCellByIndex(3, std::string(236, 'b'));
    messages.clear();
    EXPECT_FALSE(w.box()->Save(TRUE, nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Sample name '" + std::string(236, 'b') +
                               "' would create file path with length exceeding the maximum allowed for "
                               "Windows NT (260) by 1 character(s).");
    // The refused save leaves the edit open, so it is cancelled before the static data path is
    // cleared.
    w.box()->UndoModify(TRUE);
    CPlateCatalogBoxTavik::SetFileSystemPath("");
}

// A plate set is a list of plate names separated by spaces. Save looks for the plate's ID in it: C
// is not in "A B" and is refused, but is in "A C" and is stored.
TEST_F(PlateParamViewTest, APlateSetPlateIsSavedOnlyWithinItsSet)
{
    plate("S1", 1, "SNP", 2, [](CAttributes& a) {
        a.csPlateSetID = "S1";
        a.fIntervalVoltage = 2.5f;
        a.nIntervalTime = 30;
        a.nNumInjections = 3;
    });
    SetupWindow w("SNP", 2);
    CPlateCatalogBoxTavik* box = w.box();
    w.select("S1");
    pump();
    box->Edit(FALSE);
    box->SetPlateSet("A B");
    box->SetPlateID("C");
    box->SetBarcode("C");
    messages.clear();
    EXPECT_FALSE(box->Save(TRUE, nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The Plate Set:\nA B\nDoes not contain plate\nC");
    // The refusal keeps the edit open, so the set can be corrected and saved again without
    // starting over.
    EXPECT_TRUE(box->IsModified());
    box->SetPlateSet("A C");
    messages.clear();
    EXPECT_TRUE(box->Save(TRUE, nullptr));
    EXPECT_TRUE(messages.empty()) << messages[0];
}

// In a plate set the view keeps the saved sample names beside the table. A template changes them
// well by well: A01 gets "new", while B01, which the template does not mention, keeps the name
// loaded with the plate.
TEST_F(PlateParamViewTest, APlateSetTemplateKeepsTheSavedNamesOfTheWellsItDoesNotName)
{
    plate("S1", 1, "SNP", 2, [](CAttributes& a) { a.csPlateSetID = "S1"; });
    SetupWindow w("SNP", 2);
    w.select("S1");
    pump();
    const int a01 = Sampleio::GetCapIndex("A01", false), b01 = Sampleio::GetCapIndex("B01", false);
    // Confirms that selecting the plate has filled the saved names, with "S" and the well's index;
    // without it the last comparison would prove little.
    ASSERT_EQ(w.view->GetSavedSampleName(b01), "S" + std::to_string(b01));
    testkit::writeFile(root / "drive_c/Corvex/a.tpl", "A01\tnew\r\n");
    w.view->LoadTemplate("C:\\Corvex\\a.tpl");
    pump();
    EXPECT_EQ(w.view->GetSampleCellByIndex(a01), "new");
    EXPECT_EQ(w.view->GetSavedSampleName(a01), "new");
    EXPECT_EQ(w.view->GetSavedSampleName(b01), "S" + std::to_string(b01));
    EXPECT_TRUE(messages.empty()) << messages[0];
}

// The page outline is drawn and not a control, so it does not move by itself when the form
// scrolls. The test finds it in a picture before and after and compares the rows.
TEST_F(PlateParamViewTest, ScrollingRedrawsTheOutlineWhereThePageMoved)
{
    SetupWindow w("Sequencing", 0);
    // Small enough that the page no longer fits and there is something to scroll.
    w.frame->SetSize(700, 420);
    w.frame->Layout();
    w.view->SetInstrParTabPage(1);
    // Pure red is a colour the search can recognise exactly.
    w.view->GetTabCtrl()->SetLineColor(RGB(255, 0, 0));
    w.view->OnScroll();
    pump();
    // The first row holding the outline's colour.
    auto firstRed = [&] {
        const wxImage picture = capture(w.view);
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                if (picture.GetRed(x, y) == 255 && picture.GetGreen(x, y) == 0 && picture.GetBlue(x, y) == 0)
                    return y;
        // Returned when no such pixel is found; the check that before is at least 0 then stops the
        // test, so two failed searches cannot pass as equal.
        return -1;
    };
    const int before = firstRed();
    ASSERT_GE(before, 0);
    int ppuX = 0, ppuY = 0;
    w.view->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    ASSERT_GT(ppuY, 0);
    // A control of a page not shown moves with the form too, to lie in place when its page shows.
    wxWindow* hidden = w.view->GetDlgItem(w.view->GetPageControls(0).front());
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(hidden->IsShown());
    const wxPoint hiddenAt = hidden->GetPosition();
    // Scrolls down three units without raising a scroll event, so the event a user's release of
    // the scroll bar would cause is sent by hand afterwards.
    w.view->Scroll(0, 3);
    wxScrollWinEvent e(wxEVT_SCROLLWIN_THUMBRELEASE, 3, wxVERTICAL);
    e.SetEventObject(w.view);
    w.view->GetEventHandler()->ProcessEvent(e);
    pump();
    // Scrolling down moves the content up by units times pixels per unit. With 10 pixels per unit
    // and the outline at row 120, it must now begin at 90; a red row above that would be a remnant
    // of the old drawing.
    EXPECT_EQ(firstRed(), before - 3 * ppuY) << "the outline moved with its page, nothing left behind";
    EXPECT_EQ(hidden->GetPosition(), hiddenAt - wxPoint(0, 3 * ppuY));
}

// SetMissingData completes a plate with its run and must refuse when the plate lacks a value. The
// wording depends on which value is missing, not on whether a chemistry box exists.
TEST_F(PlateParamViewTest, AStoreMissingAPlateValueNamesItsVariableEvenBesideTheChemistryBox)
{
    // The laser mode is the plate's own value: only a missing chemistry is the chemistry box's.
    ASSERT_TRUE(platetest::writePlateWithout(folder / "P1.plt", platetest::plateRecord("P1"),
                                             "CHEMISTRY.LASER MODE"));
    ASSERT_TRUE(
        platetest::writePlateWithout(folder / "P2.plt", platetest::plateRecord("P2"), "CHEMISTRY.NAME"));
    SetupWindow w("Sequencing", 0);
    pump();
    ASSERT_NE(w.view->GetChemistryBox(), nullptr);
    const struct {
        const char* plate;
        const char* message;
    } cases[] = {{"P1", "Missing attribute, ID = 33"},
                 {"P2", "Missing attribute in the Chemistry Parameters, ID = 50301"}};
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(
            w.box()->SetMissingData(c.plate, "", "Run01", nullptr, "D:\\x", nullptr, nullptr, nullptr));
        ASSERT_EQ(messages.size(), 1u) << c.plate;
        EXPECT_EQ(messages[0], c.message);
        // The refusal must come before the file is written, so no plate named with the run ID may
        // be left behind.
        EXPECT_FALSE(fs::exists(folder / (std::string(c.plate) + "Run01.plt")));
    }
}

// SetMissingData stores a run's ID and data path into a plate by name. The view has to follow if
// that plate is the one on screen, without a new selection.
TEST_F(PlateParamViewTest, ARunWrittenBackToTheShownPlateShowsAtOnce)
{
    plate("P1", 1);
    plate("P2", 2);
    SetupWindow w("Sequencing", 0);
    w.select("P1");
    pump();
    EXPECT_EQ(w.text(50198), "");
    // Another plate's run leaves the shown one alone; the shown plate's run shows its run ID.
    EXPECT_TRUE(w.box()->SetMissingData("P2", "", "Run01", nullptr, "D:\\x", nullptr, nullptr, nullptr));
    pump();
    EXPECT_EQ(w.text(50198), "");
    EXPECT_TRUE(w.box()->SetMissingData("P1", "", "Run01", nullptr, "D:\\y", nullptr, nullptr, nullptr));
    pump();
    EXPECT_EQ(w.text(50198), "Run01");
    // A plate's file name includes its run ID, so the stored run is found as P1Run01.plt.
    EXPECT_TRUE(fs::exists(folder / "P1Run01.plt"));
}

TEST_F(PlateParamViewTest, ATemplatesBaseCallerTakesTheListsOwnEntryAndReplacesAnEarlierAddedOne)
{
    auto& files = CPlateParamView::m_static_IniAttributes.m_csBaseCallerFiles;
    // Holds the static list by reference and a copy of its old content, and writes the copy back
    // when the test ends, even through a fatal assertion. The first initialiser binds the
    // reference, the second makes the copy.
    const struct Restore {
        std::vector<std::string>& files;
        std::vector<std::string> saved;
        ~Restore() { files = saved; }
    } restore{files, files};
    // Runs parallel to the three names set in SetUp, entry by entry: KB goes with kb.so, Classic
    // with classic.so.
    files = {"", "kb.so", "classic.so"};
    SetupWindow w("Sequencing", 0);
    pump();
    auto* combo = dynamic_cast<wxChoice*>(w.view->GetBaseCallerCombo());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3u);
    // The order of the cases counts, since each starts from the list the one before left. The
    // count goes 3, then 4 when the pair is added, stays 4 when the next pair takes its place, and
    // returns to 3 when a configured name is chosen and the added entry goes.
    const struct {
        const char* value;
        const char* selected;
        unsigned count;
    } cases[] = {
        {"kb", "KB", 3}, // a configured name in other case is the list's own entry
        {"KB ,Classic", "KB, Classic", 4}, // several names are added once, normalised
        {"classic, kb", "classic, kb", 4}, // ... and replace the entry an earlier template added
        {"Classic", "Classic", 3},
    };
    for (const auto& c : cases) {
        // The same file is written anew for each case; the template sets nothing but the base
        // caller.
        testkit::writeFile(root / "drive_c/Corvex/b.tpl", std::string("BASE CALLER\t") + c.value + "\r\n");
        w.view->LoadTemplate("C:\\Corvex\\b.tpl");
        pump();
        EXPECT_EQ(combo->GetStringSelection().utf8_string(), c.selected) << c.value;
        EXPECT_EQ(combo->GetCount(), c.count) << c.value;
    }
    EXPECT_TRUE(messages.empty()) << messages[0];
}
