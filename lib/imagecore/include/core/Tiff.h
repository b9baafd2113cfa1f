// core/Tiff.h -- the directories of a TIFF or gel file: read, queried, set and written out.
#pragma once

#include "core/ByteSwap.h"
#include "core/Rational.h"

#include <ui/Object.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Entry types.
inline constexpr std::uint16_t TIFF_BYTE = 1;
inline constexpr std::uint16_t TIFF_ASCII = 2;
inline constexpr std::uint16_t TIFF_SHORT = 3;
inline constexpr std::uint16_t TIFF_LONG = 4;
inline constexpr std::uint16_t TIFF_RATIONAL = 5;

// Status values of a Tiff object.
inline constexpr int TIFF_OK = 1;
inline constexpr int TIFF_OPEN_FAILED = 0;
inline constexpr int TIFF_BAD_VERSION = -2;
inline constexpr int TIFF_NOT_TIFF = -3; // also a short read, or data beyond the end of the file
inline constexpr int TIFF_NO_MEMORY = -4;
inline constexpr int TIFF_NO_FILE = -6;

// Tags the class knows. Every other one is private or unknown: skipped on reading, never written.
enum TiffTag : std::uint16_t {
    TAG_NewSubfileType = 254,
    TAG_SubfileType = 255,
    TAG_ImageWidth = 256,
    TAG_ImageLength = 257,
    TAG_BitsPerSample = 258,
    TAG_Compression = 259,
    TAG_PhotometricInterpretation = 262,
    TAG_Thresholding = 263,
    TAG_CellWidth = 264,
    TAG_CellLength = 265,
    TAG_FillOrder = 266,
    TAG_DocumentName = 269,
    TAG_ImageDescription = 270,
    TAG_Make = 271,
    TAG_Model = 272,
    TAG_StripOffsets = 273,
    TAG_Orientation = 274,
    TAG_SamplesPerPixel = 277,
    TAG_RowsPerStrip = 278,
    TAG_StripByteCounts = 279,
    TAG_MinSampleValue = 280,
    TAG_MaxSampleValue = 281,
    TAG_XResolution = 282,
    TAG_YResolution = 283,
    TAG_PlanarConfiguration = 284,
    TAG_PageName = 285,
    TAG_XPosition = 286,
    TAG_YPosition = 287,
    TAG_FreeOffsets = 288,
    TAG_FreeByteCounts = 289,
    TAG_GrayResponseUnit = 290,
    TAG_GrayResponseCurve = 291,
    TAG_Group3Options = 292,
    TAG_Group4Options = 293,
    TAG_ResolutionUnit = 296,
    TAG_PageNumber = 297,
    TAG_ColorResponseUnit = 300,
    TAG_ColorResponseCurve = 301,
    TAG_Software = 305,
    TAG_DateTime = 306,
    TAG_Artist = 315,
    TAG_HostComputer = 316,
    TAG_Predictor = 317,
    TAG_WhitePoint = 318,
    TAG_PrimaryChromaticities = 319,
    TAG_ColorMap = 320,
    TAG_TileWidth = 322,
    TAG_TileLength = 323,
    TAG_TileOffsets = 324,
    TAG_TileByteCounts = 325,
    TAG_SubIFDs = 330,
    TAG_FileTag = 33445,
    TAG_ScalePixel = 33446,
    TAG_ColorTable = 33447,
    TAG_LabName = 33448,
    TAG_SampleInfo = 33449,
    TAG_PrepDate = 33450,
    TAG_PrepTime = 33451,
    TAG_FileUnits = 33452,
};

inline constexpr std::uint16_t TIFF_ABSENT16 = 0xFFFF;
inline constexpr int TIFF_COLOR_TABLE_SIZE = 17;
/// Directories a chain may hold before reading stops: no real file comes near it, and it bounds
/// the work a hostile chain can ask for.
inline constexpr int TIFF_MAX_DIRECTORIES = 1024;

/// One directory entry as read, in host order. `value` holds the inline values or the offset: a
/// SHORT in its low half (a second SHORT in its high half); ASCII and BYTE values as the bytes
/// stand in the file, the first in the low byte.
struct TiffIFDEntryStruct {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
};

/// StripOffsets, StripByteCounts, TileOffsets, TileByteCounts: values kept widened, with the entry
/// type they came in (SHORT or LONG; 0 while absent) so a writer puts them back the same way.
struct TiffOffsetArray {
    std::uint16_t type = 0;
    std::vector<std::uint32_t> values;
};

/// The record of one directory. A field equal to its initial value stands for an absent tag.
struct TiffIFDStdDirStruct {
    std::uint16_t EntryCount = 0;
    std::uint32_t NewSubfileType = TIFF_ABSENT32;
    std::uint16_t SubfileType = TIFF_ABSENT16;
    std::uint32_t ImageWidth = 0;
    std::uint32_t ImageLength = 0;
    std::vector<std::uint16_t> BitsPerSample;
    std::uint16_t Compression = TIFF_ABSENT16;
    std::uint16_t PhotometricInterpretation = TIFF_ABSENT16;
    std::uint16_t Thresholding = TIFF_ABSENT16;
    std::uint16_t CellWidth = 0;
    std::uint16_t CellLength = 0;
    std::uint16_t FillOrder = TIFF_ABSENT16;
    std::optional<std::string> DocumentName, ImageDescription, Model, Make;
    TiffOffsetArray StripOffsets;
    std::uint16_t Orientation = TIFF_ABSENT16;
    std::uint16_t SamplesPerPixel = 1;
    std::uint32_t RowsPerStrip = 0;
    TiffOffsetArray StripByteCounts;
    std::uint16_t MinSampleValue = TIFF_ABSENT16;
    std::uint16_t MaxSampleValue = 0;
    Rational XResolution, YResolution;
    std::uint16_t PlanarConfiguration = TIFF_ABSENT16;
    std::optional<std::string> PageName;
    Rational XPosition, YPosition;
    std::uint32_t Reserved[2] = {0, 0};
    std::uint16_t GrayResponseUnit = TIFF_ABSENT16;
    std::vector<std::uint16_t> GrayResponseCurve;
    std::uint32_t Group3Options = TIFF_ABSENT32;
    std::uint32_t Group4Options = TIFF_ABSENT32;
    std::uint16_t ResolutionUnit = TIFF_ABSENT16;
    std::uint16_t PageNumber[2] = {TIFF_ABSENT16, TIFF_ABSENT16};
    std::uint16_t ColorResponseUnit = TIFF_ABSENT16;
    std::vector<std::uint16_t> ColorResponseCurve;
    std::optional<std::string> Software, DateTime, Artist, HostComputer;
    std::uint16_t Predictor = TIFF_ABSENT16;
    Rational WhitePoint[2];
    Rational PrimaryChromaticities[6];
    std::vector<std::uint16_t> ColorMap;
    std::uint32_t TileWidth = 0;
    std::uint32_t TileLength = 0;
    TiffOffsetArray TileOffsets;
    TiffOffsetArray TileByteCounts;
    std::uint32_t FileTag = TIFF_ABSENT32;
    Rational ScalePixel;
    std::uint16_t ColorTable[TIFF_COLOR_TABLE_SIZE] = {};
    std::uint32_t ColorTableValue = 0; // the entry's value field (inline values or offset) as read
    std::uint32_t ColorTableCount = 0; // the count as read, also beyond 17; the count to write
    std::optional<std::string> LabName, SampleInfo, PrepDate, PrepTime, FileUnits;
    std::uint16_t WriteEntryCount = 0;
    std::uint32_t IfdOffset = 0;
    std::uint32_t LinkOffset = 0;
    std::uint32_t SourceDataOffset = 0;
};

/// Parses and writes the directories of one TIFF or gel file. Operations report through `status`
/// (TIFF_OK, or one of the failure values above) and through their results; none throws.
class Tiff : public CObject {
    DECLARE_DYNCREATE(Tiff)

public:
    using CallBack = int (*)(std::int32_t, std::int32_t);

    Tiff();
    ~Tiff() override;
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    void ResetGlbVars();
    void ResetFileVars();

    // ---- opening and reading
    /// Opens the file (FILE_open's mode word) and remembers its path; the handle, or -1 (status 0).
    int Open(const char* path, int mode);
    /// Closes the handle; returns -1.
    int Close(int handle);
    /// Reads every directory of the open file into records; the final status. A loop in the chain
    /// or more than TIFF_MAX_DIRECTORIES directories end it quietly; counts and offsets are checked
    /// against the file size before anything is allocated. What was read before a failure stays.
    int Read(int handle);
    void ReadSetDump(int on) { dumpOn = on; }

    // ---- accessors
    std::uint16_t getFormat() const { return format; }
    void setFormat(std::uint16_t f) { format = f; }
    std::uint32_t getFileSize() const { return fileSize; }
    void setFileSize(std::uint32_t size) { fileSize = size; }
    int getFileAttributes() const { return fileAttributes; }
    int getStatus() const { return status; }
    std::uint16_t getVersion() const { return version; }
    std::uint16_t getEntryTotal() const { return entryTotal; }
    TiffIFDStdDirStruct* getStdDir() { return stdDir.empty() ? nullptr : stdDir.data(); }
    const TiffIFDStdDirStruct* getStdDir() const { return stdDir.empty() ? nullptr : stdDir.data(); }
    std::int16_t getFileNumIFDStdDir() const { return fileNumIFDStdDir; }
    void setCallBack(CallBack cb) { callBack = cb; }
    CallBack getCallBack() const { return callBack; }
    const char* GetFileName() const { return fileName ? fileName->c_str() : nullptr; }
    int SetFileName(const char* path);
    int getFileHandle() const { return fileHandle; }

    /// Sets `count` for the tag of record `dir` (0 when unknown or absent; 1 for scalars; the number
    /// of values of arrays; length + 1 of strings; 16 for ColorTable) and, when `buffer` is given,
    /// copies the value there: 32-bit fields as 32-bit words, 16-bit fields as 16-bit words,
    /// rationals as numerator/denominator word pairs, strip and tile arrays as 32-bit words.
    /// Ask with a null buffer first to size it.
    void getTAG(std::uint16_t tag, void* buffer, std::uint32_t& count, int dir) const;

    /// Sets a scalar tag of record `dir` (see the writer's documentation for the tags).
    void setTAG(std::uint16_t tag, std::uint32_t value, std::uint32_t count, int dir);
    /// Sets an array, rational or string tag from `count` values at `values` (rationals: word
    /// pairs; strings: `count` bytes, length + 1). A count of 0 leaves the tag absent.
    template <typename T>
    void setTAG(std::uint16_t tag, const T* values, std::uint32_t count, int dir)
    {
        setTAGValues(tag, static_cast<const void*>(values), count, dir);
    }

    // ---- classes and directory searches (record index, or -1 when none matches)
    int IsTIFF(int dir) const;
    int IsTIFFClassB(int dir) const;
    int IsTIFFClassG(int dir) const;
    int IsTIFFClassP(int dir) const;
    int IsTIFFClassR(int dir) const;
    int IsTIFFClassZQ(int dir) const;
    int IsTIFFClassZQold(int dir) const;
    int GetFullResolutionIFDDir() const;
    int GetReducedResolutionIFDDir() const;
    int GetSPofMPIFDDir() const;
    int GetTransparencyIFDDir() const;
    int GetZQIFDDir() const;
    int GetZQoldIFDDir() const;

    // ---- dump report
    /// The report's size in bytes, its NUL included.
    std::uint32_t DumpGetSize() const { return static_cast<std::uint32_t>(dumpText.size() + 1); }
    /// Copies the report with its NUL into `buffer` (DumpGetSize bytes); 0 without a buffer.
    std::uint32_t DumpGetData(char* buffer) const;
    const std::string& DumpText() const { return dumpText; }
    void DumpPrintf() const;

    // ---- writing
    void WriteSetFormat(std::uint16_t f) { format = f; }
    /// Writes the records as a new file with zero samples / with the samples of the file last read.
    /// The file at `path` is replaced only when every step succeeded; the status is returned.
    int WriteNew(const char* path, std::uint16_t outFormat);
    int WriteCopy(const char* path, std::uint16_t outFormat);
    void WriteSetupStructs();
    int WriteHeader(int handle, std::uint16_t outFormat);
    int Write1stOffset(int handle, std::uint16_t outFormat);
    int WriteBlankOffset(int handle, std::uint16_t outFormat);
    int WriteFullOffset(int, std::uint16_t) { return 1; }
    int WriteUserData(int, std::uint16_t) { return 1; }
    int WriteBlankIFD(int handle, std::uint16_t outFormat);
    int WriteFullIFD(int handle, std::uint16_t outFormat);
    int WriteGetIFDNum(int dir);
    /// Writes the entries of record `dir` at the handle's position (a handle of -1 only counts) and
    /// returns their number; a non-zero `listing` prints the directory listing to standard output.
    int WriteIFDStdDir(int handle, std::uint16_t outFormat, int dir, int listing);
    /// Writes one entry from `count` host-order values at `values`; -6 (and status -6) for handle -1.
    int WriteIFDEntry(int handle, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                      const void* values, std::uint16_t outFormat);
    int WriteDATA(int handle, std::uint16_t outFormat);
    int WriteDATA(int handle);
    int WriteSeek2Data(int handle, int dir);
    /// Whether record `dir` is written (NewSubfileType or SubfileType present, not an old-style record).
    bool IsWrittenDir(int dir) const;

    // ---- reading steps and record management, open to derived classes
    int ReadSize(int handle);
    int ReadHeader(int handle);
    std::uint32_t ReadIFDOffset(int handle);
    int ReadIFDNum(int handle, std::uint32_t offset, std::uint16_t& count);
    int ReadIFDEntry(int handle, TiffIFDEntryStruct& entry);
    /// Reads one entry into record `dir`: 1 when read (an entry of a type its tag does not take is
    /// passed over), else the error code, which the caller records as the status.
    virtual int ParseIFDStdDir(int handle, const TiffIFDEntryStruct& entry, int dir);
    virtual int ParseIFDCustomDir(int handle, const TiffIFDEntryStruct& entry, int dir);

    std::uint16_t GetWORD(const TiffIFDEntryStruct& entry) const;
    std::uint32_t GetLONG(const TiffIFDEntryStruct& entry) const;
    std::optional<std::vector<std::uint16_t>> GetWORDArray(int handle, const TiffIFDEntryStruct& entry);
    std::optional<std::vector<std::uint32_t>> GetLONGArray(int handle, const TiffIFDEntryStruct& entry);
    Rational GetRATIONAL(int handle, const TiffIFDEntryStruct& entry);
    std::optional<std::vector<Rational>> GetRATIONALArray(int handle, const TiffIFDEntryStruct& entry);
    std::optional<std::string> GetASCII(int handle, const TiffIFDEntryStruct& entry);
    /// `size` bytes read from `offset`, the file position kept; nullopt for size 0, or when the
    /// block would reach past the end of the file or cannot be read.
    std::optional<std::vector<std::byte>> CreateBLOCK(int handle, std::uint32_t offset, std::uint32_t size);

    int AllocStdTiff();
    int ReAllocStdTiff();
    void FreeStdTiff();
    void InitStdDir(int dir);
    void DeInitStdDir(int dir);
    void ResetStdDir(int dir);

protected:
    void setTAGValues(std::uint16_t tag, const void* values, std::uint32_t count, int dir);
    bool validDir(int dir) const { return dir >= 0 && dir < static_cast<int>(stdDir.size()); }

    // Dump report lines (nothing while collecting is off).
    void dumpAppend(const std::string& line);
    void DumpAppendHeader();
    void DumpAppendIFDOffset(std::uint32_t offset);
    void DumpAppendIFDCount(std::uint16_t count);
    /// One entry's line: scalars with their value field, arrays with the values stored (none when
    /// empty), strings when one was stored, rationals with the values stored.
    void DumpAppendIFD(const char* name, const TiffIFDEntryStruct& entry);
    void DumpAppendIFD(const char* name, const TiffIFDEntryStruct& entry,
                       std::span<const std::uint32_t> stored);
    void DumpAppendIFD(const char* name, const TiffIFDEntryStruct& entry, const std::string* stored);
    void DumpAppendIFD(const char* name, const TiffIFDEntryStruct& entry, std::span<const Rational> stored);
    void DumpAppendTIFFClass(int dir);

    CallBack callBack = nullptr;
    std::optional<std::string> fileName;
    int fileHandle = -1;
    int fileAttributes = -1;
    std::uint16_t version = 0;
    std::uint16_t entryTotal = 0;
    std::int16_t fileNumIFDStdDir = 0;
    std::vector<TiffIFDStdDirStruct> stdDir;
    int status = TIFF_OK;
    std::uint32_t fileSize = 0;
    std::uint16_t format = 0;
    int dumpOn = 0;
    std::string dumpText;
    std::uint16_t readFormat = 0; // byte order of the file last read: the order of its samples
    std::uint64_t fetchedBytes = 0; // value bytes copied from the file by the running Read
    int writeError = 0; // first failure of the running write sequence; 0 while none

private:
    struct EntryFields; // reads an entry's value into a field of a record (TiffRead.cpp)
    struct EntryWriter; // writes a record's fields as entries (TiffDirectoryWrite.cpp)
    int writeSequence(const char* path, std::uint16_t outFormat, bool copySamples);
    int writeSamples(int handle, std::uint16_t outFormat, bool copy);
    void printListingHeader() const;
};

/// The report name of a tag ("Private/Unknown" for tags the class does not know).
const char* TiffTagReportName(std::uint16_t tag);
/// The text of a FileTag value ("Lumiscan Log" ... "Unknown").
const char* TiffFileTagText(std::uint32_t fileTag);

/// For benchmarks only: 0 leaves the sync to disk out of the whole-file writers (WriteNew,
/// WriteCopy), so that writing and making it durable are timed apart; 1, the default, keeps it.
/// Process-wide; a program never changes it.
void TIFF_SetWriteSync(int sync);
