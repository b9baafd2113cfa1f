// SzListCtrlTest.cpp -- the proportional list under a display: columns made from the
// list share the width, a column the user widened keeps its share, and sizes that do not
// come through SetWindowPos leave the columns alone.
#include <tavikui/SzListCtrl.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

class SzListCtrlWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "Activity", wxDefaultPosition, wxSize(700, 300));
        list = new CSzListCtrl(frame, 1000, 3);
        list->SetColumns("Time\\0\\Protocol\\1\\Run\\2", FALSE, kMinWidth);
        frame->Show();
        pump();
    }
    int width(int column) const { return list->GetColumnWidth(column); }

    // Wide enough that a list narrower than it still has room for its own scroll bars (the
    // toolkit complains of a scroll bar sized below its least width).
    static constexpr int kMinWidth = 150;

    wxFrame* frame = nullptr;
    CSzListCtrl* list = nullptr;
};

TEST_F(SzListCtrlWindow, DraggedColumnKeepsItsShareWhenWidened)
{
    ASSERT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->m_naColumns, (std::vector<int>{0, 1, 2}));
    list->SetWindowPos(0, 0, 300, 200);
    pump();
    const int client = list->GetClientSize().x;
    EXPECT_EQ(width(0), client / 3);
    EXPECT_EQ(width(0) + width(1) + width(2), client);

    // The user drags column 1 to twice column 0; the timer learns it.
    list->SetColumnWidth(1, 2 * width(0));
    list->OnTimer(CSzListCtrl::kTrackTimer);
    list->SetWindowPos(0, 0, 600, 200);
    pump();
    EXPECT_NEAR(static_cast<double>(width(1)) / width(0), 2.0, 0.02);

    // A size from elsewhere (a sizer, the frame) does not re-share.
    const int before = width(0);
    list->SetSize(0, 0, 400, 200);
    pump();
    EXPECT_EQ(width(0), before);
    expectLegible(frame);
}

TEST_F(SzListCtrlWindow, NarrowerThanTheMinimumLeavesTheColumnsAlone)
{
    list->SetWindowPos(0, 0, 300, 200);
    const int before = width(0);
    list->SetWindowPos(0, 0, 120, 200);
    ASSERT_LT(list->GetClientSize().x, kMinWidth);
    EXPECT_EQ(width(0), before);
    EXPECT_EQ(list->InsertColumn(3, "Extra"), -1) << "room for three columns only";
}

} // namespace
