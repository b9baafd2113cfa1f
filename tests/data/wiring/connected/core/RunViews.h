// RunViews.h -- what the run engine asks of its windows: a default that does nothing, one that
// every window gives, and the engine's own work.
#pragma once

#include "Toolkit.h"

class RunViews {
public:
    virtual ~RunViews() = default;
    /// The command log marks the commands being executed.
    virtual void HighlightCommands(int first, int count)
    {
        (void)first;
        (void)count;
    }
    virtual int CountCapillaries() = 0;
    /// The engine's own work, defined apart: a test may replace it.
    virtual bool CanStart();
};

/// The dialog that asks for the run password.
class PasswordDlg : public wxDialog {
public:
    explicit PasswordDlg(wxWindow* parent) : m_parent(parent) { }

private:
    wxWindow* m_parent;
};

void StartStep(RunViews* views, int step);
