// Regstore.cpp -- the outside registry library's calls, on top of the registry stand-in.
#include "os/Regstore.h"

#include "os/FileLookup.h"
#include "os/Registry.h"
#include "os/Root.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

// Answers C-style registry and file queries with 1 for success and 0 for failure, so a null
// argument and a missing value look the same to the caller. The registry calls go through fullKey,
// which puts the subkey below kRegstoreRoot; a null or empty subkey gives that root itself.
static std::string fullKey(const char* subkey)
{
    std::string key = kRegstoreRoot;
    if (subkey && *subkey) {
        key += '\\';
        key += subkey;
    }
    return key;
}

int _GetRegStr(const char* subkey, const char* valueName, char* buffer, std::size_t bufferSize)
{
    if (!subkey || !valueName || !buffer || bufferSize == 0)
        return 0;
    auto value = os::Registry::getString(fullKey(subkey), valueName);
    if (!value)
        return 0;
    // One byte is kept for the terminator and a longer value is cut: "abcdef" into 4 bytes gives
    // "abc", still with result 1.
    std::size_t n = std::min(value->size(), bufferSize - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return 1;
}

int _GetRegDWORD(const char* subkey, const char* valueName, std::uint32_t* value)
{
    if (!subkey || !valueName || !value)
        return 0;
    auto v = os::Registry::getDword(fullKey(subkey), valueName);
    if (!v)
        return 0;
    *value = *v;
    return 1;
}

int _SetRegKey(const char* subkey)
{
    if (!subkey)
        return 0;
    return os::Registry::createKey(fullKey(subkey)) ? 1 : 0;
}

int _FileFound(const char* path)
{
    if (!path || !*path)
        return 0;
    try {
        auto found = os::findFileNoCase(os::hostPath(path));
        if (!found)
            return 0;
        std::error_code ec;
        // A folder does not count as a found file.
        return std::filesystem::is_directory(*found, ec) ? 0 : 1;
    } catch (const std::filesystem::filesystem_error&) {
        return 0; // no root folder: nothing under it can exist
    }
}
