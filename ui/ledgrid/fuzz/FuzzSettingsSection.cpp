// FuzzSettingsSection.cpp -- a named-settings INI file of any content loaded by a settings combo
// box, and every line read and written back by the line reader.
#include <ledgrid/SettingsComboBox.h>
#include <ledgrid/SettingsLine.h>
#include <testkit/MemoryFile.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs arbitrary text through two readers of named settings. First the whole input becomes a
// settings file that a combo box loads. Then the same text is cut into lines, and each is parsed,
// rebuilt and parsed again, with a trap when the two parses differ.
class Values : public CSettingsComboBox {
public:
    explicit Values(const std::string& file)
        : CSettingsComboBox(1002, file.c_str(), "Settings", 3, 2, nullptr, 0, 0, 10)
    { }
    void OnLoadSetting(int*, int, std::string*, int, CLedgridWnd*, int) override { }
    void OnSaveSetting(int* ints, int n, std::string* strs, int m, CLedgridWnd*, int) override
    {
        for (int i = 0; i < n; ++i)
            ints[i] = i;
        for (int i = 0; i < m; ++i)
            strs[i] = "s";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the handler is installed on the first call and stays for later inputs. It answers
    // IDOK, so no message waits for a user.
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    testkit::MemoryFile file("settings.ini", std::as_bytes(std::span(text)));
    if (file.ok()) {
        Values box(file.path());
        box.Load();
    }

    // Whatever a line holds, what it reads as is written and read again unchanged.
    std::size_t start = 0;
    // The <= gives the empty line after a final newline its turn: "a\n" has size 2 and yields "a"
    // at 0 and "" at 2, then start becomes 3. Empty input yields one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        bool broken = false;
        ledgrid::IsDefaultSettingLine(line, broken);
        std::vector<int> ints(4);
        std::vector<std::string> strs(3);
        ledgrid::ParseSetting(line, ints, strs);
        // Fresh vectors of the same sizes, so a value lost in rebuilding cannot be hidden by the
        // first parse.
        std::vector<int> again(4);
        std::vector<std::string> againStrs(3);
        ledgrid::ParseSetting(ledgrid::BuildSettingLine("n", '0', ints, strs), again, againStrs);
        if (again != ints || againStrs != strs)
            __builtin_trap();
        (void)ledgrid::WithSettingFlag(line, '1');
        start = end + 1;
    }
    return 0;
}
