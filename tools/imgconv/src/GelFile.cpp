// GelFile.cpp -- the gel header laid out entry by entry with its data areas, and the rows streamed
// behind it through a buffer into a file that is renamed into place when complete.
#include <imgconv/GelFile.h>

#include <os/ByteOrder.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Builds the header of a little-endian TIFF file in memory and streams 16-bit rows behind it. Each
// directory entry is first made as an Entry with its value bytes; writeDirectory then places these
// in the entry or in a data area behind the directory, and BuildGelHeader patches in the offsets
// known only afterwards. CGelFile writes that header in Create, gathers rows in m_buffer through
// WriteValues and commits in CloseFile, in that order. m_written against m_pixelBytes decides
// whether a row still fits and whether the image is complete.
enum : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// `count` is the number of values, not of bytes: a rational has count 1 and 8 bytes, and a text
// counts its closing zero.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> bytes; ///< the values, little-endian
};

// Shifting gives little-endian bytes whatever the byte order of the machine.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Entry shortEntry(std::uint16_t tag, std::uint16_t v)
{
    Entry e{tag, kShort, 1, {}};
    put16(e.bytes, v);
    return e;
}

Entry longEntry(std::uint16_t tag, std::uint32_t v)
{
    Entry e{tag, kLong, 1, {}};
    put32(e.bytes, v);
    return e;
}

// A size goes into a SHORT entry while a signed 16-bit field holds it, else into a LONG one.
Entry sizeEntry(std::uint16_t tag, std::uint32_t v)
{
    // 32767 still becomes a SHORT of 2 bytes, 32768 a LONG of 4.
    return v < 32768 ? shortEntry(tag, static_cast<std::uint16_t>(v)) : longEntry(tag, v);
}

// Numerator first, then denominator: {0, 100} is 0/100.
Entry rationalEntry(std::uint16_t tag, const std::uint32_t (&v)[2])
{
    Entry e{tag, kRational, 1, {}};
    put32(e.bytes, v[0]);
    put32(e.bytes, v[1]);
    return e;
}

Entry textEntry(std::uint16_t tag, const std::string& text)
{
    // The closing zero belongs to the count, so "Counts" has count 7; writeDirectory adds a
    // padding byte behind it that is not counted.
    Entry e{tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), {}};
    e.bytes.assign(text.begin(), text.end());
    e.bytes.push_back(0);
    return e;
}

Entry shortsEntry(std::uint16_t tag, const std::vector<std::uint16_t>& values)
{
    Entry e{tag, kShort, static_cast<std::uint32_t>(values.size()), {}};
    for (std::uint16_t v : values)
        put16(e.bytes, v);
    return e;
}

// Overwrites four bytes that must already exist; put32 is the one that appends.
void store32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends one directory at the end of `out`: the count, the entries, the next-directory word
// (left 0, the caller's to fill) and the data area. Returns the position of each entry's value field.
std::vector<std::size_t> writeDirectory(std::vector<std::uint8_t>& out, const std::vector<Entry>& entries,
                                        std::size_t& nextWord)
{
    const std::size_t start = out.size();
    put16(out, static_cast<std::uint16_t>(entries.size()));
    // The data area starts behind the count, 12 bytes per entry and the next-directory word. For
    // the 21 base entries at offset 8 that is 8 + 2 + 252 + 4 = 266.
    std::size_t data = start + 2 + 12 * entries.size() + 4;
    // Makes room for the whole directory first, so that values can be appended behind it while the
    // entries are filled in. The zeros also pad inline values shorter than 4 bytes.
    out.resize(data, 0);
    std::vector<std::size_t> valueFields;
    std::size_t at = start + 2;
    for (const Entry& e : entries) {
        out[at] = static_cast<std::uint8_t>(e.tag);
        out[at + 1] = static_cast<std::uint8_t>(e.tag >> 8);
        out[at + 2] = static_cast<std::uint8_t>(e.type);
        out[at + 3] = 0;
        store32(out, at + 4, e.count);
        valueFields.push_back(at + 8);
        // Values of up to 4 bytes sit in the entry itself, from its first byte on; longer ones go
        // to the data area and the entry holds their offset.
        if (e.bytes.size() <= 4 && e.type != kRational) {
            for (std::size_t i = 0; i < e.bytes.size(); ++i)
                out[at + 8 + i] = e.bytes[i];
        } else {
            // Positions in `out` serve as file offsets, because `out` starts with the file's first
            // byte.
            store32(out, at + 8, static_cast<std::uint32_t>(data));
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            // Every data item starts at an even offset.
            if (e.bytes.size() % 2)
                out.push_back(0);
            data = out.size();
        }
        at += 12;
    }
    nextWord = start + 2 + 12 * entries.size();
    return valueFields;
}

} // namespace

GelImageDescription GelImageDescription::ForImage(const std::string& path, std::uint32_t width,
                                                  std::uint32_t height)
{
    GelImageDescription d;
    d.width = width;
    d.height = height;
    // This 32-bit product can wrap for large sizes; CGelFile::Create works it out again in 64 bits
    // and refuses such an image before writing anything.
    d.stripByteCount = width * height * 2;
    d.documentName = path;
    d.colorTable.assign(16, 0);
    d.colorTable[14] = d.colorTable[15] = 65535;
    return d;
}

std::vector<std::uint8_t> BuildGelHeader(const GelImageDescription& d)
{
    std::vector<std::uint8_t> out{'I', 'I'};
    put16(out, 42);
    put32(out, 8);
    // TIFF wants the entries in ascending tag order. Tags 278 and 279 make the whole image a
    // single strip.
    const std::vector<Entry> base = {
        longEntry(254, 0),
        sizeEntry(256, d.width),
        sizeEntry(257, d.height),
        shortEntry(258, d.bitsPerSample),
        shortEntry(259, 1),
        shortEntry(262, d.photometric),
        textEntry(269, d.documentName),
        textEntry(271, d.make),
        longEntry(273, d.stripOffset),
        shortEntry(274, d.orientation),
        shortEntry(277, d.samplesPerPixel),
        longEntry(278, d.height),
        longEntry(279, d.stripByteCount),
        shortEntry(280, d.minSampleValue),
        shortEntry(281, d.maxSampleValue),
        rationalEntry(282, d.xResolution),
        rationalEntry(283, d.yResolution),
        shortEntry(284, d.planarConfiguration),
        rationalEntry(286, d.xPosition),
        rationalEntry(287, d.yPosition),
        shortEntry(296, d.resolutionUnit),
    };
    std::size_t nextWord = 0;
    const std::vector<std::size_t> baseValues = writeDirectory(out, base, nextWord);
    // The second directory begins where `out` ends now, so this must be stored before that
    // directory is appended.
    store32(out, nextWord, static_cast<std::uint32_t>(out.size()));

    const std::vector<Entry> gel = {
        longEntry(33445, d.fileTag),
        rationalEntry(33446, d.scalePixel),
        shortsEntry(33447, d.colorTable),
        textEntry(33452, d.fileUnits),
    };
    writeDirectory(out, gel, nextWord); // its next-directory word stays 0
    // Index 8 is the place of tag 273 in `base`; an entry added or removed before it moves the
    // index. The header ends here, so its size is the offset of the first pixel.
    store32(out, baseValues[8], static_cast<std::uint32_t>(out.size())); // StripOffsets: the pixels follow
    return out;
}

namespace {

// A threshold, not a limit: a row of 40000 values brings 80000 bytes and is written out at once.
constexpr std::size_t kFlushBytes = 1 << 16;

void setError(CFileException* error, int cause, const std::string& path)
{
    if (error) {
        error->m_cause = cause;
        error->m_strFileName = path;
    }
}

// The cause an AtomicFile failure stands for, from the errno text it carries.
int causeOf(const os::AtomicFile& file)
{
    // The text only tells whether there is an errno to use; the cause comes from errno itself, so
    // call this before anything that may change it and before the file is reset.
    return file.error().empty() ? CFileException::genericException : CFileException::causeFromErrno(errno);
}

} // namespace

CGelFile::~CGelFile() = default;

int CGelFile::Create(const std::string& path, std::uint32_t width, std::uint32_t height,
                     CFileException* error)
{
    // Lets one object be used again: a file still being written is dropped first.
    Abandon();
    m_path = path;
    const std::vector<std::uint8_t> header =
        BuildGelHeader(GelImageDescription::ForImage(path, width, height));
    // Widened before multiplying, since 65535 x 65535 x 2 = 8589672450 does not fit in 32 bits. A
    // height of 0 is accepted and gives a file of the header alone.
    m_pixelBytes = std::uint64_t{width} * height * 2;
    // The one strip's offset and byte count are 32-bit fields.
    if (width > 65535 || height > 65535 ||
        header.size() + m_pixelBytes > std::numeric_limits<std::uint32_t>::max()) {
        setError(error, CFileException::genericException, path);
        return 0;
    }
    m_file = std::make_unique<os::AtomicFile>(path);
    if (!m_file->ok() || !m_file->write(std::as_bytes(std::span(header)))) {
        setError(error, causeOf(*m_file), path);
        m_file.reset();
        return 0;
    }
    m_written = 0;
    m_buffer.clear();
    m_buffer.reserve(kFlushBytes + 4096);
    return 1;
}

int CGelFile::WriteValues(std::size_t count, const std::uint16_t* values, CFileException* error)
{
    // Checks the total only, so a row may come in several pieces. A refused call adds nothing to
    // the buffer.
    if (!m_file || m_written + 2 * std::uint64_t{count} > m_pixelBytes) {
        setError(error, CFileException::genericException, m_path);
        return 0;
    }
    const std::size_t at = m_buffer.size();
    m_buffer.resize(at + 2 * count);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(m_buffer.data() + at, values, 2 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            os::storeLE16(std::span(m_buffer), at + 2 * i, values[i]);
    }
    // Counts bytes still in the buffer too, so the check above holds between flushes.
    m_written += 2 * std::uint64_t{count};
    if (m_buffer.size() >= kFlushBytes) {
        const bool ok = m_file->write(std::span<const std::byte>(m_buffer));
        m_buffer.clear();
        if (!ok) {
            setError(error, causeOf(*m_file), m_path);
            return 0;
        }
    }
    return 1;
}

int CGelFile::CloseFile(CFileException* error)
{
    // With no file open there is nothing to finish, and that counts as success.
    if (!m_file)
        return 1;
    std::string reason;
    const bool complete = m_written == m_pixelBytes;
    // The order matters: an incomplete image is neither flushed nor committed, and the commit that
    // gives the file its name comes after the last buffered bytes.
    const bool ok =
        complete && m_file->write(std::span<const std::byte>(m_buffer)) && m_file->commit(&reason);
    if (!ok)
        setError(error, complete ? causeOf(*m_file) : CFileException::endOfFile, m_path);
    // Only now, because causeOf above still needs the file.
    m_file.reset();
    m_buffer.clear();
    return ok ? 1 : 0;
}

// May be called with nothing open. The byte counts stay as they were, which does no harm because
// WriteValues tests m_file first and Create sets them anew.
void CGelFile::Abandon()
{
    if (m_file)
        m_file->discard();
    m_file.reset();
    m_buffer.clear();
}
