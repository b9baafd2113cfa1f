// Traces.h -- a sample's traces: the raw traces of its file, and the processed traces a base caller
// produced, each in a holder with its file path.
#pragma once

#include "batchcall/CalledBaseList.h"
#include "batchcall/SampleRecord.h"

#include <ui/Object.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace batchcall {

struct BaseCallerEntry;

/// One 20-byte scan line as stored: raw (five unsigned words) or processed (a word, four floats).
using ScanRecord = std::array<std::uint8_t, 20>;

/// Program-wide: entry k is the channel (0..3) carrying letter k of "ACGT" (of "CAGT"); set by
/// every sample load and read by the exporters.
extern std::array<std::int32_t, 4> AcgtChannelMap;
extern std::array<std::int32_t, 4> CagtChannelMap;

class CCapTrace : public CObject {
    DECLARE_DYNCREATE(CCapTrace)
public:
    std::uint32_t scanCount = 0;
    std::vector<double> current;
    std::array<std::vector<double>, 4> channels;
    double processingStart = 0;
    double processingEnd = 0;

    virtual void FreeData() { }
    virtual void SaveScans(std::vector<ScanRecord>& /*records*/, AnalysisRecord& /*results*/) { }
    virtual void LoadScans(std::vector<ScanRecord> records, AnalysisRecord& /*results*/) { records.clear(); }

    /// The value range of the first (processing end - processing start) samples of the four
    /// channels, divided by `divisor`; `minimum` receives the smallest of them.
    double GetScale(double& minimum, double divisor) const;
};

class CRawTrace : public CCapTrace {
    DECLARE_DYNCREATE(CRawTrace)
public:
    void FreeData() override;
    void SaveScans(std::vector<ScanRecord>& records, AnalysisRecord& results) override;
    void LoadScans(std::vector<ScanRecord> records, AnalysisRecord& results) override;
};

class CProcessedTrace : public CCapTrace {
    DECLARE_DYNCREATE(CProcessedTrace)
public:
    ~CProcessedTrace() override;

    /// The base caller that produced the trace; not owned unless it is ownEntry.
    BaseCallerEntry* entry = nullptr;
    std::unique_ptr<BaseCallerEntry> ownEntry;
    CalledBaseList calledBases;
    CalledBaseList initialCalledBases;
    /// The spectral-separation matrix the base caller used, row after row; absent until set.
    std::optional<std::array<float, 16>> usedMatrix;

    void FreeData() override;
    void SaveScans(std::vector<ScanRecord>& records, AnalysisRecord& results) override;
    void LoadScans(std::vector<ScanRecord> records, AnalysisRecord& results) override;
};

class TraceHolder {
public:
    /// `record` is the sample's record, which a load may fill; `log` writes to its listing's log.
    TraceHolder(std::string path, std::unique_ptr<CCapTrace> trace, SampleRecord& record,
                std::function<void(const std::string&)> log);
    ~TraceHolder();
    TraceHolder(const TraceHolder&) = delete;
    TraceHolder& operator=(const TraceHolder&) = delete;

    /// Reads the holder's file into its trace (and, with `readRecord`, into the sample's record).
    int Load(bool readRecord);

    std::string path;
    std::unique_ptr<CCapTrace> trace;
    SampleRecord& record;
    std::function<void(const std::string&)> log;
};

/// The kind of a file: 0 raw sample file, 1 processed sample file or a file of no known kind,
/// 2 ABIF file, 3 SCF file, 4 sample file that cannot be read.
int ClassifyFile(const std::string& path);

} // namespace batchcall
