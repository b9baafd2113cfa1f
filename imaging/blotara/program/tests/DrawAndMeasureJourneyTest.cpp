// DrawAndMeasureJourneyTest.cpp -- the image program as a lab uses it, started as its main starts
// it and driven with the mouse and keys: rectangles dragged on a gel (one to the right edge, one to
// the bottom edge), a local background chosen for them, the volume report printed and every printed
// volume, area and background compared with numpy on the same pixels; a line, a polygon and a
// grid drawn and listed in the object manager pane; the objects saved with the image and read back.
#include "BlotaraJourney.h"

#include <program/BlotaraProgram.h>

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <display/DispXCanvas.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MRect.h>
#include <quantwx/CDefineGridCellsDlg.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspObjectMgr.h>
#include <quantwx/InspVolumeReport.h>
#include <quantwx/InspVolumeReview.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/PrintDialogsToFiles.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRectType = 1002;
constexpr int kLineType = 1001;
constexpr int kGridType = 1008;
constexpr int kPolygonType = 1005;

TEST_F(BlotaraJourney, DrawMeasureSaveAndReopen)
{
    const std::string path = copyGel();
    auto* frame = startOn(path);
    ASSERT_NE(frame, nullptr) << "the gel opens in an image window";
    CMainFrame* main = program.app()->GetMainFrame();
    EXPECT_EQ(frame->m_nCurrentMode, CBlotaraImageMDI::ID_OBJECT_SELECT) << "a new image starts in Select";
    CBlotaraImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    blotara::DispXCanvas* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);

    // Rectangle from its key, then three drags: one inside, one past the right edge, one past
    // the bottom edge (the canvas holds the points to the image's edge).
    canvas->SetFocus();
    pump();
    key('R', wxMOD_CONTROL | wxMOD_SHIFT);
    pump();
    EXPECT_EQ(frame->m_nCurrentMode, CBlotaraImageMDI::ID_RECTANGLE);
    drag(canvas, at(canvas, 85, 45), at(canvas, 155, 75));
    drag(canvas, at(canvas, 225, 100), at(canvas, kGelWidth, 140) + wxPoint(30, 0));
    drag(canvas, at(canvas, 160, 165), at(canvas, 220, kGelHeight) + wxPoint(0, 30));
    pump();
    const std::vector<MDrawObject*> rects = objectsOfType(manager, kRectType);
    ASSERT_EQ(rects.size(), 3u) << "three rectangles drawn";
    std::ofstream list(m_root / "rects.txt");
    int rightmost = 0, lowest = 0;
    for (MDrawObject* object : rects) {
        const auto* rect = dynamic_cast<const MRect*>(object);
        ASSERT_NE(rect, nullptr);
        int left = rect->getCorner(0).x, right = left, top = rect->getCorner(0).y, bottom = top;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, rect->getCorner(i).x);
            right = std::max(right, rect->getCorner(i).x);
            top = std::min(top, rect->getCorner(i).y);
            bottom = std::max(bottom, rect->getCorner(i).y);
        }
        rightmost = std::max(rightmost, right);
        lowest = std::max(lowest, bottom);
        list << object->getName() << ' ' << left << ' ' << top << ' ' << right << ' ' << bottom << '\n';
    }
    list.close();
    // A drawing tool's point may lie on the image's far edge: the rectangles cover the last
    // column and row.
    EXPECT_EQ(rightmost, kGelWidth) << "a rectangle reaches the right edge";
    EXPECT_EQ(lowest, kGelHeight) << "a rectangle reaches the bottom edge";

    // Select, Ctrl+A, then the Background Correction pane: Local Average for every object.
    key('S', wxMOD_CONTROL | wxMOD_SHIFT);
    pump();
    EXPECT_EQ(frame->m_nCurrentMode, CBlotaraImageMDI::ID_OBJECT_SELECT);
    canvas->SetFocus();
    pump();
    key('a', wxMOD_CONTROL);
    pump();
    ASSERT_EQ(manager->getSelectedObjects().size(), 3u)
        << "Ctrl+A selects the drawn objects; focus on "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing")
        << " mode " << frame->m_nCurrentMode;
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_BACKGROUND_CORRECTION)));
    pump();
    auto* background = dynamic_cast<InspBackgroundCorrection*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspBackgroundCorrection)));
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(main->FrameInspector()->IsShown());
    wxListBox* entries = background->Objects();
    ASSERT_EQ(entries->GetCount(), 3u);
    for (unsigned i = 0; i < entries->GetCount(); ++i)
        entries->SetSelection(static_cast<int>(i));
    background->OnObjectsSelChange();
    wxWindow* localAverage = background->GetDlgItem(InspBackgroundCorrection::IDC_LOCAL_AVERAGE);
    ASSERT_NE(localAverage, nullptr);
    click(localAverage, wxPoint(6, localAverage->GetSize().y / 2));
    pump();
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(localAverage)->GetValue());
    wxWindow* set = background->GetDlgItem(InspBackgroundCorrection::IDC_SET);
    ASSERT_NE(set, nullptr);
    click(set, wxPoint(set->GetSize().x / 2, set->GetSize().y / 2));
    pump();

    // The Volume Report pane with Print ticked, then Auto Volume Report.
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REPORT)));
    pump();
    auto* report = dynamic_cast<InspVolumeReport*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    report->PrintBox()->SetValue(true);
    report->OnPrintCheck();
    std::vector<fs::path> printed;
    {
        ui::testing::PrintDialogsToFiles answers(m_root.path());
        EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_AUTO_VOLUME_REPORT)));
        pump();
        printed = answers.files;
    }
    ASSERT_FALSE(printed.empty()) << "the report was printed";
    std::string text;
    for (const fs::path& ps : printed) {
        std::string page;
        ASSERT_EQ(testkit::runTool("ps2ascii '" + ps.string() + "'", &page), 0);
        text += page;
    }
    testkit::writeFile(m_root / "report.txt", text);
    // The image page carries the volume report's header, its file line the page's caption.
    EXPECT_NE(text.find("File/Range:"), std::string::npos) << text;

    // numpy on the gel's pixels: each rectangle covers columns left..right-1 and rows
    // top..bottom-1; its local average is the mean of the outline's pixels inside the image
    // (the closed rectangle's border), truncated; volume = sum - area * background.
    // clang-format off
    const std::string check = R"py(
import re, sys, numpy as np
from PIL import Image
gel, rects, report = sys.argv[1:4]
pixels = np.asarray(Image.open(gel), dtype=np.float64)
h, w = pixels.shape
rows = {}
for line in open(report, encoding="utf-8", errors="replace"):
    found = re.match(r"\s*RECT-\s*(\S+)\s+(.*)", line.replace("\u2212", "-"))
    if found:
        rows.setdefault(found.group(1), found.group(2).split())
bad = 0
for name, l, t, r, b in (line.split() for line in open(rects)):
    l, t, r, b = int(l), int(t), int(r), int(b)
    area = (b - t) * (r - l)
    total = pixels[t:b, l:r].sum()
    border = [(x, t) for x in range(l, r + 1)] + [(x, b) for x in range(l, r + 1)]
    border += [(l, y) for y in range(t + 1, b)] + [(r, y) for y in range(t + 1, b)]
    inside = [pixels[y, x] for x, y in border if 0 <= x < w and 0 <= y < h]
    bg = float(int(sum(inside) / len(inside)))
    volume = total - area * bg
    row = rows.get(name)
    if row is None:
        print(name, "not printed")
        bad += 1
        continue
    numbers = [float(x) for x in re.findall(r"-?[0-9]+[.]?[0-9]*", " ".join(row))]
    ok = all(any(abs(n - want) <= 0.01 for n in numbers) for want in (volume, area, bg))
    bad += not ok
    print(name, "printed", numbers, "numpy volume %.2f area %d background %.3f" % (volume, area, bg),
          "equal" if ok else "DIFFERENT")
print("bad", bad)
)py";
    // clang-format on
    testkit::writeFile(m_root / "check.py", check);
    std::string out;
    testkit::runTool(std::string(testkit::kPython) + " '" + (m_root / "check.py").string() + "' '" + path +
                         "' '" + (m_root / "rects.txt").string() + "' '" + (m_root / "report.txt").string() +
                         "' 2>&1",
                     &out);
    EXPECT_NE(out.find("bad 0\n"), std::string::npos) << out << "\nreport:\n" << text;

    // A line, a polygon and a grid, each from the keys or the command a user has.
    // The report opened in a tab of its own; back to the image's tab.
    main->MDIActivate(frame);
    pump();
    canvas->SetFocus();
    key('L', wxMOD_CONTROL | wxMOD_SHIFT);
    pump();
    drag(canvas, at(canvas, 20, 20), at(canvas, 300, 20));
    // A polygon from its toolbar command: three clicks, the last a double click that ends it.
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_POLYGON)));
    pump();
    click(canvas, at(canvas, 100, 190));
    click(canvas, at(canvas, 140, 230));
    {
        wxUIActionSimulator sim;
        sim.MouseMove(canvas->ClientToScreen(at(canvas, 60, 230)));
        pump();
        sim.MouseDblClick();
        pump();
    }
    // Grid asks for its cells first.
    wxTEST_DIALOG(EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_GRID))),
                  Answer<CDefineGridCellsDlg>([](CDefineGridCellsDlg* dialog) {
                      dialog->result = CDefineGridCellsDlg::kStored;
                      return wxID_OK;
                  }));
    pump();
    drag(canvas, at(canvas, 10, 150), at(canvas, 70, 200));
    pump();
    EXPECT_EQ(objectsOfType(manager, kLineType).size(), 1u) << "a line";
    EXPECT_EQ(objectsOfType(manager, kPolygonType).size(), 1u) << "a polygon";
    EXPECT_EQ(objectsOfType(manager, kGridType).size(), 1u) << "a grid";

    // F3 shows the object manager pane, which lists them.
    canvas->SetFocus();
    key(WXK_F3);
    pump();
    auto* objectPane =
        dynamic_cast<InspObjectMgr*>(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspObjectMgr)));
    ASSERT_NE(objectPane, nullptr) << "F3 opens the object manager";
    EXPECT_TRUE(main->FrameInspector()->IsShown());
    // Every kind chosen in the pane's type list: every object is listed.
    for (unsigned i = 0; i < objectPane->Types()->GetCount(); ++i)
        objectPane->Types()->SetSelection(static_cast<int>(i));
    objectPane->OnTypesSelChange();
    EXPECT_EQ(objectPane->Objects()->GetCount(), manager->getObjectList().size());

    // The picture: the gel with its objects at a working size.
    capture(main);

    // Close, saving the objects with the image; reopen: they come back.
    const std::size_t drawn = manager->getObjectList().size();
    answers = {IDYES, IDNO, IDNO};
    frame->Close(false);
    pump();
    // The printed report keeps its own window open.
    ASSERT_EQ(dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild()), nullptr) << "the image closed";
    ASSERT_NE(program.app()->OpenDocumentFile(path.c_str()), nullptr);
    pump();
    frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getObjectList().size(), drawn) << "the objects came back";
    EXPECT_EQ(objectsOfType(manager, kRectType).size(), 3u);
}

// The gel's own bands selected by a click and by Ctrl+A; F3 and Shift+F2 show the Inspector and
// Image Properties; commands chosen on the main window reach the image frame.
TEST_F(BlotaraJourney, SelectAndShowPanesFromKeysAndMenus)
{
    const std::string first = copyGelWithObjects("first");
    auto* frame = startOn(first);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_EQ(manager->getObjectList().size(), 3u) << "the gel's bands";

    // A click on Band001 (lane 50, band 60) selects it alone; the frame stays in Select.
    click(canvas, at(canvas, 50, 60));
    pump();
    ASSERT_EQ(manager->getSelectedObjects().size(), 1u) << "the click selects the band";
    EXPECT_EQ(manager->getSelectedObjects().front()->getName(), "Band001");
    EXPECT_EQ(frame->m_nCurrentMode, CBlotaraImageMDI::ID_OBJECT_SELECT);
    EXPECT_EQ(main->GetActiveChild(), frame) << "the click keeps the image window active";
    key('a', wxMOD_CONTROL);
    pump();
    EXPECT_EQ(manager->getSelectedObjects().size(), 3u) << "Ctrl+A selects every band";

    // F3: the object manager pane; Shift+F2: Image Properties with this image's file.
    key(WXK_F3);
    pump();
    ASSERT_NE(main->FrameInspector(), nullptr);
    EXPECT_TRUE(main->FrameInspector()->IsShown()) << "F3 shows the Inspector";
    EXPECT_NE(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspObjectMgr)), nullptr);
    frame->ActiveImageView()->SetFocus();
    key(WXK_F2, wxMOD_SHIFT);
    pump();
    ASSERT_NE(main->ImageProperties(), nullptr);
    EXPECT_TRUE(main->ImageProperties()->IsShown()) << "Shift+F2 shows Image Properties";
    CDocument* firstDoc = frame->GetActiveDocument();
    EXPECT_EQ(main->ImageProperties()->m_pPreparedDoc, firstDoc);

    // Commands chosen on the main window reach the active image frame.
    EXPECT_TRUE(ui::sendCommand(main, ui::wxIdOf(CBlotaraImageMDI::ID_BACKGROUND_CORRECTION)));
    pump();
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane,
              main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspBackgroundCorrection)));
    EXPECT_TRUE(ui::sendCommand(main, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REVIEW)));
    pump();
    EXPECT_TRUE(main->FrameInspector()->IsShown());
    EXPECT_NE(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReview)), nullptr)
        << "Volume Review shows its pane";
    pump();
    // The pane shows the statistics of a selected band, which its picture shows.
    const std::function<bool(wxWindow*)> shows = [&shows](wxWindow* window) {
        if (window->GetLabel() == "RECT-Band001" && window->IsShownOnScreen())
            return true;
        for (wxWindow* child : window->GetChildren())
            if (shows(child))
                return true;
        return false;
    };
    EXPECT_TRUE(shows(main->FrameInspector())) << "Volume Review names the selected band";
    capture(main->FrameInspector());
}

// The Inspector follows the active image: a second image, whose view never opened a pane, hides
// it; back on the first, its object manager pane comes back; a pane opened on the second comes
// back with the second.
TEST_F(BlotaraJourney, InspectorFollowsTheActiveImage)
{
    const std::string first = copyGelWithObjects("first");
    const std::string second = copyGelWithObjects("second");
    auto* firstFrame = startOn(first);
    ASSERT_NE(firstFrame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    MDrawObjectMgr* firstManager = firstFrame->ActiveObjectManager();
    firstFrame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key(WXK_F3);
    pump();
    CInspectorWnd* inspector = main->FrameInspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(inspector->IsShown()) << "F3 shows the Inspector";
    CView* firstPane = inspector->FindPane(firstManager, RUNTIME_CLASS(InspObjectMgr));
    ASSERT_NE(firstPane, nullptr);

    ASSERT_NE(program.app()->OpenDocumentFile(second.c_str()), nullptr);
    pump();
    auto* secondFrame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(secondFrame, nullptr);
    ASSERT_NE(secondFrame, firstFrame);
    EXPECT_FALSE(inspector->IsShown()) << "the second image's view opened no pane";

    main->MDIActivate(firstFrame);
    pump();
    EXPECT_TRUE(inspector->IsShown()) << "back on the first image";
    EXPECT_EQ(inspector->m_pCurrentPane, firstPane) << "the first image's object manager pane";

    main->MDIActivate(secondFrame);
    pump();
    EXPECT_FALSE(inspector->IsShown());
    MDrawObjectMgr* secondManager = secondFrame->ActiveObjectManager();
    EXPECT_TRUE(ui::sendCommand(secondFrame, ui::wxIdOf(CBlotaraImageMDI::ID_BACKGROUND_CORRECTION)));
    pump();
    CView* secondPane = inspector->FindPane(secondManager, RUNTIME_CLASS(InspBackgroundCorrection));
    ASSERT_NE(secondPane, nullptr);
    EXPECT_TRUE(inspector->IsShown());

    main->MDIActivate(firstFrame);
    pump();
    EXPECT_EQ(inspector->m_pCurrentPane, firstPane);
    main->MDIActivate(secondFrame);
    pump();
    EXPECT_TRUE(inspector->IsShown());
    EXPECT_EQ(inspector->m_pCurrentPane, secondPane) << "the pane remembered for the second image";

    // Back on the first image, Shift+F10 (Volume Review) replaces its remembered pane; the second
    // keeps its own.
    main->MDIActivate(firstFrame);
    pump();
    firstFrame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key(WXK_F10, wxMOD_SHIFT);
    pump();
    CView* review = inspector->FindPane(firstManager, RUNTIME_CLASS(InspVolumeReview));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(inspector->m_pCurrentPane, review);
    main->MDIActivate(secondFrame);
    pump();
    EXPECT_EQ(inspector->m_pCurrentPane, secondPane);
    main->MDIActivate(firstFrame);
    pump();
    EXPECT_EQ(inspector->m_pCurrentPane, review);
}

} // namespace
