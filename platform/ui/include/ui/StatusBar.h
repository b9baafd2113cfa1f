// StatusBar.h -- a frame's status bar that sets the text of a pane squeezed to nothing (the frame
// narrower than its fixed panes) without asking the toolkit to repaint an empty rectangle.
#pragma once

#include <wx/statusbr.h>

namespace ui {

/// What a frame's first status pane shows when no prompt is shown: the class library's idle prompt.
inline constexpr const char* kIdlePrompt = "Ready";

class StatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int number) override;
};

} // namespace ui
