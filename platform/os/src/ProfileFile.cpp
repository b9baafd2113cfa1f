// ProfileFile.cpp -- reading and minimal rewriting of INI text.
#include "ProfileFile.h"

#include <algorithm>

namespace os::detail {

namespace {

// "[section]", appended piece by piece: the literal joined in front made GCC 12 warn of an
// overlapping copy that is not there.
std::string sectionLine(std::string_view section)
{
    std::string line = "[";
    line += section;
    line += ']';
    return line;
}

} // namespace

// Doubles as the "no such line" index that body() and findKey() return, so callers compare with it
// before indexing m_lines.
static constexpr std::size_t npos = std::string::npos;

static bool isBlank(char c)
{
    // '\r' counts as blank, so the carriage return of a CRLF line stays out of names and values
    // while Line::raw still holds it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

static std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII A-Z by arithmetic, independent of the locale: "Path" equals "PATH", as 'P' (80)
// becomes 80 - 65 + 97 = 112, 'p'. Other bytes must match exactly.
bool profileNameEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

ProfileFile::Line ProfileFile::classify(std::string raw)
{
    Line line;
    std::string_view s = trim(raw);
    if (s.empty()) {
        line.kind = Kind::Blank;
    } else if (s.front() == ';') {
        line.kind = Kind::Comment;
    } else if (s.front() == '[' && s.find(']') != std::string_view::npos) {
        line.kind = Kind::Section;
        // The name is not trimmed, and the last ']' ends it: in "[a]b]" rfind gives 4, so
        // substr(1, 3) yields "a]b".
        line.name = std::string(s.substr(1, s.rfind(']') - 1));
    } else {
        line.kind = Kind::Entry;
        std::size_t eq = s.find('=');
        if (eq == std::string_view::npos) {
            line.name = std::string(s);
        } else {
            line.name = std::string(trim(s.substr(0, eq)));
            // The first '=' splits, so "k=a=b" has the value "a=b", and "k=" has an empty value
            // with hasValue set.
            line.value = std::string(trim(s.substr(eq + 1)));
            line.hasValue = true;
        }
    }
    // Has to come last: s is a view into raw, and name and value were copied from it above.
    line.raw = std::move(raw);
    return line;
}

ProfileFile ProfileFile::parse(std::string_view text)
{
    ProfileFile f;
    // Empty text keeps the member defaults: lines added later end in CRLF, the last one included.
    if (text.empty())
        return f;
    // Every reader of a section parses the whole file: growing the table line by line moved every
    // line parsed so far again and again.
    f.m_lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == npos ? npos : nl - pos);
        if (first) {
            // The first line alone decides the ending of lines added later; lines read from the
            // text keep their own '\r' in raw.
            f.m_crlf = !raw.empty() && raw.back() == '\r';
            first = false;
        }
        f.m_lines.push_back(classify(std::string(raw)));
        pos = nl == npos ? text.size() : nl + 1;
        // Overwritten on each round, so the last line decides: "a\nb" leaves false, "a\nb\n"
        // leaves true.
        f.m_finalNewline = nl != npos;
    }
    return f;
}

// Joins the raw lines, so a parsed text that nobody changed comes back byte for byte, whatever its
// mix of line ends.
std::string ProfileFile::text() const
{
    std::string out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_finalNewline)
            out += '\n';
    }
    return out;
}

// Adds just the '\r'; the '\n' is not stored in a line but supplied by text().
std::string ProfileFile::newLine(std::string text) const
{
    if (m_crlf)
        text += '\r';
    return text;
}

// A header that occurs twice is listed twice, although the lookups by name read the first one.
std::vector<std::string> ProfileFile::sectionNames() const
{
    std::vector<std::string> names;
    for (const auto& l : m_lines)
        if (l.kind == Kind::Section && !l.name.empty())
            names.push_back(l.name);
    return names;
}

std::pair<std::size_t, std::size_t> ProfileFile::body(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section || !profileNameEqual(m_lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
            ++end;
        // The header sits at i, so first is at least 1 and can equal last when the body is empty.
        return {i + 1, end};
    }
    return {npos, npos};
}

bool ProfileFile::hasSection(std::string_view section) const
{
    return body(section).first != npos;
}

std::size_t ProfileFile::findKey(std::string_view section, std::string_view key) const
{
    auto [first, last] = body(section);
    if (first == npos)
        return npos;
    // An entry without '=' is passed over, and of several entries with the same name the first
    // wins.
    for (std::size_t i = first; i < last; ++i)
        if (m_lines[i].kind == Kind::Entry && m_lines[i].hasValue && profileNameEqual(m_lines[i].name, key))
            return i;
    return npos;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const
{
    std::size_t i = findKey(section, key);
    if (i == npos)
        return std::nullopt;
    return m_lines[i].value;
}

std::vector<std::string> ProfileFile::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    auto [first, last] = body(section);
    if (first == npos)
        return names;
    for (std::size_t i = first; i < last; ++i)
        if (m_lines[i].kind == Kind::Entry && m_lines[i].hasValue)
            names.push_back(m_lines[i].name);
    return names;
}

std::vector<std::string> ProfileFile::entries(std::string_view section) const
{
    std::vector<std::string> out;
    auto [first, last] = body(section);
    if (first == npos)
        return out;
    for (std::size_t i = first; i < last; ++i) {
        const Line& l = m_lines[i];
        if (l.kind != Kind::Entry)
            continue;
        // Rebuilt from the trimmed parts, not from raw: "  a = b" comes out as "a=b".
        out.push_back(l.hasValue ? l.name + "=" + l.value : l.name);
    }
    return out;
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    std::string text = std::string(key) + "=" + std::string(value);
    if (std::size_t i = findKey(section, key); i != npos) {
        Line& l = m_lines[i];
        // The replaced line keeps its own line end, which may differ from m_crlf in a file with
        // mixed endings.
        bool cr = !l.raw.empty() && l.raw.back() == '\r';
        l = classify(l.name + "=" + std::string(value) + (cr ? "\r" : ""));
        return;
    }
    auto [first, last] = body(section);
    if (first == npos) {
        m_finalNewline = true;
        m_lines.push_back(classify(newLine(sectionLine(section))));
        m_lines.push_back(classify(newLine(text)));
        return;
    }
    std::size_t at = last;
    while (at > first && m_lines[at - 1].kind == Kind::Blank)
        --at;
    if (at == m_lines.size())
        m_finalNewline = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), classify(newLine(text)));
}

bool ProfileFile::removeKey(std::string_view section, std::string_view key)
{
    std::size_t i = findKey(section, key);
    if (i == npos)
        return false;
    // Takes out one line; a later entry of the same name stays and is the one findKey() meets
    // next.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool ProfileFile::removeSection(std::string_view section)
{
    auto [first, last] = body(section);
    if (first == npos)
        return false;
    // first - 1 is the header line, which body() leaves out of its range.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(first - 1),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(last));
    return true;
}

void ProfileFile::replaceSection(std::string_view section, const std::vector<std::string>& lines)
{
    auto [first, last] = body(section);
    if (first == npos) {
        m_finalNewline = true;
        m_lines.push_back(classify(newLine(sectionLine(section))));
        for (const std::string& l : lines)
            m_lines.push_back(classify(newLine(l)));
        return;
    }
    // Blank lines that end the old body stay, so the next section keeps its distance.
    std::size_t keepFrom = last;
    while (keepFrom > first && m_lines[keepFrom - 1].kind == Kind::Blank)
        --keepFrom;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(first),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    std::vector<Line> fresh;
    for (const std::string& l : lines)
        fresh.push_back(classify(newLine(l)));
    // Checked after the erase: if nothing follows the body, the new lines end the file and need a
    // line end.
    if (first == m_lines.size() && !fresh.empty())
        m_finalNewline = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
}

} // namespace os::detail
