// Regwalk.cpp -- the listing of one key's values from platform/os's registry.
#include "regwalk/Regwalk.h"

#include <os/Registry.h>
#include <os/RegularFile.h>

#include <array>
#include <cctype>
#include <cstdio>

namespace regwalk {

namespace {

// Turns the values of one registry key into text lines. RunRegwalk checks the handle against this
// table, which UsageText also prints, joins it to the key path and asks for values by index until
// there are no more. Each value is measured by dataSize before its line is added, so a refusal
// part-way leaves the earlier lines in `out`. String data passes through ReplaceFirstNoCase on its
// way out.
constexpr std::array<const char*, 5> kHandles = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",
                                                 "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
// Room the listing gives a value: a name below 250 characters (with its end) and 1000 bytes of data.
constexpr std::size_t kNameRoom = 250;
// Exactly 1000 bytes still fit, whereas a name of exactly kNameRoom characters does not.
constexpr std::size_t kDataRoom = 1000;

// The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
// char above 127 can give.
char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

/// The bytes the value's data takes in the registry: strings with their ends, a multi-string
/// with the closing empty string.
std::size_t dataSize(const os::RegEntry& e)
{
    switch (e.type) {
    case os::RegType::String:
    case os::RegType::ExpandString:
    case os::RegType::Link:
        return e.text.size() + 1;
    case os::RegType::Dword:
        return 4;
    case os::RegType::MultiString: {
        // Starts at 1 for the closing empty string, so an empty list takes 1 byte and {"ab", "c"}
        // takes 1 + 3 + 2 = 6.
        std::size_t n = 1;
        for (const std::string& s : e.list)
            n += s.size() + 1;
        return n;
    }
    case os::RegType::Binary:
    case os::RegType::None:
        return e.bytes.size();
    }
    return 0;
}

} // namespace

std::string UsageText()
{
    std::string t = "Syntax: Regwalk handle key [findSubstr} [ReplaceWith]\n";
    t += "Where \"handle\" is either of:\n";
    for (std::size_t i = 0; i < kHandles.size(); ++i)
        t += std::string(i ? ", " : "") + kHandles[i];
    t += "\nFor STRING types only: \"findSubstr\" will be replaced in the output with \"ReplaceWith\"";
    t += "\n\nOutput Format Examples:\n";
    t += "*****************************\n";
    t += "REG_BINARY: MyBinaryValue=0DFFFFA1\n";
    t += "REG_DWORD: MyDwordValue=12\n";
    t += "REG_LINK: MyLink=\n";
    t += "REG_MULTI_SZ: MyMultiString=2\nfirst string\nsecond string\n";
    t += "REG_NONE: MyNoTypeValue=\n";
    t += "REG_SZ: MyString=ABC\n";
    t += "*****************************\n";
    return t;
}

std::string ReplaceFirstNoCase(std::string_view text, std::string_view find, std::string_view replacement)
{
    // An empty `find` would otherwise match at position 0 and put the replacement in front of
    // every text.
    if (find.empty() || find.size() > text.size())
        return std::string(text);
    // The bound keeps text[at + k] inside the text for every k below find.size().
    for (std::size_t at = 0; at + find.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < find.size() && lower(text[at + k]) == lower(find[k]))
            ++k;
        // The rest is copied without a further search: "aXbx" with "x" replaced by "-" gives
        // "a-bx".
        if (k == find.size())
            return std::string(text.substr(0, at)) + std::string(replacement) +
                   std::string(text.substr(at + find.size()));
    }
    return std::string(text);
}

int RunRegwalk(const std::vector<std::string>& args, std::string& out, std::string* error)
{
    bool known = false;
    // The handle must match in exact case. Fewer than two arguments leave `known` false and end in
    // the usage text.
    if (args.size() >= 2)
        for (const char* h : kHandles)
            known = known || args[0] == h;
    if (!known) {
        out += UsageText();
        return 1;
    }
    const std::string key = args[0] + "\\" + args[1];
    const std::string find = args.size() > 2 ? args[2] : std::string();
    // With a search text but no replacement, the found piece is removed.
    const std::string replacement = args.size() > 3 ? args[3] : std::string();
    const auto text = [&](const std::string& s) { return ReplaceFirstNoCase(s, find, replacement); };

    // The loop has no end condition; it is left only through the returns below.
    for (std::size_t index = 0;; ++index) {
        const auto e = os::Registry::enumValue(key, index);
        if (!e) {
            // An empty result means either the end of the values or a failure, and only lastError
            // tells them apart: no text means the listing is complete.
            const std::string why = os::Registry::lastError();
            if (why.empty())
                return 0;
            if (error)
                *error = "regwalk: cannot open key " + os::printableText(key) + ": " +
                         os::printableText(why) + "\n";
            return 1;
        }
        // One oversized value ends the whole listing with status 1; it is not skipped.
        if (e->name.size() >= kNameRoom || dataSize(*e) > kDataRoom) {
            if (error)
                *error = "regwalk: the value " + os::printableText(e->name) + " is too long to list\n";
            return 1;
        }
        switch (e->type) {
        case os::RegType::None:
            out += "REG_NONE: =\n";
            break;
        // Both string types are printed under the same REG_SZ label.
        case os::RegType::String:
        case os::RegType::ExpandString:
            out += "REG_SZ: " + e->name + "=" + text(e->text) + "\n";
            break;
        case os::RegType::Binary: {
            out += "REG_BINARY: " + e->name + "=";
            // Room for two hex digits and the terminator, enough for any byte.
            char hex[3];
            for (std::uint8_t b : e->bytes) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                out += hex;
            }
            out += "\n";
            break;
        }
        case os::RegType::Dword:
            out += "REG_DWORD: " + e->name + "=" + std::to_string(e->dword) + "\n";
            break;
        case os::RegType::Link:
            out += "REG_LINK: " + e->name + "=\n";
            break;
        case os::RegType::MultiString:
            // The number is the count of strings. Each follows on its own line, with the
            // replacement made afresh in each, and a blank line closes the list.
            out += "REG_MULTI_SZ: " + e->name + "=" + std::to_string(e->list.size()) + "\n";
            for (const std::string& s : e->list)
                out += text(s) + "\n";
            out += "\n";
            break;
        }
    }
}

} // namespace regwalk
