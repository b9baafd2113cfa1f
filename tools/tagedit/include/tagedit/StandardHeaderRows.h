// StandardHeaderRows.h -- the standard header of a sample file as the rows of name and value that
// the standard header window lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tagedit {

struct HeaderRow {
    std::string name;
    std::string value; ///< UTF-8; text fields up to their first zero byte, each byte a character
};

/// The rows of the 632-byte record, in the window's order; the rows of later versions only when
/// the record's version has them. Numbers print the same in every locale; times are UTC.
std::vector<HeaderRow> StandardHeaderRows(const std::array<std::uint8_t, 632>& record);

/// What Copy puts on the clipboard: "name, value" and CR LF for each selected row (indices into
/// `rows`, taken in row order); empty when none is selected.
std::string StandardHeaderCopyText(std::span<const HeaderRow> rows, std::vector<long> selected);

} // namespace tagedit
