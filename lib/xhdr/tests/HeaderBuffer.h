// HeaderBuffer.h -- a caller-owned header buffer for the codec tests: init, puts, the bytes written.
#pragma once

#include <xhdr/xhdr.h>

#include <cstdint>
#include <string>
#include <vector>

// Holds one header in memory and hands the codec the three positions it works with: the start, the
// end of the capacity and the end marker. The constructor writes an empty header, and the put
// helpers pass `end` to the codec, which moves it when a write changes the header's size. Reads go
// up to bound(), one past the marker, while writes may use the space up to capacityEnd(). The free
// functions build expected bytes by hand, without the codec.
struct HeaderBuffer {
    std::vector<std::uint8_t> buf;
    std::uint8_t* end = nullptr;

    // The 0xEE fill makes bytes the codec has not written stand out from zeros.
    explicit HeaderBuffer(std::size_t capacity = 4096) : buf(capacity, 0xEE)
    {
        if (xhdr_init(buf.data(), buf.data() + buf.size()))
            end = buf.data();
    }
    std::uint8_t* start() { return buf.data(); }
    const std::uint8_t* capacityEnd() const { return buf.data() + buf.size(); }
    // Valid only after a successful init, as `end` is null otherwise.
    const std::uint8_t* bound() const { return end + 1; }
    /// The header's bytes through the end marker.
    std::vector<std::uint8_t> bytes() const
    {
        return std::vector<std::uint8_t>(buf.data(), static_cast<const std::uint8_t*>(end) + 1);
    }

    xhdr_put_result putString(const char* path, const char* text)
    {
        return xhdr_put_string(path, text, start(), capacityEnd(), end);
    }
    xhdr_put_result putShorts(const char* path, std::vector<std::int16_t> v)
    {
        return xhdr_put_shorts(path, v.data(), static_cast<std::uint32_t>(v.size()), start(), capacityEnd(),
                               end);
    }
    xhdr_put_result putFloats(const char* path, std::vector<float> v)
    {
        return xhdr_put_floats(path, v.data(), static_cast<std::uint32_t>(v.size()), start(), capacityEnd(),
                               end);
    }
    xhdr_put_result putLongs(const char* path, std::vector<std::int32_t> v)
    {
        return xhdr_put_longs(path, v.data(), static_cast<std::uint32_t>(v.size()), start(), capacityEnd(),
                              end);
    }
};

/// The bytes of a key element written by hand: tag 0x05 (ASCII, one length byte), length, text, 0.
inline std::vector<std::uint8_t> keyBytes(const std::string& name)
{
    // The single length byte limits names to 254 characters; "k" gives 05 02 6B 00.
    std::vector<std::uint8_t> out{0x05, static_cast<std::uint8_t>(name.size() + 1)};
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    return out;
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
