// TraceText.cpp -- scanf-style scanning of the trace text layouts, every count checked against the bytes left.
#include "TraceText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace traceanl::text {

namespace {

// Reads the way the layouts were written to be read: words, integers and single-precision values
// separated by white space, each conversion skipping the white space before it.
class Scanner {
public:
    explicit Scanner(const std::string& text)
        : m_begin(text.c_str()), m_p(text.c_str()), m_end(text.c_str() + text.size())
    { }

    void rewind() { m_p = m_begin; }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }

    /// A word of at most maxLen characters (0: no limit); nullopt at the end of the text.
    std::optional<std::string> word(std::size_t maxLen = 0)
    {
        skipSpace();
        const char* start = m_p;
        while (m_p < m_end && !isSpace(*m_p) &&
               (maxLen == 0 || static_cast<std::size_t>(m_p - start) < maxLen))
            ++m_p;
        if (m_p == start)
            return std::nullopt;
        return std::string(start, m_p);
    }

    std::optional<int> integer()
    {
        skipSpace();
        if (m_p >= m_end)
            return std::nullopt;
        char* stop = nullptr;
        errno = 0;
        const long v = std::strtol(m_p, &stop, 10);
        if (stop == m_p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
            return std::nullopt;
        m_p = stop;
        return static_cast<int>(v);
    }

    /// A value parsed as single precision and widened.
    std::optional<double> real()
    {
        skipSpace();
        if (m_p >= m_end)
            return std::nullopt;
        char* stop = nullptr;
        const float v = std::strtof(m_p, &stop);
        if (stop == m_p)
            return std::nullopt;
        m_p = stop;
        return static_cast<double>(v);
    }

    /// Past the end of the current line.
    void skipLine()
    {
        while (m_p < m_end && *m_p != '\n')
            ++m_p;
        if (m_p < m_end)
            ++m_p;
    }

    /// The next line up to a line feed, carriage return or form feed, at most maxLen characters.
    std::string line(std::size_t maxLen)
    {
        const char* start = m_p;
        while (m_p < m_end && *m_p != '\n' && *m_p != '\r' && *m_p != '\f' &&
               static_cast<std::size_t>(m_p - start) < maxLen)
            ++m_p;
        return std::string(start, m_p);
    }

private:
    static bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
};

// The longest first word the layouts look at, and the longest first data line of the line-count
// layout.
constexpr std::size_t kWordLimit = 39;
constexpr std::size_t kLineLimit = 119;

// Every value takes at least one character and a separator, so a count of values that the bytes
// left cannot hold is refused before anything is allocated.
bool fits(const Scanner& in, long long values)
{
    return values >= 0 && values <= (static_cast<long long>(in.left()) + 1) / 2;
}

ParseResult readRows(Scanner& in, int rows, int columns, bool skipIndex,
                     std::vector<std::vector<double>>& out)
{
    if (rows < 0 || columns < 1 || !fits(in, static_cast<long long>(rows) * (columns + (skipIndex ? 1 : 0))))
        return ParseResult::Bad;
    out.assign(columns, std::vector<double>(rows));
    for (int i = 0; i < rows; ++i) {
        if (skipIndex && !in.integer())
            return ParseResult::Bad;
        for (int c = 0; c < columns; ++c) {
            const auto v = in.real();
            if (!v)
                return ParseResult::Bad;
            out[c][i] = *v;
        }
    }
    return ParseResult::Ok;
}

} // namespace

ParseResult parseTraceFile(const std::string& text, TraceChannels& out)
{
    Scanner in(text);
    const auto first = in.word(kWordLimit);
    if (!first)
        return ParseResult::Bad;
    TraceChannels r;
    if (first->rfind("pRoCeSsEd", 0) == 0) {
        const auto skipped = in.word();
        const auto traces = in.integer();
        const auto scans = in.integer();
        const auto rate = in.real();
        const auto tag = in.integer();
        if (!skipped || !traces || !scans || !rate || !tag || *traces < 1 || *traces > 4)
            return ParseResult::Bad;
        r.numTraces = *traces;
        r.numScans = *scans;
        r.rate = *rate;
        r.result = *tag;
    } else if (first->rfind("N_LINES:", 0) == 0) {
        const auto scans = in.integer();
        if (!scans || !in.word() || !in.word())
            return ParseResult::Bad;
        in.skipLine();
        const std::string line = in.line(kLineLimit);
        Scanner values(line);
        int count = 0;
        while (count < 4 && values.real())
            ++count;
        if (count == 0)
            return ParseResult::Bad;
        in.rewind();
        if (!in.word() || !in.integer() || !in.word() || !in.word())
            return ParseResult::Bad;
        r.numTraces = count;
        r.numScans = *scans;
        r.rate = 1.0;
    } else if (std::isdigit(static_cast<unsigned char>((*first)[0]))) {
        Scanner count(*first);
        const auto scans = count.integer();
        if (!scans)
            return ParseResult::Bad;
        r.numTraces = 2;
        r.numScans = *scans;
        r.rate = 1.0;
        if (readRows(in, r.numScans, 2, true, r.channels) != ParseResult::Ok)
            return ParseResult::Bad;
        out = std::move(r);
        return ParseResult::Ok;
    } else {
        return ParseResult::WrongFormat;
    }
    if (readRows(in, r.numScans, r.numTraces, false, r.channels) != ParseResult::Ok)
        return ParseResult::Bad;
    out = std::move(r);
    return ParseResult::Ok;
}

ParseResult parseThreeColumn(const std::string& text, std::vector<double>& first, std::vector<double>& second)
{
    Scanner in(text);
    const auto n = in.integer();
    if (!n)
        return ParseResult::Bad;
    std::vector<std::vector<double>> columns;
    if (readRows(in, *n, 3, false, columns) != ParseResult::Ok)
        return ParseResult::Bad;
    first = std::move(columns[1]);
    second = std::move(columns[2]);
    return ParseResult::Ok;
}

ParseResult parseCapillaryText(const std::string& text, std::string& label,
                               std::vector<std::vector<double>>& channels)
{
    Scanner in(text);
    const auto word = in.word(kWordLimit);
    const auto n = in.integer();
    if (!word || !n || !in.word() || !in.word())
        return ParseResult::Bad;
    std::vector<std::vector<double>> rows;
    if (readRows(in, *n, 4, false, rows) != ParseResult::Ok)
        return ParseResult::Bad;
    label = *word;
    channels = std::move(rows);
    return ParseResult::Ok;
}

} // namespace traceanl::text
