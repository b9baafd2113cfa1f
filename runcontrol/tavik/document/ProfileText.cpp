// ProfileText.cpp -- one INI value read whole, however long it is.
#include <tavik/ProfileText.h>

#include <os/Profile.h>

#include <vector>

namespace tavik {

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& file)
{
    // A value that fills the buffer may have been cut: read it again with a larger one.
    for (std::size_t size = 512;; size *= 4) {
        std::vector<char> buffer(size);
        std::uint32_t got = GetPrivateProfileString(section.c_str(), key.c_str(), defaultValue.c_str(),
                                                    buffer.data(), std::uint32_t(size), file.c_str());
        if (got + 1 < size || size > (std::size_t(1) << 28))
            return std::string(buffer.data(), got);
    }
}

} // namespace tavik
