// FileFilter.cpp -- reading file-type filters and matching names against their patterns.
#include <ui/FileFilter.h>

#include <cstddef>

namespace ui {

namespace {

// Returns a view into the caller's text, not a copy; text of blanks alone becomes empty.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, so the bytes of other UTF-8 characters must match exactly.
char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Reads pairs of title and patterns. "Images|*.png; *.jpg|All|*.*||" splits into six fields and
// gives two entries, the first with two patterns; the empty third pair ends the list. A last title
// without patterns is dropped.
std::vector<FileFilterEntry> parseFileFilter(std::string_view filter)
{
    std::vector<std::string_view> fields;
    // The test allows start to equal the size, so a bar at the very end still yields an empty last
    // field.
    for (std::size_t start = 0; start <= filter.size();) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            fields.push_back(filter.substr(start));
            break;
        }
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilterEntry> entries;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty() && fields[i + 1].empty())
            break;
        FileFilterEntry entry{std::string(fields[i]), {}};
        std::string_view patterns = fields[i + 1];
        while (!patterns.empty()) {
            const std::size_t semicolon = patterns.find(';');
            const std::string_view one = trimmed(patterns.substr(0, semicolon));
            if (!one.empty())
                entry.patterns.emplace_back(one);
            if (semicolon == std::string_view::npos)
                break;
            patterns.remove_prefix(semicolon + 1);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The whole name must match, without regard to ASCII case. "*.*" matches even a name without a
// dot.
bool matchesFilePattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*")
        return true;
    // Iterative match with one back-track point: the last '*' and where its run ended.
    std::size_t n = 0, p = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // After a mismatch the last star takes one more character and matching restarts behind
            // it. With "*ab" on "aab", the star first takes nothing, fails at the second "a", then
            // takes one character and matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// An entry without patterns matches nothing.
bool matchesFileFilter(std::string_view name, const FileFilterEntry& entry)
{
    for (const std::string& pattern : entry.patterns)
        if (matchesFilePattern(name, pattern))
            return true;
    return false;
}

// Turns each ASCII letter of a pattern into a set of both cases and leaves titles alone:
// "Text|*.txt" becomes "Text|*.[tT][xX][tT]".
std::string caseBlindFileFilter(std::string_view filter)
{
    // Fields alternate title and patterns, split by bars.
    std::string out;
    bool patterns = false;
    for (const char c : filter) {
        if (c == '|') {
            patterns = !patterns;
            out += c;
        } else if (patterns && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            const char low = folded(c);
            out += '[';
            out += low;
            out += static_cast<char>(low - 'a' + 'A');
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace ui
