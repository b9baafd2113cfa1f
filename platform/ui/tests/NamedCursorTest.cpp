// NamedCursorTest.cpp -- the program's named cursors: one distinct picture per name, hot spots on
// the figure, white rims, and the toolkit cursors made from them.
#include <ui/GuiTest.h>
#include <ui/NamedCursors.h>
#include <ui/View.h>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>

namespace {

using ui::CursorPicture;

class NamedCursors : public ui::testing::GuiTest { };

TEST_F(NamedCursors, EveryNameHasItsOwnPictureWithTheHotSpotOnTheFigure)
{
    const auto names = ui::namedCursorNames();
    ASSERT_EQ(names.size(), 15u);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(std::string(names[i]));
        const CursorPicture* picture = ui::namedCursorPicture(names[i]);
        ASSERT_NE(picture, nullptr);
        ASSERT_GE(picture->hotX, 0);
        ASSERT_GE(picture->hotY, 0);
        ASSERT_LT(picture->hotX, CursorPicture::kSize);
        ASSERT_LT(picture->hotY, CursorPicture::kSize);
        EXPECT_EQ(picture->at(picture->hotX, picture->hotY), CursorPicture::Black)
            << "the hot spot lies on the figure";
        // Every black pixel is rimmed: no clear pixel touches one, so it shows on black ground.
        for (int y = 0; y < CursorPicture::kSize; ++y)
            for (int x = 0; x < CursorPicture::kSize; ++x) {
                if (picture->at(x, y) != CursorPicture::Clear)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < CursorPicture::kSize && ny < CursorPicture::kSize) {
                            ASSERT_NE(picture->at(nx, ny), CursorPicture::Black) << x << "," << y;
                        }
                    }
            }
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(picture->pixels, ui::namedCursorPicture(names[j])->pixels) << "same as " << names[j];
    }
    // Names are looked up without regard to case; a tool without a cursor of its own has none.
    EXPECT_EQ(ui::namedCursorPicture("movePoint"), ui::namedCursorPicture("MOVEPOINT"));
    EXPECT_EQ(ui::namedCursorPicture("nulltool"), ui::namedCursorPicture("NULLTOOL"));
    EXPECT_EQ(ui::namedCursorPicture("FREEHANDTOOL"), nullptr);
    EXPECT_EQ(ui::namedCursorPicture(""), nullptr);
}

TEST_F(NamedCursors, ToolkitCursorsAreMadeAndTheSetLooksRight)
{
    for (std::string_view name : ui::namedCursorNames()) {
        EXPECT_TRUE(ui::loadNamedCursor(name).IsOk()) << name;
    }
    EXPECT_TRUE(ui::loadNamedCursor("no such cursor").IsOk()) << "the arrow stands in";

    // The set, three times enlarged on a mid-grey ground (clear shows as grey), the hot spot
    // marked red, each with its name below.
    constexpr int scale = 3, cell = CursorPicture::kSize * scale, columnWidth = 130, rowHeight = 130;
    const auto names = ui::namedCursorNames();
    wxBitmap bitmap(columnWidth * 5, rowHeight * 3, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(wxFont(wxFontInfo(9)));
        dc.SetTextForeground(*wxBLACK);
        for (size_t i = 0; i < names.size(); ++i) {
            const CursorPicture& picture = *ui::namedCursorPicture(names[i]);
            const int left = static_cast<int>(i % 5) * columnWidth + (columnWidth - cell) / 2;
            const int top = static_cast<int>(i / 5) * rowHeight + 8;
            dc.SetPen(*wxTRANSPARENT_PEN);
            for (int y = 0; y < CursorPicture::kSize; ++y)
                for (int x = 0; x < CursorPicture::kSize; ++x) {
                    const bool hot = x == picture.hotX && y == picture.hotY;
                    const auto v = picture.at(x, y);
                    const wxColour colour = hot                         ? *wxRED
                                            : v == CursorPicture::Black ? *wxBLACK
                                            : v == CursorPicture::White ? *wxWHITE
                                                                        : wxColour(128, 128, 128);
                    dc.SetBrush(wxBrush(colour));
                    dc.DrawRectangle(left + x * scale, top + y * scale, scale, scale);
                }
            const wxString label = wxString::FromUTF8(std::string(names[i]));
            const wxSize extent = dc.GetTextExtent(label);
            dc.DrawText(label, static_cast<int>(i % 5) * columnWidth + (columnWidth - extent.x) / 2,
                        top + cell + 4);
        }
    }
    expectMatchesReference(bitmap.ConvertToImage(), CORVEX_TEST_DATA "/named_cursors.png");
}

TEST_F(NamedCursors, EventsPendingSeesQueuedAndWindowSystemEvents)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pending", wxPoint(100, 100), wxSize(300, 200));
    frame->Show();
    pump();
    EXPECT_FALSE(ui::eventsPending()) << "nothing waits after a pump";

    // An event the program queued waits until it is handled.
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON));
    EXPECT_TRUE(ui::eventsPending());
    pump();
    EXPECT_FALSE(ui::eventsPending());

    // A mouse move over the window comes through the window system's queue.
    wxUIActionSimulator sim;
    sim.MouseMove(frame->ClientToScreen(wxPoint(50, 50)));
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = ui::eventsPending();
        if (!seen)
            wxMilliSleep(10);
    }
    EXPECT_TRUE(seen);
    pump();
    EXPECT_FALSE(ui::eventsPending());
}

TEST_F(NamedCursors, MouseMovesPendingSeesMovesAndNothingElse)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "moves", wxPoint(100, 100), wxSize(300, 200));
    frame->Show();
    pump();
    EXPECT_FALSE(ui::mouseMovesPending()) << "nothing waits after a pump";

    // A queued event and a repaint are no moves.
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON));
    frame->Refresh();
    EXPECT_TRUE(ui::eventsPending());
    EXPECT_FALSE(ui::mouseMovesPending());
    pump();

    // The pointer moved by the window system, as a hand moves it: the move waits until handled.
    for (const wxPoint at : {wxPoint(40, 40), wxPoint(80, 60)}) {
        movePointer(frame, at);
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i) {
            seen = ui::mouseMovesPending();
            if (!seen)
                wxMilliSleep(10);
        }
        EXPECT_TRUE(seen) << "a move over the window to " << at.x << "," << at.y;
        pump();
        EXPECT_FALSE(ui::mouseMovesPending()) << "handled moves wait no longer";
    }
}

} // namespace
