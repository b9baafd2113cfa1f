// CapFileInfo.h -- ZQCapFileInfo, the 632-byte standard header that ends every sample data file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

/// Byte offsets and widths of the standard header's fields, in file order.
namespace capfile {
inline constexpr std::size_t kSampleName = 0, kSampleNameLen = 24;
inline constexpr std::size_t kOperator = 24, kOperatorLen = 30;
inline constexpr std::size_t kRunVoltage = 54;
inline constexpr std::size_t kRunTime = 58;
inline constexpr std::size_t kInjectionTime = 62;
inline constexpr std::size_t kInjectionVoltage = 66;
inline constexpr std::size_t kTemperature = 70;
inline constexpr std::size_t kLaserMode = 74;
inline constexpr std::size_t kPmtVoltage1 = 78;
inline constexpr std::size_t kPmtVoltage2 = 82;
inline constexpr std::size_t kBeamSplitterA = 86, kTextLen30 = 30;
inline constexpr std::size_t kBeamSplitterB = 116;
inline constexpr std::size_t kFilter1 = 146; // filters 1 to 4, 30 bytes each
inline constexpr std::size_t kFillTime = 266;
inline constexpr std::size_t kFlushTime1 = 270;
inline constexpr std::size_t kFlushTime2 = 274;
inline constexpr std::size_t kLowPressureTime = 278;
inline constexpr std::size_t kPrerunVoltage = 282;
inline constexpr std::size_t kRelaxationTime = 286;
inline constexpr std::size_t kPrerunTime = 290;
inline constexpr std::size_t kSpectralMatrix = 294; // 4 x 4 floats, row after row
inline constexpr std::size_t kBaseOrder = 358, kBaseOrderLen = 10; // 4 texts
inline constexpr std::size_t kInstrumentId = 398, kInstrumentIdLen = 52;
inline constexpr std::size_t kMagic = 450;
inline constexpr std::size_t kExtHeaderOffset = 454;
inline constexpr std::size_t kExtHeaderLength = 458;
inline constexpr std::size_t kPreinjectionTime = 462;
inline constexpr std::size_t kPreinjectionVoltage = 466;
inline constexpr std::size_t kSecondLowPressureTime = 470;
inline constexpr std::size_t kUserInputTime = 474;
inline constexpr std::size_t kSleepTime = 478;
inline constexpr std::size_t kSleepTemperature = 482;
inline constexpr std::size_t kBuildNumber = 486, kBuildNumberLen = 10;
inline constexpr std::size_t kNumColumns = 496;
inline constexpr std::size_t kNumRows = 500;
inline constexpr std::size_t kIntervalVoltage = 504;
inline constexpr std::size_t kIntervalTime = 508; // 16-bit
inline constexpr std::size_t kPmtVoltage3 = 510;
inline constexpr std::size_t kPmtVoltage4 = 514;
inline constexpr std::size_t kNumCapillaries = 518; // 16-bit
inline constexpr std::size_t kReserved = 520, kReservedLen = 48;
inline constexpr std::size_t kRunId = 568, kRunIdLen = 6;
inline constexpr std::size_t kPlateId = 574, kPlateIdLen = 22;
inline constexpr std::size_t kRaw = 596;
inline constexpr std::size_t kSaturated = 600;
inline constexpr std::size_t kVersion = 604;
inline constexpr std::size_t kRunStartTime = 608;
inline constexpr std::size_t kRunStopTime = 612;
inline constexpr std::size_t kNumLines = 616;
inline constexpr std::size_t kScanRate = 620;
inline constexpr std::size_t kFileType = 624;
inline constexpr std::size_t kNumCapillariesPre30 = 625;
inline constexpr std::size_t kCapUsage = 626;
inline constexpr std::size_t kReserved2 = 627;
inline constexpr std::size_t kChecksum = 628;
inline constexpr std::size_t kSize = 632;

// Each field starts where the one before it ends.
static_assert(kOperator == kSampleName + kSampleNameLen);
static_assert(kRunVoltage == kOperator + kOperatorLen);
static_assert(kBeamSplitterA == kPmtVoltage2 + 4 && kBeamSplitterB == kBeamSplitterA + kTextLen30);
static_assert(kFilter1 == kBeamSplitterB + kTextLen30 && kFillTime == kFilter1 + 4 * kTextLen30);
static_assert(kSpectralMatrix == kPrerunTime + 4 && kBaseOrder == kSpectralMatrix + 16 * 4);
static_assert(kInstrumentId == kBaseOrder + 4 * kBaseOrderLen && kMagic == kInstrumentId + kInstrumentIdLen);
static_assert(kBuildNumber == kSleepTemperature + 4 && kNumColumns == kBuildNumber + kBuildNumberLen);
static_assert(kPmtVoltage3 == kIntervalTime + 2 && kReserved == kNumCapillaries + 2);
static_assert(kRunId == kReserved + kReservedLen && kPlateId == kRunId + kRunIdLen);
static_assert(kRaw == kPlateId + kPlateIdLen && kChecksum == kReserved2 + 1 && kSize == kChecksum + 4);
} // namespace capfile

/// "File Type" values.
enum : std::uint8_t {
    kFileTypeRunScan = 0, ///< the run scan file and the raw scan file
    kFileTypeSample = 1,
    kFileTypeTrailer = 3,
};

/// "Cap Usage": the capillary is in use; any other value means not in use.
inline constexpr std::uint8_t kCapInUse = 2;

/// The no-value markers of scan lines: integer files and (as bits) float files.
inline constexpr std::uint32_t kNoValueInt = 0xFFFFF000u;
inline constexpr std::uint32_t kNoValueFloatBits = 0x4F7FFFF0u;

/// The standard header of a sample data file (and of the run-folder files). The fields are held
/// as values; Encode and Decode convert them to and from the 632 little-endian bytes field by
/// field. Text fields are zero-terminated when shorter than their slot and zero-filled after.
/// A new record has the defaults of a new header: all zero, "Raw" 1, "Cap Usage" 2 and the
/// identity as spectral separation matrix.
struct ZQCapFileInfo {
    char sampleName[24] = {};
    char operatorName[30] = {};
    float runVoltage = 0;
    float runTime = 0;
    float injectionTime = 0;
    float injectionVoltage = 0;
    float temperature = 0;
    std::int32_t laserMode = 0; ///< 0 green, 1 blue, 2 green and blue
    float pmtVoltage1 = 0;
    float pmtVoltage2 = 0;
    char beamSplitterA[30] = {};
    char beamSplitterB[30] = {};
    char filter[4][30] = {};
    float fillTime = 0;
    float flushTime1 = 0; ///< "Flush Time" on second-generation instruments
    float flushTime2 = 0; ///< "Low-Pressure Time 1" on second-generation instruments
    float lowPressureTime = 0; ///< "Low-Pressure Time 2" on second-generation instruments
    float prerunVoltage = 0;
    float relaxationTime = 0;
    float prerunTime = 0;
    float spectralMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    char baseOrder[4][10] = {};
    char instrumentId[52] = {};
    char magic[4] = {};
    std::uint32_t extHeaderOffset = 0; ///< from the end of the file back to the extended header
    std::uint32_t extHeaderLength = 0; ///< the extended header without its padding
    float preinjectionTime = 0;
    float preinjectionVoltage = 0;
    float secondLowPressureTime = 0; ///< the field labelled "Low Pressure Time" at 470
    float userInputTime = 0;
    float sleepTime = 0;
    float sleepTemperature = 0;
    char buildNumber[10] = {};
    std::int32_t numColumns = 0;
    std::int32_t numRows = 0;
    float intervalVoltage = 0;
    std::int16_t intervalTime = 0;
    float pmtVoltage3 = 0;
    float pmtVoltage4 = 0;
    std::uint16_t numCapillaries = 0; ///< "Number of Capillaries" of version 3.0 and later
    std::uint8_t reserved[48] = {};
    char runId[6] = {};
    char plateId[22] = {};
    std::int32_t raw = 1; ///< 1: scan-line values are 32-bit integers; 0: floats
    std::int32_t saturated = 0;
    float version = 0;
    std::uint32_t runStartTime = 0; ///< seconds since 1970-01-01 UTC
    std::uint32_t runStopTime = 0;
    std::int32_t numLines = 0;
    std::int32_t scanRate = 0; ///< 0 "1.75 Hz", 1 "3 Hz"
    std::uint8_t fileType = 0;
    std::uint8_t numCapillariesPre30 = 0; ///< "Number of Capillaries" of headers older than 3.0
    std::uint8_t capUsage = kCapInUse;
    std::uint8_t reserved2 = 0;
    std::uint32_t checksum = 0;

    /// The 632 bytes of the record, little-endian, field by field.
    std::array<std::uint8_t, capfile::kSize> Encode() const;
    /// The record from the first 632 bytes of `bytes`; `bytes` must hold at least 632 bytes.
    static ZQCapFileInfo Decode(std::span<const std::uint8_t, capfile::kSize> bytes);

    /// A second-generation header: version 3.0 or later and '2' as third character of the
    /// instrument ID. It carries PMT voltages 3 and 4 and names the times at 270 to 278 apart.
    bool IsSecondGeneration() const;

    friend bool operator==(const ZQCapFileInfo&, const ZQCapFileInfo&) = default;
};

/// Copies `text` into a text slot: zero-terminated when shorter, cut to the slot, zero-filled.
void SetHeaderText(char* slot, std::size_t slotSize, const char* text);
template <std::size_t N>
void SetHeaderText(char (&slot)[N], const char* text)
{
    SetHeaderText(slot, N, text);
}
