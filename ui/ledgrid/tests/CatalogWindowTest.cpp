// CatalogWindowTest.cpp -- a catalog window (list view and editing form in a splitter, the button
// bar below) and a settings dialog driven by real clicks and keys, with pictures.
#include <ledgrid/CatalogViews.h>
#include <ledgrid/ItemListBaseBox.h>
#include <ledgrid/LedgridWx.h>
#include <ledgrid/SettingsComboBox.h>
#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/DataExchange.h>
#include <ui/GuiTest.h>
#include <ui/Legibility.h>
#include <ui/WxDC.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/testing.h>
#include <wx/tglbtn.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Drives real catalog windows and a settings dialog with clicks, keys and a modal hook, then
// checks layout, record state and captured pictures. CatalogWindow joins a list view, an editing
// form and a button bar in one frame, and its PlateBox is bound to the form's members, so records
// travel through the form's fields. The fixture installs the name dialogs and makes a temporary
// folder current before a test body runs. Checks follow a pump() wherever events must be handled
// first.
const ui::DialogTemplate kEditForm{100,
                                   "",
                                   160,
                                   80,
                                   {{ui::ControlKind::Placeholder, 401, "", 100, 60, 10, 10},
                                    {ui::ControlKind::Placeholder, 402, "", 110, 60, 10, 10},
                                    {ui::ControlKind::Placeholder, 403, "", 80, 60, 10, 10},
                                    {ui::ControlKind::Static, -1, "Count:", 8, 10, 40, 10},
                                    {ui::ControlKind::Edit, 101, "", 50, 8, 60, 13},
                                    {ui::ControlKind::Static, -1, "Note:", 8, 30, 40, 10},
                                    {ui::ControlKind::Edit, 102, "", 50, 28, 100, 13}}};

// The editing view: the record's count and note.
class EditView : public CFormView, public CUserViewInterface {
public:
    // wnd gets exchange as its callback, so an exchange asked of wnd by the box works on this
    // view's fields and members.
    EditView() : CFormView(kEditForm), wnd(this, [this](BOOL save) { return exchange(save); }) { }
    // TRUE reads the fields into count and note, FALSE fills the fields from them; a failed
    // exchange returns FALSE.
    BOOL exchange(BOOL save)
    {
        CDataExchange dx(this, save);
        DDX_Text(&dx, 101, count);
        DDX_Text(&dx, 102, note);
        return !dx.failed();
    }
    void SetModified(int b) override { modified = b; }
    int count = 0;
    std::string note;
    // -1 marks that SetModified has not been called yet, apart from the 0 or 1 it may bring.
    int modified = -1;
    CLedgridDlgWnd wnd;
};

class PlateBox : public CItemListBaseBox {
public:
    PlateBox(CLedgridWnd* list, CLedgridWnd* bar, EditView* edit)
        : CItemListBaseBox(list, 0x1130, bar), m_edit(edit)
    { }
    unsigned GetID() override { return 200; }

protected:
    void OnInitialize(CLedgridWnd*) override
    {
        // The box is given the addresses of the view's members, so the view must live as long as
        // the box works with records. The arguments 101 and 102 are the edit controls; 1 and 2 are
        // the variable numbers, which is why a test reads the note with GetStrValue(2, 0).
        AddIntVariable(&m_edit->count, 101, 1, &m_edit->wnd);
        AddStrVariable(&m_edit->note, 102, 2, &m_edit->wnd);
    }

private:
    EditView* m_edit;
};

class PlateView : public CItemListBaseView {
public:
    PlateView() = default;
    ~PlateView() override
    {
        // Called here and not left to the base destructor, because virtual calls made now still
        // reach this class, GetItemListBaseBox among them. The box is destroyed afterwards.
        OnDestroy();
        if (box)
            box->DestroyLedgrid();
    }
    CItemListBaseBox* GetItemListBaseBox() override { return box; }
    using CItemListBaseView::SetTitle;
    // Null until CatalogWindow sets it. Setting it back to null keeps the box alive when the view
    // goes.
    PlateBox* box = nullptr;
};

// The window the run-control program builds: splitter on top, button bar along the bottom.
struct CatalogWindow {
    wxFrame* frame;
    CButtonViewBase* bar;
    wxSplitterWindow* splitter;
    EditView* edit;
    PlateView* list;

    CatalogWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Plates", wxPoint(40, 40), wxSize(640, 400));
        bar = new CButtonViewBase;
        bar->Create(CRect(0, 0, 640, 40), frame);
        splitter = new wxSplitterWindow(frame, wxID_ANY);
        edit = new EditView;
        edit->Create(splitter, 1, CRect(0, 0, 300, 300));
        // Set through the class and not through a view, so the bar is shared state. It is in place
        // before the list view is made; BoxOutlivesItsWindow checks that it is cleared once the
        // bar is gone.
        CItemListBaseView::SetButtonView(bar);
        list = new PlateView;
        list->Create(splitter, 2, CRect(0, 0, 200, 300));
        splitter->SplitVertically(list, edit, 200);
        list->SetUserView(edit);
        bar->SetUserView(edit);
        edit->SetFrameWnd(frame);
        edit->SetItemListView(list);
        edit->SetButtonView(bar);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(splitter, 1, wxEXPAND);
        sizer->Add(bar, 0, wxEXPAND);
        // The sizer gives the bar no share of spare height, so its present height is fixed here as
        // the minimum; -1 sets no minimum width.
        bar->SetMinSize(wxSize(-1, bar->GetHeight()));
        frame->SetSizer(sizer);
        // The handler captures this, so the CatalogWindow must outlive the frame's size events.
        // Skip lets other handlers see the event too.
        frame->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            frame->Layout();
            bar->Layout();
        });
        // Made once both views and the bar exist, because it takes their windows and the form's
        // members. Initialize comes before Create.
        list->box = new PlateBox(list->GetLedgridWnd(), bar->GetLedgridWnd(), edit);
        list->box->Initialize();
        list->box->Create();
        // The pane width is stored under this name, and NewRecordByClicksAndPaneWidthKept reads it
        // back.
        list->SetIniFileKeyName("Plates");
        list->SetTitle("Plates:");
        frame->Show();
        frame->Layout();
        bar->Layout();
    }
    wxWindow* button(int id) const { return bar->FindWindow(id); }
};

// Answers the record name dialog: types the name and presses OK.
class TypeName : public wxExpectModalBase<CDialog> {
public:
    explicit TypeName(const char* name) : m_name(name) { }

protected:
    // Runs in place of the dialog's modal loop. Returning wxID_OK alone would skip the dialog's OK
    // handler and the typed name would not reach the core dialog, so the button event is processed
    // first.
    int OnInvoked(CDialog* dlg) const override
    {
        dlg->SetDlgItemText(32007, m_name);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dlg);
        dlg->ProcessWindowEvent(ok);
        return wxID_OK;
    }

private:
    std::string m_name;
};

// Makes a folder current for the lifetime of the object. The old folder is recorded in the
// initializer list, before the change, and restored by the destructor.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& p) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(p);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

class CatalogWindowTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Saving a new record asks for its name through these handlers; they open the CDialog that
        // TypeName answers.
        ledgrid::installWxDialogs();
    }
    testkit::TempRoot root;
    // Declared after root, so the folder exists when it is entered and has been left again when
    // root is destroyed.
    WorkingFolder cwd{root.path()};
};

} // namespace

// A records list row as the box draws it, in its own row font. Taken literally, as the
// toolkit-free drawing model takes it, the 8-pixel font draws capitals 5 pixels high, which the
// legibility check refuses; the window layer's font mapping raises it to the window font.
TEST_F(CatalogWindowTest, RowFontTakenLiterallyIsRefusedAndMappedIsRead)
{
    CatalogWindow window;
    pump();
    CLedgrid* box = window.list->box;
    // The same row is drawn into two contexts, so a difference in the result comes from how each
    // context treats the font.
    auto drawRow = [box](CDC& dc) {
        std::vector<ui::DrawnText> texts;
        ui::setTextWatcher([&texts](const ui::DrawnText& t) { texts.push_back(t); });
        dc.SelectObject(box->GetDefaultOldItemFont());
        dc.TextOut(0, 0, "P1");
        // The watcher refers to the local texts vector and has to be removed before the function
        // returns.
        ui::setTextWatcher({});
        return texts;
    };
    CRecordingDC literal(96, CSize(150, 16));
    const auto old = drawRow(literal);
    // An assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(old.empty());
    const auto faults = ui::testing::legibilityFaults(old);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("capitals 5 pixels high"), std::string::npos) << faults.front();

    CBufferDC mapped(CSize(150, 16));
    const auto now = drawRow(mapped);
    ASSERT_FALSE(now.empty());
    EXPECT_GE(now.front().capHeight, ui::testing::kMinimumCapHeight);
    EXPECT_EQ(ui::testing::legibilityFaults(now), std::vector<std::string>{});
}

TEST_F(CatalogWindowTest, NewRecordByClicksAndPaneWidthKept)
{
    CatalogWindow window;
    CatalogWindow* w = &window;
    pump();
    w->list->OnInitialUpdate(); // once the frame has its size, as a frame's views get it
    pump();
    // No INI file: the list pane is 40 mm (151 pixels at 96 dpi) plus the list's two margins.
    const int margin = w->list->FindWindow(31601)->GetPosition().x;
    // 40 / 25.4 * 96 is about 151.2. The margin is measured from the list's own offset and counts
    // once for each side.
    EXPECT_EQ(w->splitter->GetSashPosition(), 151 + 2 * margin);

    // Starts a new record: the box counts as modified and the list is disabled while the record is
    // open.
    click(w->button(27501), wxPoint(10, 8));
    pump();
    EXPECT_TRUE(w->list->box->IsModified());
    EXPECT_FALSE(w->list->FindWindow(31601)->IsEnabled());
    click(w->edit->FindWindow(101), wxPoint(10, 8));
    // Selects what the count field already holds, so typing replaces it instead of adding to it.
    key('A', wxMOD_CONTROL);
    type("12");
    click(w->edit->FindWindow(102), wxPoint(10, 8));
    type("first plate");
    pump();
    {
        // pump() belongs to the code run under the macro, so a dialog that opens while events are
        // being handled still meets TypeName.
        wxTEST_DIALOG(click(w->button(27504), wxPoint(10, 8)); pump(), TypeName("P1"));
    }
    pump();
    EXPECT_FALSE(w->list->box->IsModified());
    ASSERT_EQ(w->list->box->GetTotNumItems(), 1);
    EXPECT_EQ(w->list->box->GetCurSelText(), "P1");
    EXPECT_EQ(w->list->box->GetStrValue(2, 0), "first plate");
    EXPECT_TRUE(messages.empty());
    expectLegible(w->frame);
    expectMatchesReference(capture(w->frame), CORVEX_TEST_DATA "/catalog_new_record.png");

    // A click on the list view's empty background (the margin beside the list) clears the selection.
    click(w->list, wxPoint(1, 1));
    pump();
    EXPECT_EQ(w->list->box->GetCurSelText(), "");

    w->splitter->SetSashPosition(230);
    pump();
    w->frame->Destroy();
    pump();
    // Read after the frame is gone, from the current folder, which is the temporary root. If
    // nothing was stored, the empty default makes atoi return 0 and the check fails.
    char buf[16];
    GetPrivateProfileString("Pane Widths", "Plates", "", buf, sizeof buf, ".\\Preferences.ini");
    EXPECT_GT(std::atoi(buf), 200);
    // The box left the registry when ~PlateView called DestroyLedgrid.
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), nullptr);
}

TEST_F(CatalogWindowTest, ButtonBarLayout)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bar", wxPoint(40, 40), wxSize(760, 120));
    auto* bar = new CButtonViewBase;
    bar->Create(CRect(0, 0, 680, 40), frame);
    frame->Show();
    pump();
    bar->SetClientSize(680, 40);
    // Wide enough for "Duplicate" with the toolkit's padding on both sides.
    for (int id : {27501, 27503, 27504, 27506, 27502, 27505})
        bar->FindWindow(id)->SetSize(90, 28);
    bar->Layout();
    // 680 - 540 pixels shared among seven gaps: 20 each.
    EXPECT_EQ(bar->FindWindow(27501)->GetPosition().x, 20);
    EXPECT_EQ(bar->FindWindow(27503)->GetPosition().x, 20 + 90 + 20);
    // The sixth button: five steps of 90 + 20 beyond the first gap, at 570.
    EXPECT_EQ(bar->FindWindow(27505)->GetPosition().x, 20 + 5 * 110);
    EXPECT_EQ(bar->GetButton("save"), bar->FindWindow(27504));
    pump();
    expectLegible(bar);

    // The button is hidden, not destroyed: FindWindow still returns it, while GetButton no longer
    // does.
    bar->SetHasEditButton(FALSE);
    bar->Layout();
    EXPECT_FALSE(bar->FindWindow(27503)->IsShown());
    EXPECT_EQ(bar->GetButton("Edit"), nullptr);
    // Narrower than the buttons: still 5-pixel gaps.
    bar->SetClientSize(100, 40);
    bar->Layout();
    // Five buttons need 450 pixels and 100 are there, so the gap stops at 5. With the hidden
    // button skipped, 27504 is second, at 100.
    EXPECT_EQ(bar->FindWindow(27504)->GetPosition().x, 5 + 90 + 5);
}

namespace {

const ui::DialogTemplate kColours{300,
                                  "Colours",
                                  200,
                                  90,
                                  {{ui::ControlKind::Placeholder, 1002, "", 8, 8, 110, 14},
                                   {ui::ControlKind::Static, IDC_STATIC, "First value:", 8, 29, 50, 9},
                                   {ui::ControlKind::Edit, 11, "", 8, 40, 50, 13},
                                   {ui::ControlKind::Static, IDC_STATIC, "Second value:", 70, 29, 50, 9},
                                   {ui::ControlKind::Edit, 12, "", 70, 40, 50, 13},
                                   {ui::ControlKind::Button, 1003, "Save", 130, 8, 60, 14},
                                   {ui::ControlKind::Button, 1004, "Set as default", 130, 26, 60, 14},
                                   {ui::ControlKind::Button, 1308, "Delete Setting", 130, 44, 60, 14},
                                   {ui::ControlKind::DefaultButton, IDOK, "OK", 40, 70, 50, 14},
                                   {ui::ControlKind::Button, IDCANCEL, "Cancel", 100, 70, 50, 14}}};

class ColoursDlg;

class ColourSettings : public CSettingsComboBox {
public:
    // The 2 and 0 are the counts of whole numbers and strings in a setting, which is why the two
    // methods below touch ints[0] and ints[1] and ignore the strings.
    ColourSettings(ColoursDlg* dlg, CLedgridWnd* wnd, const char* file)
        : CSettingsComboBox(1002, file, "Colours", 2, 0, wnd, 1004, 1308, 10), m_dlg(dlg)
    { }
    void OnLoadSetting(int* ints, int, std::string*, int, CLedgridWnd*, int init) override;
    void OnSaveSetting(int* ints, int, std::string*, int, CLedgridWnd*, int init) override;

private:
    ColoursDlg* m_dlg;
};

class ColoursDlg : public CDialog {
public:
    explicit ColoursDlg(const char* file) : CDialog(kColours), wnd(this), settings(this, &wnd, file)
    {
        // Runs before the window is created, so there are no fields to fill yet; loading must stop
        // at the members a and b.
        settings.Load();
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 11, a);
        DDX_Text(dx, 12, b);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // From here on the control with ID 1002 is a wxChoice, where the template has just a
        // placeholder.
        settings.Create();
        return TRUE;
    }
    // The opening values, which the Standard choice brings back later.
    int a = 5, b = 6;
    CLedgridDlgWnd wnd;
    ColourSettings settings;
};

void ColourSettings::OnLoadSetting(int* ints, int, std::string*, int, CLedgridWnd*, int init)
{
    m_dlg->a = ints[0];
    m_dlg->b = ints[1];
    // A nonzero init means the members alone are set; otherwise the fields are refreshed to show
    // the loaded values.
    if (!init)
        m_dlg->UpdateData(FALSE);
}

void ColourSettings::OnSaveSetting(int* ints, int, std::string*, int, CLedgridWnd*, int init)
{
    // Outside initialization the fields hold the newest values, so they are read first; without
    // this the setting would store stale members.
    if (!init)
        m_dlg->UpdateData(TRUE);
    ints[0] = m_dlg->a;
    ints[1] = m_dlg->b;
}

} // namespace

TEST_F(CatalogWindowTest, SettingsDialogOpensWithDefaultSetting)
{
    // The first number of an entry marks the default and the other two are the values. B carries
    // the 1, so the dialog opens with 3 and 4, and B is choice 2 after Standard and A.
    testkit::writeFile(root.path() / "colours.ini", "[Colours]\r\nA=0|1|2\r\nB=1|3|4\r\n");
    const std::string file = (root.path() / "colours.ini").string();
    auto* dlg = new ColoursDlg(file.c_str());
    ASSERT_TRUE(dlg->Create());
    pump();
    auto* combo = dynamic_cast<wxChoice*>(dlg->FindWindow(1002));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(dlg->GetDlgItemText(11), "3");
    EXPECT_EQ(dlg->GetDlgItemText(12), "4");
    EXPECT_TRUE(dlg->FindWindow(1308)->IsEnabled());
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/settings_default.png");

    // A value away from the setting clears the choice; the value back chooses it again.
    dlg->SetDlgItemText(11, "9");
    // ColoursDlg binds no handler to its edit fields, so the test reports each change itself.
    dlg->settings.SetModified();
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    dlg->SetDlgItemText(11, "3");
    dlg->settings.SetModified();
    EXPECT_EQ(combo->GetSelection(), 2);

    // Choosing Standard loads the values the dialog opened with; Delete is off for it.
    combo->SetSelection(0);
    // SetSelection sends no event in wxWidgets, so the choice event is made and processed by hand.
    wxCommandEvent chosen(wxEVT_CHOICE, 1002);
    chosen.SetEventObject(combo);
    combo->ProcessWindowEvent(chosen);
    pump();
    EXPECT_EQ(dlg->GetDlgItemText(11), "5");
    EXPECT_FALSE(dlg->FindWindow(1308)->IsEnabled());
    // wxWidgets deletes a top-level window later, while events are handled, hence the pump() that
    // follows.
    dlg->Destroy();
    pump();
}

TEST_F(CatalogWindowTest, BoxOutlivesItsWindow)
{
    PlateBox* box = nullptr;
    {
        CatalogWindow window;
        pump();
        // Kept before the view's pointer is cleared. ~PlateView then skips DestroyLedgrid, and the
        // box lives until owned deletes it.
        box = window.list->box;
        window.list->box = nullptr; // the box stays when the window goes
        window.frame->Destroy();
        pump();
    }
    // Nothing of the window is reached any more (its bound members are gone too, so the box
    // shows no record until a new window initializes it again).
    box->Sort(TRUE);
    box->DisableAllButtons(FALSE);
    box->RestoreAllButtons(FALSE);
    EXPECT_EQ(box->GetWnd(), nullptr);
    std::unique_ptr<PlateBox> owned(box); // the caller that took it frees it
    // The bar went with its frame: a list view made afterwards works without one.
    PlateView later;
    EXPECT_EQ(later.GetButtonView(), nullptr);
}

TEST_F(CatalogWindowTest, SortButtonsLatchAndSort)
{
    CatalogWindow window;
    PlateBox* box = window.list->box;
    // 401, 402 and 403 are the form's placeholders for A-Z, Z-A and unsort. CreateSortBlockWindows
    // looks for them in the given parent and returns FALSE if one is absent.
    box->ConstructSortBlock(401, 402, 403);
    ASSERT_TRUE(ledgrid::CreateSortBlockWindows(box->GetSortBlock(), window.edit));
    pump();
    for (const char* name : {"b", "C", "a"}) {
        wxTEST_DIALOG(box->New(); box->Save(TRUE, nullptr), TypeName(name));
    }
    pump();
    expectLegible(window.frame);
    CSortBlock* block = box->GetSortBlock();
    // Looked up after the buttons are made, because the placeholders with these IDs were destroyed
    // and replaced.
    wxWindow* az = window.edit->FindWindow(401);
    wxWindow* unsort = window.edit->FindWindow(403);
    EXPECT_EQ(az->GetPosition(), unsort->GetPosition() + wxPoint(23, 0));
    // A press dragged off the button before its release sorts nothing.
    drag(az, wxPoint(10, 10), wxPoint(10, 80));
    pump();
    EXPECT_FALSE(block->IsLatched(TRUE));
    EXPECT_EQ(box->GetSortType(), 0);
    click(az, wxPoint(10, 10));
    pump();
    EXPECT_TRUE(block->IsLatched(TRUE));
    EXPECT_TRUE(block->IsUnsortEnabled());
    EXPECT_EQ(box->GetSortType(), 1);
    std::string first;
    box->GetWnd()->GetText(0, first);
    // By character code "C" would come before "a", so "a" in the first row shows that sorting
    // ignores case.
    EXPECT_EQ(first, "a");
    click(window.edit->FindWindow(402), wxPoint(10, 10));
    pump();
    EXPECT_EQ(box->GetSortType(), -1);
    EXPECT_FALSE(block->IsLatched(TRUE));
    // Unsort takes this click because a sort is active; a disabled button ignores presses.
    click(unsort, wxPoint(10, 10));
    pump();
    EXPECT_EQ(box->GetSortType(), 0);
    EXPECT_FALSE(block->IsUnsortEnabled());
    // Placed on the real windows: A-Z, Z-A, unsort from left to right.
    EXPECT_EQ(block->GetWidth(), 69);
    EXPECT_EQ(block->GetHeight(), 22);
    block->AlignLeft(5);
    EXPECT_EQ(az->GetPosition().x, 5);
    EXPECT_EQ(window.edit->FindWindow(402)->GetPosition(), az->GetPosition() + wxPoint(23, 0));
    EXPECT_EQ(unsort->GetPosition(), az->GetPosition() + wxPoint(46, 0));
    // ~PlateView destroys the box along with the frame, so box and block must not be used after
    // this.
    window.frame->Destroy();
    pump();
}
