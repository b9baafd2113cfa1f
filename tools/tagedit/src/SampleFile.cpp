// SampleFile.cpp -- reads a sample file's headers and writes a whole new file in its place.
#include "SampleFile.h"

#include "HeaderTree.h"

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/Numbers.h>
#include <os/RegularFile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace tagedit {

namespace {

constexpr char kMagic[4] = {'E', 'S', 'D', '1'};

std::span<std::byte> bytes(Record& record)
{
    return os::writableBytesOf(record);
}

std::span<const std::byte> bytes(const Record& record)
{
    return os::bytesOf(record);
}

} // namespace

Record DefaultRecord()
{
    return ZQCapFileInfo{}.Encode();
}

Record NewFileRecord()
{
    Record record = DefaultRecord();
    std::memcpy(record.data() + capfile::kMagic, kMagic, 4);
    os::storeLEFloat(bytes(record), capfile::kVersion, static_cast<float>(kMinimumVersion));
    SetRecordField(record, capfile::kExtHeaderOffset, 0);
    SetRecordField(record, capfile::kExtHeaderLength, 0);
    SetRecordField(record, capfile::kChecksum, XorWords(std::span(record).first(capfile::kChecksum)));
    return record;
}

float RecordVersion(const Record& record)
{
    return os::loadLEFloat(bytes(record), capfile::kVersion);
}

std::uint32_t RecordField(const Record& record, std::size_t offset)
{
    return os::loadLE32(bytes(record), offset);
}

void SetRecordField(Record& record, std::size_t offset, std::uint32_t value)
{
    os::storeLE32(bytes(record), offset, value);
}

SampleTail NewFileTail()
{
    SampleTail tail;
    tail.record = NewFileRecord();
    tail.oldWords = XorWords(std::span(tail.record).first(capfile::kChecksum));
    return tail;
}

TailFailure ReadTail(int fd, bool writing, SampleTail& tail, std::string& message)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        message = std::string("Cannot read the sample file: ") + std::strerror(errno) + ".";
        return TailFailure::readError;
    }
    tail.fileSize = static_cast<std::uint64_t>(st.st_size);
    if (tail.fileSize < capfile::kSize) {
        message = "File is too short to be an ESD file !";
        return TailFailure::tooShort;
    }
    const auto recordAt = static_cast<off_t>(tail.fileSize - capfile::kSize);
    const os::IoResult r = os::preadAll(fd, bytes(tail.record), recordAt);
    if (!r.ok() || r.bytes != capfile::kSize) {
        message = std::string("Cannot read the sample file: ") +
                  (r.ok() ? "it became shorter while it was read" : std::strerror(r.error)) + ".";
        return TailFailure::readError;
    }
    // The words the rewrite takes out of the checksum are the record's as the file holds it, before
    // a writer raises its version or sets its magic.
    const std::uint32_t recordWords = XorWords(std::span(tail.record).first(capfile::kChecksum));
    tail.hadMagic = std::memcmp(tail.record.data() + capfile::kMagic, kMagic, 4) == 0;
    tail.versionRead = RecordVersion(tail.record);
    // "Not below 1.1" also refuses a version that is not a number.
    const auto version = static_cast<double>(tail.versionRead);
    if (!(version >= kMinimumVersion)) {
        if (!writing) {
            message = os::format("This ESD file is version %g (minimum is %g)",
                                 static_cast<double>(tail.versionRead), kMinimumVersion);
            return TailFailure::oldVersion;
        }
        os::storeLEFloat(bytes(tail.record), capfile::kVersion, static_cast<float>(kMinimumVersion));
    }
    if (writing && !tail.hadMagic)
        std::memcpy(tail.record.data() + capfile::kMagic, kMagic, 4);

    // In 64 bits: a length near 4 GiB must not wrap around into a small one.
    const std::uint64_t offset = RecordField(tail.record, capfile::kExtHeaderOffset);
    const std::uint64_t length = RecordField(tail.record, capfile::kExtHeaderLength);
    if (offset > tail.fileSize || (length > 0 && offset < length + capfile::kSize)) {
        message = "ESD file is corrupt !";
        return TailFailure::corrupt;
    }
    // An offset that does not reach past the record means no extended header: a new one starts
    // where the record did, so the old record never stays inside the file.
    tail.dataEnd = tail.fileSize - std::max<std::uint64_t>(offset, capfile::kSize);
    std::vector<std::uint8_t> region(static_cast<std::size_t>(tail.fileSize - capfile::kSize - tail.dataEnd));
    if (!region.empty()) {
        const os::IoResult e =
            os::preadAll(fd, os::writableBytesOf(region), static_cast<off_t>(tail.dataEnd));
        if (!e.ok() || e.bytes != region.size()) {
            message = "Couldn't read in ESD Extended Header !";
            return TailFailure::readError;
        }
    }
    tail.oldWords = XorWords(region) ^ recordWords;
    region.resize(static_cast<std::size_t>(length));
    tail.extHeader = std::move(region);
    return TailFailure::none;
}

Record ComposeRecord(const SampleTail& tail, std::span<const std::uint8_t> ext)
{
    const std::uint32_t partial = RecordField(tail.record, capfile::kChecksum) ^ tail.oldWords;
    const auto length = static_cast<std::uint32_t>(ext.size());
    Record record = tail.record;
    SetRecordField(record, capfile::kExtHeaderLength, length);
    SetRecordField(record, capfile::kExtHeaderOffset, length + static_cast<std::uint32_t>(capfile::kSize));
    SetRecordField(record, capfile::kChecksum,
                   partial ^ XorWords(std::span(record).first(capfile::kChecksum)) ^ XorWords(ext));
    return record;
}

bool LockedFile::Open(const std::filesystem::path& path, os::LockFile::Kind kind)
{
    // A FIFO or device is refused before an open could wait on it.
    os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    if (!file) {
        error = file.notRegular ? "it is not a file" : file.why();
        return false;
    }
    fd = std::move(file.fd);
    // A rewrite replaces the file by rename: after waiting for nothing but a lock, make sure the
    // name still leads to the file that was locked.
    if (const int e = os::tryLockDescriptor(fd.get(), kind); e != 0) {
        error = e == EWOULDBLOCK ? "the file is in use by another program" : std::strerror(e);
        fd.reset();
        return false;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd.get(), &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        error = "the file was replaced while it was opened";
        fd.reset();
        return false;
    }
    if (!S_ISREG(held.st_mode)) {
        error = "it is not a file";
        fd.reset();
        return false;
    }
    return true;
}

bool WriteSample(const std::filesystem::path& target, int source, std::uint64_t dataBytes,
                 std::span<const std::uint8_t> extHeader, const Record& record, bool replace,
                 std::string& error)
{
    os::AtomicFile out(target);
    if (!out.ok()) {
        error = out.error();
        return false;
    }
    if (source >= 0 && dataBytes > 0) {
        const os::IoResult copied = os::copyRange(source, 0, out.descriptor(), dataBytes);
        if (!copied.ok() || copied.bytes != dataBytes) {
            error = copied.ok() ? "the file became shorter while it was copied" : std::strerror(copied.error);
            return false;
        }
        // The copy moved the descriptor's position; AtomicFile appends after it.
    }
    if (!out.write(std::as_bytes(extHeader)) || !out.write(bytes(record))) {
        error = out.error();
        return false;
    }
    return replace ? out.commit(&error) : out.commitNew(&error);
}

bool IsReadOnlyFile(const std::filesystem::path& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace tagedit
