// TageditViewTest.cpp -- the header tree in a window: its items for an opened file, items that
// follow inserts and deletions made through the document's hints, and the standard header item.
#include "ScriptedDialogs.h"

#include <tagedit/RightView.h>
#include <tagedit/TageditView.h>

#include <os/ByteOrder.h>
#include <sampleio/SampleFileFormat.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// Drives the header tree and the value list in a real window over a sample file written to disk. A
// command given to either view changes the document, and the tests then read the items and rows
// back to see that both views followed. Input comes from scripts that must be filled before the
// command runs: `dialogs` for typed labels, numbers and text, `answers` for message boxes. pump()
// lets pending window events run, so it stands between an action and the checks on its result.
class TageditViewWindow : public ui::testing::GuiTest { };

// Keeps the frame requests as words in call order, so a test can search them or look at the
// latest.
struct FrameHooks : TageditFrameHooks {
    std::vector<std::string> calls;
    void ShowStandardHeader(bool show) override { calls.push_back(show ? "show" : "close"); }
    void SetFolderPane(bool on) override { calls.push_back(on ? "folder" : "normal"); }
};

// Each put moves `end` on, and `end` rests on the last byte in use, not one past it; without the +
// 1 the header would lose its final byte.
std::vector<std::uint8_t> headerWith(const std::vector<std::pair<const char*, const char*>>& texts)
{
    std::vector<std::uint8_t> b(1024);
    std::uint8_t* end = b.data();
    EXPECT_TRUE(xhdr_init(b.data(), b.data() + b.size()));
    for (const auto& [path, text] : texts)
        EXPECT_EQ(xhdr_put_string(path, text, b.data(), b.data() + b.size(), end), xhdr_put_result::ok);
    b.resize(static_cast<std::size_t>(end - b.data()) + 1);
    return b;
}

// Lists direct children only, in the order the tree shows them, each followed by "; ", so one
// string comparison checks texts, order and count.
std::string childTexts(wxTreeCtrl* tree, wxTreeItemId item)
{
    std::string out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
        out += tree->GetItemText(c).ToStdString() + "; ";
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test, which then stops at its own check
// on OnOpenDocument. The 40 bytes make two scan lines of 20 bytes.
void makeSample(const std::filesystem::path& file)
{
    ZQCapFileInfo h;
    h.version = 3.1f;
    CErrorCode code;
    ASSERT_TRUE(WriteSampleFile(
        file, h, std::vector<std::uint8_t>(40, 7),
        headerWith({{"CHEMISTRY.CHANNEL1.BASE", "A"}, {"CHEMISTRY.CHANNEL2.BASE", "C"}, {"Operator", "lab"}}),
        code));
}

// Joins path and value as "path=value; " per row; a list has no value, so its row reads
// "CHEMISTRY=; ".
std::string rows(wxListCtrl* list)
{
    std::string out;
    for (long r = 0; r < list->GetItemCount(); ++r)
        out += list->GetItemText(r, 0).ToStdString() + "=" + list->GetItemText(r, 1).ToStdString() + "; ";
    return out;
}

// GetItem fills in only what the mask asks for, so the image must be requested. The tests expect 1
// on a row with a pending edit and 0 after it is cancelled.
int rowImage(wxListCtrl* list, long row)
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    return item.GetImage();
}

TEST_F(TageditViewWindow, TreeFollowsTheDocument)
{
    testkit::TempRoot root;
    const auto file = root / "A01.esd";
    makeSample(file);

    CTageditDoc doc;
    tagedit_test::ScriptedDialogs dialogs;
    FrameHooks hooks;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tagedit", wxDefaultPosition, wxSize(320, 360));
    auto* view = new CTageditView(frame, doc, dialogs, &hooks);
    frame->Show();
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    pump();

    // The two headers are not siblings: the root's one child is the standard header, and the
    // extended header hangs below it with the top-level fields.
    EXPECT_EQ(childTexts(view, view->GetRootItem()), "Standard Header; ");
    const wxTreeItemId rootItem = view->ItemOf(&doc.GetRoot());
    ASSERT_TRUE(rootItem.IsOk());
    EXPECT_EQ(view->GetItemText(rootItem), "Extended Header");
    EXPECT_EQ(view->GetItemParent(rootItem), view->StandardHeaderItem());
    EXPECT_EQ(childTexts(view, rootItem), "CHEMISTRY (List); Operator (ASCII); ");
    CHeaderElement* chemistry = doc.GetRoot().FindChild("CHEMISTRY");
    view->Expand(view->ItemOf(chemistry));
    view->ExpandAll();
    pump();

    // A list view's insert hint: a string typed "base3" lands under the list, upper-cased.
    dialogs.labels = {u"base3"};
    doc.UpdateHint(11, chemistry, nullptr);
    pump();
    EXPECT_EQ(childTexts(view, view->ItemOf(chemistry)), "BASE3 (ASCII); CHANNEL1 (List); CHANNEL2 (List); ");

    // Double-click on the standard header item of a file shows the standard header window.
    view->SelectItem(view->StandardHeaderItem());
    hooks.calls.clear();
    wxRect rect;
    // The `true` asks for the label's rectangle alone, so the clicks land on the text rather than
    // the expand button. The call fails for an item that is not visible, hence the ASSERT.
    ASSERT_TRUE(view->GetBoundingRect(view->StandardHeaderItem(), rect, true));
    click(view, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    click(view, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    pump();
    EXPECT_NE(std::find(hooks.calls.begin(), hooks.calls.end(), "show"), hooks.calls.end());

    expectLegible(frame);
    capture(view);

    // Deleting a list drops its item with every item below it.
    answers.push_back(IDYES);
    view->SelectItem(view->ItemOf(chemistry));
    // The IDYES is queued first because the confirmation is asked while the command runs.
    view->DoCommand(CTageditView::kDelete);
    pump();
    EXPECT_EQ(childTexts(view, rootItem), "Operator (ASCII); ");
    // From here `chemistry` serves just as a lookup key; its element has been deleted, so it must
    // not be read through.
    EXPECT_FALSE(view->ItemOf(chemistry).IsOk());

    // A new document: double-clicking its standard header item does nothing.
    doc.DeleteContents();
    doc.OnNewDocument();
    doc.SetPathName("");
    hooks.calls.clear();
    view->SelectItem(view->StandardHeaderItem());
    EXPECT_FALSE(view->IsCommandEnabled(CTageditView::kViewStandardHeader));
    ASSERT_TRUE(view->GetBoundingRect(view->StandardHeaderItem(), rect, true));
    click(view, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    click(view, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    pump();
    EXPECT_EQ(std::find(hooks.calls.begin(), hooks.calls.end(), "show"), hooks.calls.end());
    // Destroy() on a frame defers the deletion to the event loop. The pump lets it happen while
    // `doc`, `dialogs` and `hooks`, which the view was given, still exist.
    frame->Destroy();
    pump();
}

TEST_F(TageditViewWindow, ValueListMirrorsTheTreeAndForwardsItsCommands)
{
    testkit::TempRoot root;
    const auto file = root / "A01.esd";
    makeSample(file);
    CTageditDoc doc;
    tagedit_test::ScriptedDialogs dialogs;
    FrameHooks hooks;
    // Wide enough that half the list (each column's share) holds the longest dotted path.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tagedit", wxDefaultPosition, wxSize(960, 360));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* tree = new CTageditView(frame, doc, dialogs, &hooks);
    auto* list = new CRightView(frame, doc, dialogs, &hooks);
    // Shares of 1 and 2 in a width of 960 leave the list about 640, thus some 320 for each column.
    sizer->Add(tree, 1, wxEXPAND);
    sizer->Add(list, 2, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    pump();
    // A list comes before its contents, and each row carries the full dotted path, unlike the
    // tree's short names.
    EXPECT_EQ(rows(list), "CHEMISTRY=; CHEMISTRY.CHANNEL1=; CHEMISTRY.CHANNEL1.BASE=A; CHEMISTRY.CHANNEL2=; "
                          "CHEMISTRY.CHANNEL2.BASE=C; Operator=lab; ");

    // Insert Number on a list row goes to the tree, which asks and adds; the row follows.
    CHeaderElement* channel1 = doc.GetRoot().FindChild("CHEMISTRY")->FindChild("CHANNEL1");
    list->SetItemState(list->RowOf(channel1), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pump();
    EXPECT_EQ(tree->SelectedElement(), channel1); // a click in the list selects in the tree
    dialogs.labels = {u"gain"};
    dialogs.numbers = u"1,2";
    list->DoCommand(CTageditView::kInsertNumber);
    pump();
    const CHeaderElement* gain = channel1->FindChild("GAIN");
    // Must stop the test on failure, as the row lookups below need the element. The typed "gain"
    // is found as "GAIN".
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(list->GetItemText(list->RowOf(gain), 0), "CHEMISTRY.CHANNEL1.GAIN");
    EXPECT_EQ(list->GetItemText(list->RowOf(gain), 1), "1,2");
    EXPECT_TRUE(tree->ItemOf(gain).IsOk());

    // An edit in folder mode shows the mark until it is cancelled.
    doc.SetFolderMode(true);
    CHeaderElement* base = channel1->FindChild("BASE");
    list->SetItemState(list->RowOf(base), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialogs.text = u"T";
    list->DoCommand(CTageditView::kEdit);
    pump();
    EXPECT_EQ(list->GetItemText(list->RowOf(base), 1), "T");
    EXPECT_EQ(rowImage(list, list->RowOf(base)), 1);
    EXPECT_EQ(hooks.calls.back(), "folder");
    expectLegible(frame);
    capture(frame);
    list->SetItemState(list->RowOf(base), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->DoCommand(CTageditView::kCancelField);
    pump();
    // Cancelling brings back the file's value "A" in place of the pending "T".
    EXPECT_EQ(list->GetItemText(list->RowOf(base), 1), "A");
    EXPECT_EQ(rowImage(list, list->RowOf(base)), 0);

    // Deleting a list drops the rows below it too.
    answers.push_back(IDYES);
    list->SetItemState(list->RowOf(channel1), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->DoCommand(CTageditView::kDelete);
    pump();
    // Seven rows stood here with GAIN added; CHANNEL1, its BASE and its GAIN go, leaving four.
    EXPECT_EQ(rows(list), "CHEMISTRY=; CHEMISTRY.CHANNEL2=; CHEMISTRY.CHANNEL2.BASE=C; Operator=lab; ");
    frame->Destroy();
    pump();
}

} // namespace
