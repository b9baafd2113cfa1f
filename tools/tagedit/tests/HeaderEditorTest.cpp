// HeaderEditorTest.cpp -- the tree's editing commands with scripted dialogs and message boxes:
// labels, parents, folder marks, paste conflicts, deletion and leaving folder mode.
#include "TageditFixture.h"

#include "ScriptedDialogs.h"

#include <tagedit/HeaderEditor.h>

#include <deque>

namespace {

using namespace tagedit_test;

struct HeaderEditorTest : ::testing::Test {
    Messages messages;
    CTageditDoc doc;
    tagedit_test::ScriptedDialogs dialogs;
    HintRecorder self, other;
    tagedit::HeaderEditor editor{doc, dialogs, &self};

    HeaderEditorTest()
    {
        doc.AddView(&self);
        doc.AddView(&other);
    }
};

TEST_F(HeaderEditorTest, InsertsCheckLabelsAndSetParents)
{
    CHeaderElement& root = doc.GetRoot();
    dialogs.labels = {u"chemistry"};
    CHeaderElement* list = editor.Insert(tagedit::HeaderEditor::Kind::List, root);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLabel(), "CHEMISTRY");
    EXPECT_EQ(list->GetParent(), nullptr); // a child of the root has no parent
    EXPECT_EQ(other.hints, std::vector<int>{1});
    EXPECT_TRUE(self.hints.empty()); // a view is not told its own change

    // Into the list: refused labels first, each with its messages in order.
    dialogs.labels = {u"", u"Chemistry.X", u"ok.", u"base"};
    EXPECT_EQ(editor.Insert(tagedit::HeaderEditor::Kind::String, *list)->GetLabel(), "BASE");
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"Label must not be empty !", "Label must not contain a period",
                                        "Label must not contain a period"}));
    messages.texts.clear();
    dialogs.labels = {u"Base", u"n\u00e9"};
    dialogs.numbers = u"300";
    dialogs.numberType = XHDR_SHORT;
    CHeaderElement* number = editor.Insert(tagedit::HeaderEditor::Kind::Number, *list);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Label Base already exists in parent list !"});
    EXPECT_EQ(number->GetLabel(), "N\xc9");
    EXPECT_EQ(number->GetParent(), list);
    EXPECT_EQ(tagedit::ItemText(*number, false), "N\xc9 (Short)");
    EXPECT_EQ(tagedit::ItemImage(*number, false), 2);
    EXPECT_FALSE(number->GetChangeMark());
    EXPECT_TRUE(doc.IsModified());

    // Cancelled dialogs change nothing.
    dialogs.labels.clear();
    EXPECT_EQ(editor.Insert(tagedit::HeaderEditor::Kind::Boolean, root), nullptr);
    EXPECT_EQ(root.GetChildren().size(), 1u);

    // The target of a command on a value is the value's list; on nothing, the root.
    EXPECT_EQ(&editor.TargetList(number), list);
    EXPECT_EQ(&editor.TargetList(list), list);
    EXPECT_EQ(&editor.TargetList(nullptr), &root);
}

TEST_F(HeaderEditorTest, EditsInFolderModeKeepTheOldValue)
{
    dialogs.labels = {u"s"};
    CHeaderElement* text = editor.Insert(tagedit::HeaderEditor::Kind::String, doc.GetRoot());
    doc.SetFolderMode(true);
    dialogs.text = u"wide";
    dialogs.unicode = true;
    other.hints.clear();
    ASSERT_TRUE(editor.Edit(*text));
    EXPECT_EQ(text->GetValue().GetType(), XHDR_UNICODE);
    EXPECT_EQ(text->GetSavedValue().Narrow(), "text");
    EXPECT_TRUE(text->GetChangeMark());
    EXPECT_EQ(other.hints, std::vector<int>{4});

    dialogs.labels = {u"new"};
    CHeaderElement* added = editor.Insert(tagedit::HeaderEditor::Kind::Boolean, doc.GetRoot());
    EXPECT_TRUE(added->GetChangeMark());
    EXPECT_TRUE(CTageditDoc::IsFolderInsert(*added));

    // Cancelling the insertion asks first; No keeps it.
    messages.answer = IDNO;
    EXPECT_FALSE(editor.CancelField(*added));
    EXPECT_EQ(messages.texts.back(), "This field will be deleted.  Is this OK ?");
    EXPECT_NE(doc.GetRoot().FindChild("NEW"), nullptr);

    // Leaving folder mode with changes: No reverts every one of them.
    messages.texts.clear();
    EXPECT_TRUE(editor.ToggleFolderMode());
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Changes to all samples in folder have not been applied.\n"
                                       "Do you  want to save changes to all samples in folder ?"});
    EXPECT_FALSE(doc.IsFolderMode());
    EXPECT_EQ(doc.GetRoot().FindChild("NEW"), nullptr);
    EXPECT_EQ(text->GetValue().Narrow(), "text");
    EXPECT_FALSE(text->GetChangeMark());
}

TEST_F(HeaderEditorTest, CancelAfterSeveralFolderEditsGoesBackToTheValueBeforeThem)
{
    dialogs.labels = {u"s"};
    CHeaderElement* text = editor.Insert(tagedit::HeaderEditor::Kind::String, doc.GetRoot());
    doc.SetFolderMode(true);
    for (const char16_t* typed : {u"first", u"second"}) {
        dialogs.text = typed;
        ASSERT_TRUE(editor.Edit(*text));
    }
    EXPECT_EQ(text->GetSavedValue().Narrow(), "text");

    // An element inserted in folder mode and then edited is still removed by a cancel.
    dialogs.labels = {u"new"};
    CHeaderElement* added = editor.Insert(tagedit::HeaderEditor::Kind::String, doc.GetRoot());
    ASSERT_TRUE(editor.Edit(*added));
    EXPECT_TRUE(CTageditDoc::IsFolderInsert(*added));

    messages.answer = IDYES;
    EXPECT_TRUE(editor.CancelField(*added));
    EXPECT_EQ(doc.GetRoot().FindChild("NEW"), nullptr);
    EXPECT_TRUE(editor.CancelField(*text));
    EXPECT_EQ(text->GetValue().Narrow(), "text");
    EXPECT_FALSE(text->GetChangeMark());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(HeaderEditorTest, PasteRenamesOnConflictAndDeleteAsks)
{
    dialogs.labels = {u"list", u"v"};
    CHeaderElement* list = editor.Insert(tagedit::HeaderEditor::Kind::List, doc.GetRoot());
    CHeaderElement* value = editor.Insert(tagedit::HeaderEditor::Kind::Number, *list);
    doc.CopyElement(*list);
    doc.SetFolderMode(true);

    // Pasting the list onto its own value goes into the value's list, where "LIST" is free.
    CHeaderElement* inner = editor.Paste(editor.TargetList(value));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), list);
    EXPECT_NE(inner->FindChild("V"), nullptr);
    EXPECT_FALSE(inner->GetChangeMark()); // a paste is not marked, also in folder mode

    // Into the root it conflicts: No creates nothing; Yes renames (cancelling asks again).
    messages.answer = IDNO;
    EXPECT_EQ(editor.Paste(doc.GetRoot()), nullptr);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"LIST is already in parent list.  Rename ?"});
    messages.answer = IDYES;
    dialogs.labels = {u"copy"};
    CHeaderElement* renamed = editor.Paste(doc.GetRoot());
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetLabel(), "COPY");
    EXPECT_EQ(renamed->GetParent(), nullptr);
    EXPECT_EQ(dialogs.titles.back(), "Enter new label for 'LIST'");

    messages.texts.clear();
    messages.answer = IDNO;
    EXPECT_FALSE(editor.Delete(*list));
    messages.answer = IDYES;
    other.hints.clear();
    EXPECT_TRUE(editor.Delete(*list));
    EXPECT_EQ(messages.texts.back(), "Really delete entry 'LIST' ?");
    EXPECT_EQ(doc.GetRoot().FindChild("list"), nullptr);
    EXPECT_EQ(other.hints, std::vector<int>{kHintRemoving});
}

} // namespace
