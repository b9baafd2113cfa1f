// BatchContext.h -- one run of the batch base caller: its inputs, settings, output folder, plug-in
// manager and message output, from the command line to the exit status.
#pragma once

#include "batchcall/CallerManagerHost.h"
#include "batchcall/FolderScan.h"
#include "batchcall/ProgramFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace batchcall {

class BaseCallerManager;
class CapSample;
class SampleListing;

/// The per-file allowance of the disk-space estimate, and the fixed reserve.
inline constexpr std::uint64_t kBytesPerFile = 200000;
inline constexpr std::uint64_t kDiskReserve = 50000000;

class BatchContext final : public CallerManagerHost {
public:
    explicit BatchContext(bool batchMode = true);
    ~BatchContext();
    BatchContext(const BatchContext&) = delete;
    BatchContext& operator=(const BatchContext&) = delete;

    /// Under -E appends `text` to the start-up log, otherwise shows it in a message box; then
    /// writes it to standard output.
    void Report(const std::string& text) override;
    void ReportSyntaxError(const std::string& file, const std::string& section) override;
    /// Appends `text` to the start-up log (nothing when it cannot be opened).
    void AppendStartUpLog(const std::string& text) const override;
    const std::string& SettingsFile() const override { return settingsFile; }
    const std::string& AnalysisSettingsFile() const override { return analysisSettingsFile; }
    bool LogsToFile() const override { return logToFile; }
    const std::string& OutputFolder() const override { return outputFolder; }
    void MarkSampleUnreadable() override { sampleUnreadable = true; }
    void MarkOutputUnwritten() override { outputUnwritten = true; }
    BaseCallerManager* Manager() const override { return manager.get(); }

    /// Everything after start-up; nonzero on success.
    int RunFromCommandLine(int argc, const char* const* argv);
    int ReadSettings();
    int EnsureFolder(const std::string& path) override;
    int SetOutputFolder(const std::string& path);
    int UseDefaultOutputFolder();
    int CheckDiskSpace(std::uint64_t count);
    int OpenListing(const std::string& folder, std::unique_ptr<SampleListing>& slot);
    int LoadSample(const std::string& path, SampleListing& listing);
    int RunBatch(const std::vector<std::string>& dlls);
    /// Prints the usage and, on a terminal, waits for a key.
    void PrintUsage();

    std::vector<PatternRecord> patterns;
    std::vector<std::string> sampleFiles;
    std::vector<std::string> plateFolders;
    std::string settingsFile;
    std::string analysisSettingsFile;
    std::string outputFolder;
    std::unique_ptr<BaseCallerManager> manager;
    bool logToFile = false;
    bool batchMode = true;
    /// The start-up log's path (beside the program).
    std::string startUpLog;
    /// Set when a sample could not be read: the run then ends with status 1.
    bool sampleUnreadable = false;
    /// Set when an output could not be written: the run then ends with status 1, as for an
    /// unreadable sample.
    bool outputUnwritten = false;
    /// Free bytes for the caller on the volume of a folder; nullopt when the query fails.
    std::function<std::optional<std::uint64_t>(const std::string& folder)> freeSpace;
    /// Whether -H waits for a key (on a terminal).
    std::function<bool()> canWaitForKey;

    std::unique_ptr<SampleListing> listing; ///< the single files' listing
};

} // namespace batchcall
