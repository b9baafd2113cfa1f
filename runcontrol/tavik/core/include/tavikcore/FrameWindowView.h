// FrameWindowView.h -- the main frame's own window as the run document and the parameter pages
// reach it: its tab strip and the status pane that shows a value's allowed range.
#pragma once

/// The main frame's window.
class CFrameWindowView {
public:
    virtual ~CFrameWindowView() = default;
    /// The tab strip brings page `tab` forward when that move is allowed.
    virtual void SelectTab(int tab) = 0;
    /// The value-range pane shows an integer or a decimal range, or nothing.
    virtual void ShowValueRangeInt(int min, int max) = 0;
    virtual void ShowValueRangeFloat(float min, float max) = 0;
    virtual void ClearValueRange() = 0;
};

/// A program without a main frame: no tabs, no status pane.
class CNoFrameWindow : public CFrameWindowView {
public:
    void SelectTab(int) override { }
    void ShowValueRangeInt(int, int) override { }
    void ShowValueRangeFloat(float, float) override { }
    void ClearValueRange() override { }
};
