// PlateEditLogic.cpp -- the end of a plate-ID entry.
#include <platewise/PlateEditLogic.h>

namespace platewise {

bool PlateEntry::onKeyUp(bool enterOrEscape, std::string& text)
{
    if (enterOrEscape)
        return false;
    // Text kept from the last call, cut to length, would otherwise end the same entry again at the
    // next key release.
    if (!text.empty() && text == m_last)
        return false;
    bool ended = false;
    // The terminator goes before the length limit: with "#", "AB12#x" becomes "AB12".
    const std::size_t at = m_terminator.empty() ? std::string::npos : text.find(m_terminator);
    if (at != std::string::npos) {
        ended = true;
        text.erase(at);
    } else if (m_maxLength > 0 && text.size() >= std::size_t(m_maxLength)) {
        ended = true;
        text.resize(std::size_t(m_maxLength));
    }
    m_last = text;
    return ended;
}

} // namespace platewise
