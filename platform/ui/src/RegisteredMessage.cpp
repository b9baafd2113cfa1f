// RegisteredMessage.cpp -- one table of message names for the process.
#include <ui/RegisteredMessage.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace ui {

namespace {

// Gives each message name one number for the life of the process, counting up from
// kFirstRegisteredMessage under a lock, with names that differ only in case sharing a number.
constexpr UINT kLastRegisteredMessage = 0xFFFF;

std::string folded(std::string_view name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

} // namespace

UINT registerWindowMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    static std::mutex guard;
    static std::map<std::string, UINT> numbers;
    const std::lock_guard lock(guard);
    const auto [it, added] = numbers.try_emplace(folded(name), 0);
    if (added) {
        // The new name is already counted in size(), so the first one gets kFirstRegisteredMessage
        // itself.
        const UINT next = kFirstRegisteredMessage + static_cast<UINT>(numbers.size() - 1);
        if (next > kLastRegisteredMessage) {
            // Left in place, the entry would answer later calls with its 0 and keep the table
            // growing.
            numbers.erase(it);
            return 0;
        }
        it->second = next;
    }
    return it->second;
}

} // namespace ui
