// SplashWndTest.cpp -- the start-up picture under the display server: its picture on black, its
// timer on a manual clock with a pause, and the key or click that hides it without being eaten.
#include <platewise/PlateCatalogBox.h>
#include <platewise/SplashWnd.h>

#include <os/Clock.h>
#include <ui/GuiTest.h>

#include <chrono>

#include <wx/frame.h>
#include <wx/textctrl.h>

using namespace std::chrono_literals;

namespace {

struct CatalogBox : CPlateCatalogBoxTavik {
    CatalogBox() : CPlateCatalogBoxTavik(nullptr, nullptr) { }
    using CPlateCatalogBoxTavik::OnDBError;
};

class SplashTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        os::setClock(&clock);
        parent = new wxFrame(nullptr, wxID_ANY, "Run control", wxPoint(40, 40), wxSize(400, 200));
        edit = new wxTextCtrl(parent, wxID_ANY);
        parent->Show();
        pump();
        CSplashWnd::EnableSplashScreen(TRUE);
    }
    void TearDown() override
    {
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(FALSE);
        pump();
        GuiTest::TearDown();
        os::setClock(nullptr);
    }
    /// Pumps until the splash window is gone or a second of real time has passed.
    static bool closesSoon()
    {
        for (int i = 0; i < 50 && CSplashWnd::c_pSplashWnd; ++i)
            pump(2);
        return CSplashWnd::c_pSplashWnd == nullptr;
    }

    os::ManualClock clock;
    wxFrame* parent = nullptr;
    wxTextCtrl* edit = nullptr;
};

} // namespace

TEST_F(SplashTest, ShowsThePictureCentredOnBlack)
{
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    pump();
    const wxImage shot = capture(CSplashWnd::c_pSplashWnd);
    const wxImage picture(CORVEX_SOURCE_ROOT "/runcontrol/platewise/resources/splash802.png");
    ASSERT_TRUE(picture.IsOk());
    ASSERT_GT(shot.GetWidth(), picture.GetWidth());
    ASSERT_GT(shot.GetHeight(), picture.GetHeight());

    const int left = shot.GetWidth() / 2 - picture.GetWidth() / 2;
    const int top = shot.GetHeight() / 2 - picture.GetHeight() / 2;
    const auto diff =
        ui::testing::compareImages(shot.GetSubImage(wxRect(wxPoint(left, top), picture.GetSize())), picture);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differing, 0);
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(left - 1, top), wxPoint(shot.GetWidth() - 1, top),
                            wxPoint(left, top + picture.GetHeight())}) {
        EXPECT_EQ(shot.GetRed(p.x, p.y) + shot.GetGreen(p.x, p.y) + shot.GetBlue(p.x, p.y), 0)
            << p.x << "," << p.y;
    }
    expectLegible(CSplashWnd::c_pSplashWnd);

    // One window at a time.
    CSplashWnd* first = CSplashWnd::c_pSplashWnd;
    CSplashWnd::ShowSplashScreen(parent);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, first);
}

TEST_F(SplashTest, NotShownUnlessEnabled)
{
    CSplashWnd::EnableSplashScreen(FALSE);
    CSplashWnd::ShowSplashScreen(parent);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);

    // Without an owner (before the main window exists) it shows all the same.
    CSplashWnd::EnableSplashScreen(TRUE);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_NE(CSplashWnd::c_pSplashWnd, nullptr);
}

TEST_F(SplashTest, ClosesAfterThreeSecondsCountedFromCreationAcrossAPause)
{
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    clock.advance(1000ms);
    CSplashWnd::KillTheTimer();
    EXPECT_EQ(CSplashWnd::m_nTimerCountLeft, 2000);
    clock.advance(10s); // a message box showing
    pump(5);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);

    CSplashWnd::ResetTheTimer();
    clock.advance(1999ms);
    pump(5);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    clock.advance(1ms);
    EXPECT_TRUE(closesSoon());

    // A second show after the first closed works, and a pause past the end closes it at once.
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    clock.advance(3500ms);
    CSplashWnd::KillTheTimer();
    EXPECT_EQ(CSplashWnd::m_nTimerCountLeft, -500);
    pump(5);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    CSplashWnd::ResetTheTimer();
    EXPECT_TRUE(closesSoon());
}

TEST_F(SplashTest, AKeyClosesItAndStillReachesTheFocusedControl)
{
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    pump();
    parent->Raise();
    edit->SetFocus();
    pump();
    key('X');
    EXPECT_TRUE(closesSoon());
    pump();
    EXPECT_EQ(edit->GetValue(), "x");
}

TEST_F(SplashTest, AClickClosesIt)
{
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    pump();
    click(CSplashWnd::c_pSplashWnd, wxPoint(5, 5), 0, wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(closesSoon());
}

TEST_F(SplashTest, ADatabaseErrorOfTheCatalogHidesIt)
{
    CatalogBox box;
    box.OnDBError(); // nothing showing: nothing happens
    CSplashWnd::ShowSplashScreen(parent);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    pump();
    box.OnDBError();
    EXPECT_TRUE(closesSoon());
    box.OnDBError();
}
