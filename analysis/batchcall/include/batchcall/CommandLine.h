// CommandLine.h -- the switches of the batch base caller: their table, their help texts, and the
// grouping of the command line into switch groups with the input switches expanded.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace batchcall {

/// The seventeen switches of the main table, in the order their help texts print.
extern const std::array<const char*, 17> kSwitches;
/// Their help texts (with an eighteenth, empty entry that never prints).
extern const std::array<const char*, 18> kHelpTexts;
/// The three input switches, compared before the main table.
extern const std::array<const char*, 3> kInputSwitches;
extern const char* const kUsageHeading;
extern const char* const kUsageExample;
/// The usual help argument of a command: the usage alone, with no installation needed.
extern const char* const kHelpArgument;
/// The usage as -H prints it, before its key prompt: the heading, the example and every help text.
std::string UsageText();

struct SwitchGroup {
    std::string key; ///< the switch in upper case
    std::vector<std::string> parameters; ///< the tokens that followed it, as typed
};

class CommandLine {
public:
    virtual ~CommandLine() = default;

    /// Groups argv[1..] under the switches they follow; tokens before the first switch are dropped.
    void GroupArguments(int argc, const char* const* argv);
    /// Expands -IP, -IF and -ID into plate folders and sample files, in command-line order.
    void ExpandInputs(const std::vector<std::string>& patterns);
    void AddPaths(const std::string& parameter, bool folderMode);
    /// Splits `pattern` into its folder (made absolute against the current folder) and its name
    /// pattern, which is left in `pattern`.
    std::string MakeAbsoluteFolder(std::string& pattern);
    void AddFolderContents(const std::vector<std::string>& folders, bool folderMode,
                           const std::vector<std::string>& patterns);
    /// Called for every group that is not an input switch.
    virtual void OnSwitch(const SwitchGroup&) { }

    std::vector<SwitchGroup> groups;
    /// Unknown words written as switches after the first switch (they still become parameters of
    /// the switch before them): each is named in a warning.
    std::vector<std::string> ignored;
    std::vector<std::string> plateFolders;
    std::vector<std::string> sampleFiles;
};

} // namespace batchcall
