// ShownMessageBoxes.h -- the run-control logic's boxes as the program shows them: the platform's
// message box, titled with the program's name or the caption asked for.
#pragma once

#include <tavikcore/MessageBoxes.h>

#include <string>

class CShownMessageBoxes : public CMessageBoxes {
public:
    int Show(const std::string& text, unsigned type) override;
    int ShowCaptioned(const std::string& text, const std::string& caption, unsigned type) override;
};
