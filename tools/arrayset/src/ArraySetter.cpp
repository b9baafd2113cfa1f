// ArraySetter.cpp -- the array-count dialogue on the registry and the INI files.
#include "arrayset/ArraySetter.h"

#include <os/Profile.h>
#include <os/Registry.h>
#include <os/RegularFile.h>
#include <os/TextCase.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace arrayset {

namespace {

constexpr const char* kKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";
constexpr const char* kField = "INSTALLED ARRAYS";
constexpr std::uint32_t kSectionBuffer = 1000;

std::string_view firstField(std::string_view line)
{
    return line.substr(0, line.find('\t'));
}

/// The leading number of `text` (digits only), or nullopt; `text` moves past it.
std::optional<long> takeNumber(std::string_view& text)
{
    std::size_t n = 0;
    long value = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])) && value < 100000000)
        value = value * 10 + (text[n++] - '0');
    if (n == 0)
        return std::nullopt;
    text.remove_prefix(n);
    return value;
}

template <class... Args>
std::string format(const char* pattern, Args... args)
{
    std::array<char, 1024> buf{};
    std::snprintf(buf.data(), buf.size(), pattern, args...);
    return buf.data();
}

int finish(Console& console, int status)
{
    console.write("Press any key to continue\n\r");
    console.waitForKey();
    return status;
}

} // namespace

bool RevisionAtLeast(std::string_view revision, long major, long minor)
{
    const auto first = takeNumber(revision);
    if (!first)
        return false;
    long second = 0;
    if (!revision.empty() && revision.front() == '.') {
        revision.remove_prefix(1);
        second = takeNumber(revision).value_or(0);
    }
    return *first != major ? *first > major : second >= minor;
}

std::vector<std::string> SetInstalledArrays(const std::vector<std::string>& lines, int count)
{
    const std::string line = std::string(kField) + "\t" + std::to_string(count);
    std::vector<std::string> out;
    bool replaced = false;
    for (const std::string& l : lines) {
        if (os::equalNoCase(firstField(l), kField)) {
            if (!replaced)
                out.push_back(line);
            replaced = true;
        } else {
            out.push_back(l);
        }
    }
    if (!replaced)
        out.insert(out.begin(), line);
    return out;
}

int RunArrayset(Console& console)
{
    if (!os::Registry::keyExists(kKey)) {
        console.write("Corvex DNA Analysis System not installed!\n\n");
        return finish(console, 1);
    }
    const std::string revision = os::Registry::getString(kKey, "Revision").value_or("").substr(0, 99);
    if (!RevisionAtLeast(revision, 2, 4)) {
        console.write(
            format("Detected: Corvex DNA Analysis System version %s\n", os::printableText(revision).c_str()));
        console.write("Required: version 2.4 or later!\n\n");
        return finish(console, 1);
    }
    const std::string folder = os::Registry::getString(kKey, "DataSystemPath").value_or("").substr(0, 259);
    const std::string ini = folder + "\\Corvex.ini";
    const std::string preferences = folder + "\\Preferences.ini";
    // The paths as messages show them: a control character is escaped, never printed raw.
    const std::string shown = os::printableText(ini);
    // Without a data folder the files would land at the top of the file system; a folder whose
    // name holds control characters is refused as well, before it names a file.
    if (folder.empty() || shown != ini) {
        console.write(format("Could not read from the file: \"%s\"\n\n", shown.c_str()));
        return finish(console, 1);
    }

    const int type = static_cast<int>(
        GetPrivateProfileInt("Global Parameters", "Instrument Type", -1, preferences.c_str()));
    int largest = 0;
    if (type == 48)
        largest = 3;
    else if (type == 96 || type == -1)
        largest = 6;
    else {
        console.write("This instrument does not support flexible number of Arrays !!!\n");
        return finish(console, 1);
    }

    std::array<char, kSectionBuffer> buf{};
    const std::uint32_t got = GetPrivateProfileSection("Arrays", buf.data(), kSectionBuffer, ini.c_str());
    if (got == kSectionBuffer - 2) {
        console.write(format("Could not read from the file: \"%s\"\n\n", shown.c_str()));
        return finish(console, 1);
    }
    // A product file that is there but cannot be read (a folder, a FIFO, no permission) reads as
    // empty and would never be replaced: say so now rather than after the prompt.
    if (os::profileUnreadable(ini.c_str())) {
        console.write(format("Could not read from the file: \"%s\"\n\n", shown.c_str()));
        return finish(console, 1);
    }
    std::vector<std::string> lines;
    for (const char* p = buf.data(); *p; p += std::strlen(p) + 1)
        lines.emplace_back(p);

    std::string current = "is not set (default is 6)";
    if (!lines.empty()) {
        const std::string& first = lines.front();
        const std::size_t tab = first.find('\t');
        if (tab != std::string::npos && os::equalNoCase(firstField(first), kField))
            current = format("equals to %d", std::atoi(first.c_str() + tab + 1));
    }

    console.write("*****************************************************\n");
    console.write(format("This program sets the \"%s\" field in the\n\"%s\"\n", kField, shown.c_str()));
    console.write(format("Currently it %s\n", current.c_str()));
    console.write("*****************************************************\n\n");

    console.discardTypeAhead();
    int count = 0;
    while (count < 1 || count > largest) {
        console.write(format("Enter new number between 1 and %d: ", largest));
        const auto line = console.readLine();
        if (!line)
            return finish(console, 1);
        // Input that never ends its line (a stream without line ends) is no answer.
        if (line->size() > kLongestLine) {
            console.write(
                format("\nThe answer is longer than %d characters!\n\n", static_cast<int>(kLongestLine)));
            return finish(console, 1);
        }
        count = std::atoi(line->substr(0, 80).c_str());
    }

    std::string block;
    for (const std::string& l : SetInstalledArrays(lines, count))
        block += l + '\0';
    block += '\0';
    if (!WritePrivateProfileSection("Arrays", block.data(), ini.c_str())) {
        console.write(format("Could not write to the file: \"%s\"\n\n", shown.c_str()));
        return finish(console, 1);
    }
    console.write("OK\n");
    return finish(console, 0);
}

} // namespace arrayset
