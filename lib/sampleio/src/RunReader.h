// RunReader.h -- ZQRunReader: the read side of a run's files, finished or being recorded.
#pragma once

#include "LineSplitter.h"
#include "MaximumIntensity.h"
#include "RunScanReader.h"
#include "SampleFileReader.h"
#include "ScanDataHandler.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace sampleio {

/// What a Sampleio object opened in read mode does: learns the run's header and line count
/// (from the run scan file of a finished run, from the trailer file of a run being recorded),
/// reads blocks of lines of a capillary from the run scan file or its sample file, splits them
/// into a current and four channel arrays, and reads finished sample files by name.
class ZQRunReader {
public:
    /// The sample file of capillary i (sample-file extension, capillary layout).
    using PathOf = std::function<std::filesystem::path(int capillary)>;

    /// `capillaries` is the instrument type's count C: the number of sample files of a run.
    explicit ZQRunReader(int capillaries = 96);
    /// Closes as Close does.
    ~ZQRunReader();
    ZQRunReader(const ZQRunReader&) = delete;
    ZQRunReader& operator=(const ZQRunReader&) = delete;

    /// Opens a run for reading. `finished` 1: the run is over, files are read with their own
    /// headers; 0: the run is being recorded and its header comes from the trailer file.
    /// `openRunScanFile` opens the run scan file ("~"). Errors: 119 (a finished run's header
    /// wanted without the run scan file), 102 (a finished run scan file whose length does not
    /// match, with "Mismatched numbers on Open(): %d, %d, %d"), 103, the trailer's errors
    /// (3006, file errors), file errors of probing the sample files.
    [[nodiscard]] bool Open(const std::filesystem::path& folder, int finished, ZQCapFileInfo* header,
                            int openRunScanFile, PathOf pathOf, CErrorCode& error);

    /// Lines first to first + count - 1 of capillary i from the run scan file (fileId 0) or
    /// its sample file (fileId 1). The arrays stay valid until the next read.
    [[nodiscard]] bool Read(int capillary, int fileId, const ZQScanDataHandler& handler,
                            std::uint32_t** current, std::uint32_t*** channels, int first, int count,
                            int* linesRead, ZQCapFileInfo* header, std::vector<std::uint8_t>* extendedHeader,
                            CErrorCode& error);
    /// Lines of a finished sample file by its path; the object then reads finished files.
    [[nodiscard]] bool Read(const std::filesystem::path& path, const ZQScanDataHandler& handler,
                            std::uint32_t** current, std::uint32_t*** channels, int first, int count,
                            int* linesRead, ZQCapFileInfo* header, std::vector<std::uint8_t>* extendedHeader,
                            CErrorCode& error);

    /// Per scan of the block last read from the run scan file and per capillary, the largest
    /// channel value (C values per scan). `headers` (C records or null) mark unused capillaries.
    /// Error 104 when the run has no lines.
    [[nodiscard]] bool GetMaximumIntensity(std::uint32_t** out, const ZQCapFileInfo* headers,
                                           const ZQScanDataHandler& handler, CErrorCode& error);

    /// Closes the files without deleting anything (after an error).
    void CloseFiles() { m_runScan.Close(); }
    /// Closes the run scan file. A finished run's run scan file opened here is deleted unless
    /// the setting "KeepTmpFile" begins with Y or y.
    void Close();
    /// The instrument type changed: a new capillary count, nothing open, nothing cached.
    void Reset(int capillaries);

    bool IsOpen() const { return m_open; }
    int Finished() const { return m_finished; }
    int LineCount() const { return m_lineCount; }
    int RunCapillaries() const { return m_runCaps; }
    std::size_t ScanLength() const { return m_scanLength; }
    [[nodiscard]] bool Available(int capillary) const;
    const ZQCapFileInfo& RunHeader() const { return m_runHeader; }
    const ZQRunScanReader& RunScan() const { return m_runScan; }

private:
    [[nodiscard]] bool readSample(const std::filesystem::path& path, bool live,
                                  const ZQScanDataHandler& handler, std::uint32_t** current,
                                  std::uint32_t*** channels, int first, int count, int* linesRead,
                                  ZQCapFileInfo* header, std::vector<std::uint8_t>* extendedHeader,
                                  CErrorCode& error);
    [[nodiscard]] bool handOut(std::uint32_t** current, std::uint32_t*** channels, int* linesRead, int lines);

    int m_caps;
    std::filesystem::path m_folder;
    PathOf m_pathOf;
    bool m_open = false;
    int m_finished = 0;
    bool m_deleteRunScan = false;
    std::filesystem::path m_runScanOpened;
    int m_lineCount = 0;
    int m_runCaps = 0;
    std::size_t m_scanLength = 12;
    ZQCapFileInfo m_runHeader;
    std::vector<bool> m_available;
    ZQRunScanReader m_runScan;
    ZQSampleFileReader m_sample;
    ZQLineSplitter m_split;
    ZQMaximumIntensity m_max;
};

} // namespace sampleio
