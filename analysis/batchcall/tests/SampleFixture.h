// SampleFixture.h -- sample data files for the tests, composed by the sample file library so the
// batch base caller's own reader and writer are checked against an independent writer.
#pragma once

#include <sampleio/SampleFileFormat.h>
#include <xhdr/xhdr.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

/// An extended header built item by item.
struct ExtHeader {
    std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(1 << 16);
    std::uint8_t* end = nullptr;
    ExtHeader()
    {
        xhdr_init(buf.data(), buf.data() + buf.size());
        end = buf.data();
    }
    ExtHeader& text(const char* key, const char* value)
    {
        (void)xhdr_put_string(key, value, buf.data(), buf.data() + buf.size(), end);
        return *this;
    }
    ExtHeader& longs(const char* key, std::vector<std::int32_t> v)
    {
        (void)xhdr_put_longs(key, v.data(), static_cast<std::uint32_t>(v.size()), buf.data(),
                             buf.data() + buf.size(), end);
        return *this;
    }
    ExtHeader& shorts(const char* key, std::vector<std::int16_t> v)
    {
        (void)xhdr_put_shorts(key, v.data(), static_cast<std::uint32_t>(v.size()), buf.data(),
                              buf.data() + buf.size(), end);
        return *this;
    }
    ExtHeader& floats(const char* key, std::vector<float> v)
    {
        (void)xhdr_put_floats(key, v.data(), static_cast<std::uint32_t>(v.size()), buf.data(),
                              buf.data() + buf.size(), end);
        return *this;
    }
    /// The bytes through the end marker.
    std::vector<std::uint8_t> bytes() const
    {
        return std::vector<std::uint8_t>(buf.data(), static_cast<const std::uint8_t*>(end) + 1);
    }
};

/// A raw header of version 3.1 with base order A, C, G, T and scan-rate code 1.
inline ZQCapFileInfo rawHeader()
{
    ZQCapFileInfo h;
    h.version = 3.1f;
    h.raw = 1;
    h.scanRate = 1;
    h.fileType = kFileTypeSample;
    SetHeaderText(h.baseOrder[0], "A");
    SetHeaderText(h.baseOrder[1], "C");
    SetHeaderText(h.baseOrder[2], "G");
    SetHeaderText(h.baseOrder[3], "T");
    return h;
}

/// `n` raw scan lines: current 100 + i, channel c (1..4) value 1000 * c + i.
inline std::vector<std::uint8_t> rawScans(int n)
{
    std::vector<std::uint8_t> out(20 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int w = 0; w < 5; ++w) {
            const std::uint32_t v = w == 0 ? 100u + i : 1000u * w + i;
            for (int b = 0; b < 4; ++b)
                out[20 * i + 4 * w + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    return out;
}

/// Writes a sample file; `edit` may change the composed bytes before they are written.
inline void writeSample(const std::filesystem::path& path, const ZQCapFileInfo& header, int lines,
                        const std::vector<std::uint8_t>& ext,
                        const std::function<void(std::vector<std::uint8_t>&)>& edit = {})
{
    std::vector<std::uint8_t> bytes = BuildSampleFile(header, rawScans(lines), ext);
    if (edit)
        edit(bytes);
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return out;
}

} // namespace fixture
