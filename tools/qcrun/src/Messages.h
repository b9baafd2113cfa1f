// Messages.h -- printf-style messages on a reader's error stream.
#pragma once
#include <qcrun/Readers.h>

#include <os/RegularFile.h>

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
    // A message is one line: a path or a file's word with control characters in it is escaped.
    const bool lineEnd = !text.empty() && text.back() == '\n';
    if (lineEnd)
        text.pop_back();
    *ctx.err << os::printableText(text) << (lineEnd ? "\n" : "");
}

} // namespace qcrun::detail
