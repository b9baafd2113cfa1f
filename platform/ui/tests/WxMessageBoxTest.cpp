// WxMessageBoxTest.cpp -- the window programs' message box: the buttons of each box type, the
// default button its caller named, and the answer the clicked button gives.
#include <ui/Commands.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h> // declares the base the generic dialog derives from
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shows message boxes through AfxMessageBox and ui::messageBox and checks what they display and
// what they return. Those calls come back only after the box is answered, so each test first arms
// an OnBox timer. Its script runs inside the box's own loop, reads the box and then clicks a
// button or ends it, which lets the call return. The scripts leave what they saw in locals of the
// test, and these are compared afterwards.
class WxMessageBox : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ui::installWxMessageBoxes();
    }
};

// Polls for the shown box on timer ticks (the box runs its own loop) and runs the script once.
class OnBox : public wxTimer {
public:
    explicit OnBox(std::function<void(wxGenericMessageDialog*)> script) : m_script(std::move(script))
    {
        StartOnce(10);
    }
    void Notify() override
    {
        // A box still being built is passed over: it must be both modal and shown before the
        // script may read or click it.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
                box && box->IsModal() && box->IsShown()) {
                m_script(box);
                // The timer is one-shot, so leaving without another StartOnce is what keeps the
                // script from running twice.
                return;
            }
        if (--m_triesLeft > 0)
            StartOnce(10);
    }

private:
    std::function<void(wxGenericMessageDialog*)> m_script;
    // At 10 ms a try the search lasts about 5 seconds; after that the script is dropped without
    // having run.
    int m_triesLeft = 500;
};

TEST_F(WxMessageBox, EachTypeShowsItsButtonsWithTheNamedDefaultAndAnswersWithTheClickedOne)
{
    // The click column holds wx ids, which the box reuses for other labels: in an
    // abort/retry/ignore box wxID_YES answers IDABORT and wxID_CANCEL answers IDIGNORE. Labels
    // stand in alphabetical order because whole vectors are compared. Where click and default
    // differ, as with default "&Cancel" and answer IDOK in the second row, the answer must come
    // from the click.
    struct Case {
        unsigned type;
        int click;
        std::vector<std::string> buttons;
        std::string defaultButton;
        int answer;
    } cases[] = {
        {MB_OK, wxID_OK, {"&OK"}, "&OK", IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, wxID_OK, {"&Cancel", "&OK"}, "&Cancel", IDOK},
        {MB_OKCANCEL, wxID_CANCEL, {"&Cancel", "&OK"}, "&OK", IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, wxID_YES, {"&No", "&Yes"}, "&No", IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, wxID_NO, {"&Cancel", "&No", "&Yes"}, "&Cancel", IDNO},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2,
         wxID_YES,
         {"&Abort", "&Ignore", "&Retry"},
         "&Retry",
         IDABORT},
        {MB_ABORTRETRYIGNORE, wxID_CANCEL, {"&Abort", "&Ignore", "&Retry"}, "&Abort", IDIGNORE},
        {MB_RETRYCANCEL, wxID_OK, {"&Cancel", "&Retry"}, "&Retry", IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Declared before the timer because the script fills it by reference while AfxMessageBox
        // is still running.
        ui::testing::ShownMessageBox seen;
        OnBox script([&](wxGenericMessageDialog* box) {
            seen = ui::testing::readMessageBox(box);
            if (c.type == (MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2)) {
                expectLegible(box);
                capture(box);
            }
            wxWindow* chosen = box->FindWindow(c.click);
            ASSERT_NE(chosen, nullptr);
            click(chosen, wxPoint(chosen->GetClientSize().x / 2, chosen->GetClientSize().y / 2));
        });
        EXPECT_EQ(AfxMessageBox("Line one\nline two", c.type), c.answer);
        EXPECT_EQ(seen.text, "Line one\nline two");
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
}

TEST_F(WxMessageBox, ABoxCarriesItsCallersCaptionElseTheProgramsName)
{
    std::vector<std::string> titles;
    const auto answer = [&](wxGenericMessageDialog* box) {
        titles.push_back(box->GetTitle().utf8_string());
        box->EndModal(wxID_OK);
    };
    {
        // Each box gets its own timer in its own block, so the first is gone before the second box
        // opens.
        OnBox script(answer);
        EXPECT_EQ(ui::messageBox("Access denied", "GetLastError", MB_ICONINFORMATION), IDOK);
    }
    {
        OnBox script(answer);
        EXPECT_EQ(AfxMessageBox("Plain", MB_OK), IDOK);
    }
    // Stops here if a script did not run, since the next lines index both titles.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "GetLastError");
    EXPECT_EQ(titles[1], wxTheApp->GetAppDisplayName().utf8_string());
    EXPECT_EQ(ui::messageBoxCaption(), "") << "the caption ends with its box";
}

} // namespace
