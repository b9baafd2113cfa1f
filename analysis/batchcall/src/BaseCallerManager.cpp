// BaseCallerManager.cpp -- the plug-ins of basecall.ini: reading the list, loading, selecting.
#include "batchcall/BaseCallerManager.h"

#include "batchcall/CallerManagerHost.h"
#include "batchcall/FolderScan.h"
#include "batchcall/ProgramFolder.h"
#include "batchcall/Messages.h"

#include <callplug/PluginAbi.h>
#include <os/Module.h>
#include <os/Profile.h>
#include <os/RegularFile.h>
#include <os/Root.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace batchcall {

// Turns the plug-in list of a settings file into entries, loads and unloads the shared libraries
// behind them, and keeps one selected as current for the rest of the run. Setup takes one of two
// routes: Init lists and probes the plug-ins and then selects one, while InitForInstrument probes
// a single named plug-in and leaves selection to a later SelectBaseCaller. Both also fill the 4x4
// dye matrix. Selection goes through ActivateEntry, which LoadEntry serves; Export then looks up
// functions in the current plug-in, so it yields nothing until a selection has succeeded.
const std::array<const char*, 10> kRequiredExports = {
    "SetNumSamples",
    "GetProgramName",
    "SetRawData",
    "SetSignalRange",
    "SetApproxiamtePeakWidth",
    "SetSpecSepMatrix",
    "ExecuteProcedure",
    "PeekProcessedTrace",
    "ReportSequence",
    "ReportSpecSeparatnMatrixUsed",
};

namespace {

constexpr std::uint32_t kSectionBuffer = 1000;
// Ids count up from here in list order: the first entry gets 22912, the third 22914.
constexpr std::int32_t kFirstId = 22912;
constexpr std::size_t kMaxEntries = 20;

// Blanks inside the text stay. The carriage return is among the blanks, so a value from a file
// with CR LF line ends compares equal to its plain form.
std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Anything but a single Y or T, in either case, counts as no: "yes", "1" and an empty value
// included.
bool IsYes(const std::string& value)
{
    return ::strcasecmp(value.c_str(), "Y") == 0 || ::strcasecmp(value.c_str(), "T") == 0;
}

std::string SettingsFolder(const CallerManagerHost& context)
{
    std::string folder = context.SettingsFile();
    SplitPath(folder);
    return folder;
}

// Message 5, or for a file the checks before loading refused the same words with their reason, on
// one line.
std::string CannotLoadText(const BaseCallerEntry& entry)
{
    // The checks before loading name a damaged or misplaced file; the loader's own refusals keep
    // the standard message.
    const std::string& why = entry.loadProblem;
    // The comparison is for the exact text, so a missing export, whose problem text starts with
    // the library's path, falls through to the standard message.
    if (why == os::kModuleCutShort || why == os::kModuleNotRegular || why == os::kModuleCrashesLoader ||
        why == os::kModuleHangsLoader)
        return "Cannot load " + entry.dll + ": " + entry.loadProblem + "\r\n";
    return FormatMessage(kMsgCannotLoad, {entry.dll});
}

} // namespace

// The section arrives as strings laid end to end, each closed by a zero byte, with n as their
// total length. "A=1" and "B=2" take 8 bytes: the first is read at 0, the second at 4, and the
// loop ends at 8.
std::vector<std::string> SectionLines(const char* section, const std::string& file)
{
    char buffer[kSectionBuffer] = {};
    const std::uint32_t n = GetPrivateProfileSection(section, buffer, sizeof buffer, file.c_str());
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < n;) {
        std::string line(buffer + i);
        i += static_cast<std::uint32_t>(line.size()) + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Each line must be a name, a tab and a library. One line without a tab, with an empty half, or
// repeating an earlier name or library rejects the whole list, as does a list with no lines. On a
// rejection `out` may still hold the pairs read before the bad line, so callers must go by the
// return value.
int ParseBaseCallerList(const std::vector<std::string>& lines,
                        std::vector<std::pair<std::string, std::string>>& out)
{
    out.clear();
    for (const std::string& line : lines) {
        // Lines past the twentieth are not looked at, so a malformed one there does not reject the
        // list.
        if (out.size() >= kMaxEntries)
            break;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return 0;
        std::string name = Trim(line.substr(0, tab));
        std::string dll = Trim(line.substr(tab + 1));
        for (const auto& [n, d] : out)
            if (n == name || d == dll)
                return 0;
        if (name.empty() || dll.empty())
            return 0;
        out.emplace_back(std::move(name), std::move(dll));
    }
    return out.empty() ? 0 : 1;
}

BaseCallerManager::BaseCallerManager(CallerManagerHost& owner) : context(owner)
{
    // The order is the priority: ReadDyeMatrix takes the first of these files that opens.
    dyeMatrixFiles.push_back(
        os::hostPath("C://Program Files//Vantorel//Corvex//bin//dyeMethod1.ini").string());
    const std::string programFolder = ProgramFolder();
    dyeMatrixFiles.push_back(programFolder.empty() ? std::string("dyeMethod1.ini")
                                                   : programFolder + "/dyeMethod1.ini");
    // A run that logs to a file keeps the initial values here; InitForInstrument later reads the
    // annotation setting alone.
    if (!context.LogsToFile())
        ReadGeneralSettings(context.AnalysisSettingsFile());
}

// Unloading through UnloadEntry gives the current plug-in its CleanUp call before it goes.
BaseCallerManager::~BaseCallerManager()
{
    if (current)
        UnloadEntry(*current);
}

// Keys match by exact case, so the odd capitals in "AllOW" and "AllOWED" must stay as the settings
// files spell them. An unknown key is ignored, and a number that cannot be read becomes 0.
void BaseCallerManager::ApplyGeneral(const std::string& key, const std::string& value)
{
    const int yes = IsYes(value) ? 1 : 0;
    const int number = std::atoi(value.c_str());
    // The setting says "export" while the field says "exclude", so the answer is turned round: Y
    // gives 0, N gives 1. The extensions setting below is turned round likewise.
    if (key == "EXPORT IF BASE CALLING FAILED")
        excludeFailed = 1 - yes;
    else if (key == "EXPORT GOOD REGION ONLY")
        goodRegionOnly = yes;
    else if (key == "ADD EXTENSIONS TO EXPORTED FILE NAMES")
        noExtensions = 1 - yes;
    else if (key == "EXPORT TO SUBFOLDERS")
        exportToSubfolders = yes;
    else if (key == "AllOW USER GOOD REGION")
        userGoodRegion = yes;
    else if (key == "USER QUALITY CUTOFF")
        userQualityCutoff = number;
    else if (key == "AllOWED JUNK %")
        allowedJunkPercent = number;
    else if (key == "QUALITY WINDOW")
        qualityWindow = number;
    else if (key == "ANNOTATION TURNED ON")
        annotate = yes;
}

void BaseCallerManager::ReadGeneralSettings(const std::string& file)
{
    if (file.empty())
        return;
    for (const std::string& line : SectionLines("General", file)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            ApplyGeneral(Trim(line.substr(0, tab)), Trim(line.substr(tab + 1)));
    }
}

// `name` is matched against the library names, not the display names. When it cannot be selected,
// that is reported and the default is tried instead, so a result of 1 does not mean the requested
// plug-in is the current one. The dye matrix is read even when the list is unusable.
int BaseCallerManager::Init(const std::string& name)
{
    int result = 0;
    if (ReadBaseCallers()) {
        if (!name.empty())
            result = SelectBaseCaller(name);
        if (name.empty() || !result)
            result = SelectDefaultBaseCaller();
    }
    ReadDyeMatrix();
    return result;
}

int BaseCallerManager::ReadBaseCallers()
{
    const std::string& file = context.SettingsFile();
    std::vector<std::pair<std::string, std::string>> list;
    if (!ParseBaseCallerList(SectionLines("Base Callers", file), list)) {
        context.ReportSyntaxError(file, "Base Callers");
        return 0;
    }
    for (auto& [name, dll] : list) {
        auto entry = std::make_unique<BaseCallerEntry>();
        entry->name = std::move(name);
        entry->dll = std::move(dll);
        entry->folder = SettingsFolder(context);
        entry->id = kFirstId + static_cast<std::int32_t>(entries.size());
        entry->hasId = true;
        // A trial load fills in the entry's tag or its load problem, then the plug-in is let go
        // again. One that fails stays in the list, and the failure is reported to the user only if
        // it is selected.
        LoadEntry(*entry);
        UnloadEntry(*entry);
        entries.push_back(std::move(entry));
    }
    return 1;
}

int BaseCallerManager::SelectDefaultBaseCaller()
{
    const std::vector<std::string> lines = SectionLines("Default", context.SettingsFile());
    return ActivateEntry(FindEntryByName(lines.empty() ? std::string() : Trim(lines.front())));
}

// A name not found is reported and gives index 0, so a missing or misspelt default ends up
// activating the first entry. The list is not empty at that point, because ReadBaseCallers refuses
// an empty one.
int BaseCallerManager::FindEntryByName(const std::string& name)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (::strcasecmp(entries[i]->name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    context.Report(FormatMessage(kMsgNotListed, {name, context.SettingsFile()}));
    return 0;
}

// On failure `current` is left as it was, so an earlier selection stays in force.
int BaseCallerManager::SelectBaseCaller(const std::string& dll)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (::strcasecmp(entries[i]->dll.c_str(), dll.c_str()) == 0)
            return ActivateEntry(static_cast<int>(i));
    context.Report(FormatMessage(kMsgNotListed, {dll, context.SettingsFile()}));
    return 0;
}

int BaseCallerManager::ActivateEntry(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return 0;
    BaseCallerEntry& entry = *entries[static_cast<std::size_t>(index)];
    // The new plug-in is loaded before the old one is let go, so a failed load leaves the old one
    // current and usable.
    if (!LoadEntry(entry)) {
        context.Report(CannotLoadText(entry));
        return 0;
    }
    // Two entries count as the same when they are one object or both carry the same id; the old
    // one is then not unloaded. An entry without an id, as InitForInstrument makes, differs from
    // any other object.
    if (current && &entry != current && (!current->hasId || !entry.hasId || current->id != entry.id))
        UnloadEntry(*current);
    current = &entry;
    return 1;
}

// Sets the module and the tag on success; on failure both keep their former values and the reason
// goes to the start-up log and to loadProblem, where ActivateEntry's message finds it.
int BaseCallerManager::LoadEntry(BaseCallerEntry& entry)
{
    // The plug-in's folder is current while it loads, as its dependencies expect.
    char remembered[4096];
    const bool haveFolder = ::getcwd(remembered, sizeof remembered) != nullptr;
    const std::string folder = entry.folder.empty() ? std::string(".") : os::hostPath(entry.folder).string();
    const bool moved = ::chdir(folder.c_str()) == 0;
    const std::string library = folder + "/" + entry.dll;
    // A file cut short is refused before the loader maps it: touching its missing pages would
    // kill the program inside dlopen.
    std::string problem;
    void* module = os::loadModule(library, &problem);
    if (module) {
        // A plug-in lacking an export the host calls unchecked is refused here, not met mid-sample.
        for (const char* name : kRequiredExports)
            if (!::dlsym(module, name)) {
                problem = library + ": no export " + name;
                ::dlclose(module);
                module = nullptr;
                // The search must stop here: with glibc a null handle makes dlsym look through the
                // whole program instead of this plug-in.
                break;
            }
    }
    if (module) {
        entry.module = module;
        auto code = reinterpret_cast<callplug::GetBaseCallerCodFn>(::dlsym(module, "GetBaseCallerCod"));
        const char* text = code ? code() : nullptr;
        // The text belongs to the plug-in, so it is copied while the library is still mapped; the
        // tag then outlives an unload. A plug-in without the export, or returning null, gets
        // "_N_ZQ1".
        entry.tag = std::string("_") + (text ? text : "N") + "_ZQ1";
    } else {
        context.AppendStartUpLog(problem + "\n");
    }
    entry.loadProblem = module ? std::string() : problem;
    // The current folder belongs to the whole process, so relative paths used later would resolve
    // in the plug-in's folder if it were not put back.
    if (moved && haveFolder)
        (void)::chdir(remembered);
    return module ? 1 : 0;
}

void BaseCallerManager::UnloadEntry(BaseCallerEntry& entry)
{
    if (!entry.module)
        return;
    // CleanUp is optional, but it has to run before dlclose, which may unmap its code. The handle
    // is cleared only when dlclose succeeds, and an entry without a handle is left alone, so a
    // second call does nothing.
    if (auto cleanUp = reinterpret_cast<callplug::CleanUpFn>(::dlsym(entry.module, "CleanUp")))
        cleanUp();
    if (::dlclose(entry.module) == 0)
        entry.module = nullptr;
}

// Gives null when no plug-in is current or the name is not exported. A pointer obtained here must
// not be used after the plug-in is unloaded or another is selected.
void* BaseCallerManager::Export(const char* name) const
{
    return current && current->module ? ::dlsym(current->module, name) : nullptr;
}

// A library absent from the list is still tried, with an empty name. The load is a trial: the
// entry is kept but not made current.
int BaseCallerManager::InitForInstrument(const std::string& dll)
{
    auto entry = std::make_unique<BaseCallerEntry>();
    entry->dll = dll;
    entry->folder = SettingsFolder(context);
    for (const std::string& line : SectionLines("Base Callers", context.SettingsFile())) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos && ::strcasecmp(Trim(line.substr(tab + 1)).c_str(), dll.c_str()) == 0) {
            entry->name = Trim(line.substr(0, tab));
            break;
        }
    }
    entries.push_back(std::move(entry));
    if (!LoadEntry(*entries.back())) {
        context.Report(CannotLoadText(*entries.back()));
        return 0;
    }
    UnloadEntry(*entries.back());
    ReadDyeMatrix();
    for (const std::string& line : SectionLines("General", context.SettingsFile())) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos && Trim(line.substr(0, tab)) == "ANNOTATION TURNED ON") {
            annotate = IsYes(Trim(line.substr(tab + 1))) ? 1 : 0;
            break;
        }
    }
    return 1;
}

void BaseCallerManager::ReadDyeMatrix()
{
    if (!m_dyeAllocated) {
        // The row pointers aim into m_dye itself. Later reads assign its values in place, so the
        // pointers stay valid and need setting once.
        for (std::size_t r = 0; r < 4; ++r)
            m_dyeRows[r] = m_dye[r].data();
        m_dyeAllocated = true;
    }
    // The identity matrix stands whenever no file opens or the one opened turns out unusable; a
    // bad file does not lead to trying the next.
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            m_dye[r][c] = r == c ? 1.0f : 0.0f;
    FILE* f = nullptr;
    // Only a regular file is read: a FIFO or a device in its place would never end the read.
    for (const std::string& path : dyeMatrixFiles) {
        os::RegularFile file = os::openRegularFile(path, O_RDONLY);
        if (file && (f = ::fdopen(file.fd.get(), "r"))) {
            (void)file.fd.release(); // the stream closes it
            break;
        }
    }
    if (!f)
        return;
    // The first four letters say in which order the file's rows and columns are.
    std::array<int, 4> index{};
    bool valid = true;
    unsigned seen = 0;
    for (int i = 0; i < 4; ++i) {
        const int ch = std::fgetc(f);
        const char* at = ch == EOF ? nullptr : std::strchr("ACTG", ch);
        // strchr also finds the closing zero of "ACTG", so a zero byte in the file would otherwise
        // count as a fifth letter.
        if (!at || ch == 0) {
            valid = false;
            break;
        }
        index[static_cast<std::size_t>(i)] = static_cast<int>(at - "ACTG");
        seen |= 1u << index[static_cast<std::size_t>(i)];
    }
    int ch;
    while (valid && (ch = std::fgetc(f)) != EOF && ch != '\n') { }
    std::array<std::array<float, 4>, 4> read{};
    // Numbers are stored in ACTG order whatever the file's own. With the header CAGT, index is {1,
    // 0, 3, 2}; the seventh number (n = 6) is in file row 1, column 2, and goes to read[0][3], row
    // A, column G.
    for (int n = 0; valid && n < 16; ++n) {
        double v;
        if (std::fscanf(f, "%lf", &v) != 1)
            valid = false;
        else
            read[static_cast<std::size_t>(index[static_cast<std::size_t>(n / 4)])]
                [static_cast<std::size_t>(index[static_cast<std::size_t>(n % 4)])] = static_cast<float>(v);
    }
    std::fclose(f);
    // A file that does not name each of the four once, or holds fewer than 16 numbers, would leave
    // places of the matrix undefined: it is not used.
    if (valid && seen == 0xF)
        m_dye = read;
}

} // namespace batchcall
