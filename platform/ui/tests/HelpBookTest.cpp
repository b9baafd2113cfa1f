// HelpBookTest.cpp -- window help topics and context-help mode: the click that picks a window is
// not passed on, a window without a topic of its own takes its parent's, Escape picks nothing.
#include <ui/GuiTest.h>
#include <ui/HelpBook.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

class HelpBookWindows : public ui::testing::GuiTest { };

TEST_F(HelpBookWindows, ContextHelpTakesTheNextClickAndTheClickedWindowsTopic)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Help", wxPoint(0, 0), wxSize(400, 300));
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    auto* button = new wxButton(panel, wxID_ANY, "Press", wxPoint(20, 20), wxSize(120, 40));
    // Lies to the right of the button without overlapping it, so a click 10 pixels inside either
    // window lands on that window alone.
    auto* other = new wxPanel(panel, wxID_ANY, wxPoint(200, 20), wxSize(150, 150));
    int pressed = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++pressed; });
    // The button gets no topic on purpose: its lookup has to climb to this panel, while `other`
    // has its own topic, which wins over the panel's.
    ui::setHelpTopic(panel, "panel.html");
    ui::setHelpTopic(other, "other.html");
    frame->Show();
    frame->Raise();
    pump();
    expectLegible(frame);

    struct Case {
        wxWindow* window;
        const char* topic;
    } cases[] = {{button, "panel.html"}, {other, "other.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        wxWindow* picked = nullptr;
        bool called = false;
        // The callback writes to locals of this pass, so the click is pumped through before the
        // pass ends.
        ui::beginContextHelp([&](wxWindow* window) {
            called = true;
            picked = window;
        });
        ASSERT_TRUE(ui::inContextHelp());
        click(c.window, wxPoint(10, 10));
        pump();
        EXPECT_TRUE(called);
        EXPECT_EQ(picked, c.window);
        EXPECT_EQ(ui::findHelpTopic(picked), c.topic);
        // One pick ends the mode, so each pass has to begin it again.
        EXPECT_FALSE(ui::inContextHelp());
    }
    EXPECT_EQ(pressed, 0) << "the picking click presses nothing";
    // Out of the mode the button works again.
    click(button, wxPoint(10, 10));
    pump();
    EXPECT_EQ(pressed, 1);

    bool called = false;
    // Starts as a real window, so the null found later can only have been written by the callback.
    wxWindow* picked = button;
    // The key goes to the window with the focus, so one in this frame must hold it before Escape
    // is sent.
    button->SetFocus();
    pump();
    ui::beginContextHelp([&](wxWindow* window) {
        called = true;
        picked = window;
    });
    key(WXK_ESCAPE);
    pump();
    EXPECT_TRUE(called);
    EXPECT_EQ(picked, nullptr);
    EXPECT_FALSE(ui::inContextHelp());
    // The lookup goes up through parents, not down to children: the frame has no topic, and its
    // panel's is not used.
    EXPECT_EQ(ui::findHelpTopic(frame), "");
}

} // namespace
