// PlateParamViewTest.cpp -- the plate set-up window as the run-control program hosts it: a frame
// with the catalog list and the plate parameter view, both made by their runtime classes.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>

#include <cellform/SampleFormView.h>
#include <ledgrid/LedgridWx.h>
#include <ui/Frame.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* const kChemistryIni = "[BigDye]\nBASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\n"
                                  "DYE 1\tFam\nDYE 2\tJoe\nDYE 3\tTamra\nDYE 4\tRox\n"
                                  "FILTER 1\tF1\nFILTER 2\tF2\nFILTER 3\tF3\nFILTER 4\tF4\n"
                                  "BEAMSPLITTER A\tBS-A\nBEAMSPLITTER B\tBS-B\nBEAMSPLITTER C\tBS-C\n"
                                  "LASERMODE\tDUAL\n"
                                  "[Other]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\n"
                                  "DYE 1\tD1\nDYE 2\tD2\nDYE 3\tD3\nDYE 4\tD4\nLASERMODE\tDUAL\n";

struct Sent {
    UINT message;
    WPARAM wParam;
    float f[2];
    int n[2];
};

struct SetupWindow {
    CFrameWnd* frame;
    CButtonViewBase* bar;
    CPlateCatalogViewTavik* list;
    CPlateParamView* view;
    std::vector<Sent> sent;
    platewise::MainWindowSender previous;

    SetupWindow(const char* app, int appType)
    {
        frame = new CFrameWnd(nullptr, wxID_ANY, "Plate Setup", wxPoint(0, 0), wxSize(1240, 900));
        for (UINT m : {0x433u, 0x434u, 0x435u, 0x436u, 0x83Eu, 0x83Fu})
            ui::onMessage(frame, m, [this, m](WPARAM w, LPARAM l) {
                Sent s{m, w, {0, 0}, {0, 0}};
                if (m == 0x83E && w == 2)
                    std::copy_n(reinterpret_cast<const float*>(l), 2, s.f);
                if (m == 0x83E && w == 1)
                    std::copy_n(reinterpret_cast<const int*>(l), 2, s.n);
                sent.push_back(s);
                return LRESULT(0);
            });
        previous = platewise::setMainWindowSender(
            [this](UINT m, WPARAM w, LPARAM l) { return ui::sendMessage(frame, m, w, l); });
        bar = new CButtonViewBase;
        bar->Create(CRect(0, 0, 1240, 40), frame);
        auto* splitter = new wxSplitterWindow(frame, wxID_ANY);
        CItemListBaseView::SetButtonView(bar);
        list = dynamic_cast<CPlateCatalogViewTavik*>(CRuntimeClass::CreateObject("CPlateCatalogViewTavik"));
        list->Create(splitter, 2, CRect(0, 0, 220, 700));
        view = dynamic_cast<CPlateParamView*>(CRuntimeClass::CreateObject("CPlateParamView"));
        view->Create(splitter, 1, CRect(0, 0, 1000, 700));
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
        bar->SetMinSize(wxSize(-1, bar->GetHeight()));
        frame->SetSizer(sizer);
        box()->SetCurrentApp(app, appType);
        view->OnInitialUpdate();
        list->OnInitialUpdate();
        frame->Show();
        frame->Layout();
        bar->Layout();
    }
    ~SetupWindow() { platewise::setMainWindowSender(previous); }

    CPlateCatalogBoxTavik* box() const { return list->GetPlateCatalogBox(); }
    std::string text(int id) const { return view->GetDlgItemText(UINT(id)); }
    bool shown(int id) const { return view->GetDlgItem(id) && view->GetDlgItem(id)->IsShown(); }
    bool enabled(int id) const { return view->GetDlgItem(id) && view->GetDlgItem(id)->IsEnabled(); }
    void select(const char* plate) { box()->SelectRecord(box()->FindRecord(plate, -1, nullptr, nullptr)); }
    void setText(int id, const char* value) { view->SetDlgItemText(UINT(id), value); }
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
    void SetUp() override
    {
        GuiTest::SetUp();
        ledgrid::installWxDialogs();
        Sampleio::SetInstrumentType(kInstrument96);
        CSampleFormView::SetNumSparvexCapillaries(-1);
        CPlateParamSettings::SetEditMode(TRUE);
        CPlateParamView::m_static_IniAttributes.m_csBaseCallerNames = {"", "KB", "Classic"};
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                "C:\\Corvex");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath",
                                "C:\\Corvex\\System");
        folder = root / "drive_c/Corvex/Dbase";
        fs::create_directories(folder);
        fs::create_directories(root / "drive_c/Corvex/System");
        testkit::writeFile(root / "drive_c/Corvex/System/Chemistry.ini", kChemistryIni);
        fs::current_path(root.path());
    }
    void TearDown() override
    {
        CSampleFormView::SetNumSparvexCapillaries(-1);
        fs::current_path(m_cwd);
        GuiTest::TearDown();
    }
    void plate(const std::string& stem, int order, const char* app = "Sequencing", int appType = 0,
               const std::function<void(CAttributes&)>& change = {})
    {
        std::string name, run;
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name, app);
        a.csRunID = run;
        if (change)
            change(a);
        ASSERT_TRUE(platetest::writePlate(folder / (stem + ".plt"), a, appType));
        platetest::CatalogRoot::setTime(folder / (stem + ".plt"), 1000000000 + order);
    }
    std::string screenshot(const char* name) const { return std::string(CORVEX_TEST_DATA "/") + name; }

    testkit::TempRoot root;
    fs::path folder;
    fs::path m_cwd = fs::current_path();
};

} // namespace

TEST_F(PlateParamViewTest, FivePagesOfALoadedPlate)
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
    EXPECT_EQ(w.text(50295), "Dye1");
    EXPECT_EQ(w.text(50235), "BS-A");
    EXPECT_EQ(w.view->GetSampleCellByIndex(0), "S0");
    EXPECT_EQ(w.view->GetSampleCellByIndex(95), "S95");
    // The display-only fields stay disabled whatever the records box enables.
    for (int id : {50198, 50291, 50295, 50230, 50235, 50299})
        EXPECT_FALSE(w.enabled(id)) << id;
    EXPECT_TRUE(w.enabled(50246));
    const char* pictures[5] = {"param_page0.png", "param_page1.png", "param_page2.png", "param_page3.png",
                               "param_page4.png"};
    for (int page = 0; page < 5; ++page) {
        w.view->SetInstrParTabPage(page);
        pump();
        EXPECT_EQ(w.view->GetTabCtrl()->GetCurSel(), page);
        for (int p = 0; p < 5; ++p)
            for (int id : w.view->GetPageControls(p))
                if (p != page)
                    EXPECT_FALSE(w.shown(id)) << "page " << p << " control " << id;
        expectLegible(w.frame);
        expectMatchesReference(capture(w.view), screenshot(pictures[page]));
    }
    w.frame->Destroy();
    pump();
}
