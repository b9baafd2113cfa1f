// SclText.cpp -- tokenising, number reading and byte writing shared by the SCL argument parsers.
#include "SclText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace sclutil::detail {

// Splits a line into tokens and reads numbers and quoted text from it. SclTokens hands out views
// into the line, so the line's text must outlive them; walkTokens drives it and sends each token
// to the first keyword it begins with, or else to the parser's fallback. The number readers answer
// 0 for text they cannot read, so the parsers test with isNumericToken first.
std::string upperCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool SclTokens::next(std::string_view& token)
{
    while (m_pos < m_line.size() && isSclSeparator(m_line[m_pos]))
        ++m_pos;
    // A NUL ends the line as it would end the C string it came from.
    if (m_pos >= m_line.size() || m_line[m_pos] == '\0') {
        // Moving to the end makes later calls answer false too, even if text follows the NUL.
        m_pos = m_line.size();
        return false;
    }
    std::size_t start = m_pos;
    while (m_pos < m_line.size() && m_line[m_pos] != '\0' && !isSclSeparator(m_line[m_pos]))
        ++m_pos;
    token = m_line.substr(start, m_pos - start);
    return true;
}

int matchWord(std::string_view token, std::initializer_list<std::string_view> words)
{
    int i = 0;
    for (std::string_view w : words) {
        if (matches(token, w))
            return i;
        ++i;
    }
    return -1;
}

int walkTokens(SclTokens& t, std::span<const SclWordAction> words, const SclOtherToken& other)
{
    std::string_view tok;
    while (t.next(tok)) {
        // Table order matters when one word begins another: the longer must stand first, or its
        // tokens would run the shorter word's action.
        const auto word = std::find_if(words.begin(), words.end(),
                                       [tok](const SclWordAction& w) { return matches(tok, w.word); });
        if (word != words.end()) {
            word->act();
            continue;
        }
        if (other)
            if (int code = other(tok); code != 0)
                return code;
    }
    return 0;
}

// Accepts digits, one leading minus and one point, but no plus sign or exponent. An empty token
// passes too, as do "-" and ".", which tokenValue reads as 0.
bool isNumericToken(std::string_view token)
{
    bool point = false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char c = token[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0)
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

double tokenValue(std::string_view token)
{
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: the sign decides which side it falls off.
        return (!token.empty() && token[0] == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc())
        return 0.0;
    return value;
}

long long tokenInteger(std::string_view token)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
        negative = token[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        // Goes on only while value * 10 + 9 still fits, so the step below cannot overflow; the
        // saturated value can also be negated.
        if (value > (LLONG_MAX - 9) / 10) {
            value = LLONG_MAX;
            break;
        }
        value = value * 10 + (token[i] - '0');
    }
    return negative ? -value : value;
}

std::string lcdText(std::string_view line, std::size_t from, bool* found)
{
    std::string text;
    std::size_t open = from < line.size() ? line.find('"', from) : std::string_view::npos;
    // found tells only that an opening quote exists; without one, or with from past the end, the
    // result is 16 spaces.
    if (found)
        *found = open != std::string_view::npos;
    if (open != std::string_view::npos) {
        for (std::size_t i = open + 1; i < line.size() && text.size() < 16; ++i) {
            char c = line[i];
            if (c == '"' || c == '\0' || c == '\n' || c == '\r')
                break;
            text.push_back(c);
        }
    }
    text.resize(16, ' ');
    return text;
}

} // namespace sclutil::detail
