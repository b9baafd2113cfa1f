// SampleFileFormat.cpp -- checking, reading and composing sample data files.
#include <sampleio/SampleFileFormat.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <xhdr/xhdr.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

using namespace capfile;
using namespace sampleio;

// The position in the file carries over from call to call, so folding a file in pieces gives the
// same value as folding it at once. Spans of 3 and 5 bytes: the second span's first byte completes
// the open word, and its other four are taken as one word.
void CSampleChecksum::Fold(std::span<const std::uint8_t> bytes)
{
    // The XOR of the file's little-endian words; a span may begin or end inside a word.
    const std::span<const std::byte> b = os::bytesOf(bytes);
    std::size_t i = 0;
    auto foldByte = [&] {
        // The other three bytes of the word are zero, and XOR with zero changes nothing, so a lone
        // byte reaches only its own place. The byte at position 6 goes to index 2.
        std::array<std::byte, 4> word{};
        word[m_position % 4] = b[i++];
        m_value ^= os::loadLE32(word);
        ++m_position;
    };
    while (i < b.size() && m_position % 4 != 0)
        foldByte();
    // Either the position is now on a word boundary or the span is used up, in which case neither
    // this loop nor the next one runs.
    for (; i + 4 <= b.size(); i += 4, m_position += 4)
        m_value ^= os::loadLE32(b, i);
    while (i < b.size())
        foldByte();
}

// The last four bytes are the stored value and stay out of the sum. A size that is no multiple of
// 4 is refused first, since the stored word would then straddle two folded words.
bool VerifySampleChecksum(std::span<const std::uint8_t> file)
{
    if (file.size() < 4 || file.size() % 4 != 0)
        return false;
    CSampleChecksum sum;
    sum.Fold(file.first(file.size() - 4));
    return sum.Value() == os::loadLE32(os::bytesOf(file), file.size() - 4);
}

std::uint32_t ExtHeaderLengthFromMapping(std::span<const std::uint8_t> mapping)
{
    std::size_t n = mapping.size();
    std::size_t from = n >= 4 ? n - 4 : 0;
    // Here i is one past the byte looked at, so it is also the length to return. With 12 bytes
    // whose last value of 252 or more is at index 9, the result is 10. At most the last four bytes
    // are searched.
    for (std::size_t i = n; i > from; --i)
        if (mapping[i - 1] >= 252)
            return static_cast<std::uint32_t>(i);
    return 0;
}

bool SampleFileTrailingBytes(const ZQCapFileInfo& header, std::uint64_t fileSize, std::uint64_t& trailing)
{
    // Set before any check, so a caller that goes on after a false result still has the standard
    // header's size to work with.
    trailing = kSize;
    if (!(header.version >= kExtHeaderVersion))
        return true;
    // Even a file without an extended header says so by an offset of 632 and a length of 0. In 64
    // bits: a 32-bit difference wraps, and a length of nearly 4 GiB would pass for one to three
    // bytes of padding.
    const std::uint32_t offset = header.extHeaderOffset;
    const std::uint32_t length = header.extHeaderLength;
    // The order matters: the second test ensures that the 32-bit subtraction in the third cannot
    // wrap. A length of 10 with an offset of 644 leaves 2 bytes of padding and passes; an offset
    // of 646 leaves 4 and fails.
    if (offset > fileSize || std::uint64_t{length} + kSize > offset || offset - length - kSize >= 4)
        return false;
    trailing = offset;
    return true;
}

namespace {

// The run scan file and the trailer hold no extended header, and their checksum field stays 0:
// only the sample file's checks that fit them apply. A run scan record is 12 + 20 x C bytes.
bool parseRunFolderFile(std::uint64_t size, const ZQCapFileInfo& header, const SampleFileReadOptions& options,
                        SampleFileContents& contents, CErrorCode& error, const std::string& fileName)
{
    // Cannot wrap, because ParseSampleFile has already refused files shorter than the standard
    // header.
    const std::uint64_t body = size - kSize;
    if (options.kind == SampleFileKind::runScan && options.checkLineCount) {
        const std::uint64_t scanLength = 12 + kScanLineSize * std::uint64_t{header.numCapillaries};
        const std::uint64_t held = body / scanLength;
        // The quotient alone would miss a partial record: with 96 capillaries a record is 1932
        // bytes, and a body of 9667 bytes holds 5 records but leaves 7 bytes over.
        if (header.numLines < 0 || body % scanLength != 0 ||
            held != static_cast<std::uint64_t>(header.numLines)) {
            char extra[96];
            std::snprintf(extra, sizeof extra, "Mismatched numbers on Open(): %lld, %d, %lld",
                          static_cast<long long>(size), header.numLines, static_cast<long long>(held));
            error.SetError(kErrFileCorrupted, fileName.c_str(), extra);
            return false;
        }
    }
    contents.header = header;
    contents.extendedHeader.clear();
    contents.scanLineBytes = body;
    return true;
}

} // namespace

// The checks run in a fixed order, and the first to fail decides the error code. RecoverRun
// depends on the separate options: it parses again without the checksum to tell a finished file
// with a bad last word from an unfinished one.
bool ParseSampleFile(std::span<const std::uint8_t> file, const SampleFileReadOptions& options,
                     SampleFileContents& contents, CErrorCode& error, const std::string& fileName)
{
    const std::uint64_t size = file.size();
    if (size < kSize) {
        error.SetError(kErrFileCorrupted, fileName.c_str());
        return false;
    }
    ZQCapFileInfo header = ZQCapFileInfo::Decode(file.subspan(size - kSize).first<kSize>());

    switch (options.kind) {
    case SampleFileKind::runScan:
        if (header.fileType != kFileTypeRunScan) {
            error.SetError(kErrWrongFileType, fileName.c_str());
            return false;
        }
        break;
    case SampleFileKind::trailer:
        if (header.fileType != kFileTypeTrailer) {
            error.SetError(kErrWrongFileType, fileName.c_str());
            return false;
        }
        if (size != kSize) {
            error.SetError(kErrFileCorrupted, fileName.c_str());
            return false;
        }
        break;
    case SampleFileKind::anySample:
        break;
    }
    if (options.kind != SampleFileKind::anySample)
        return parseRunFolderFile(size, header, options, contents, error, fileName);

    // The scan lines end where the extended header (before version 1.5, the standard header) begins.
    std::uint64_t trailer = kSize;
    // A bad offset or length is tolerated when the caller wants neither the extended header nor
    // the line count. Everything before the standard header then counts as scan lines.
    if (!SampleFileTrailingBytes(header, size, trailer) &&
        (options.readExtendedHeader || options.checkLineCount)) {
        error.SetError(kErrFileCorrupted, fileName.c_str());
        return false;
    }
    std::vector<std::uint8_t> ext;
    if (options.readExtendedHeader && header.version >= kExtHeaderVersion) {
        // The range lies inside the file because reaching this point with readExtendedHeader set
        // means the offset and length passed their checks. Only the stated length is copied, so
        // the padding is left out.
        const std::size_t from = static_cast<std::size_t>(size - trailer);
        ext.assign(file.begin() + static_cast<std::ptrdiff_t>(from),
                   file.begin() + static_cast<std::ptrdiff_t>(from + header.extHeaderLength));
    }
    const std::uint64_t lineBytes = size >= trailer ? size - trailer : 0;
    if (options.checkLineCount) {
        // Computed in 64 bits so that a large line count cannot overflow; a negative count gives a
        // negative product, which is refused below.
        const std::int64_t expected =
            std::int64_t{header.numLines} * static_cast<std::int64_t>(kScanLineSize);
        if (size < trailer || expected < 0 || static_cast<std::uint64_t>(expected) != lineBytes) {
            char extra[96];
            std::snprintf(extra, sizeof extra, "Mismatched numbers on Read(): %lld, %d, %lld",
                          static_cast<long long>(size), header.numLines, static_cast<long long>(trailer));
            error.SetError(kErrFileCorrupted, fileName.c_str(), extra);
            return false;
        }
    }
    if (options.verifyChecksum && !VerifySampleChecksum(file)) {
        error.SetError(kErrInvalidSecurityCode, fileName.c_str());
        return false;
    }
    // Without readExtendedHeader there is nothing in ext, so checkExtendedHeader has no effect by
    // itself.
    if (options.checkExtendedHeader && !ext.empty()) {
        // Listing the top level walks every pair and skips every nested list by its count.
        const char** values = nullptr;
        const char** lists = nullptr;
        int nv = 0, nl = 0;
        bool wellFormed =
            xhdr_enum_list(nullptr, ext.data(), &values, &nv, &lists, &nl, ext.data() + ext.size());
        // Both arrays are released before the result is tested, so the failure path frees them
        // too; freeing a null pointer does nothing.
        std::free(values);
        std::free(lists);
        if (!wellFormed) {
            error.SetError(kErrFileCorrupted, fileName.c_str());
            return false;
        }
    }
    // The output is filled only after every requested check has passed, so a failed call leaves
    // the caller's contents as they were.
    contents.header = header;
    contents.extendedHeader = std::move(ext);
    contents.scanLineBytes = lineBytes;
    return true;
}

bool ReadSampleFile(const std::filesystem::path& path, const SampleFileReadOptions& options,
                    SampleFileContents& contents, CErrorCode& error, std::vector<std::uint8_t>* scanLines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A stream need not set errno when it fails to open, hence the fallback.
        CFileException e = CFileException::fromErrno(errno ? errno : ENOENT, path.string());
        error.SetError(&e);
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > std::numeric_limits<std::size_t>::max() / 2) {
        CFileException e = CFileException::fromErrno(ec ? ec.value() : EFBIG, path.string());
        error.SetError(&e);
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken ends here as an end-of-file error. An empty file
    // skips the read and is refused by ParseSampleFile as too short.
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        CFileException e{CFileException::endOfFile, path.string()};
        error.SetError(&e);
        return false;
    }
    if (!ParseSampleFile(bytes, options, contents, error, path.string()))
        return false;
    if (scanLines) {
        // The scan lines are at the start of the file, so cutting the buffer to their length
        // leaves just them and it can be moved out without a copy.
        bytes.resize(static_cast<std::size_t>(contents.scanLineBytes));
        *scanLines = std::move(bytes);
    }
    return true;
}

// An empty result means the arguments were refused. It cannot be confused with a built file, which
// holds at least the standard header.
std::vector<std::uint8_t> BuildSampleFile(ZQCapFileInfo header, std::span<const std::uint8_t> scanLines,
                                          std::span<const std::uint8_t> extendedHeader)
{
    if (scanLines.size() % kScanLineSize != 0 ||
        scanLines.size() / kScanLineSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return {};
    const std::uint64_t padded =
        extendedHeader.size() + ExtHeaderPadding(static_cast<std::uint32_t>(extendedHeader.size() % 4));
    if (padded + kSize > std::numeric_limits<std::uint32_t>::max())
        return {};

    std::memcpy(header.magic, "ESD1", 4);
    header.extHeaderLength = static_cast<std::uint32_t>(extendedHeader.size());
    // The offset counts back from the end of the file to the start of the extended header. For 10
    // bytes of header and 2 of padding it is 644; with no extended header it is 632.
    header.extHeaderOffset = static_cast<std::uint32_t>(padded + kSize);
    header.numLines = static_cast<std::int32_t>(scanLines.size() / kScanLineSize);

    std::vector<std::uint8_t> file;
    file.reserve(scanLines.size() + padded + kSize);
    file.insert(file.end(), scanLines.begin(), scanLines.end());
    file.insert(file.end(), extendedHeader.begin(), extendedHeader.end());
    file.resize(file.size() + (padded - extendedHeader.size()), 0);
    header.checksum = 0;
    auto record = header.Encode();
    file.insert(file.end(), record.begin(), record.end());

    CSampleChecksum sum;
    // This must come after the header is appended, since its fields are part of the sum. The final
    // word is left out, as in VerifySampleChecksum, and then overwritten with the result.
    sum.Fold(std::span<const std::uint8_t>(file).first(file.size() - 4));
    os::storeLE32(os::writableBytesOf(file), file.size() - 4, sum.Value());
    return file;
}

bool WriteSampleFile(const std::filesystem::path& path, const ZQCapFileInfo& header,
                     std::span<const std::uint8_t> scanLines, std::span<const std::uint8_t> extendedHeader,
                     CErrorCode& error)
{
    std::vector<std::uint8_t> bytes = BuildSampleFile(header, scanLines, extendedHeader);
    if (bytes.empty()) {
        error.SetError(kErrArgumentsOutOfRange, path.string().c_str());
        return false;
    }
    std::string why;
    // The length is passed explicitly because the file is binary and may contain zero bytes.
    if (!os::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         &why)) {
        CFileException e = CFileException::fromErrno(errno ? errno : EIO, path.string());
        error.SetError(&e, why.empty() ? nullptr : why.c_str());
        return false;
    }
    return true;
}
