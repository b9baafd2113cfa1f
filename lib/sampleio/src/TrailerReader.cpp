// TrailerReader.cpp -- ZQTrailerReader: a watcher's read of a run's trailer file under its mutex.
#include "TrailerReader.h"

#include "ReadOnlyFile.h"

#include <os/NamedObjects.h>

#include <array>
#include <cctype>

namespace sampleio {

// Fetches the header of a run in progress from its trailer file. Read derives the path and the
// mutex name from the folder, waits for the mutex, and holds it while the file is opened, measured
// and read. The caller's header is assigned once size and type have passed, so a failed read
// leaves it as it was.
std::filesystem::path ZQTrailerReader::TrailerPath(const std::filesystem::path& folder)
{
    return folder / "~.t";
}

std::string ZQTrailerReader::MutexName(const std::filesystem::path& folder)
{
    std::filesystem::path f = folder;
    // "Run001/" names the same folder as "Run001".
    if (!f.has_filename())
        f = f.parent_path();
    std::string name = f.filename().string();
    // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool ZQTrailerReader::Read(const std::filesystem::path& folder, ZQCapFileInfo& header,
                           CErrorCode& error)
{
    const std::filesystem::path path = TrailerPath(folder);
    const std::string pathText = path.string();
    const std::string mutexName = MutexName(folder);
    os::NamedMutex mutex;
    if (!mutex.create(mutexName)) {
        error.SetError(kErrSharedMemoryAlloc, mutexName.c_str());
        return false;
    }
    const os::WaitStatus got = mutex.wait(kMutexWaitMs);
    if (got != os::WaitStatus::Signaled && got != os::WaitStatus::Abandoned) {
        const std::string quoted = "\"" + mutexName + "\"";
        error.SetError(kErrMutexTimeout, pathText.c_str(), quoted.c_str());
        return false;
    }
    // Lets the mutex go on each return below. Declared after the mutex and before the file, it is
    // destroyed between them: the file goes first, then the release, then the mutex object.
    struct Release {
        os::NamedMutex& m;
        ~Release() { m.release(); }
    } release{mutex};

    ReadOnlyFile file;
    CFileException fe;
    std::uint64_t length = 0;
    // Length runs if Open succeeded, so fe describes the step that failed.
    if (!file.Open(path, fe) || !file.Length(length, fe)) {
        error.SetError(&fe);
        return false;
    }
    if (length != capfile::kSize) {
        error.SetError(kErrFileCorrupted, pathText.c_str());
        return false;
    }
    std::array<std::uint8_t, capfile::kSize> bytes{};
    if (!file.ReadExact(0, reinterpret_cast<std::byte*>(bytes.data()), bytes.size(), fe)) {
        error.SetError(&fe);
        return false;
    }
    const ZQCapFileInfo read = ZQCapFileInfo::Decode(bytes);
    if (read.fileType != kFileTypeTrailer) {
        error.SetError(kErrWrongFileType, pathText.c_str());
        return false;
    }
    header = read;
    return true;
}

} // namespace sampleio
