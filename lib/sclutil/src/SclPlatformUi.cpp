// SclPlatformUi.cpp -- message boxes through the platform's message-box layer.
#include "SclPlatform.h"

#include <ui/MessageBox.h>

namespace sclutil::detail {

bool sclMessageBox(const std::string& text, const std::string& caption, SclBox kind)
{
    (void)caption; // the message-box layer shows the program's own caption
    unsigned type = MB_OK | MB_ICONSTOP;
    if (kind == SclBox::OkCancel)
        type = MB_OKCANCEL | MB_ICONQUESTION;
    else if (kind == SclBox::ExclamationOk)
        type = MB_OK | MB_ICONEXCLAMATION;
    return AfxMessageBox(text.c_str(), type) == IDOK;
}

bool sclAskYesNo(const std::string& text, const std::string& caption)
{
    return ui::messageBox(text.c_str(), caption.c_str(), MB_YESNO) == IDYES;
}

} // namespace sclutil::detail
