// ExportSupport.h -- what the exporters share: the exported bases, the conversions of traces and
// times into file values, and the texts of the record as the trace files hold them.
#pragma once

#include "batchcall/Traces.h"

#include <com/Bstr.h>

#include <bit>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace batchcall {

/// The list indices of the bases an export writes: those of the good region (or of the whole
/// list) whose descriptor is not 2, in list order.
std::vector<int> ExportedBases(const CProcessedTrace& trace, bool goodRegionOnly);

/// The scans of the run a trace's arrays cover, from its trace-processing start (truncated), no
/// further than its trace-processing end nor than its arrays reach. Empty (end <= start) when the
/// end lies before the start.
struct HeldScans {
    long long start;
    long long end;
};
HeldScans ScansHeld(const CCapTrace& trace);

/// A double truncated toward zero to 32 bits as the processor does it: a value with no 32-bit
/// integer (NaN, infinite or out of range) gives the smallest integer, whose low 16 bits are 0.
std::int32_t TruncInt32(double value);
inline std::int16_t TruncInt16(double value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncInt32(value)));
}

/// Element `i` of a trace array; 0 outside it, so no export reads past what a trace holds.
inline double At(const std::vector<double>& values, long long i)
{
    return i >= 0 && static_cast<unsigned long long>(i) < values.size() ? values[static_cast<std::size_t>(i)]
                                                                        : 0.0;
}

/// The record's 32-bit header words, in the order kHeaderWordOffsets gives them.
enum HeaderWord : std::size_t {
    kRunVoltage = 0,
    kRunTime = 1,
    kInjectionVoltage = 2,
    kInjectionTime = 3,
    kTemperature = 4,
    kLaserMode = 5,
    kPmtVoltage1 = 6,
    kPmtVoltage2 = 7,
};
/// A header word read as the single-precision float it holds.
inline float HeaderFloat(const SampleRecord& record, HeaderWord word)
{
    return std::bit_cast<float>(record.headerWords[word]);
}

/// A run time of a sample file (seconds since 1970 as a signed 32-bit value) in local time.
std::tm LocalTime(std::uint32_t fileTime);
/// The C library's ctime text of a file time, ending in a line feed.
std::string CtimeText(std::uint32_t fileTime);

/// A BSTR holding each byte of a record text as the character of that code, as the file formats
/// keep one byte per character; the caller frees it.
BSTR BstrFromBytes(std::string_view bytes);

/// "Corvex # " followed by the machine identifier, or "N/A" when there is none.
std::string MachineText(const SampleRecord& record);
/// The sample name, or the well identifier when the name is empty.
std::string SampleNameText(const SampleRecord& record);

} // namespace batchcall
