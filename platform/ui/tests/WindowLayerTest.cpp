// WindowLayerTest.cpp -- template dialogs, data exchange, messages, accelerators, popup menus and
// the inverting buffer, driven through the toolkit under a display.
#include <ui/Commands.h>
#include <ui/Dialog.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/View.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include <string>
#include <vector>
#include <wx/textctrl.h>

namespace {

const ui::DialogTemplate kSettings{
    100,
    "Settings",
    160,
    60,
    {
        {ui::ControlKind::Static, IDC_STATIC, "Count:", 7, 9, 30, 9},
        {ui::ControlKind::Edit, 101, "", 40, 7, 40, 12},
        {ui::ControlKind::Edit, 102, "", 40, 22, 40, 12},
        {ui::ControlKind::Edit, 103, "", 90, 7, 60, 12},
        {ui::ControlKind::Button, 104, "Apply", 7, 40, 40, 14},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 60, 40, 40, 14},
        {ui::ControlKind::Button, IDCANCEL, "Cancel", 110, 40, 40, 14},
    },
};

class SettingsDialog : public CDialog {
public:
    SettingsDialog() : CDialog(kSettings) { }
    int m_count = 3;
    float m_gain = 0.25f;
    std::string m_name = "lane";
    int applied = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 101, m_count);
        DDX_Text(dx, 102, m_gain);
        DDX_Text(dx, 103, m_name);
    }
    BOOL OnInitDialog() override
    {
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++applied; }, 104);
        return CDialog::OnInitDialog();
    }
};

// A view that draws its document's number in twips and remembers what it was told.
class CountView : public CView {
public:
    std::vector<LPARAM> hints;
    std::vector<std::string> drawn;
    int value = 0;

    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* object) override
    {
        hints.push_back(hint);
        CView::OnUpdate(sender, hint, object);
    }

protected:
    void OnDraw(CDC* dc) override
    {
        dc->SetMapMode(MM_TWIPS);
        CPoint p(1440, -1440);
        dc->LPtoDP(&p);
        drawn.push_back(std::to_string(value) + (dc->IsPrinting() ? " printing" : " screen") + " " +
                        std::to_string(p.x) + "," + std::to_string(p.y));
        dc->TextOut(1440, -1440, std::to_string(value));
    }
};

} // namespace

using WindowLayer = ui::testing::GuiTest;

TEST_F(WindowLayer, ViewsPaintThroughTheModelAndFollowTheirDocument)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(300, 200));
    auto* view = new CountView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 300, 200)));
    CDocument doc;
    doc.AddView(view);
    frame->Show();
    view->OnInitialUpdate();
    pump();
    ASSERT_FALSE(view->drawn.empty());
    EXPECT_EQ(view->drawn.back(), "0 screen 96,96"); // one inch at 96 dots per inch
    view->value = 7;
    doc.UpdateAllViews(nullptr, 4);
    view->Update();
    pump();
    EXPECT_EQ(view->hints.back(), 4);
    EXPECT_EQ(view->drawn.back(), "7 screen 96,96");
    frame->Destroy();
    pump();
    EXPECT_TRUE(doc.GetViews().empty()); // the view left its document when it was destroyed
}

TEST_F(WindowLayer, TemplateDialogExchangesDataAndRefusesBadNumbers)
{
    auto* dlg = new SettingsDialog;
    ASSERT_TRUE(dlg->Create());
    pump();
    EXPECT_EQ(dlg->GetDlgItemText(101), "3");
    EXPECT_EQ(dlg->GetDlgItemText(102), "0.25");
    EXPECT_EQ(dlg->GetDlgItemText(103), "lane");
    // Dialog units become pixels through the dialog's font: the edit is 40 units wide.
    EXPECT_EQ(dlg->GetDlgItem(101)->GetSize().x, dlg->ConvertDialogToPixels(wxSize(40, 0)).x);
    EXPECT_EQ(dlg->GetDlgItem(IDOK)->GetId(), wxID_OK);

    dlg->SetDlgItemText(101, " 12 ");
    dlg->SetDlgItemText(102, "1e-3");
    dlg->SetDlgItemText(103, "gel 2");
    EXPECT_TRUE(dlg->UpdateData(TRUE));
    EXPECT_EQ(dlg->m_count, 12);
    EXPECT_FLOAT_EQ(dlg->m_gain, 0.001f);
    EXPECT_EQ(dlg->m_name, "gel 2");

    dlg->SetDlgItemText(101, "12x");
    dlg->SetDlgItemText(103, "kept");
    EXPECT_FALSE(dlg->UpdateData(TRUE));
    EXPECT_EQ(dlg->m_count, 12);
    EXPECT_EQ(dlg->m_name, "gel 2"); // the round stopped at the bad field
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter an integer."});

    // A real click on a button reaches the dialog's handler.
    click(dlg->GetDlgItem(104), wxPoint(5, 5));
    EXPECT_EQ(dlg->applied, 1);
}

TEST_F(WindowLayer, SentMessagesAnswerAtOncePostedOnesAfterTheCurrentEvent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "messages");
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    ui::onMessage(frame, WM_USER + 4, [&](WPARAM w, LPARAM l) {
        seen.emplace_back(w, l);
        return LRESULT(7);
    });
    EXPECT_EQ(ui::sendMessage(frame, WM_USER + 4, 2, 3), 7);
    EXPECT_EQ(ui::sendMessage(frame, WM_USER + 5), 0); // nobody answers
    ui::postMessage(frame, WM_USER + 4, 5, 6);
    EXPECT_EQ(seen.size(), 1u);
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::pair<WPARAM, LPARAM>(5, 6)));
}

TEST_F(WindowLayer, AcceleratorsAndPopupMenusSendCommands)
{
    auto* dlg = new SettingsDialog;
    ASSERT_TRUE(dlg->Create());
    std::vector<int> commands;
    dlg->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    ui::installAccelerators(dlg, {{wxMOD_NONE, WXK_DELETE, 26703}});
    // In a text control Delete deletes a character; elsewhere it is the command.
    dlg->GetDlgItem(101)->SetFocus();
    pump();
    key(WXK_DELETE);
    EXPECT_TRUE(commands.empty());
    dlg->GetDlgItem(104)->SetFocus();
    pump();
    key(WXK_DELETE);
    EXPECT_EQ(commands, std::vector<int>{26703});

    wxMenu menu;
    menu.Append(200, "Clear Selected Cells      \t&Del");
    menu.Append(201, "&Set Selected Cells ...");
    ui::enableMenuItemByPosition(menu, 1, false);
    int offered = 0;
    ui::setPopupMenuHandler([&](wxMenu& m, wxPoint) {
        offered = int(m.GetMenuItemCount());
        return offered == 2 ? 201 : 0;
    });
    ui::trackPopupMenu(dlg, menu, wxPoint(10, 10));
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(commands.size(), 1u); // the grayed item sends nothing
    ui::enableMenuItemByPosition(menu, 1, true);
    ui::trackPopupMenu(dlg, menu, wxPoint(10, 10));
    EXPECT_EQ(commands, (std::vector<int>{26703, 201}));
}

TEST_F(WindowLayer, InvertingFiguresDrawnTwiceRestoreThePicture)
{
    CBufferDC dc(CSize(40, 30));
    const CRect band(0, 0, 40, 10);
    dc.FillSolidRect(&band, RGB(200, 100, 0));
    const wxImage before = dc.image();

    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectStockObject(NULL_BRUSH);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.Rectangle(5, 5, 25, 20);
    dc.MoveTo(0, 29);
    dc.LineTo(39, 29);
    wxImage once = dc.image();
    // NOT(pixel XOR black) is the pixel's inverse: white becomes black, (200,100,0) (55,155,255).
    EXPECT_EQ(once.GetRed(5, 15), 0);
    EXPECT_EQ(once.GetRed(5, 5), 55);
    EXPECT_EQ(once.GetGreen(5, 5), 155);
    EXPECT_EQ(once.GetBlue(5, 5), 255);
    EXPECT_EQ(once.GetRed(24, 19), 0); // the last pixel of the outline is drawn
    EXPECT_EQ(once.GetRed(25, 20), 255); // outside it nothing changes
    EXPECT_EQ(once.GetRed(10, 12), 255); // a null brush leaves the inside alone
    EXPECT_EQ(once.GetRed(39, 29), 255); // a line leaves out its end point

    dc.Rectangle(5, 5, 25, 20);
    dc.MoveTo(0, 29);
    dc.LineTo(39, 29);
    const auto d = ui::testing::compareImages(dc.image(), before, 0);
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differing, 0);
}

TEST_F(WindowLayer, DrawingThroughTheModelMatchesItsReference)
{
    CBufferDC dc(CSize(120, 60));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(120, -60);
    dc.SetViewportOrg(0, 60);
    CPen blue(PS_SOLID, 0, RGB(0, 0, 255));
    dc.SelectObject(&blue);
    CBrush yellow(RGB(255, 255, 0));
    dc.SelectObject(&yellow);
    dc.Rectangle(10, 90, 90, 10);
    const POINT zigzag[] = {{0, 0}, {25, 50}, {50, 0}, {75, 50}, {100, 0}};
    dc.Polyline(zigzag, 5);
    CFont font;
    font.CreateFont(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    CRect box(0, 100, 100, 0);
    dc.DrawText("Gel", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    expectMatchesReference(dc.image(), CORVEX_TEST_DATA "/model_drawing.png");
}
