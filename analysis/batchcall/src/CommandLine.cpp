// CommandLine.cpp -- grouping the command line and expanding its input switches.
#include "batchcall/CommandLine.h"

#include "batchcall/FolderScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace batchcall {

// Spellings are upper case because GroupArguments folds a token to upper case before comparing it
// with this table. The array size is fixed: with fewer strings than the size says, the rest would
// be null pointers, and comparing a std::string with null is undefined.
const std::array<const char*, 17> kSwitches = {
    "-OD",       "-BC",  "-ABD", "-E",        "-SCF",      "-BO",      "-FA",   "-FA_", "-RAW_TXT",
    "-PROC_TXT", "-FAP", "-FAG", "-GOOD_SEQ", "-USER_EXT", "-NOEMPTY", "-PILE", "-H",
};

// Follows the order of kSwitches, with an empty string as the last entry, which adds nothing when
// UsageText joins them. The input switches are described in kUsageHeading instead.
const std::array<const char*, 18> kHelpTexts = {
    "-OD: (optional) supplies output directory name. In case if this switch is not passed, basecaller reads "
    "and  uses default folder from the registry database.\r\n",
    "-BC:  turns on basecalling and supplies (OPTIONAL) basecalling DLL. Note: user can supply several dll's "
    "(for example, [-bc callplug.dll QrnBc153_beautify.dll]) - in this case all the operations including "
    "export to different formats will be done for all the passed basecallers.\r\n",
    "-ABD:  turns on ABD files export.\r\n",
    "-E: Tavik Reserved.\r\n",
    "-SCF: turns on SCF files export.\r\n",
    "-BO:  supplies default base order (ACTG), which will override the original.\r\n",
    "-FA: [file name + path]  - exports sequences to FASTA format. File name is optional (if not passed, "
    "each "
    "sample will be exported into the separate 'samplename.seq' files).If the file exists, it will be "
    "overwritten.\r\n",
    "-FA_: [file name + path] does the same, but the output is appended to the existing file.\r\n",
    "-RAW_TXT:  exports raw files to ASCII format.\r\n",
    "-PROC_TXT: exports processed files to ASCII format.\r\n",
    "-FAP Tavik Reserved.\r\n",
    "-FAG Tavik Reserved.\r\n",
    "-GOOD_SEQ: allows to export only the 'good region' of the trace to the different file formats.\r\n",
    "-USER_EXT: allows not to attach  .abd or .scf extentions to the exported file names.\r\n",
    "-NOEMPTY:  excludes failed samples from exporting to different file formats.\r\n",
    "-PILE: turns off exporting to the subfolders.\r\n",
    "-H: turns on help output.\r\n",
    "",
};

// ExpandInputs turns these into paths itself; a switch from kSwitches goes to OnSwitch.
const std::array<const char*, 3> kInputSwitches = {"-ID", "-IP", "-IF"};

const char* const kUsageHeading =
    "BATCHCALL SWITCHES \r\nAll the switches may be passed in any order.\r\n-ID: supplies input data "
    "directory "
    "name (containing multiple plates) incl. the full path\r\n-IP: input plate directory name including the "
    "full path\r\n-IF: supplies input sample file name including the full path\r\nAll of the switches listed "
    "above may be used simultaneously and may be followed whith more then one parameter";

const char* const kUsageExample =
    " For example,\r\n'-if c:/platex/file1.esd  d:/platey/file2.esd  -ip c:/plate1 c:/plate1plate2 -id "
    "e:/myRawData'.\r\nBoth old (.esd) and new (.rsd) sample files are accepted.\r\n\r\n";

// Stands in neither switch table, so GroupArguments opens no group for it and lists it in ignored.
const char* const kHelpArgument = "--help";

std::string UsageText()
{
    std::string text = std::string(kUsageHeading) + kUsageExample;
    for (const char* help : kHelpTexts)
        text += help;
    return text;
}

namespace {

// Compares whole tokens, not prefixes, so "-FA", "-FA_" and "-FAP" stay distinct. The caller must
// pass upper case.
bool IsKnownSwitch(const std::string& upper)
{
    auto same = [&](const char* s) { return upper == s; };
    return std::any_of(kInputSwitches.begin(), kInputSwitches.end(), same) ||
           std::any_of(kSwitches.begin(), kSwitches.end(), same);
}

} // namespace

// Splits the arguments into one group per switch occurrence, so a repeated switch gives two groups
// rather than a merged one. For example, "-if a.esd b.esd -scf" gives "-IF" with two parameters,
// then "-SCF" with none.
void CommandLine::GroupArguments(int argc, const char* const* argv)
{
    groups.clear();
    ignored.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string token = argv[i] ? argv[i] : "";
        // Only this copy is folded, so parameters such as paths keep their case. The unsigned char
        // cast is needed because toupper is undefined for negative char values.
        std::string upper = token;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (IsKnownSwitch(upper)) {
            groups.push_back({upper, {}});
            continue;
        }
        // A word that looks like a switch but is none is named, wherever it stands: a mistyped
        // switch must not pass unseen.
        if (token.size() > 1 && token[0] == '-' &&
            (std::isalpha(static_cast<unsigned char>(token[1])) || token[1] == '-'))
            ignored.push_back(token);
        // A token before the first switch belongs to none and is dropped.
        if (groups.empty())
            continue;
        groups.back().parameters.push_back(token);
    }
}

// Needs the groups from GroupArguments and handles them in command-line order. Results are
// appended to plateFolders and sampleFiles without clearing them, so a second call adds the same
// paths again.
void CommandLine::ExpandInputs(const std::vector<std::string>& patterns)
{
    for (const SwitchGroup& g : groups) {
        if (g.key == "-IP") {
            for (const std::string& p : g.parameters)
                AddPaths(p, true);
        } else if (g.key == "-IF") {
            for (const std::string& p : g.parameters)
                AddPaths(p, false);
        } else if (g.key == "-ID") {
            // The parameter is a parent folder: its subfolders become plate folders. Only this
            // switch uses the caller's patterns.
            for (const std::string& p : g.parameters)
                AddFolderContents({p}, true, patterns);
        } else {
            // OnSwitch must not add or remove groups, since that would invalidate this loop's
            // iterators.
            OnSwitch(g);
        }
    }
}

void CommandLine::AddPaths(const std::string& parameter, bool folderMode)
{
    // Without a '*' the path is taken as given, with no check here that it exists. An empty
    // parameter also leaves here, which keeps front() below valid.
    if (parameter.find('*') == std::string::npos) {
        (folderMode ? plateFolders : sampleFiles).push_back(parameter);
        return;
    }
    if (parameter.front() == '*')
        return;
    if (folderMode) {
        ListEntries(parameter, plateFolders, true);
        return;
    }
    // A copy, because MakeAbsoluteFolder overwrites its argument with the file part; it must run
    // before the pattern is used in the scan.
    std::string pattern = parameter;
    const std::string folder = MakeAbsoluteFolder(pattern);
    AddFolderContents({folder}, false, {pattern});
}

std::string CommandLine::MakeAbsoluteFolder(std::string& pattern)
{
    std::string folder = pattern;
    pattern = SplitPath(folder);
    if (IsAbsolutePath(folder))
        return folder;
    // With an error code, current_path reports a failure through it and returns an empty path
    // instead of throwing.
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    return folder.empty() ? current : current + "/" + folder;
}

// The mode picks which half of each scan is kept: subfolders as plates, or files as samples.
// Entries are appended without removing duplicates, so overlapping parameters can list a path
// twice.
void CommandLine::AddFolderContents(const std::vector<std::string>& folders, bool folderMode,
                                    const std::vector<std::string>& patterns)
{
    for (const std::string& d : folders) {
        const FolderScan scan(d, patterns, false);
        if (folderMode)
            plateFolders.insert(plateFolders.end(), scan.subfolders().begin(), scan.subfolders().end());
        else
            sampleFiles.insert(sampleFiles.end(), scan.files().begin(), scan.files().end());
    }
}

} // namespace batchcall
