// ProfileFile.h -- an INI file in memory, line by line, so that a change rewrites only its own lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::detail {

/// Lines are kept as they stand (without their line end) and classified as the profile functions
/// read them: blank, comment (first non-blank ';'), section header (first non-blank '[' and a ']'
/// later; the name lies between '[' and the last ']'), or entry (name and value around the first
/// '=', both trimmed of blanks; a line without '=' is an entry without a value).
class ProfileFile {
public:
    static ProfileFile parse(std::string_view text);
    std::string text() const;

    /// Section names in file order (empty names left out).
    std::vector<std::string> sectionNames() const;
    /// Whether the section exists (the first one of that name counts).
    bool hasSection(std::string_view section) const;
    /// The value of a key with a value in the section; nullopt when there is none.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    /// Names of the section's entries that have a value.
    std::vector<std::string> keyNames(std::string_view section) const;
    /// The section's entries as "key=value" (or just the name for an entry without value).
    std::vector<std::string> entries(std::string_view section) const;

    /// Sets a key, keeping the spelling of an existing key's name; a new key goes after the last
    /// non-blank line of the section, a new section at the end of the file.
    void set(std::string_view section, std::string_view key, std::string_view value);
    /// Removes a key; false when there was none.
    bool removeKey(std::string_view section, std::string_view key);
    /// Removes a section with all its lines; false when there was none.
    bool removeSection(std::string_view section);
    /// Replaces the lines of a section's body by `lines` (as written), creating the section at the
    /// end of the file when missing.
    void replaceSection(std::string_view section, const std::vector<std::string>& lines);

private:
    enum class Kind { Blank, Comment, Section, Entry };
    struct Line {
        std::string raw; // without the line end, but with a '\r' before the '\n' if there was one
        Kind kind = Kind::Blank;
        std::string name;
        std::string value;
        bool hasValue = false;
    };
    static Line classify(std::string raw);
    std::string newLine(std::string text) const;
    // [first, last) line indexes of the section's body (after its header); npos when missing.
    std::pair<std::size_t, std::size_t> body(std::string_view section) const;
    std::size_t findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> m_lines;
    bool m_crlf = true; // line end for new lines
    bool m_finalNewline = true; // whether the text ended with a line end
};

bool profileNameEqual(std::string_view a, std::string_view b);

} // namespace os::detail
