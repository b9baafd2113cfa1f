// BackgroundCorrectionTest.cpp -- the Background Correction pane over rectangles, an ellipse, a line
// and groups on a two-level image, and the Background Correction dialog over the preferences.
#include "quantwx/CBackgroundCorrectionDlg.h"
#include "quantwx/InspBackgroundCorrection.h"
#include "quantwx/ObjectPaneHost.h"

#include "../../tests/QuantTestImages.h"

#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <drawobj/QntSemantics.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/BgSettings.h>
#include <quant/QntCoordinator.h>
#include <quant/QuantPreferences.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the Background Correction pane and dialog on an image that is 100 in its left half and 300
// in its right, so an object's average is known beforehand. TwoLevelManager holds the image and
// six named objects, and the fixture opens the pane over it. Its helpers either click through the
// window system or set a control and call the handler themselves. The tests compare the list
// entries, the settings held by the objects' owners and the stored preferences. Preferences and
// settings records outlive a test, so TearDown resets them.
class TwoLevelView : public ObjectView {
public:
    // The context belongs to the view and is handed out again on each call, so releaseImageDC has
    // nothing to free.
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    // Zoom 1, with a canvas at the origin as large as the image, makes one image pixel one screen
    // pixel.
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {200, 100}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 200, 100}; }
    CRecordingDC dc;
};

// As a base listed ahead of the manager class, the view is built before the manager and destroyed
// after it. A plain member of TwoLevelManager would be gone before the manager's own destructor
// ran.
struct TwoLevelViewHolder {
    TwoLevelView view;
};

/// An image of 100 on the left half and 300 on the right; two rectangles, an ellipse on the right,
/// a line, a group of lines and a group holding a rectangle.
class TwoLevelManager : public TwoLevelViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    TwoLevelManager()
    {
        setView(&view);
        // Column 99 is the last at 100 and column 100 the first at 300.
        image = quanttest::makeImage(200, 100, 16, [](int x, int) { return x < 100 ? 100u : 300u; });
        getCoordinator()->setImage("gel", image.get(), this);
        MFactory::ObjectArray array;
        const auto named = [&](std::unique_ptr<MDrawObject> object, const char* name) {
            object->setName(name);
            array.push_back(std::move(object));
        };
        // A and B end at x = 80, inside the 100 half.
        named(std::make_unique<MRect>(CPoint(10, 10), CPoint(40, 40)), "A");
        named(std::make_unique<MRect>(CPoint(50, 10), CPoint(80, 40)), "B");
        // Spans x = 120 to 180, wholly inside the 300 half, so its average is exactly 300.
        named(std::make_unique<MEllipse>(CPoint(120, 10), CPoint(180, 90)), "E");
        named(std::make_unique<MLine>(CPoint(10, 60), CPoint(90, 60)), "L");
        // The two groups differ in what they hold: GL has only lines and is expected to stay off
        // the pane's list, while GR has a rectangle and is expected on it.
        MGroup::Members lines;
        lines.push_back(std::make_unique<MLine>(CPoint(10, 70), CPoint(90, 70)));
        lines.push_back(std::make_unique<MLine>(CPoint(10, 80), CPoint(90, 80)));
        named(std::make_unique<MGroup>(std::move(lines)), "GL");
        MGroup::Members boxes;
        boxes.push_back(std::make_unique<MRect>(CPoint(10, 85), CPoint(30, 95)));
        named(std::make_unique<MGroup>(std::move(boxes)), "GR");
        addObjects(array, 0);
    }
    std::unique_ptr<MemImg> image;
};

// Takes the base that list boxes and combo boxes share, so one helper reads both.
std::vector<std::string> lines(const wxItemContainerImmutable& list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetString(i).utf8_string());
    return out;
}

// Builds the expected text of a list entry: the key, twelve spaces, then a space and the method
// code. For "RECT-   A" and "LA", thirteen spaces stand between key and code; a null code leaves
// the key with fourteen spaces after it.
std::string line(const char* key, const char* code)
{
    return std::string(key) + std::string(12, ' ') + (code ? std::string(" ") + code : std::string(2, ' '));
}

class BackgroundCorrection : public ui::testing::GuiTest {
protected:
    void TearDown() override
    {
        // The dialog test never calls open(), so there may be no frame.
        if (frame)
            frame->Destroy();
        // Destroy on a frame is deferred, so the events are run here to delete the frame and its
        // pane while the manager they refer to still exists.
        pump();
        quantPreferences().SaveUserBgCorrectionType(0);
        quantPreferences().SaveSpotFinderBgCorrectionType(0);
        // Record 0 belongs to the user's setting and record 1 to the spot finder's.
        GetBgCorrectionSettings(0) = CBgCorrectionSettings{};
        GetBgCorrectionSettings(1) = CBgCorrectionSettings{};
        GuiTest::TearDown();
    }
    void open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Background Correction", wxDefaultPosition, wxSize(400, 460));
        pane = new InspBackgroundCorrection;
        ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 380, 440)));
        manager.AddView(pane);
        frame->Show();
        pane->OnInitialUpdate();
        pane->OnUpdate(nullptr, 0, nullptr);
        pump();
        ASSERT_TRUE(pane->Objects() && pane->BackgroundObjects());
    }
    void choose(const std::vector<std::string>& names)
    {
        wxListBox* list = pane->Objects();
        list->DeselectAll();
        // Names are padded on the left to four characters: "A" gets three spaces and is sought as
        // "RECT-   A". Only rectangles can match. The min keeps the unsigned subtraction from
        // wrapping for a name longer than four.
        for (const std::string& name : names)
            for (unsigned i = 0; i < list->GetCount(); ++i)
                if (list->GetString(i).StartsWith(
                        "RECT-" + std::string(4 - std::min<std::size_t>(4, name.size()), ' ') + name))
                    list->SetSelection(static_cast<int>(i));
        // SetSelection sends no event, so the handler is called by hand; the update then makes the
        // pane read the manager's state again.
        pane->OnObjectsSelChange();
        pane->OnUpdate(nullptr, 0, nullptr);
    }
    void method(int id)
    {
        // SetValue sends no event either, hence the direct call that follows.
        dynamic_cast<wxRadioButton*>(pane->GetDlgItem(id))->SetValue(true);
        pane->OnMethodClicked(id);
    }
    /// Clicks the control through the X server, near its left edge (an option's circle).
    void press(int id)
    {
        wxWindow* control = pane->GetDlgItem(id);
        // Eight pixels in, or the middle if the control is narrower than sixteen: a width of 10 is
        // clicked at 5.
        click(control, wxPoint(std::min(8, control->GetClientSize().x / 2), control->GetClientSize().y / 2));
        pump();
    }
    const CBgCorrectionSettings& settingsOf(const char* name)
    {
        // The object must exist and its owner must be a QntSemantics; either pointer is used
        // without a test.
        return dynamic_cast<QntSemantics*>(manager.getObjectByName(name)->getOwner())->settings();
    }

    TwoLevelManager manager;
    // The window system owns the frame, and the pane goes with it as its child, so neither is
    // deleted here.
    wxFrame* frame = nullptr;
    InspBackgroundCorrection* pane = nullptr;
};

} // namespace

TEST_F(BackgroundCorrection, PaneListsQuantifiableObjectsAndSetsOnlyOtherMethods)
{
    // A gets its method before the pane opens, so the first filling of the list must already show
    // it.
    CBgCorrectionSettings local;
    local.method = CBgCorrectionSettings::kLocalAverage;
    dynamic_cast<QntSemantics*>(manager.getObjectByName("A")->getOwner())->setBackground(local, 0);
    open();
    // The line L and the group of lines GL are missing, GR appears without a code, and the entries
    // stand in order of their keys, not in the order the objects were added.
    EXPECT_EQ(lines(*pane->Objects()),
              (std::vector<std::string>{line("ELPS-   E", "NO"), line("GRUP-  GR", nullptr),
                                        line("RECT-   A", "LA"), line("RECT-   B", "NO")}));
    EXPECT_FALSE(pane->GetDlgItem(InspBackgroundCorrection::IDC_SET)->IsEnabled());
    EXPECT_FALSE(pane->BackgroundObjects()->IsShown());

    // The two start with different methods, A with local average and B with none.
    choose({"A", "B"});
    EXPECT_EQ(manager.getSelectedObjects().size(), 2u);
    EXPECT_TRUE(pane->GetDlgItem(InspBackgroundCorrection::IDC_SET)->IsEnabled());
    press(InspBackgroundCorrection::IDC_LOCAL_AVERAGE);
    press(InspBackgroundCorrection::IDC_SET);
    EXPECT_EQ(settingsOf("A").method, CBgCorrectionSettings::kLocalAverage);
    EXPECT_EQ(settingsOf("B").method, CBgCorrectionSettings::kLocalAverage);
    // Index 3 is B's entry; its code must change from NO to LA without the pane being reopened.
    EXPECT_EQ(pane->Objects()->GetString(3).utf8_string(), line("RECT-   B", "LA"));

    // Object Average: the ellipse on the 300 half gives both the same value and no name.
    press(InspBackgroundCorrection::IDC_OBJECT_AVERAGE);
    wxComboBox* sources = pane->BackgroundObjects();
    EXPECT_TRUE(sources->IsShown());
    // The group GR is in the object list but is not offered as a background source.
    EXPECT_EQ(lines(*sources), (std::vector<std::string>{"ELPS-   E", "RECT-   A", "RECT-   B"}));
    sources->SetSelection(sources->FindString("ELPS-   E"));
    pane->OnBackgroundChosen();
    // Choosing the ellipse replaces its key by its average, padded with spaces to twelve
    // characters.
    EXPECT_EQ(sources->GetStringSelection(), "300.000     ");
    pane->OnSet();
    for (const char* name : {"A", "B"}) {
        EXPECT_EQ(settingsOf(name).method, CBgCorrectionSettings::kObjectAverage) << name;
        EXPECT_DOUBLE_EQ(settingsOf(name).value, 300.0) << name;
        EXPECT_EQ(settingsOf(name).name, "") << name;
    }
    EXPECT_EQ(pane->Objects()->GetString(2).utf8_string(), line("RECT-   A", "OA"));

    // Dropping the list down takes the value out; cancelling puts it back and selects it.
    pane->OnBackgroundDropDown();
    EXPECT_EQ(sources->FindString("300.000     "), wxNOT_FOUND);
    pane->OnBackgroundCancelled();
    EXPECT_EQ(sources->GetStringSelection(), "300.000     ");
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/background_correction_pane.png");
}

TEST_F(BackgroundCorrection, PaneFollowsTheSelectedObjectsMethod)
{
    // Linear regression has a list code, LR, but none of the five buttons checked below stands for
    // it, so all of them must be off.
    CBgCorrectionSettings regression;
    regression.method = CBgCorrectionSettings::kLinearRegression;
    dynamic_cast<QntSemantics*>(manager.getObjectByName("B")->getOwner())->setBackground(regression, 0);
    open();
    EXPECT_EQ(pane->Objects()->GetString(3).utf8_string(), line("RECT-   B", "LR"));
    choose({"B"});
    EXPECT_EQ(pane->Settings().method, CBgCorrectionSettings::kLinearRegression);
    for (int id : {InspBackgroundCorrection::IDC_NONE, InspBackgroundCorrection::IDC_LOCAL_AVERAGE,
                   InspBackgroundCorrection::IDC_LOCAL_MEDIAN, InspBackgroundCorrection::IDC_HISTOGRAM,
                   InspBackgroundCorrection::IDC_OBJECT_AVERAGE})
        EXPECT_FALSE(dynamic_cast<wxRadioButton*>(pane->GetDlgItem(id))->GetValue()) << id;

    // Set without a chosen entry does nothing.
    pane->Objects()->DeselectAll();
    // The pane still has a method to set, so only the empty choice in the list can keep B from
    // changing.
    method(InspBackgroundCorrection::IDC_HISTOGRAM);
    pane->OnSet();
    EXPECT_EQ(settingsOf("B").method, CBgCorrectionSettings::kLinearRegression);
}

// A selected object without a quantitation state keeps the pane's method and shows it again over
// a button the user pressed without Set; closing the pane tells the program once.
TEST_F(BackgroundCorrection, StatelessObjectShowsTheMethodAgainAndClosingTellsTheProgram)
{
    MDrawObject* bare = manager.getObjectByName("B");
    // Takes over B's state, which is then detached from the object; the pointer frees it when the
    // test ends.
    const std::unique_ptr<Notifier> state(bare->getOwner());
    bare->setOwner(nullptr);
    int closed = 0;
    // The second callback is the one run on closing. It refers to a local counter, so the host
    // must be emptied before the test returns.
    quantwx::setObjectPaneHost({{}, [&closed] { ++closed; }, {}});
    open();
    choose({"B"});
    ASSERT_EQ(pane->Settings().method, CBgCorrectionSettings::kNone);
    const auto on = [&](int id) { return dynamic_cast<wxRadioButton*>(pane->GetDlgItem(id))->GetValue(); };
    method(InspBackgroundCorrection::IDC_LOCAL_MEDIAN);
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_TRUE(on(InspBackgroundCorrection::IDC_NONE));
    EXPECT_FALSE(on(InspBackgroundCorrection::IDC_LOCAL_MEDIAN));

    pane->Close();
    pump();
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(closed, 1);
    quantwx::setObjectPaneHost({});
}

TEST_F(BackgroundCorrection, DialogChangesTheRecordAtOnceAndThePreferencesOnOK)
{
    // Stored before the dialog is created, because creation reads them. The two values differ, so
    // a mix-up of the two button groups would show.
    quantPreferences().SaveUserBgCorrectionType(CBgCorrectionSettings::kNone);
    quantPreferences().SaveSpotFinderBgCorrectionType(CBgCorrectionSettings::kHistogramPeak);
    const auto checked = [](CDialog& dialog, int id) {
        return dynamic_cast<wxRadioButton*>(dialog.GetDlgItem(id))->GetValue();
    };
    {
        auto* dialog = new CBackgroundCorrectionDlg(nullptr);
        ASSERT_TRUE(dialog->Create(nullptr));
        pump();
        EXPECT_EQ(dialog->GetTitle(), "Background Correction/Preferences");
        EXPECT_TRUE(checked(*dialog, IDC_BG_USER_NONE));
        EXPECT_TRUE(checked(*dialog, IDC_BG_SPOT_HISTOGRAM));
        expectLegible(dialog);
        capture(dialog);
        dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(IDC_BG_USER_LOCAL_MEDIAN))->SetValue(true);
        dialog->OnMethodClicked(IDC_BG_USER_LOCAL_MEDIAN);
        // The record changes on the click itself, before OK or Cancel.
        EXPECT_EQ(GetBgCorrectionSettings(0).method, CBgCorrectionSettings::kLocalMedian);
        const wxWindow* cancel = dialog->GetDlgItem(IDCANCEL);
        click(dialog->GetDlgItem(IDCANCEL),
              wxPoint(cancel->GetClientSize().x / 2, cancel->GetClientSize().y / 2));
        pump();
        EXPECT_FALSE(dialog->IsShown());
        dialog->Destroy();
    }
    // Cancel does not undo the record: it keeps local median while the stored preference is still
    // none.
    EXPECT_EQ(GetBgCorrectionSettings(0).method, CBgCorrectionSettings::kLocalMedian);
    EXPECT_EQ(quantPreferences().LoadUserBgCorrectionType(), CBgCorrectionSettings::kNone);

    // The next opening reads the profile again; a method without a button is written back as it is.
    quantPreferences().SaveUserBgCorrectionType(CBgCorrectionSettings::kObjectAverage);
    auto* dialog = new CBackgroundCorrectionDlg(nullptr);
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();
    // Creation overwrites the local median left in the record by the cancelled dialog.
    EXPECT_EQ(GetBgCorrectionSettings(0).method, CBgCorrectionSettings::kObjectAverage);
    for (int id :
         {IDC_BG_USER_NONE, IDC_BG_USER_LOCAL_AVERAGE, IDC_BG_USER_LOCAL_MEDIAN, IDC_BG_USER_HISTOGRAM})
        EXPECT_FALSE(checked(*dialog, id)) << id;
    dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(IDC_BG_SPOT_NONE))->SetValue(true);
    dialog->OnMethodClicked(IDC_BG_SPOT_NONE);
    const wxWindow* ok = dialog->GetDlgItem(IDOK);
    click(dialog->GetDlgItem(IDOK), wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
    pump();
    EXPECT_FALSE(dialog->IsShown());
    // OK stores both settings: the user's goes back unchanged as object average, though no button
    // shows it, and the spot finder's turns from histogram peak to none.
    EXPECT_EQ(quantPreferences().LoadUserBgCorrectionType(), CBgCorrectionSettings::kObjectAverage);
    EXPECT_EQ(quantPreferences().LoadSpotFinderBgCorrectionType(), CBgCorrectionSettings::kNone);
    dialog->Destroy();
}
