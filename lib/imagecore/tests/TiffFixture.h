// TiffFixture.h -- builds small TIFF files entry by entry, in either byte order, for the reader's tests.
#pragma once

#include <core/ByteSwap.h>
#include <core/File.h>
#include <os/ByteOrder.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tifftest {

// Collects directory entries in memory and lays them out as the bytes of a TIFF file: the 8-byte
// header, reserved sample space, the directories, then the values too long to stand inline.
// Entries go into the newest directory, already encoded in the chosen byte order. Offsets are
// worked out only when the bytes are asked for, so sample space may be reserved at any time before
// that. Two free functions write such bytes to disk and read a file back.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::byte> data; // the values in file order; at most 4 bytes stand inline
};

/// One directory after another; values that do not fit inline go after all directories.
class Builder {
public:
    explicit Builder(std::uint16_t format = TIFF_INTEL, std::uint16_t version = 42)
        : m_format(format), m_version(version)
    { }

    void newDirectory() { m_dirs.emplace_back(); }
    // The count is stored as given and not compared with the data, which lets a test declare far
    // more values than it supplies. The first entry opens a directory if there is none.
    void add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::byte> data)
    {
        if (m_dirs.empty())
            newDirectory();
        m_dirs.back().push_back(Entry{tag, type, count, std::move(data)});
    }
    void shorts(std::uint16_t tag, std::vector<std::uint16_t> v)
    {
        std::vector<std::byte> d(v.size() * 2);
        for (std::size_t i = 0; i < v.size(); ++i)
            put16(d, 2 * i, v[i]);
        add(tag, 3, static_cast<std::uint32_t>(v.size()), d);
    }
    void longs(std::uint16_t tag, std::vector<std::uint32_t> v)
    {
        std::vector<std::byte> d(v.size() * 4);
        for (std::size_t i = 0; i < v.size(); ++i)
            put32(d, 4 * i, v[i]);
        add(tag, 4, static_cast<std::uint32_t>(v.size()), d);
    }
    // Takes numerator and denominator in turn, so the count is half the number of words: {300, 2}
    // is one value of 8 bytes.
    void rationals(std::uint16_t tag, std::vector<std::uint32_t> words)
    {
        std::vector<std::byte> d(words.size() * 4);
        for (std::size_t i = 0; i < words.size(); ++i)
            put32(d, 4 * i, words[i]);
        add(tag, 5, static_cast<std::uint32_t>(words.size() / 2), d);
    }
    void ascii(std::uint16_t tag, const std::string& s)
    {
        // The extra byte stays zero and ends the string, and the count includes it: "abc" is
        // stored as 4.
        std::vector<std::byte> d(s.size() + 1);
        for (std::size_t i = 0; i < s.size(); ++i)
            d[i] = static_cast<std::byte>(s[i]);
        add(tag, 2, static_cast<std::uint32_t>(d.size()), d);
    }
    /// Bytes appended after the header, before the directories (sample data); returns their offset.
    std::uint32_t data(std::size_t size)
    {
        m_data += static_cast<std::uint32_t>(size);
        // The total was already advanced, so taking the size off gives the start of this block:
        // data(8) returns 8, and a following data(4) returns 16.
        return 8 + m_data - static_cast<std::uint32_t>(size);
    }
    /// Replaces the next-IFD offset of the last directory (0 keeps the normal chain).
    void lastNext(std::uint32_t next) { m_lastNext = next; }

    std::vector<std::byte> bytes() const
    {
        // Header plus reserved samples, all zero. Tests that need real samples overwrite them in
        // the result.
        std::vector<std::byte> out(8 + m_data);
        const std::byte order{static_cast<unsigned char>(m_format == TIFF_INTEL ? 'I' : 'M')};
        out[0] = out[1] = order;
        put16(out, 2, m_version);
        std::uint32_t ifd = static_cast<std::uint32_t>(out.size());
        // Directory sizes must be added up first, since entries refer to values that follow the
        // last directory. Each takes a 2-byte entry count, 12 bytes per entry and a 4-byte next
        // offset: with 8 sample bytes and one directory of 7 entries, values start at 16 + 90 =
        // 106.
        std::uint32_t valuesAt = ifd;
        for (const auto& d : m_dirs)
            valuesAt += static_cast<std::uint32_t>(2 + 12 * d.size() + 4);
        // Without directories the first offset is 0, which means an empty chain.
        put32(out, 4, m_dirs.empty() ? 0 : ifd);
        std::vector<std::byte> values;
        for (std::size_t k = 0; k < m_dirs.size(); ++k) {
            const auto& dir = m_dirs[k];
            std::vector<std::byte> block(2 + 12 * dir.size() + 4);
            put16(block, 0, static_cast<std::uint16_t>(dir.size()));
            for (std::size_t i = 0; i < dir.size(); ++i) {
                const Entry& e = dir[i];
                const std::size_t at = 2 + 12 * i;
                put16(block, at, e.tag);
                put16(block, at + 2, e.type);
                put32(block, at + 4, e.count);
                // Short values fill the field from its first byte in either byte order, and unused
                // bytes stay zero.
                if (e.data.size() <= 4) {
                    for (std::size_t j = 0; j < e.data.size(); ++j)
                        block[at + 8 + j] = e.data[j];
                } else {
                    // Values are packed without padding, so the one after a 5-byte string can
                    // start at an odd offset.
                    put32(block, at + 8, valuesAt + static_cast<std::uint32_t>(values.size()));
                    values.insert(values.end(), e.data.begin(), e.data.end());
                }
            }
            const std::uint32_t next = static_cast<std::uint32_t>(ifd + block.size());
            // Directories lie back to back, so the next one starts where this block ends. The last
            // one gets m_lastNext, which tests set to build loops or offsets past the end.
            put32(block, block.size() - 4, k + 1 < m_dirs.size() ? next : m_lastNext);
            out.insert(out.end(), block.begin(), block.end());
            ifd = next;
        }
        out.insert(out.end(), values.begin(), values.end());
        return out;
    }

    // Public because tests also encode single fields themselves. The vector must already reach
    // past the bytes written.
    void put16(std::vector<std::byte>& b, std::size_t at, std::uint16_t v) const
    {
        m_format == TIFF_INTEL ? os::storeLE16(b, at, v) : os::storeBE16(b, at, v);
    }
    void put32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) const
    {
        m_format == TIFF_INTEL ? os::storeLE32(b, at, v) : os::storeBE32(b, at, v);
    }

private:
    std::uint16_t m_format;
    std::uint16_t m_version;
    std::uint32_t m_data = 0;
    std::uint32_t m_lastNext = 0;
    std::vector<std::vector<Entry>> m_dirs;
};

inline void save(const std::filesystem::path& path, const std::vector<std::byte>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file. One that cannot be opened gives an empty vector.
inline std::vector<std::byte> load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> out(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
        out[i] = static_cast<std::byte>(chars[i]);
    return out;
}

} // namespace tifftest
