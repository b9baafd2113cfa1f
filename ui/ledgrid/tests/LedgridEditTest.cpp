// LedgridEditTest.cpp -- the edit cycle through the box's buttons: new, edit, save with the name
// dialog's overwrite rules, undo, duplicate, delete, leaving the window.
#include "TestBox.h"

#include <gtest/gtest.h>

using namespace ledgridtest;

// Takes a box through its edit cycle, partly by clicking the fake buttons and partly by calling
// Save, Remove, StoreNewItems and IsOKToExit directly. Two states are followed: the modification,
// open from New, Edit or an edited duplicate until it is saved or undone, and the uncommitted
// mark, which stays on a saved record until StoreNewItems commits it. Names and answers have to be
// queued before the step that prompts for them, since an empty name queue means Cancel and an
// empty answer queue means OK. The tests then compare the recorded messages, the shown list, the
// selection and the count of uncommitted records.
TEST(LedgridEdit, NewAndSaveAddUncommittedRecord)
{
    BoxFixture fx;
    fx.start();
    EXPECT_TRUE(fx.dlg.button(kNew).enabled);
    EXPECT_FALSE(fx.dlg.button(kSave).enabled);
    fx.box->count = 3; // the dialog's value before New is the default
    fx.dlg.button(kNew).click();
    EXPECT_TRUE(fx.box->IsModified());
    EXPECT_FALSE(fx.list().enabled);
    EXPECT_TRUE(fx.dlg.button(kSave).enabled);
    EXPECT_TRUE(fx.dlg.button(kCancel).enabled);
    EXPECT_EQ(fx.dlg.control(101).text, "0"); // defaults loaded into the dialog
    fx.dlg.control(101).text = "12";
    fx.dlg.control(102).text = "first";
    // Blanks around the typed name are dropped, those inside are kept: the record is listed as
    // "Plate 1".
    fx.script.names = {"  Plate 1 "};
    fx.dlg.button(kSave).click();
    EXPECT_FALSE(fx.box->IsModified());
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"Plate 1"}));
    EXPECT_EQ(fx.list().sel, 0);
    EXPECT_EQ(fx.box->GetNumNewItems(), 1);
    int value = 0;
    EXPECT_TRUE(fx.box->ReadCurIntValue(1, value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(fx.box->IsNewRecord(0));

    // Editing and saving without a change leaves the count alone.
    fx.dlg.button(kEdit).click();
    EXPECT_TRUE(fx.box->IsInEditRegime());
    // The record is still uncommitted from the first save, so the count has to stay at 1 and not
    // go to 2.
    fx.dlg.button(kSave).click();
    EXPECT_EQ(fx.box->GetNumNewItems(), 1);

    // Committing clears the mark.
    EXPECT_TRUE(fx.box->StoreNewItems(TRUE, FALSE));
    EXPECT_EQ(fx.box->GetNumNewItems(), 0);
    EXPECT_FALSE(fx.box->IsNewRecord(0));
}

TEST(LedgridEdit, NameDialogOverwriteRules)
{
    // Flags 0x10 without 0x20: a committed record may be overwritten, an uncommitted one not.
    BoxFixture fx(0x10 | 0x1000);
    fx.start();
    ASSERT_TRUE(fx.add("Stored", 1));
    // Only "Stored" exists at this point, so it becomes committed while "Fresh", added next, does
    // not. The two overwrite cases below rest on that difference.
    ASSERT_TRUE(fx.box->StoreNewItems(TRUE, FALSE));
    ASSERT_TRUE(fx.add("Fresh", 2));

    fx.script.messages.clear();
    EXPECT_FALSE(fx.add("fresh", 3)); // refused, then the script runs out: Cancel
    ASSERT_EQ(fx.script.messages.size(), 1u);
    EXPECT_EQ(fx.script.messages[0],
              "The record with this name already exists and does not have an overwrite "
              "permission. \nYou must enter a different name.");
    EXPECT_TRUE(fx.box->IsModified()); // the modification stays open
    // A refused save leaves the modification open, so it is undone before the next add starts
    // another new record.
    fx.box->UndoModify(TRUE);

    fx.script.messages.clear();
    // No turns the name down, no other name is queued, and so the dialog ends in Cancel and the
    // save fails after a single message.
    fx.script.answers = {IDNO};
    EXPECT_FALSE(fx.add("stored", 4));
    ASSERT_EQ(fx.script.messages.size(), 1u);
    EXPECT_EQ(fx.script.messages[0], "The record with this name already exists. Do you want to overwrite?");
    fx.box->UndoModify(TRUE);

    fx.script.answers = {IDYES};
    EXPECT_TRUE(fx.add("stored", 4));
    // Overwriting reuses the existing record: the total stays at 2, and the lookup below still
    // finds it under its name.
    EXPECT_EQ(fx.box->GetTotNumItems(), 2);
    const int i = fx.box->FindRecord("Stored", -1, nullptr, nullptr);
    EXPECT_EQ(fx.box->GetStrValue(2, i), "");
    int value = 0;
    fx.box->SelectRecord(i);
    EXPECT_TRUE(fx.box->ReadCurIntValue(1, value));
    EXPECT_EQ(value, 4);
    // "Fresh" was already counted, so overwriting the committed record takes the count from 1 to
    // 2.
    EXPECT_EQ(fx.box->GetNumNewItems(), 2); // the stored record became uncommitted

    // Without overwrite flags a taken name is refused outright; an empty one too.
    BoxFixture plain(0);
    // This fixture's script installs its handlers over those of fx, so prompts are now recorded in
    // plain.script. It is destroyed first, which puts the handlers back in the right order.
    plain.start();
    ASSERT_TRUE(plain.add("A", 1));
    plain.script.messages.clear();
    // The blank name is tried before the one add supplies, so a single dialog yields both
    // refusals, in the order expected below.
    plain.script.names = {"   "};
    EXPECT_FALSE(plain.add("a", 2));
    EXPECT_EQ(plain.script.messages,
              (std::vector<std::string>{
                  "You must specify a name.",
                  "The record with this name already exists. You must enter a different name."}));
}

TEST(LedgridEdit, RepetitionsAddSecondRecordOfTheName)
{
    BoxFixture fx(0x1 | 0x10 | 0x20);
    fx.start();
    ASSERT_TRUE(fx.add("Same", 1));
    fx.script.messages.clear();
    // Both overwrite flags are set, yet the taken name raises no question: the record joins the
    // first one instead of replacing it.
    ASSERT_TRUE(fx.add("Same", 2));
    EXPECT_TRUE(fx.script.messages.empty());
    EXPECT_EQ(fx.box->GetTotNumItems(), 2);
    EXPECT_EQ(fx.box->FindRecord("same", 1, nullptr, nullptr), 1);
    EXPECT_EQ(fx.box->FindRecord("same", -1, "2", nullptr), 1); // told apart by the additional info
}

TEST(LedgridEdit, DuplicateEditedAtOnceIsUndoneWithItsRecord)
{
    BoxFixture fx;
    fx.start();
    ASSERT_TRUE(fx.add("A", 1));
    ASSERT_TRUE(fx.add("B", 2));
    // Adding "B" came last, so "A" is selected explicitly to become the source of the copy and of
    // the proposed name.
    fx.box->SelectRecord(0);
    fx.script.names = {"A copy"};
    fx.dlg.button(kDuplicate).click();
    ASSERT_EQ(fx.script.proposed.back(), "Copy of A");
    // The copy joins the records as soon as it is named, before any Save. Undoing the edit
    // therefore has to take the record out again and not just restore its values.
    EXPECT_EQ(fx.box->GetTotNumItems(), 3);
    EXPECT_TRUE(fx.box->IsModified()); // catalog boxes edit a duplicate at once

    // A duplicate's name dialog never offers to overwrite.
    fx.script.answers = {IDYES};
    fx.dlg.button(kCancel).click();
    EXPECT_FALSE(fx.box->IsModified());
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fx.list().sel, 0); // the source's position
    // "A" and "B" were never committed and still count; the undone copy must leave no mark behind.
    EXPECT_EQ(fx.box->GetNumNewItems(), 2);

    fx.box->SelectRecord(1);
    fx.script.messages.clear();
    fx.script.names = {"a"};
    fx.dlg.button(kDuplicate).click();
    // One refusal and no overwrite question; then the names run out, so no copy is made and the
    // total stays at 2.
    EXPECT_EQ(fx.script.messages,
              (std::vector<std::string>{
                  "The record with this name already exists. You must enter a different name."}));
    EXPECT_EQ(fx.box->GetTotNumItems(), 2);
}

TEST(LedgridEdit, CancelAsksAndNoKeepsTheModification)
{
    // Without a Cancel button the latched New button asks; No keeps the latch and the edit.
    BoxFixture fx(0x1130, false);
    fx.start();
    fx.dlg.button(kNew).click();
    EXPECT_TRUE(fx.dlg.button(kNew).pushed);
    fx.script.answers = {IDNO};
    // While its modification is open, a second click on New does not start another record but asks
    // whether to undo the first.
    fx.dlg.button(kNew).click();
    EXPECT_EQ(fx.script.messages,
              (std::vector<std::string>{"Are you sure you want to undo all your changes?"}));
    EXPECT_TRUE(fx.box->IsModified());
    EXPECT_TRUE(fx.dlg.button(kNew).pushed);
    fx.script.answers = {IDYES};
    fx.dlg.button(kNew).click();
    EXPECT_FALSE(fx.box->IsModified());
    EXPECT_FALSE(fx.dlg.button(kNew).pushed);
}

TEST(LedgridEdit, RemoveRefusesRecordInUseByParent)
{
    BoxFixture fx;
    // The prompt handlers are shared by all boxes, so this one script answers the sub-box as well
    // as the parent.
    Scripted& script = fx.script;
    FakeDialog subDlg;
    // The list has to exist before the sub-box looks for id 500 in its dialog.
    subDlg.list(500);
    TestBox sub(&subDlg, 0x100, 201, true, true, 500);
    sub.declare = [](TestBox&) {};
    sub.Initialize();
    // The parent refers to sub-box records by name.
    fx.box->declare = [&](TestBox& b) {
        b.AddIntVariable(&b.count, 101, 1);
        // Variable 3 of the parent holds the name of the record selected in the sub-box, "Chem A"
        // further down. That stored name is what makes the sub-box's record count as in use.
        b.AddSubBox(3, &sub);
    };
    fx.box->SetTitle("Plates");
    fx.start();
    sub.Create();
    sub.New();
    script.names = {"Chem A"};
    ASSERT_TRUE(sub.Save(TRUE, nullptr));
    // The parent's new record takes the sub-box's selection.
    sub.SelectRecord(0);
    fx.box->New();
    // Selected again now that New has opened the modification, so that Save finds "Chem A" as the
    // sub-box's choice.
    sub.SelectRecord(0);
    fx.dlg.control(101).text = "1";
    script.names = {"P1"};
    ASSERT_TRUE(fx.box->Save(TRUE, nullptr));
    ASSERT_EQ(fx.box->GetStrValue(3, 0), "Chem A");

    sub.SelectRecord(0);
    script.messages.clear();
    script.answers = {IDOK};
    sub.Remove(-1, TRUE);
    // The confirmation comes first and the check for use after it. The queued OK answers the first
    // message, the script's default the second.
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{"Are you sure you want to delete this record?",
                                        "You cannot remove this record as it is in use in the "
                                        "Plates by the record named 'P1'."}));
    EXPECT_EQ(sub.GetTotNumItems(), 1);
}

TEST(LedgridEdit, RemoveWithoutSelectionChange)
{
    BoxFixture fx;
    fx.start();
    for (const char* n : {"A", "B", "C"})
        ASSERT_TRUE(fx.add(n, 1));
    struct Counter : CLedgridMirror {
        int events = 0;
        void OnRecordNotify(int, int, const char*, int, int, int, int) override { ++events; }
    } mirror;
    fx.box->SelectRecord(1);
    fx.box->Attach(&mirror);
    // Attaching may itself notify the mirror, so counting starts only after it.
    mirror.events = 0;
    fx.script.answers = {IDOK};
    fx.box->Remove(-2, FALSE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A", "C"}));
    // With FALSE the selected "B" disappears from the list and from the uncommitted count, but the
    // mirror hears nothing of it.
    EXPECT_EQ(mirror.events, 0);
    EXPECT_EQ(fx.box->GetNumNewItems(), 2);
    // The mirror is declared after fx and so destroyed before it; the box has to let go of the
    // pointer while it is still good.
    fx.box->Detach(&mirror);

    fx.box->SelectRecord(1);
    fx.script.answers = {IDOK};
    fx.dlg.button(kDelete).click();
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A"}));
    // The fake list drops its selection when the selected string is deleted, so a 0 here shows
    // that the box chose a neighbour itself: "C" was at 1, and only position 0 is left.
    EXPECT_EQ(fx.list().sel, 0); // past the end: the last one
}

TEST(LedgridEdit, IsOKToExitOffersSavingAndCommitting)
{
    BoxFixture fx;
    fx.start();
    ASSERT_TRUE(fx.add("A", 1));
    fx.box->SetTitle("Plates");
    // Opens a modification while "A" is still uncommitted, so leaving has two things to ask about.
    fx.dlg.button(kNew).click();
    fx.script.messages.clear();
    fx.script.answers = {IDCANCEL};
    // Cancel at the first question stops the exit at once: the commit question is not asked and
    // the modification stays open.
    EXPECT_FALSE(fx.box->IsOKToExit(TRUE, FALSE));
    EXPECT_EQ(fx.script.messages,
              (std::vector<std::string>{"Do you want to save your changes In the Plates?"}));
    EXPECT_TRUE(fx.box->IsModified());

    fx.script.messages.clear();
    // The order matters: No discards the open modification, then Yes commits "A".
    fx.script.answers = {IDNO, IDYES};
    EXPECT_TRUE(fx.box->IsOKToExit(TRUE, FALSE));
    EXPECT_FALSE(fx.box->IsModified());
    ASSERT_EQ(fx.script.messages.size(), 2u);
    EXPECT_EQ(
        fx.script.messages[1],
        "Some of the records have not been committed to the database.\n Do you want to commit them now?");
    EXPECT_EQ(fx.box->GetNumNewItems(), 0);
}

TEST(LedgridEdit, FailedCommitOfNeverStoredRecordRemovesIt)
{
    BoxFixture fx;
    fx.start();
    for (const char* n : {"A", "B", "C"})
        ASSERT_TRUE(fx.add(n, 1));
    fx.box->store = [](TestBox&, std::string& name) { return name != "B"; };
    // The commit goes through the records in order and stops at the first failure: "A" is
    // committed, "B" is removed because it was never stored, and "C" is not reached.
    EXPECT_FALSE(fx.box->StoreNewItems(TRUE, FALSE));
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(fx.box->IsNewRecord(0));
    EXPECT_TRUE(fx.box->IsNewRecord(1)); // the records after it stay uncommitted
    EXPECT_EQ(fx.box->GetNumNewItems(), 1);

    // A hook that changes only the case renames the stored record.
    fx.box->store = [](TestBox&, std::string& name) {
        // The hook gets the name by reference, so what it writes there comes back to the box and
        // replaces the shown "C".
        name = "c";
        return TRUE;
    };
    EXPECT_TRUE(fx.box->StoreNewItems(TRUE, FALSE));
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A", "c"}));
}

TEST(LedgridEdit, EditButtonDisablesShownValues)
{
    BoxFixture fx;
    fx.start();
    ASSERT_TRUE(fx.add("A", 1));
    fx.box->SelectRecord(0);
    EXPECT_FALSE(fx.dlg.control(101).enabled); // set, not default: shown read-only
    // Starting an edit opens the control again; without it the shown value could not be changed.
    fx.dlg.button(kEdit).click();
    EXPECT_TRUE(fx.dlg.control(101).enabled);

    // The third argument leaves out the Edit button. A disabled control could then never be opened
    // for editing, so selecting a record has to leave it enabled.
    BoxFixture noEdit(0x1130, true, false);
    noEdit.start();
    ASSERT_TRUE(noEdit.add("A", 1));
    noEdit.box->SelectRecord(0);
    EXPECT_TRUE(noEdit.dlg.control(101).enabled); // never disabled without an Edit button
}
