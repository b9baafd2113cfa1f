// StateText.cpp -- bounded readers for the state texts.
#include "StateText.h"

#include <cctype>
#include <cstring>

namespace capscan::state {

bool readInt(std::FILE* f, int* value)
{
    // Read the digits ourselves so that an overlong number cannot overflow.
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::fgetc(f);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    long long v = 0;
    while (c != EOF && std::isdigit(c)) {
        v = v * 10 + (c - '0');
        if (v > 1000000000LL) return false;
        c = std::fgetc(f);
    }
    if (c != EOF) std::ungetc(c, f);
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

bool readFloat(std::FILE* f, float* value)
{
    return std::fscanf(f, "%f", value) == 1;
}

bool skipLine(std::FILE* f)
{
    int c;
    while ((c = std::fgetc(f)) != EOF)
        if (c == '\n') return true;
    return false;
}

bool skipWordLine(std::FILE* f, const char* word)
{
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    for (const char* w = word; *w; ++w) {
        if (c != *w) return false;
        c = std::fgetc(f);
    }
    if (c == '\n') return true;
    if (c == EOF) return false;
    return skipLine(f);
}

}  // namespace capscan::state
