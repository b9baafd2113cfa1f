// Numbers.cpp -- locale-independent number parsing and formatting on a private "C" locale object.
#include "os/Numbers.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace os {

// Parses and formats numbers the same way whatever locale the program has set. The parsers pass
// one shared "C" locale to the _l functions, while the printf-style functions switch the calling
// thread to it through CLocaleScope. The ato functions go through os::strtod and os::strtol, so
// null text gives them 0.
static locale_t cLocale()
{
    // Created once and kept for the life of the process; newlocale cannot fail for "C".
    static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

namespace {
// Switches the calling thread to the "C" locale for one formatting call.
class CLocaleScope {
public:
    // uselocale returns the thread's previous locale, which the destructor puts back; other
    // threads are not affected.
    CLocaleScope() : m_old(::uselocale(cLocale())) { }
    ~CLocaleScope() { ::uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};
} // namespace

double strtod(const char* text, char** end)
{
    if (!text) {
        if (end)
            *end = nullptr;
        return 0.0;
    }
    return ::strtod_l(text, end, cLocale());
}

long strtol(const char* text, char** end, int base)
{
    if (!text) {
        if (end)
            *end = nullptr;
        return 0;
    }
    return ::strtol_l(text, end, base, cLocale());
}

double atof(const char* text)
{
    return os::strtod(text, nullptr);
}

long atol(const char* text)
{
    return os::strtol(text, nullptr, 10);
}

int atoi(const char* text)
{
    return static_cast<int>(os::strtol(text, nullptr, 10));
}

std::string format(const char* printfFormat, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, printfFormat);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, printfFormat, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra place for the NUL vsnprintf writes: "42" needs 3, then is cut back to 2.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), printfFormat, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

int snprintf(char* buffer, std::size_t size, const char* printfFormat, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, printfFormat);
    int n = std::vsnprintf(buffer, size, printfFormat, args);
    va_end(args);
    // This is the full text's length, so n >= size means the text was cut.
    return n;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The NUL also lands here, so a digit loop stops at the string's end.
    return -1;
}

} // namespace os
