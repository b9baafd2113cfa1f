// Pktcodec.cpp -- CPktcodec, the wrapper of one scan packet of the instrument.
#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cstring>

// Reads and edits one scan packet in place at fixed byte offsets, in a buffer that the object
// either owns or borrows. The accessors go through m_buf, whichever kind it is, and count on
// kPacketSize bytes behind it. Counts found in the packet are only claims, so the indexed readers
// check the buffer's end and answer 0 beyond it.
CPktcodec::CPktcodec() : m_own(new std::byte[kPacketSize]()), m_buf(m_own.get()) { }

// m_own stays null, so the destructor frees nothing here.
CPktcodec::CPktcodec(void* packetBuffer) : m_buf(static_cast<std::byte*>(packetBuffer)) { }

CPktcodec::CPktcodec(const CPktcodec& other) : m_own(new std::byte[kPacketSize]), m_buf(m_own.get())
{
    std::memcpy(m_buf, other.m_buf, kPacketSize);
}

CPktcodec& CPktcodec::operator=(const CPktcodec& other)
{
    // Only bytes move, never the pointers, so a borrowed buffer is written through. memmove allows
    // for two wrappers whose buffers overlap.
    if (this != &other)
        std::memmove(m_buf, other.m_buf, kPacketSize);
    return *this;
}

CPktcodec::~CPktcodec() = default;

std::uint16_t CPktcodec::u16(std::size_t off) const
{
    return os::loadLE16(std::span<const std::byte>(m_buf, kPacketSize), off);
}

std::size_t CPktcodec::NumOfRemaining() const
{
    return std::min<std::size_t>(u16(kLengthOffset), kPacketSize - kScanHeaderOffset);
}

std::size_t CPktcodec::NumOfData() const
{
    const std::size_t length = u16(kLengthOffset);
    const std::size_t scanHeader = kDataOffset - kScanHeaderOffset;
    return length > scanHeader ? length - scanHeader : 0;
}

bool CPktcodec::IsDataCountValid() const
{
    // The largest length that passes is 28992: 28992 - 57 = 28935 data bytes, and 89 + 28935 =
    // 29024.
    return kDataOffset + NumOfData() <= kPacketSize;
}

std::uint16_t CPktcodec::DataValue(std::size_t k) const
{
    const std::size_t off = kDataOffset + 2 * k;
    return off + 2 <= kPacketSize ? u16(off) : 0;
}

std::uint16_t CPktcodec::RawIntensity(std::size_t k) const
{
    // Testing k before doubling it keeps a huge index from wrapping back into the buffer.
    return k < MaxRawValues() ? u16(kRawOffset + 2 * k) : 0;
}

void CPktcodec::SetRawIntensity(std::size_t k, std::uint16_t value)
{
    if (k < MaxRawValues())
        PktU16Ref(m_buf + kRawOffset + 2 * k) = value;
}

int CPktcodec::CollectType() const
{
    const int method = byteAt(kMethodOffset);
    if (method == 1)
        return 0;
    if (method == 0)
        return 1;
    return method;
}

void CPktcodec::InvertCapOrder()
{
    const std::size_t caps = NumOfCaps();
    const std::size_t channels = GetNumPcktChannels();
    if (channels == 0 || caps * channels > MaxRawValues())
        return; // a packet that does not hold its own counts is left as it is
    for (std::size_t c = 0; c < channels; ++c) {
        // Swaps from both ends inward within one channel. With 4 capillaries and 2 channels,
        // channel 0 swaps values 0 and 6, then 2 and 4. An odd middle capillary stays put, and hi
        // - 1 is never reached with caps = 0.
        for (std::size_t lo = 0, hi = caps; lo + 1 < hi; ++lo, --hi) {
            const std::size_t a = lo * channels + c;
            const std::size_t b = (hi - 1) * channels + c;
            const std::uint16_t va = RawIntensity(a);
            SetRawIntensity(a, RawIntensity(b));
            SetRawIntensity(b, va);
        }
    }
}

bool Pktcodec_GetOffsets(const ZQCapLoc* locations, int capillary, std::uint16_t* first,
                         std::uint16_t* second)
{
    if (!locations || capillary < 0 || capillary >= 96)
        return false;
    if (first)
        *first = locations->loc[capillary];
    // Either output pointer may be null when the caller needs only one position.
    if (second)
        *second = locations->loc[96 + capillary];
    return true;
}

bool Is_384_Pktcodec_DLL(bool want384)
{
    return !want384;
}
