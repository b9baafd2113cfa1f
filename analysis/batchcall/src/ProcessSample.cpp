// ProcessSample.cpp -- a listing's samples through the requested operations, base calling first
// where the command line put it.
#include "batchcall/BaseCallerManager.h"
#include "batchcall/CallerManagerHost.h"
#include "batchcall/CapSample.h"
#include "batchcall/Messages.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace batchcall {

int BaseCallerManager::PrepareListing(SampleListing& listing)
{
    // The plate's name names its output folder: a line break or an escape never reaches a file
    // name, so such a plate is not processed.
    if (os::hasControlCharacters(listing.GetPlateName())) {
        context.Report(os::printableText(listing.scan.folder()) +
                       ": the folder name holds control characters; the plate is not processed\r\n");
        return 0;
    }
    const std::string folder =
        context.OutputFolder() + "/" + listing.GetPlateName() + (current ? current->tag : "");
    if (!context.EnsureFolder(folder))
        return 0;
    listing.outputFolder = folder;
    removeLeftTemporaries(listing);
    return 1;
}

void BaseCallerManager::removeLeftTemporaries(const SampleListing& listing) const
{
    // A batch killed while it wrote leaves the temporary file of the output it was writing; the
    // next run over the plate takes it away: in the plate's folders, the export subfolders, the
    // output folder (the run's FASTA file) and the input folder (the logs, the raw text export).
    std::vector<std::filesystem::path> folders = {os::hostPath(listing.outputFolder),
                                                  os::hostPath(context.OutputFolder()),
                                                  os::hostPath(listing.scan.folder())};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folders.front(), ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code e; it->is_directory(e) && !it->is_symlink(e))
            folders.push_back(it->path());
    for (const auto& folder : folders)
        (void)os::removeAbandonedTemporaries(folder);
}

int BaseCallerManager::ProcessListing(SampleListing& listing)
{
    if (!PrepareListing(listing))
        return 0;
    for (const std::string& file : listing.scan.files()) {
        if (listing.LoadSample(file, false)) {
            ProcessSample(*listing.current, -1, -1);
        } else {
            const std::string message = FormatMessage(kMsgSkipped, {file});
            listing.Log(message);
            context.Report(message);
            context.MarkSampleUnreadable();
        }
    }
    return 1;
}

int BaseCallerManager::ProcessSample(CapSample& sample, int start, int end)
{
    if (operations.empty())
        return 0;
    const std::string& name = sample.fileName;
    const std::string processedPath = sample.listing->outputFolder + "/" +
                                      (name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string()) +
                                      ".esd";
    TraceHolder* holder = sample.AddTrace(processedPath, true, current);
    sample.currentProcessed = holder;

    bool failed = false;
    int result = 1;
    for (const std::string& op : operations) {
        if (op == "-BC") {
            std::error_code error;
            if (std::filesystem::exists(os::hostPath(processedPath), error) && holder->Load(true)) {
                sample.listing->Log(FormatMessage(kMsgAlreadyProcessed, {processedPath}));
                sample.listing->Log(FormatMessage(kMsgSkipped, {processedPath}));
                continue;
            }
            result = RunBaseCaller(sample, start, end);
            if (!result)
                failed = true;
        } else {
            const int exported = RunExport(sample, op, failed);
            if (exported != kExportNotRun)
                result = exported;
        }
    }
    return result && !failed ? 1 : 0;
}

int BaseCallerManager::RunExport(CapSample& sample, const std::string& op, bool failed)
{
    TraceHolder* processed = failed ? nullptr : sample.currentProcessed;
    if (op == "-ABD")
        return failed || !processed ? sample.ExportAbifFailed(excludeFailed, noExtensions)
                                    : sample.ExportAbif(*processed, goodRegionOnly, noExtensions);
    if (op == "-SCF")
        return failed || !processed ? sample.ExportScfFailed() : sample.ExportScf(*processed);
    if (op == "-FA" || op == "-FA_") {
        if (failed && excludeFailed)
            return kExportNotRun;
        return sample.ExportFasta(processed, fastaFile, goodRegionOnly);
    }
    if (op == "-RAW_TXT")
        return sample.raw ? sample.ExportText(*sample.raw) : 0;
    if (op == "-PROC_TXT")
        return processed ? sample.ExportText(*processed) : 0;
    if (op == "-FAP" || op == "-FAG") {
        // The plate's file is named after the folder of the processed files, the run's after the
        // output folder.
        const std::string folder = op == "-FAP" ? sample.listing->outputFolder : context.OutputFolder();
        std::string name = folder;
        name = SplitPath(name);
        std::string file = folder + "/";
        if (op == "-FAP" && exportToSubfolders) {
            if (!context.EnsureFolder(folder + "/FASTA"))
                return kExportNotRun;
            file += "FASTA/";
        }
        return sample.ExportFasta(processed, file + name + ".seq", goodRegionOnly);
    }
    return 0;
}

bool BaseCallerManager::SyncSharedFiles(SampleListing* listing)
{
    bool ok = true;
    // The file and its folder, whose entry the first record made.
    auto sync = [](const std::filesystem::path& path) {
        const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        return fd ? os::syncToDisk(fd.get()) : errno;
    };
    for (const std::string& path : sharedFiles) {
        const std::filesystem::path host = os::hostPath(path);
        int error = sync(host);
        if (error == 0)
            error = sync(host.parent_path().empty() ? std::filesystem::path(".") : host.parent_path());
        if (error == 0)
            continue;
        ok = false;
        if (listing) {
            listing->ReportWriteFailure(path, std::strerror(error));
        } else {
            const std::string line = FormatMessage(kMsgWriteFailed, {path});
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fflush(stdout);
            std::fprintf(stderr, "batchcall: %s: %s\n", os::printableText(path).c_str(),
                         std::strerror(error));
            context.MarkOutputUnwritten();
        }
    }
    sharedFiles.clear();
    return ok;
}

int BaseCallerManager::RunBaseCaller(CapSample& sample, int start, int end)
{
    TraceHolder& holder = *sample.currentProcessed;
    const std::string dll = current ? current->dll : std::string();
    const int ok = current ? sample.CallBases(current->module, DyeMatrix(), start, end, lastProcedure) : 0;
    if (!ok) {
        sample.listing->Log(FormatMessage(kMsgBasecallFailed, {sample.fileName, dll}));
        if (!sample.WriteFailedFile(holder, lastProcedure)) {
            std::error_code ignored;
            std::filesystem::remove(os::hostPath(holder.path), ignored);
        }
        return 0;
    }
    if (!sample.WriteProcessedFile(holder, lastProcedure)) {
        std::error_code ignored;
        std::filesystem::remove(os::hostPath(holder.path), ignored);
        return 0;
    }
    sample.listing->Log(
        FormatMessage(kMsgBasecalled, {sample.fileName + " (proc. file name: " + holder.path + ")", dll}));
    // The exports take the processed data back from the file just written, as a later run that
    // finds the file takes them: a run over a plate then writes the same bytes whether or not an
    // earlier run, finished or killed, made some of its processed files.
    TraceHolder* written = sample.AddTrace(holder.path, true, current);
    if (written->Load(true))
        sample.currentProcessed = written;
    return 1;
}

} // namespace batchcall
