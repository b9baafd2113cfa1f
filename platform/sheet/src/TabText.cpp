// TabText.cpp -- lines split at line feeds, fields at tabs; each field typed on its own.
#include <sheet/TabText.h>

#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace sheet {

namespace {

// Stores the reason only when the caller gave a place for it, and returns false so that a failed
// check can report and leave in one statement.
bool refuse(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// Trims spaces only, at both ends. A field of nothing but spaces gives an empty view, which
// fieldCell then keeps as text.
std::string_view trimBlanks(std::string_view field)
{
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

} // namespace

Cell fieldCell(std::string_view field)
{
    if (field.empty())
        return {};
    std::string_view number = trimBlanks(field);
    // A leading plus sign is a writer's way of showing a number, not part of a text.
    if (number.starts_with('+') && !number.substr(1).starts_with('-'))
        number.remove_prefix(1);
    double value = 0;
    const char* const end = number.data() + number.size();
    // The whole trimmed field must be used up: "12 kg" stops at the space and stays text. "1e999"
    // fails as out of range, and "inf" parses but is not finite, so both stay text too.
    const auto [stop, ec] = std::from_chars(number.data(), end, value);
    if (!number.empty() && ec == std::errc() && stop == end && std::isfinite(value))
        return value;
    // Returns the field as it came in, so the trimmed blanks and a removed plus sign are still
    // there.
    return std::string(field);
}

bool readTabText(std::string_view text, Worksheet& sheet, std::string* error)
{
    // Lines go into a separate sheet of the same name, so a refusal halfway leaves the caller's
    // sheet alone. On success its old cells are replaced, not merged.
    Worksheet filled(sheet.name());
    std::uint32_t row = 0;
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // A line feed at the very end starts no further row: "a\n" is one row, while in "a\n\nb"
        // the b lands in row 3.
        text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (row == kMaxRows)
            return refuse(error,
                          "the text has more rows than a sheet holds (" + std::to_string(kMaxRows) + ")");
        ++row;
        std::uint32_t column = 0;
        // Leaves after the field that has no tab behind it, so "a\t" counts as two fields, the
        // second empty.
        for (;;) {
            const auto tab = line.find('\t');
            if (column == kMaxColumns)
                return refuse(error, "line " + std::to_string(row) + " has more fields than a sheet holds (" +
                                         std::to_string(kMaxColumns) + ")");
            ++column;
            Cell value = fieldCell(line.substr(0, tab));
            if (!std::holds_alternative<std::monostate>(value))
                filled.setCell(row, column, std::move(value));
            if (tab == std::string_view::npos)
                break;
            line.remove_prefix(tab + 1);
        }
    }
    sheet = std::move(filled);
    return true;
}

bool readTabFile(const std::filesystem::path& path, Workbook& book, std::string* error)
{
    const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return refuse(error, path.string() + ": " + std::strerror(errno));
    std::string text;
    if (const os::IoResult read = os::readAll(fd.get(), text); !read.ok())
        return refuse(error, path.string() + ": " + std::strerror(read.error));
    Worksheet sheet("Sheet" + std::to_string(book.worksheetCount() + 1));
    if (!readTabText(text, sheet, error))
        return false;
    // The assignment brings the name along as well, which is why the sheet was named by the same
    // count that addWorksheet uses.
    book.addWorksheet() = std::move(sheet);
    return true;
}

} // namespace sheet
