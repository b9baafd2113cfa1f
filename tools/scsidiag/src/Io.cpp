// Io.cpp -- printf-form output and the prompts every menu shares.
#include "scsidiag/Console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace scsidiag {

namespace {

// Longest line that line() keeps; what is typed beyond it is read and dropped.
constexpr std::size_t kLineRoom = 39; // a 40-byte line buffer with its terminator

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Gives 0 to 15, or -1 for a character that is no hex digit, so callers test the sign before they
// cast the result to unsigned.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hexadecimal number at the start of the line, as the C library's scan of %x reads it.
std::optional<std::uint32_t> hexValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it. "0x1F" gives 31, while a bare "0x"
    // is read as the digit 0 and stops at the x, giving 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    if (i >= text.size() || hexDigit(text[i]) < 0)
        return std::nullopt;
    std::uint32_t v = 0;
    // Reading stops at the first character that is no hex digit, so "12zz" gives 0x12. A long
    // number wraps and keeps its last eight digits.
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i)
        v = v * 16 + static_cast<std::uint32_t>(hexDigit(text[i]));
    // A minus sign negates modulo 2^32: "-1" becomes 0xFFFFFFFF, which hex() then cuts to 0xFFFF.
    return negative ? 0u - v : v;
}

// Checks that the text holds a number that fits, then lets decimalValue() work out the result,
// sign included.
std::optional<std::uint32_t> unsignedValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    // A number beyond 32 bits is refused rather than wrapped.
    std::uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Testing after each digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits. 4294967295 passes and 4294967296 is refused.
        if (v > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return decimalValue(text);
}

} // namespace

// Has no way to report failure: text without leading digits gives 0 and a number that is too large
// wraps. unsignedValue() makes those checks first.
std::uint32_t decimalValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return negative ? 0u - v : v;
}

void Io::print(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The measuring call uses up args, so the second call needs its own copy of the list.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // Empty output and a formatting error (a negative count) both write nothing. The count leaves
    // out the terminator, hence the extra byte in the buffer.
    if (n > 0) {
        std::vector<char> text(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        m_console.write(std::string_view(text.data(), static_cast<std::size_t>(n)));
    }
    va_end(again);
}

char Io::key()
{
    const std::optional<char> k = m_console.key();
    // Without a key the exception leaves through whichever menus and prompts are active, so their
    // loops need no test for the end of input.
    if (!k)
        throw ProgramEnd{0};
    return *k;
}

std::string Io::line()
{
    std::string text;
    for (;;) {
        const char c = key();
        if (c == '\n' || c == '\r')
            break;
        if (m_console.echoLines()) {
            if (c == '\b' || c == 0x7F) {
                if (!text.empty()) {
                    text.pop_back();
                    // Steps back, overwrites the character with a blank and steps back again.
                    put("\b \b");
                }
                continue;
            }
            put(std::string_view(&c, 1));
        }
        if (text.size() < kLineRoom)
            text.push_back(c);
    }
    if (m_console.echoLines())
        put("\n");
    return text;
}

// Asks until the line is empty, which takes the fallback, or starts with a hex number. Both
// results are cut to 16 bits: "12345" gives 0x2345.
std::uint32_t Io::hex(std::string_view prompt, std::uint32_t fallback)
{
    for (;;) {
        put(prompt);
        print(" [%#x] \t:", fallback & 0xFFFF);
        const std::string text = line();
        if (text.empty())
            return fallback & 0xFFFF;
        if (const auto v = hexValue(text))
            return *v & 0xFFFF;
        put("Invalid hex integer\n");
    }
}

std::uint32_t Io::dec(std::string_view prompt, std::uint32_t fallback)
{
    for (;;) {
        put(prompt);
        print(" [%lu] \t:", static_cast<unsigned long>(fallback));
        const std::string text = line();
        if (text.empty())
            return fallback;
        if (const auto v = unsignedValue(text))
            return *v;
        put("Invalid long unsigned integer\n");
    }
}

std::optional<char> Io::choice(std::string_view prompt, char first, char second)
{
    for (;;) {
        put(prompt);
        const char k = key();
        put(std::string_view(&k, 1));
        put("\n");
        // toupper() is undefined for negative values other than EOF, hence the cast. As the key is
        // raised to upper case, letters passed as first and second must be capitals.
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
        if (up == first || up == second)
            return up;
        if (k == '\r' || k == '\n')
            return std::nullopt;
        put("Invalid choice\n");
    }
}

} // namespace scsidiag
