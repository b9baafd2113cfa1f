// RunEngineTest.cpp -- a stand-in for the windows, and the password dialog made by a test.
#include "../core/RunViews.h"

namespace {

struct FakeViews : RunViews {
    int highlighted = -1;
    void HighlightCommands(int first, int) override { highlighted = first; }
    int CountCapillaries() override { return 16; }
    bool CanStart() override { return true; }
};

} // namespace

int HighlightedStep()
{
    FakeViews views;
    StartStep(&views, 3);
    PasswordDlg dlg(nullptr);
    return views.highlighted;
}
