// ObjectDialogsTest.cpp -- the name and text dialogs under a display, typed into and clicked
// through the X server: what they accept, what they show, and what they store.
#include "drawobjwx/CObjectNameDlg.h"
#include "drawobjwx/CTextInputDlg.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

namespace {

/// A manager that answers as the program's manager of one channel does.
class ChannelManager : public MDrawObjectMgr {
public:
    explicit ChannelManager(int role) : m_role(role) { }
    bool isProgramManager() const override { return true; }
    int getChannelRole() const override { return m_role; }
    // Stores an MRect under the given name the way a name lookup expects it: m_objects owns the
    // object, while m_names maps the name to a plain pointer to it.
    void holdName(const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(1, 1), CPoint(5, 5));
        r->setName(name);
        // The pointer is taken before the move on the next line, which leaves r null. The object
        // itself does not move, so the entry stays valid for as long as m_objects holds it.
        m_names[name] = r.get();
        m_objects.push_back(std::move(r));
    }

private:
    int m_role;
};

class ObjectDialogs : public ui::testing::GuiTest {
protected:
    /// Replaces the edit box's text by typing `text`, then clicks OK.
    void enter(CDialog& dialog, const char* text)
    {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.GetDlgItem(IDC_NAME_EDIT));
        ASSERT_TRUE(edit);
        edit->SetFocus();
        // With the whole text selected, the first character typed replaces the old content instead
        // of being added to it.
        edit->SelectAll();
        pump();
        // Typing an empty string sends no key and would leave the selected text in place, so the
        // empty case deletes the selection instead.
        if (*text)
            type(text);
        else
            key(WXK_DELETE);
        pump();
        clickOk(dialog);
    }
    void clickOk(CDialog& dialog)
    {
        wxWindow* ok = dialog.GetDlgItem(IDOK);
        ASSERT_TRUE(ok);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
        pump();
    }
    static std::string editText(CDialog& dialog) { return dialog.GetDlgItemText(IDC_NAME_EDIT); }
};

} // namespace

// One dialog stays open through three refusals and closes on the fourth entry. The steps depend on
// their order, since each refusal has to leave the dialog usable for the next entry.
TEST_F(ObjectDialogs, NameDialogRefusesEmptyAndTakenNamesAndAppliesChannelRules)
{
    ChannelManager merged(1);
    merged.holdName("(Lane)");
    std::string name = "Old";
    auto* dialog = new CObjectNameDlg("Rename Object", "Old Name :  Old", nullptr, 16);
    // The dialog gets the address of name and writes the accepted text there, so name and the
    // manager must outlive it. Until an entry is accepted, name keeps "Old".
    dialog->setNameString(&name);
    dialog->m_manager = &merged;
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();
    EXPECT_EQ(editText(*dialog), "Old");
    EXPECT_FALSE(dialog->GetDlgItem(IDC_NAME_FONT)->IsShown()) << "the name dialog has no font";
    expectLegible(dialog);
    capture(dialog);

    // Three blanks count as empty, so the entry is judged after trimming and not by its raw
    // length.
    enter(*dialog, "   ");
    EXPECT_EQ(messages.back(), "Name cannot be an empty string. Please reenter a name.");
    EXPECT_TRUE(dialog->IsShown());

    enter(*dialog, "Spot");
    EXPECT_EQ(messages.back(),
              "For merged dual channel names, the name must begin with a '(' and end with a ')'");
    EXPECT_EQ(editText(*dialog), "(Spot)") << "the proposal replaces the text";
    EXPECT_EQ(name, "Old");

    // The brackets satisfy the rule for role 1, so this entry gets as far as the check against the
    // names held by the manager, where holdName has put "(Lane)".
    enter(*dialog, "(Lane)");
    EXPECT_EQ(messages.back(), "Name exists in the list! Please give another name.");
    EXPECT_EQ(editText(*dialog), "(Lane)");

    // The blanks around the name are dropped before the bracket rule is applied; otherwise the
    // leading blank would hide the "(".
    enter(*dialog, "  (Spot) ");
    EXPECT_EQ(name, "(Spot)");
    EXPECT_FALSE(dialog->IsShown());
    // Three refusals gave three messages, so the accepted name added none.
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(ObjectDialogs, ChannelRolesOfTheSeparatedDisplay)
{
    // The same entry "(Spot)" meets opposite rules. Role 2 refuses brackets, so the stored name
    // stays "Old"; role 4 takes them, so "(Spot)" is stored.
    const struct {
        int role;
        const char* stored;
    } cases[] = {{2, "Old"}, {4, "(Spot)"}};
    for (const auto& c : cases) {
        ChannelManager channel(c.role);
        std::string name = "Old";
        auto* dialog = new CObjectNameDlg("Rename Object", "Old Name :  Old", nullptr, 16);
        dialog->setNameString(&name);
        dialog->m_manager = &channel;
        ASSERT_TRUE(dialog->Create(nullptr));
        pump();
        enter(*dialog, "(Spot)");
        EXPECT_EQ(name, c.stored) << c.role;
        if (c.role == 2) {
            EXPECT_EQ(
                messages.back(),
                "For separated dual channel names, the name can not begin with a '(' or end with a ')'");
            EXPECT_EQ(editText(*dialog), "Spot");
        }
        // After the refusal under role 2 the dialog is still open and still points to name and
        // channel, which end with this pass of the loop. Destroying it and pumping the events lets
        // it go while both still exist.
        dialog->Destroy();
        pump();
    }
}

TEST_F(ObjectDialogs, BaseNameDialogGivesTheChosenOrder)
{
    // Role 0 asks for no brackets, so the plain "Band" below is accepted as typed.
    ChannelManager plain(0);
    std::string name;
    auto* dialog = new CBaseNameDlg("Rename Objects", "Base Name :", nullptr, 13);
    dialog->setNameString(&name);
    dialog->m_manager = &plain;
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();
    auto* order = dynamic_cast<wxChoice*>(dialog->GetDlgItem(IDC_NAME_ORDER));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetCount(), 5u);
    EXPECT_EQ(order->GetSelection(), 0) << "None";
    expectLegible(dialog);
    capture(dialog);
    // In wxWidgets SetSelection sends no selection event, so the 4 expected from getOrder has to
    // come from the control's state and not from a handler of the user's choice.
    order->SetSelection(4);
    enter(*dialog, "Band");
    EXPECT_EQ(name, "Band");
    EXPECT_EQ(dialog->getOrder(), 4) << "Y Position";
}

TEST_F(ObjectDialogs, TextDialogStoresTrimmedTextAndOrientation)
{
    // Both dialogs work on this one object in turn: the second must open with the orientation that
    // the first has stored.
    MText text("old", CPoint(10, 10));
    auto* input = new CTextInputDlg("Input Text", "Text:", 128, nullptr);
    input->setTextObject(&text);
    ASSERT_TRUE(input->Create(nullptr));
    pump();
    EXPECT_EQ(editText(*input), "old");
    expectLegible(input);
    capture(input);
    // An empty entry is refused here, whereas the comments dialog further down accepts one. The
    // text object is the same, so the difference lies in how the two dialogs are constructed.
    enter(*input, "");
    EXPECT_EQ(messages.back(), "Text must be entered!");
    EXPECT_TRUE(input->IsShown());
    auto* up = dynamic_cast<wxRadioButton*>(input->GetDlgItem(1001));
    ASSERT_TRUE(up);
    // The click comes after the refused entry and before the accepted one, so the orientation is
    // stored together with the text by the same OK.
    click(up, wxPoint(up->GetClientSize().x / 2, up->GetClientSize().y / 2));
    pump();
    enter(*input, "  abc  ");
    EXPECT_FALSE(input->IsShown());
    EXPECT_EQ(text.getText(), "abc");
    // lfEscapement counts tenths of a degree, so 900 is 90 degrees: text running upwards.
    EXPECT_EQ(text.getFont()->lfEscapement, 900);
    EXPECT_EQ(text.getFont()->lfOutPrecision, 7);

    auto* comments = new CTextInputDlg("Modified Comments", "Comments :  ", 256, nullptr);
    comments->setTextObject(&text);
    ASSERT_TRUE(comments->Create(nullptr));
    pump();
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(comments->GetDlgItem(1001))->GetValue())
        << "the dialog opens on the orientation stored";
    enter(*comments, "");
    EXPECT_FALSE(comments->IsShown()) << "an empty comment is accepted";
    EXPECT_EQ(text.getText(), "");
    // The count covers both dialogs. Its single message is the refusal of the empty text in the
    // first one.
    EXPECT_EQ(messages.size(), 1u);
}
