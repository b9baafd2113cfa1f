// SampleFileRead.cpp -- the headers and the scan lines of a sample file, read from its end as
// the standard header's offsets and lengths say, every one checked against the file's size.
#include <xlexport/Xlexport.h>

#include <sampleio/CapFileInfo.h>
#include <sampleio/SampleFileFormat.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/Numbers.h>
#include <os/RegularFile.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace xlexport {

namespace {

// Extended headers this long or longer are taken as no extended header.
constexpr std::uint32_t kLongestExtendedHeader = 10'000'000;

void report(std::ostream& err, std::string_view message)
{
    err << "    " << message << '\n';
}

// An open sample file with its size and standard header.
struct SampleFile {
    os::UniqueFd fd;
    std::uint64_t size = 0;
    std::array<std::uint8_t, capfile::kSize> header{};

    bool open(const std::string& path, std::ostream& err)
    {
        // A FIFO or device is refused before an open could wait on it.
        fd = os::openRegularFile(path, O_RDONLY).fd;
        struct stat info { };
        if (!fd || ::fstat(fd.get(), &info) != 0) {
            report(err, "Failed to open file");
            return false;
        }
        size = static_cast<std::uint64_t>(info.st_size);
        if (size < capfile::kSize) {
            report(err, "Couldn't get Standard Header");
            return false;
        }
        const os::IoResult r = os::preadAll(fd.get(), std::as_writable_bytes(std::span(header)),
                                            static_cast<off_t>(size - capfile::kSize));
        if (!r.ok()) {
            report(err, "Couldn't read Standard Header");
            return false;
        }
        if (r.bytes < capfile::kSize) {
            report(err, "Standard Header read incompletely");
            return false;
        }
        return true;
    }

    std::uint32_t word(std::size_t at) const { return os::loadLE32(os::bytesOf(header), at); }
};

} // namespace

bool ReadHeaders(const std::string& path, bool standardHeaderOnly, std::vector<std::uint8_t>& buffer,
                 std::ostream& err)
{
    buffer.clear();
    SampleFile file;
    if (!file.open(path, err))
        return false;
    if (standardHeaderOnly) {
        buffer.assign(file.header.begin(), file.header.end());
        return true;
    }
    const std::uint32_t length = file.word(capfile::kExtHeaderLength);
    if (length == 0 || length >= kLongestExtendedHeader)
        return true;
    // The offset counts back from the end of the file.
    const std::uint32_t offset = file.word(capfile::kExtHeaderOffset);
    if (offset > file.size) {
        report(err, "Couldn't get Extended Header");
        return false;
    }
    buffer.resize(length);
    const os::IoResult r = os::preadAll(file.fd.get(), std::as_writable_bytes(std::span(buffer)),
                                        static_cast<off_t>(file.size - offset));
    if (!r.ok() || r.bytes < length) {
        report(err, r.ok() ? "Extended Header read incompletely" : "Couldn't read Extended Header");
        buffer.clear();
        return false;
    }
    return true;
}

bool ScanDataText(const std::string& path, bool currentOnly, std::string& text, std::ostream& err)
{
    text.clear();
    SampleFile file;
    if (!file.open(path, err))
        return false;
    const std::uint64_t length = file.word(capfile::kExtHeaderLength);
    const std::uint64_t padded = length + ExtHeaderPadding(static_cast<std::uint32_t>(length));
    const std::uint64_t body = file.size - capfile::kSize;
    if (padded > body) {
        report(err, "Couldn't get Extended Header");
        return false;
    }
    // Whole scan lines only: a file without any has no data lines.
    const std::uint64_t end = body - padded;
    const std::size_t lines = static_cast<std::size_t>(end / kScanLineSize);
    std::vector<std::uint8_t> data(lines * kScanLineSize);
    const os::IoResult r = os::preadAll(file.fd.get(), std::as_writable_bytes(std::span(data)), 0);
    if (!r.ok()) {
        report(err, "Couldn't read scanline from file");
        return false;
    }
    const std::size_t whole = r.bytes / kScanLineSize;

    const auto bytes = std::as_bytes(std::span(data));
    if (currentOnly)
        text += "Current\r\n";
    text.reserve(text.size() + whole * (currentOnly ? 8 : 30));
    for (std::size_t line = 0; line < whole; ++line) {
        const std::size_t at = line * kScanLineSize;
        if (currentOnly) {
            text += std::to_string(os::loadLE32(bytes, at));
        } else {
            for (std::size_t word = 1; word <= 4; ++word) {
                text += std::to_string(os::loadLE32(bytes, at + 4 * word));
                text += '\t';
            }
        }
        text += "\r\n";
    }
    if (whole < lines) {
        report(err, "Scanline read incompletely");
        return false;
    }
    return true;
}

} // namespace xlexport
