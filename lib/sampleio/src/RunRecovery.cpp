// RunRecovery.cpp -- finishing the files of a run whose writer died.
#include <sampleio/RunRecovery.h>

#include "ExtendedHeaderEnd.h"
#include "SharedScanBuffer.h"
#include "TrailerFile.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/SampleFileFormat.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/NamedLeftovers.h>
#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <os/UniqueFd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace sampleio {

namespace {

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    std::uint32_t modified = 0; ///< seconds since 1970
};

std::optional<FileBytes> readWhole(const std::filesystem::path& path, std::string& why)
{
    const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st { };
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    FileBytes file;
    file.modified = static_cast<std::uint32_t>(st.st_mtime);
    file.bytes.resize(static_cast<std::size_t>(st.st_size));
    const os::IoResult r = os::preadAll(fd.get(), std::as_writable_bytes(std::span(file.bytes)), 0);
    if (!r.ok()) {
        why = std::strerror(r.error);
        return std::nullopt;
    }
    file.bytes.resize(r.bytes);
    return file;
}

bool isSampleFile(const std::filesystem::directory_entry& entry)
{
    std::error_code ec;
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".rsd" && entry.is_regular_file(ec);
}

// The lines already on disk that belong before the buffer's first record. A flush cut short by the
// kill leaves a part of its block, which the buffer still holds whole: the part is found where the
// file's tail equals the buffer's first records, and those lines are taken from the buffer.
std::size_t linesBeforeBuffer(std::span<const std::uint8_t> disk, std::span<const std::byte> buffer)
{
    const std::size_t whole = disk.size() / kScanLineSize;
    if (disk.size() % kScanLineSize == 0)
        return whole;
    const std::size_t records = buffer.size() / kScanLineSize;
    for (std::size_t part = std::min(whole, records); part > 0; --part) {
        const std::size_t at = (whole - part) * kScanLineSize;
        if (std::memcmp(disk.data() + at, buffer.data(), part * kScanLineSize) == 0)
            return whole - part;
    }
    return whole;
}

// The padded extended header that the writer of `file` appends when it closes, from the header
// mapping it was given (still held by the program that made it, or left behind); empty when there
// is none.
std::vector<std::uint8_t> closingExtendedHeader(const std::filesystem::path& file)
{
    const std::string name = ZQSharedScanBuffer::HeaderMappingName(file);
    std::vector<std::byte> mapped;
    if (os::NamedMapping live; live.open(name, false))
        mapped.assign(live.data(), live.data() + live.size());
    else
        mapped = os::readLeftMapping(name).value_or(std::vector<std::byte>{});
    if (mapped.size() < 4)
        return {};
    const std::uint32_t declared = os::loadLE32(std::span<const std::byte>(mapped).first(4));
    if (declared > mapped.size() - 4)
        return {};
    const auto end = ExtendedHeaderEnd(std::span<const std::byte>(mapped).subspan(4, declared));
    if (!end)
        return {};
    std::vector<std::uint8_t> block(reinterpret_cast<const std::uint8_t*>(mapped.data()) + 4,
                                    reinterpret_cast<const std::uint8_t*>(mapped.data()) + 4 + *end);
    block.resize((block.size() + 3) / 4 * 4, 0);
    return block;
}

// The whole lines on disk that are scan lines. A writer killed while it closed has appended its
// extended header, and maybe a part of the standard header, after the lines the trailer counts:
// those bytes are cut off where they begin. Every other whole line stays, even beyond a trailer
// that was not brought up to date.
std::size_t scanLinesOnDisk(std::span<const std::uint8_t> disk, std::optional<std::uint32_t> counted,
                            std::span<const std::uint8_t> closingHeader)
{
    const std::size_t whole = disk.size() / kScanLineSize;
    if (!counted || *counted >= whole)
        return whole;
    const std::size_t at = std::size_t{*counted} * kScanLineSize;
    const std::span<const std::uint8_t> tail = disk.subspan(at);
    if (!closingHeader.empty() && tail.size() < closingHeader.size() + capfile::kSize &&
        std::memcmp(tail.data(), closingHeader.data(), std::min(tail.size(), closingHeader.size())) == 0)
        return *counted;
    return whole;
}

bool keepRunScanFile()
{
    const auto keep = os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile");
    return keep && !keep->empty() && (keep->front() == 'Y' || keep->front() == 'y');
}

} // namespace

RunRecovery RecoverRun(const std::filesystem::path& folder)
{
    RunRecovery result;
    std::error_code ec;
    const std::filesystem::path trailerPath = TrailerFilePath(folder);
    if (!std::filesystem::exists(trailerPath, ec))
        return result;
    const std::string runName = TrailerMutexName(folder) + " run";
    {
        os::NamedMapping live;
        if (live.open(runName, false))
            return result; // a writer is recording this run
    }
    result.interrupted = true;

    // The trailer counts the lines every capillary took; without a readable one, each file keeps
    // the whole lines on its disk.
    std::optional<std::uint32_t> counted;
    ZQCapFileInfo base;
    std::string why;
    if (const auto trailer = readWhole(trailerPath, why);
        trailer && trailer->bytes.size() == capfile::kSize) {
        const ZQCapFileInfo header = ZQCapFileInfo::Decode(
            std::span<const std::uint8_t, capfile::kSize>(trailer->bytes.data(), capfile::kSize));
        if (header.fileType == kFileTypeTrailer && header.numLines >= 0) {
            counted = static_cast<std::uint32_t>(header.numLines);
            base = header;
        }
    }
    base.fileType = kFileTypeSample;
    base.checksum = 0;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (isSampleFile(entry))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::vector<std::string> recovered;
    for (const auto& path : files) {
        const auto file = readWhole(path, why);
        if (!file) {
            result.failures.push_back(path.string() + ": " + why);
            continue;
        }
        SampleFileContents finished;
        CErrorCode error;
        if (ParseSampleFile(file->bytes, SampleFileReadOptions{}, finished, error, path.string())) {
            // Finished before, by its writer or by a recovery that was cut short afterwards.
            result.lines = std::max(result.lines, static_cast<std::uint32_t>(finished.header.numLines));
            recovered.push_back(ZQSharedScanBuffer::BufferName(path));
            continue;
        }
        SampleFileReadOptions unchecked;
        unchecked.verifyChecksum = false;
        if (ParseSampleFile(file->bytes, unchecked, finished, error, path.string()) &&
            std::memcmp(finished.header.magic, "ESD1", 4) == 0) {
            // Finished, but its last word is damaged: everything else of it is kept as it stands.
            const auto lines = std::span<const std::uint8_t>(file->bytes).first(finished.scanLineBytes);
            if (!WriteSampleFile(path, finished.header, lines, finished.extendedHeader, error)) {
                result.failures.push_back(path.string() + ": " + error.ComposeText());
                continue;
            }
            result.lines = std::max(result.lines, static_cast<std::uint32_t>(finished.header.numLines));
            recovered.push_back(ZQSharedScanBuffer::BufferName(path));
            continue;
        }
        const std::string bufferName = ZQSharedScanBuffer::BufferName(path);
        const std::vector<std::byte> buffer =
            os::readLeftMapping(bufferName).value_or(std::vector<std::byte>{});
        const std::vector<std::uint8_t> closingHeader = closingExtendedHeader(path);
        const std::size_t onDisk = scanLinesOnDisk(file->bytes, counted, closingHeader);
        std::span<const std::uint8_t> disk(file->bytes);
        if (onDisk < disk.size() / kScanLineSize)
            disk = disk.first(onDisk * kScanLineSize);
        // Lines are only ever added: the buffer completes what the trailer counted beyond the disk.
        const std::size_t fromDisk = linesBeforeBuffer(disk, buffer);
        const std::size_t wanted = std::max<std::size_t>(counted.value_or(0), onDisk);
        const std::size_t fromBuffer = std::min(wanted - fromDisk, buffer.size() / kScanLineSize);
        std::vector<std::uint8_t> lines(disk.begin(),
                                        disk.begin() + static_cast<std::ptrdiff_t>(fromDisk * kScanLineSize));
        const auto* records = reinterpret_cast<const std::uint8_t*>(buffer.data());
        lines.insert(lines.end(), records, records + fromBuffer * kScanLineSize);
        ZQCapFileInfo header = base;
        header.runStopTime = file->modified;
        if (!WriteSampleFile(path, header, lines, {}, error)) {
            result.failures.push_back(path.string() + ": " + error.ComposeText());
            continue;
        }
        result.lines = std::max(result.lines, static_cast<std::uint32_t>(fromDisk + fromBuffer));
        recovered.push_back(bufferName);
    }
    for (const std::string& name : recovered) {
        (void)os::removeLeftMapping(name);
        (void)os::removeLeftMutex(name + "M"); // the buffer's own mutex
    }
    if (!result.failures.empty())
        return result; // the trailer stays: a later recovery may still finish the rest
    (void)os::removeLeftMapping(runName);
    (void)os::removeLeftMutex(TrailerMutexName(folder));
    if (!keepRunScanFile())
        std::filesystem::remove(folder / "~", ec);
    // Last: a trailer that is gone tells watchers, and the next recovery, that the run is over.
    std::filesystem::remove(trailerPath, ec);
    result.finished = !std::filesystem::exists(trailerPath, ec);
    return result;
}

} // namespace sampleio
