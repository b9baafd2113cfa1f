// Messages.cpp -- how the run-control logic shows a message.
#include <tavik/Messages.h>

#include <ui/MessageBox.h>

namespace tavik {

int showMessage(const std::string& text, unsigned type)
{
    AfxMessageBox(text.c_str(), type);
    return 0;
}

} // namespace tavik
