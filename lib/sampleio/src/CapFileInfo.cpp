// CapFileInfo.cpp -- the standard header converted to and from its 632 little-endian bytes.
#include <sampleio/CapFileInfo.h>

#include <os/ByteOrder.h>

#include <bit>
#include <cstring>

using namespace capfile;

namespace {

// The standard header is converted through one shared field list: Encode and Decode each wrap a
// byte accessor in an adapter, and visit hands every field with its offset to that adapter. Writer
// is the storing side. It keeps a reference to the caller's array, which must outlive it, and
// takes offsets as given, so they must lie inside the array.
class Writer {
public:
    explicit Writer(std::array<std::uint8_t, kSize>& out) : m_out(out) { }
    void u8(std::size_t off, std::uint8_t v) { m_out[off] = v; }
    void u16(std::size_t off, std::uint16_t v) { os::storeLE16(os::writableBytesOf(m_out), off, v); }
    void u32(std::size_t off, std::uint32_t v) { os::storeLE32(os::writableBytesOf(m_out), off, v); }
    void i32(std::size_t off, std::int32_t v) { u32(off, static_cast<std::uint32_t>(v)); }
    // The float's bit pattern is stored, not a converted number: 1.0f is 0x3F800000 and lands as
    // the bytes 00 00 80 3F.
    void f32(std::size_t off, float v) { u32(off, std::bit_cast<std::uint32_t>(v)); }
    void bytes(std::size_t off, const void* src, std::size_t n) { std::memcpy(m_out.data() + off, src, n); }

private:
    std::array<std::uint8_t, kSize>& m_out;
};

// The fixed span extent makes the type demand a full header, so the accessors need no length check
// for offsets of the layout. The bytes are only viewed and must stay alive while reading.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t, kSize> in) : m_in(in) { }
    std::uint8_t u8(std::size_t off) const { return m_in[off]; }
    std::uint16_t u16(std::size_t off) const { return os::loadLE16(os::bytesOf(m_in), off); }
    std::uint32_t u32(std::size_t off) const { return os::loadLE32(os::bytesOf(m_in), off); }
    std::int32_t i32(std::size_t off) const { return static_cast<std::int32_t>(u32(off)); }
    float f32(std::size_t off) const { return std::bit_cast<float>(u32(off)); }
    void bytes(std::size_t off, void* dst, std::size_t n) const { std::memcpy(dst, m_in.data() + off, n); }

private:
    std::span<const std::uint8_t, kSize> m_in;
};

// The same field list drives both directions, so encoder and decoder cannot drift apart.
template <class Io, class Info>
void visit(Io& io, Info& h)
{
    // Each field goes to its explicit offset, so the order of these calls does not shape the
    // layout. When encoding, Info is deduced const and the fields are only read; when decoding,
    // the same calls assign them.
    io.text(kSampleName, h.sampleName);
    io.text(kOperator, h.operatorName);
    io.f32(kRunVoltage, h.runVoltage);
    io.f32(kRunTime, h.runTime);
    io.f32(kInjectionTime, h.injectionTime);
    io.f32(kInjectionVoltage, h.injectionVoltage);
    io.f32(kTemperature, h.temperature);
    io.i32(kLaserMode, h.laserMode);
    io.f32(kPmtVoltage1, h.pmtVoltage1);
    io.f32(kPmtVoltage2, h.pmtVoltage2);
    io.text(kBeamSplitterA, h.beamSplitterA);
    io.text(kBeamSplitterB, h.beamSplitterB);
    for (std::size_t i = 0; i < 4; ++i)
        io.text(kFilter1 + i * kTextLen30, h.filter[i]);
    io.f32(kFillTime, h.fillTime);
    io.f32(kFlushTime1, h.flushTime1);
    io.f32(kFlushTime2, h.flushTime2);
    io.f32(kLowPressureTime, h.lowPressureTime);
    io.f32(kPrerunVoltage, h.prerunVoltage);
    io.f32(kRelaxationTime, h.relaxationTime);
    io.f32(kPrerunTime, h.prerunTime);
    // The matrix is stored row by row, four bytes a value: row 2, column 1 lies 4 * (4 * 2 + 1) =
    // 36 bytes after the start.
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            io.f32(kSpectralMatrix + 4 * (4 * r + c), h.spectralMatrix[r][c]);
    for (std::size_t i = 0; i < 4; ++i)
        io.text(kBaseOrder + i * kBaseOrderLen, h.baseOrder[i]);
    io.text(kInstrumentId, h.instrumentId);
    io.text(kMagic, h.magic);
    io.u32(kExtHeaderOffset, h.extHeaderOffset);
    io.u32(kExtHeaderLength, h.extHeaderLength);
    io.f32(kPreinjectionTime, h.preinjectionTime);
    io.f32(kPreinjectionVoltage, h.preinjectionVoltage);
    io.f32(kSecondLowPressureTime, h.secondLowPressureTime);
    io.f32(kUserInputTime, h.userInputTime);
    io.f32(kSleepTime, h.sleepTime);
    io.f32(kSleepTemperature, h.sleepTemperature);
    io.text(kBuildNumber, h.buildNumber);
    io.i32(kNumColumns, h.numColumns);
    io.i32(kNumRows, h.numRows);
    io.f32(kIntervalVoltage, h.intervalVoltage);
    io.i16(kIntervalTime, h.intervalTime);
    io.f32(kPmtVoltage3, h.pmtVoltage3);
    io.f32(kPmtVoltage4, h.pmtVoltage4);
    io.u16(kNumCapillaries, h.numCapillaries);
    io.text(kReserved, h.reserved);
    io.text(kRunId, h.runId);
    io.text(kPlateId, h.plateId);
    io.i32(kRaw, h.raw);
    io.i32(kSaturated, h.saturated);
    io.f32(kVersion, h.version);
    io.u32(kRunStartTime, h.runStartTime);
    io.u32(kRunStopTime, h.runStopTime);
    io.i32(kNumLines, h.numLines);
    io.i32(kScanRate, h.scanRate);
    io.u8(kFileType, h.fileType);
    io.u8(kNumCapillariesPre30, h.numCapillariesPre30);
    io.u8(kCapUsage, h.capUsage);
    io.u8(kReserved2, h.reserved2);
    // The checksum is carried like any other field; nothing is computed or compared here.
    io.u32(kChecksum, h.checksum);
}

// The length of a text is the declared size of its array, so the whole slot is copied, including
// what follows a terminator. N serves as a byte count, which requires one-byte elements.
struct EncodeIo {
    Writer w;
    template <std::size_t N, class T>
    void text(std::size_t off, const T (&slot)[N])
    {
        w.bytes(off, slot, N);
    }
    void f32(std::size_t off, float v) { w.f32(off, v); }
    void i32(std::size_t off, std::int32_t v) { w.i32(off, v); }
    void u32(std::size_t off, std::uint32_t v) { w.u32(off, v); }
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, and DecodeIo casts it back to
    // -2.
    void i16(std::size_t off, std::int16_t v) { w.u16(off, static_cast<std::uint16_t>(v)); }
    void u16(std::size_t off, std::uint16_t v) { w.u16(off, v); }
    void u8(std::size_t off, std::uint8_t v) { w.u8(off, v); }
};

// The parameters are non-const references, so visit's calls write straight into the header being
// filled.
struct DecodeIo {
    Reader r;
    template <std::size_t N, class T>
    void text(std::size_t off, T (&slot)[N])
    {
        // No terminator is added: a slot filled to its last byte stays unterminated, so its
        // readers must bound the length.
        r.bytes(off, slot, N);
    }
    void f32(std::size_t off, float& v) { v = r.f32(off); }
    void i32(std::size_t off, std::int32_t& v) { v = r.i32(off); }
    void u32(std::size_t off, std::uint32_t& v) { v = r.u32(off); }
    void i16(std::size_t off, std::int16_t& v) { v = static_cast<std::int16_t>(r.u16(off)); }
    void u16(std::size_t off, std::uint16_t& v) { v = r.u16(off); }
    void u8(std::size_t off, std::uint8_t& v) { v = r.u8(off); }
};

} // namespace

std::array<std::uint8_t, kSize> ZQCapFileInfo::Encode() const
{
    // Zeroed first, so any byte that no field covers is written as 0 and equal headers give equal
    // bytes.
    std::array<std::uint8_t, kSize> out{};
    EncodeIo io{Writer(out)};
    visit(io, *this);
    return out;
}

// Any bytes of the right length decode; magic, version and counts are not judged here, which
// leaves such checks to the caller.
ZQCapFileInfo ZQCapFileInfo::Decode(std::span<const std::uint8_t, kSize> bytes)
{
    ZQCapFileInfo h;
    DecodeIo io{Reader(bytes)};
    visit(io, h);
    return h;
}

bool ZQCapFileInfo::IsSecondGeneration() const
{
    // Both conditions must hold: version 3.1 with '2' as the third character of the instrument id
    // gives true, version 1.5 gives false whatever the id.
    return version >= 3.0f && instrumentId[2] == '2';
}

void SetHeaderText(char* slot, std::size_t slotSize, const char* text)
{
    // Clearing the whole slot removes the tail of a longer earlier text, and a null text leaves
    // the slot empty. Since this happens before the text is read, text must not point into the
    // slot.
    std::memset(slot, 0, slotSize);
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    // Longer text is cut at the slot size. Four characters in a four-byte slot fill it with no
    // terminator, while two leave two zero bytes behind them.
    std::memcpy(slot, text, n < slotSize ? n : slotSize);
}
