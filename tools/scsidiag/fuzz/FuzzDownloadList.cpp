// FuzzDownloadList.cpp -- the download list's words and pairs from hostile text.
#include <string_view>

#include <scsidiag/Scsidiag.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pairs =
        scsidiag::parseDownloadList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [host, target] : pairs)
        if (host.size() > 79 || target.size() > 79 || host.empty() || target.empty())
            __builtin_trap();
    return 0;
}
