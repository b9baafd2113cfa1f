// StringCopies.cpp -- heap copies between narrow and wide text for callers built either way.
#include <comerrs/Comerrs.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

void wcstotstr(const char** out, const wchar_t* text)
{
    if (!out)
        return;
    *out = nullptr;
    if (!text)
        return;
    std::mbstate_t state{};
    const wchar_t* src = text;
    // With no target the call only measures: the byte count without the terminator, or -1 when a
    // character has no form in the current locale.
    std::size_t len = std::wcsrtombs(nullptr, &src, 0, &state);
    if (len == static_cast<std::size_t>(-1))
        return;
    auto* copy = static_cast<char*>(std::malloc(len + 1));
    if (!copy)
        return;
    // The second pass starts from the same state and position as the first, so it produces the
    // bytes just measured.
    state = std::mbstate_t{};
    src = text;
    std::wcsrtombs(copy, &src, len + 1, &state);
    copy[len] = '\0';
    *out = copy;
}

void wcstotstr(const wchar_t** out, const wchar_t* text)
{
    if (out)
        *out = tstrtowcs(text);
}

const wchar_t* tstrtowcs(const char* text)
{
    if (!text)
        return nullptr;
    std::mbstate_t state{};
    const char* src = text;
    std::size_t len = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (len == static_cast<std::size_t>(-1))
        return nullptr;
    // Here len counts wide characters, hence the sizeof. An empty text has len 0 and still gets
    // one element for the terminator, so its copy is null only when malloc fails.
    auto* copy = static_cast<wchar_t*>(std::malloc((len + 1) * sizeof(wchar_t)));
    if (!copy)
        return nullptr;
    state = std::mbstate_t{};
    src = text;
    std::mbsrtowcs(copy, &src, len + 1, &state);
    copy[len] = L'\0';
    return copy;
}

const wchar_t* tstrtowcs(const wchar_t* text)
{
    if (!text)
        return nullptr;
    std::size_t len = std::wcslen(text);
    auto* copy = static_cast<wchar_t*>(std::malloc((len + 1) * sizeof(wchar_t)));
    // The extra element brings the terminator along.
    if (copy)
        std::memcpy(copy, text, (len + 1) * sizeof(wchar_t));
    return copy;
}
