// PlatformBoxes.h -- the run-control logic's boxes passed to the platform's message box, whose
// handler each test installs to read the texts and script the answers.
#pragma once

#include <tavikcore/MessageBoxes.h>

#include <ui/MessageBox.h>

#include <string>

class PlatformBoxes : public CMessageBoxes {
public:
    int Show(const std::string& text, unsigned type) override { return AfxMessageBox(text.c_str(), type); }
    int ShowCaptioned(const std::string& text, const std::string& caption, unsigned type) override
    {
        return ui::messageBox(text.c_str(), caption.c_str(), type);
    }
};

/// From now on the logic's boxes reach the platform's.
inline void routeBoxesToPlatform()
{
    static PlatformBoxes boxes;
    tavik::SetMessageBoxes(&boxes);
}
