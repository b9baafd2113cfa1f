// AxisAttributeText.cpp -- locale-free reading of the axis extent fields.
#include "graphs/AxisAttributeText.h"

#include <os/Numbers.h>

#include <limits>

namespace axisextents {

// Reads the number at the start of the text and ignores what follows it, so "12abc" gives 12. When
// no digits can be read, the end pointer stays at the start and the result is empty, which keeps a
// blank field apart from a typed 0.
std::optional<double> leadingNumber(std::string_view text)
{
    // A view need not end in a null, so strtod gets a copy that does; characters past the first
    // 126 are not read.
    const std::string bounded(text.substr(0, 126));
    char* end = nullptr;
    const double value = os::strtod(bounded.c_str(), &end);
    if (end == bounded.c_str())
        return std::nullopt;
    return value;
}

const char* invalidMessage(Field field)
{
    // Indexed by Field, so the order here must follow the enum's values.
    static const char* const texts[] = {"Invalid X Minimum value", "Invalid X Maximum value",
                                        "Invalid Y Minimum value", "Invalid Y Maximum value"};
    return texts[field];
}

const char* outOfRangeMessage(Field field)
{
    static const char* const texts[] = {"X Minimum value out of range", "X Maximum value out of range",
                                        "Y Minimum value out of range", "Y Maximum value out of range"};
    return texts[field];
}

// Takes the fields in index order and reports each refusal through `fail`, if one is given,
// without stopping. Accepted fields are written at once, even when a later one is refused and the
// result is false. A maximum is compared with the minimum the range holds by then: after an X
// minimum of 20 is stored, a maximum of 15 or 20 is refused.
bool readAxisExtents(const std::array<std::string, kFieldCount>& texts, CDblRange& x, CDblRange& y,
                     const std::function<void(Field, const char*)>& fail)
{
    constexpr double largest = std::numeric_limits<double>::max();
    bool allGood = true;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        CDblRange& range = field == XMin || field == XMax ? x : y;
        const bool maximum = field == XMax || field == YMax;
        const std::optional<double> value = leadingNumber(texts[static_cast<std::size_t>(i)]);
        const char* message = nullptr;
        // NaN fails every comparison and so counts as out of range.
        if (!value)
            message = invalidMessage(field);
        else if (!(*value > -largest && *value < largest) || (maximum && !(*value > range.dGetMin())))
            message = outOfRangeMessage(field);
        if (message != nullptr) {
            allGood = false;
            if (fail)
                fail(field, message);
            continue;
        }
        if (maximum)
            range.vSetMax(*value);
        else
            range.vSetMin(*value);
    }
    return allGood;
}

std::string fontStyleText(long weight, bool italic)
{
    std::string text;
    if (weight >= 700)
        text = "Bold ";
    if (italic)
        text += "Italic";
    return text.empty() ? "Regular" : text;
}

// Whole points only: the division drops the tenths, so 125 gives "12". Zero or less gives an empty
// text.
std::string pointSizeText(int tenths)
{
    return tenths > 0 ? std::to_string(tenths / 10) : std::string();
}

} // namespace axisextents
