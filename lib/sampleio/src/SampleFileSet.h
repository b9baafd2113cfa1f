// SampleFileSet.h -- ZQSampleFileSet, the files of one run: opening, writing scan packets, closing.
#pragma once

#include "AppendFile.h"
#include "RawScanFile.h"
#include "SampleFileWriter.h"
#include "ScanDataHandler.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <os/UniqueFd.h>
#include <os/NamedObjects.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPktcodec;
struct ZQCapLoc;

namespace sampleio {

/// The implementation object behind one Sampleio object: the run folder's files and the state of
/// writing them.
class ZQSampleFileSet {
public:
    /// The path of capillary i's file in `folder`: with the sample-file extension or the default
    /// one, in the capillary or the well layout.
    using PathFunction = std::function<std::filesystem::path(
        const std::filesystem::path& folder, int capillary, bool sampleExtension, bool capillaryLayout)>;

    explicit ZQSampleFileSet(int capillaries = 96);
    ~ZQSampleFileSet();
    ZQSampleFileSet(const ZQSampleFileSet&) = delete;
    ZQSampleFileSet& operator=(const ZQSampleFileSet&) = delete;

    /// Sets the capillary count (the instrument type changed); resets the run state.
    void SetCapillaries(int capillaries, bool for384);
    void SetPathFunction(PathFunction f) { m_pathOf = std::move(f); }
    /// Wells per capillary pass > 1 (96 capillaries on a 384-well plate): Open in write mode takes
    /// the index position from the run-control program's mapping and hands it to `setPosition`.
    void SetIndexPositionSource(int positions, std::function<void(int)> setPosition);

    /// Opens a run for writing: creates the folder, with runFiles the run scan file and the
    /// trailer file, with rawFile the raw scan file; headers (C + 1 records) give the sample files'
    /// and (the last) the run scan file's header. False with the cause in Error().
    [[nodiscard]] bool OpenForWriting(const std::filesystem::path& folder, bool rawFile, bool runFiles,
                                      const ZQCapFileInfo* headers);
    /// One-file mode: creates capillary i's file in the folder with the caller's header and a
    /// copy of the extended header.
    int Open(const std::filesystem::path& folder, int capillary, const ZQCapFileInfo& header,
             const std::vector<std::uint8_t>* extendedHeader);
    /// Writes one scan packet of the run (a copy: the caller's packet is not changed).
    int Write(const CPktcodec& packet, int dataType, const ZQCapLoc* locations, int halfWidth,
              const void* firstValues, const void* otherValues);
    /// One-file mode: appends `lines` lines made of a current and four channel arrays of 4-byte
    /// values (a null array gives the no-value marker).
    int Write(int capillary, const void* current, const void* const channels[4], int lines);
    /// Finishes and closes every file of the run; always 1.
    int Close();

    int OpenRawFile(const std::filesystem::path& path, int mode);
    int WriteRawData(const CPktcodec& packet);
    int ReadRawData(CPktcodec& packet, int& endOfFile, int readData);
    std::uint64_t GetRawFileReadPosition(std::uint64_t* fileLength) const;

    void SetCurrentType(int dataType);
    void UpdateRunTime(float seconds);
    void DoNotSetTimesAndVersionInSHDR() { m_setTimes = false; }
    void EmptyTmpFilePath() { m_runScanPath.clear(); }
    std::uint64_t GetTmpFileLength() const;
    int Flush();

    const CErrorCode& Error() const { return m_error; }
    void ClearError() { m_error.Clear(); }
    void SetError(const CErrorCode& error) { m_error = error; }
    const ZQScanDataHandler& CurrentHandler() const { return *m_handlers[m_handler]; }
    int Capillaries() const { return m_caps; }
    std::uint32_t LineCount() const { return m_lineCount; }
    const ZQCapFileInfo& RunScanHeader() const { return m_runScanHeader; }
    const ZQSampleFileWriter& SampleFile(int i) const { return *m_files[static_cast<std::size_t>(i)]; }
    /// Line counts of the blocks the last one-file Write appended.
    const std::vector<std::size_t>& LastWriteChunks() const { return m_lastChunks; }

    /// The file of capillary i by the default naming (suffix in the capillary layout).
    static std::filesystem::path DefaultPath(const std::filesystem::path& folder, int capillary,
                                             int capillaries, bool sampleExtension);

private:
    // Records nothing itself: closes the run after an error the caller recorded; returns 0.
    int fail();
    void closeAll(bool deleteTemporary);
    // Cuts every sample file back to the lines all of them hold; the run's line count after it.
    std::uint32_t levelSampleFiles();
    [[nodiscard]] bool inUse(int i) const;
    void stampNewHeader(ZQCapFileInfo& h, int raw) const;
    [[nodiscard]] bool createSampleFiles();
    // Room in every in-use file's shared buffer for one more line; false with the error.
    [[nodiscard]] bool makeRoom();
    // Appends `scans` completed scans to the run scan file and the sample files; returns the lines
    // every file took, `failed` when an append or flush failed on the way.
    int writeScans(int scans, bool& failed);
    [[nodiscard]] bool writeTrailer();
    [[nodiscard]] bool readIndexPosition();
    ZQScanDataHandler& handler() { return *m_handlers[m_handler]; }
    std::uint32_t now() const;

    CErrorCode m_error;
    std::filesystem::path m_folder;
    PathFunction m_pathOf;
    int m_caps = 96;
    bool m_for384 = false;
    int m_positions = 1;
    std::function<void(int)> m_setPosition;

    bool m_writing = false;
    bool m_runFiles = false;
    bool m_singleFile = false;
    int m_singleCapillary = -1;
    bool m_setTimes = true;
    int m_dataType = 0; // CURRENT_DATA_TYPE: 0 integers, 1 floats
    std::unique_ptr<ZQScanDataHandler> m_handlers[4];
    int m_handler = 0;

    std::uint32_t m_packetCount = 0;
    std::uint32_t m_lineCount = 0;
    int m_firstCollectType = -1;
    int m_firstDataType = -1;
    bool m_skipReverse = false;

    std::filesystem::path m_runScanPath;
    std::filesystem::path m_runScanCreated;
    AppendFile m_runScan;
    ZQCapFileInfo m_runScanHeader;
    std::filesystem::path m_trailerPath;
    ZQCapFileInfo m_trailerHeader;
    bool m_trailerWritten = false;
    os::UniqueFd m_trailerFd;
    os::NamedMutex m_trailerMutex;
    os::NamedMapping m_runLock; // held while the run's files are written
    ZQRawScanFile m_raw;
    ZQCapFileInfo m_rawHeader;
    std::vector<std::unique_ptr<ZQSampleFileWriter>> m_files;
    std::vector<std::size_t> m_lastChunks;
};

} // namespace sampleio
