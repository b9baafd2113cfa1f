// CatalogWindowTest.cpp -- the plate catalog list beside an editing pane with the button bar
// below, in the plate and the plate-set application, and the plate-ID field driven by real keys.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogView.h>
#include <platewise/PlateEditCtrl.h>

#include <ledgrid/LedgridWx.h>
#include <ui/Dialog.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/View.h>

#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

namespace {

// Smallest form the editing pane can be built from: one label and no input control.
const ui::DialogTemplate kParamForm{
    100, "", 160, 80, {{ui::ControlKind::Static, -1, "Plate parameters", 8, 8, 100, 10}}};

// One object plays two roles: as a form view it fills the right side of the splitter, and as a
// user view interface it can be handed to the list and the button bar.
class ParamPane : public CFormView, public CUserViewInterface {
public:
    ParamPane() : CFormView(kParamForm) { }
};

// Builds the whole window in its constructor and keeps plain pointers to the parts the tests look
// at. There is no destructor, so the windows outlive this struct; a test that needs them gone
// calls frame->Destroy() and pumps.
struct PlateWindow {
    wxFrame* frame;
    CButtonViewBase* bar;
    CPlateCatalogViewTavik* list;

    PlateWindow(const char* app, int appType)
    {
        // The fixed size is part of the expected picture, because the tests compare a capture of
        // this frame with a reference image.
        frame = new wxFrame(nullptr, wxID_ANY, "Plates", wxPoint(40, 40), wxSize(640, 320));
        bar = new CButtonViewBase;
        bar->Create(CRect(0, 0, 640, 40), frame);
        auto* splitter = new wxSplitterWindow(frame, wxID_ANY);
        auto* pane = new ParamPane;
        pane->Create(splitter, 1, CRect(0, 0, 260, 240));
        // A static call: the bar is given to the list class rather than to one list, and here that
        // happens before the list is constructed.
        CItemListBaseView::SetButtonView(bar);
        list = new CPlateCatalogViewTavik;
        list->Create(splitter, 2, CRect(0, 0, 220, 240));
        // The list goes left at 220 pixels, the width it was created with, and the pane takes the
        // rest.
        splitter->SplitVertically(list, pane, 220);
        // From here the parts are wired to each other: list and bar point at the pane, and the
        // pane points back at frame, list and bar.
        list->SetUserView(pane);
        bar->SetUserView(pane);
        pane->SetFrameWnd(frame);
        pane->SetItemListView(list);
        pane->SetButtonView(bar);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(splitter, 1, wxEXPAND);
        sizer->Add(bar, 0, wxEXPAND);
        // The bar sits in the sizer with proportion 0, so its height comes from its minimum size.
        // Fixing that at the current height keeps the row visible, and -1 leaves the width free.
        bar->SetMinSize(wxSize(-1, bar->GetHeight()));
        frame->SetSizer(sizer);
        // Application and type are set before OnInitialUpdate(), so the view's first set-up
        // already runs for the right application.
        list->GetPlateCatalogBox()->SetCurrentApp(app, appType);
        list->OnInitialUpdate();
        frame->Show();
        frame->Layout();
        // The bar arranges its buttons last, once the frame's layout has given it its final size.
        bar->Layout();
    }
};

class PlatewiseWindowTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ledgrid::installWxDialogs();
        // The dialogs and the instrument type are set through calls on no particular object, so
        // they have to be in place before a test creates its first window.
        Sampleio::SetInstrumentType(kInstrument96);
        // The registry path and the folder below name the same place: C:\Corvex is drive_c/Corvex
        // under the temporary root.
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                "C:\\Corvex");
        folder = root / "drive_c/Corvex/Dbase";
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(root.path());
    }
    void TearDown() override
    {
        // The process leaves the temporary root here, before the root member is destroyed with the
        // fixture.
        std::filesystem::current_path(m_cwd);
        GuiTest::TearDown();
    }
    // Writes one catalog file. The stem decides name and run: "P1Run01" gives a record for plate
    // "P1", while the file keeps the full stem.
    void plate(const std::string& stem, int order, const char* app, int appType, const char* setID = "")
    {
        std::string name, run;
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name, app);
        a.csPlateSetID = setID;
        // A failed ASSERT returns from this helper and not from the calling test, which would go
        // on without the file.
        ASSERT_TRUE(platetest::writePlate(folder / (stem + ".plt"), a, appType));
        // A higher order gives a later file time, so the sequence does not depend on how fast the
        // files are written.
        platetest::CatalogRoot::setTime(folder / (stem + ".plt"), 1000000000 + order);
    }

    testkit::TempRoot root;
    std::filesystem::path folder;
    // Taken while the fixture is constructed, before SetUp() changes the working directory.
    std::filesystem::path m_cwd = std::filesystem::current_path();
};

} // namespace

// Of the four files, G1 belongs to another application and type, which leaves P1, P1Run01 and P2:
// a run counts as an item of its own beside its plate.
TEST_F(PlatewiseWindowTest, PlateCatalogListsRunsWithRerunButton)
{
    plate("P1", 1, "Sequencing", 0);
    plate("P1Run01", 2, "Sequencing", 0);
    plate("P2", 3, "Sequencing", 0);
    plate("G1", 4, "Genotyping", 1);
    PlateWindow w("Sequencing", 0);
    pump();
    EXPECT_EQ(w.list->GetTitleText(), "Plate Catalog");
    CPlateCatalogBoxTavik* box = w.list->GetPlateCatalogBox();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), box);
    EXPECT_EQ(box->GetTotNumItems(), 3);
    EXPECT_NE(w.bar->GetButton("Rerun"), nullptr);
    EXPECT_TRUE(messages.empty());
    expectLegible(w.frame);
    expectMatchesReference(capture(w.frame), CORVEX_TEST_DATA "/plate_catalog.png");
    // Destroy() on a frame is deferred, so the events must be pumped before the box can be
    // expected to have given up its number 200.
    w.frame->Destroy();
    pump();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), nullptr);
}

TEST_F(PlatewiseWindowTest, PlateSetCatalogTitles)
{
    plate("S1", 1, "SNP", 2, "S1");
    plate("S1Run01", 2, "SNP", 2, "S1");
    PlateWindow w("SNP", 2);
    pump();
    EXPECT_EQ(w.list->GetTitleText(), "Plate Set Catalog");
    EXPECT_EQ(w.list->GetPlateCatalogBox()->GetTotNumItems(), 2);
    expectLegible(w.frame);
    expectMatchesReference(capture(w.frame), CORVEX_TEST_DATA "/plate_set_catalog.png");
}

namespace {

// The order of the two edit fields matters: 101 comes after 1001, and the test ends by expecting
// the focus to move there.
const ui::DialogTemplate kScanForm{300,
                                   "Scan",
                                   160,
                                   60,
                                   {{ui::ControlKind::Static, -1, "Plate ID:", 8, 10, 40, 10},
                                    {ui::ControlKind::Edit, 1001, "", 50, 8, 100, 13},
                                    {ui::ControlKind::Static, -1, "Next:", 8, 30, 40, 10},
                                    {ui::ControlKind::Edit, 101, "", 50, 28, 100, 13}}};

} // namespace

TEST_F(PlatewiseWindowTest, PlateEditEndsAnEntryAtItsTerminatorOrLength)
{
    CDialog dlg(kScanForm);
    ASSERT_TRUE(dlg.Create());
    // Declared after the dialog and so destroyed before it, while the control it subclasses still
    // exists.
    CPlateEditCtrl edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1001, &dlg));
    int calls = 0;
    bool sendingSeen = false;
    // The flag is sampled inside the handler because it is up just during the call; the checks
    // below find it down again afterwards.
    ui::onMessage(&dlg, WM_USER + 7, [&](WPARAM, LPARAM) -> LRESULT {
        ++calls;
        sendingSeen = edit.IsSendingMsg();
        return 1;
    });
    edit.SetCallBackMsg(WM_USER + 7);
    // Here the terminator ends the entry. It triggers the call-back but is not left in the text,
    // so typing "P7;" leaves "P7".
    edit.SetTerminator(";", 0);
    pump();
    click(edit.GetEdit(), wxPoint(5, 5));
    pump();
    type("P7;");
    pump();
    EXPECT_EQ(edit.GetEdit()->GetValue(), "P7");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sendingSeen);
    EXPECT_FALSE(edit.IsSendingMsg());
    key(WXK_SHIFT); // a key that changes nothing sends nothing
    pump();
    EXPECT_EQ(calls, 1);

    // A pasted text longer than the maximum is cut and ends the entry.
    edit.SetTerminator("", 8);
    // ChangeValue() sends no text event, so clearing the field cannot be taken for an entry.
    edit.GetEdit()->ChangeValue("");
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject("ABCDEFGHIJ"));
        wxTheClipboard->Close();
    }
    key('V', wxMOD_CONTROL);
    pump();
    EXPECT_EQ(edit.GetEdit()->GetValue(), "ABCDEFGH");
    EXPECT_EQ(calls, 2);

    // The default call-back moves on to the next field.
    edit.SetCallBackMsg(CPlateEditCtrl::kNextDialogControl);
    edit.SetTerminator(";", 0);
    edit.GetEdit()->ChangeValue("");
    // The keys go to whichever window has the focus, so it is put back on this field first.
    edit.GetEdit()->SetFocus();
    pump();
    type("Q1;");
    pump();
    EXPECT_EQ(edit.GetEdit()->GetValue(), "Q1");
    EXPECT_EQ(wxWindow::FindFocus(), dlg.GetDlgItem(101));
    expectLegible(&dlg);
    EXPECT_TRUE(capture(&dlg).IsOk());
}
