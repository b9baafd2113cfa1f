// AbifDump.cpp -- the text dump of an ABIF file's header and directory.
#include "AbifFormat.h"

#include <os/ByteOrder.h>

#include <algorithm>

namespace ruvex {

namespace {

// Text from a file, with anything unprintable shown as '.', so a hostile file cannot put control
// characters into the dump.
std::string printable(const std::uint8_t* p, std::size_t n)
{
    // One character comes out for each byte, so lengths and columns hold. Bytes from 0x7F up are
    // also replaced, accented letters included.
    std::string s;
    s.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '.');
    return s;
}

std::string dataText(std::span<const std::uint8_t> file, const AbifEntry& e)
{
    std::span<const std::uint8_t> data;
    std::string error;
    // The error text is dropped and a fixed remark takes its place, so one bad entry does not stop
    // the dump of the others.
    if (!entryData(file, e, &data, &error))
        return "(beyond the end of the file)";
    std::string out;
    if (e.elementType == kPString) {
        // The length byte is clipped to the bytes that follow it: a length of 200 in four bytes of
        // data gives three characters. The test for empty data keeps size() - 1 from wrapping.
        std::size_t len = data.empty() ? 0 : std::min<std::size_t>(data[0], data.size() - 1);
        return data.empty() ? out : printable(data.data() + 1, len);
    }
    // A zero-ended string is printed with its zero, which shows as a final '.'.
    if (e.elementType == kChar || e.elementType == kCString)
        return printable(data.data(), data.size());
    if (e.elementType == kShort) {
        // The data size sets how many values appear, not the entry's count. An odd last byte is
        // left out.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(static_cast<std::int16_t>(os::loadBE16(os::bytesOf(data), i)));
        }
        return out;
    }
    // Remaining types show raw bytes in decimal, and only when they sit in the data field; a word
    // of 65535 appears as "255 255". Larger data leave the column empty.
    if (e.inlineData()) {
        for (std::uint8_t b : data) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(b);
        }
    }
    return out;
}

} // namespace

// `d` should be the directory read from this same `file`, since the entries' offsets are followed
// into it.
std::string dumpText(std::span<const std::uint8_t> file, const AbifDirectory& d)
{
    std::string out;
    out += "number of tags: " + std::to_string(d.count) + "\n";
    out += "size of the file: " + std::to_string(file.size()) + "\n";
    out += "offset to first tag: " + std::to_string(d.offset) + "\n";
    out += "size of tag section: " + std::to_string(d.size) + "\n";
    out += "'magic' number: " + printable(file.data(), std::min<std::size_t>(4, file.size())) + "\n";
    out += "\n";
    out += "Tag #\tName\tNumber\tType\tE.Lng\t# El\tRec. L\tCr. Var\tIn/p Data\n";
    std::size_t index = 1;
    // The data offset is printed for inline entries too, where it is the four field bytes read as
    // one number: 0 5 0 0 gives 327680.
    for (const AbifEntry& e : d.entries) {
        out += std::to_string(index++) + "\t" +
               printable(reinterpret_cast<const std::uint8_t*>(e.name.data()), 4) + "\t" +
               std::to_string(e.number) + "\t" + std::to_string(e.elementType) + "\t" +
               std::to_string(e.elementSize) + "\t" + std::to_string(e.count) + "\t" +
               std::to_string(e.dataSize) + "\t" + std::to_string(e.dataOffset()) + "\t" + dataText(file, e) +
               "\n";
    }
    return out;
}

} // namespace ruvex
