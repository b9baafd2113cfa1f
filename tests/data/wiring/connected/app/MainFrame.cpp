// MainFrame.cpp -- the main frame answers the engine through its own windows and asks for the
// password with its dialog.
#include "../core/RunViews.h"

#include <memory>

namespace {

class FrameViews : public RunViews {
public:
    void HighlightCommands(int first, int count) override;
    int CountCapillaries() override { return 16; }

    int marked = 0;
};

void FrameViews::HighlightCommands(int first, int count)
{
    marked = first + count;
}

} // namespace

bool AskPassword(wxWindow* frame)
{
    auto dlg = std::make_unique<PasswordDlg>(frame);
    FrameViews views;
    StartStep(&views, 1);
    return dlg != nullptr && views.marked == 2;
}
