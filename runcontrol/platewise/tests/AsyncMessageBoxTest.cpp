// AsyncMessageBoxTest.cpp -- the message box that does not wait: shown at once with a copy of its
// text, closed by CloseMessageBox (newest only) or by its own buttons.
#include <platewise/PsdFile.h>

#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <cstring>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {

// Opens message boxes through the static calls of CPSDFileAddInjection and judges them by the wx
// windows that are really on screen, not by what the class reports. The helpers find the dialogs
// showing and read their label and buttons. Opening and closing take effect through the event
// loop, so the tests call pump() before they count or inspect boxes.
class AsyncMessageBoxTest : public ui::testing::GuiTest {
protected:
    void TearDown() override
    {
        // A test stopped by an ASSERT can leave its box showing. The loop ends at the first false,
        // which means there is nothing more that CloseMessageBox can reach.
        while (CPSDFileAddInjection::CloseMessageBox()) { }
        GuiTest::TearDown();
    }
    /// The message boxes showing, oldest first.
    static std::vector<wxDialog*> boxes()
    {
        std::vector<wxDialog*> out;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && !d->IsBeingDeleted())
                out.push_back(d);
        return out;
    }
    static std::string textOf(wxDialog* box)
    {
        for (wxWindow* child : box->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                return label->GetLabel().utf8_string();
        return {};
    }
    static std::vector<std::string> buttonsOf(wxDialog* box)
    {
        std::vector<std::string> out;
        for (wxWindow* child : box->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child))
                out.push_back(button->GetLabelText().utf8_string());
        return out;
    }
};

} // namespace

TEST_F(AsyncMessageBoxTest, ShowsACopyOfTheTextAndClosesTheNewestOnly)
{
    EXPECT_FALSE(CPSDFileAddInjection::CloseMessageBox());

    // The run-control program passes a static buffer it reuses at once.
    static char buffer[256];
    std::strcpy(buffer, "Could not load file:\nC:\\Corvex\\Sheets\\P1.psd");
    CPSDFileAddInjection::AsyncMessageBox(buffer, 0, 0);
    // Overwritten before the first pump(), so the box can only show the old text if the call
    // itself took a copy.
    std::strcpy(buffer, "overwritten");
    pump();
    ASSERT_EQ(boxes().size(), 1u);
    wxDialog* first = boxes()[0];
    EXPECT_EQ(textOf(first), "Could not load file:\nC:\\Corvex\\Sheets\\P1.psd");
    EXPECT_EQ(buttonsOf(first), std::vector<std::string>{"OK"});
    EXPECT_TRUE(messages.empty()); // not the modal message box
    expectLegible(first);
    capture(first);

    CPSDFileAddInjection::AsyncMessageBox("Capillaries were not found.", MB_SYSTEMMODAL | MB_ICONINFORMATION,
                                          0);
    pump();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(CPSDFileAddInjection::CloseMessageBox());
    pump();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], first);
    EXPECT_FALSE(CPSDFileAddInjection::CloseMessageBox()); // the older box cannot be reached
    EXPECT_EQ(boxes().size(), 1u);

    // A box opened after a close closes again.
    CPSDFileAddInjection::AsyncMessageBox("again", 0, 0);
    pump();
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(CPSDFileAddInjection::CloseMessageBox());
    pump();
    EXPECT_EQ(boxes().size(), 1u);
    // CloseMessageBox no longer reaches this box, so TearDown could not remove it; it is destroyed
    // directly.
    first->Destroy();
    pump();
}

TEST_F(AsyncMessageBoxTest, AnsweredByTheUserItIsNoLongerClosed)
{
    CPSDFileAddInjection::AsyncMessageBox("Remove the plate?", MB_YESNO, 0);
    pump();
    ASSERT_EQ(boxes().size(), 1u);
    wxDialog* box = boxes()[0];
    EXPECT_EQ(buttonsOf(box), (std::vector<std::string>{"Yes", "No"}));
    expectLegible(box);
    // Picks "No" by its place among the children; the cast gives null, and the test stops, if that
    // child is not a button.
    auto* no = dynamic_cast<wxButton*>(box->GetChildren()[2]);
    ASSERT_NE(no, nullptr);
    click(no, wxPoint(5, 5));
    pump();
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(CPSDFileAddInjection::CloseMessageBox());
}

TEST_F(AsyncMessageBoxTest, ButtonsFollowTheBoxType)
{
    // The MB_YESNOCANCEL case carries icon bits as well: 0x03 with 0x20 makes 0x23 and must still
    // give three buttons.
    const std::vector<std::pair<unsigned, std::vector<std::string>>> cases = {
        {MB_OK, {"OK"}},
        {MB_OKCANCEL, {"OK", "Cancel"}},
        {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {"Yes", "No", "Cancel"}},
        {MB_RETRYCANCEL, {"Retry", "Cancel"}},
    };
    for (const auto& [type, buttons] : cases) {
        CPSDFileAddInjection::AsyncMessageBox("A longer line of text to show in the box", type, 0);
        pump();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(buttonsOf(boxes()[0]), buttons) << type;
        expectLegible(boxes()[0]);
        // Each box is closed before the next type, which keeps the expected count at one.
        EXPECT_TRUE(CPSDFileAddInjection::CloseMessageBox());
        pump();
    }
}
