// InfoPanesTest.cpp -- the scan, lab and file information panes show the active image's header.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/InspImageInfoPanes.h>

#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Gives the test control over what the panes see as the active image: the test installs one
// through SetHost and then only assigns doc, null for no active image. The file questions get
// empty answers, because the test opens its document by path and never saves.
struct ActiveDocument : ImageDocHost {
    CBlotaraImageDoc* doc = nullptr;
    std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest&) override { return std::nullopt; }
    CDocument* FindOpenDocument(const char*, BOOL) override { return nullptr; }
    CBlotaraImageDoc* ActiveImageDocument() override { return doc; }
};

class InfoPanes : public ui::testing::GuiTest { };

std::string textOf(InspImageInfoPane& pane, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(pane.GetDlgItem(id));
    return edit ? edit->GetValue().utf8_string() : "<none>";
}

TEST_F(InfoPanes, ShowTheActiveImagesHeaderAndKeepItWithoutOne)
{
    testkit::TempRoot root;
    geltest::Gel g;
    g.maxSample = 20;
    g.model = "Scanner X";
    const std::string path = (root / "blot.gel").string();
    geltest::write(path, g);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    ActiveDocument host;
    // SetHost hands back the host it replaces; it is kept because this one is a local and must not
    // stay installed after the test.
    ImageDocHost* previous = CBlotaraImageDoc::SetHost(&host);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Image information", wxDefaultPosition, wxSize(1200, 960));
    auto* scan = new InspImageScan;
    auto* lab = new InspImageLab;
    auto* file = new InspImageFile;
    auto* row = new wxGridSizer(2, 2, 4, 4);
    for (InspImageInfoPane* pane :
         {static_cast<InspImageInfoPane*>(scan), static_cast<InspImageInfoPane*>(lab),
          static_cast<InspImageInfoPane*>(file)}) {
        ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 590, 470)));
        row->Add(pane, 1, wxEXPAND);
        pane->OnInitialUpdate();
        EXPECT_EQ(textOf(*pane, 1000), "") << "no active image: nothing shown";
    }
    frame->SetSizer(row);
    frame->Show();
    frame->Layout();

    host.doc = &doc;
    for (InspImageInfoPane* pane :
         {static_cast<InspImageInfoPane*>(scan), static_cast<InspImageInfoPane*>(lab),
          static_cast<InspImageInfoPane*>(file)}) {
        // The third argument decides: with an object the pane leaves its texts alone, with null it
        // reads the active document again. The active image is already set here, so the empty text
        // shows that the hint was skipped.
        pane->OnUpdate(nullptr, 0, &doc); // a hint object: nothing changes
        EXPECT_EQ(textOf(*pane, 1000), "");
        pane->OnUpdate(nullptr, 0, nullptr);
        EXPECT_EQ(textOf(*pane, 1000), path);
        EXPECT_EQ(pane->ShownDocument(), &doc);
    }
    EXPECT_EQ(textOf(*scan, 1001), "Single Channel");
    EXPECT_EQ(textOf(*scan, 1078), "25");
    EXPECT_EQ(textOf(*scan, 1080), "400");
    EXPECT_EQ(textOf(*scan, 1015), "Scanner X");
    EXPECT_EQ(textOf(*file, 1010), "Black");
    EXPECT_EQ(textOf(*file, 1007), "400.000");
    EXPECT_EQ(textOf(*file, 1004), "16");
    // Checks only that a text control answers to this id; its text may be anything, even empty.
    EXPECT_NE(textOf(*lab, 1014), "<none>") << "the comments box replaced its placeholder";
    pump();
    expectLegible(frame);
    capture(frame);

    // Without an active image document (a graph is active) every text stays.
    host.doc = nullptr;
    // The document is still open here, only no longer reported as active, so the pane must keep
    // its text rather than clear it.
    file->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(textOf(*file, 1007), "400.000");

    CBlotaraImageDoc::SetHost(previous);
    frame->Destroy();
    doc.OnCloseDocument();
}

} // namespace
