// HomePage.cpp -- the browser command line of the ".htm" file type, from the registry.
#include "shell/HomePage.h"

#include <os/Registry.h>

#include <cstddef>
#include <string>
#include <vector>

namespace blotara {

namespace {

// Builds the command line that opens an address with the program registered for .htm files, and
// splits such lines into words. BrowserCommandLine makes two registry look-ups, the first naming
// the file type whose open command the second reads, and puts the address where the command's %1
// stood.
constexpr std::size_t kMaxDefaultValue = 260;
constexpr int kKeyNotFound = 2;

} // namespace

int QueryRegistryDefault(const std::string& key, std::string& value)
{
    if (!os::Registry::keyExists(key))
        return kKeyNotFound;
    // A key without a default value yields an empty text and still counts as found.
    std::string text = os::Registry::getString(key, "").value_or(std::string());
    // The caller's buffer holds 260 bytes with the terminator.
    if (text.size() >= kMaxDefaultValue)
        text.resize(kMaxDefaultValue - 1);
    value = text;
    return 0;
}

std::optional<std::string> BrowserCommandLine(const std::string& address)
{
    std::string fileType;
    if (QueryRegistryDefault("HKCR\\.htm", fileType) != 0)
        return std::nullopt;
    std::string command;
    if (QueryRegistryDefault("HKCR\\" + fileType + R"(\shell\open\command)", command) != 0)
        return std::nullopt;
    // The quoted form is tried first so that its opening quote goes too; cutting x.exe "%1" at the
    // bare %1 would leave a stray quote.
    if (const std::size_t quoted = command.find("\"%1"); quoted != std::string::npos)
        command.resize(quoted);
    else if (const std::size_t bare = command.find("%1"); bare != std::string::npos)
        command.resize(bare);
    return command + " " + address;
}

std::vector<std::string> CommandLineWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty word.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace blotara
