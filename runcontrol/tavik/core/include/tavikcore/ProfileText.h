// ProfileText.h -- one INI value read whole, however long it is.
#pragma once

#include <string>

namespace tavik {

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& file);

} // namespace tavik
