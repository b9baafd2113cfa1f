// ProfileText.cpp -- one INI value read whole, however long it is.
#include <tavikcore/ProfileText.h>

#include <os/Profile.h>

namespace tavik {

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& file)
{
    return os::readProfileString(section.c_str(), key.c_str(), defaultValue.c_str(), file.c_str());
}

} // namespace tavik
