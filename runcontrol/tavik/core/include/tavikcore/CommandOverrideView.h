// CommandOverrideView.h -- what the protocol engine asks of the command override: which protocols
// and commands the operator left selected, and the dialog that changes that.
#pragma once

#include <ui/MessageBoxTypes.h>
#include <ui/Types.h>

#include <string>
#include <vector>

/// The command override; without one every protocol and command is selected and the dialog
/// cannot run.
class CCommandOverrideView {
public:
    virtual ~CCommandOverrideView() = default;
    /// Whether protocol `protocol` or its command `index` is selected, and everything selected
    /// again.
    virtual BOOL IsProtocolSelected(int protocol)
    {
        (void)protocol;
        return TRUE;
    }
    virtual BOOL IsCommandSelected(int protocol, int index)
    {
        (void)protocol;
        (void)index;
        return TRUE;
    }
    virtual void SelectAllSteps() { }
    /// "Override Commands" for `protocol`'s lines, run modally by the owner of the selection; IDOK
    /// when the operator confirmed it.
    virtual int RunOverrideDialog(int protocol, const std::vector<std::string>& lines,
                                  const std::string& taskName, const std::string& plateText,
                                  const std::string& stepName)
    {
        (void)protocol;
        (void)lines;
        (void)taskName;
        (void)plateText;
        (void)stepName;
        return IDCANCEL;
    }
};
