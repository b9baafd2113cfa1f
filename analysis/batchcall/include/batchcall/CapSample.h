// CapSample.h -- one loaded sample with its traces, and the listing of the folder it lies in.
#pragma once

#include "batchcall/FolderScan.h"
#include "batchcall/SampleRecord.h"
#include "batchcall/TaggedLineFile.h"
#include "batchcall/Traces.h"

#include <os/UniqueFd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace batchcall {

class CallerManagerHost;
class BaseCallerManager;
class SampleListing;

class CapSample {
public:
    CapSample(const std::string& path, SampleListing* listing);
    virtual ~CapSample();
    CapSample(const CapSample&) = delete;
    CapSample& operator=(const CapSample&) = delete;

    TraceHolder* AddTrace(const std::string& path, bool processed, BaseCallerEntry* entry);
    int LoadHolder(TraceHolder& holder, bool readRecord) { return holder.Load(readRecord); }
    /// Reads the sample file, settles the base order and the channel maps; 1 or 0.
    int Load(const std::string& path, bool processed);

    /// The path of an export (or processed) file of kind "seq", "scf", "abd", "txt" or "fsd" for
    /// `source`; empty when the export's subfolder cannot be made.
    std::string BuildExportPath(const std::string& source, const std::string& kind);

    /// Base-calls the raw traces with the plug-in `module` into the current processed trace.
    int CallBases(void* module, const float* const* matrix, int start, int end, int lastProcedure);
    /// Replaces the good region by the best stretch of bases that pass the quality cut-off.
    void ApplyUserGoodRegion();
    /// Writes the processed sample file of `holder` (a copy of the source with the results).
    int WriteProcessedFile(TraceHolder& holder, int lastProcedure);
    /// Writes the processed file of a sample whose base calling failed (one placeholder scan).
    int WriteFailedFile(TraceHolder& holder, int lastProcedure);

    /// One FASTA record of `holder`'s exported bases: into a file of its own when `fastaFileName`
    /// is empty, else appended to that file. 1 when the record was written; 0 without a holder,
    /// for a failed sample, or when the file cannot be made or written (message 19).
    int ExportFasta(TraceHolder* holder, const std::string& fastaFileName, int goodRegion);
    /// The letter of base `index` of the trace's called-base list; "N" when there is none.
    char GetExportLetter(const CProcessedTrace& trace, int index) const;
    /// The SCF file of the processed holder (the failed form for a sample with a base-calling
    /// error). 1 when written; 0 when the path cannot be made or the server reported an error.
    int ExportScf(TraceHolder& holder);
    /// The SCF file of a failed sample: comments only. 1 when written or excluded.
    int ExportScfFailed();
    /// The ABIF file of the processed holder. 1 when written, else 0.
    int ExportAbif(TraceHolder& holder, int goodRegion, int noExtensions);
    /// The ABIF file of a failed sample: raw data and run information. 1 when written or excluded.
    int ExportAbifFailed(int exclude, int noExtensions);
    /// The run information and trace values of the holder as text. 1 when written, else 0.
    int ExportText(TraceHolder& holder);

    CallerManagerHost* context() const;
    BaseCallerManager* manager() const;
    /// Writes a line to the listing's log (nothing without a listing): what a trace's load reports.
    std::function<void(const std::string&)> logger();

    void* letterCoding = nullptr;
    std::string fileName;
    SampleRecord record;
    std::string baseOrder = "ACTGN0";
    std::unique_ptr<TraceHolder> raw;
    TraceHolder* currentProcessed = nullptr;
    std::vector<std::unique_ptr<TraceHolder>> processed;
    SampleListing* listing;
};

/// The lane of a well on a plate: counted from the last column's last row (0), in 8 bits.
int WellToLane(const std::string& well, int rows, int columns);
/// The sub-sampling step of an ABIF export of `scans` scans: no array reaches 32767 values.
int AbifStep(std::uint32_t scans);

class SampleListing {
public:
    SampleListing(const std::string& folder, const std::vector<PatternRecord>& patterns,
                  CallerManagerHost* context);
    virtual ~SampleListing();

    int LoadSample(const std::string& path, bool processed);
    std::string GetPlateName() const { return plateName; }
    /// Appends `message` to the folder's basecall.log and prints it; when the log cannot be
    /// opened, does neither.
    void Log(const std::string& message);
    /// Lists `path` under section `section` of the folder's log.xml, once for every call. The list
    /// is replaced whole at once, but made durable only by Finish. A log.xml that cannot be kept
    /// loses the entry and nothing else: the run goes on as it would.
    void AddToLog(const std::string& path, int section);
    /// Names an output that could not be written in basecall.log (message 23; message 19 when the
    /// file could not even be opened), then NoteWriteFailure.
    void ReportWriteFailure(const std::string& path, const std::string& reason, bool cannotOpen = false);
    /// The reason an output could not be written, on one line of standard error (the log's
    /// messages carry none); the run then ends with status 1 as for an unreadable sample.
    void NoteWriteFailure(const std::string& path, const std::string& reason);
    /// Makes basecall.log and log.xml durable (once for all that the listing wrote); false when
    /// log.xml could not be written.
    bool Finish();

    FolderScan scan;
    std::unique_ptr<CapSample> current;
    std::string outputFolder;
    CallerManagerHost* context;
    std::string plateName;

private:
    os::UniqueFd m_log;
    std::unique_ptr<CHtmlFile> m_logXml;
    bool m_logXmlUnsynced = false;
    bool m_logUnsynced = false;
};

} // namespace batchcall
