// MessageBoxes.h -- how the run-control logic shows a box and hears the button chosen: through the
// boxes the window layer installs, so that the logic itself shows no window.
#pragma once

#include <string>

/// The boxes of the program: the window layer shows them as the platform's message box, a test
/// scripts the answers.
class CMessageBoxes {
public:
    virtual ~CMessageBoxes() = default;
    /// Shows `text` with the buttons and icon of `type` (MB_...) in a box titled with the program's
    /// name; returns the button chosen (IDOK ...).
    virtual int Show(const std::string& text, unsigned type) = 0;
    /// As Show, in a box titled `caption`.
    virtual int ShowCaptioned(const std::string& text, const std::string& caption, unsigned type) = 0;
};

/// A program without windows: each text goes to standard error as one line and the box's default
/// button answers.
class CNoMessageBoxes : public CMessageBoxes {
public:
    int Show(const std::string& text, unsigned type) override;
    int ShowCaptioned(const std::string& text, const std::string& caption, unsigned type) override;
};

namespace tavik {

/// The boxes that answer from now on (null: those of a program without windows). Set before the
/// first box and kept while the program runs; the boxes themselves are not owned.
void SetMessageBoxes(CMessageBoxes* boxes);
CMessageBoxes& MessageBoxes();

} // namespace tavik
