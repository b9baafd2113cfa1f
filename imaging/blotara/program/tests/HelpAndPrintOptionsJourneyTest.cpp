// HelpAndPrintOptionsJourneyTest.cpp -- the help book as a user opens it (Help > Index, Using
// Help, the Help buttons of the dialogs and panes, each at its own page), the menu pictures after
// a theme change, and Print Options from the image menu.
#include "BlotaraJourney.h"

#include <display/DispXContainer.h>
#include <display/DispXPrintOptionsDlg.h>
#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorFrame.h>
#include <graphswx/CBlotaraGraphMDI.h>
#include <graphswx/CBlotaraGraphView.h>
#include <graphswx/CSlopeIntegPane.h>
#include <quantwx/CBackgroundCorrectionDlg.h>
#include <settings/BlotaraProfile.h>
#include <shellwx/CBlotaraImageView.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspSpotFinder.h>
#include <ui/HelpBook.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

namespace {

using M = CBlotaraImageMDI;

// Gathers the help requests the program makes, so a test can check which page was asked for
// without reading the help window. The observer is set through a static function and outlives a
// single window, so the fixture puts it in place and takes it away around each test.
class BlotaraHelp : public BlotaraJourney {
protected:
    void SetUp() override
    {
        BlotaraJourney::SetUp();
        ui::CHelpBook::SetRequestObserver([this](const ui::HelpRequest& r) { requests.push_back(r); });
    }

    void TearDown() override
    {
        // The observer holds this fixture's address, so it is replaced by an empty one while the
        // fixture still exists.
        ui::CHelpBook::SetRequestObserver({});
        BlotaraJourney::TearDown();
    }

    CMainFrame* main() { return program.app()->GetMainFrame(); }

    /// The button `id` of `window` pressed as a click presses it.
    static void press(wxWindow* window, int id)
    {
        // The event goes straight to the button, so this works in a dialog that is answered
        // without being shown and for a button covered by another window. Handling is finished
        // when the call returns, so a caller can look at the requests without pumping. A missing
        // button fails the test but returns only from this helper.
        wxWindow* button = window->FindWindow(ui::wxIdOf(id));
        ASSERT_NE(button, nullptr) << "button " << id;
        wxCommandEvent pressed(wxEVT_BUTTON, button->GetId());
        pressed.SetEventObject(button);
        button->ProcessWindowEvent(pressed);
    }

    /// The page the last request showed ("" for the contents); "none" without a request.
    std::string lastPage() const
    {
        // "none" keeps a button that did nothing apart from one that opened the contents, which
        // gives an empty string.
        if (requests.empty())
            return "none";
        return requests.back().kind == ui::HelpRequest::Topic ? requests.back().topic : "";
    }

    // In order of arrival. A test empties it before a step whose page could otherwise be matched
    // by an earlier request.
    std::vector<ui::HelpRequest> requests;
};

TEST_F(BlotaraHelp, IndexUsingHelpAndEveryHelpButtonOpenTheBookAtTheirPages)
{
    ASSERT_NE(startOn(copyGelWithObjects("help")), nullptr);
    main()->SetHelpBookPath(BLOTARA_HELP_BOOK);

    // F1 and Help > Index of the image menu: the book's contents, in a window a user sees.
    key(WXK_F1);
    pump();
    ASSERT_EQ(requests.size(), 1u) << "F1";
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    ASSERT_TRUE(chooseFromMenu(57667));
    // The count shows that the menu command made a request of its own; the kind alone would also
    // match the one F1 left behind.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    ASSERT_NE(main()->HelpBook(), nullptr);
    wxFrame* help = main()->HelpBook()->GetController()->GetFrame();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->IsShown());

    ASSERT_TRUE(chooseFromMenu(57668)) << "Using Help";
    EXPECT_EQ(lastPage(), "usinghelp.html");

    // The Background Correction preferences dialog's Help.
    requests.clear();
    // The lambda runs in place of the modal loop, and what it returns is what the caller gets as
    // the dialog's result. Help is pressed inside it, while the dialog exists, and Cancel then
    // ends it.
    wxTEST_DIALOG(EXPECT_TRUE(chooseFromMenu(M::ID_PREF_BACKGROUND_CORRECTION)),
                  Answer<CBackgroundCorrectionDlg>([&](CBackgroundCorrectionDlg* dialog) {
                      press(dialog, IDC_BG_HELP);
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(lastPage(), "bgdefaults.html");

    // The Inspector panes' Help buttons, each pane opened from the Analysis menu.
    const auto pane = [&] {
        // Looked up at each call, because the menu commands below change the current pane. It is
        // null without an Inspector, and a dynamic_cast of null stays null, so the checks catch
        // both a missing pane and one of another type.
        return main()->FrameInspector() ? main()->FrameInspector()->m_pCurrentPane : nullptr;
    };
    ASSERT_TRUE(chooseFromMenu(M::ID_BACKGROUND_CORRECTION));
    ASSERT_NE(dynamic_cast<InspBackgroundCorrection*>(pane()), nullptr);
    press(pane(), InspBackgroundCorrection::IDC_HELP);
    EXPECT_EQ(lastPage(), "bgpane.html");
    ASSERT_TRUE(chooseFromMenu(M::ID_SPOT_FINDER));
    ASSERT_NE(dynamic_cast<InspSpotFinder*>(pane()), nullptr);
    press(pane(), InspSpotFinder::IDC_HELP);
    EXPECT_EQ(lastPage(), "spotfinder.html");
    pump();

    // Context help: the click after the command picks a button of the pane, whose page opens.
    // The help window, shown by now, must not lie over the pane.
    help->Hide();
    main()->FrameInspector()->Raise();
    pump();
    // The page expected after the context click is the same one the Help button just opened, so
    // the old request must go or the check would pass without a click.
    requests.clear();
    // The command returns with the mode still on, waiting for a click. That is why a real pointer
    // click follows here instead of press(), and why the mode must be off after it.
    ASSERT_TRUE(ui::sendCommand(main(), ui::wxIdOf(57669)));
    EXPECT_TRUE(ui::inContextHelp());
    wxWindow* button = pane()->FindWindow(ui::wxIdOf(InspSpotFinder::IDC_HELP));
    ASSERT_NE(button, nullptr);
    click(button, {button->GetClientSize().x / 2, button->GetClientSize().y / 2});
    pump();
    EXPECT_FALSE(ui::inContextHelp());
    EXPECT_EQ(lastPage(), "spotfinder.html");

    // The page a user reads: the help window at the spot finder's page.
    help->SetSize(800, 600);
    help->Raise();
    pump();
    // A request tells only which page was asked for. The title comes from the page the HTML window
    // has loaded, so it shows that the book holds that page and opened it.
    const std::string page = main()
                                 ->HelpBook()
                                 ->GetController()
                                 ->GetHelpWindow()
                                 ->GetHtmlWindow()
                                 ->GetOpenedPageTitle()
                                 .utf8_string();
    EXPECT_EQ(page, "Spot Finder pane");
    capture(help);
}

TEST_F(BlotaraHelp, TheGraphWindowsHelpMenuAndTheSlopeIntegrationPaneOpenTheBook)
{
    CBlotaraImageMDI* frame = startOn(copyGel());
    ASSERT_NE(frame, nullptr);
    main()->SetHelpBookPath(BLOTARA_HELP_BOOK);
    // A line across the lanes and its graph, from the image menu.
    ASSERT_TRUE(chooseFromMenu(M::ID_LINE));
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    drag(canvas, at(canvas, 20, 60), at(canvas, 300, 60));
    pump();
    // The graph command works on the selection, so the drawing tool is left for the select tool
    // and the new line is selected first.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
    ASSERT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
    ASSERT_TRUE(chooseFromMenu(M::ID_CREATE_GRAPH));
    ASSERT_NE(dynamic_cast<CBlotaraGraphMDI*>(main()->GetActiveChild()), nullptr) << "the graph opened";

    ASSERT_TRUE(chooseFromMenu(57667)) << "Index of the graph menu";
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    ASSERT_TRUE(chooseFromMenu(CBlotaraGraphMDI::ID_HELP_USING));
    EXPECT_EQ(lastPage(), "usinghelp.html");

    ASSERT_TRUE(chooseFromMenu(CBlotaraGraphView::ID_PEAK_FINDER));
    CView* pane = main()->FrameInspector() ? main()->FrameInspector()->m_pCurrentPane : nullptr;
    ASSERT_NE(dynamic_cast<CSlopeIntegPane*>(pane), nullptr)
        << "Peak Finder shows the Slope Integration pane";
    press(pane, CSlopeIntegPane::IDC_HELP);
    EXPECT_EQ(lastPage(), "slopeinteg.html");
}

TEST_F(BlotaraHelp, AHelpBookThatCannotBeReadIsNamedInAMessage)
{
    ASSERT_NE(startOn(copyGel()), nullptr);
    // Nothing creates this file in the test's folder, so opening the book fails: no book object is
    // kept and a single message carries the file name.
    main()->SetHelpBookPath(m_root / "gone.htb");
    ASSERT_TRUE(chooseFromMenu(57667));
    EXPECT_EQ(main()->HelpBook(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.htb"), std::string::npos) << messages[0];
}

TEST_F(BlotaraHelp, AThemeChangeReloadsTheMenuPicturesInTheirOrder)
{
    ASSERT_NE(startOn(copyGel()), nullptr);
    CCoolMenuManager& model = main()->MenuManager().model();
    const std::vector<UINT> toolbars = model.toolbars();
    const int openImage = model.imageOf(57601);
    // Without a picture to begin with, the comparison after the theme change could pass on two
    // missing ones.
    ASSERT_GE(openImage, 0);
    // A popup opened once holds the keys of the window in force.
    wxMenuBar* bar = main()->GetMenuBar();
    wxMenu* file = nullptr;
    // FindItem also fills in the popup that holds the item; the open and close events below need
    // it.
    wxMenuItem* open = bar->FindItem(ui::wxIdOf(57601), &file);
    ASSERT_NE(open, nullptr);
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, file);
    opened.SetEventObject(main());
    main()->ProcessWindowEvent(opened);
    wxMenuEvent closed(wxEVT_MENU_CLOSE, 0, file);
    closed.SetEventObject(main());
    main()->ProcessWindowEvent(closed);
    // There must be a table now, or finding none after the theme change would prove nothing.
    ASSERT_NE(model.acceleratorTable(), nullptr);

    wxSysColourChangedEvent changed;
    changed.SetEventObject(main());
    main()->ProcessWindowEvent(changed);
    pump();

    EXPECT_EQ(model.toolbars(), toolbars) << "every toolbar again, in its first order";
    EXPECT_EQ(model.imageOf(57601), openImage);
    EXPECT_EQ(model.acceleratorTable(), nullptr) << "the keys are read again at the next opening";
    // Looked up afresh, so the check does not depend on the item found before the pictures were
    // reloaded.
    open = bar->FindItem(ui::wxIdOf(57601));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->GetBitmap().IsOk()) << "Open keeps its picture";
}

TEST_F(BlotaraHelp, PrintOptionsOfTheFileMenuKeepTheChosenMagnification)
{
    ASSERT_NE(startOn(copyGel()), nullptr);
    wxMenuItem* item = main()->GetMenuBar()->FindItem(ui::wxIdOf(M::ID_PRINT_OPTIONS));
    ASSERT_NE(item, nullptr) << "Print Options is on the image menu";
    EXPECT_EQ(item->GetItemLabel().utf8_string(), "Print &Options...");

    // A reference to options shared by the program, so the dialog's changes show through it. The
    // copy on the next line is what puts them back at the end.
    blotara::ContainerPrintOptions& options = blotara::DispXContainer::PrintOptions();
    const blotara::ContainerPrintOptions before = options;
    std::string title;
    std::vector<std::string> entries;
    wxTEST_DIALOG(EXPECT_TRUE(chooseFromMenu(M::ID_PRINT_OPTIONS)),
                  Answer<blotara::DispXPrintOptionsDlg>([&](blotara::DispXPrintOptionsDlg* dialog) {
                      title = dialog->GetTitle().utf8_string();
                      auto* list = dynamic_cast<wxChoice*>(
                          dialog->FindWindow(ui::wxIdOf(blotara::IDC_PRINT_ZOOM_LIST)));
                      // Leaving here keeps the entries empty, which the size check after the
                      // dialog reports.
                      if (list == nullptr)
                          return wxID_CANCEL;
                      for (unsigned i = 0; i < list->GetCount(); ++i)
                          entries.push_back(list->GetString(i).utf8_string());
                      list->SetSelection(2);
                      // SetSelection sends no event of its own, so the choice is announced by hand
                      // as a user's pick would be. Index 2 is "200%", which OK stores as a
                      // magnification of 2.0 with fitting to the page off.
                      wxCommandEvent chosen(wxEVT_CHOICE, list->GetId());
                      chosen.SetEventObject(list);
                      list->ProcessWindowEvent(chosen);
                      press(dialog, IDOK);
                      return wxID_OK;
                  }));
    EXPECT_EQ(title, "Print Options");
    ASSERT_EQ(entries.size(), 8u) << "seven magnifications and the display's own";
    EXPECT_EQ(entries[2], "200%");
    EXPECT_FLOAT_EQ(options.record.magnification, 2.0F);
    EXPECT_EQ(options.record.scaleToFitPage, 0);
    EXPECT_EQ(options.owner, wxTheApp->GetTopWindow()) << "the program's main window owns the options";
    options = before;
}

} // namespace

namespace {

class BlotaraRecentFiles : public BlotaraJourney {
protected:
    CMainFrame* main() { return program.app()->GetMainFrame(); }

    void closeAll()
    {
        // Answers No to questions asked while closing, replacing whatever answers were left over.
        answers = {IDNO, IDNO, IDNO, IDNO, IDNO, IDNO};
        while (CMDIChildWnd* child = main()->MDIGetActive()) {
            child->Close(true);
            // Lets the closed window go before the loop asks for the active one again.
            pump();
        }
    }
};

TEST_F(BlotaraRecentFiles, TheFileMenuListsTheGelsOpenedLastAndReopensThem)
{
    const std::string first = copyGelWithObjects("first");
    const std::string second = copyGelWithObjects("second");
    ASSERT_NE(startOn(first), nullptr);
    ASSERT_NE(program.app()->OpenDocumentFile(second.c_str()), nullptr);
    pump();
    EXPECT_EQ(main()->RecentFiles(), (std::vector<std::string>{second, first})) << "the newest first";
    EXPECT_EQ(blotara::profileString("Recent File List", "File1", ""), second) << "kept in the profile";

    // With every image closed the main window's File popup lists them where Recent File stood.
    closeAll();
    wxMenuBar* bar = main()->GetMenuBar();
    // This id is the second entry. The list is second, first at this point, so the entry is "&2 "
    // followed by the path of the first gel.
    wxMenuItem* entry = bar->FindItem(ui::wxIdOf(57617));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetItemLabel().utf8_string(), "&2 " + first);
    ASSERT_TRUE(chooseFromMenu(57617));
    ASSERT_NE(dynamic_cast<CBlotaraImageMDI*>(main()->GetActiveChild()), nullptr) << "the first gel opened";
    // Reopening moves a file to the front and does not list it twice, so the second entry is now
    // the second gel, the one removed below.
    EXPECT_EQ(main()->RecentFiles(), (std::vector<std::string>{first, second}));

    // A file that is gone: the open's message, and the entry leaves the list.
    closeAll();
    fs::remove(second);
    ASSERT_TRUE(chooseFromMenu(57617));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Failed to open document.") << ::testing::PrintToString(messages);
    EXPECT_EQ(main()->RecentFiles(), (std::vector<std::string>{first}));
    // One file is left in the list, so the second entry has gone from the menu as well.
    EXPECT_EQ(main()->GetMenuBar()->FindItem(ui::wxIdOf(57617)), nullptr);
}

} // namespace
