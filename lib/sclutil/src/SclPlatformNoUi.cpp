// SclPlatformNoUi.cpp -- stand-in used only while the platform's message-box layer is absent from the build.
#include "SclPlatform.h"

#include <cstdio>

namespace sclutil::detail {

bool sclMessageBox(const std::string& text, const std::string&, SclBox)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return true;
}

} // namespace sclutil::detail
