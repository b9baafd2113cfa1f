// StatusBar.h -- a frame's status bar that sets the text of a pane squeezed to nothing (the frame
// narrower than its fixed panes) without asking the toolkit to repaint an empty rectangle.
#pragma once

#include <wx/statusbr.h>

namespace ui {

class StatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int number) override;
};

} // namespace ui
