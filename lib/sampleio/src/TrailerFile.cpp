// TrailerFile.cpp -- the run folder's trailer file, read under its mutex by watchers of a run.
#include "TrailerFile.h"

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>
#include <os/NamedObjects.h>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sampleio {

// Reads a run folder's trailer while a writer may be rewriting it. The folder gives both the
// file's path and the name of the mutex that guards it. ReadTrailerFile takes that mutex, copies
// the bytes into a local buffer, lets the mutex go, and then checks size and type on the copy.
std::filesystem::path TrailerFilePath(const std::filesystem::path& folder)
{
    return folder / "~.t";
}

std::string TrailerMutexName(const std::filesystem::path& folder)
{
    std::string name = folder.filename().string();
    if (name.empty())
        name = folder.parent_path().filename().string(); // a folder given with a trailing separator
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool ReadTrailerFile(const std::filesystem::path& folder, ZQCapFileInfo& header, CErrorCode& error)
{
    const std::filesystem::path path = TrailerFilePath(folder);
    const std::string mutexName = TrailerMutexName(folder);
    os::NamedMutex mutex;
    if (!mutex.create(mutexName)) {
        error.SetError(kErrSharedMemoryAlloc, path.string().c_str());
        return false;
    }
    const os::WaitStatus s = mutex.wait(1000);
    // Abandoned means the last holder died without releasing; the wait still gives this thread the
    // mutex, so the read goes on.
    if (s != os::WaitStatus::Signaled && s != os::WaitStatus::Abandoned) {
        error.SetError(kErrMutexTimeout, mutexName.c_str());
        return false;
    }
    std::array<std::uint8_t, capfile::kSize + 1> bytes{};
    std::size_t got = 0;
    int err = 0;
    if (const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); !fd) {
        err = errno;
    } else {
        // One byte more than a trailer, to tell a longer file from a good one.
        const os::IoResult r = os::preadAll(fd.get(), os::writableBytesOf(bytes), 0);
        got = r.bytes;
        err = r.error;
    }
    // Released before the checks below, so their early returns leave no mutex held. The buffer is
    // local and needs no guard.
    mutex.release();
    if (err) {
        const CFileException fe = CFileException::fromErrno(err, path.string());
        error.SetError(&fe);
        return false;
    }
    // A short file gives a smaller count, and a longer one fills the spare byte and gives kSize +
    // 1.
    if (got != capfile::kSize) {
        error.SetError(kErrFileCorrupted, path.string().c_str());
        return false;
    }
    header =
        ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(bytes.data(), capfile::kSize));
    if (header.fileType != kFileTypeTrailer) {
        error.SetError(kErrWrongFileType, path.string().c_str());
        return false;
    }
    return true;
}

} // namespace sampleio
