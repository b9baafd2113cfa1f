// StringTable.cpp -- the process-wide table of numbered texts and the insertion of arguments.
#include <ui/StringTable.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps the program's texts by number and fills arguments into them. Texts are registered first,
// then looked up by number, and the AfxFormatString functions join the lookup with the insertion.
// The table is built on its first use, so static initialisers may register texts, and its lock
// covers both registering and reading.
struct Table {
    std::mutex lock;
    std::map<UINT, std::string> texts;
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

namespace ui {

void registerStrings(std::initializer_list<StringEntry> entries)
{
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // emplace keeps the text registered first when a number comes again; a null text is stored as
    // an empty one.
    for (const StringEntry& e : entries)
        t.texts.emplace(e.id, e.text ? e.text : "");
}

std::string loadString(UINT id)
{
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.texts.find(id);
    // Returns a copy, made while the lock is held. An unknown number gives an empty text.
    return it == t.texts.end() ? std::string() : it->second;
}

// Replaces %1 to %9 by the arguments in order. Inserted text is not searched again, so an argument
// containing %2 stays as it is. Only one digit is read: %12 is argument 1 followed by a 2.
std::string formatString(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = std::size_t(pattern[i + 1] - '1');
            // A marker without an argument, such as %3 with two given, stays in the text as
            // written.
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace ui

void AfxFormatString1(std::string& out, UINT id, std::string_view arg1)
{
    out = ui::formatString(ui::loadString(id), {arg1});
}

void AfxFormatString2(std::string& out, UINT id, std::string_view arg1, std::string_view arg2)
{
    out = ui::formatString(ui::loadString(id), {arg1, arg2});
}
