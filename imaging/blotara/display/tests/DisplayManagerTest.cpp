// DisplayManagerTest.cpp -- the frame of a displayed document with its overlay and side-by-side
// layouts, the container views that keep every display of a document in step, and their status
// and print output.
#include <display/CanvasRender.h>
#include <display/ColorMapper.h>
#include <display/ContainerText.h>
#include <display/DispXCanvas.h>
#include <display/DispXContainer.h>
#include <display/DispXFrame.h>
#include <display/DispXMap.h>
#include <display/DispXMgr.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>
#include <display/SharedPrinterSetup.h>

#include "PrintedPage.h"
#include "TestDoc.h"

#include <core/Notifier.h>

#include <ui/DC.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Print.h>
#include <ui/Splitter.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace blotara {
namespace {
using fixtures::longestInkedRun;
using fixtures::TestDoc;

// A view of the document that only listens: what the containers relay.
class Listener : public ui::DocumentView {
public:
    // Keeps the hint and the object's address at the same index of the two lists and ignores the
    // sender. The address is borrowed, so a test may compare it but should not follow it once the
    // event is gone.
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject* object) override
    {
        hints.push_back(static_cast<int>(hint));
        objects.push_back(object);
    }
    std::vector<int> hints;
    std::vector<CObject*> objects;
};

// A container whose image view has a selected region.
class RegionContainer : public DispXContainer {
    DECLARE_DYNCREATE(RegionContainer)
public:
    // Static because the frame creates the container through its runtime class, so a test has no
    // instance to configure beforehand. The value outlives a test; the one that uses it sets the
    // region before opening the frame and ends with an empty one.
    static CRect s_region;
    void GetSelectedRegion(CRect& region) const override { region = s_region; }
};
CRect RegionContainer::s_region;
IMPLEMENT_DYNCREATE(RegionContainer, DispXContainer)

// Draw objects that note the page mapping they are drawn in: where two image points land.
class MappingProbe : public Notifier {
public:
    // Sends two logical points 100 units apart through the DC's current mapping. The first result
    // shows where the origin has moved, and the difference in x is the length of 100 image pixels
    // on the page, so a scale of 1 gives 100.
    void draw(CDC* dc) override
    {
        CPoint points[2] = {CPoint(10, 20), CPoint(110, 20)};
        dc->LPtoDP(points, 2);
        origin = points[0];
        hundred = points[1].x - points[0].x;
        ++draws;
    }
    CPoint origin;
    int hundred = 0;
    int draws = 0;
};

// The bands a print of `doc` makes, from the canvas source the display would use.
struct Band {
    CRect dest;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
// Builds the canvas source by hand, without any window, and collects what PrintCanvasStrips hands
// to its callback, in order. The channel is an index, or -1 for the overlay of the channels.
std::vector<Band> printBands(TestDoc& doc, int kind, int channel, const CRect& clip, double scale)
{
    // These are borrowed pointers: the document keeps owning its images and has to outlive the
    // call.
    std::vector<DiscardImage*> caches;
    for (auto& d : *doc.pGetDiscImage())
        caches.push_back(d.get());
    CanvasSource source;
    source.displayImages = caches;
    source.mapper = dynamic_cast<ZQColorMapper*>(doc.pGetColorMapper());
    source.shown = &doc;
    source.displayKind = kind;
    source.channel = channel;
    source.imageWidth = doc.GetAt(0)->getWidth();
    source.imageHeight = doc.GetAt(0)->getHeight();
    std::vector<Band> bands;
    PrintCanvasStrips(source, clip, scale,
                      [&](const CRect& dest, int w, int h, std::span<const std::uint32_t> pixels) {
                          // A span owns nothing, so the pixels are copied into the band and stay
                          // readable after the callback has returned.
                          bands.push_back({dest, w, h, {pixels.begin(), pixels.end()}});
                      });
    return bands;
}

class DisplayManager : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The screen record is shared state, so each test starts from a default one and does not
        // depend on what ran before it.
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
    }
    // The documents outlive the windows the fixture closes after each test.
    void TearDown() override
    {
        GuiTest::TearDown();
        docs.clear();
    }
    // The documents sit behind unique_ptr, so the returned reference stays valid when a later call
    // makes the vector grow. The number in the title is the size after the insertion, so the first
    // document is gel1.gel.
    TestDoc& makeDoc(int w, int h, int channels, std::uint32_t pixelsPerInch)
    {
        docs.push_back(std::make_unique<TestDoc>(w, h, channels, pixelsPerInch));
        // A document opened from a file carries its name; its tab shows it.
        docs.back()->SetTitle(("gel" + std::to_string(docs.size()) + ".gel").c_str());
        return *docs.back();
    }

    // The document's frame as the document template makes and activates it: a tab of the main
    // window whose client area is about w x h.
    DispXMgr* open(TestDoc& doc, int w = 640, int h = 320)
    {
        main = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
        // The tabs take their height from the client area, so it is added here to leave the
        // document about h pixels.
        main->SetClientSize(w, h + kTabStrip);
        main->Show();
        pump();
        mgr = dynamic_cast<DispXMgr*>(docTemplate.CreateNewFrame(&doc, nullptr, main));
        EXPECT_NE(mgr, nullptr);
        // A fatal ASSERT cannot be used in a function that returns a value, hence the EXPECT
        // followed by this plain check. Without it the next call would be given a null frame.
        if (mgr == nullptr)
            return nullptr;
        docTemplate.InitialUpdateFrame(mgr, &doc, TRUE);
        pump();
        return mgr;
    }

    DispXContainer* overlay() const { return dynamic_cast<DispXContainer*>(mgr->GetOverlayView()); }
    // Needs a document with several channels: with one channel the manager has no splitter and
    // GetSideBySideSplitter returns null.
    DispXContainer* pane(int i) const
    {
        return dynamic_cast<DispXContainer*>(mgr->GetSideBySideSplitter()->GetPane(0, i));
    }
    // The container must have a display. One created without a document returns null from
    // GetDisplayFrame, and this call would dereference it.
    static DispXCanvas* canvasOf(DispXContainer* c) { return c->GetDisplayFrame()->GetCanvas(); }

    static constexpr int kTabStrip = 30;
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(DispXMgr), RUNTIME_CLASS(DispXContainer)};
    // Raw pointers, because the windows belong to the window system and the fixture closes them
    // after the test. Both are null until open() has run.
    CMDIFrameWnd* main = nullptr;
    DispXMgr* mgr = nullptr;
    std::vector<std::unique_ptr<TestDoc>> docs;
};

TEST_F(DisplayManager, SeveralChannelsGetOnePaneEachAndSwitchLayouts)
{
    TestDoc& doc = makeDoc(96, 64, 3, 96);
    open(doc);
    CSplitterWnd* splitter = mgr->GetSideBySideSplitter();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->GetColumnCount(), 3);
    // Both layouts wait, hidden, for the caller's choice.
    EXPECT_FALSE(splitter->IsShown());
    EXPECT_FALSE(mgr->GetOverlayView()->IsShown());
    EXPECT_EQ(mgr->GetSingleView(), mgr->GetOverlayView());
    EXPECT_EQ(mgr->GetActiveView(), mgr->GetOverlayView());
    // Channel -1 stands for the overlay of the channels, while the panes below carry the index of
    // their own channel.
    EXPECT_EQ(canvasOf(overlay())->GetChannel(), -1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(pane(i), nullptr);
        ASSERT_NE(pane(i)->GetDisplayFrame(), nullptr);
        EXPECT_EQ(canvasOf(pane(i))->GetChannel(), i);
        EXPECT_EQ(canvasOf(pane(i))->GetImage(), doc.GetAt(i));
    }

    mgr->ShowSideBySide();
    pump();
    EXPECT_TRUE(splitter->IsShown());
    EXPECT_FALSE(mgr->GetOverlayView()->IsShown());
    EXPECT_EQ(mgr->GetActiveView(), pane(0));
    EXPECT_EQ(canvasOf(overlay())->GetDisplayMode(), 0);
    // The display modes expected in the panes from left to right; the last pane differs from the
    // two before it.
    const int words[] = {7, 7, 0};
    // A client area 640 pixels wide gives three panes about 213 pixels each. The bound of 150
    // leaves room for sashes and borders but fails if one pane takes the row.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(canvasOf(pane(i))->GetDisplayMode(), words[i]) << i;
        EXPECT_EQ(canvasOf(pane(i))->GetChannelNumber(), i + 1) << i;
        // The panes share the row.
        EXPECT_GT(pane(i)->GetSize().x, 150) << i;
        EXPECT_EQ(pane(i)->GetSize().y, mgr->GetClientSize().y) << i;
    }
    const DisplayLayoutState side = mgr->GetLayoutState();
    EXPECT_TRUE(side.splitterVisible);
    EXPECT_FALSE(side.singleViewActiveAndVisible);
    expectLegible(mgr);
    capture(main);

    // The overlay view's canvas switches the manager through its layout commands.
    EXPECT_TRUE(canvasOf(overlay())->HandleCommand(277));
    // The switch is checked after the pending events have run, since sizes and visibility settle
    // with them.
    pump();
    EXPECT_TRUE(mgr->GetOverlayView()->IsShown());
    EXPECT_FALSE(splitter->IsShown());
    EXPECT_EQ(canvasOf(overlay())->GetDisplayMode(), 1);
    const DisplayLayoutState over = mgr->GetLayoutState();
    EXPECT_TRUE(over.singleViewActiveAndVisible);
    EXPECT_FALSE(over.splitterVisible);
    // The overlay view covers the whole client area, at every size.
    for (const wxSize frameSize : {wxSize(640, 350), wxSize(500, 440)}) {
        main->SetClientSize(frameSize);
        pump();
        const wxSize size = mgr->GetClientSize();
        // Guards the comparisons below: a collapsed client area would be covered by nearly any
        // view. For the 350 pixel frame it must be higher than 175.
        EXPECT_GT(size.y, frameSize.y / 2);
        const wxRect r = mgr->GetOverlayView()->GetRect();
        // The view may start at a negative position, with its border outside the client area, so
        // the edges are compared as bounds. GetRight and GetBottom name the last pixel inside,
        // hence the + 1 below.
        EXPECT_LE(r.x, 0);
        EXPECT_LE(r.y, 0);
        EXPECT_GE(r.GetRight() + 1, size.x);
        EXPECT_GE(r.GetBottom() + 1, size.y);
    }
    EXPECT_TRUE(canvasOf(overlay())->HandleCommand(278));
    pump();
    EXPECT_TRUE(splitter->IsShown());
}

TEST_F(DisplayManager, OneChannelGetsNoSplitter)
{
    TestDoc& doc = makeDoc(96, 64, 1, 96);
    open(doc);
    // With no splitter the pane() helper cannot be used in this test; everything goes through the
    // overlay view.
    EXPECT_EQ(mgr->GetSideBySideSplitter(), nullptr);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(overlay()->IsShown());
    ASSERT_NE(overlay()->GetDisplayFrame(), nullptr);
    // Without a second layout the switches change nothing.
    mgr->ShowSideBySide();
    mgr->ShowOverlay();
    pump();
    EXPECT_TRUE(overlay()->IsShown());
    EXPECT_EQ(overlay()->GetSize(), mgr->GetClientSize());
    expectLegible(mgr);
}

TEST_F(DisplayManager, ZoomAndScrollInOneViewReachEveryOther)
{
    TestDoc& doc = makeDoc(400, 300, 2, 96);
    open(doc, 400, 200);
    mgr->ShowSideBySide();
    pump();
    DispXView* source = pane(0)->GetDisplayFrame()->GetView();
    // The push comes before the zoom, so that the state saved is the one from before it and
    // PopZoomArea has something to return to.
    source->PushZoomArea();
    source->SetZoomAt(100, 80, 2, 1);
    pump();
    // The overlay is hidden while the panes show, yet it must follow too, or it would appear with
    // a stale zoom at the next switch.
    for (DispXContainer* c : {overlay(), pane(1)}) {
        DispXView* v = c->GetDisplayFrame()->GetView();
        EXPECT_TRUE(v->HasPushedStates());
        EXPECT_EQ(v->GetZoomNumerator(), 2);
        EXPECT_EQ(v->GetZoomDenominator(), 1);
    }
    source->PopZoomArea();
    pump();
    // After the pop the others are compared with the source and not with fixed numbers: what
    // matters is that they agree on whatever zoom was restored.
    for (DispXContainer* c : {overlay(), pane(1)}) {
        DispXView* v = c->GetDisplayFrame()->GetView();
        EXPECT_FALSE(v->HasPushedStates());
        EXPECT_EQ(v->GetZoomNumerator(), source->GetZoomNumerator());
        EXPECT_EQ(v->GetZoomDenominator(), source->GetZoomDenominator());
    }
    // At 4/1 the 400 x 300 image is 1600 x 1200 pixels, far larger than a pane, so there is room
    // to scroll in both directions.
    source->SetZoomAt(0, 0, 4, 1);
    source->ScrollToImagePos(150, 120);
    pump();
    const CRect want = source->GetVisibleImageRect();
    EXPECT_EQ(pane(1)->GetDisplayFrame()->GetView()->GetVisibleImageRect().TopLeft(), want.TopLeft());
}

TEST_F(DisplayManager, HintsReachTheOtherViewsButNever251)
{
    TestDoc& doc = makeDoc(96, 64, 2, 96);
    open(doc);
    Listener listener;
    // The listener lives on the stack while the document lives until TearDown, so it has to be
    // removed at the end of the test. Otherwise the document would keep a dangling view.
    doc.AddView(&listener);
    DispXView* other = pane(0)->GetDisplayFrame()->GetView();
    // The map window may not exist yet, so the missing and the hidden map count as the same state.
    const bool mapShown = other->GetMapWindow() && other->GetMapWindow()->IsShown();
    overlay()->NotifyDocument(251);
    pump();
    EXPECT_TRUE(listener.hints.empty());
    EXPECT_EQ(other->GetMapWindow() && other->GetMapWindow()->IsShown(), mapShown);
    // A mode other than selection is set first; if the display were already in mode 1, the check
    // after the relayed command would prove nothing.
    other->SetMouseMode(2);
    overlay()->NotifyDocument(110);
    ASSERT_FALSE(listener.hints.empty());
    EXPECT_EQ(listener.hints[0], 110);
    // The other display ran the command: selection mode.
    EXPECT_EQ(other->GetMouseMode(), 1);
    EXPECT_EQ(listener.objects[0], nullptr);
    // Both lists are emptied together, because they are read by the same index.
    listener.hints.clear();
    listener.objects.clear();
    EventZoomStack event;
    // The event is on the stack and no events are pumped before the check, so the relay has to
    // happen within this call. The listener gets the very same object, not a copy.
    overlay()->GetDisplayFrame()->SendEvent(&event);
    ASSERT_EQ(listener.objects.size(), 1U);
    EXPECT_EQ(listener.objects[0], &event);
    doc.RemoveView(&listener);
}

// Cancels every print dialog without showing it, counting them.
class PrintDialogsCancelled : public wxModalDialogHook {
public:
    // The hook works for as long as this object lives. It has to be unregistered in the
    // destructor, or the next modal dialog would call into a destroyed object.
    PrintDialogsCancelled() { Register(); }
    ~PrintDialogsCancelled() override { Unregister(); }
    int shown = 0;

protected:
    // Returning wxID_NONE lets a dialog run as usual. Any other value becomes the result of
    // ShowModal without the dialog being shown, so a print dialog looks cancelled to its caller
    // while it is counted.
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxPrintDialogBase*>(dialog) == nullptr)
            return wxID_NONE;
        ++shown;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

TEST_F(DisplayManager, TheCanvasPrintCommandPrintsItsOwnViewOnly)
{
    TestDoc& doc = makeDoc(96, 64, 2, 96);
    open(doc);
    Listener listener;
    doc.AddView(&listener);
    PrintDialogsCancelled dialogs;
    // The command counts as handled even though the dialog was cancelled: the result says whose
    // command it is, not whether a page was printed.
    EXPECT_TRUE(canvasOf(overlay())->HandleCommand(252));
    EXPECT_EQ(dialogs.shown, 1) << "the container's File Print, once";
    EXPECT_TRUE(listener.hints.empty()) << "the other views are not asked to print";
    doc.RemoveView(&listener);
}

TEST_F(DisplayManager, StatusReportsWriteTheMainStatusBar)
{
    // This local name hides the fixture's member of the same name, which open() sets to another
    // window. The status bar therefore belongs to this frame and not to the window that holds the
    // display.
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxStatusBar* bar = main->CreateStatusBar(2);
    main->Show();
    DispXMgr::SetMainStatusBar(bar);
    TestDoc& doc = makeDoc(96, 64, 1, 96);
    open(doc);
    DispXFrame* frame = overlay()->GetDisplayFrame();
    // Message 0 puts the idle text in the first pane and the report in the second. With a button
    // down the report moves to the first pane and the mode's name takes the second.
    frame->ReportStatus(0, 0, 0, 0, 1, "Selection mode");
    EXPECT_EQ(bar->GetStatusText(0), kIdleText);
    EXPECT_EQ(bar->GetStatusText(1), "Selection mode");
    frame->ReportStatus(0, 5, 6, kMessageButtonDown, 1, "(5, 6)");
    EXPECT_EQ(bar->GetStatusText(0), "(5, 6)");
    EXPECT_EQ(bar->GetStatusText(1), "Mode: Selection");
    // The manager keeps the bar in static state, which outlives the test, so it is cleared before
    // the fixture closes the window that owns the bar.
    DispXMgr::SetMainStatusBar(nullptr);
}

TEST_F(DisplayManager, PrintedPageHasTheDrawnHeaderAndAFooterOnRequest)
{
    // The program draws the header; the page moves below it and, unless plain print, carries the
    // footer. Without a drawer a page has neither.
    TestDoc& doc = makeDoc(96, 64, 1, 96);
    doc.SetPathName("/data/gel1.gel");
    open(doc);
    DispXContainer* c = overlay();
    std::vector<std::string> captions;
    // The setter returns the previous drawer, which is put back at the end. The new one captures
    // locals by reference and so must not stay installed after the test returns.
    const PrintHeaderDrawer saved =
        DispXContainer::SetPrintHeaderDrawer([&](CDC& dc, Img* image, const std::string& caption) {
            EXPECT_EQ(image, canvasOf(c)->GetImage());
            captions.push_back(caption);
            dc.TextOut(0, 0, "header");
            // The 400 is where the page's drawing area begins after the header: the calls below
            // expect to find it as the top of m_rectDraw.
            return PrintedHeader{4, 400};
        });
    const auto print = [&](int plain) {
        c->m_plainPrint = plain;
        // A Letter page at 300 dots per inch: 2550 / 300 is 8.5 inches and 3300 / 300 is 11. Every
        // call gets a fresh DC, so text recorded for one page cannot satisfy the check of the
        // next.
        CRecordingDC dc(300, CSize(2550, 3300));
        dc.SetPrinting(true);
        CPrintInfo pi;
        pi.m_rectDraw = CRect(0, 0, 2550, 3300);
        EXPECT_TRUE(c->OnPreparePrinting(&pi));
        c->OnPrint(&dc, &pi);
        const auto& r = dc.records();
        const auto has = [&](const char* text) {
            return std::any_of(r.begin(), r.end(),
                               [&](const std::string& s) { return s.find(text) != std::string::npos; });
        };
        // The top is read after OnPrint because the header has moved it by then; the rectangle
        // starts at 0.
        return std::tuple{pi.m_rectDraw.top, has("header"), has("-- Page 1 --")};
    };
    EXPECT_EQ(print(1), std::tuple(400, true, false));
    EXPECT_EQ(print(0), std::tuple(400, true, true));
    // Two pages with a drawer installed give exactly two captions, so the header is drawn once a
    // page.
    EXPECT_EQ(captions, std::vector<std::string>(2, c->PrintCaptionText()));

    DispXContainer::SetPrintHeaderDrawer({});
    // The footer is asked for here as well, but with no drawer neither it nor the shift of the
    // page happens.
    EXPECT_EQ(print(0), std::tuple(0, false, false));
    DispXContainer::SetPrintHeaderDrawer(saved);
}

TEST_F(DisplayManager, FooterPagesUseTheSharedPrinterSetUp)
{
    TestDoc& doc = makeDoc(96, 64, 2, 96);
    doc.SetTitle("gel2");
    open(doc, 400, 200);
    // The printer set-up is shared by the whole process, so it is emptied before the test and
    // again after the printing below.
    ResetSharedPrinterSetup();
    EXPECT_FALSE(GetSharedDevMode().has_value());
    wxPrintData a5;
    a5.SetPaperId(wxPAPER_A5);
    const std::string name = "Printer B";
    SetSharedPrinterSetup(&a5, &name);
    ASSERT_TRUE(GetSharedDevNames().has_value());
    EXPECT_EQ(*GetSharedDevNames(), name);
    // The name was not set on the print data itself, so finding it here shows that the separate
    // name argument was written into the stored set-up.
    EXPECT_EQ(GetSharedDevMode()->GetPrinterName(), "Printer B");
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "display_setup";
    std::filesystem::create_directories(folder);
    const std::string ps = (folder / "page.ps").string();
    // Reads the paper size from the PostScript header comment. The rfind at position 0 is a prefix
    // test, and an empty string comes back if the file has no such line.
    const auto paper = [&] {
        std::ifstream in(ps);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("%%DocumentPaperSizes:", 0) == 0)
                return line;
        return std::string();
    };
    DispXContainer* c = overlay();
    c->m_plainPrint = 0;
    ASSERT_TRUE(c->PrintToFile(ps));
    EXPECT_EQ(paper(), "%%DocumentPaperSizes: A5");
    // A plain print does not take the shared set-up, so the A5 paper chosen above must not appear
    // in the same file written again.
    c->m_plainPrint = 1;
    ASSERT_TRUE(c->PrintToFile(ps));
    EXPECT_NE(paper(), "%%DocumentPaperSizes: A5");
    ResetSharedPrinterSetup();

    // The print-options caption marks the overlay display.
    EXPECT_EQ(canvasOf(c)->PrintOptionsCaption(), "gel2 (Overlay))");
    mgr->ShowSideBySide();
    pump();
    EXPECT_EQ(canvasOf(pane(0))->PrintOptionsCaption(), "gel2");
}

TEST_F(DisplayManager, PrintPreviewShowsPageOneAndClosesCleanly)
{
    TestDoc& doc = makeDoc(96, 64, 1, 96);
    doc.SetPathName("/data/gel1.gel");
    open(doc);
    ASSERT_TRUE(overlay()->OnFilePrintPreview());
    pump();
    wxPreviewFrame* preview = nullptr;
    // The preview opens as a top-level window of its own and the call returns no pointer to it, so
    // it is looked up by type.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w))
            preview = p;
    ASSERT_NE(preview, nullptr);
    wxPrintPreviewBase* pages = nullptr;
    // The page numbers belong to the preview object, which is reached through the control bar, a
    // child of the preview frame.
    for (wxWindow* w : preview->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(w))
            pages = bar->GetPrintPreview();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetCurrentPage(), 1);
    EXPECT_EQ(pages->GetMinPage(), 1);
    EXPECT_EQ(pages->GetMaxPage(), 1);
    preview->SetSize(0, 0, 700, 800);
    preview->Raise();
    pump();
    capture(preview);
    EXPECT_TRUE(preview->Close());
    // Closing a wx frame only schedules its deletion, so the events have to run before the list of
    // top-level windows is searched again.
    pump();
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<wxPreviewFrame*>(w), nullptr);
    // The main window takes input again and the display still answers.
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_NE(overlay()->GetDisplayFrame(), nullptr);
}

TEST(PrintStrips, OneChannelPrintsThroughTheInvertedGreyTableInBandsThatMeet)
{
    // 2000 x 300 pixels: the display cache holds 100 rows a strip, so three strips.
    TestDoc doc(2000, 300, 1, 300);
    ZQColorMapper* mapper = dynamic_cast<ZQColorMapper*>(doc.pGetColorMapper());
    mapper->SetWorkingIndex(0, kPaletteRed);
    // Setting the working index alone does not affect printing: CopyPalettes makes it the
    // committed one. The check after it ensures that red really is in force, as otherwise grey
    // output would prove nothing.
    mapper->CopyPalettes(false);
    ASSERT_EQ(mapper->CommittedIndex(0), kPaletteRed);
    for (const double scale : {2.0, 0.5}) {
        const std::vector<Band> bands = printBands(doc, 0, 0, CRect(0, 0, 2000, 300), scale);
        // Reduced, the display cache holds more rows a strip.
        ASSERT_EQ(bands.size(), scale > 1 ? 3u : 1u) << scale;
        int rows = 0;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const Band& b = bands[i];
            EXPECT_EQ(b.dest.left, 0);
            // When enlarging, the band keeps image pixels and its destination is stretched: 2000
            // pixels at 2.0 cover 4000. At 0.5 the band is already reduced to 1000 pixels and is
            // drawn one to one, hence the max with 1.
            EXPECT_EQ(b.dest.Width(), static_cast<int>(b.width * std::max(scale, 1.0)));
            // One device row more than the band's scaled height, reaching into the next band.
            EXPECT_EQ(b.dest.Height(), static_cast<int>(b.height * std::max(scale, 1.0)) + 1);
            // At scale 2 a band of 100 rows has a destination 201 high, so the first ends at 201
            // and the next starts at 200. The shared row keeps rounding from leaving a white line
            // between bands.
            if (i > 0) {
                EXPECT_EQ(b.dest.top, bands[i - 1].dest.bottom - 1) << scale << " " << i;
            }
            rows += b.height;
            // Grey, whatever the screen's red table.
            const bool grey = std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint32_t p) {
                return (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF);
            });
            EXPECT_TRUE(grey) << scale << " " << i;
        }
        // The bands must cover the image without gaps or repeats in the source: 300 rows at scale
        // 2, 150 at 0.5.
        EXPECT_EQ(rows, static_cast<int>(300 * std::min(scale, 1.0)));
    }
}

TEST(PrintStrips, OverlayCombinesEachShownChannelsTableByOr)
{
    TestDoc doc(200, 100, 2, 300);
    ZQColorMapper* mapper = dynamic_cast<ZQColorMapper*>(doc.pGetColorMapper());
    // Red and green share no bits, so a pixel that has both can only come from combining the two
    // tables.
    mapper->SetWorkingIndex(0, kPaletteRed);
    mapper->SetWorkingIndex(1, kPaletteGreen);
    mapper->CopyPalettes(false);
    const std::vector<Band> bands = printBands(doc, kDisplayOverlay, -1, CRect(0, 0, 200, 100), 1.0);
    ASSERT_FALSE(bands.empty());
    bool both = false;
    for (const Band& b : bands)
        for (const std::uint32_t p : b.pixels) {
            // The lowest byte is blue, and neither table contributes to it. Red is read from bits
            // 16 to 23 and green from bits 8 to 15.
            EXPECT_EQ(p & 0xFF, 0u);
            both = both || (((p >> 16) & 0xFF) != 0 && ((p >> 8) & 0xFF) != 0);
        }
    EXPECT_TRUE(both);
}

TEST_F(DisplayManager, SelectedRegionPrintsInsteadOfTheVisiblePartWithObjectsOverIt)
{
    // A 600 x 300 gel at 300 pixels per inch: a region 150 pixels wide prints half an inch wide.
    TestDoc& doc = makeDoc(600, 300, 1, 300);
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "display_region";
    std::filesystem::create_directories(folder);
    // The fixture's own template creates plain containers, so open() cannot be used here. The
    // member mgr stays null, and with it the helpers overlay() and pane() are out of reach in this
    // test.
    CMultiDocTemplate regionTemplate{0, nullptr, RUNTIME_CLASS(DispXMgr), RUNTIME_CLASS(RegionContainer)};
    main = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
    main->SetClientSize(640, 320 + kTabStrip);
    main->Show();
    RegionContainer::s_region = CRect(100, 50, 250, 200);
    auto* frame = dynamic_cast<DispXMgr*>(regionTemplate.CreateNewFrame(&doc, nullptr, main));
    ASSERT_NE(frame, nullptr);
    regionTemplate.InitialUpdateFrame(frame, &doc, TRUE);
    pump();
    auto* c = dynamic_cast<DispXContainer*>(frame->GetOverlayView());
    ASSERT_NE(c, nullptr);
    DispXCanvas* canvas = canvasOf(c);
    // 8/25 is 0.32, the ratio of 96 screen pixels to 300 image pixels per inch. The 600 x 300
    // image then takes 192 x 96 pixels and is wholly visible, so a clip of the region cannot be
    // mistaken for the visible part.
    c->GetDisplayFrame()->GetView()->SetZoomAt(0, 0, 8, 25);
    pump();
    EXPECT_EQ(canvas->PrintClip(), RegionContainer::s_region);

    const std::string ps = (folder / "region.ps").string();
    const std::string pdf = (folder / "region.pdf").string();
    const std::string page = (folder / "page").string();
    ASSERT_TRUE(ui::printViewToFile(c, "region", ps));
    // The page is measured from a rendered picture, so ps2pdf and pdftoppm must be installed; if
    // either is missing or fails, the test stops here.
    ASSERT_EQ(std::system(("ps2pdf '" + ps + "' '" + pdf + "'").c_str()), 0);
    ASSERT_EQ(std::system(("pdftoppm -r 254 -gray -singlefile '" + pdf + "' '" + page + "'").c_str()), 0);
    // 12.7 mm and the pixel around the region, at 10 pixels per millimetre.
    EXPECT_NEAR(longestInkedRun(page + ".pgm"), 127, 4);

    // The draw objects print in image pixels: the region's top-left lands one pixel in, below the
    // header, and 100 image pixels take 100 times the page scale.
    MappingProbe probe;
    // The probe is on the stack and the canvas outlives it, so it is detached right after
    // printing.
    canvas->AttachNotifier(&probe);
    CRecordingDC dc(300, CSize(2550, 3300));
    dc.SetPrinting(true);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 2550, 3300);
    ASSERT_TRUE(c->OnPreparePrinting(&info));
    c->OnPrint(&dc, &info);
    canvas->AttachNotifier(nullptr);
    ASSERT_EQ(probe.draws, 1);
    const double scale = canvas->PrintScale(&dc);
    EXPECT_NEAR(scale, 1.0, 1e-9); // 300 pixels per inch on a 300-dpi page
    EXPECT_EQ(probe.hundred, 100);
    // The region starts at (100, 50) and lands one pixel in, so 99 and 49 are subtracted. Image
    // point (10, 20) lies outside the region and maps to x = -89 and y = -29 plus the print
    // offset.
    EXPECT_EQ(probe.origin, CPoint(10 - 99, 20 - 49 + canvas->PrintOffset()));
    // Objects reaching past the region stop at its edge: the page's clip is the region, with two
    // rows more below.
    const auto& calls = dc.calls();
    // Searched from the end, because several clips may be set while a page is drawn and the last
    // one is the one in question.
    const auto clip = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const ui::DrawCall& k) { return k.kind == ui::DrawCall::Kind::Clip; });
    ASSERT_NE(clip, calls.rend());
    EXPECT_TRUE(clip->clipped);
    // The region is 250 - 100 = 150 wide and 200 - 50 = 150 high; the two extra rows give 152.
    EXPECT_EQ(clip->rect, CRect(0, canvas->PrintOffset(), 150, canvas->PrintOffset() + 152));
    // With no selected region, the visible part prints again.
    RegionContainer::s_region = CRect(0, 0, 0, 0);
    EXPECT_EQ(canvas->PrintClip(), CRect(0, 0, 600, 300));
}

TEST_F(DisplayManager, ContainerWithoutDisplayRefusesToPrint)
{
    auto* top = new wxFrame(nullptr, wxID_ANY, "empty");
    auto* c = new DispXContainer;
    // The container is created straight under a frame, without a template or document, so its
    // initial update has no image to make a display from.
    ASSERT_TRUE(c->Create(top, 1, CRect(0, 0, 200, 100)));
    c->OnInitialUpdate();
    EXPECT_EQ(c->GetDisplayFrame(), nullptr);
    CPrintInfo pi;
    EXPECT_FALSE(c->OnPreparePrinting(&pi));
    EXPECT_FALSE(c->OnFilePrint());
}

} // namespace
} // namespace blotara
