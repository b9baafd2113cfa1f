// CapSample.h -- one loaded sample with its traces, and the listing of the folder it lies in.
#pragma once

#include "batchcall/FolderScan.h"
#include "batchcall/SampleRecord.h"
#include "batchcall/Traces.h"

#include <memory>
#include <string>
#include <vector>

namespace batchcall {

class BatchContext;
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

    BatchContext* context() const;
    BaseCallerManager* manager() const;

    void* letterCoding = nullptr;
    std::string fileName;
    SampleRecord record;
    std::string baseOrder = "ACTGN0";
    std::unique_ptr<TraceHolder> raw;
    TraceHolder* currentProcessed = nullptr;
    std::vector<std::unique_ptr<TraceHolder>> processed;
    SampleListing* listing;
};

class SampleListing {
public:
    SampleListing(const std::string& folder, const std::vector<PatternRecord>& patterns,
                  BatchContext* context);
    virtual ~SampleListing();

    int LoadSample(const std::string& path, bool processed);
    std::string GetPlateName() const { return plateName; }
    /// Appends `message` to the folder's basecall.log and prints it.
    void Log(const std::string& message);
    /// Lists `path` under section `section` of the folder's log.xml.
    void AddToLog(const std::string& path, int section);

    FolderScan scan;
    std::unique_ptr<CapSample> current;
    std::string outputFolder;
    BatchContext* context;
    std::string plateName;
};

} // namespace batchcall
