// HelpHost.h -- what a dialog asks of the window that shows the help book: a dialog opens its page
// through this, so that it need not know the main window, which knows every dialog.
#pragma once

namespace morvel {

class HelpHost {
public:
    /// Opens the help book at its contents (context 0) or at the page of a dialog's help context.
    virtual void ShowHelp(int context) = 0;

protected:
    ~HelpHost() = default;
};

} // namespace morvel
