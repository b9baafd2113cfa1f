// MDIFrameTest.cpp -- documents in tabs of a main window made by the multiple-document template,
// the command route through the active tab, and closing a tab.
#include <ui/CmdUI.h>
#include <ui/DialogTemplate.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/MDIFrame.h>
#include <ui/StatusBar.h>
#include <ui/View.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kCommand = 32800;
std::vector<std::string> g_route;
// What the views heard of the activation: "+A (A, B)" for A activated with (new A, old B).
std::vector<std::string> g_activations;

int commandId()
{
    return ui::wxIdOf(static_cast<int>(kCommand));
}

// A document that records the commands it sees and, when told to, handles them; its update-UI
// enables the command only for a document named "A".
class RouteDoc : public CDocument, public ui::CommandTarget {
    DECLARE_DYNCREATE(RouteDoc)
public:
    bool handles = false;
    BOOL OnCommand(UINT id) override
    {
        if (id != kCommand)
            return FALSE;
        g_route.push_back("document " + GetTitle());
        return handles ? TRUE : FALSE;
    }
    BOOL OnUpdateCommandUI(CCmdUI* ui) override
    {
        if (ui->m_nID != kCommand)
            return FALSE;
        ui->Enable(GetTitle() == "A");
        ui->SetText(("Process " + GetTitle()).c_str());
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(RouteDoc, CDocument)

std::string titleOf(const CView* view)
{
    return view->GetDocument() ? view->GetDocument()->GetTitle() : std::string("?");
}

class RouteView : public CView {
    DECLARE_DYNCREATE(RouteView)
public:
    RouteView()
    {
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                g_route.push_back("view " + titleOf(this));
                event.Skip();
            },
            commandId());
    }

    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override
    {
        const auto name = [](const CView* view) { return view ? titleOf(view) : std::string("-"); };
        g_activations.push_back((activate ? "+" : "-") + titleOf(this) + " (" + name(activated) + ", " +
                                name(deactivated) + ")");
    }

protected:
    void OnDraw(CDC* dc) override { dc->TextOut(10, 10, ("Document " + titleOf(this)).c_str()); }
};
IMPLEMENT_DYNCREATE(RouteView, CView)

class RouteChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(RouteChild)
public:
    RouteChild()
    {
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                CDocument* doc = GetActiveDocument();
                g_route.push_back("child " + (doc ? doc->GetTitle() : std::string("?")));
                event.Skip();
            },
            commandId());
    }
};
IMPLEMENT_DYNCREATE(RouteChild, CMDIChildWnd)

class MdiFrames : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_route.clear();
        g_activations.clear();
        main = new CMDIFrameWnd(nullptr, wxID_ANY, "Documents", wxPoint(0, 0), wxSize(520, 360));
        auto* bar = new wxMenuBar;
        auto* menu = new wxMenu;
        menu->Append(commandId(), "Process");
        bar->Append(menu, "Edit");
        main->SetMenuBar(bar);
        main->Bind(
            wxEVT_MENU,
            [](wxCommandEvent& event) {
                g_route.push_back("main");
                event.Skip();
            },
            commandId());
        wxTheApp->Bind(wxEVT_MENU, &MdiFrames::onAppCommand, commandId());
        wxTheApp->SetTopWindow(main);
        main->Show();
        pump();
    }
    void TearDown() override
    {
        wxTheApp->Unbind(wxEVT_MENU, &MdiFrames::onAppCommand, commandId());
        GuiTest::TearDown();
    }
    static void onAppCommand(wxCommandEvent&) { g_route.push_back("application"); }

    // A document titled `title` in a new tab.
    RouteDoc* open(const char* title)
    {
        auto* doc = dynamic_cast<RouteDoc*>(docTemplate.OpenDocumentFile(nullptr));
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr)
            return nullptr;
        doc->SetTitle(title);
        frameOf(doc)->SetTitle(title);
        pump();
        return doc;
    }
    static RouteChild* frameOf(CDocument* doc)
    {
        auto* view = dynamic_cast<CView*>(doc->GetViews().front());
        return dynamic_cast<RouteChild*>(view->GetParentFrame());
    }
    std::vector<std::string> sendCommand()
    {
        g_route.clear();
        wxCommandEvent event(wxEVT_MENU, commandId());
        event.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(event);
        return g_route;
    }

    CMultiDocTemplate docTemplate{0, RUNTIME_CLASS(RouteDoc), RUNTIME_CLASS(RouteChild),
                                  RUNTIME_CLASS(RouteView)};
    CMDIFrameWnd* main = nullptr;
};

TEST_F(MdiFrames, CommandsTravelTheActiveTabsViewDocumentFrameThenMainAndApplication)
{
    RouteDoc* a = open("A");
    RouteDoc* b = open("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(docTemplate.GetDocuments().size(), 2u);
    EXPECT_EQ(main->GetNotebook()->GetPageCount(), 2u);
    // The tab opened last is the active one.
    EXPECT_EQ(main->MDIGetActive(), frameOf(b));
    EXPECT_EQ(sendCommand(),
              (std::vector<std::string>{"view B", "document B", "child B", "main", "application"}));

    main->MDIActivate(frameOf(a));
    pump();
    EXPECT_EQ(main->MDIGetActive(), frameOf(a));
    EXPECT_EQ(sendCommand(),
              (std::vector<std::string>{"view A", "document A", "child A", "main", "application"}));

    // A stop that handles the command ends the route.
    a->handles = true;
    EXPECT_EQ(sendCommand(), (std::vector<std::string>{"view A", "document A"}));

    // Update-UI reaches the active tab's document: A enables the item, B grays it.
    wxMenuItem* item = main->GetMenuBar()->FindItem(commandId());
    ASSERT_NE(item, nullptr);
    main->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_EQ(item->GetItemLabelText(), "Process A");
    main->MDIActivate(frameOf(b));
    pump();
    main->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(item->IsEnabled());
    EXPECT_EQ(item->GetItemLabelText(), "Process B");

    expectLegible(main);
    capture(main);
}

TEST_F(MdiFrames, ClosingATabClosesItsDocumentAndTheOtherTabTakesOver)
{
    RouteDoc* a = open("A");
    RouteDoc* b = open("B");
    ASSERT_TRUE(a && b);
    RouteChild* frameB = frameOf(b);
    EXPECT_TRUE(frameB->Close());
    pump();
    // The template's document went with its last frame; the other stays with its view.
    const std::vector<CDocument*> docs = docTemplate.GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs.front(), a);
    EXPECT_EQ(a->GetViews().size(), 1u);
    EXPECT_EQ(main->GetNotebook()->GetPageCount(), 1u);
    EXPECT_EQ(main->MDIGetActive(), frameOf(a));
    EXPECT_EQ(sendCommand(),
              (std::vector<std::string>{"view A", "document A", "child A", "main", "application"}));

    // A frame for a document the template does not keep leaves that document alone.
    RouteDoc outside;
    outside.SetTitle("C");
    CMDIChildWnd* frameC = docTemplate.CreateNewFrame(&outside, nullptr, main);
    ASSERT_NE(frameC, nullptr);
    docTemplate.InitialUpdateFrame(frameC, &outside, TRUE);
    pump();
    EXPECT_EQ(outside.GetViews().size(), 1u);
    EXPECT_TRUE(frameC->Close());
    pump();
    EXPECT_TRUE(outside.GetViews().empty());
    EXPECT_EQ(docTemplate.GetDocuments().size(), 1u);
    expectLegible(main);
}

TEST_F(MdiFrames, ActivatingATabActivatesItsViewAndDeactivatesTheOneBefore)
{
    using List = std::vector<std::string>;
    // A new tab's view is told once it is made, before its document gets its title.
    RouteDoc* a = open("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_activations, (List{"+Untitled (Untitled, -)"}));
    g_activations.clear();
    RouteDoc* b = open("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_activations, (List{"-A (Untitled, A)", "+Untitled (Untitled, A)"}));

    // The program's activation, then the user's choice of a tab.
    g_activations.clear();
    main->MDIActivate(frameOf(a));
    pump();
    EXPECT_EQ(g_activations, (List{"-B (A, B)", "+A (A, B)"}));
    g_activations.clear();
    main->MDIActivate(frameOf(a));
    frameOf(a)->ActivateFrame();
    pump();
    EXPECT_TRUE(g_activations.empty()) << "an active tab activated again tells nobody";
    main->GetNotebook()->SetSelection(main->GetNotebook()->GetPageIndex(frameOf(b)));
    pump();
    EXPECT_EQ(g_activations, (List{"-A (B, A)", "+B (B, A)"}));

    // Closing the active tab activates the one left, while the closing view is still there.
    g_activations.clear();
    EXPECT_TRUE(frameOf(b)->Close());
    pump();
    EXPECT_EQ(g_activations, (List{"-B (A, B)", "+A (A, B)"}));
}

TEST_F(MdiFrames, AFilePathIsRefusedWithNothingLeftBehind)
{
    EXPECT_EQ(docTemplate.OpenDocumentFile("/tmp/some.file"), nullptr);
    EXPECT_TRUE(docTemplate.GetDocuments().empty());
    EXPECT_EQ(main->GetNotebook()->GetPageCount(), 0u);
}

TEST_F(MdiFrames, APromptGivesWayToTheIdlePromptNotToTheTextBeforeIt)
{
    main->SetStatusBar(new ui::StatusBar(main, wxID_ANY));
    main->GetStatusBar()->SetFieldsCount(2);
    main->GetMenuBar()->GetMenu(0)->FindItem(commandId())->SetHelp("Process the document");
    // A position written by a mouse mode, then the menu pointed at and left.
    main->SetStatusText("x 12, y 40", 0);
    main->SetStatusText("Mode: Pixel Locator", 1);
    wxMenu* menu = main->GetMenuBar()->GetMenu(0);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    main->ProcessWindowEvent(open);
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, commandId(), menu);
    main->ProcessWindowEvent(highlight);
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(0), "Process the document");
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, menu);
    main->ProcessWindowEvent(close);
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(0), ui::kIdlePrompt) << "the old position is stale";
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(1), "Mode: Pixel Locator") << "other panes keep theirs";
}

} // namespace
