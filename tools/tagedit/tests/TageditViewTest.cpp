// TageditViewTest.cpp -- the header tree in a window: its items for an opened file, items that
// follow inserts and deletions made through the document's hints, and the standard header item.
#include "ScriptedDialogs.h"

#include <tagedit/TageditView.h>

#include <os/ByteOrder.h>
#include <sampleio/SampleFileFormat.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <wx/frame.h>

namespace {

class TageditViewWindow : public ui::testing::GuiTest { };

struct FrameHooks : TageditFrameHooks {
    std::vector<std::string> calls;
    void ShowStandardHeader(bool show) override { calls.push_back(show ? "show" : "close"); }
    void SetFolderPane(bool on) override { calls.push_back(on ? "folder" : "normal"); }
};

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

std::string childTexts(wxTreeCtrl* tree, wxTreeItemId item)
{
    std::string out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
        out += tree->GetItemText(c).ToStdString() + "; ";
    return out;
}

TEST_F(TageditViewWindow, TreeFollowsTheDocument)
{
    testkit::TempRoot root;
    ZQCapFileInfo h;
    h.version = 3.1f;
    const auto file = root / "A01.esd";
    std::string error;
    CErrorCode code;
    ASSERT_TRUE(WriteSampleFile(
        file, h, std::vector<std::uint8_t>(40, 7),
        headerWith({{"CHEMISTRY.CHANNEL1.BASE", "A"}, {"CHEMISTRY.CHANNEL2.BASE", "C"}, {"Operator", "lab"}}),
        code));

    CTageditDoc doc;
    tagedit_test::ScriptedDialogs dialogs;
    FrameHooks hooks;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tagedit", wxDefaultPosition, wxSize(320, 360));
    auto* view = new CTageditView(frame, doc, dialogs, &hooks);
    frame->Show();
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    pump();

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
    view->DoCommand(CTageditView::kDelete);
    pump();
    EXPECT_EQ(childTexts(view, rootItem), "Operator (ASCII); ");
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
    frame->Destroy();
    pump();
}

} // namespace
