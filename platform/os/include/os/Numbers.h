// Numbers.h -- number parsing and printf formatting that always use the "C" locale.
#pragma once

#include <cstddef>
#include <string>

namespace os {

/// The C library's functions, as they behave in the "C" locale whatever the process locale is
/// (the decimal point is always '.'). A null text reads as 0 with nothing consumed.
double atof(const char* text);
long atol(const char* text);
int atoi(const char* text);
double strtod(const char* text, char** end);
long strtol(const char* text, char** end, int base);

/// printf formatting in the "C" locale.
std::string format(const char* printfFormat, ...) __attribute__((format(printf, 1, 2)));
/// snprintf in the "C" locale: writes at most size-1 chars and a NUL, returns the full length.
int snprintf(char* buffer, std::size_t size, const char* printfFormat, ...)
    __attribute__((format(printf, 3, 4)));

/// The value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigit(char c);

} // namespace os
