// BatchContext.cpp -- the run: messages, settings, the output folder, the disk-space check, the
// switches and the walk over plates and single files.
#include "batchcall/BatchContext.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"
#include "batchcall/CommandLine.h"
#include "batchcall/Messages.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/FileLookup.h>
#include <os/Regstore.h>
#include <os/RegularFile.h>
#include <os/Root.h>

#include <ui/MessageBox.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

namespace batchcall {

namespace {

constexpr const char* kSettingsKey = "Corvex\\Base Calling";

bool Same(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

std::optional<std::uint64_t> StatvfsFreeSpace(const std::string& folder)
{
    struct statvfs st;
    const std::string host = folder.empty() ? std::string(".") : os::hostPath(folder).string();
    if (::statvfs(host.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Deletes the file at `path` when there is one. Only a file or a link is taken away: a device or a
// FIFO named by mistake (-FA /dev/null run by an administrator) is left, and refused when written.
void RemoveFile(const std::string& path)
{
    const std::filesystem::path host = os::hostPath(path);
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        (void)::unlink(host.c_str());
}

void WaitForKey()
{
    termios old{};
    if (::tcgetattr(STDIN_FILENO, &old) != 0)
        return;
    termios raw = old;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c;
    (void)::read(STDIN_FILENO, &c, 1);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
}

} // namespace

BatchContext::BatchContext(bool mode)
    : batchMode(mode), startUpLog(StartUpLogPath()), freeSpace(StatvfsFreeSpace),
      canWaitForKey([] { return ::isatty(STDIN_FILENO) != 0; })
{ }

BatchContext::~BatchContext()
{
    // The samples go before the manager whose entries they may name.
    listing.reset();
    manager.reset();
}

void BatchContext::AppendStartUpLog(const std::string& text) const
{
    const os::RegularFile file = os::openRegularFile(startUpLog, O_WRONLY | O_CREAT | O_APPEND);
    if (file)
        (void)os::writeAll(file.fd.get(), text);
}

void BatchContext::Report(const std::string& text)
{
    if (logToFile)
        AppendStartUpLog(text);
    else
        AfxMessageBox(text.c_str(), MB_OK);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void BatchContext::ReportSyntaxError(const std::string& file, const std::string& section)
{
    Report(FormatMessage(kMsgSyntaxError, {file, section}));
}

int BatchContext::ReadSettings()
{
    char buffer[260] = {};
    std::string path;
    if (_GetRegStr(kSettingsKey, "Path", buffer, sizeof buffer))
        path = std::string(buffer) + "/basecall.ini";
    // The settings file is shared with the run-control program, which spells it BaseCall.ini:
    // its name is found whatever its case, as on the system it comes from.
    if (!path.empty())
        if (const auto found = os::findFileNoCase(os::hostPath(path)))
            path = found->string();
    struct stat st;
    if (path.empty() || ::stat(os::hostPath(path).c_str(), &st) != 0) {
        // Without the registry value there is no path to name: the message names none.
        AfxMessageBox(FormatMessage(kMsgNoSettings, {path}).c_str(), MB_OK);
        return 0;
    }
    settingsFile = path;
    return 1;
}

int BatchContext::EnsureFolder(const std::string& path)
{
    errno = 0;
    // Only a missing parent fails here; any other trouble (a file of that name, no permission) is
    // met, and reported, by the first file written there.
    if (::mkdir(os::hostPath(path).c_str(), 0777) != 0 && errno == ENOENT) {
        Report(FormatMessage(kMsgPathMissing, {path}));
        return 0;
    }
    return 1;
}

int BatchContext::SetOutputFolder(const std::string& path)
{
    if (!EnsureFolder(path))
        return 0;
    outputFolder = path;
    return 1;
}

int BatchContext::UseDefaultOutputFolder()
{
    char buffer[260] = {};
    if (!_GetRegStr(kSettingsKey, "AnalyzedDataPath", buffer, sizeof buffer)) {
        Report(FormatMessage(kMsgNoRegistryKey, {"AnalyzedDataPath"}));
        return 0;
    }
    if (SetOutputFolder(buffer))
        return 1;
    char install[260] = {};
    if (!_GetRegStr(kSettingsKey, "CorvexDir", install, sizeof install))
        return 0;
    return SetOutputFolder(std::string(install) + "/AnalyzedData");
}

int BatchContext::CheckDiskSpace(std::uint64_t count)
{
    const std::uint64_t needed = kDiskReserve + kBytesPerFile * count;
    const std::optional<std::uint64_t> free = freeSpace ? freeSpace(outputFolder) : std::nullopt;
    if (free && *free >= needed)
        return 1;
    return AfxMessageBox(MessageText(kMsgDiskSpace), MB_YESNO) == IDNO ? 0 : 1;
}

int BatchContext::OpenListing(const std::string& folder, std::unique_ptr<SampleListing>& slot)
{
    slot.reset();
    slot = std::make_unique<SampleListing>(folder, patterns, this);
    return 1;
}

int BatchContext::LoadSample(const std::string& path, SampleListing& into)
{
    return into.LoadSample(path, false);
}

void BatchContext::PrintUsage()
{
    const std::string text = UsageText() + "press any key";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (canWaitForKey && canWaitForKey())
        WaitForKey();
}

int BatchContext::RunBatch(const std::vector<std::string>& dlls)
{
    BaseCallerManager& m = *manager;
    // A plate folder that is not there is no empty plate: it is named, and it fails the run
    // whatever becomes of the others.
    bool plateMissing = false;
    std::erase_if(plateFolders, [&](const std::string& plate) {
        std::error_code error;
        if (std::filesystem::is_directory(os::hostPath(plate), error))
            return false;
        Report(FormatMessage(kMsgPathMissing, {plate}));
        plateMissing = true;
        return true;
    });
    const int setUp = logToFile ? m.InitForInstrument(dlls.empty() ? std::string() : dlls.front())
                                : m.Init(dlls.empty() ? std::string() : dlls.front());
    if (!setUp)
        return 0;
    const std::uint64_t callers = std::max<std::size_t>(dlls.size(), 1);
    int result = 1;
    // A base caller that cannot be made current leaves nothing to process with.
    auto select = [&](const std::string& dll) {
        m.SelectBaseCaller(dll);
        return m.current != nullptr;
    };
    // Every file is synced once as it is put in place; the folders that received them, the
    // shared files and the logs once per plate and at the end.
    os::FolderSyncBatch folderSyncs;
    auto syncAll = [&](SampleListing* into) {
        if (into)
            into->Finish();
        m.SyncSharedFiles(into);
        std::string why;
        if (!folderSyncs.flush(&why)) {
            if (into) {
                into->Log(why + "\r\n");
            } else {
                std::fwrite(why.data(), 1, why.size(), stdout);
                std::fputs("\r\n", stdout);
            }
            outputUnwritten = true;
        }
    };

    for (const std::string& plate : plateFolders) {
        std::unique_ptr<SampleListing> plateListing;
        OpenListing(plate, plateListing);
        if (!CheckDiskSpace(plateListing->scan.files().size() * m.operations.size() * callers))
            return 0;
        // A plate whose output folder cannot be made was not processed: that fails the run.
        if (dlls.empty()) {
            if (!m.current || !m.ProcessListing(*plateListing))
                result = 0;
        } else {
            for (const std::string& dll : dlls) {
                if (!select(dll) || !m.ProcessListing(*plateListing))
                    result = 0;
            }
        }
        syncAll(plateListing.get());
    }

    if (!sampleFiles.empty()) {
        if (!CheckDiskSpace(sampleFiles.size() * callers * m.operations.size()))
            return 0;
        for (const std::string& file : sampleFiles) {
            OpenListing(FolderOf(file), listing);
            if (!LoadSample(file, *listing)) {
                listing->Log(FormatMessage(kMsgSkipped, {file}));
                result = 0;
                continue;
            }
            CapSample& sample = *listing->current;
            auto process = [&] {
                m.PrepareListing(*listing);
                if (!m.ProcessSample(sample, -1, -1))
                    result = 0;
            };
            if (dlls.empty()) {
                if (m.current)
                    process();
                else
                    result = 0;
            } else {
                for (const std::string& dll : dlls) {
                    if (select(dll))
                        process();
                    else
                        result = 0;
                }
            }
        }
    }
    if (listing)
        listing->Finish();
    listing.reset();
    syncAll(nullptr);
    return sampleUnreadable || outputUnwritten || plateMissing ? 0 : result;
}

int BatchContext::RunFromCommandLine(int argc, const char* const* argv)
{
    // The usual --help of a command, apart from the program's own -H: the usage alone, needing no
    // installation and waiting for nothing.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], kHelpArgument) == 0) {
            const std::string text = UsageText();
            std::fwrite(text.data(), 1, text.size(), stdout);
            return 1;
        }
    CommandLine line;
    line.GroupArguments(argc, argv);
    std::vector<std::string> plain;
    for (const PatternRecord& p : patterns)
        plain.push_back(p.pattern);
    line.ExpandInputs(plain);
    plateFolders = std::move(line.plateFolders);
    sampleFiles = std::move(line.sampleFiles);

    for (const std::string& token : line.ignored)
        std::fprintf(stderr, "batchcall: warning: %s is not a switch: ignored\n",
                     os::printableText(token).c_str());
    for (const SwitchGroup& g : line.groups)
        if (Same(g.key, "-E"))
            logToFile = true;
    if (!ReadSettings())
        return 0;
    manager = std::make_unique<BaseCallerManager>(*this);
    BaseCallerManager& m = *manager;

    std::vector<std::string> dlls;
    bool haveBaseCalling = false;
    auto ensureBaseCalling = [&] {
        if (!haveBaseCalling)
            m.AddOperation("-BC");
        haveBaseCalling = true;
    };
    bool outputChosen = false;
    int outputResult = 0;
    for (const SwitchGroup& g : line.groups) {
        const std::vector<std::string>& p = g.parameters;
        const bool hasFirst = !p.empty() && !p.front().empty();
        if (Same(g.key, "-OD")) {
            if (hasFirst) {
                outputResult = SetOutputFolder(p.front());
                outputChosen = true;
            }
        } else if (Same(g.key, "-BC")) {
            ensureBaseCalling();
            if (hasFirst)
                dlls.insert(dlls.end(), p.begin(), p.end());
        } else if (Same(g.key, "-ABD") || Same(g.key, "-SCF") || Same(g.key, "-PROC_TXT") ||
                   Same(g.key, "-FAP") || Same(g.key, "-FAG")) {
            ensureBaseCalling();
            m.AddOperation(g.key);
        } else if (Same(g.key, "-E")) {
            logToFile = true;
        } else if (Same(g.key, "-BO")) {
            if (!p.empty() && p.front().size() == 4)
                m.SetBaseOrder(p.front());
            m.overrideBaseOrder = 1;
        } else if (Same(g.key, "-FA") || Same(g.key, "-FA_")) {
            m.AddOperation(g.key);
            if (hasFirst) {
                if (Same(g.key, "-FA"))
                    RemoveFile(p.front());
                m.SetFastaFile(p.front());
            }
        } else if (Same(g.key, "-RAW_TXT")) {
            m.AddOperation(g.key);
        } else if (Same(g.key, "-GOOD_SEQ")) {
            m.goodRegionOnly = 1;
        } else if (Same(g.key, "-USER_EXT")) {
            m.noExtensions = 1;
        } else if (Same(g.key, "-NOEMPTY")) {
            m.excludeFailed = 1;
        } else if (Same(g.key, "-PILE")) {
            m.exportToSubfolders = 0;
        } else if (Same(g.key, "-H")) {
            PrintUsage();
        }
    }
    if (!outputChosen)
        outputResult = UseDefaultOutputFolder();
    if (!outputResult)
        return 0;
    if (logToFile && dlls.empty()) {
        Report(MessageText(kMsgNeedDll));
        return 0;
    }
    return RunBatch(dlls);
}

} // namespace batchcall
