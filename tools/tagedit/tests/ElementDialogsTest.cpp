// ElementDialogsTest.cpp -- the four element dialogs in windows, driven by keys and clicks: the
// caret and index displays, the label rules with their messages, the number parse and the
// view-only state, each with its picture.
#include <tagedit/ElementDialogs.h>

#include <ui/GuiTest.h>

#include <wx/button.h>
#include <wx/choice.h>

namespace {

// Drives the element dialogs through real focus, key and mouse events and checks what they show,
// refuse and store. Each test fills the dialog's members, calls open to attach the target list and
// show the window, then types and confirms with the helpers. Message boxes are collected in
// messages, so a test clears that list between refusals to compare only the newest text. Pumping
// events after each input lets the dialog react before anything is read.
class ElementDialog : public ui::testing::GuiTest {
protected:
    ElementDialog() : target("EXTENDED HEADER", true)
    {
        // Gives the label checks a sibling to collide with.
        target.InsertChild(std::make_unique<CHeaderElement>("CHANNEL1", true));
    }
    void open(CElementDlg& dlg, bool isNew = true)
    {
        // A new element gets the label checks; an existing one skips them.
        dlg.m_check.existingElement = !isNew;
        dlg.m_check.target = &target;
        ASSERT_TRUE(dlg.Create());
        dlg.Raise();
        pump();
    }
    void clickOk(CElementDlg& dlg)
    {
        wxWindow* ok = dlg.GetDlgItem(IDOK);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
        pump();
    }
    void typeInto(CElementDlg& dlg, int id, const char* text)
    {
        dlg.GetDlgItem(id)->SetFocus();
        pump();
        // Selecting everything first makes the typed text replace the old content instead of
        // adding to it.
        key('A', wxMOD_CONTROL);
        type(text);
        pump();
    }
    // Control 1068 shows the caret's position: the value index in the number dialog, the column in
    // the string dialog.
    std::string display(CElementDlg& dlg) { return dlg.GetDlgItemText(1068); }

    CHeaderElement target;
};

TEST_F(ElementDialog, NumberShowsTheIndexUnderTheCaretAndRefusesWhatDoesNotConvert)
{
    CNumberDlg dlg;
    open(dlg);
    EXPECT_EQ(static_cast<wxChoice*>(dlg.GetDlgItem(1011))->GetStringSelection(), "Byte");
    typeInto(dlg, 1004, "1,2,3");
    key(WXK_LEFT);
    pump();
    // The caret moves from the end of "1,2,3" to just before the 3; two commas lie to its left, so
    // the index is 2.
    EXPECT_EQ(display(dlg), "2"); // after the second comma
    key(WXK_HOME);
    pump();
    EXPECT_EQ(display(dlg), "0");
    expectLegible(&dlg);
    expectMatchesReference(capture(&dlg), CORVEX_TEST_DATA "/number_dialog.png");

    // The label is checked first, then the values; the dialog stays open after each refusal.
    typeInto(dlg, 1004, "300");
    clickOk(dlg);
    // The value 300 is wrong for a Byte as well, yet only the label is reported, which proves the
    // order of the checks.
    EXPECT_EQ(messages, std::vector<std::string>{"Label must not be empty !"});
    EXPECT_TRUE(dlg.IsShown());
    messages.clear();
    typeInto(dlg, 1002, "count");
    clickOk(dlg);
    // A Byte holds at most 255, so 300 at index 0 fails; focus then returns to the values for
    // correction.
    EXPECT_EQ(messages,
              std::vector<std::string>{"Can't convert element at index 0 to specified type of number"});
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), dlg.GetDlgItem(1004));
    messages.clear();
    typeInto(dlg, 1004, "200,0x10");
    clickOk(dlg);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(dlg.m_label, u"count");
    // Hexadecimal input is accepted and comes back as decimal, 0x10 as 16.
    EXPECT_EQ(dlg.m_value.ToText(), u"200,16");
}

TEST_F(ElementDialog, StringShowsTheCaretColumnAndRefusesAPeriodInTheLabel)
{
    CStringDlg dlg;
    open(dlg);
    EXPECT_EQ(display(dlg), "0");
    typeInto(dlg, 1004, "hello");
    key(WXK_HOME);
    key(WXK_RIGHT);
    key(WXK_RIGHT);
    pump();
    EXPECT_EQ(display(dlg), "2");
    expectLegible(&dlg);
    expectMatchesReference(capture(&dlg), CORVEX_TEST_DATA "/string_dialog.png");

    typeInto(dlg, 1002, "a.b"); // unique, but with a period
    clickOk(dlg);
    EXPECT_EQ(messages, std::vector<std::string>{"Label must not contain a period"});
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), dlg.GetDlgItem(1002));
}

TEST_F(ElementDialog, ViewOnlyBooleanCannotBeConfirmedAndEditingNeverChecksTheLabel)
{
    {
        CBooleanDlg viewOnly;
        viewOnly.m_label = u"FLAG";
        viewOnly.m_value = false;
        viewOnly.m_viewOnly = true;
        open(viewOnly, false);
        // With OK disabled, the focus must start on Cancel, the button that still works.
        EXPECT_FALSE(viewOnly.GetDlgItem(IDOK)->IsEnabled());
        EXPECT_EQ(wxWindow::FindFocus(), viewOnly.GetDlgItem(IDCANCEL));
        expectLegible(&viewOnly);
        expectMatchesReference(capture(&viewOnly), CORVEX_TEST_DATA "/boolean_dialog.png");
    }

    // An existing element's label (here one that a new entry could not take) passes unchecked.
    CBooleanDlg existing;
    // The label equals the one already in the target list, so a check would refuse it; closing
    // without a message shows that none ran.
    existing.m_label = u"CHANNEL1";
    existing.m_value = true;
    open(existing, false);
    clickOk(existing);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(existing.IsShown());
    EXPECT_TRUE(existing.m_value);
}

TEST_F(ElementDialog, LabelTakesItsTitleAndRefusesASiblingDifferingOnlyInCase)
{
    CLabelDlg dlg;
    dlg.m_title = "Enter new label for 'CHANNEL1'";
    dlg.m_label = u"CHANNEL1";
    open(dlg);
    EXPECT_EQ(dlg.GetTitle(), "Enter new label for 'CHANNEL1'");
    expectLegible(&dlg);
    expectMatchesReference(capture(&dlg), CORVEX_TEST_DATA "/label_dialog.png");
    typeInto(dlg, 1002, "channel1");
    clickOk(dlg);
    // The message quotes the label as typed, although the existing one is in capitals.
    EXPECT_EQ(messages, std::vector<std::string>{"Label channel1 already exists in parent list !"});
    EXPECT_TRUE(dlg.IsShown());
}

} // namespace
