// WindowLayerTest.cpp -- template dialogs, data exchange, messages, accelerators, popup menus and
// the inverting buffer, driven through the toolkit under a display.
#include <ui/Commands.h>
#include <ui/Dialog.h>
#include <ui/Frame.h>
#include <ui/GuiTest.h>
#include <ui/Legibility.h>
#include <ui/Message.h>
#include <ui/Print.h>
#include <ui/ToolTips.h>
#include <ui/View.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <wx/textctrl.h>
#include <wx/timer.h>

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
    int edited = 0;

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
        // A handler that lets the event go on: bound twice, it would run twice.
        Bind(
            wxEVT_TEXT,
            [this](wxCommandEvent& event) {
                ++edited;
                event.Skip();
            },
            103);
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

namespace {

// The share of pure black pixels in `picture`, in per cent.
long long blackPercent(const wxImage& picture)
{
    const unsigned char* rgb = picture.GetData();
    const long long pixels = static_cast<long long>(picture.GetWidth()) * picture.GetHeight();
    long long black = 0;
    for (long long i = 0; i < pixels; ++i)
        if (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] == 0)
            ++black;
    return pixels > 0 ? black * 100 / pixels : 100;
}

} // namespace

TEST_F(WindowLayer, PicturesShowADialogOpenedInsideItsFrame)
{
    // A dump tool that reads each window of another visual than the root's on its own shows such a
    // dialog as black; the test kit's capture and the screenpicture program read what the server
    // shows. Both are taken while the dialog's own modal loop runs, as in the programs.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(0, 0), wxSize(600, 400));
    frame->Show();
    pump();
    wxDialog dialog(frame, wxID_ANY, "inside the frame", wxPoint(150, 100), wxSize(300, 200));
    new wxButton(&dialog, wxID_OK, "OK", wxPoint(20, 20), wxSize(100, 30));
    const std::string file = ::testing::TempDir() + "screenpicture-dialog.png";
    wxImage captured;
    wxRect rect;
    int status = -1;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        captured = capture(&dialog);
        expectLegible(&dialog);
        rect = wxRect(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize());
        const std::string command = "'" + std::string(CORVEX_SCREENPICTURE) + "' '" + file + "' " +
                                    std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
                                    std::to_string(rect.width) + " " + std::to_string(rect.height);
        status = std::system(command.c_str());
        dialog.EndModal(wxID_OK);
    });
    timer.StartOnce(300);
    dialog.ShowModal();
    EXPECT_TRUE(frame->GetScreenRect().Contains(dialog.GetScreenRect()));
    ASSERT_TRUE(captured.IsOk());
    EXPECT_LT(blackPercent(captured), 5);
    ASSERT_EQ(status, 0);
    wxImage written;
    ASSERT_TRUE(written.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(written.GetSize(), rect.GetSize());
    EXPECT_LT(blackPercent(written), 5);
    // The program's picture is the capture's: the same reading of the same screen.
    EXPECT_EQ(ui::testing::compareImages(written, captured, 0).differing, 0);
    std::remove(file.c_str());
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
    expectLegible(dlg);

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

// A dialog object kept between openings shows each time with fresh controls holding what the
// last OK took, and the handlers OnInitDialog bound on it still run once per click.
TEST_F(WindowLayer, AModalDialogOpensAgainWithFreshControlsAndOneHandlerPerBinding)
{
    SettingsDialog dlg;
    auto press = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, ui::wxIdOf(id));
        event.SetEventObject(dlg.GetDlgItem(id));
        dlg.GetDlgItem(id)->ProcessWindowEvent(event);
    };
    std::vector<std::string> shown;
    size_t children = 0;
    auto script = [&](const std::string& count) {
        wxTheApp->CallAfter([&, count] {
            shown.push_back(dlg.GetDlgItemText(101));
            children = dlg.GetChildren().size();
            press(104);
            wxCommandEvent typed(wxEVT_TEXT, ui::wxIdOf(103));
            typed.SetEventObject(dlg.GetDlgItem(103));
            dlg.GetDlgItem(103)->ProcessWindowEvent(typed);
            dlg.SetDlgItemText(101, count);
            press(IDOK);
        });
    };
    script("12");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    script("20");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "12"}));
    EXPECT_EQ(children, kSettings.controls.size());
    EXPECT_EQ(dlg.applied, 2);
    EXPECT_EQ(dlg.edited, 2);
    EXPECT_EQ(dlg.m_count, 20);
}

// Control IDs of 32767 and above (16 bits, unsigned in templates) are beyond the toolkit's window
// IDs; each still finds its own control, in every dialog built from a template.
const ui::DialogTemplate kHighIds{
    101,
    "Plate",
    160,
    40,
    {
        {ui::ControlKind::Edit, 50251, "", 7, 7, 60, 12},
        {ui::ControlKind::Edit, 50198, "", 80, 7, 60, 12},
        {ui::ControlKind::Edit, 32767, "", 7, 22, 60, 12},
        {ui::ControlKind::Edit, 65535, "", 80, 22, 60, 12},
        {ui::ControlKind::Edit, 17483, "", 7, 37, 60, 12}, // 50251 less 32768
    },
};

class HighIdDialog : public CDialog {
public:
    HighIdDialog() : CDialog(kHighIds) { }
    std::string plate = "P1", run = "Run01";

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 50251, plate);
        DDX_Text(dx, 50198, run);
    }
};

TEST_F(WindowLayer, ControlIDsAbove32767FindTheirOwnControls)
{
    auto* first = new HighIdDialog;
    auto* second = new HighIdDialog;
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    pump();
    for (HighIdDialog* dlg : {first, second}) {
        EXPECT_EQ(dlg->GetDlgItemText(50251), "P1");
        EXPECT_EQ(dlg->GetDlgItemText(50198), "Run01");
        std::vector<int> ids;
        for (int id : {50251, 50198, 32767, 65535, 17483}) {
            wxWindow* w = dlg->GetDlgItem(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_EQ(w->GetParent(), dlg);
            EXPECT_EQ(ui::templateIdOf(w->GetId()), id);
            ids.push_back(w->GetId());
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two controls share an ID";
    }
    // Automatic IDs handed out later never take one of them.
    auto* extra = new wxButton(first, wxID_ANY, "x");
    for (int id : {50251, 50198, 32767, 65535})
        EXPECT_NE(extra->GetId(), ui::wxIdOf(id));
    second->SetDlgItemText(50251, "P2");
    EXPECT_TRUE(second->UpdateData(TRUE));
    EXPECT_EQ(second->plate, "P2");
    EXPECT_EQ(first->GetDlgItemText(50251), "P1");
    first->Destroy();
    second->Destroy();
    pump();
}

// Check boxes and radio buttons at the sizes the image program's templates give them, a text
// beside each: the toolkit's own margins asked for up to 8 pixels more than these boxes.
const ui::DialogTemplate kIndicators{
    102,
    "Options",
    200,
    70,
    {
        {ui::ControlKind::CheckBox, 201, "Standard Deviation", 7, 7, 74, 10},
        {ui::ControlKind::Static, 202, "beside", 81, 7, 40, 10},
        {ui::ControlKind::CheckBox, 203, "A&uto Detect", 7, 20, 50, 10},
        {ui::ControlKind::RadioFirst, 204, "Sigmoidal", 7, 33, 46, 10},
        {ui::ControlKind::Radio, 205, "", 7, 46, 10, 10},
        {ui::ControlKind::Static, 206, "(A01)", 17, 46, 30, 10},
    },
};

class IndicatorDialog : public CDialog {
public:
    IndicatorDialog() : CDialog(kIndicators) { }
};

TEST_F(WindowLayer, TemplateChecksAndRadiosFitTheirBoxesWhole)
{
    auto* dlg = new IndicatorDialog;
    ASSERT_TRUE(dlg->Create());
    dlg->Show();
    pump();
    for (const ui::ControlTemplate& c : kIndicators.controls) {
        if (c.kind == ui::ControlKind::Static)
            continue;
        SCOPED_TRACE(c.text);
        wxWindow* w = dlg->GetDlgItem(c.id);
        ASSERT_NE(w, nullptr);
        // The template's rectangle, unchanged, holds the mark and the whole label.
        EXPECT_EQ(w->GetRect(), wxRect(dlg->ConvertDialogToPixels(wxPoint(c.x, c.y)),
                                       dlg->ConvertDialogToPixels(wxSize(c.cx, c.cy))));
        EXPECT_LE(w->GetBestSize().x, w->GetSize().x);
    }
    expectLegible(dlg);
    dlg->Destroy();
    pump();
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

TEST_F(WindowLayer, ToolTipTextsAreAskedOfTheOwnerWhenTheMouseEnters)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tips");
    auto* owner = new wxPanel(frame);
    auto* tipped = new wxButton(owner, ui::wxIdOf(50310), ">>");
    auto* plain = new wxButton(owner, ui::wxIdOf(50246), "x");
    const std::string longText(600, 't'); // longer than any fixed text buffer
    std::vector<int> asked;
    ui::onMessage(owner, WM_NOTIFY, [&](WPARAM w, LPARAM l) {
        auto* request = reinterpret_cast<ui::ToolTipText*>(l);
        EXPECT_EQ(request->code, TTN_NEEDTEXT);
        EXPECT_EQ(int(w), request->idFrom);
        asked.push_back(request->idFrom);
        if (request->idFrom == 50310)
            request->text = longText;
        return LRESULT(0);
    });
    ui::requestToolTipTexts(owner);
    ui::requestToolTipTexts(owner); // asking twice binds once
    auto enter = [](wxWindow* w) {
        wxMouseEvent e(wxEVT_ENTER_WINDOW);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    };
    enter(tipped);
    enter(plain);
    EXPECT_EQ(asked, (std::vector<int>{50310, 50246}));
    EXPECT_EQ(tipped->GetToolTipText().utf8_string(), longText);
    EXPECT_EQ(plain->GetToolTip(), nullptr);
    frame->Destroy();
    pump();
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

    // Figures across the buffer's edges change only the pixels inside it, and twice nothing.
    dc.Rectangle(-3, -3, 8, 8);
    dc.Ellipse(30, 20, 46, 36);
    once = dc.image();
    EXPECT_EQ(once.GetRed(7, 0), 55); // the right side of the rectangle, inside the band
    EXPECT_EQ(once.GetRed(0, 7), 55); // its bottom side
    EXPECT_EQ(once.GetRed(8, 0), 200);
    EXPECT_GT(ui::testing::compareImages(once, before, 0).differing, 15); // the ellipse's part too
    dc.Rectangle(-3, -3, 8, 8);
    dc.Ellipse(30, 20, 46, 36);
    EXPECT_EQ(ui::testing::compareImages(dc.image(), before, 0).differing, 0);

    // An inverted figure keeps the device's clip for what is drawn after it.
    dc.IntersectClipRect(CRect(0, 20, 10, 30));
    dc.Rectangle(2, 22, 6, 26);
    dc.SetROP2(R2_COPYPEN);
    const CRect all(0, 0, 40, 30);
    dc.FillSolidRect(&all, RGB(0, 0, 0));
    once = dc.image();
    EXPECT_EQ(once.GetRed(0, 20), 0);
    EXPECT_EQ(once.GetRed(10, 20), 255);
    EXPECT_EQ(once.GetRed(0, 0), 200);
}

TEST_F(WindowLayer, ClipLimitsDrawingAndTravelsWithARecording)
{
    // The clip is given in logical units and kept in device pixels: here 5 pixels to the right.
    const auto draw = [](CDC& dc) {
        dc.SetViewportOrg(5, 0);
        dc.IntersectClipRect(CRect(0, 0, 10, 10));
        dc.IntersectClipRect(CRect(-20, 2, 30, 40)); // within the first: rows 2 to 9
        const CRect all(-5, 0, 35, 30);
        dc.FillSolidRect(&all, RGB(0, 0, 0));
        dc.RemoveClip();
        const CRect corner(30, 25, 35, 30);
        dc.FillSolidRect(&corner, RGB(0, 0, 0));
    };
    CBufferDC direct(CSize(40, 30));
    const CRect page(0, 0, 40, 30);
    direct.FillSolidRect(&page, RGB(255, 255, 255));
    draw(direct);
    const wxImage drawn = direct.image();
    EXPECT_EQ(drawn.GetRed(6, 5), 0);
    EXPECT_EQ(drawn.GetRed(14, 9), 0);
    for (const wxPoint outside : {wxPoint(4, 5), wxPoint(15, 5), wxPoint(6, 1), wxPoint(6, 10)})
        EXPECT_EQ(drawn.GetRed(outside.x, outside.y), 255) << outside.x << "," << outside.y;
    EXPECT_EQ(drawn.GetRed(37, 27), 0); // after the clip was removed

    CRecordingDC recording(96, CSize(40, 30));
    draw(recording);
    CBufferDC replayed(CSize(40, 30));
    replayed.FillSolidRect(&page, RGB(255, 255, 255));
    for (const ui::DrawCall& call : recording.calls())
        replayed.Replay(call);
    EXPECT_EQ(ui::testing::compareImages(replayed.image(), drawn, 0).differing, 0);
}

TEST_F(WindowLayer, TextTakesTheFontSelectedNowEvenAfterADirectChoiceOnTheDevice)
{
    CBufferDC dc(CSize(200, 40));
    LOGFONT lf;
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont plain;
    plain.CreateFontIndirect(&lf);
    lf.lfWeight = 700;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    const auto weightAfterText = [&dc] {
        dc.TextOut(2, 2, "12");
        return dc.wxdc().GetFont().GetWeight();
    };
    dc.SelectObject(&plain);
    EXPECT_EQ(weightAfterText(), wxFONTWEIGHT_NORMAL);
    dc.SelectObject(&bold);
    EXPECT_EQ(weightAfterText(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(weightAfterText(), wxFONTWEIGHT_BOLD) << "kept while unchanged";
    dc.wxdc().SetFont(*wxNORMAL_FONT); // drawn on directly in between
    EXPECT_EQ(weightAfterText(), wxFONTWEIGHT_BOLD);
    dc.SelectObject(&plain);
    EXPECT_EQ(weightAfterText(), wxFONTWEIGHT_NORMAL);
}

TEST_F(WindowLayer, ClippedTextsAreDrawnAsTheDeviceDrawsThemAndKeepItsClipAndColours)
{
    // The reference: the same texts, colours and clips drawn straight on the toolkit's device.
    LOGFONT lf;
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    CBufferDC ours(CSize(200, 60));
    ours.SelectObject(&font);
    ours.SetBkMode(TRANSPARENT);
    ours.IntersectClipRect(CRect(0, 0, 150, 60));
    ours.SetTextColor(RGB(200, 0, 0));
    CRect cell(10, 5, 60, 25); // the text is cut at the cell's right side
    ours.DrawText("Volume 1234.5", &cell, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ours.SetTextColor(RGB(0, 0, 200));
    CRect wide(100, 30, 190, 50); // and here by the device's clip
    ours.DrawText("1234.5 Volume", &wide, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    const CRect strip(0, 52, 200, 60); // the device's clip holds after the texts
    ours.FillSolidRect(&strip, RGB(0, 0, 0));

    CBufferDC reference(CSize(200, 60));
    wxDC& dc = reference.wxdc();
    dc.SetFont(CWxDC::toWxFont(lf, -16, 96));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetClippingRegion(10, 5, 50, 20);
    dc.SetTextForeground(wxColour(200, 0, 0));
    dc.DrawText("Volume 1234.5", 10, 5);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(100, 30, 50, 20);
    dc.SetTextForeground(wxColour(0, 0, 200));
    dc.DrawText("1234.5 Volume", 100, 30);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(0, 0, 150, 60);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, 52, 200, 8);
    dc.DestroyClippingRegion();

    const wxImage drawn = ours.image();
    EXPECT_EQ(ui::testing::compareImages(drawn, reference.image(), 0).differing, 0);
    int red = 0, blue = 0, beyond = 0;
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool white =
                drawn.GetRed(x, y) == 255 && drawn.GetGreen(x, y) == 255 && drawn.GetBlue(x, y) == 255;
            red += y < 25 && drawn.GetRed(x, y) > drawn.GetBlue(x, y) + 100;
            blue += y >= 30 && drawn.GetBlue(x, y) > drawn.GetRed(x, y) + 100;
            beyond += !white && ((y < 25 && x >= 60) || x >= 150);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(drawn.GetRed(149, 55), 0);
    EXPECT_EQ(drawn.GetRed(150, 55), 255);
}

TEST_F(WindowLayer, MeasuredTextsFollowTheFontAndTheScaleOfTheDevice)
{
    // Texts are measured once per font: what the device itself answers is the check.
    CBufferDC dc(CSize(400, 80));
    LOGFONT lf;
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont small;
    small.CreateFontIndirect(&lf);
    lf.lfHeight = -40;
    CFont large;
    large.CreateFontIndirect(&lf);
    // Ours first: it chooses the font the device then measures with.
    const auto expectDevicesMeasures = [&dc](const char* text) {
        const CSize ours = dc.GetTextExtent(text);
        const CSize line = dc.GetTextExtent("");
        wxCoord w = 0, h = 0, lineHeight = 0;
        dc.wxdc().GetTextExtent(text, &w, &h);
        dc.wxdc().GetTextExtent("X", nullptr, &lineHeight);
        EXPECT_EQ(ours.cx, w) << text;
        EXPECT_EQ(ours.cy, h) << text;
        EXPECT_EQ(line.cy, lineHeight);
    };
    for (CFont* font : {&small, &large, &small}) {
        dc.SelectObject(font);
        expectDevicesMeasures("Volume 1234.5");
        expectDevicesMeasures("Volume 1234.5");
    }
    // A scale set on the device since changes its logical units.
    dc.wxdc().SetUserScale(2.0, 2.0);
    expectDevicesMeasures("Volume 1234.5");
    dc.wxdc().SetUserScale(1.0, 1.0);
    expectDevicesMeasures("Volume 1234.5");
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

namespace {

// A view that keeps what its messages told it and holds the mouse while the left button is down,
// with the pointer kept inside its client area.
class InputView : public CView {
public:
    std::vector<std::string> seen;
    std::vector<std::string> scrolls;
    CPoint lastMove{-1, -1};
    std::vector<UINT> pages;

protected:
    void OnLButtonDown(UINT flags, CPoint p) override
    {
        seen.push_back("down " + std::to_string(flags) + " " + std::to_string(p.x) + "," +
                       std::to_string(p.y));
        SetCapture();
        CRect clip;
        GetClientRect(&clip);
        const wxPoint origin = ClientToScreen(wxPoint(0, 0));
        clip.OffsetRect(origin.x, origin.y);
        ui::ClipCursor(&clip);
    }
    void OnLButtonUp(UINT, CPoint p) override
    {
        seen.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y));
        ui::ClipCursor(nullptr);
        ReleaseCapture();
    }
    void OnMouseMove(UINT flags, CPoint p) override
    {
        if (flags & MK_LBUTTON)
            lastMove = p;
    }
    void OnKeyDown(UINT key, UINT, UINT) override { seen.push_back("key " + std::to_string(key)); }
    void OnHScroll(UINT code, UINT pos, wxScrollBar*) override
    {
        scrolls.push_back(std::to_string(code) + "@" + std::to_string(pos));
        SetScrollPos(SB_HORZ, int(pos));
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        if (info)
            pages.push_back(info->m_nCurPage);
        CView::OnPrepareDC(dc, info);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { dc->Rectangle(&info->m_rectDraw); }
};

} // namespace

TEST_F(WindowLayer, ViewScrollBarsAreTheViewsOwnNumbers)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scroll", wxPoint(0, 0), wxSize(300, 200));
    auto* view = new InputView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 300, 200)));
    frame->Show();
    pump();
    CRect full;
    view->GetClientRect(&full);
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));

    view->SetScrollRange(SB_HORZ, 10, 60);
    EXPECT_EQ(view->SetScrollPos(SB_HORZ, 99), 10); // clamped into the range, previous returned
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 60);
    view->ShowScrollBar(SB_HORZ, TRUE);
    pump();
    CRect withBar;
    view->GetClientRect(&withBar);
    EXPECT_EQ(withBar.Width(), full.Width());
    EXPECT_LT(withBar.Height(), full.Height()); // the bar takes the bottom of the client area
    capture(frame); // the picture shows the bar

    // The bar's requests reach OnHScroll with positions in the view's numbers.
    wxScrollBar* bar = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (auto* b = dynamic_cast<wxScrollBar*>(child))
            bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRange(), 51);
    EXPECT_EQ(bar->GetThumbPosition(), 50);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 5, wxHORIZONTAL);
    track.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(track);
    wxScrollEvent page(wxEVT_SCROLL_PAGEDOWN, bar->GetId(), 5, wxHORIZONTAL);
    page.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(page);
    EXPECT_EQ(view->scrolls, (std::vector<std::string>{"5@15", "3@15"}));
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 15);

    view->ShowScrollBar(SB_HORZ, FALSE);
    pump();
    CRect hidden;
    view->GetClientRect(&hidden);
    EXPECT_EQ(hidden, full);
}

TEST_F(WindowLayer, AViewTooSmallForItsScrollBarsHidesThemUntilTheyFit)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "squeezed", wxPoint(0, 0), wxSize(300, 200));
    auto* view = new InputView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 300, 200)));
    frame->Show();
    pump();
    view->SetScrollRange(SB_HORZ, 0, 50);
    view->SetScrollRange(SB_VERT, 0, 50);
    view->ShowScrollBar(SB_BOTH, TRUE);
    pump();
    wxScrollBar* across = nullptr;
    wxScrollBar* down = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (auto* b = dynamic_cast<wxScrollBar*>(child))
            (b->IsVertical() ? down : across) = b;
    ASSERT_TRUE(across && down);
    // Squeezed to no width or height (a column given none) and back: the toolkit would lay out a
    // bar shorter than its least length below zero.
    const struct {
        wxSize size;
        bool across, down;
    } cases[] = {{{0, 200}, false, true}, {{300, 0}, true, false}, {{300, 200}, true, true}};
    for (const auto& c : cases) {
        view->SetSize(0, 0, c.size.x, c.size.y);
        pump();
        EXPECT_TRUE(view->IsScrollBarShown(SB_HORZ) && view->IsScrollBarShown(SB_VERT));
        EXPECT_EQ(across->IsShown(), c.across) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(down->IsShown(), c.down) << c.size.x << "x" << c.size.y;
    }
    const wxRect client(view->GetSize());
    EXPECT_TRUE(client.Contains(across->GetRect()) && client.Contains(down->GetRect()));
}

TEST_F(WindowLayer, CapturedMouseStaysInsideTheClippedCursorAndKeysArriveAsVirtualKeys)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(50, 50), wxSize(300, 200));
    auto* view = new InputView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 300, 200)));
    frame->Show();
    frame->Raise();
    pump();
    const wxSize size = view->GetClientSize();

    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(wxPoint(20, 30)));
    pump();
    sim.MouseDown();
    pump();
    sim.MouseMove(view->ClientToScreen(wxPoint(size.x + 60, size.y + 40))); // far outside
    pump();
    EXPECT_EQ(view->lastMove, CPoint(size.x - 1, size.y - 1));
    EXPECT_TRUE(view->HasMouseCapture());
    sim.MouseUp();
    pump();
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(ui::clippedCursor(), nullptr);
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[0], "down 1 20,30");
    EXPECT_EQ(view->seen[1], "up " + std::to_string(size.x - 1) + "," + std::to_string(size.y - 1));

    key(WXK_DELETE); // the click gave the view the keyboard
    key(WXK_INSERT);
    EXPECT_EQ(view->seen.size(), 4u);
    EXPECT_EQ(view->seen[2], "key 46");
    EXPECT_EQ(view->seen[3], "key 45");

    const wxCursor cross(wxCURSOR_CROSS);
    EXPECT_TRUE(ui::loadCursor(236).IsOk()); // the arrow until the program supplies one
    EXPECT_FALSE(ui::loadCursor(236).IsSameAs(cross));
    ui::setCursorResource(236, cross);
    EXPECT_TRUE(ui::loadCursor(236).IsSameAs(cross));
}

TEST_F(WindowLayer, PrintingRunsPagesUntilTheViewStops)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "print");
    auto* view = new InputView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 100, 100)));
    CRecordingDC dc(600);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 4800, 6000);
    // An open page count prints the first page only.
    EXPECT_EQ(view->PrintPages(dc, info), 1);
    EXPECT_EQ(view->pages, (std::vector<UINT>{1, 2}));
    EXPECT_EQ(dc.records(),
              (std::vector<std::string>{
                  "startpage", "rectangle 0,0,4800,6000 pen=0/1/#000000 rop=13 brush=0/#ffffff", "endpage"}));
    view->pages.clear();
    info.SetMaxPage(3);
    EXPECT_EQ(view->PrintPages(dc, info), 3);
    EXPECT_EQ(view->pages, (std::vector<UINT>{1, 2, 3}));
    EXPECT_TRUE(dc.IsPrinting());
}

namespace {

// A buffered view that paints a grey field and counts its full drawings.
class BufferedView : public CView {
public:
    int drawings = 0;

protected:
    void OnDraw(CDC* dc) override
    {
        ++drawings;
        CRect r(10, 10, 60, 40);
        dc->FillSolidRect(&r, RGB(128, 128, 128));
    }
};

} // namespace

TEST_F(WindowLayer, BufferedViewsShowWhatIsDrawnBetweenPaints)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buffer", wxPoint(0, 0), wxSize(200, 120));
    auto* view = new BufferedView;
    // A pane identifier beyond the toolkit's window IDs stays the view's child identifier.
    ASSERT_TRUE(view->Create(frame, 0xE901, CRect(0, 0, 200, 120)));
    EXPECT_EQ(view->GetDlgCtrlID(), 0xE901);
    view->SetBuffered(true);
    frame->Show();
    pump();
    const wxImage plain = capture(view);
    const int drawn = view->drawings;
    EXPECT_GE(drawn, 1);

    // A rubber band drawn between paints shows without drawing the view again, and drawing it
    // twice takes it away.
    CBufferDC* dc = view->GetClientDC();
    ASSERT_NE(dc, nullptr);
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(5, 5, 100, 60);
    view->ShowBuffer();
    const wxImage banded = capture(view);
    EXPECT_EQ(view->drawings, drawn);
    EXPECT_EQ(banded.GetRed(5, 30), 255 - plain.GetRed(5, 30)); // inverted by the black pen
    EXPECT_EQ(banded.GetRed(30, 5), 255 - plain.GetRed(30, 5));
    EXPECT_EQ(banded.GetRed(30, 30), plain.GetRed(30, 30));
    dc = view->GetClientDC();
    EXPECT_EQ(dc->GetROP2(), R2_COPYPEN); // each client context starts fresh
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(5, 5, 100, 60);
    view->ShowBuffer();
    EXPECT_EQ(ui::testing::compareImages(capture(view), plain).differing, 0);

    // A saved column comes back exactly.
    const wxImage column = dc->save(CRect(20, 0, 21, 120));
    dc->MoveTo(20, 0);
    dc->LineTo(20, 120);
    dc->restore(column, CPoint(20, 0));
    view->ShowBuffer();
    EXPECT_EQ(ui::testing::compareImages(capture(view), plain).differing, 0);

    view->Invalidate();
    pump();
    capture(view);
    EXPECT_GT(view->drawings, drawn);
}

TEST_F(WindowLayer, PrintoutsRunTheViewsPagesOnThePrintersContext)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "printout");
    auto* view = new InputView;
    ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 100, 100)));
    wxBitmap page(300, 400, 24);
    wxMemoryDC memory(page);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    CViewPrintout printout(view, "test");
    printout.SetDC(&memory);
    printout.SetPageSizePixels(300, 400);
    printout.OnPreparePrinting();
    ASSERT_TRUE(printout.HasPage(1));
    EXPECT_TRUE(printout.OnPrintPage(1));
    EXPECT_EQ(printout.printInfo().m_rectDraw, CRect(0, 0, 300, 400));
    // The open-ended job stops at its second page.
    EXPECT_FALSE(printout.OnPrintPage(2));
    EXPECT_FALSE(printout.HasPage(2));
    memory.SelectObject(wxNullBitmap);
    const wxImage printed = page.ConvertToImage();
    EXPECT_EQ(printed.GetRed(0, 200), 0); // the view's rectangle outlines the page
    EXPECT_EQ(printed.GetRed(150, 200), 255);
}

namespace {

// A view that keeps its activations and the commands it gets.
class ActiveView : public CView {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnActivateView(BOOL activate, CView*, CView*) override
    {
        log->push_back(name + (activate ? " on" : " off"));
    }
};

} // namespace

TEST_F(WindowLayer, ClickedViewsBecomeActiveAndCommandsReachTheActiveViewFirst)
{
    auto* frame = new CFrameWnd(nullptr, wxID_ANY, "frame", wxPoint(0, 0), wxSize(300, 200));
    std::vector<std::string> log;
    auto* left = new ActiveView;
    left->log = &log;
    left->name = "left";
    ASSERT_TRUE(left->Create(frame, wxID_ANY, CRect(0, 0, 150, 200)));
    auto* right = new ActiveView;
    right->log = &log;
    right->name = "right";
    ASSERT_TRUE(right->Create(frame, wxID_ANY, CRect(150, 0, 300, 200)));
    frame->SetSizer(nullptr);
    left->SetSize(0, 0, 150, 200);
    right->SetSize(150, 0, 150, 200);
    std::vector<std::string> commands;
    right->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { commands.push_back("right"); }, 300);
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { commands.push_back("frame"); }, 300);
    frame->Show();
    pump();

    frame->SetActiveView(left);
    click(right, wxPoint(20, 20));
    EXPECT_EQ(frame->GetActiveView(), right);
    EXPECT_EQ(log, (std::vector<std::string>{"left on", "left off", "right on"}));
    ui::sendCommand(frame, 300);
    frame->SetActiveView(left, FALSE); // quietly
    ui::sendCommand(frame, 300);
    EXPECT_EQ(commands, (std::vector<std::string>{"right", "frame"}));
    EXPECT_EQ(log.size(), 3u);
    right->Destroy();
    frame->SetActiveView(nullptr);
    EXPECT_EQ(frame->GetActiveView(), nullptr);
}

// Each case one fault (or none) of what the legibility check looks at; the fault text names it.
TEST(Legibility, FaultsOfTextsAndControls)
{
    using ui::testing::PlacedControl;
    auto text = [](CRect cell, int cap, bool clipped = false, CRect clip = {}) {
        ui::DrawnText t;
        t.text = "Label";
        t.cell = cell;
        t.capHeight = cap;
        t.clipped = clipped;
        t.clip = clip;
        t.surface = CSize(100, 50);
        return t;
    };
    auto control = [](const char* name, CRect rect, bool container = false) {
        PlacedControl c;
        c.name = name;
        c.rect = rect;
        c.parentClient = CSize(100, 50);
        c.container = container;
        return c;
    };
    auto labelled = [&](const char* name, int width, int room) {
        PlacedControl c = control(name, {0, 0, 60, 20});
        c.labelWidth = width;
        c.labelRoom = room;
        return c;
    };
    struct Case {
        const char* what;
        std::vector<ui::DrawnText> texts;
        std::vector<PlacedControl> controls;
        const char* fault; // null: legible
    };
    const Case cases[] = {
        {"readable text", {text({2, 2, 40, 16}, 7)}, {}, nullptr},
        {"small capitals", {text({2, 2, 40, 16}, 6)}, {}, "capitals 6 pixels high, below 7"},
        {"text past the right edge", {text({70, 2, 108, 16}, 9)}, {}, "outside the client area"},
        {"text cut by its box", {text({2, 2, 40, 16}, 9, true, {2, 2, 30, 16})}, {}, "cut by its box"},
        {"side by side", {}, {control("a", {0, 0, 50, 20}), control("b", {50, 0, 100, 20})}, nullptr},
        {"overlapping", {}, {control("a", {0, 0, 60, 20}), control("b", {50, 0, 100, 20})}, "overlap"},
        {"a frame holding a control",
         {},
         {control("frame", {0, 0, 100, 50}, true), control("b", {10, 10, 90, 40})},
         nullptr},
        {"past its parent", {}, {control("a", {60, 0, 120, 20})}, "outside its parent's client area"},
        {"a label wider than its room", {}, {labelled("b", 52, 44)}, "cut at its edges"},
        {"a label that fits", {}, {labelled("b", 44, 44)}, nullptr},
    };
    for (const Case& c : cases) {
        const auto faults = ui::testing::legibilityFaults(c.texts, c.controls);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults.front());
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.what << ": " << faults.front();
    }
}

// Lines of a plot against a label's capitals: only one of the label's own window that runs through
// them is a fault; a line in the leading above or beside it is not.
TEST(Legibility, APlottedLineThroughALabelIsAFault)
{
    ui::DrawnText t;
    t.text = "12";
    t.cell = CRect(20, 20, 40, 36); // capitals from y 23 to 33
    t.capHeight = 10;
    t.surface = CSize(100, 100);
    const int other = 0;
    struct Case {
        const char* what;
        std::vector<CPoint> points;
        const void* window;
        bool fault;
    };
    const Case cases[] = {
        {"over the apex", {{10, 60}, {30, 25}, {50, 60}}, nullptr, true},
        {"a spike through it", {{0, 90}, {28, 90}, {29, 0}, {30, 90}}, nullptr, true},
        {"apex below it", {{10, 60}, {30, 38}, {50, 60}}, nullptr, false},
        {"in the leading above", {{0, 21}, {50, 21}, {90, 21}}, nullptr, false},
        {"beside it", {{45, 0}, {45, 50}, {45, 90}}, nullptr, false},
        {"on another window", {{10, 60}, {30, 25}, {50, 60}}, &other, false},
    };
    for (const Case& c : cases) {
        const ui::DrawnLine line{c.points, c.window};
        const auto faults = ui::testing::legibilityFaults(std::span(&t, 1), {}, std::span(&line, 1));
        EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.what;
    }
}

namespace {

// Texts a user cannot read for what lies around them, or the same texts drawn readably.
class PlotLabelView : public CView {
public:
    bool faulty = true;

protected:
    void OnDraw(CDC* dc) override
    {
        const CRect all(0, 0, 300, 160);
        dc->FillSolidRect(&all, RGB(230, 230, 230));
        dc->SetBkMode(TRANSPARENT);
        // Pale grey on light grey, as a rubber band's label on its gradient.
        dc->SetTextColor(faulty ? RGB(205, 205, 205) : RGB(0, 0, 0));
        dc->TextOut(10, 10, "Faint");
        // A selected row: green text on a dark red highlight.
        const CRect row(10, 40, 150, 60);
        dc->FillSolidRect(&row, RGB(128, 0, 0));
        dc->SetTextColor(faulty ? RGB(0, 128, 0) : RGB(255, 255, 255));
        dc->TextOut(12, 42, "Row 2");
        // A peak's number on its apex, or above it.
        CPen pen(PS_SOLID, 1, RGB(0, 0, 160));
        CPen* old = dc->SelectObject(&pen);
        const int apex = faulty ? 82 : 110;
        const POINT curve[] = {{0, 150}, {40, apex}, {80, 150}};
        dc->Polyline(curve, 3);
        dc->SelectObject(old);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->TextOut(20, 80, "Peak 12");
    }
};

bool mentions(const std::vector<std::string>& faults, const std::string& a, const std::string& b)
{
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
        return f.find(a) != std::string::npos && f.find(b) != std::string::npos;
    });
}

} // namespace

// The check reads the window as the screen shows it: each fault drawn into a window is named,
// and the same window drawn readably passes.
TEST_F(WindowLayer, TheLegibilityCheckNamesEachFaultAUserSees)
{
    // A window that shows nothing at all.
    auto* blank = new wxFrame(nullptr, wxID_ANY, "blank", wxPoint(0, 0), wxSize(200, 120));
    new wxPanel(blank);
    blank->Show();
    pump();
    const std::vector<std::string> blankFaults = legibilityFaultsOf(blank);
    ASSERT_EQ(blankFaults.size(), 1u);
    EXPECT_NE(blankFaults.front().find("all one colour"), std::string::npos) << blankFaults.front();
    blank->Destroy();
    pump();

    // The faulty window last: its picture is the one the test leaves.
    for (const bool faulty : {false, true}) {
        SCOPED_TRACE(faulty ? "faulty" : "readable");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "legibility", wxPoint(0, 0), wxSize(320, 240));
        auto* view = new PlotLabelView;
        view->faulty = faulty;
        ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 300, 160)));
        new wxButton(frame, wxID_ANY, "Duplicate", wxPoint(10, 170), wxSize(faulty ? 40 : 110, 34));
        frame->Show();
        pump();
        const std::vector<std::string> faults = legibilityFaultsOf(frame);
        std::string all;
        for (const std::string& f : faults)
            all += "\n  " + f;
        if (!faulty) {
            EXPECT_TRUE(faults.empty()) << all;
            frame->Destroy();
            pump();
            continue;
        }
        EXPECT_TRUE(mentions(faults, "'Faint'", "contrast")) << all;
        EXPECT_TRUE(mentions(faults, "'Row 2'", "contrast")) << all;
        EXPECT_TRUE(mentions(faults, "'Peak 12'", "plotted line")) << all;
        EXPECT_TRUE(mentions(faults, "'Duplicate'", "cut at its edges")) << all;
        EXPECT_EQ(faults.size(), 4u) << all;
    }
}
