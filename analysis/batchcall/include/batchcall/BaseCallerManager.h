// BaseCallerManager.h -- the base-calling plug-ins the settings file lists: loading them, the one
// that is current, and the settings the batch, base calling and the exports read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace batchcall {

class CallerManagerHost;
class CapSample;
class SampleListing;

struct BaseCallerEntry {
    void* module = nullptr; ///< the loaded library; null while not loaded
    std::string dll;
    std::string folder;
    std::string name;
    std::int32_t id = 0;
    bool hasId = false;
    std::string tag; ///< "_" + the plug-in's one-letter code + "_ZQ1"
    std::string loadProblem; ///< why the last load failed; empty after a load that worked
};

/// The raw lines of a section of an INI file, read into the 1000-byte buffer the settings file
/// has always been read with: what does not fit is not seen.
std::vector<std::string> SectionLines(const char* section, const std::string& file);

/// The [Base Callers] lines as (name, DLL file) pairs, at most 20 lines read: 0 for a line
/// without a tab, an empty or repeated name or DLL file, or no entry at all.
int ParseBaseCallerList(const std::vector<std::string>& lines,
                        std::vector<std::pair<std::string, std::string>>& out);

/// The exports every plug-in must have; one lacking any of them is not loaded.
extern const std::array<const char*, 10> kRequiredExports;

class BaseCallerManager {
public:
    explicit BaseCallerManager(CallerManagerHost& context);
    virtual ~BaseCallerManager();
    BaseCallerManager(const BaseCallerManager&) = delete;
    BaseCallerManager& operator=(const BaseCallerManager&) = delete;

    int Init(const std::string& name);
    int InitForInstrument(const std::string& dll);
    int SelectBaseCaller(const std::string& dll);
    void SetBaseOrder(const std::string& order) { baseOrder = order; }
    std::string GetBaseOrder() const { return baseOrder; }
    void SetFastaFile(const std::string& name) { fastaFile = name; }
    void AddOperation(const std::string& op) { operations.push_back(op); }

    int ReadBaseCallers();
    int SelectDefaultBaseCaller();
    int FindEntryByName(const std::string& name);
    int ActivateEntry(int index);
    int LoadEntry(BaseCallerEntry& entry);
    void UnloadEntry(BaseCallerEntry& entry);
    void ReadGeneralSettings(const std::string& file);
    void ReadDyeMatrix();
    /// The dye matrix as four row pointers, rows and columns in the order A, C, T, G.
    const float* const* DyeMatrix() const { return m_dyeRows.data(); }

    int PrepareListing(SampleListing& listing);
    int ProcessListing(SampleListing& listing);
    int ProcessSample(CapSample& sample, int start, int end);
    int RunBaseCaller(CapSample& sample, int start, int end);
    /// The export operations: everything ProcessSample runs besides "-BC". `failed` tells that
    /// base calling of the sample failed. The result becomes the operation's result, except
    /// kExportNotRun for an operation that does not run for the sample.
    virtual int RunExport(CapSample& sample, const std::string& op, bool failed);
    static constexpr int kExportNotRun = -1;

    /// Syncs the FASTA files that take the records of many samples (-FAP, -FAG, -FA) to disk, once
    /// for all records appended since the last call; a failure is reported into `listing` (on the
    /// console when there is none). False when a file could not be synced.
    bool SyncSharedFiles(SampleListing* listing);

    /// The address of export `name` of the current plug-in; null when there is none.
    void* Export(const char* name) const;

    CallerManagerHost& context;
    BaseCallerEntry* current = nullptr;
    std::vector<std::unique_ptr<BaseCallerEntry>> entries;
    std::vector<std::string> operations;
    std::string baseOrder = "ACTGN0";
    std::string fastaFile;
    /// The FASTA files of many samples written to since they were last synced.
    std::set<std::string> sharedFiles;

    int excludeFailed = 0;
    int lastProcedure = 5;
    int goodRegionOnly = 0;
    int noExtensions = 0;
    int exportToSubfolders = 1;
    int userGoodRegion = 0;
    int userQualityCutoff = 0;
    int allowedJunkPercent = 100;
    int qualityWindow = 20;
    int annotate = 0;
    int overrideBaseOrder = 0;

    /// Where dyeMethod1.ini is looked for, in order (the installation path, then beside the program).
    std::vector<std::string> dyeMatrixFiles;

private:
    void ApplyGeneral(const std::string& key, const std::string& value);
    /// Removes the temporary output files that killed runs left in the folders a listing writes to.
    void removeLeftTemporaries(const SampleListing& listing) const;

    std::array<std::array<float, 4>, 4> m_dye{};
    std::array<const float*, 4> m_dyeRows{};
    bool m_dyeAllocated = false;
};

} // namespace batchcall
