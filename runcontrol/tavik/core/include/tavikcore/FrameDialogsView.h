// FrameDialogsView.h -- the dialogs the main frame owns for the protocol engine: the script
// dialogs, the arrays question, the focus dialog, the password prompt and the step override
// dialog, and the settings they read.
#pragma once

#include <ui/MessageBoxTypes.h>
#include <ui/Types.h>

#include <string>

/// The main frame's dialogs.
class CFrameDialogsView {
public:
    virtual ~CFrameDialogsView() = default;
    /// Runs the script dialog of `keyword` (a string id) with `text` modally and returns its
    /// answer: 1 go on, 2 repeat the loop, 3 stop, 100 injection time expired.
    virtual int RunScriptDialog(int keyword, const std::string& text, int pass) = 0;
    /// The arrays question of the "Replace Capillaries" task: IDOK with the chosen count (preset
    /// to the installed one), or IDCANCEL.
    virtual int RunArraysDialog(int& count) = 0;
    /// Runs the focus dialog, in protocol mode with Set and Stop; IDOK or IDCANCEL.
    virtual int RunFocusDialog(BOOL protocolMode) = 0;
    /// The password prompt that guards Ignore and "Override...": IDOK with the text entered, or
    /// IDCANCEL.
    virtual int RunPasswordDialog(std::string& password) = 0;
    /// The main frame's tool-tip setting.
    virtual BOOL AreToolTipsEnabled() = 0;
    /// Step times offset of the focus dialog (its last Set).
    virtual int GetFocusPosition() = 0;
    /// The step override dialog is replaced by one for `protocols` protocols.
    virtual void RecreateOverrideDialog(int protocols) = 0;
};

/// A program without the dialogs: each answers as its OK would, the password prompt as its Cancel
/// (nothing is let past it), and the focus offset is 0.
class CNoFrameDialogs : public CFrameDialogsView {
public:
    int RunScriptDialog(int, const std::string&, int) override { return 1; }
    int RunArraysDialog(int&) override { return IDOK; }
    int RunFocusDialog(BOOL) override { return IDOK; }
    int RunPasswordDialog(std::string&) override { return IDCANCEL; }
    BOOL AreToolTipsEnabled() override { return FALSE; }
    int GetFocusPosition() override { return 0; }
    void RecreateOverrideDialog(int) override { }
};
