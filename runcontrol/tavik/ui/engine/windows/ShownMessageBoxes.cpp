// ShownMessageBoxes.cpp -- the run-control logic's boxes shown by the platform's message box.
#include <tavikui/ShownMessageBoxes.h>

#include <ui/MessageBox.h>

int CShownMessageBoxes::Show(const std::string& text, unsigned type)
{
    return AfxMessageBox(text.c_str(), type);
}

int CShownMessageBoxes::ShowCaptioned(const std::string& text, const std::string& caption, unsigned type)
{
    return ui::messageBox(text.c_str(), caption.c_str(), type);
}
