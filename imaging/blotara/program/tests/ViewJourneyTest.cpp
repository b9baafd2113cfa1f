// ViewJourneyTest.cpp -- the image program's views as a lab uses them, on the demo gel and on
// 16-bit TIFFs of 800 x 600 and 4000 x 6000 pixels: zoom in and out from the keys, Enlarge and
// Reduce clicks, a zoom area dragged, Fit To Window, Actual Size and a magnification from the
// canvas's right-button menu, pan, and Gray/Color Adjust from F8 narrowing the displayed range.
// What is checked is what a user sees: the pixels on the screen, the zoom in the status bar and
// the check marks of the menu. The big TIFF goes through Fit To Window and the zoom keys only.
#include "BlotaraJourney.h"

#include "../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraImageView.h>

#include <display/DispXView.h>
#include <display/DispXMgr.h>
#include <display/ColorMapperContrastPage.h>
#include <display/ZQColorMapperDlg.h>
#include <drawobj/MRect.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/ScreenPicture.h>

#include <wx/colour.h>
#include <wx/display.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace {

struct GelCase {
    const char* name; // demo: the demo gel; else a TIFF of this name written by the test
    int width;
    int height;
    bool everyCommand; // false: Fit To Window and the zoom keys only, to keep a big gel's test short
};

std::ostream& operator<<(std::ostream& out, const GelCase& c)
{
    return out << c.name;
}

class ViewJourney : public BlotaraJourney, public ::testing::WithParamInterface<GelCase> {
protected:
    /// The gel of the case: the demo gel, or a TIFF whose samples rise from left to right.
    std::string gelOf(const GelCase& c)
    {
        if (std::string(c.name) == "demo")
            return copyGel();
        geltest::Gel gel;
        gel.width = static_cast<std::uint32_t>(c.width);
        gel.height = static_cast<std::uint32_t>(c.height);
        gel.gelTags = false;
        gel.samples.resize(gel.width * gel.height);
        for (std::uint32_t y = 0; y < gel.height; ++y)
            for (std::uint32_t x = 0; x < gel.width; ++x)
                gel.samples[y * gel.width + x] = 2000 + x * 60000 / (gel.width - 1);
        const fs::path path = m_root / c.name;
        geltest::write(path, gel);
        return path.string();
    }

    /// The labels of the checked items of the canvas's right-button menu.
    std::set<std::string> checkedItems(CBlotaraImageMDI* frame)
    {
        std::set<std::string> checked;
        ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
            const std::function<void(wxMenu&)> look = [&](wxMenu& m) {
                m.UpdateUI(frame);
                for (wxMenuItem* item : m.GetMenuItems())
                    if (item->IsSubMenu())
                        look(*item->GetSubMenu());
                    else if (item->IsCheckable() && item->IsChecked())
                        checked.insert(item->GetItemLabel().utf8_string());
            };
            look(menu);
            return 0;
        });
        frame->OnContextMenu(wxGetMousePosition());
        ui::setPopupMenuHandler({});
        return checked;
    }

    /// What the view shows on the screen.
    static wxImage picture(blotara::DispXView* view)
    {
        return ui::screenPicture(wxRect(view->GetScreenPosition(), view->GetClientSize()));
    }

    /// The grey of the screen at image pixel (x, y) of the view (its red channel).
    static int greyAt(const wxImage& shot, blotara::DispXView* view, int x, int y)
    {
        blotara::DispXCanvas* canvas = view->GetCanvas();
        const CPoint c = canvas->ImageToWindow(x, y);
        const wxPoint p = view->ScreenToClient(canvas->ClientToScreen(wxPoint(c.x, c.y)));
        if (p.x < 0 || p.y < 0 || p.x >= shot.GetWidth() || p.y >= shot.GetHeight())
            return -1;
        return shot.GetRed(p.x, p.y);
    }

    /// The zoom the user reads: the view's zoom in percent.
    static long percentOf(blotara::DispXView* view) { return std::lround(view->GetZoomFactor() * 100.0); }

    /// The whole gel lies in the view, and the screen shows it: its left and right ends differ,
    /// and the view's middle is not the background.
    void expectWholeGelShown(blotara::DispXView* view, int width, int height, const char* after)
    {
        blotara::DispXCanvas* canvas = view->GetCanvas();
        const wxSize client = view->GetClientSize();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width, height}}) {
            const CPoint c = canvas->ImageToWindow(x, y);
            const wxPoint p = view->ScreenToClient(canvas->ClientToScreen(wxPoint(c.x, c.y)));
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= client.x && p.y <= client.y)
                << after << ": image corner (" << x << ", " << y << ") lies at " << p.x << ", " << p.y
                << " of a view of " << client.x << " x " << client.y;
        }
        const CPoint far = canvas->ImageToWindow(width, height);

        EXPECT_GT(std::max(far.x, far.y), std::min(client.x, client.y) / 2)
            << after << ": the gel fills a good part of the view";
        const wxImage shot = picture(view);
        std::set<int> greys;
        for (int x = 0; x < width; x += std::max(width / 200, 1))
            greys.insert(greyAt(shot, view, x, height / 2));
        EXPECT_GT(greys.size(), 8u) << after << ": the gel's middle row shows its detail";
        EXPECT_EQ(greys.count(-1), 0u) << after << ": the gel's middle row lies on the screen";
        if (std::string(GetParam().name) != "demo") {
            const int left = greyAt(shot, view, width / 20, height / 2);
            const int right = greyAt(shot, view, width - width / 20, height / 2);
            EXPECT_GT(std::abs(left - right), 60)
                << after << ": both ends of the rising gel show (" << left << ", " << right << ")";
        }
    }

    /// The number of different greys the view shows: a drawn image shows many, a blank or flat
    /// view few.
    static std::size_t greysShown(blotara::DispXView* view)
    {
        const wxImage shot = picture(view);
        std::set<int> greys;
        for (int y = 0; y < shot.GetHeight(); y += 8)
            for (int x = 0; x < shot.GetWidth(); x += 8)
                greys.insert(shot.GetRed(x, y));
        return greys.size();
    }

    /// OK, as its button sends it.
    static void pressOk(blotara::ZQColorMapperDlg* dialog)
    {
        wxWindow* ok = dialog->GetDlgItem(IDOK);
        ASSERT_NE(ok, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, ok->GetId());
        press.SetEventObject(ok);
        ok->ProcessWindowEvent(press);
    }

    wxString statusText(int pane) const
    {
        wxStatusBar* bar = blotara::DispXMgr::GetMainStatusBar();
        return bar ? bar->GetStatusText(pane) : wxString();
    }
};

TEST_P(ViewJourney, ZoomFitPanAndAdjust)
{
    const GelCase gel = GetParam();
    auto* frame = startOn(gelOf(gel));
    ASSERT_NE(frame, nullptr) << "the gel opens in an image window";
    CBlotaraImageView* imageView = frame->ActiveImageView();
    ASSERT_NE(imageView, nullptr);
    blotara::DispXView* view = imageView->GetDisplayView();
    blotara::DispXCanvas* canvas = imageView->GetCanvas();
    ASSERT_TRUE(view && canvas);
    const int width = gel.width, height = gel.height;

    // Fit To Window: the whole gel, and no magnification item ticked unless it is exactly one.
    ASSERT_TRUE(choose(canvas, "&Fit To Window"));
    expectWholeGelShown(view, width, height, "Fit To Window");
    const long fitted = percentOf(view);
    for (const std::string& item : checkedItems(frame))
        EXPECT_TRUE(item.find('%') == std::string::npos || std::to_string(fitted) + "%" == item)
            << item << " is ticked at " << fitted << "%";

    // F9 and Shift+F9 double and halve the zoom; the status bar says so.
    canvas->SetFocus();
    pump();
    const double before = view->GetZoomFactor();
    key(WXK_F9);
    pump();
    EXPECT_GT(view->GetZoomFactor(), before * 1.4) << "F9 zooms in";
    const double in = view->GetZoomFactor();
    key(WXK_F9, wxMOD_SHIFT);
    pump();
    // A step starts from the whole percentage near the zoom, so it halves only about.
    EXPECT_LT(view->GetZoomFactor(), in * 0.75) << "Shift+F9 zooms out";
    EXPECT_GE(view->GetZoomFactor(), 0.25) << "to 25% at the least";

    if (!gel.everyCommand)
        return;

    // Enlarge: a click doubles the zoom about the clicked point; the status bar shows it.
    ASSERT_TRUE(choose(canvas, "Enlarge"));
    const double beforeEnlarge = view->GetZoomFactor();
    click(canvas, at(canvas, width / 2, height / 2));
    pump();
    EXPECT_GT(view->GetZoomFactor(), beforeEnlarge * 1.4) << "a click in Enlarge zooms in";
    char text[64];
    std::snprintf(text, sizeof text, "Zoom factor: %ld%%", percentOf(view));
    EXPECT_NE(statusText(1).Find(text), wxNOT_FOUND)
        << "the status bar shows " << text << ", not \"" << statusText(1) << "\"";
    // Reduce takes it back.
    ASSERT_TRUE(choose(canvas, "Reduce"));
    const double beforeReduce = view->GetZoomFactor();
    click(canvas, at(canvas, width / 2, height / 2));
    pump();
    EXPECT_LT(view->GetZoomFactor(), beforeReduce * 0.7) << "a click in Reduce zooms out";

    // Zoom area: a dragged quarter of the gel fills the view, drawn at once with its detail.
    ASSERT_TRUE(choose(canvas, "Create Frame"));
    const double beforeArea = view->GetZoomFactor();
    drag(canvas, at(canvas, width / 4, height / 4), at(canvas, width / 2, height / 2));
    pump();
    EXPECT_GT(view->GetZoomFactor(), beforeArea * 1.5) << "the zoom area enlarges";
    const CRect shown = view->GetVisibleImageRect();
    EXPECT_LT(shown.left, width / 2);
    EXPECT_GT(shown.right, width / 4);
    EXPECT_GT(greysShown(view), 20u) << "the zoomed area is drawn, not blank or flat";

    // After a zoom area, Fit To Window, Actual Size and a magnification still work.
    ASSERT_TRUE(choose(canvas, "&Fit To Window"));
    expectWholeGelShown(view, width, height, "Fit To Window after a zoom area");
    ASSERT_TRUE(choose(canvas, "&Actual Size"));
    EXPECT_EQ(view->GetZoomNumerator(), 1) << "Actual Size: one image pixel on one screen pixel";
    EXPECT_EQ(view->GetZoomDenominator(), 1);
    ASSERT_TRUE(choose(canvas, "200%"));
    EXPECT_TRUE(frame->IsCurrentMagnification(2.0)) << "200% from the Magnification menu";
    EXPECT_EQ(checkedItems(frame).count("200%"), 1u) << "200% carries the check mark";

    // Pan: the image follows the mouse.
    ASSERT_TRUE(choose(canvas, "&Pan"));
    const CRect panFrom = view->GetVisibleImageRect();
    const wxPoint middle(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
    const wxPoint start = canvas->ScreenToClient(view->ClientToScreen(middle));
    drag(canvas, start, start - wxPoint(60, 40));
    pump();
    const CRect panTo = view->GetVisibleImageRect();
    EXPECT_TRUE(panTo.left > panFrom.left || panTo.top > panFrom.top || panFrom.right >= width)
        << "the drag moves the view right or down over the gel";

    // Gray/Color Adjust (F8) on the fitted gel: a narrower display range changes what is shown.
    ASSERT_TRUE(choose(canvas, "&Fit To Window"));
    const wxImage plain = picture(view);
    canvas->SetFocus();
    pump();
    bool opened = false;
    Answer<blotara::ZQColorMapperDlg> adjust([&](blotara::ZQColorMapperDlg* dialog) {
        opened = true;
        wxSlider* high = dialog->HighSlider();
        wxSlider* low = dialog->LowSlider();
        const int span = high->GetValue() - low->GetValue();
        low->SetValue(low->GetValue() + span / 3);
        high->SetValue(high->GetValue() - span / 3);
        dialog->OnHScroll();
        pressOk(dialog);
        return wxID_OK;
    });
    wxTEST_DIALOG(key(WXK_F8); pump(), adjust);
    EXPECT_TRUE(opened) << "F8 opens Gray/Color Adjust";
    pump();
    const wxImage adjusted = picture(view);
    int changed = 0;
    for (int x = 0; x < std::min(plain.GetWidth(), adjusted.GetWidth()); x += 4)
        changed += plain.GetRed(x, plain.GetHeight() / 2) != adjusted.GetRed(x, adjusted.GetHeight() / 2);
    EXPECT_GT(changed, 10) << "the narrower range shows on the screen";

    // Again, on its contrast page (Lookup): a bent, brightened curve changes the picture too.
    bool curved = false;
    Answer<blotara::ZQColorMapperDlg> contrast([&](blotara::ZQColorMapperDlg* dialog) {
        // The Lookup button, as a click toggles it.
        auto* lookup = dynamic_cast<wxBitmapToggleButton*>(dialog->GetDlgItem(blotara::IDC_ADJUST_LOOKUP));
        if (lookup == nullptr)
            return wxID_CANCEL;
        lookup->SetValue(true);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, lookup->GetId());
        toggle.SetEventObject(lookup);
        toggle.SetInt(1);
        lookup->ProcessWindowEvent(toggle);
        blotara::ColorMapperContrastPage* page = dialog->ContrastPage();
        curved = page != nullptr && page->IsShown();
        if (page == nullptr)
            return wxID_CANCEL;
        page->SetFirstSliderPos(120);
        page->SetSecondSliderPos(80);
        dialog->OnContrastChanged();
        pressOk(dialog);
        return wxID_OK;
    });
    wxTEST_DIALOG(key(WXK_F8); pump(), contrast);
    EXPECT_TRUE(curved) << "Lookup shows the contrast page";
    pump();
    const wxImage bent = picture(view);
    changed = 0;
    for (int x = 0; x < std::min(bent.GetWidth(), adjusted.GetWidth()); x += 4)
        changed += bent.GetRed(x, bent.GetHeight() / 2) != adjusted.GetRed(x, adjusted.GetHeight() / 2);
    EXPECT_GT(changed, 10) << "the contrast curve shows on the screen";
    EXPECT_EQ(checkedItems(frame).count("&Gray/Color Adjust\tF8"), 0u) << "not pressed once it is closed";
    capture(program.app()->GetMainFrame());
}

class ScrollJourney : public BlotaraJourney { };

// The view's own scroll bars on a magnified gel, used as a hand uses them: a line, then the thumb
// dragged past the end. The gel moves on the screen with the bar and stops with its edge at the
// view's edge.
TEST_F(ScrollJourney, TheScrollBarsMoveTheGelOnTheScreen)
{
    auto* frame = startOn(copyGel());
    ASSERT_NE(frame, nullptr);
    CBlotaraImageView* imageView = frame->ActiveImageView();
    ASSERT_NE(imageView, nullptr);
    blotara::DispXView* view = imageView->GetDisplayView();
    blotara::DispXCanvas* canvas = imageView->GetCanvas();
    ASSERT_TRUE(view && canvas);
    ASSERT_TRUE(choose(canvas, "800%"));
    pump();
    wxScrollBar* horizontal = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (auto* bar = dynamic_cast<wxScrollBar*>(child); bar && !bar->IsVertical())
            horizontal = bar;
    ASSERT_TRUE(horizontal && horizontal->IsShown()) << "800% of the demo gel is wider than the view";
    auto send = [&](wxEventType type, int position) {
        wxScrollEvent e(type, horizontal->GetId(), position, wxHORIZONTAL);
        e.SetEventObject(horizontal);
        horizontal->GetEventHandler()->ProcessEvent(e);
        pump();
    };

    const int from = view->GetScrollPos(SB_HORZ);
    const int canvasFrom = canvas->GetPosition().x;
    const wxImage before = ui::screenPicture(wxRect(view->GetScreenPosition(), view->GetClientSize()));
    send(wxEVT_SCROLL_LINEDOWN, 0);
    const int line = view->GetDisplayWidth() / 10;
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), from + line) << "a line is a tenth of the zoomed gel";
    EXPECT_EQ(canvas->GetPosition().x, canvasFrom - line) << "the gel moves left by the line";
    const wxImage after = ui::screenPicture(wxRect(view->GetScreenPosition(), view->GetClientSize()));
    int changed = 0;
    for (int x = 0; x < std::min(before.GetWidth(), after.GetWidth()); x += 4)
        changed += before.GetRed(x, before.GetHeight() / 2) != after.GetRed(x, after.GetHeight() / 2);
    EXPECT_GT(changed, 10) << "the screen shows the gel moved";

    send(wxEVT_SCROLL_THUMBTRACK, 70000);
    int min = 0, max = 0;
    view->GetScrollRange(SB_HORZ, &min, &max);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), max) << "the thumb stops at the end of its range";
    EXPECT_EQ(canvas->GetRect().GetRight() + 1, view->ClientSize().cx) << "no gap right of the gel";
}

// A gel of 5000 columns at 800 % is 40000 pixels wide, more than a window may be. Its marks (the
// first four columns; columns 4990 to 4993, 4997 and 4999) are bright on a dark ground: with the
// bar dragged past its right end the screen shows the last columns as the first ones showed, and a
// rectangle dragged there lands on those columns, reaching the gel's right edge.
TEST_F(ScrollJourney, TheFarEndOfAGelWiderThanAWindowIsShownAndDrawnOn)
{
    constexpr int kWide = 5000, kHigh = 300, kRectType = 1002;
    geltest::Gel gel;
    gel.width = kWide;
    gel.height = kHigh;
    gel.gelTags = false;
    gel.samples.assign(static_cast<std::size_t>(kWide) * kHigh, 2000);
    for (std::uint32_t y = 0; y < gel.height; ++y)
        for (std::uint32_t x : {0u, 1u, 2u, 3u, 4990u, 4991u, 4992u, 4993u, 4997u, 4999u})
            gel.samples[y * gel.width + x] = 62000;
    const fs::path path = m_root / "wide.tif";
    geltest::write(path, gel);
    auto* frame = startOn(path.string());
    ASSERT_NE(frame, nullptr);
    CBlotaraImageView* imageView = frame->ActiveImageView();
    ASSERT_NE(imageView, nullptr);
    blotara::DispXView* view = imageView->GetDisplayView();
    blotara::DispXCanvas* canvas = imageView->GetCanvas();
    ASSERT_TRUE(view && canvas);
    ASSERT_TRUE(choose(canvas, "800%"));
    pump();
    ASSERT_EQ(view->GetDisplayWidth(), kWide * 8);
    wxScrollBar* horizontal = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (auto* bar = dynamic_cast<wxScrollBar*>(child); bar && !bar->IsVertical())
            horizontal = bar;
    ASSERT_TRUE(horizontal && horizontal->IsShown());
    auto thumbTo = [&](int position) {
        wxScrollEvent e(wxEVT_SCROLL_THUMBTRACK, horizontal->GetId(), position, wxHORIZONTAL);
        e.SetEventObject(horizontal);
        horizontal->GetEventHandler()->ProcessEvent(e);
        pump();
    };
    auto screen = [&] {
        return ui::screenPicture(wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()));
    };
    auto colourAt = [](const wxImage& img, int x, int y) {
        return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
    };
    const CSize client = view->ClientSize();
    const int midY = client.cy / 2;

    // The left end: a mark and the ground as the screen shows them (past the 2-pixel border).
    thumbTo(0);
    ASSERT_EQ(view->GetScrollPosX(), 0);
    const wxImage left = screen();
    const wxColour mark = colourAt(left, 2 * 8 + 4, midY);
    const wxColour ground = colourAt(left, 10 * 8 + 4, midY);
    ASSERT_NE(mark, ground);
    EXPECT_EQ(colourAt(left, 0 * 8 + 4, midY), mark);

    // The right end (the thumb past it; a thumb position has 16 bits): the columns from 4980
    // on, column by column.
    thumbTo(65535);
    int min = 0, max = 0;
    view->GetScrollRange(SB_HORZ, &min, &max);
    EXPECT_EQ(max, kWide * 8 - client.cx) << "the bar's range is the zoomed width";
    ASSERT_EQ(view->GetScrollPos(SB_HORZ), max);
    ASSERT_EQ(canvas->GetRect().GetRight() + 1, client.cx) << "the window ends at the view's edge";
    const wxImage right = screen();
    const int gelLeft = client.cx - kWide * 8; // where column 0 would be in the view
    for (int column = 4980; column < kWide; ++column) {
        const bool marked = (column >= 4990 && column <= 4993) || column == 4997 || column == 4999;
        EXPECT_EQ(colourAt(right, gelLeft + column * 8 + 4, midY), marked ? mark : ground)
            << "column " << column << " on the screen";
    }
    capture(program.app()->GetMainFrame());

    // A rectangle from the left of column 4991 to the right end of the last column.
    canvas->SetFocus();
    pump();
    key('R', wxMOD_CONTROL | wxMOD_SHIFT);
    pump();
    ASSERT_EQ(frame->m_nCurrentMode, CBlotaraImageMDI::ID_RECTANGLE);
    const int top = -view->GetScrollPosY() / 8 + 10;
    auto canvasPoint = [&](int viewX, int row) {
        return canvas->ScreenToClient(view->ClientToScreen(wxPoint(viewX, view->GetScrollPosY() + row * 8)));
    };
    drag(canvas, canvasPoint(gelLeft + 4991 * 8, top), canvasPoint(client.cx - 1, top + 20));
    pump();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    const std::vector<MDrawObject*> rects = objectsOfType(manager, kRectType);
    ASSERT_EQ(rects.size(), 1u) << "the drag on the far end draws a rectangle";
    const auto* rect = dynamic_cast<const MRect*>(rects.front());
    ASSERT_NE(rect, nullptr);
    CRect box(rect->getCorner(0).x, rect->getCorner(0).y, rect->getCorner(0).x, rect->getCorner(0).y);
    for (int i = 1; i < 4; ++i) {
        box.left = std::min(box.left, rect->getCorner(i).x);
        box.right = std::max(box.right, rect->getCorner(i).x);
        box.top = std::min(box.top, rect->getCorner(i).y);
        box.bottom = std::max(box.bottom, rect->getCorner(i).y);
    }
    EXPECT_EQ(box, CRect(4991, top, kWide, top + 20));
}

class ProgramStart : public BlotaraJourney { };

// With no placement kept, the main window first opens at a working size, not a small default.
TEST_F(ProgramStart, MainWindowFirstOpensAtAWorkingSize)
{
    ASSERT_TRUE(program.start(copyGel()));
    pump();
    CMainFrame* main = program.app()->GetMainFrame();
    ASSERT_NE(main, nullptr);
    const wxRect area = wxDisplay(main).GetClientArea();
    EXPECT_GE(main->GetSize().x, area.width / 2);
    EXPECT_GE(main->GetSize().y, area.height / 2);
    EXPECT_TRUE(area.Contains(main->GetRect())) << "the whole window is on the screen";
}

INSTANTIATE_TEST_SUITE_P(Gels, ViewJourney,
                         ::testing::Values(GelCase{"demo", 320, 240, true},
                                           GelCase{"small.tif", 800, 600, true},
                                           GelCase{"large.tif", 4000, 6000, false}),
                         [](const ::testing::TestParamInfo<GelCase>& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
