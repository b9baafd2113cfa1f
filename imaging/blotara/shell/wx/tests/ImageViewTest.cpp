// ImageViewTest.cpp -- the image frame and view over a real image document: a four-channel data
// set opens in overlay with a title per channel, Copy Image puts the rendered region on the
// clipboard, and importing refuses files that hold no draw objects.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/CBlotaraImageView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CAutoTracerDlg.h>

#include <display/ColorMapper.h>
#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXMgr.h>
#include <imag/DataSet.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>

#include <testkit/TempRoot.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/Splitter.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/weakref.h>
#include <wx/testing.h>

#include <algorithm>
#include <fstream>

namespace {

class ImageView : public ui::testing::GuiTest {
protected:
    std::string at(const char* name) const { return (m_root / name).string(); }

    CBlotaraImageMDI* open(CBlotaraImageDoc& doc)
    {
        main = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
        main->SetClientSize(800, 500);
        main->Show();
        pump();
        auto* frame = dynamic_cast<CBlotaraImageMDI*>(docTemplate.CreateNewFrame(&doc, nullptr, main));
        EXPECT_NE(frame, nullptr);
        if (frame != nullptr)
            docTemplate.InitialUpdateFrame(frame, &doc, TRUE);
        pump();
        return frame;
    }

    testkit::TempRoot m_root;
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(CBlotaraImageMDI),
                                  RUNTIME_CLASS(CBlotaraImageView)};
    CMDIFrameWnd* main = nullptr;
};

TEST_F(ImageView, FourChannelDataSetOpensInOverlayAndNamesEachChannelSideBySide)
{
    const std::string ds = at("x.ds");
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    geltest::Gel g;
    g.width = 48;
    g.height = 32;
    for (int c = 1; c <= 4; ++c) {
        geltest::write(at("x.DIR") + "/SEP" + std::to_string(c) + ".GEL", g);
        setSepChannelName(ds.c_str(), c);
    }
    setSepChannelCount(ds.c_str(), 4);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
    ASSERT_EQ(doc.GetSize(), 4);

    CBlotaraImageMDI* frame = open(doc);
    ASSERT_NE(frame, nullptr);
    CSplitterWnd* splitter = frame->GetSideBySideSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetColumnCount(), 4);
    EXPECT_EQ(frame->m_nArrangement, blotara::kArrangementOverlay);
    EXPECT_EQ(frame->m_nChannelLayout, 3);
    auto* first = dynamic_cast<CBlotaraImageView*>(frame->GetActiveView());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetActiveObjectManager(), doc.MergedManager())
        << "overlaid channels share the merged objects";
    for (BOOL shown : doc.m_bChannelShown)
        EXPECT_TRUE(shown);
    EXPECT_EQ(doc.GetTitle(), "x.ds") << "no channel suffix in overlay";
    EXPECT_EQ(frame->GetTitle(), "x.ds") << "the tab shows the title";

    // The pane of the last channel shown becomes the active one.
    doc.m_bChannelShown[3] = 0;
    frame->ShowSideBySide();
    pump();
    doc.m_bChannelShown[3] = 1;
    EXPECT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    EXPECT_EQ(frame->GetActiveView(), splitter->GetPane(0, 2));
    auto* second = dynamic_cast<CBlotaraImageView*>(splitter->GetPane(0, 1));
    ASSERT_NE(second, nullptr);
    second->UpdateTitle();
    EXPECT_EQ(second->m_nChannelIndex, 1);
    EXPECT_EQ(second->GetActiveObjectManager(), doc.ChannelManager(1))
        << "side by side: the view's channel's";
    EXPECT_EQ(doc.GetTitle(), "x.ds  :Channel2");
    EXPECT_EQ(frame->GetTitle(), "x.ds  :Channel2");
    EXPECT_EQ(doc.m_nCurrentChannel, 1);
    capture(main); // the test's picture: the four panes side by side
    main->Destroy();
    pump();
    doc.OnCloseDocument();
}

TEST_F(ImageView, CopyImageOfTheWholeImageIsTheRenderedImageAndImportRefusesOtherFiles)
{
    geltest::Gel g;
    g.width = 40;
    g.height = 24;
    const std::string path = at("blot.gel");
    geltest::write(path, g);
    ::chmod(path.c_str(), 0444);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    CBlotaraImageMDI* frame = open(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nArrangement, blotara::kArrangementSingle);
    auto* view = dynamic_cast<CBlotaraImageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(doc.GetTitle(), "blot.gel (Read Only)");
    messages.clear(); // what opening a read-only gel told

    // No region: No copies nothing, Yes copies the whole image as the colour mapper renders it.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    answers = {IDNO};
    view->OnEditCopyImage();
    EXPECT_EQ(messages, (std::vector<std::string>{CBlotaraImageView::kNoRegionQuestion}));
    answers = {IDYES};
    view->OnEditCopyImage();
    const std::vector<std::uint32_t> expected = view->RenderRegion(CRect(0, 0, 40, 24));
    ASSERT_EQ(expected.size(), 40u * 24u);
    EXPECT_NE(std::count(expected.begin(), expected.end(), expected[0]), 40 * 24)
        << "a picture, not a flat field";
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->Open());
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    const wxImage copied = data.GetBitmap().ConvertToImage();
    ASSERT_EQ(copied.GetWidth(), 40);
    ASSERT_EQ(copied.GetHeight(), 24);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint32_t p = expected[static_cast<std::size_t>(y) * 40 + x];
            differing += copied.GetRed(x, y) != ((p >> 16) & 0xFF) ||
                         copied.GetGreen(x, y) != ((p >> 8) & 0xFF) || copied.GetBlue(x, y) != (p & 0xFF);
        }
    EXPECT_EQ(differing, 0);

    // Copy Window Bitmap without a region: the canvas's picture of what the view shows, without
    // the margins around an image smaller than the window.
    answers = {IDYES};
    view->OnCopyWindowBitmap();
    blotara::DispXCanvas* canvas = view->GetDisplayFrame()->GetCanvas();
    const wxImage picture = canvas->Picture();
    ASSERT_GT(picture.GetWidth(), 0);
    wxBitmapDataObject window;
    ASSERT_TRUE(wxTheClipboard->Open());
    const bool gotWindow = wxTheClipboard->GetData(window);
    wxTheClipboard->Close();
    ASSERT_TRUE(gotWindow);
    const wxImage shown = window.GetBitmap().ConvertToImage();
    ASSERT_EQ(shown.GetSize(), picture.GetSize());
    EXPECT_EQ(ui::testing::compareImages(shown, picture, 0).differing, 0);

    // A text file is no draw-object file.
    const std::string notes = at("notes.txt");
    std::ofstream(notes) << "text";
    messages.clear();
    wxTEST_DIALOG(view->OnInsertDrawObjects(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(notes)));
    EXPECT_EQ(messages, (std::vector<std::string>{CBlotaraImageView::kImportRefused}));

    // Closing asks the save prompt: Cancel keeps the frame, No closes it with the objects unsaved.
    doc.SetObjectsModified(true);
    messages.clear();
    answers = {IDCANCEL};
    wxWeakRef<CBlotaraImageMDI> kept(frame);
    frame->Close();
    pump();
    ASSERT_TRUE(kept);
    EXPECT_EQ(messages, (std::vector<std::string>{"Save Changes to the Blotara document \"" + path + "\"?"}));
    EXPECT_TRUE(doc.AnyObjectsModified());
    answers = {IDNO};
    frame->Close();
    pump();
    EXPECT_FALSE(kept) << "No closes the frame";
    EXPECT_FALSE(doc.AnyObjectsModified());
    main->Destroy();
    pump();
    doc.OnCloseDocument();
}

TEST_F(ImageView, TheProgramOpensAGelInAnImageFrameOnce)
{
    // Six lanes of four bands each on a faint ramp: a gel a user can see in the picture.
    geltest::Gel g;
    g.width = 360;
    g.height = 240;
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x) {
            const bool band = x % 60 >= 10 && x % 60 < 50 && y % 60 >= 20 && y % 60 < 32;
            g.samples.push_back(band ? 40000 + 300 * (x / 60) : 2000 + 20 * y);
        }
    const std::string path = at("Blot.GEL");
    geltest::write(path, g);
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    ASSERT_NE(app.Splash(), nullptr);
    CDocument* doc = app.OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app.Splash(), nullptr) << "an opened image is not left behind the start-up picture";
    EXPECT_NE(dynamic_cast<CBlotaraImageDoc*>(doc), nullptr);
    EXPECT_TRUE(messages.empty());
    pump();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);
    // The size a user works at: the picture shows the whole tool bars and the gel.
    main->SetSize(0, 0, 1240, 980);
    pump();
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Blot.GEL");
    // The activated view is the program's active image view: the panes and saves find its document.
    auto* view = dynamic_cast<CBlotaraImageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->ActivateViewImage(0);
    EXPECT_EQ(main->ActiveImageView(), view);
    ASSERT_NE(CBlotaraImageDoc::Host(), nullptr);
    EXPECT_EQ(CBlotaraImageDoc::Host()->ActiveImageDocument(), doc);
    EXPECT_FALSE(CBlotaraImageDoc::Host()->ActiveFrameShowsOverlay());
    EXPECT_EQ(CBlotaraImageDoc::Host()->ActiveViewChannel(), 0);
    // The Auto Tracer works on the active image's objects.
    main->ShowAutoTracer();
    ASSERT_NE(CAutoTracerDlg::instance(), nullptr);
    auto* image = dynamic_cast<CBlotaraImageDoc*>(doc);
    ASSERT_NE(image->MergedManager(), nullptr);
    EXPECT_EQ(CAutoTracerDlg::instance()->m_coordinator, image->MergedManager()->getCoordinator());
    EXPECT_EQ(app.OpenDocumentFile(path.c_str()), doc) << "an open file is activated, not opened again";
    EXPECT_EQ(app.OpenDocumentFile(at("notes.txt").c_str()), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to open document."}));

    capture(main);

    // Close All and exit ask about the image's unsaved draw objects: Cancel keeps everything open.
    image->SetObjectsModified(true);
    const std::vector<std::string> asked{"Save Changes to the Blotara document \"" + path + "\"?"};
    wxWeakRef<CBlotaraImageMDI> kept(frame);
    messages.clear();
    answers = {IDCANCEL};
    ui::sendCommand(main, CMainFrame::ID_CLOSE_ALL);
    pump();
    EXPECT_EQ(messages, asked);
    ASSERT_TRUE(kept) << "Cancel keeps the frame";
    EXPECT_TRUE(image->AnyObjectsModified());
    messages.clear();
    answers = {IDCANCEL};
    app.OnAppExit();
    pump();
    EXPECT_EQ(messages, asked);
    ASSERT_TRUE(kept) << "Cancel keeps the program running";
    EXPECT_FALSE(app.IsClosing());
    // No closes the frame, asked once.
    messages.clear();
    answers = {IDNO};
    ui::sendCommand(main, CMainFrame::ID_CLOSE_ALL);
    pump();
    EXPECT_EQ(messages, asked);
    EXPECT_FALSE(kept);
    main->Close(true);
    pump();
}

} // namespace
