// ObjectAttributesPaneTest.cpp -- the Object Attributes pane over a program manager: what it shows
// of one object and of several, the channel name rules at Set, a rotation refused at the edge, and
// the pen, band and colour it gives every selected object.
#include "quantwx/ColourChooser.h"
#include "quantwx/InspObjectAttributes.h"
#include "quantwx/ObjectPaneHost.h"

#include "../../tests/ObjectManagerFixture.h"

#include <drawobjwx/CObjectNameDlg.h>
#include <drawobjwx/CTextInputDlg.h>
#include <quant/ObjectAttributeRules.h>
#include <settings/CPreferences.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// A program manager of a chosen channel role on a 400 x 300 image.
using Manager = objecttest::ProgramManager;

// Puts the pane in a frame of its own, attaches it to a manager as a view and drives it through
// its handlers. A test opens the pane, selects objects in the manager and calls OnUpdate so that
// the pane fills from the selection. It then edits fields and calls handlers such as OnSet
// directly, and compares the fields, the objects and the collected messages. The manager is local
// to the test body, while the frame owns the pane and normally lives until TearDown.
class ObjectAttributesPane : public ui::testing::GuiTest {
protected:
    void open(Manager& manager)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Object Attributes", wxDefaultPosition, wxSize(440, 440));
        pane = new InspObjectAttributes;
        ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 420, 400)));
        // Attached before OnInitialUpdate, so the pane has its manager when it first fills.
        manager.AddView(pane);
        frame->Show();
        pane->OnInitialUpdate();
        pump();
    }
    // The test's manager has already been destroyed when this runs, so the pane must not need it
    // while it goes.
    void TearDown() override
    {
        quantwx::setColourChooser({});
        if (frame)
            frame->Destroy();
        // wx defers the deletion of a top-level window; pumping lets it happen before the base
        // class tears down.
        pump();
        GuiTest::TearDown();
    }
    std::string text(int id) const
    {
        // The checked cast turns a missing or different control into a text of its own, which
        // cannot be mistaken for an empty field.
        auto* edit = dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(id));
        return edit ? edit->GetValue().utf8_string() : "<none>";
    }
    void type(int id, const char* value)
    {
        // ChangeValue sends no text event, so typing this way does not enable Set by itself; the
        // tests call OnSet directly.
        static_cast<wxTextCtrl*>(pane->GetDlgItem(id))->ChangeValue(value);
    }
    bool enabled(int id) const { return pane->GetDlgItem(id)->IsEnabled(); }

    // Null before open and after a test has destroyed the frame itself, which is what TearDown
    // checks.
    wxFrame* frame = nullptr;
    InspObjectAttributes* pane = nullptr;
};

TEST_F(ObjectAttributesPane, OneRectangleShowsItsGridRotationAndPoints)
{
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    manager.add("Spot", CPoint(10, 20), CPoint(50, 40));
    open(manager);
    manager.select({"Spot"});
    // The test asks for the refresh itself after a selection, with no sender and no hint.
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_TRUE(pane->SingleMode());
    EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), "Spot");
    EXPECT_EQ(text(InspObjectAttributes::IDC_ROW), "1");
    EXPECT_EQ(text(InspObjectAttributes::IDC_COLUMN), "1");
    EXPECT_EQ(text(InspObjectAttributes::IDC_ROTATION), "0");
    auto* points = static_cast<wxListBox*>(pane->GetDlgItem(InspObjectAttributes::IDC_POINTS));
    ASSERT_GT(points->GetCount(), 0u);
    // The number takes 4 characters and the coordinates 6 each, which lines them up under the
    // caption; the first point is the corner (10, 20) given to add.
    EXPECT_EQ(points->GetString(0).utf8_string(), "   1    10    20");
    EXPECT_EQ(pane->GetDlgItem(InspObjectAttributes::IDC_POINTS_CAPTION)->GetLabel(), "Points   X       Y");
    EXPECT_FALSE(pane->GetDlgItem(InspObjectAttributes::IDC_NAME_LIST)->IsShown());
    EXPECT_FALSE(enabled(InspObjectAttributes::IDC_SET)) << "a fill leaves Set and Revert off";
    EXPECT_FALSE(enabled(InspObjectAttributes::IDC_REVERT));
    pump();
    expectLegible(frame);
    capture(frame);

    // An edit enables Set and Revert; Revert shows the object's values again.
    static_cast<wxTextCtrl*>(pane->GetDlgItem(InspObjectAttributes::IDC_SIZE))->SetValue("7");
    // SetValue, unlike the ChangeValue in type(), sends the text event that the pane reacts to.
    EXPECT_TRUE(enabled(InspObjectAttributes::IDC_SET));
    EXPECT_TRUE(enabled(InspObjectAttributes::IDC_REVERT));
    pane->OnRevert();
    // Compared with the object and not with a fixed number, because its pen size comes from
    // defaults this test does not set.
    EXPECT_EQ(text(InspObjectAttributes::IDC_SIZE), std::to_string(pane->CurrentObject()->getPenSize()));
    EXPECT_FALSE(enabled(InspObjectAttributes::IDC_SET));

    // Nothing selected: the fields empty.
    manager.select({});
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(pane->CurrentObject(), nullptr);
    EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), "");
    EXPECT_EQ(points->GetCount(), 0u);
}

TEST_F(ObjectAttributesPane, NameAndCommentDialogsTakeTheObjectLabelFontOfThePreferences)
{
    CPreferences preferences;
    CLogFont stored;
    std::strcpy(stored.lfFaceName, "Courier New");
    stored.lfHeight = -21;
    stored.lfWeight = 700;
    stored.m_pointSize = 160;
    // Saved before the pane exists, so the pane can find the font while it is being set up.
    preferences.SaveObjectFont(stored);
    // Just the third callback is given, the one that supplies the preferences. It refers to a
    // local, so the host must be put back before this test ends.
    const ObjectPaneHost previous =
        quantwx::setObjectPaneHost({{}, {}, [&preferences] { return &preferences; }});
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    open(manager);
    // Restored before the checks, so the fonts seen below were taken while open() ran.
    quantwx::setObjectPaneHost(previous);
    for (const CTextInputDlg* dialog : {pane->NameDialog(), pane->CommentDialog()}) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->font().lfFaceName, "Courier New");
        EXPECT_EQ(dialog->font().lfWeight, 700);
        EXPECT_EQ(dialog->font().m_pointSize, 160);
    }
}

// The pane keeps its name dialog: ticking Show Name opens it every time, and each OK names.
TEST_F(ObjectAttributesPane, TheNameDialogOpensEveryTimeAndItsOKNames)
{
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    manager.add("Spot", CPoint(10, 20), CPoint(50, 40));
    open(manager);
    manager.select({"Spot"});
    pane->OnUpdate(nullptr, 0, nullptr);
    // Ticking from code sends no event; OnNameCheck below stands in for the click.
    static_cast<wxCheckBox*>(pane->GetDlgItem(InspObjectAttributes::IDC_SHOW_NAME))->SetValue(true);
    // Two rounds on the same pane, since a kept dialog that worked just once would pass the first.
    for (const char* name : {"Lane 1", "Lane 2"}) {
        SCOPED_TRACE(name);
        bool seen = false;
        // Queued beforehand, because OnNameCheck does not return until the modal dialog closes;
        // the queued code runs inside the dialog's own event loop and ends it.
        wxTheApp->CallAfter([&seen, name] {
            // The pane keeps a name and a comment dialog of this type, so IsModal picks out the
            // one that is open.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<CTextInputDlg*>(w); dialog && dialog->IsModal()) {
                    seen = true;
                    dialog->SetDlgItemText(IDC_NAME_EDIT, name);
                    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                    ok.SetEventObject(dialog->GetDlgItem(IDOK));
                    dialog->GetDlgItem(IDOK)->ProcessWindowEvent(ok);
                }
        });
        pane->OnNameCheck();
        EXPECT_TRUE(seen);
        EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), name);
    }
}

// A refused name holds back the whole Set, so the pen size typed along with it must not reach the
// object either.
TEST_F(ObjectAttributesPane, SetAppliesTheChannelNameRulesAndChangesNothingWhenRefused)
{
    struct Case {
        int role;
        const char* name;
        const char* typed;
        const char* message;
        const char* field;
    };
    // The field does not simply return to the old name. For the first row the typed Spot becomes
    // (Spot) while the object is still (Pair); for the second the parentheses are taken off; for
    // the third the old (Spot) comes back.
    const Case cases[] = {
        {BLOTARA41MDrawObjectMgr::kMerged, "(Pair)", "Spot", objectattr::kMergedName, "(Spot)"},
        {3, "Spot", "(Spot)", objectattr::kSeparatedName, "Spot"}, // channel 2
        {2, "(Spot)", "Other", objectattr::kMergedRenameRefused, "(Spot)"},
    };
    for (const Case& c : cases) {
        Manager manager(c.role);
        MDrawObject* object = manager.add(c.name, CPoint(10, 20), CPoint(50, 40));
        open(manager);
        manager.select({c.name});
        pane->OnUpdate(nullptr, 0, nullptr);
        // Name and size are typed again in both rounds, as the first refusal has rewritten the
        // name field.
        for (int attempt = 0; attempt < 2; ++attempt) { // refused at every Set
            messages.clear();
            type(InspObjectAttributes::IDC_NAME, c.typed);
            type(InspObjectAttributes::IDC_SIZE, "7");
            pane->OnSet();
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.role << " " << c.typed;
            EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), c.field);
            EXPECT_EQ(object->getName(), c.name);
            EXPECT_NE(object->getPenSize(), 7) << "nothing applied";
        }
        // Destroyed while this round's manager still exists. Clearing the pointer keeps TearDown
        // from destroying the frame a second time.
        frame->Destroy();
        frame = nullptr;
        pump();
    }
}

TEST_F(ObjectAttributesPane, SetRenamesRefusesARotationOffTheImageAndTakesSizeZeroAsOne)
{
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    // 200 wide and 20 high, near the top: a quarter turn about the centre (102, 20) would span y
    // from -80 to 120 and leave the image.
    MDrawObject* object = manager.add("Spot", CPoint(2, 10), CPoint(202, 30));
    open(manager);
    manager.select({"Spot"});
    pane->OnUpdate(nullptr, 0, nullptr);
    CRect before;
    object->getBoundingRect(before);
    // The blanks around the name are expected to be trimmed.
    type(InspObjectAttributes::IDC_NAME, "  Lane 1 ");
    type(InspObjectAttributes::IDC_ROTATION, "90");
    type(InspObjectAttributes::IDC_SIZE, "0");
    type(InspObjectAttributes::IDC_WIDTH, "4");
    messages.clear();
    pane->OnSet();
    // The refused turn is the one message; size, name and the rest of this Set still go through.
    EXPECT_EQ(messages, std::vector<std::string>{"Object out of the boundary! No rotation performed."});
    CRect after;
    object->getBoundingRect(after);
    EXPECT_EQ(after, before) << "turned back";
    EXPECT_EQ(object->getPenSize(), 1);
    EXPECT_EQ(object->getName(), "Lane 1");
    EXPECT_EQ(manager.getObjectByName("Lane 1"), object) << "the name map follows";
    EXPECT_FALSE(manager.isNameFree("Lane 1"));
    EXPECT_TRUE(manager.isModified());
    EXPECT_FALSE(enabled(InspObjectAttributes::IDC_SET));

    // Beyond a full turn: the range check reports it, Set goes on without turning, the field reads 0.
    type(InspObjectAttributes::IDC_ROTATION, "400");
    // Differs from the 1 applied above, so reading 3 afterwards shows that this Set went on past
    // the rotation.
    type(InspObjectAttributes::IDC_SIZE, "3");
    messages.clear();
    pane->OnSet();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(text(InspObjectAttributes::IDC_ROTATION), "0");
    object->getBoundingRect(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(object->getPenSize(), 3);
}

TEST_F(ObjectAttributesPane, SeveralObjectsListTheirNamesAndAllTakeThePen)
{
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    // Added and selected as b, then a, so a list sorted by name would come out differently.
    MDrawObject* first = manager.add("b", CPoint(10, 20), CPoint(50, 40));
    MDrawObject* second = manager.add("a", CPoint(100, 120), CPoint(150, 160));
    open(manager);
    manager.select({"b", "a"});
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_FALSE(pane->SingleMode());
    auto* names = static_cast<wxChoice*>(pane->GetDlgItem(InspObjectAttributes::IDC_NAME_LIST));
    EXPECT_TRUE(names->IsShown());
    EXPECT_FALSE(pane->GetDlgItem(InspObjectAttributes::IDC_NAME)->IsShown());
    ASSERT_EQ(names->GetCount(), 2u);
    EXPECT_EQ(names->GetString(0), "b") << "selection order";
    EXPECT_EQ(pane->CurrentObject(), first);
    // Selecting from code sends no event, so the handler is called by hand.
    names->SetSelection(1);
    pane->OnNameSelChange();
    EXPECT_EQ(pane->CurrentObject(), second);

    quantwx::setColourChooser([](COLORREF) { return std::optional<COLORREF>(RGB(0, 0, 255)); });
    pane->OnColor();
    EXPECT_TRUE(enabled(InspObjectAttributes::IDC_SET)) << "a new colour enables Set";
    type(InspObjectAttributes::IDC_SIZE, "5");
    messages.clear();
    pane->OnSet();
    EXPECT_TRUE(messages.empty());
    // The pane's current object is the second one, yet pen size and colour must reach the first as
    // well.
    for (MDrawObject* object : {first, second}) {
        EXPECT_EQ(object->getPenSize(), 5);
        EXPECT_EQ(object->getPenColor(), RGB(0, 0, 255));
    }
    EXPECT_EQ(first->getName(), "b") << "names stay";
    EXPECT_EQ(second->getName(), "a");
    pump();
    expectLegible(frame);
    capture(frame);
}

TEST_F(ObjectAttributesPane, AnObjectDeletedWhileThePaneIsHiddenIsNeverReadAgain)
{
    Manager manager(BLOTARA41MDrawObjectMgr::kSingleImage);
    MDrawObject* kept = manager.add("b", CPoint(10, 20), CPoint(50, 40));
    manager.add("a", CPoint(100, 120), CPoint(150, 160));
    open(manager);
    manager.select({"b", "a"});
    pane->OnUpdate(nullptr, 0, nullptr);
    auto* names = static_cast<wxChoice*>(pane->GetDlgItem(InspObjectAttributes::IDC_NAME_LIST));
    names->SetSelection(1);
    pane->OnNameSelChange();
    // Makes the object about to be deleted the current one, the case in which a kept pointer would
    // dangle.
    ASSERT_EQ(pane->CurrentObject(), manager.named("a"));

    // Hidden, the pane hears nothing of the delete; every action after it must not touch "a".
    pane->Hide();
    ASSERT_EQ(manager.deleteObject(manager.named("a")), 1);
    pane->Show();
    EXPECT_EQ(pane->CurrentObject(), nullptr) << "the shown selection is gone";
    // With no current object these handlers have to return without opening a dialog, which would
    // block the test.
    pane->OnNameCheck();
    pane->OnCommentCheck();
    type(InspObjectAttributes::IDC_SIZE, "6");
    // The object b still exists and is selected, but the pane was filled for two objects; Set must
    // refill the pane instead of applying the 6.
    pane->OnSet();
    EXPECT_NE(kept->getPenSize(), 6) << "a stale Set applies nothing";
    EXPECT_TRUE(pane->SingleMode()) << "and the pane shows the selection left";
    EXPECT_EQ(pane->CurrentObject(), kept);
    EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), "b");

    // Deleted with the pane showing it alone: Revert and the name list find nothing and clear.
    pane->Hide();
    // From here on kept points to a deleted object, and the test does not use it again.
    ASSERT_EQ(manager.deleteObject(kept), 1);
    pane->Show();
    pane->OnRevert();
    pane->OnNameSelChange();
    pane->OnSet();
    EXPECT_EQ(pane->CurrentObject(), nullptr);
    EXPECT_EQ(text(InspObjectAttributes::IDC_NAME), "");
}

} // namespace
