// SplitterTest.cpp -- the split window: panes by runtime class, their layout, and the bars the
// operator drags.
#include <ui/GuiTest.h>
#include <ui/Splitter.h>
#include <ui/View.h>

#include <wx/frame.h>

namespace {

class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnDraw(CDC*) override { }
};

IMPLEMENT_DYNCREATE(PaneView, CView)

using Splitter = ui::testing::GuiTest;

struct Split {
    wxFrame* frame = nullptr;
    CSplitterWnd* splitter = nullptr;
};

// A frame holding a splitter of `rows` x `cols` PaneViews, `size` pixels inside.
Split makeSplit(int rows, int cols, wxSize size)
{
    Split s;
    s.frame = new wxFrame(nullptr, wxID_ANY, "split", wxPoint(0, 0), wxDefaultSize);
    s.frame->SetClientSize(size);
    s.splitter = new CSplitterWnd;
    EXPECT_TRUE(s.splitter->CreateStatic(s.frame, rows, cols));
    s.splitter->SetSize(0, 0, size.x, size.y);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            EXPECT_TRUE(s.splitter->CreateView(r, c, RUNTIME_CLASS(PaneView), CSize(130, 50), nullptr));
    s.frame->Show();
    return s;
}

} // namespace

TEST_F(Splitter, RowsTakeTheirHeightsAndTheLastRowTheRest)
{
    Split s = makeSplit(2, 1, wxSize(300, 400));
    pump();
    wxWindow* top = s.splitter->GetPane(0, 0);
    wxWindow* bottom = s.splitter->GetPane(1, 0);
    ASSERT_TRUE(top && bottom);
    int row = -1, col = -1;
    EXPECT_TRUE(s.splitter->IsChildPane(bottom, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    // The initial size's height until the caller says otherwise.
    EXPECT_EQ(top->GetRect(), wxRect(0, 0, 300, 50));
    EXPECT_EQ(bottom->GetRect(), wxRect(0, 50 + CSplitterWnd::kGap, 300, 400 - 50 - CSplitterWnd::kGap));

    s.splitter->SetRowInfo(0, 200, 0);
    s.splitter->RecalcLayout();
    EXPECT_EQ(top->GetSize(), wxSize(300, 200));
    EXPECT_EQ(bottom->GetRect().GetBottom(), 399);
    int ideal = 0, minimum = -1;
    s.splitter->GetRowInfo(0, ideal, minimum);
    EXPECT_EQ(ideal, 200);
    EXPECT_EQ(minimum, 0);
    // A row lower than its least height is not shown.
    s.splitter->SetRowInfo(0, 20, 30);
    s.splitter->RecalcLayout();
    EXPECT_EQ(top->GetSize().y, 0);
    // Out of range: nothing happens, nothing is read.
    s.splitter->SetRowInfo(5, 10, 10);
    s.splitter->GetRowInfo(5, ideal, minimum);
    EXPECT_EQ(ideal, 0);
    EXPECT_EQ(s.splitter->GetPane(2, 0), nullptr);
    EXPECT_FALSE(s.splitter->CreateView(1, 0, RUNTIME_CLASS(PaneView), CSize(1, 1), nullptr)); // taken
    expectLegible(s.frame);
}

TEST_F(Splitter, DraggingABarMovesTheSplitAndTheNewSizeReadsBack)
{
    struct Case {
        const char* name;
        int rows, cols;
    } cases[] = {{"rows", 2, 1}, {"columns", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Split s = makeSplit(c.rows, c.cols, wxSize(400, 300));
        const bool rows = c.rows == 2;
        if (rows)
            s.splitter->SetRowInfo(0, 150, 0);
        else
            s.splitter->SetColumnInfo(0, 150, 0);
        s.splitter->RecalcLayout();
        pump();
        wxWindow* first = s.splitter->GetPane(0, 0);
        wxWindow* second = rows ? s.splitter->GetPane(1, 0) : s.splitter->GetPane(0, 1);
        // Taken in the middle of the bar, let go 80 pixels further on.
        const int bar = 150 + CSplitterWnd::kGap / 2;
        const wxPoint from = rows ? wxPoint(200, bar) : wxPoint(bar, 100);
        const wxPoint to = rows ? wxPoint(200, bar + 80) : wxPoint(bar + 80, 100);
        drag(s.splitter, from, to);
        const int length = rows ? 300 : 400;
        const auto along = [rows](const wxRect& r) {
            return rows ? std::pair(r.y, r.height) : std::pair(r.x, r.width);
        };
        EXPECT_EQ(along(first->GetRect()), std::pair(0, 230));
        EXPECT_EQ(along(second->GetRect()),
                  std::pair(230 + CSplitterWnd::kGap, length - 230 - CSplitterWnd::kGap));
        int ideal = 0, minimum = 0;
        if (rows)
            s.splitter->GetRowInfo(0, ideal, minimum);
        else
            s.splitter->GetColumnInfo(0, ideal, minimum);
        EXPECT_EQ(ideal, 230);
        capture(s.frame);
        expectLegible(s.frame);
        // A drag beyond the far side leaves the bar on the splitter.
        const int newBar = 230 + CSplitterWnd::kGap / 2;
        drag(s.splitter, rows ? wxPoint(200, newBar) : wxPoint(newBar, 100),
             rows ? wxPoint(200, length + 100) : wxPoint(length + 100, 100));
        const auto [start, size] = along(second->GetRect());
        EXPECT_GE(size, 0);
        EXPECT_LE(start, length);
        // A click on a pane drags nothing.
        const wxRect before = first->GetRect();
        click(first, wxPoint(5, 5));
        EXPECT_EQ(first->GetRect(), before);
        s.frame->Destroy();
        pump();
    }
}
