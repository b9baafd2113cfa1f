// CallerManagerHost.h -- what the plug-in manager needs of the run that owns it: where the settings
// and the outputs are, where its messages go, and what it tells of samples and outputs that failed.
#pragma once

#include <string>

namespace batchcall {

class BaseCallerManager;

class CallerManagerHost {
public:
    /// The program's settings file (the plug-in list, the defaults and the general settings).
    virtual const std::string& SettingsFile() const = 0;
    /// The analysis settings file, whose general settings the manager reads.
    virtual const std::string& AnalysisSettingsFile() const = 0;
    /// Whether messages go to the start-up log (-E) rather than to message boxes.
    virtual bool LogsToFile() const = 0;
    /// Under -E appends `text` to the start-up log, otherwise shows it in a message box; then
    /// writes it to standard output.
    virtual void Report(const std::string& text) = 0;
    virtual void ReportSyntaxError(const std::string& file, const std::string& section) = 0;
    /// Appends `text` to the start-up log (nothing when it cannot be opened).
    virtual void AppendStartUpLog(const std::string& text) const = 0;
    /// The folder the outputs go to.
    virtual const std::string& OutputFolder() const = 0;
    /// Makes `path` when it is missing; 0, with the reason reported, when it cannot be made.
    virtual int EnsureFolder(const std::string& path) = 0;
    /// A sample could not be read: the run ends with status 1.
    virtual void MarkSampleUnreadable() = 0;
    /// An output could not be written: the run ends with status 1.
    virtual void MarkOutputUnwritten() = 0;
    /// The run's plug-in manager, which its samples call their bases through; null before it is made.
    virtual BaseCallerManager* Manager() const = 0;

protected:
    ~CallerManagerHost() = default;
};

} // namespace batchcall
