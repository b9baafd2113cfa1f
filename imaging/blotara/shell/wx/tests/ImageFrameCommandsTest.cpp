// ImageFrameCommandsTest.cpp -- the image frame's commands on documents opened by the program:
// magnification marks, channels and the channel box, side-by-side widths, the tools in overlay,
// the undo texts, the selection rules of editing, the arrow keys, the context menus and Save As.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CChannelComboBox.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/CZQToolBar.h>

#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/DObjMgrXList.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MDrawObjectExt.h>
#include <drawobj/MRect.h>
#include <drawobj/MToolMgr.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CAutoTracerDlg.h>
#include <quantwx/CDefineGridCellsDlg.h>
#include <quantwx/CPenStyleDlg.h>
#include <quantwx/CObjectAttributesDlg.h>
#include <quantwx/InspObjectAttributes.h>
#include <quantwx/InspObjectMgr.h>
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <shellwx/InspImageInfoPanes.h>
#include <imag/DataSet.h>
#include <shell/CBlotaraImageDoc.h>
#include <settings/CPreferences.h>
#include <shell/ImageViewText.h>

#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/FontDialog.h>
#include <ui/GuiTest.h>
#include <ui/KeyState.h>
#include <ui/Splitter.h>

#include <wx/app.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

using Frame = CBlotaraImageMDI;

// The undo lists are the manager's own; the test reaches them as a derived class would.
struct UndoLists : MDrawObjectMgr {
    // Naming the members through the derived struct satisfies protected access. The resulting
    // pointers have the type of the class that declares the members, so they can be applied to any
    // MDrawObjectMgr and no UndoLists object is ever made.
    static constexpr auto codes = &UndoLists::m_undoCodes;
    static constexpr auto records = &UndoLists::m_undo;
};

// Looks at a dialog while it is up, then answers.
template <class Dialog>
class Inspect : public wxExpectModalBase<Dialog, Inspect<Dialog>> {
public:
    Inspect(std::function<int(Dialog*)> look) : m_look(std::move(look)) { }

protected:
    // Hands the live dialog to the test's function, which may check its fields and change them.
    // What the function returns becomes the answer of the modal dialog.
    int OnInvoked(Dialog* dialog) const override { return m_look(dialog); }

private:
    std::function<int(Dialog*)> m_look;
};

// What a menu item or button would show for a command. The defaults describe an item whose update
// handler sets nothing: enabled, without a mark and with no text of its own.
struct ItemState {
    bool enabled = true;
    bool checked = false;
    std::string text;
};

class ImageFrameCommands : public ui::testing::GuiTest {
protected:
    // Starts the program without a document, takes the splash down and gives the main window a
    // fixed client size. The layout checks at 900 pixels depend on that width.
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(app.InitInstance(""));
        app.PreTranslateMessage(wxKeyEvent(wxEVT_KEY_DOWN)); // the splash goes
        main = app.GetMainFrame();
        main->SetClientSize(900, 600);
        pump();
    }
    void TearDown() override
    {
        // The two handlers hold lambdas, some of which refer to locals of the finished test, so
        // they go before closing the documents can call into them.
        ui::setPopupMenuHandler({});
        ui::setKeyStateSource({});
        // Image frames live inside the main window, so the documents are closed first. Destroying
        // a frame is finished by the event loop, hence a pump after each step.
        app.CloseAllDocuments(TRUE);
        pump();
        main->Destroy();
        pump();
        GuiTest::TearDown();
    }

    std::string at(const char* name) const { return (m_root / name).string(); }

    // Opens a file through the application and returns the frame that is then active. The doc
    // member follows the file opened last, so after a second open it no longer belongs to the
    // first frame. A frame of another kind gives null, which the tests check.
    Frame* open(const std::string& path)
    {
        doc = dynamic_cast<CBlotaraImageDoc*>(app.OpenDocumentFile(path.c_str()));
        pump();
        EXPECT_NE(doc, nullptr);
        return dynamic_cast<Frame*>(main->MDIGetActive());
    }
    // Builds a data set of four 48 x 32 channels, SEP1.GEL to SEP4.GEL in the folder x.DIR, and
    // opens it. The files and channel names count from 1, while the document's arrays and the
    // splitter's columns count from 0: channel 3 is index 2.
    Frame* openFourChannels()
    {
        const std::string ds = at("x.ds");
        EXPECT_EQ(CreateDSFile(ds.c_str(), 7), 1);
        geltest::Gel g;
        g.width = 48;
        g.height = 32;
        for (int c = 1; c <= 4; ++c) {
            geltest::write(at("x.DIR") + "/SEP" + std::to_string(c) + ".GEL", g);
            setSepChannelName(ds.c_str(), c);
        }
        // The count is written after the four files and names are in place and before the set is
        // opened, so the document finds all four channels.
        setSepChannelCount(ds.c_str(), 4);
        return open(ds);
    }
    // Writes a single 120 x 80 gel and opens it. The tests rely on the size: a fast arrow step is
    // derived from the height of 80.
    Frame* openGel(const char* name)
    {
        geltest::Gel g;
        g.width = 120;
        g.height = 80;
        geltest::write(at(name), g);
        return open(at(name));
    }

    // Asks the frame for a command's state as the toolkit does before it draws a menu. Only what a
    // handler has set is copied over the defaults, so a command that no handler answers also reads
    // as enabled. A check for a disabled state is therefore the stronger one.
    static ItemState update(Frame* frame, int command)
    {
        wxUpdateUIEvent event(ui::wxIdOf(command));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        ItemState state;
        if (event.GetSetEnabled())
            state.enabled = event.GetEnabled();
        if (event.GetSetChecked())
            state.checked = event.GetChecked();
        if (event.GetSetText())
            state.text = event.GetText().utf8_string();
        return state;
    }
    // Sends the command as a menu choice to the frame itself and then lets the posted events run,
    // so a test can read the result at once. If the command opens a modal dialog, this returns
    // only after the dialog has been answered.
    static void command(Frame* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        pump();
    }
    // Sets the zoom on the views directly and not through a menu command, which allows values that
    // no menu item offers.
    static void setAllZooms(Frame* frame, double zoom)
    {
        for (blotara::DispXView* view : frame->DisplayViews())
            view->SetMagnification(zoom);
    }

    // Declared before the application and so destroyed after it: the folder outlives the program
    // that has files open in it.
    testkit::TempRoot m_root;
    CBlotaraApp app;
    CMainFrame* main = nullptr;
    CBlotaraImageDoc* doc = nullptr;
};

TEST_F(ImageFrameCommands, MagnificationChannelsAndTheChannelBox)
{
    Frame* frame = openFourChannels();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementOverlay);
    CSplitterWnd* splitter = frame->GetSideBySideSplitter();
    ASSERT_NE(splitter, nullptr);

    command(frame, Frame::ID_MAGNIFY_800 + 6); // 200%
    // The eleven zoom items have consecutive ids, and exactly the one at offset 6 may carry the
    // mark.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(update(frame, Frame::ID_MAGNIFY_800 + i).checked, i == 6) << i;
    setAllZooms(frame, 1.0 / 3.0);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(update(frame, Frame::ID_MAGNIFY_800 + i).checked) << "1/3 is no item's zoom: " << i;
    // 30% is the item nearest to 1/3. It was unmarked for 1/3 and is marked now, so the mark needs
    // the item's own zoom and not just a close one.
    command(frame, Frame::ID_MAGNIFY_800 + 9); // 30%
    EXPECT_TRUE(update(frame, Frame::ID_MAGNIFY_800 + 9).checked);

    // Reset Frame follows the zoom-area modes; a mode reaches every display.
    command(frame, Frame::ID_PAN);
    // Pan is no zoom-area mode, so there is no frame to reset; Previous Frame below makes the
    // command available again.
    EXPECT_FALSE(update(frame, Frame::ID_RESET_FRAME).enabled);
    EXPECT_TRUE(update(frame, Frame::ID_PAN).checked);
    for (blotara::DispXView* view : frame->DisplayViews())
        EXPECT_EQ(view->GetMouseMode(), blotara::kModePan);
    command(frame, Frame::ID_PREVIOUS_FRAME);
    EXPECT_TRUE(update(frame, Frame::ID_RESET_FRAME).enabled);
    command(frame, Frame::ID_RESET_FRAME);
    // Reset Frame does not keep the mode it was called from: the frame goes from Previous Frame to
    // Create Frame.
    EXPECT_EQ(frame->m_nCurrentMode, Frame::ID_CREATE_FRAME);
    EXPECT_TRUE(update(frame, Frame::ID_CREATE_FRAME).checked);

    // In overlay every tool but Select is disabled.
    EXPECT_TRUE(update(frame, Frame::ID_OBJECT_SELECT).enabled);
    // The same Text command is checked again after the switch to side by side, where it is
    // enabled, so the arrangement decides and not the tool.
    for (int tool :
         {Frame::ID_LINE, Frame::ID_RECTANGLE, Frame::ID_POLYLINE, Frame::ID_POLYGON, Frame::ID_ELLIPSE,
          Frame::ID_REGION, Frame::ID_TEXT, Frame::ID_AUTO_TRACER, Frame::ID_GRID, Frame::ID_OBJECT_ROTATE})
        EXPECT_FALSE(update(frame, tool).enabled) << tool;
    EXPECT_TRUE(update(frame, Frame::ID_OVERLAY).checked);
    EXPECT_FALSE(update(frame, Frame::ID_SIDE_BY_SIDE).checked);

    // View Channel 3 only: side by side with channel 3 alone, named in the channel box.
    command(frame, Frame::ID_VIEW_CHANNEL_1 + 2);
    EXPECT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    // Index 2 is the third channel. The command changes the arrangement, the shown channels and
    // the current channel together.
    EXPECT_EQ(doc->m_bChannelShown, (std::array<BOOL, 4>{0, 0, 1, 0}));
    EXPECT_EQ(doc->m_nCurrentChannel, 2);
    CChannelComboBox* box = main->ChannelBox();
    // The channel box is filled by its update event, which goes to the main window. The test sends
    // one itself so as not to wait for idle time. All four channels are listed although only one
    // is shown.
    wxUpdateUIEvent boxUpdate(CChannelComboBox::kId);
    main->ProcessWindowEvent(boxUpdate);
    EXPECT_EQ(box->GetCount(), 4u);
    EXPECT_EQ(box->GetStringSelection(), "3");
    EXPECT_TRUE(update(frame, Frame::ID_CHANNEL_1 + 2).checked);
    EXPECT_FALSE(update(frame, Frame::ID_CHANNEL_1).checked);
    EXPECT_TRUE(update(frame, Frame::ID_TEXT).enabled) << "side by side draws";

    // Channels 0 and 2 shown: columns 1 and 3 are zero wide, 0 and 2 share the width.
    doc->m_bChannelShown = {1, 0, 1, 0};
    command(frame, Frame::ID_SIDE_BY_SIDE);
    // Two columns share the client width, and each gives up 8 pixels. At a client width of 880
    // this makes 880 / 2 - 8 = 432. With one channel shown, further down, the column takes the
    // whole width less 8, which would be 872.
    const int half = splitter->GetClientSize().GetWidth() / 2 - 8;
    int widths[4] = {};
    for (int c = 0; c < 4; ++c) {
        int minimum = -1;
        // The second argument receives the width and the third the minimum, which is not looked
        // at.
        splitter->GetColumnInfo(c, widths[c], minimum);
    }
    EXPECT_EQ(widths[0], half);
    EXPECT_EQ(widths[1], 0);
    EXPECT_EQ(widths[2], half);
    EXPECT_EQ(widths[3], 0);
    int column = -1;
    splitter->GetActivePane(nullptr, &column);
    // A hidden channel keeps its column at zero width, so column numbers stay equal to channel
    // indexes, and the current channel 2 is found in column 2 and not in the second visible one.
    EXPECT_EQ(column, 2);

    // Fit to Window gives every pane the fitted pane's canvas zoom.
    command(frame, Frame::ID_FIT_TO_WINDOW);
    const std::vector<blotara::DispXView*> views = frame->DisplayViews();
    // The first view is read below, so the list must not be empty; two views are the least that
    // can show the zoom being shared.
    ASSERT_GE(views.size(), 2u);
    // The zoom is kept as a fraction. The numerator is converted to double first, since a division
    // of whole numbers would cut 3/2 down to 1.
    const double fitted = double(views[0]->GetZoomNumerator()) / views[0]->GetZoomDenominator();
    EXPECT_GT(fitted, 1.0) << "a 48 x 32 image fits a pane enlarged";
    // The panes are compared by the value of the fraction, so 4/2 and 2/1 count as the same zoom.
    for (blotara::DispXView* view : views)
        EXPECT_DOUBLE_EQ(double(view->GetZoomNumerator()) / view->GetZoomDenominator(), fitted);

    // Map opens the active view's map window and carries the mark while it shows.
    command(frame, Frame::ID_MAP);
    EXPECT_TRUE(update(frame, Frame::ID_MAP).checked);
    command(frame, Frame::ID_MAP);
    EXPECT_FALSE(update(frame, Frame::ID_MAP).checked);

    // The last shown channel stays: channel 1 off leaves channel 3 alone, channel 3 stays.
    command(frame, Frame::ID_CHANNEL_1);
    // Channels 1 and 3 were shown, so switching channel 1 off leaves {0, 0, 1, 0}. The next
    // command asks to switch off the only one left, and the array has to stay as it is.
    EXPECT_EQ(doc->m_bChannelShown, (std::array<BOOL, 4>{0, 0, 1, 0}));
    command(frame, Frame::ID_CHANNEL_1 + 2);
    EXPECT_EQ(doc->m_bChannelShown, (std::array<BOOL, 4>{0, 0, 1, 0}));
    // The first entry of widths only takes up the unused minimum here and no longer holds a column
    // width.
    splitter->GetColumnInfo(2, widths[2], widths[0]);
    EXPECT_EQ(widths[2], splitter->GetClientSize().GetWidth() - 8);
    command(frame, Frame::ID_MAGNIFY_800 + 4); // the picture: channel 3 alone at 400%

    // At 900 pixels the top bars do not fit one row: the channel bar takes a row of its own, so
    // its box stays inside it and inside the frame; at 1200 it goes back beside the Image bar.
    const auto screenRect = [](wxWindow* window) { return window->GetScreenRect(); };
    // The window's client area in screen coordinates, because the bars and the box have different
    // parents and can be compared only in a common system.
    const wxRect client(main->ClientToScreen(wxPoint(0, 0)), main->GetClientSize());
    EXPECT_TRUE(screenRect(main->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)).Contains(screenRect(box)));
    EXPECT_TRUE(client.Contains(screenRect(main->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR))));
    // Row 0 is the first row of the dock, so any higher number means that the bar was moved off
    // it.
    EXPECT_GT(main->DockManager().GetPane(main->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)).dock_row, 0);
    capture(main);
    main->SetClientSize(1200, 600);
    // The new layout is made while the events run; the dock row and the screen rectangles are read
    // only after that.
    pump();
    EXPECT_EQ(main->DockManager().GetPane(main->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)).dock_row, 0);
    EXPECT_TRUE(screenRect(main->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)).Contains(screenRect(box)));
}

TEST_F(ImageFrameCommands, LayoutCommandsSwitchTheChannelSelections)
{
    Frame* frame = openFourChannels();
    ASSERT_NE(frame, nullptr);
    DOMgrDoc* holder = doc->GetDOMgrDoc();
    ASSERT_NE(holder, nullptr);
    auto* first = dynamic_cast<DObjMgrXList*>(doc->ChannelManager(0));
    ASSERT_NE(first, nullptr);
    // The active layer follows the arrangement: the merged one in the overlay, that of the current
    // channel side by side. Editing the wrong one would put objects where the user does not see
    // them.
    EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument())
        << "the overlay works on the merged layer";
    EXPECT_EQ(first->getLinking(), 0) << "in the overlay the channels keep to their own objects";

    // Side by side: the first channel is current and every channel reaches the merged objects.
    command(frame, Frame::ID_SIDE_BY_SIDE);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    EXPECT_EQ(holder->getActiveDocument(), holder->getDocument(0));
    // Linking is switched for all four channel managers, not just for the current one, and goes
    // back to 0 with the return to the overlay.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(dynamic_cast<DObjMgrXList*>(doc->ChannelManager(c))->getLinking(), 1) << c;
    auto rect = std::make_unique<MRect>(CPoint(2, 2), CPoint(8, 8));
    // The plain pointer is taken before the move, because the manager owns the rectangle
    // afterwards and the test still needs it to select the object.
    MDrawObject* object = rect.get();
    first->addObject(std::move(rect), 0);
    first->selectObject(object);
    // Makes sure that there is a selection to lose; without it the check for an empty one after
    // the switch would prove nothing.
    ASSERT_EQ(first->getSelectedObjects().size(), 1u);

    // Back to the overlay: the hidden channel lets its selection go.
    command(frame, Frame::ID_OVERLAY);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementOverlay);
    // A selection left in a hidden channel could still be edited by a command although nobody sees
    // it.
    EXPECT_TRUE(first->getSelectedObjects().empty());
    EXPECT_EQ(first->getLinking(), 0);
    EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument());
}

TEST_F(ImageFrameCommands, EditingFollowsTheSelectionAndTheUndoCodes)
{
    Frame* frame = openGel("blot.gel");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nArrangement, blotara::kArrangementSingle);
    CBlotaraImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    MDrawObjectMgr* manager = view->GetActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(frame->ActiveCanvasDocument(), nullptr) << "the canvas is bound to the view's objects";

    // Undo and redo texts: empty stacks, a named code, a code without a name.
    ItemState undo = update(frame, Frame::ID_EDIT_UNDO);
    EXPECT_EQ(undo.text, "Can't Undo\tCtrl+Z");
    EXPECT_FALSE(undo.enabled);
    ItemState redo = update(frame, Frame::ID_EDIT_REDO);
    EXPECT_EQ(redo.text, "Can't Redo\tCtrl+R");
    EXPECT_FALSE(redo.enabled);
    (manager->*UndoLists::records).emplace_front();
    (manager->*UndoLists::codes).push_front(59);
    // One record and one code were put at the front together, so the two lists stay in step. The
    // record is empty and serves only for the text and the enabled state; both lists are cleared
    // again before any command could undo it.
    undo = update(frame, Frame::ID_EDIT_UNDO);
    EXPECT_EQ(undo.text, "Undo Move Objects\tCtrl+Z");
    EXPECT_TRUE(undo.enabled);
    (manager->*UndoLists::codes).front() = 60;
    // Code 60 has no name of its own, so only the bare word remains, with the key text still
    // behind the tab.
    EXPECT_EQ(update(frame, Frame::ID_EDIT_UNDO).text, "Undo\tCtrl+Z");
    (manager->*UndoLists::codes).clear();
    (manager->*UndoLists::records).clear();

    // Editing needs objects: one for cut, copy, duplicate and moves, two to align, three to space.
    EXPECT_FALSE(update(frame, Frame::ID_SELECT_ALL).enabled);
    std::vector<MDrawObject*> objects;
    for (int i = 0; i < 3; ++i) {
        // The three rectangles span 10 to 30, 40 to 60 and 70 to 90 across, each 5 lower than the
        // one before. The gaps between them let a selection rectangle take one, two or three.
        auto rect = std::make_unique<MRect>(CPoint(10 + 30 * i, 10 + 5 * i), CPoint(30 + 30 * i, 30 + 5 * i));
        objects.push_back(rect.get());
        manager->addObject(std::move(rect), 0);
    }
    EXPECT_TRUE(update(frame, Frame::ID_SELECT_ALL).enabled);
    // A command and the least number of selected objects that enables it. Each row is tried with 0
    // to 3 objects, so both sides of the limit are covered.
    struct Row {
        int command;
        std::size_t needed;
    };
    const Row rows[] = {{Frame::ID_EDIT_CUT, 1},       {Frame::ID_EDIT_COPY, 1},
                        {Frame::ID_DUPLICATE, 1},      {Frame::ID_MOVE_LEFT, 1},
                        {Frame::ID_MOVE_LEFT + 7, 1},  {Frame::ID_ALIGN_LEFT, 2},
                        {Frame::ID_ALIGN_LEFT + 5, 2}, {Frame::ID_SPACE_ACROSS, 3},
                        {Frame::ID_SPACE_DOWN, 3},     {Frame::ID_SET_FONT, 1}};
    for (std::size_t selected = 0; selected <= 3; ++selected) {
        manager->selectObject(nullptr);
        if (selected > 0) // the first `selected` objects lie wholly inside
            manager->selectInRect(CRect(0, 0, 30 * static_cast<int>(selected) + 5, 79));
        // The selection rectangle ends at 30 times the count plus 5. For two objects that is 65:
        // past the second, which ends at 60, and short of the third, which starts at 70.
        ASSERT_EQ(manager->getSelectedObjects().size(), selected);
        EXPECT_EQ(frame->HasSelectedObjects() != FALSE, selected > 0);
        for (const Row& row : rows)
            EXPECT_EQ(update(frame, row.command).enabled, selected >= row.needed)
                << row.command << " with " << selected << " selected";
    }

    // The arrow keys move the selection on the canvas: a pixel, a large step with Shift.
    manager->selectObject(nullptr);
    manager->selectObject(objects[0]);
    CRect before;
    objects[0]->getBoundingRect(before);
    // Keys go to the window with the focus, so the canvas must have it, and the pump lets the
    // change take effect before the key is sent.
    view->GetCanvas()->SetFocus();
    pump();
    key(WXK_RIGHT);
    pump();
    CRect after;
    objects[0]->getBoundingRect(after);
    EXPECT_EQ(after.left - before.left, 1);
    EXPECT_EQ(after.top, before.top);
    key(WXK_DOWN, wxMOD_SHIFT);
    pump();
    CRect fast;
    objects[0]->getBoundingRect(fast);
    // The fast step depends on the image and not on the zoom: 80 / 20 = 4 pixels down.
    EXPECT_EQ(fast.top - after.top, 80 / 20) << "a twentieth of the image height";

    // A text control with the focus keeps its arrows.
    auto* edit = new wxTextCtrl(frame, wxID_ANY, "abc", wxPoint(0, 0), wxSize(80, 24));
    edit->SetFocus();
    // With the caret at 0 the Right key has room to move, so position 1 afterwards shows that the
    // control itself received the key.
    edit->SetInsertionPoint(0);
    pump();
    key(WXK_RIGHT);
    pump();
    // Read again into after and compared with the last rectangle, so a move in either direction
    // would be noticed.
    objects[0]->getBoundingRect(after);
    EXPECT_EQ(after, fast) << "the objects stay";
    EXPECT_EQ(edit->GetInsertionPoint(), 1);
    edit->Destroy();
    pump();

    // Objects off hides every object and on shows them again.
    EXPECT_EQ(update(frame, Frame::ID_OBJECTS_TOGGLE).text, "&Hide objects");
    command(frame, Frame::ID_OBJECTS_TOGGLE);
    // The text names what the next click will do and not the present state, so it turns to "Show"
    // once the objects are hidden.
    EXPECT_EQ(update(frame, Frame::ID_OBJECTS_TOGGLE).text, "&Show objects");
    for (MDrawObject* object : objects)
        EXPECT_FALSE(object->isVisible());
    command(frame, Frame::ID_OBJECTS_TOGGLE);
    EXPECT_EQ(update(frame, Frame::ID_OBJECTS_TOGGLE).text, "&Hide objects");
    for (MDrawObject* object : objects)
        EXPECT_TRUE(object->isVisible());

    // Save As is offered for a gel and not for a TIFF named in capitals.
    EXPECT_TRUE(update(frame, Frame::ID_FILE_SAVE_AS).enabled);
}

TEST_F(ImageFrameCommands, ContextMenusFollowTheSelectionAndSaveAsRefusesTif)
{
    Frame* frame = openGel("blot.gel");
    ASSERT_NE(frame, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> firstItems;
    std::vector<bool> firstImages;
    // Takes the place of the popup on the screen and notes the first item of each menu and whether
    // it has an image. The number of entries therefore also tells how many menus were opened.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        firstItems.push_back(menu.FindItemByPosition(0)->GetItemLabel().utf8_string());
        firstImages.push_back(menu.FindItemByPosition(0)->GetBitmap().IsOk());
        return 0;
    });
    frame->OnContextMenu(wxPoint(100, 100));
    auto rect = std::make_unique<MRect>(CPoint(10, 10), CPoint(30, 30));
    MDrawObject* object = rect.get();
    manager->addObject(std::move(rect), 0);
    manager->selectObject(object);
    frame->OnContextMenu(wxPoint(100, 100));
    ui::setKeyStateSource([](int key) { return key == 0x01; }); // the left button held
    frame->OnContextMenu(wxPoint(100, 100));
    // Three context menu calls give only two entries: Paste with nothing selected, Cut with a
    // selection, and none while the left button is held.
    EXPECT_EQ(firstItems, (std::vector<std::string>{"&Paste\tCtrl+V", "Cu&t\tCtrl+X"}));
    EXPECT_EQ(firstImages, (std::vector<bool>{true, true})) << "Paste and Cut carry the main bar's images";

    // Object Manager opens its Inspector pane for the view's manager and carries the mark.
    EXPECT_FALSE(update(frame, Frame::ID_OBJECT_MANAGER).checked);
    main->SetActiveImageView(frame->ActiveImageView()); // as the view's activation does
    command(frame, Frame::ID_OBJECT_MANAGER);
    ASSERT_NE(main->FrameInspector(), nullptr);
    EXPECT_TRUE(main->FrameInspector()->IsShown());
    EXPECT_NE(dynamic_cast<InspObjectMgr*>(main->FrameInspector()->m_pCurrentPane), nullptr);
    // An object pane's document is the object manager, while the image file pane further down has
    // the image document.
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane->GetDocument(), manager);
    EXPECT_TRUE(update(frame, Frame::ID_OBJECT_MANAGER).checked);
    // The frame remembers which kind of pane it opened by its runtime class, here together with
    // the link flag on the view.
    EXPECT_EQ(frame->m_pInspectorPane, RUNTIME_CLASS(InspObjectMgr));
    EXPECT_EQ(frame->ActiveImageView()->m_bInspectorLinked, 1);
    capture(main->FrameInspector());

    // The select tool's double click on a selection sends Object Attributes to the active frame,
    // which shows its pane for the same manager: nothing goes to the pending-command hook.
    std::vector<int> pending;
    // Collects the commands that the frame passes on to the hook. The list has to stay empty,
    // which shows that the frame handled the commands itself.
    const auto previousHook =
        Frame::SetPendingCommandHook([&pending](Frame&, int command) { pending.push_back(command); });
    // The hooks can be read only by replacing them: empty ones go in, the current ones come out,
    // and the next line puts them back. The test keeps a copy to call.
    MToolMgr::FrameHooks hooks = MToolMgr::setFrameHooks({});
    MToolMgr::setFrameHooks(hooks);
    // Calling an empty std::function throws, so all three are checked before the first use.
    ASSERT_TRUE(hooks.activeObjectManager && hooks.sendCommand && hooks.textDialog);
    EXPECT_EQ(hooks.activeObjectManager(), manager);
    hooks.sendCommand(MToolMgr::kObjectAttributesCommand);
    pump();
    // The inspector keeps one current pane; Object Attributes has taken the place of the Object
    // Manager pane and shows the same manager.
    EXPECT_NE(dynamic_cast<InspObjectAttributes*>(main->FrameInspector()->m_pCurrentPane), nullptr);
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane->GetDocument(), manager);
    EXPECT_TRUE(update(frame, Frame::ID_OBJECT_ATTRIBUTES).checked);
    main->FrameInspector()->Hide();
    // The preferences' Object Attributes from the image frame runs the defaults dialog modally on
    // the main window's record.
    bool dialogShown = false;
    // The command below does not return while its dialog is up, so the answer is queued beforehand
    // and runs in the dialog's own event loop. It looks for the modal dialog among the top-level
    // windows, types a pen size and presses OK.
    wxTheApp->CallAfter([&dialogShown] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CObjectAttributesDlg*>(window); dialog && dialog->IsModal()) {
                dialogShown = true;
                dialog->SetDlgItemText(IDC_ATTR_PEN_SIZE, "7");
                // OK is sent to the dialog as a button event, so its normal closing code runs and
                // copies the typed value.
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(ok);
            }
    });
    command(frame, Frame::ID_PREF_OBJECT_ATTRIBUTES);
    EXPECT_TRUE(dialogShown);
    // The 7 typed into the dialog arrives in the main window's record and not merely in a copy
    // held by the image frame.
    EXPECT_EQ(main->GetPreferences()->objectValue(CPreferences::ObjectPenSize), 7);
    EXPECT_TRUE(pending.empty());
    // The hook refers to the local list, so the earlier one is put back before that list goes
    // away.
    Frame::SetPendingCommandHook(previousHook);

    // Image Properties shows the file pane of the active image.
    command(frame, Frame::ID_IMAGE_PROPERTIES);
    ASSERT_NE(main->ImageProperties(), nullptr);
    EXPECT_TRUE(main->ImageProperties()->IsShown());
    EXPECT_NE(dynamic_cast<InspImageFile*>(main->ImageProperties()->m_pCurrentPane), nullptr);
    EXPECT_EQ(main->ImageProperties()->m_pCurrentPane->GetDocument(), doc);
    pump();
    capture(main->ImageProperties());
    main->ImageProperties()->Hide();

    // Opening this file makes doc point to the TIFF's document, so the checks that need the first
    // document stand above.
    Frame* tif = openGel("X.TIF");
    ASSERT_NE(tif, nullptr);
    ASSERT_NE(tif, frame);
    // The extension is in capitals, so refusing it takes a comparison that ignores case.
    EXPECT_FALSE(update(tif, Frame::ID_FILE_SAVE_AS).enabled);
}

TEST_F(ImageFrameCommands, PenStyleSideBySideLeavesOverlayObjectsAndGridAsksUntilAnswered)
{
    Frame* frame = openFourChannels();
    ASSERT_NE(frame, nullptr);
    command(frame, Frame::ID_SIDE_BY_SIDE);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    // The name in parentheses marks the first object as one of the overlay's; b and c are the
    // channel's own. The commands below treat them differently for that reason alone.
    std::vector<MDrawObject*> objects;
    for (const char* name : {"(a)", "b", "c"}) {
        auto rect = std::make_unique<MRect>(CPoint(2 + 10 * int(objects.size()), 2),
                                            CPoint(8 + 10 * int(objects.size()), 8));
        objects.push_back(rect.get());
        manager->addObject(std::move(rect), 0);
        objects.back()->setName(name);
    }
    // The rest of the test depends on the parentheses staying in the name, so this is checked
    // before going on.
    ASSERT_EQ(objects[0]->getName(), "(a)");
    manager->selectInRect(CRect(0, 0, 40, 20));
    ASSERT_EQ(manager->getSelectedObjects().size(), 3u);
    EXPECT_TRUE(update(frame, Frame::ID_PEN_STYLE).enabled);
    // Clears the mark left by adding the objects, so that a mark found later comes from the pen
    // command.
    manager->setModified(0);
    const COLORREF red = RGB(255, 0, 0);
    wxTEST_DIALOG(command(frame, Frame::ID_PEN_STYLE), Inspect<CPenStyleDlg>([&](CPenStyleDlg* d) {
                      EXPECT_EQ(d->penSize, 1) << "the first object's pen";
                      d->penSize = 3;
                      d->penColor = red;
                      return wxID_OK;
                  }));
    // One message for the whole selection. The refused object does not stop the command: b and c
    // still get the new pen.
    EXPECT_EQ(messages, (std::vector<std::string>{Frame::kOverlayObjectsRefused}));
    EXPECT_EQ(objects[0]->getPenSize(), 1);
    EXPECT_NE(objects[0]->getPenColor(), red);
    for (int i : {1, 2}) {
        EXPECT_EQ(objects[i]->getPenSize(), 3) << i;
        EXPECT_EQ(objects[i]->getPenColor(), red) << i;
    }
    EXPECT_EQ(manager->isModified(), 1);

    // Only overlay objects: the message, nothing marked.
    messages.clear();
    manager->setModified(0);
    manager->selectObject(nullptr);
    manager->selectObject(objects[0]);
    wxTEST_DIALOG(command(frame, Frame::ID_PEN_STYLE), Inspect<CPenStyleDlg>([&](CPenStyleDlg* d) {
                      d->penSize = 5;
                      return wxID_OK;
                  }));
    // The dialog was answered with OK, yet nothing could be changed, so the message appears and
    // the manager stays unmodified.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(objects[0]->getPenSize(), 1);
    EXPECT_EQ(manager->isModified(), 0);

    // Set Font side by side: the same rule; the labels of b and c take the new size.
    messages.clear();
    manager->selectInRect(CRect(0, 0, 40, 20));
    // A copy by value, taken before the command, because the label's own font object may change
    // under it. The cast is not checked at run time and depends on the rectangles being
    // MDrawObjectExt objects.
    const CLogFont before = *static_cast<MDrawObjectExt*>(objects[0])->getNameLabel()->getFont();
    wxTEST_DIALOG(command(frame, Frame::ID_SET_FONT), Inspect<CFontDialog>([&](CFontDialog* d) {
                      EXPECT_EQ(d->m_pointSize, before.m_pointSize) << "the first object's label font";
                      d->m_pointSize = before.m_pointSize + 80;
                      return wxID_OK;
                  }));
    EXPECT_EQ(messages, (std::vector<std::string>{Frame::kOverlayObjectsRefused}));
    EXPECT_EQ(static_cast<MDrawObjectExt*>(objects[0])->getNameLabel()->getFont()->m_pointSize,
              before.m_pointSize);
    for (int i : {1, 2}) {
        auto* labelled = static_cast<MDrawObjectExt*>(objects[i]);
        EXPECT_EQ(labelled->getNameLabel()->getFont()->m_pointSize, before.m_pointSize + 80) << i;
        // The command sets the font of both labels of an object, the name and the comment.
        EXPECT_EQ(labelled->getCommentLabel()->getFont()->m_pointSize, before.m_pointSize + 80) << i;
    }

    // Grid: refused values ask again; Cancel goes back to Object Select.
    int shown = 0;
    // The expected dialogs are used up in order, one for each showing. The first returns OK with a
    // refused result and the dialog comes back, so the result field decides and not the return
    // code.
    wxTEST_DIALOG(command(frame, Frame::ID_GRID), Inspect<CDefineGridCellsDlg>([&](CDefineGridCellsDlg* d) {
                      ++shown;
                      d->result = CDefineGridCellsDlg::kRefused;
                      return wxID_OK;
                  }),
                  Inspect<CDefineGridCellsDlg>([&](CDefineGridCellsDlg* d) {
                      ++shown;
                      d->result = CDefineGridCellsDlg::kCancelled;
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(frame->m_nCurrentMode, Frame::ID_OBJECT_SELECT);
    wxTEST_DIALOG(command(frame, Frame::ID_GRID), Inspect<CDefineGridCellsDlg>([&](CDefineGridCellsDlg* d) {
                      d->result = CDefineGridCellsDlg::kStored;
                      return wxID_OK;
                  }));
    // A stored result ends the asking after one dialog, and only then does the grid mode begin, on
    // every display.
    EXPECT_EQ(frame->m_nCurrentMode, Frame::ID_GRID);
    for (blotara::DispXView* view : frame->DisplayViews())
        EXPECT_EQ(view->GetMouseMode(), blotara::kModeTool);

    // The frame took its own copy of the main frame's preferences.
    ASSERT_NE(frame->m_pPreferences, nullptr);
    // Two separate objects with the same values: a change to one does not reach the other by
    // itself.
    EXPECT_NE(frame->m_pPreferences.get(), main->GetPreferences());
    EXPECT_EQ(frame->m_pPreferences->LoadUseGridColumn(), main->GetPreferences()->LoadUseGridColumn());

    // Grid-Column Major twice restores the stored value; the message both times.
    messages.clear();
    const int stored = main->GetPreferences()->LoadUseGridColumn();
    command(frame, Frame::ID_GRID_COLUMN_MAJOR);
    // The command turns 0 into 1 and anything else into 0. The second call therefore gives back
    // the stored value as long as that is 0 or 1.
    EXPECT_EQ(main->GetPreferences()->LoadUseGridColumn(), stored == 0 ? 1 : 0);
    command(frame, Frame::ID_GRID_COLUMN_MAJOR);
    EXPECT_EQ(main->GetPreferences()->LoadUseGridColumn(), stored);
    // The vector is built with round brackets: two copies of the message, one for each command.
    EXPECT_EQ(messages, (std::vector<std::string>(2, Frame::kGridColumnMessage)));

    // The Auto Tracer opened from the frame hides when the frame goes.
    command(frame, CMainFrame::ID_AUTO_TRACER_SETUP);
    ASSERT_NE(CAutoTracerDlg::instance(), nullptr);
    EXPECT_TRUE(CAutoTracerDlg::instance()->IsShown());
    app.CloseAllDocuments(TRUE);
    pump();
    // The dialog is hidden and not destroyed when the image frame closes, so its instance is still
    // there.
    ASSERT_NE(CAutoTracerDlg::instance(), nullptr);
    EXPECT_FALSE(CAutoTracerDlg::instance()->IsShown());
}

} // namespace

TEST_F(ImageFrameCommands, ViewCommandsFollowTheSelectedRectanglesAndDeleteRemovesTheSelection)
{
    Frame* frame = openGel("blot.gel");
    ASSERT_NE(frame, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    // The rectangles span 10 to 30, 40 to 60 and 70 to 90 across, all at the same height.
    for (int i = 0; i < 3; ++i)
        manager->addObject(std::make_unique<MRect>(CPoint(10 + 30 * i, 10), CPoint(30 + 30 * i, 30)), 0);

    // A copy or an export takes one rectangle at most; Delete needs a selection; Insert is free
    // outside the overlay.
    struct Row {
        // The expected state is indexed directly by the number of selected rectangles: for a copy,
        // {true, true, false} means allowed with none or one and refused with two.
        int command;
        bool enabled[3]; // with 0, 1 and 2 rectangles selected
    };
    const Row rows[] = {
        {CBlotaraImageView::kCopyImageToFile, {true, true, false}},
        {CBlotaraImageView::kExportDrawObjects, {true, true, false}},
        {CBlotaraImageView::kInsertDrawObjects, {true, true, true}},
        {CBlotaraImageView::kEditDelete, {false, true, true}},
    };
    for (int selected = 0; selected <= 2; ++selected) {
        manager->selectObject(nullptr);
        if (selected > 0)
            manager->selectInRect(CRect(0, 0, 30 * selected + 5, 79));
        // Selection rectangles ending at 35 and 65 take exactly one and two objects. The last
        // round leaves two selected, which the deletions below start from.
        ASSERT_EQ(manager->getSelectedObjects().size(), static_cast<std::size_t>(selected));
        for (const Row& row : rows)
            EXPECT_EQ(update(frame, row.command).enabled, row.enabled[selected])
                << row.command << " with " << selected << " selected";
    }
    // The queued answer replies to the question asked before deleting. After No the selection is
    // still there, so the second try works on the same two rectangles.
    answers = {IDNO};
    command(frame, CBlotaraImageView::kEditDelete);
    EXPECT_EQ(manager->getObjectList().size(), 3U) << "No keeps them";
    answers = {IDYES};
    command(frame, CBlotaraImageView::kEditDelete);
    // Three objects less the two selected leave one.
    EXPECT_EQ(manager->getObjectList().size(), 1U) << "the two selected rectangles are gone";
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    command(frame, CBlotaraImageView::kEditDelete);
    // No answer is queued for this call, and the remaining rectangle is kept because it is not
    // selected.
    EXPECT_EQ(manager->getObjectList().size(), 1U) << "nothing selected, nothing deleted";

    // An overlaid data set: its objects export from no one channel, and nothing is inserted there.
    Frame* overlay = openFourChannels();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->m_nArrangement, blotara::kArrangementOverlay);
    EXPECT_TRUE(update(overlay, CBlotaraImageView::kCopyImageToFile).enabled);
    // With nothing selected the single gel allowed this export, so the overlay is what disables it
    // here.
    EXPECT_FALSE(update(overlay, CBlotaraImageView::kExportDrawObjects).enabled);
    EXPECT_FALSE(update(overlay, CBlotaraImageView::kInsertDrawObjects).enabled);
}
