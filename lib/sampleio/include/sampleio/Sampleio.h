// Sampleio.h -- Sampleio, the facade over the files of one run or one raw scan file.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/CapNaming.h>
#include <sampleio/ErrorCode.h>
#include <sampleio/PacketDetails.h>

#include <pktcodec/Pktcodec.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// Which file of a run a read addresses.
enum FILE_ID : int {
    RUN_SCAN_FILE = 0, ///< the run scan file of the run folder
    SAMPLE_FILE = 1, ///< the sample file of a capillary
};

/// The kind of values in the scan lines written.
enum CURRENT_DATA_TYPE : int {
    DATA_TYPE_DWORD = 0, ///< 32-bit integer values
    DATA_TYPE_FLOAT = 1, ///< float values
};

/// The extended header bytes handed to the one-file Open.
using CByteArray = std::vector<std::uint8_t>;

namespace sampleio {
class ZQSampleFileSet;
class ZQRunReader;
} // namespace sampleio

/// Creates and writes the files of a run (the per-capillary sample files, the run scan file, the
/// trailer file and the raw scan file) and reads raw scan files packet by packet. Members return
/// non-zero on success and 0 on failure, with the error kept in the object (GetError). Capillary
/// indexes run from 0 to C - 1. One object is used by one thread.
class Sampleio : public CSampleioNaming {
public:
    Sampleio();
    ~Sampleio();
    Sampleio(const Sampleio&) = delete;
    Sampleio& operator=(const Sampleio&) = delete;

    /// Sets the instrument type for the process and re-initialises every live Sampleio object
    /// (capillary count, run state, data handler).
    static void SetInstrumentType(CInstrumentType type);

    /// Opens the files of a run. Mode 1 writes: creates the folder; with runFiles the run scan
    /// file and the trailer file; with `finished` (here: the raw flag) the raw scan file; headers
    /// (C + 1 records, the run scan file's last) give the files their headers. Errors 120 (folder),
    /// 3000/3002/102 (index position mapping, 96 capillaries on 384 wells), file errors. Mode 0
    /// reads: `finished` 1 a finished run (the run's header from the run scan file, which must
    /// then be opened, else 119; its length checked, else 102), 0 a run being recorded (the
    /// header from the trailer file); `headers` receives the run's header. Another mode does
    /// nothing and succeeds.
    int Open(const char* folder, int mode, int finished, int runFiles, ZQCapFileInfo* headers = nullptr,
             int openRunScanFile = 1);
    /// One-file mode: creates capillary i's file (default extension, well layout) in the folder
    /// with the caller's header and a copy of the extended header.
    int Open(const char* folder, int capillary, ZQCapFileInfo& header, CByteArray* extendedHeader);
    /// Opens a raw scan file: mode 0 reads, 1 creates; another mode is error 108.
    int OpenRawFile(const char* path, int mode);
    /// Finishes and closes every file of the run; removes the trailer file and, unless the
    /// registry value "KeepTmpFile" begins with Y, the run scan file. Always 1.
    int Close();

    /// Writes one scan packet into the run (a copy of it; the caller's packet is unchanged).
    /// dataType 1: 32-bit integer data, 0: float data. Raw packets are converted with the
    /// capillary locations (and half width) or, without them, with the two value arrays of 96
    /// 4-byte values. A bad packet is refused with its error (106, 107, 110, 113, 114, 115) and the
    /// run goes on; an error that stops the run finishes every file with its standard header.
    int Write(CPktcodec& packet, int dataType, ZQCapLoc* locations = nullptr, int halfWidth = 0,
              const void* firstValues = nullptr, const void* otherValues = nullptr);
    /// One-file mode: appends `lines` lines from a current and four channel arrays of 4-byte
    /// values (a null array writes the no-value marker). Error 117 outside one-file mode.
    int Write(int capillary, const void* current, const void* const* channels, int lines);

    /// The next packet of the raw scan file; at its end `endOfFile` is 1 and the call succeeds.
    /// A packet whose data count exceeds the packet is error 115.
    int ReadRawData(CPktcodec* packet, int* endOfFile, int readData = 1);
    /// The next packet split into a current array and four channel arrays (valid until the next
    /// call). Leading reverse-stroke packets are passed over with zero counts.
    int ReadRawData(std::uint16_t** current, std::uint16_t** channels, int* valuesPerChannel,
                    int* firstChannel, int* packetChannels, int* channelCount, int* endOfFile);
    int WriteRawData(CPktcodec* packet);
    /// Bytes read so far; the file length in `fileLength` when given.
    std::uint64_t GetRawFileReadPosition(std::uint64_t* fileLength = nullptr);

    /// Lines first to first + count - 1 (from 1) of capillary i from the run scan file
    /// (RUN_SCAN_FILE) or its sample file (SAMPLE_FILE), split into the current and four channel
    /// arrays of 4-byte values (integers, or float bits after SetCurrentType(DATA_TYPE_FLOAT));
    /// they stay valid until the next read. A current not collected reads 0, a channel not
    /// scanned the no-value marker. Sample files are cut at their last line. Errors 102, 104
    /// (no lines asked of a finished run's scan file), 106, 108 (first line outside the file),
    /// 116 (a capillary without file in a finished run), 118 (value type differs), file errors,
    /// 3000 to 3006.
    int Read(int capillary, FILE_ID file, std::uint32_t** current, std::uint32_t*** channels, int first,
             int count, int* linesRead, ZQCapFileInfo* header = nullptr,
             CByteArray* extendedHeader = nullptr);
    /// Lines of a finished sample file by its path; the object then reads finished files.
    int Read(const char* path, std::uint32_t** current, std::uint32_t*** channels, int first, int count,
             int* linesRead, ZQCapFileInfo* header = nullptr, CByteArray* extendedHeader = nullptr);
    /// Per scan of the block last read from the run scan file and per capillary, the largest
    /// channel value (C values a scan, valid until the next call); the marker for a capillary whose
    /// header in `headers` (C records, or none) is not in use. Error 104 when the run has no lines.
    int GetMaximumIntensity(std::uint32_t** values, const ZQCapFileInfo* headers = nullptr);
    /// Leading channels whose first value is not the no-value marker, 0 to 4.
    int GetNumOfChannels(const std::uint32_t* const* channels) const;
    static std::uint16_t CalcScanLength(int capillaries);
    std::uint64_t GetTmpFileLength();
    /// "Scan Rate" of the capillary's header (0 "1.75 Hz", 1 "3 Hz"); 0 for an index out of range.
    int GetScanRate(int capillary) const;
    void SetCurrentType(CURRENT_DATA_TYPE type);
    void SetCapFilePrefix(int capillary, const char* prefix);
    void SetDefaultFilePrefixes();
    void SetWellIDUsage(int capillary, int count);
    /// Folder, the capillary's prefix, its well suffix usage-count times, then ".rsd" or the
    /// default extension.
    std::string GetCapFilePath(int capillary, int sampleExtension, int capillaryLayout) const;
    void SetDefaultProcExt(const char* extension);
    void EmptyTmpFilePath();
    /// Adds seconds to every sample file's "Run Time" (rounded to a whole number).
    void UpdateRunTime(float seconds);
    void DoNotSetTimesAndVersionInSHDR();
    int Flush();
    CErrorCode GetError() const;
    void ClearError();

private:
    void reinitialise();
    int readFailed(const CErrorCode& error);
    std::filesystem::path pathOf(const std::filesystem::path& folder, int capillary, bool sampleExtension,
                                 bool capillaryLayout) const;

    std::unique_ptr<sampleio::ZQSampleFileSet> m_set;
    std::unique_ptr<sampleio::ZQRunReader> m_reader;
    std::filesystem::path m_folder;
    std::vector<std::string> m_prefixes;
    std::vector<int> m_usage;
    std::string m_defaultExtension = ".ESD";
    std::vector<std::uint16_t> m_split;
    bool m_splitSkipReverse = false;
    bool m_splitFirst = true;
};
