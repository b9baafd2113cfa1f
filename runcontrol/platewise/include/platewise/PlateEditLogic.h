// PlateEditLogic.h -- when an entry of a plate-ID field ends: a terminator text or a length, as a
// bar-code scanner sends them.
#pragma once

#include <string>

namespace platewise {

class PlateEntry {
public:
    void setTerminator(const char* text, int maxLength)
    {
        m_terminator = text ? text : "";
        m_maxLength = maxLength;
    }
    /// After a key released with the field holding `text`: true when the entry ended, with `text`
    /// cut before the terminator or to the maximum length. Enter and Escape end nothing.
    bool onKeyUp(bool enterOrEscape, std::string& text);

private:
    std::string m_terminator;
    int m_maxLength = 0;
    std::string m_last;
};

} // namespace platewise
