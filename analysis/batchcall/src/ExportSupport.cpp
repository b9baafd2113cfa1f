// ExportSupport.cpp -- helpers shared by the FASTA, SCF, ABIF and text exports.
#include "ExportSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace batchcall {

// Turns traces, times and record texts into the values the exporters write. ExportedBases and
// ScansHeld settle which bases and scans count, and the other functions convert single values.
// They share no state and only read the trace or record they are given, so they can be called in
// any order.
std::vector<int> ExportedBases(const CProcessedTrace& trace, bool goodRegionOnly)
{
    const CalledBaseList& list = trace.calledBases;
    int first = 0;
    int last = list.count() - 1;
    if (goodRegionOnly) {
        first = list.goodFirst;
        last = list.goodFirst + list.goodLength - 1;
    }
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        if (list.GetDescriptor(i) != 2)
            out.push_back(i);
    return out;
}

HeldScans ScansHeld(const CCapTrace& trace)
{
    // Read as unsigned 32-bit numbers, both ends are whole numbers below 2^32.
    const auto start = static_cast<long long>(trace.processingStart);
    const auto end = static_cast<long long>(trace.processingEnd);
    // With a start of 1000, an end of 9000 and 5000 scans held, the range is 1000 to 6000.
    return {start, std::min(end, start + static_cast<long long>(trace.scanCount))};
}

std::int32_t TruncInt32(double value)
{
    // The negated test also catches NaN, which fails every comparison. The open lower bound lets
    // -2147483648.5 through, since it truncates to a valid integer.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::tm LocalTime(std::uint32_t fileTime)
{
    // The sign matters: 0xFFFFFFFF becomes -1, one second before 1970.
    const std::time_t t = static_cast<std::int32_t>(fileTime);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string CtimeText(std::uint32_t fileTime)
{
    const std::tm local = LocalTime(fileTime);
    char text[64];
    // asctime's layout, which ctime gives: "Sat Feb  3 14:05:09 2001\n".
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Fixed English names keep the text independent of the locale.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  1900 + local.tm_year);
    return text;
}

BSTR BstrFromBytes(std::string_view bytes)
{
    BSTR out = SysAllocStringLen(nullptr, static_cast<std::uint32_t>(bytes.size()));
    // The result is null when allocation fails. Going through unsigned char keeps byte 0xE9 as
    // character 0x00E9; a signed char would extend it to 0xFFE9.
    if (out)
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[i] = static_cast<OLECHAR>(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string MachineText(const SampleRecord& record)
{
    return "Corvex # " + (record.machineId.empty() ? std::string("N/A") : record.machineId);
}

std::string SampleNameText(const SampleRecord& record)
{
    return record.sampleName.empty() ? record.wellId : record.sampleName;
}

} // namespace batchcall
