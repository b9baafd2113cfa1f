// TageditSettings.cpp -- the edit permission from Corvex.ini, the start folder and the window's
// placement, read from the registry stand-in.
#include <tagedit/TageditSettings.h>

#include <os/FileLookup.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <os/TextCase.h>

#include <cctype>
#include <fstream>
#include <iterator>

namespace tagedit {

// Gathers what the program needs before and after its window is shown: whether editing is
// permitted, which folder to start in and where the window sits. DecideEditPermission finds the
// ini file through the registry and hands its bytes to EditAllowedByIni, which only scans text.
// StartFolder walks the registry keys and uses ParentFolder to compare two data paths.
// ReadWindowPlacement and SaveWindowPlacement share the value names under kWindowKey, so a name
// changed in one must change in the other.
bool EditAllowedByIni(std::string_view bytes)
{
    constexpr std::string_view kKey = "ALLOW EDIT";
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        // Upper case makes the key match in any case and lets the answer test look for capitals
        // alone.
        const std::string line = os::upperAscii(bytes.substr(start, end - start));
        start = end + 1;
        if (line.empty() || !line.starts_with(kKey))
            continue;
        std::size_t at = kKey.size();
        auto skipBlanks = [&] {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
        };
        skipBlanks();
        if (at < line.size() && line[at] == '=') {
            ++at;
            skipBlanks();
        }
        // The first line that starts with the key decides and later ones are not read. "Allow Edit
        // = no" leaves the position on N and denies; "Allow Edit = yes", or the key with nothing
        // after it, allows.
        return !(at < line.size() && (line[at] == 'N' || line[at] == 'F'));
    }
    return true;
}

bool DecideEditPermission()
{
    const std::optional<std::string> folder = os::Registry::getString(kCorvexKey, "DataSystemPath");
    // Without the registry value editing is denied, whereas a missing or unopenable ini file
    // further down leaves it allowed.
    if (!folder)
        return false;
    const auto ini = os::findFileNoCase(os::hostPath(*folder) / "Corvex.ini");
    if (!ini)
        return true;
    std::ifstream in(*ini, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail())
        return true;
    return EditAllowedByIni(bytes);
}

std::string ParentFolder(std::string_view path)
{
    if (path.empty())
        return {};
    if (path.back() == '\\' || path.back() == '/')
        path.remove_suffix(1);
    std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos)
        cut = path.rfind('/');
    // A cut at 0 or 1 would leave nothing or a lone separator, so such a path comes back whole.
    // "C:\Data\Run1\" first loses its last separator and then gives "C:\Data".
    if (cut != std::string_view::npos && cut > 1)
        return std::string(path.substr(0, cut));
    return std::string(path);
}

std::optional<std::string> StartFolder()
{
    const std::string base = kCorvexKey;
    // The specific keys come before the base key, and the first one with a usable analyzed path
    // ends the search.
    for (const std::string& key : {base + "\\Instrument Control", base + "\\Tracedesk", base}) {
        if (!os::Registry::keyExists(key))
            continue;
        // Windows paths of 260 characters at most; a longer or unreadable value counts as empty.
        auto read = [&key](const char* name) {
            std::string v = os::Registry::getString(key, name).value_or("");
            return v.size() < 260 ? v : std::string();
        };
        const std::string defaultPath = read("DefaultDataPath");
        const std::string analyzedPath = read("AnalyzedDataPath");
        const std::string parentDefault = ParentFolder(defaultPath);
        const std::string parentAnalyzed = ParentFolder(analyzedPath);
        // When both data folders are siblings, their common parent is the better start:
        // "D:\Lab\Raw" and "D:\Lab\Done" give "D:\Lab".
        if (!parentAnalyzed.empty() && os::equalNoCase(parentAnalyzed, parentDefault))
            return os::hostPath(parentAnalyzed).string();
        if (!analyzedPath.empty())
            return os::hostPath(analyzedPath).string();
    }
    return std::nullopt;
}

WindowPlacement ReadWindowPlacement()
{
    auto value = [](const char* name, int fallback) {
        const std::optional<std::uint32_t> v = os::Registry::getDword(kWindowKey, name);
        return v ? static_cast<int>(*v) : fallback;
    };
    WindowPlacement p;
    p.top = value("Top", -1);
    p.left = value("Left", -1);
    p.right = value("Right", -1);
    p.bottom = value("Bottom", -1);
    // A missing value reads as -1, so one absent side is enough to mark the whole placement as not
    // saved.
    p.saved = p.top >= 1 && p.left >= 1 && p.right >= 1 && p.bottom >= 1;
    const int split = value("SplitWidth", 0);
    p.splitWidth = split > 0 ? split : 200;
    p.splitSaved = split > 0;
    return p;
}

void SaveWindowPlacement(int left, int top, int right, int bottom, int splitWidth)
{
    const std::pair<const char*, int> values[] = {
        {"Top", top}, {"Left", left}, {"Bottom", bottom}, {"Right", right}, {"SplitWidth", splitWidth}};
    for (const auto& [name, v] : values)
        os::Registry::setDword(kWindowKey, name, static_cast<std::uint32_t>(v));
}

} // namespace tagedit
