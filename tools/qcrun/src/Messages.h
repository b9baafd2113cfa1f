// Messages.h -- printf-style messages on a reader's error stream.
#pragma once
#include <qcrun/Readers.h>

#include <cstdio>
#include <string>

namespace qcrun::detail {

template <typename... Args>
void say(const ReadContext& ctx, const char* format, Args... args)
{
    if (ctx.err == nullptr)
        return;
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(n));
    *ctx.err << text;
}

} // namespace qcrun::detail
