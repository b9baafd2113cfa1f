// graphs/AxisAttributeText.h -- what the axis attributes pane reads and shows: the four axis
// extent fields, judged one after the other, and the texts describing the axis font.
#pragma once

#include <plotkit/Types.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace axisextents {

/// The fields in the order they are read: x minimum, x maximum, y minimum, y maximum.
enum Field { XMin, XMax, YMin, YMax };
inline constexpr int kFieldCount = 4;
/// The most characters a field holds.
inline constexpr int kFieldLimit = 10;

/// The number at the start of `text` (blanks before it skipped, anything after it ignored), read
/// with '.' as the decimal point whatever the locale; nothing when no number starts there. Only
/// the first 126 characters count.
std::optional<double> leadingNumber(std::string_view text);

/// The message for a field whose text holds no number, and for one whose value is out of range.
const char* invalidMessage(Field field);
const char* outOfRangeMessage(Field field);

/// Reads the four field texts into `x` and `y`, every field even after a failure: a value must
/// lie strictly between minus and plus the largest finite double, and a maximum must be greater
/// than the minimum its range holds at that moment. `fail` hears each failing field and its
/// message. True only when all four were good; a failed field leaves its range value as it was.
bool readAxisExtents(const std::array<std::string, kFieldCount>& texts, CDblRange& x, CDblRange& y,
                     const std::function<void(Field, const char*)>& fail);

/// The axis font's style: "Bold " for a weight of 700 or more, then "Italic" when italic;
/// "Regular" when neither.
std::string fontStyleText(long weight, bool italic);
/// Whole points of a size in tenths (rounded toward zero); "" when the size is not above 0.
std::string pointSizeText(int tenths);

} // namespace axisextents
