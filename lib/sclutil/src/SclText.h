// SclText.h -- tokenising, number reading and byte writing shared by the SCL argument parsers.
#pragma once

#include <os/ByteOrder.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace sclutil::detail {

/// The separators of every SCL line: HV=5000, HV 5000 and HV,5000 read alike.
inline constexpr std::string_view kSclSeparators = " ,\t\n=\"'";

inline bool isSclSeparator(char c)
{
    return c != '\0' && kSclSeparators.find(c) != std::string_view::npos;
}

/// Upper-cases ASCII letters only, so the result never depends on the process locale.
std::string upperCopy(std::string_view text);

/// Walks the tokens of a line without cutting it up, so positions in the line stay valid.
class SclTokens {
public:
    explicit SclTokens(std::string_view line) : m_line(line) { }
    /// The next token; false at the end of the line.
    bool next(std::string_view& token);
    /// Offset just after the token last returned.
    std::size_t position() const { return m_pos; }
    /// Stops tokenising: next() answers false from now on.
    void stop() { m_pos = m_line.size(); }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

/// A token matches a word when it begins with that word.
inline bool matches(std::string_view token, std::string_view word)
{
    return token.size() >= word.size() && token.compare(0, word.size(), word) == 0;
}

/// Index of the first word the token begins with, or -1.
int matchWord(std::string_view token, std::initializer_list<std::string_view> words);

/// One keyword of a parser's table and what a token that begins with it does.
struct SclWordAction {
    std::string_view word;
    std::function<void()> act;
};

/// What a token that begins with no keyword of the table does: 0 to go on, any other code ends
/// the walk and is its answer.
using SclOtherToken = std::function<int(std::string_view token)>;

/// Walks the rest of t's tokens: a token runs the action of the first word of the table it begins
/// with, and every other token goes to `other` (none: ignored). 0 at the end of the line, or
/// `other`'s first non-zero answer. An action may stop the walk with t.stop().
int walkTokens(SclTokens& t, std::span<const SclWordAction> words, const SclOtherToken& other = nullptr);

/// For a table whose every keyword sets one value: target takes the value of each keyword of the
/// line in turn (so the last one counts) and keeps its own when the line names none.
template <class T>
void takeKeywordValue(std::string_view line, T& target,
                      std::initializer_list<std::pair<std::string_view, T>> table)
{
    SclTokens t(line);
    std::string_view tok;
    while (t.next(tok))
        for (const auto& row : table)
            if (matches(tok, row.first)) {
                target = row.second;
                break;
            }
}

/// The number functions of the library, on a token (which is not NUL-terminated).
bool isNumericToken(std::string_view token);
/// The token read as a decimal number; 0 when nothing can be read (a lone "-" or ".").
double tokenValue(std::string_view token);
/// The C library's atoi on a token, saturated instead of overflowing.
long long tokenInteger(std::string_view token);

/// What the parsers that only read numbers do with the other tokens: each numeric token goes to
/// fn, read in single precision as these lines' numbers always are; any other token is skipped.
inline SclOtherToken eachNumber(std::function<int(double)> fn)
{
    return [fn = std::move(fn)](std::string_view tok) {
        return isNumericToken(tok) ? fn(static_cast<float>(tokenValue(tok))) : 0;
    };
}

/// The quoted text that starts after the first double quote at or after `from`, up to the next
/// double quote or the end of the line, cut to 16 characters and padded with spaces.
std::string lcdText(std::string_view line, std::size_t from, bool* found = nullptr);

// Fields of the fixed-size output records; `p` points at a field the record has room for.
inline void putLE16(std::uint8_t* p, std::uint16_t v)
{
    os::storeLE16(os::writableBytesOf(std::span(p, 2)), 0, v);
}
inline void putBE16(std::uint8_t* p, std::uint16_t v)
{
    os::storeBE16(os::writableBytesOf(std::span(p, 2)), 0, v);
}
inline void putLE32(std::uint8_t* p, std::uint32_t v)
{
    os::storeLE32(os::writableBytesOf(std::span(p, 4)), 0, v);
}
inline void putLE64(std::uint8_t* p, std::uint64_t v)
{
    os::storeLE64(os::writableBytesOf(std::span(p, 8)), 0, v);
}
inline void putF32(std::uint8_t* p, float v)
{
    os::storeLEFloat(os::writableBytesOf(std::span(p, 4)), 0, v);
}
inline void putF64(std::uint8_t* p, double v)
{
    os::storeLEDouble(os::writableBytesOf(std::span(p, 8)), 0, v);
}
inline std::uint16_t getLE16(const std::uint8_t* p)
{
    return os::loadLE16(os::bytesOf(std::span(p, 2)));
}

} // namespace sclutil::detail
