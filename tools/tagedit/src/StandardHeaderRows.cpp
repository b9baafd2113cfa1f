// StandardHeaderRows.cpp -- names and value texts of the standard header's fields, by version.
#include <tagedit/StandardHeaderRows.h>

#include <tagedit/HeaderValue.h>

#include <sampleio/CapFileInfo.h>

#include <os/ByteOrder.h>
#include <os/Numbers.h>

#include <algorithm>
#include <ctime>

namespace tagedit {

namespace {

// Turns the 632-byte standard header into name and value texts for display, and chosen rows back
// into text for copying. StandardHeaderRows wraps the record in a Reader, which decodes
// little-endian numbers and text at fixed offsets, and appends rows in display order, with the
// stored version deciding some names and which optional rows appear. StandardHeaderCopyText later
// picks rows by their index in that vector, so the order of the appends is also the numbering
// callers rely on. Reader only refers to the record, which must outlive it, while the finished
// rows own their strings.
class Reader {
public:
    explicit Reader(const std::array<std::uint8_t, 632>& record) : m_record(record) { }

    std::string text(std::size_t at, std::size_t width) const
    {
        const auto* first = reinterpret_cast<const char*>(m_record.data() + at);
        // The search ends at the field's width, so a text that fills its field without a NUL stays
        // within it; bytes after the first NUL are dropped.
        return Latin1ToUtf8(std::string_view(first, std::find(first, first + width, '\0')));
    }
    float f(std::size_t at) const { return os::loadLEFloat(bytes(), at); }
    // The 32 bits are reinterpreted as signed, so a stored 0xFFFFFFFF shows as -1.
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(os::loadLE32(bytes(), at)); }
    std::uint32_t u32(std::size_t at) const { return os::loadLE32(bytes(), at); }
    std::uint16_t u16(std::size_t at) const { return os::loadLE16(bytes(), at); }
    std::uint8_t u8(std::size_t at) const { return m_record[at]; }

private:
    std::span<const std::byte> bytes() const { return os::bytesOf(m_record); }
    const std::array<std::uint8_t, 632>& m_record;
};

std::string g(float v)
{
    // Six significant digits without trailing zeros: 15.0f gives "15", and 0.1f gives "0.1"
    // although its widened value is not exactly 0.1.
    return os::format("%g", static_cast<double>(v));
}

std::string d(std::int64_t v)
{
    return os::format("%lld", static_cast<long long>(v));
}

std::string hex8(std::uint32_t v)
{
    return os::format("0x%08X", v);
}

// "%c" of the "C" locale, whatever the process locale, then " UTC".
std::string utc(std::uint32_t seconds)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return " UTC";
    // tm_year counts from 1900 and the day is padded with a space, so 0 seconds gives "Thu Jan  1
    // 00:00:00 1970 UTC".
    return os::format("%s %s %2d %02d:%02d:%02d %d UTC", kDays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

} // namespace

std::vector<HeaderRow> StandardHeaderRows(const std::array<std::uint8_t, 632>& record)
{
    using namespace capfile;
    const Reader r(record);
    std::vector<HeaderRow> rows;
    auto row = [&rows](std::string name, std::string value) {
        rows.push_back({std::move(name), std::move(value)});
    };
    const float version = r.f(kVersion);
    // Both conditions must hold: version 3.0 with '2' as the third character of the instrument ID
    // qualifies, while version 2.5 with the same ID does not. The flag renames three rows below,
    // whose offsets stay the same, and adds two PMT voltages.
    const bool secondGeneration = version >= 3.0f && record[kInstrumentId + 2] == '2';

    row("Sample Name", r.text(kSampleName, kSampleNameLen));
    row("Operator", r.text(kOperator, kOperatorLen));
    row("Run Time", g(r.f(kRunTime)));
    row("Run Voltage", g(r.f(kRunVoltage)));
    row("Injection Time", g(r.f(kInjectionTime)));
    row("Injection Voltage", g(r.f(kInjectionVoltage)));
    row("Temperature", g(r.f(kTemperature)));
    const std::int32_t laser = r.i32(kLaserMode);
    // A value outside 0 to 2 is shown raw instead of being hidden: 3 gives "0x00000003".
    row("Laser Mode", laser == 0   ? "Green"
                      : laser == 1 ? "Blue"
                      : laser == 2 ? "Green And Blue"
                                   : hex8(static_cast<std::uint32_t>(laser)));
    row("PMT Voltage 1", g(r.f(kPmtVoltage1)));
    row("PMT Voltage 2", g(r.f(kPmtVoltage2)));
    row("Beam Splitter A", r.text(kBeamSplitterA, kTextLen30));
    row("Beam Splitter B", r.text(kBeamSplitterB, kTextLen30));
    for (std::size_t i = 0; i < 4; ++i)
        row("Filter " + std::to_string(i + 1), r.text(kFilter1 + i * kTextLen30, kTextLen30));
    row("Fill Time", g(r.f(kFillTime)));
    row(secondGeneration ? "Flush Time" : "Flush Time 1", g(r.f(kFlushTime1)));
    row(secondGeneration ? "Low-Pressure Time 1" : "Flush Time 2", g(r.f(kFlushTime2)));
    row(secondGeneration ? "Low-Pressure Time 2" : "Low-Pressure Time", g(r.f(kLowPressureTime)));
    row("Prerun Time", g(r.f(kPrerunTime)));
    row("Relaxation Time", g(r.f(kRelaxationTime)));
    row("Prerun Voltage", g(r.f(kPrerunVoltage)));
    for (std::size_t i = 0; i < 4; ++i) {
        // Each matrix row is four 4-byte floats, 16 bytes in all: row 2 starts 32 bytes into the
        // matrix and its values lie at +0, +4, +8 and +12.
        const std::size_t at = kSpectralMatrix + 16 * i;
        row("Spectral Separation Matrix[ " + std::to_string(i) + " ]",
            g(r.f(at)) + ", " + g(r.f(at + 4)) + ", " + g(r.f(at + 8)) + ", " + g(r.f(at + 12)));
    }
    for (std::size_t i = 0; i < 4; ++i)
        row("Base Order " + std::to_string(i + 1), r.text(kBaseOrder + i * kBaseOrderLen, kBaseOrderLen));
    row("Instrument ID", r.text(kInstrumentId, kInstrumentIdLen));
    row("Magic Number", d(r.i32(kMagic)));
    row("Extended Header Offset", d(r.i32(kExtHeaderOffset)));
    row("Extended Header Length", d(r.i32(kExtHeaderLength)));
    row("Preinjection Time", g(r.f(kPreinjectionTime)));
    row("Preinjection Voltage", g(r.f(kPreinjectionVoltage)));
    row("User Input Time", g(r.f(kUserInputTime)));
    row("Sleep Time", g(r.f(kSleepTime)));
    row("Sleep Temperature", g(r.f(kSleepTemperature)));
    row("Build Number", r.text(kBuildNumber, kBuildNumberLen));
    // The limit is a float literal on purpose of equality: a stored 2.3f is slightly below the
    // double 2.3 and would miss this branch if compared with that.
    if (version >= 2.3f) {
        row("Number of Columns", d(r.i32(kNumColumns)));
        row("Number of Rows", d(r.i32(kNumRows)));
    }
    if (version >= 2.5f && r.f(kIntervalVoltage) > 0)
        row("Interval Voltage [KV]", g(r.f(kIntervalVoltage)));
    if (version >= 2.5f && r.u16(kIntervalTime) != 0)
        row("Interval Time", d(r.u16(kIntervalTime)));
    if (secondGeneration) {
        row("PMT Voltage 3", g(r.f(kPmtVoltage3)));
        row("PMT Voltage 4", g(r.f(kPmtVoltage4)));
    }
    if (version >= 3.0f)
        row("Number of Capillaries", d(r.u16(kNumCapillaries)));
    row("Run ID", r.text(kRunId, kRunIdLen));
    row("Plate ID", r.text(kPlateId, kPlateIdLen));
    row("Raw", d(r.i32(kRaw)));
    row("Saturated", d(r.i32(kSaturated)));
    row("Version", os::format("%2.2f", static_cast<double>(version)));
    row("Run Start Time", utc(r.u32(kRunStartTime)));
    row("Run Stop Time", utc(r.u32(kRunStopTime)));
    row("Number of Lines", d(r.i32(kNumLines)));
    const std::int32_t rate = r.i32(kScanRate);
    row("Scan Rate", rate == 0 ? "1.75 Hz" : rate == 1 ? "3 Hz" : hex8(static_cast<std::uint32_t>(rate)));
    row("File Type", d(r.u8(kFileType)));
    // Written as a negation so that a NaN version, for which every comparison is false, still gets
    // exactly one "Number of Capillaries" row, read here from the older one-byte field.
    if (!(version >= 3.0f))
        row("Number of Capillaries", d(r.u8(kNumCapillariesPre30)));
    row("Cap Usage", d(r.u8(kCapUsage)));
    row("Checksum", hex8(r.u32(kChecksum)));
    return rows;
}

std::string StandardHeaderCopyText(std::span<const HeaderRow> rows, std::vector<long> selected)
{
    // Sorting the by-value copy puts the lines in table order whatever order the caller gave: {2,
    // 0} yields row 0, then row 2.
    std::sort(selected.begin(), selected.end());
    std::string text;
    for (long i : selected) {
        // The sign is tested before the cast, since -1 would turn into a huge index. Indexes out
        // of range are skipped, and a repeated index repeats its line.
        if (i >= 0 && static_cast<std::size_t>(i) < rows.size())
            text += rows[static_cast<std::size_t>(i)].name + ", " + rows[static_cast<std::size_t>(i)].value +
                    "\r\n";
    }
    return text;
}

} // namespace tagedit
