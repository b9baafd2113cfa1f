// HistoryPaneTest.cpp -- the History pane lists the active image's changes, the latest first.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/InspImageHistory.h>

#include <shell/CBlotaraImageDoc.h>
#include <shell/CImageHistory.h>

#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace {

// Answers the image documents' questions about the program around them. The test changes the
// active image by setting doc; a null doc means that no image is active. The save and find
// questions are answered with nothing.
struct ActiveDocument : ImageDocHost {
    CBlotaraImageDoc* doc = nullptr;
    std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest&) override { return std::nullopt; }
    CDocument* FindOpenDocument(const char*, BOOL) override { return nullptr; }
    CBlotaraImageDoc* ActiveImageDocument() override { return doc; }
};

class HistoryPane : public ui::testing::GuiTest { };

// Reads the five cells of one list row as UTF-8, in column order, so that a row can be compared as
// a whole.
std::vector<std::string> row(wxListCtrl& list, long i)
{
    std::vector<std::string> cells;
    for (int c = 0; c < 5; ++c)
        cells.push_back(list.GetItemText(i, c).utf8_string());
    return cells;
}

TEST_F(HistoryPane, ListsTheLatestChangeFirstAndKeepsItWithoutAnImage)
{
    testkit::TempRoot root;
    const std::string image = (root / "blot.gel").string();
    geltest::write(image, geltest::Gel{});
    CImageHistory history;
    // A plus sign separates the fields. This entry gives "/gels/first.gel", "Save As", an empty
    // third field from the double plus, "3/7/1998" and "9:05", one for each column of the pane.
    history.Add("/gels/first.gel+Save As++3/7/1998+9:05");
    history.Add("/gels/second.gel+Copy++4/1/2001+12:30");
    history.Add("/gels/third.gel+Save As++12/31/2026+23:59");
    history.Save(image);

    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(image.c_str()), 1);
    ActiveDocument host;
    // SetHost hands back the host it replaces. It is kept because the new host is a local of this
    // test and must be taken out again before the test ends.
    ImageDocHost* previous = CBlotaraImageDoc::SetHost(&host);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "History", wxDefaultPosition, wxSize(520, 420));
    auto* pane = new InspImageHistory;
    ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 500, 380)));
    frame->Show();
    pane->OnInitialUpdate();
    wxListCtrl* list = pane->List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnCount(), 5);
    EXPECT_EQ(list->GetItemCount(), 0) << "no active image yet: nothing shown";

    host.doc = &doc;
    pane->OnUpdate(nullptr, 0, &doc); // an update with a hint object changes nothing
    EXPECT_EQ(list->GetItemCount(), 0);
    pane->OnUpdate(nullptr, 7, nullptr); // the hint number does not matter
    ASSERT_EQ(list->GetItemCount(), 3);
    // Row 0 is the entry added last and row 2 the one added first, the reverse of the order in the
    // file.
    EXPECT_EQ(row(*list, 0),
              (std::vector<std::string>{"/gels/third.gel", "Save As", "", "12/31/2026", "23:59"}));
    EXPECT_EQ(row(*list, 2),
              (std::vector<std::string>{"/gels/first.gel", "Save As", "", "3/7/1998", "9:05"}));
    auto* name = dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(InspImageHistory::IDC_IMAGE_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue().utf8_string(), image);
    EXPECT_EQ(pane->ShownDocument(), &doc);
    pump();
    expectLegible(frame);
    capture(frame);

    // A frame without an image document (a graph) leaves the list as it was; a hidden pane waits.
    host.doc = nullptr;
    // The update has no hint object, so it would refresh the list if there were an active image;
    // the three rows stay because the host answers null.
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);
    host.doc = &doc;
    // The fourth entry is saved after the document was opened. It can reach the list only if the
    // history is read again on an update.
    history.Add("/gels/fourth.gel+Copy++1/1/2027+0:00");
    history.Save(image);
    pane->Hide();
    // The pane is hidden and the image is active again, so hiding alone explains why the list
    // still has three rows.
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);
    pane->Show();
    // The same update on the shown pane now reads the fourth entry.
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(list->GetItemCount(), 4);

    // Puts the earlier host back while the local one still exists; otherwise the document class
    // would keep a pointer to a dead object.
    CBlotaraImageDoc::SetHost(previous);
    frame->Destroy();
    doc.OnCloseDocument();
}

} // namespace
