// ImageMenuJourneyTest.cpp -- the menu bar of the image program as a user finds it: with a gel
// open it is the image menu, every command where the image window's command tables put it with
// their texts and keys; commands chosen from it do what they say; a graph window brings its own
// menu with the automatic area report; with every window closed the main window's menu returns.
#include <program/BlotaraProgram.h>

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <display/DispXCanvas.h>
#include <drawobj/MDrawObjectMgr.h>
#include <graphswx/CBlotaraGraphMDI.h>
#include <graphswx/CBlotaraGraphView.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspObjectMgr.h>

#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/ScreenPicture.h>

#include <wx/menu.h>
#include <wx/testing.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

using M = CBlotaraImageMDI;

// Answers the volume report setup after reading which switches it edits.
class SetupAnswer : public wxExpectModalBase<CVolumeReportSetupDlg, SetupAnswer> {
public:
    explicit SetupAnswer(int* mode) : m_mode(mode) { }

protected:
    int OnInvoked(CVolumeReportSetupDlg* dialog) const override
    {
        *m_mode = dialog->usePreferences;
        return wxID_CANCEL;
    }

private:
    int* m_mode;
};

// The image menu as the image window's command tables give it: id, the popup that holds the item
// (without its mnemonic) and the item's text with its keys.
struct PartItem {
    int id;
    const char* popup;
    const char* text;
};

// clang-format off
const PartItem kImageMenu[] = {
    // modes, tools, panes, layouts and preferences
    {M::ID_ENLARGE, "Tools", "&Enlarge"}, {M::ID_REDUCE, "Tools", "&Reduce"},
    {M::ID_PIXEL_LOCATOR, "Tools", "Pixel &Locator"}, {M::ID_PIXEL_DISTANCE, "Tools", "Pixel &Distance"},
    {M::ID_MAGNIFIER, "Tools", "Magnifier"}, {M::ID_PAN, "Tools", "&Pan"},
    {M::ID_CREATE_FRAME, "Zoom Area", "&Create Frame"}, {M::ID_PREVIOUS_FRAME, "Zoom Area", "&Previous Frame"},
    {M::ID_RESET_FRAME, "Zoom Area", "Re&set"},
    {M::ID_ACTUAL_SIZE, "View", "&Actual Size"}, {M::ID_FIT_TO_WINDOW, "View", "&Fit to Window"},
    {M::ID_ZOOM_IN, "View", "&Zoom In\tF9"}, {M::ID_ZOOM_OUT, "View", "Zoom &Out\tShift-F9"},
    {M::ID_COLOR_ADJUST, "View", "&Gray/Color Adjust\tF8"}, {M::ID_MAP, "View", "&Map"},
    {M::ID_FILE_PRINT, "File", "&Print...\tCtrl+P"},
    {M::ID_OBJECT_SELECT, "Draw", "&Select\tCtrl+Shift+S"}, {M::ID_OBJECT_ROTATE, "Draw", "Rota&te\tCtrl+Shift+Q"},
    {M::ID_LINE, "Draw", "&Line\tCtrl+Shift+L"}, {M::ID_RECTANGLE, "Draw", "&Rectangle\tCtrl+Shift+R"},
    {M::ID_POLYLINE, "Draw", "Pol&yline\tCtrl+Shift+P"}, {M::ID_POLYGON, "Draw", "Polygo&n"},
    {M::ID_ELLIPSE, "Draw", "&Ellipse"}, {M::ID_REGION, "Draw", "Reg&ion"},
    {M::ID_TEXT, "Draw", "Te&xt Annotation\tCtrl+Shift+T"}, {M::ID_AUTO_TRACER, "Draw", "Auto Tra&cer"},
    {M::ID_GRID, "Draw", "&Grid"},
    {CMainFrame::ID_AUTO_TRACER_SETUP, "Tools", "Aut&o Tracer Setup...\tCtrl+T"},
    {M::ID_GROUP, "Draw", "Grou&p\tCtrl+F8"}, {M::ID_UNGROUP, "Draw", "&Ungroup\tCtrl+F9"},
    {M::ID_OBJECT_ATTRIBUTES, "Object", "Ob&ject Attributes...\tShift+F3"},
    {M::ID_OBJECT_MANAGER, "Object", "O&bject Manager...\tF3"},
    {M::ID_VOLUME_REVIEW, "Analysis", "Volume &Review...\tShift+F10"},
    {M::ID_VOLUME_REPORT, "Analysis", "Volume R&eport..."},
    {M::ID_BACKGROUND_CORRECTION, "Analysis", "&Background Correction..."},
    {M::ID_SPOT_FINDER, "Analysis", "Spot &Finder..."},
    {M::ID_VOLUME_REPORT_SETUP, "Analysis", "&Volume Report Setup..."},
    {M::ID_CREATE_GRAPH, "Analysis", "&Create Graph\tCtrl+F"},
    {M::ID_OVERLAY, "View", "&Overlay"}, {M::ID_SIDE_BY_SIDE, "View", "&Side by Side (Grayscale)"},
    {CMainFrame::ID_VIEW_TOOLBARS, "View", "&Toolbars..."},
    {10050, "Fonts", "&Objects..."}, {10051, "Fonts", "&Text Annotations..."}, {4822, "Fonts", "Printed &Reports..."},
    {M::ID_PREF_OBJECT_ATTRIBUTES, "Preferences", "&Object Attributes..."},
    {M::ID_GRID_COLUMN_MAJOR, "Preferences", "&Grid-Column Major"},
    {M::ID_PREF_AREA_REPORT_SETUP, "Preferences", "&Area Report Setup..."},
    {4826, "Preferences", "A&rea Default Template..."},
    {M::ID_PREF_BACKGROUND_CORRECTION, "Preferences", "&Background Correction..."},
    // object editing
    {M::ID_EDIT_CUT, "Edit", "Cu&t\tCtrl+X"}, {M::ID_EDIT_COPY, "Edit", "&Copy Object(s)\tCtrl+C"},
    {M::ID_EDIT_PASTE, "Edit", "&Paste\tCtrl+V"}, {M::ID_SELECT_ALL, "Edit", "Select A&ll\tCtrl+A"},
    {M::ID_DUPLICATE, "Edit", "Dupl&icate\tCtrl+D"},
    {5813, "Edit", "&Delete\tDel"}, {10053, "Edit", "Copy I&mage\tCtrl+Shift+C"},
    {10094, "Edit", "Copy &Window Bitmap"},
    {M::ID_ALIGN_LEFT, "Alignment", "&Left\tCtrl+Left"}, {M::ID_ALIGN_LEFT + 1, "Alignment", "&Right\tCtrl+Right"},
    {M::ID_ALIGN_LEFT + 2, "Alignment", "&Top\tCtrl+Up"}, {M::ID_ALIGN_LEFT + 3, "Alignment", "&Bottom\tCtrl+Down"},
    {M::ID_ALIGN_LEFT + 4, "Alignment", "T&op/Bottom Center"},
    {M::ID_ALIGN_LEFT + 5, "Alignment", "L&eft/Right Center"},
    {M::ID_MOVE_LEFT, "Move", "&Left"}, {M::ID_MOVE_LEFT + 1, "Move", "&Right"},
    {M::ID_MOVE_LEFT + 2, "Move", "&Up"}, {M::ID_MOVE_LEFT + 3, "Move", "&Down"},
    {M::ID_MOVE_LEFT + 4, "Move", "&Fast Left\tShift+Left"}, {M::ID_MOVE_LEFT + 5, "Move", "F&ast Right\tShift+Right"},
    {M::ID_MOVE_LEFT + 6, "Move", "Fa&st Up\tShift+Up"}, {M::ID_MOVE_LEFT + 7, "Move", "Fas&t Down\tShift+Down"},
    {M::ID_SPACE_ACROSS, "Space Evenly", "&Across"}, {M::ID_SPACE_DOWN, "Space Evenly", "&Down"},
    // font and pen style
    {M::ID_SET_FONT, "Object", "&Font..."},
    // magnification, channels, objects
    {M::ID_MAGNIFY_800, "Magnification", "800%"}, {M::ID_MAGNIFY_800 + 1, "Magnification", "700%"},
    {M::ID_MAGNIFY_800 + 2, "Magnification", "600%"}, {M::ID_MAGNIFY_800 + 3, "Magnification", "500%"},
    {M::ID_MAGNIFY_800 + 4, "Magnification", "400%"}, {M::ID_MAGNIFY_800 + 5, "Magnification", "300%"},
    {M::ID_MAGNIFY_800 + 6, "Magnification", "200%"}, {M::ID_MAGNIFY_800 + 7, "Magnification", "100%"},
    {M::ID_MAGNIFY_800 + 8, "Magnification", "50%"}, {M::ID_MAGNIFY_800 + 9, "Magnification", "30%"},
    {M::ID_MAGNIFY_800 + 10, "Magnification", "25%"},
    {M::ID_CHANNEL_1, "Multichannel", "Channel &1\tCtrl+1"}, {M::ID_CHANNEL_1 + 1, "Multichannel", "Channel &2\tCtrl+2"},
    {M::ID_CHANNEL_1 + 2, "Multichannel", "Channel &3\tCtrl+3"}, {M::ID_CHANNEL_1 + 3, "Multichannel", "Channel &4\tCtrl+4"},
    {M::ID_VIEW_CHANNEL_1, "View One Channel", "Channel &1"}, {M::ID_VIEW_CHANNEL_1 + 1, "View One Channel", "Channel &2"},
    {M::ID_VIEW_CHANNEL_1 + 2, "View One Channel", "Channel &3"}, {M::ID_VIEW_CHANNEL_1 + 3, "View One Channel", "Channel &4"},
    {M::ID_REGION_OF_INTEREST, "Tools", "Define Region of &Interest\tCtrl+R"},
    // context menu, panes and reports
    {M::ID_IMAGE_PROPERTIES, "File", "Image P&roperties...\tShift+F2"},
    {M::ID_CREATE_HISTOGRAM, "Analysis", "Create &Histogram \tCtrl+H"},
    {M::ID_AUTO_VOLUME_REPORT, "Analysis", "&Auto Volume Report"},
    {M::ID_PREF_VOLUME_REPORT_SETUP, "Preferences", "&Volume Report Setup..."},
    {M::ID_PREF_VOLUME_TEMPLATE, "Preferences", "Vol&ume Default Template..."},
    {57668, "Help", "&Using Help..."},
    {M::ID_FILE_SAVE_AS, "File", "Save &As..."},
    // the document's own commands
    {57602, "File", "&Close"}, {57603, "File", "&Save\tCtrl+S"},
    {10090, "File", "Save Re&gion of Interest as..."},
    {5815, "File", "Cop&y Image to File..."}, {15810, "File", "&Export Draw Objects..."},
    {10027, "File", "I&nsert Draw Objects from File.."},
};
// clang-format on

// The label of the popup that holds `menu` (the bar's title for a top popup), mnemonics left out.
std::string popupOf(wxMenuBar* bar, wxMenu* menu)
{
    if (wxMenu* parent = menu->GetParent()) {
        for (wxMenuItem* item : parent->GetMenuItems())
            if (item->GetSubMenu() == menu)
                return wxStripMenuCodes(item->GetItemLabel()).utf8_string();
        return {};
    }
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == menu)
            return wxStripMenuCodes(bar->GetMenuLabel(i)).utf8_string();
    return {};
}

class BlotaraImageMenu : public ui::testing::GuiTest {
protected:
    std::string copyGelWithObjects()
    {
        const fs::path folder = m_root / "gels";
        fs::create_directories(folder);
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.gel", folder / "demo.gel");
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.dox", folder / "demo.dox");
        return (folder / "demo.gel").string();
    }

    CMainFrame* main() const { return program.app()->GetMainFrame(); }

    /// The item picked from the main frame's menu bar as a click picks it.
    bool choose(int id) { return chooseFromMenuBar(main(), id); }

    /// The check mark the item's rule gives it now.
    bool ticked(int id)
    {
        wxMenu* menu = nullptr;
        wxMenuItem* item = main()->GetMenuBar()->FindItem(ui::wxIdOf(id), &menu);
        if (item == nullptr)
            return false;
        menu->UpdateUI(main());
        return item->IsCheckable() && item->IsChecked();
    }

    void TearDown() override
    {
        if (CBlotaraApp* app = program.app())
            if (CMainFrame* frame = app->GetMainFrame()) {
                answers = {IDNO, IDNO, IDNO, IDNO, IDNO, IDNO};
                frame->Close(true);
                pump();
            }
        GuiTest::TearDown();
    }

    testkit::TempRoot m_root;
    blotara::BlotaraProgram program;
};

TEST_F(BlotaraImageMenu, TheImageMenuHoldsEveryCommandAndRunsIt)
{
    ASSERT_TRUE(program.start(copyGelWithObjects()));
    pump();
    main()->SetSize(0, 0, 1280, 960);
    pump();
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(main()->GetActiveChild());
    ASSERT_NE(frame, nullptr) << "the gel opens in an image window";
    wxMenuBar* bar = main()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, frame->GetMenuBar()) << "the image window's menu is the menu bar";

    // Every command of the image window's tables is on the bar, with its text and keys.
    for (const PartItem& want : kImageMenu) {
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(ui::wxIdOf(want.id), &menu);
        ASSERT_NE(item, nullptr) << want.id << " " << want.text << " is on the menu";
        EXPECT_EQ(item->GetItemLabel().utf8_string(), want.text) << want.id;
        EXPECT_EQ(popupOf(bar, menu), want.popup) << want.id << " " << want.text;
    }

    // The picture: the gel with the image menu above it.
    const wxImage picture = ui::screenPicture(main()->GetScreenRect());
    ASSERT_TRUE(picture.IsOk());
    fs::create_directories(screenshotFolder());
    EXPECT_TRUE(
        picture.SaveFile(screenshotFolder() + "/BlotaraImageMenu.ImageMenuBar.png", wxBITMAP_TYPE_PNG));
    capture(main());

    // Opening a popup writes the keys of the image window's own table after the items: F9 is not
    // one of the main window's keys.
    {
        wxMenu* view = nullptr;
        wxMenuItem* zoomIn = bar->FindItem(ui::wxIdOf(M::ID_ZOOM_IN), &view);
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, view);
        open.SetEventObject(main());
        main()->ProcessWindowEvent(open);
        EXPECT_EQ(zoomIn->GetItemLabel().utf8_string(), "&Zoom In\tF9");
        EXPECT_EQ(bar->FindItem(ui::wxIdOf(M::ID_ZOOM_OUT))->GetItemLabel().utf8_string(),
                  "Zoom &Out\tShift+F9");
        wxMenuEvent close(wxEVT_MENU_CLOSE, 0, view);
        main()->ProcessWindowEvent(close);
    }

    // Commands chosen from the menu, each with what a user sees it do.
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    const auto paneShown = [&](const CRuntimeClass* pane) {
        CInspectorWnd* inspector = main()->FrameInspector();
        return inspector && inspector->IsShown() && inspector->m_pCurrentPane != nullptr &&
               inspector->m_pCurrentPane == inspector->FindPane(manager, pane);
    };
    const auto mode = [&](int id) { return [&, id] { return frame->m_nCurrentMode == id && ticked(id); }; };
    const auto magnified = [&](int id, double factor) {
        return [&, id, factor] { return frame->IsCurrentMagnification(factor) != FALSE && ticked(id); };
    };
    const struct {
        int id;
        const char* what;
        std::function<bool()> seen;
    } effects[] = {
        {M::ID_ENLARGE, "Enlarge mode, ticked", mode(M::ID_ENLARGE)},
        {M::ID_PAN, "Pan mode, ticked", mode(M::ID_PAN)},
        {M::ID_RECTANGLE, "the rectangle tool, ticked", mode(M::ID_RECTANGLE)},
        {M::ID_OBJECT_SELECT, "Select, ticked", mode(M::ID_OBJECT_SELECT)},
        {M::ID_MAGNIFY_800 + 6, "200 %, ticked", magnified(M::ID_MAGNIFY_800 + 6, 2.0)},
        {M::ID_MAGNIFY_800 + 7, "100 %, ticked", magnified(M::ID_MAGNIFY_800 + 7, 1.0)},
        {M::ID_SELECT_ALL, "every band selected", [&] { return manager->getSelectedObjects().size() == 3; }},
        {M::ID_OBJECT_MANAGER, "the object manager pane",
         [&] { return paneShown(RUNTIME_CLASS(InspObjectMgr)) && ticked(M::ID_OBJECT_MANAGER); }},
        {M::ID_BACKGROUND_CORRECTION, "the background correction pane",
         [&] { return paneShown(RUNTIME_CLASS(InspBackgroundCorrection)); }},
        {M::ID_IMAGE_PROPERTIES, "the image properties window",
         [&] { return main()->ImageProperties() && main()->ImageProperties()->IsShown(); }},
    };
    for (const auto& effect : effects) {
        EXPECT_TRUE(choose(effect.id)) << effect.what << ": the item is enabled";
        EXPECT_TRUE(effect.seen()) << effect.what;
    }

    // Volume Report Setup of the Analysis popup edits this image's switches; the one of the
    // Preferences popup the program's.
    int shownMode = -1;
    wxTEST_DIALOG(EXPECT_TRUE(choose(M::ID_VOLUME_REPORT_SETUP)), SetupAnswer(&shownMode));
    EXPECT_EQ(shownMode, 0) << "the image's own setup";
    wxTEST_DIALOG(EXPECT_TRUE(choose(M::ID_PREF_VOLUME_REPORT_SETUP)), SetupAnswer(&shownMode));
    EXPECT_EQ(shownMode, 1) << "the preferences";

    // A line drawn with the tool chosen from the menu, a graph of it from the menu.
    ASSERT_TRUE(choose(M::ID_LINE));
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    const CPoint from = canvas->ImageToWindow(20, 60), to = canvas->ImageToWindow(300, 60);
    drag(canvas, {from.x, from.y}, {to.x, to.y});
    pump();
    ASSERT_TRUE(choose(M::ID_OBJECT_SELECT));
    ASSERT_TRUE(choose(M::ID_SELECT_ALL));
    ASSERT_TRUE(choose(M::ID_CREATE_GRAPH)) << "Create Graph with a line selected";
    auto* graph = dynamic_cast<CBlotaraGraphMDI*>(main()->GetActiveChild());
    ASSERT_NE(graph, nullptr) << "the graph opened";
    bar = main()->GetMenuBar();
    EXPECT_EQ(bar, graph->GetMenuBar()) << "the graph window's menu is the menu bar";
    EXPECT_EQ(bar->FindItem(ui::wxIdOf(M::ID_VOLUME_REPORT_SETUP)), nullptr) << "no image commands";
    wxMenu* analysis = nullptr;
    wxMenuItem* autoReport = bar->FindItem(ui::wxIdOf(CBlotaraGraphView::ID_AUTO_AREA_REPORT), &analysis);
    ASSERT_NE(autoReport, nullptr);
    EXPECT_EQ(autoReport->GetItemLabel().utf8_string(), "A&uto Area Report");
    EXPECT_EQ(popupOf(bar, analysis), "Analysis");
    // Without peaks the graph has no baseline, and the report waits for one.
    wxMenu* popup = nullptr;
    bar->FindItem(ui::wxIdOf(CBlotaraGraphView::ID_AUTO_AREA_REPORT), &popup)->GetMenu()->UpdateUI(main());
    EXPECT_FALSE(autoReport->IsEnabled()) << "no peaks found yet";

    // The graph and the image closed from their File popups, the report with its window: the
    // main window's own menu returns.
    answers = {IDNO, IDNO, IDNO, IDNO, IDNO, IDNO};
    main()->MDIActivate(graph);
    pump();
    ASSERT_TRUE(choose(57602)) << "Close of the graph";
    main()->MDIActivate(frame);
    pump();
    EXPECT_EQ(main()->GetMenuBar(), frame->GetMenuBar()) << "the image's menu is back with the image";
    ASSERT_TRUE(choose(57602)) << "Close of the image";
    if (CMDIChildWnd* left = main()->MDIGetActive())
        left->Close(true);
    pump();
    EXPECT_EQ(main()->MDIGetActive(), nullptr) << "every window closed";
    bar = main()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FindItem(ui::wxIdOf(M::ID_VOLUME_REPORT_SETUP)), nullptr);
    for (int id : {57601, 5811, 57606, 57665, 4828, 57664})
        EXPECT_NE(bar->FindItem(ui::wxIdOf(id)), nullptr) << id << " of the main window's menu";
}

} // namespace
