// FrameMessagesView.h -- the main frame's messages: a box with its severity (a notice to the
// client under remote control), a box that does not wait, and the injection time-out box.
#pragma once

#include <tavikcore/MessageBoxes.h>

#include <string>

/// The main frame's messages.
class CFrameMessagesView {
public:
    virtual ~CFrameMessagesView() = default;
    /// The main frame's message box with its severity; returns the button chosen.
    virtual int ShowMessage(const std::string& text, unsigned flags, int severity) = 0;
    /// Platewise's message box that does not wait for an answer (it copies `text`).
    virtual void ShowAsyncMessage(const std::string& text) = 0;
    /// Posts the injection time-out box (`type` its flags) to the main frame.
    virtual void PostInjectionTimeExpired(const std::string& text, unsigned type) = 0;
};

/// A program without a main frame: its boxes show the text themselves; the boxes that would not
/// wait have no window to wait beside and are left out.
class CNoFrameMessages : public CFrameMessagesView {
public:
    int ShowMessage(const std::string& text, unsigned flags, int) override
    {
        return tavik::MessageBoxes().Show(text, flags);
    }
    void ShowAsyncMessage(const std::string&) override { }
    void PostInjectionTimeExpired(const std::string&, unsigned) override { }
};
