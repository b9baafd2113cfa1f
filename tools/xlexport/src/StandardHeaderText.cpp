// StandardHeaderText.cpp -- the 632-byte standard header as "name TAB value" lines.
#include <xlexport/Xlexport.h>

#include <tagedit/HeaderValue.h>

#include <sampleio/CapFileInfo.h>

#include <os/ByteOrder.h>
#include <os/Numbers.h>

#include <algorithm>
#include <ctime>

namespace xlexport {

namespace {

// Reads fields from the record by byte offset and gathers the output text. It keeps a view, not a
// copy, so the record must outlive it, and the offsets passed in must lie inside the 632 bytes.
class Lines {
public:
    explicit Lines(std::span<const std::uint8_t, 632> record) : m_record(record) { }

    void add(std::string_view name, std::string_view value)
    {
        m_text.append(name).append("\t").append(value).append("\r\n");
    }

    // The field ends at its first NUL or at its full width, so a text that fills the field needs
    // no NUL. The stored bytes are Latin-1 and are converted to UTF-8.
    std::string text(std::size_t at, std::size_t width) const
    {
        const auto* first = reinterpret_cast<const char*>(m_record.data() + at);
        return tagedit::Latin1ToUtf8(std::string_view(first, std::find(first, first + width, '\0')));
    }
    float f(std::size_t at) const { return os::loadLEFloat(bytes(), at); }
    std::uint32_t u32(std::size_t at) const { return os::loadLE32(bytes(), at); }
    // Reads the same four bytes as u32, so a set top bit gives a negative number.
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::size_t at) const { return os::loadLE16(bytes(), at); }
    std::uint8_t u8(std::size_t at) const { return m_record[at]; }

    // Moves the text out, so it must be the last call on the object.
    std::string take() { return std::move(m_text); }

private:
    std::span<const std::byte> bytes() const { return std::as_bytes(m_record); }

    std::span<const std::uint8_t, 632> m_record;
    std::string m_text;
};

// A stream's default general format: six significant digits.
std::string g(float v)
{
    // Trailing zeros are dropped: 12.5f gives "12.5" and 610 gives "610".
    return os::format("%g", static_cast<double>(v));
}

std::string hex(std::uint32_t v)
{
    return os::format("0x%x", v);
}

// tm counts months from 0 and years from 1900, hence the two additions: 1700000000 gives month 10
// and year 123, written as "11/14/2023 22:13:20 UTC". A time that cannot be converted gives just
// "UTC".
std::string utc(std::uint32_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return "UTC";
    return os::format("%02d/%02d/%04d %02d:%02d:%02d UTC", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
}

} // namespace

// Writes the lines in a fixed order; the version and a few field values decide which optional
// lines appear.
std::string StandardHeaderText(std::span<const std::uint8_t, 632> record)
{
    using namespace capfile;
    Lines l(record);
    // Compared below with float literals on purpose: a stored 2.3f equals 2.3f, but it is slightly
    // less than the double 2.3 and would fail that test.
    const float version = l.f(kVersion);
    const auto u = [](std::uint64_t v) { return std::to_string(v); };
    const auto d = [](std::int64_t v) { return std::to_string(v); };

    l.add("Sample Name", l.text(kSampleName, kSampleNameLen));
    l.add("Operator", l.text(kOperator, kOperatorLen));
    l.add("Run Time", g(l.f(kRunTime)));
    l.add("Run Voltage", g(l.f(kRunVoltage)));
    l.add("Injection Time", g(l.f(kInjectionTime)));
    l.add("Injection Voltage", g(l.f(kInjectionVoltage)));
    l.add("Temperature", g(l.f(kTemperature)));
    // A mode without a name is written in hex, so 7 gives "0x7" and the number is not lost.
    const std::uint32_t laser = l.u32(kLaserMode);
    l.add("Laser Mode", laser == 0   ? "Green"
                        : laser == 1 ? "Blue"
                        : laser == 2 ? "Green And Blue"
                                     : hex(laser));
    l.add("PMT Voltage 1", g(l.f(kPmtVoltage1)));
    l.add("PMT Voltage 2", g(l.f(kPmtVoltage2)));
    // The third character of the instrument ID decides together with the version: "3A2-0001" has
    // '2' there, so version 3.1 gets both lines.
    if (version >= 3.0f && record[kInstrumentId + 2] == '2') {
        l.add("PMT Voltage 3", g(l.f(kPmtVoltage3)));
        l.add("PMT Voltage 4", g(l.f(kPmtVoltage4)));
    }
    l.add("Beam Splitter A", l.text(kBeamSplitterA, kTextLen30));
    l.add("Beam Splitter B", l.text(kBeamSplitterB, kTextLen30));
    // The four filter texts lie one after another, each kTextLen30 bytes wide, so filter 3 starts
    // 2 * kTextLen30 after the first.
    for (std::size_t i = 0; i < 4; ++i)
        l.add("Filter " + std::to_string(i + 1), l.text(kFilter1 + i * kTextLen30, kTextLen30));
    l.add("Fill Time", g(l.f(kFillTime)));
    l.add("Flush Time 1", g(l.f(kFlushTime1)));
    l.add("Flush Time 2", g(l.f(kFlushTime2)));
    l.add("Low-Pressure Time", g(l.f(kLowPressureTime)));
    l.add("Prerun Time", g(l.f(kPrerunTime)));
    l.add("Relaxation Time", g(l.f(kRelaxationTime)));
    l.add("Prerun Voltage", g(l.f(kPrerunVoltage)));
    for (std::size_t row = 0; row < 4; ++row) {
        // Each row is four floats of 4 bytes, 16 in all: row 1 starts 16 bytes into the matrix and
        // its last float is at 28.
        const std::size_t at = kSpectralMatrix + 16 * row;
        l.add("Spectral Separation Matrix[ " + std::to_string(row) + " ]",
              g(l.f(at)) + ", " + g(l.f(at + 4)) + ", " + g(l.f(at + 8)) + ", " + g(l.f(at + 12)));
    }
    for (std::size_t i = 0; i < 4; ++i)
        l.add("Base Order " + std::to_string(i + 1), l.text(kBaseOrder + i * kBaseOrderLen, kBaseOrderLen));
    l.add("Instrument ID", l.text(kInstrumentId, kInstrumentIdLen));
    l.add("Magic Number", u(l.u32(kMagic)));
    l.add("Extended Header Offset", u(l.u32(kExtHeaderOffset)));
    l.add("Extended Header Length", u(l.u32(kExtHeaderLength)));
    l.add("Preinjection Time", g(l.f(kPreinjectionTime)));
    l.add("Preinjection Voltage", g(l.f(kPreinjectionVoltage)));
    // A different field from "Low-Pressure Time" above; the two names differ only in the hyphen.
    l.add("Low Pressure Time", g(l.f(kSecondLowPressureTime)));
    l.add("User Input Time", g(l.f(kUserInputTime)));
    l.add("Sleep Time", g(l.f(kSleepTime)));
    l.add("Sleep Temperature", g(l.f(kSleepTemperature)));
    l.add("Build Number", l.text(kBuildNumber, kBuildNumberLen));
    if (version >= 2.3f) {
        l.add("Number of Columns", d(l.i32(kNumColumns)));
        l.add("Number of Rows", d(l.i32(kNumRows)));
    }
    if (version >= 2.5f && l.f(kIntervalVoltage) > 0)
        l.add("Interval Voltage [KV]", g(l.f(kIntervalVoltage)));
    if (version >= 2.5f && l.u16(kIntervalTime) != 0)
        l.add("Interval Time", u(l.u16(kIntervalTime)));
    // From version 3.0 the count is a 16-bit field written here; for other versions it is a single
    // byte written after the file type. The two conditions are exact opposites, so one such line
    // appears in each output.
    if (version >= 3.0f)
        l.add("Number of Capillaries", u(l.u16(kNumCapillaries)));
    l.add("Run ID", l.text(kRunId, kRunIdLen));
    l.add("Plate ID", l.text(kPlateId, kPlateIdLen));
    l.add("Raw", d(l.i32(kRaw)));
    l.add("Saturated", d(l.i32(kSaturated)));
    l.add("Version", os::format("%2.2f", static_cast<double>(version)));
    l.add("Run Start Time", utc(l.u32(kRunStartTime)));
    l.add("Run Stop Time", utc(l.u32(kRunStopTime)));
    l.add("Number of Lines", u(l.u32(kNumLines)));
    const std::uint32_t rate = l.u32(kScanRate);
    l.add("Scan Rate", rate == 0 ? "1.75 Hz" : rate == 1 ? "3 Hz" : hex(rate));
    l.add("File Type", u(l.u8(kFileType)));
    // Negated rather than written as "less than", so a version that is not a number still gets its
    // line.
    if (!(version >= 3.0f))
        l.add("Number of Capillaries", u(l.u8(kNumCapillariesPre30)));
    l.add("Cap Usage", u(l.u8(kCapUsage)));
    l.add("Checksum", hex(l.u32(kChecksum)));
    return l.take();
}

} // namespace xlexport
