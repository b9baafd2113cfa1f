// CommandLogView.h -- what the protocol engine asks of the task view's command log while a step
// runs on the instrument: the commands being executed, the abort marker, a loop's new pass.
#pragma once

#include <ui/Types.h>

class CCommandLogView {
public:
    virtual ~CCommandLogView() = default;
    /// Marks `count` commands in bold from line `first` of the listing (-1: from the line after
    /// the abort marker) and scrolls to them.
    virtual void HighlightCommands(int first, int count) = 0;
    /// The lines after the marked ones go; the abort marker and the abort macro's commands follow.
    virtual void AddAbortingLine() = 0;
    /// The lines with step conditions are resolved for a loop's pass and expanded again.
    virtual void RedrawConditionalMarks(BOOL firstPass, BOOL lastPass) = 0;
};

/// A program without a command log: nothing is shown.
class CNoCommandLog : public CCommandLogView {
public:
    void HighlightCommands(int first, int count) override
    {
        (void)first;
        (void)count;
    }
    void AddAbortingLine() override { }
    void RedrawConditionalMarks(BOOL firstPass, BOOL lastPass) override
    {
        (void)firstPass;
        (void)lastPass;
    }
};
