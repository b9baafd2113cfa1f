// ZQFileTypes.cpp -- filter entries from type bits and the extension check of a chosen name.
#include "shell/ZQFileTypes.h"

#include <cstring>

namespace {

// Cuts a list at its bars: "do|dox" gives "do" and "dox", and a list without a bar gives itself.
// The parts are views into the list and must not outlive it.
std::vector<std::string_view> splitExtensions(std::string_view list)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t bar = list.find('|', start);
        parts.push_back(
            list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return parts;
        start = bar + 1;
    }
}

// Folds only the letters A to Z; other bytes must be equal as they are.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

// An extension may stand in several entries. "dox" is in three, but the entry for writing draw
// objects is the one that has it alone, and so the one that gives a .dox name its type in
// HasValidExtension.
ZQFileTypes::ZQFileTypes()
    : m_extensions{{kAnyFile, "*"},
                   {kDataSet, "ds"},
                   {kGel, "gel"},
                   {kGraph, "gph"},
                   {kDrawObjects, "do|dox"},
                   {kAreaTemplate, "tpa"},
                   {kVolumeTemplate, "tpv"},
                   {kSpreadsheet, "xls"},
                   {kTiff, "tif"},
                   {kAllKinds, "ds|gel|do|dox|tpa|tpv|xls|tif"},
                   {kDrawObjectsToWrite, "dox"}}
{ }

// Adds to what earlier calls built, both the entries and the allowed types. Title "Gel Files" with
// the gel bit gives "Gel Files (*.gel)" and the pattern "*.gel;": the last semicolon becomes a
// bracket in the display and stays in the pattern.
void ZQFileTypes::BuildFilter(const std::vector<std::pair<std::string, std::uint32_t>>& entries)
{
    for (const auto& [title, mask] : entries) {
        m_allowedTypes |= mask;
        std::string display = title + " (";
        std::string pattern;
        // Bits in ascending order when a mask has several.
        for (const auto& [bit, list] : m_extensions) {
            if (!(bit & mask))
                continue;
            for (std::string_view ext : splitExtensions(list)) {
                display.append("*.").append(ext).append(";");
                pattern.append("*.").append(ext).append(";");
            }
        }
        // A mask of no known bit lists no pattern; the display still closes its bracket.
        if (display.back() == ';')
            display.back() = ')';
        else
            display += ')';
        m_filter.emplace_back(std::move(display), std::move(pattern));
    }
}

// The titles stand one after another, each closed by a zero, and an empty one ends the list. There
// must be a mask for each title; the number of entries made so far is the index of the next mask.
void ZQFileTypes::BuildFilter(const char* titles, const std::uint32_t* masks)
{
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (const char* title = titles; title && *title; title += std::strlen(title) + 1)
        entries.emplace_back(title, masks[entries.size()]);
    BuildFilter(entries);
}

// Each display and each pattern is closed by a zero, and one more zero ends the list. The text
// thus holds zeros inside and must be passed on by its size.
std::string ZQFileTypes::filterText() const
{
    std::string text;
    for (const auto& [display, pattern] : m_filter) {
        text.append(display).push_back('\0');
        text.append(pattern).push_back('\0');
    }
    text.push_back('\0');
    return text;
}

// Also sets m_fileType, even when the answer is false: a .tif name offered to a gel filter is
// refused but leaves the tif type behind.
bool ZQFileTypes::HasValidExtension(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const std::string_view title = name.substr(0, dot);

    m_fileType = 0;
    if (dot != std::string_view::npos) {
        for (const auto& [bit, list] : m_extensions) {
            // The first entry to decide the type wins. The entry for all kinds is left out, as it
            // names no single type.
            if (bit == kAllKinds || m_fileType != 0)
                continue;
            const std::vector<std::string_view> extensions = splitExtensions(list);
            for (std::string_view ext : extensions)
                if (equalNoCase(ext, extension))
                    m_fileType = bit;
            // An entry for several extensions never decides the type: ".do" stays unknown.
            if (extensions.size() > 1)
                m_fileType = 0;
        }
    }
    // Another dot in the name refuses it, even where any file is allowed: "my.image.gel" leaves
    // the title "my.image". Without such a dot, the any-file bit accepts every extension and also
    // none.
    return title.find('.') == std::string_view::npos &&
           ((m_allowedTypes & kAnyFile) != 0 || (m_fileType & m_allowedTypes) != 0);
}
