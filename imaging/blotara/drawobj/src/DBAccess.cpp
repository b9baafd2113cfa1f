// DBAccess.cpp -- object-file paths, loading from the current and older places, and saving.
#include "drawobj/DBAccess.h"

#include "drawobj/ObjectArchive.h"

#include <imag/DataSet.h>
#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/TextCase.h>
#include <os/UniqueFd.h>
#include <ui/MessageBox.h>
#include <ui/RegisteredMessage.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sys/stat.h>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace drawobj {

namespace {

// Finds, reads and writes the object file that belongs to an image or data set. objectFilePath
// derives the file's place from the image path; loadObjects tries that place and then an older
// one, and keeps the list in m_objects for later calls. save writes the whole list, or removes the
// file when there is nothing to keep. Trouble is logged through a replaceable sink, with a message
// box for the cases the user should see.
std::mutex& sinkMutex()
{
    // Built on first use, so logging works even while other modules are still setting up their
    // globals.
    static std::mutex m;
    return m;
}

LogSink& sink()
{
    static LogSink s;
    return s;
}

void log(const std::string& line)
{
    LogSink current;
    {
        // The sink is copied under the lock and called outside it. The mutex is not recursive, so
        // a sink that logs or calls setLogSink would otherwise deadlock.
        std::lock_guard lock(sinkMutex());
        current = sink();
    }
    if (current)
        current(line);
    else
        std::cerr << line << '\n';
}

} // namespace

// Hands back the previous sink so the caller can restore it later; an empty sink sends the lines
// to std::cerr.
LogSink setLogSink(LogSink s)
{
    std::lock_guard lock(sinkMutex());
    return std::exchange(sink(), std::move(s));
}

std::string writeObjectList(std::span<const MDrawObject* const> objects)
{
    ObjectWriter writer;
    writer.objectArray(objects);
    return writer.bytes();
}

ObjectList readObjectList(std::span<const std::byte> bytes)
{
    ObjectReader reader(bytes);
    return reader.objectArray();
}

} // namespace drawobj

namespace {

// Turns "/a/b//" into "/a/b" but keeps a lone "/". loadObjects compares folders as text, so both
// sides must end the same way.
std::string withoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string channelFolder(const std::string& dataSet)
{
    char buffer[DS_MAX_PATH] = {};
    getDSDIRFullPath(dataSet.c_str(), buffer);
    return withoutTrailingSlash(buffer);
}

// Registered when the module loads, before any store exists, so every window of the run that asks
// for the name gets the same number.
const UINT g_syncFluors = ui::registerWindowMessage("SyncFluors");

} // namespace

UINT SyncFluorsMessage()
{
    return g_syncFluors;
}

IMPLEMENT_DYNAMIC(DBAccess, CObject)

DBAccess::DBAccess(const std::string& imagePath)
    : m_path(objectFilePath(imagePath, os::lowerAscii(fs::path(imagePath).extension().string()) == ".ds"))
{ }

DBAccess::~DBAccess() = default;

// Asks IsZQDSFile whether the path is a data set, where the constructor goes by the ".ds" ending
// alone. Only m_path changes; a list already loaded stays.
void DBAccess::setPath(const std::string& path)
{
    m_path = objectFilePath(path, IsZQDSFile(path.c_str()) == 1);
}

// For a plain image "/a/b.tif" becomes "/a/b.dox". For a data set the stem is put into its channel
// folder instead.
std::string DBAccess::objectFilePath(const std::string& imagePath, bool isDataSet)
{
    const fs::path path(imagePath);
    const std::string ext = path.extension().string();
    std::string result;
    if (isDataSet)
        result = channelFolder(imagePath) + "/" + path.stem().string();
    else
        result = (path.parent_path() / path.stem()).string();
    const std::string lowered = os::lowerAscii(ext);
    // The ending is compared in lower case but kept as written, so "/a/b.DO" maps to itself and an
    // older file keeps its name.
    result += lowered == ".do" || lowered == ".dox" ? ext : std::string(".dox");
    return result;
}

// True means the file could be opened, not that its objects were read. A damaged file also gives
// true, after a message, so loadObjects does not go on to an older file; false means try
// elsewhere.
bool DBAccess::readFile(const std::string& path)
{
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    // One read into a buffer of the file's size, then whatever a growing file added.
    std::string bytes;
    // Zeroed, so a failed fstat counts as size 0 and the open-ended second read takes the whole
    // file.
    struct stat info { };
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0)
        bytes.resize(static_cast<std::size_t>(info.st_size));
    os::IoResult result =
        os::readAll(fd.get(), std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    // With a size of 100 and only 80 bytes read, the buffer is cut to 80 and the second read is
    // skipped; a full 100 leads to a second read for anything added since.
    bytes.resize(result.bytes);
    if (result.ok() && result.bytes == static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)))
        result = os::readAll(fd.get(), bytes);
    if (!result.ok()) {
        drawobj::log("object file " + path + ": cannot be read: " + std::strerror(result.error));
        AfxMessageBox(drawobj::kUnreadableMessage, MB_ICONINFORMATION);
        return true;
    }
    try {
        // Parsed completely before m_objects is touched, so a refused file leaves the member as it
        // was.
        auto objects = drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
        m_objects = std::make_unique<ObjectList>(std::move(objects));
    } catch (const drawobj::ObjectFileError& e) {
        drawobj::log("object file " + path + " refused: " + e.what());
        AfxMessageBox(drawobj::kUnreadableMessage, MB_ICONINFORMATION);
    }
    return true;
}

// The store owns the returned list. Once one is held, each call returns it, whatever imagePath
// says.
ObjectList* DBAccess::loadObjects(const std::string& imagePath)
{
    if (m_objects)
        return m_objects.get();
    if (readFile(m_path))
        return m_objects.get();
    if (IsZQDSFile(imagePath.c_str()) == 1) {
        const std::string folder = withoutTrailingSlash(fs::path(m_path).parent_path().string());
        const std::string channels = channelFolder(imagePath);
        // The older place is tried only when m_path lies in this data set's own channel folder.
        if (folder == channels) {
            const fs::path channelPath(channels);
            // The older file sits beside the channel folder: for "/data/scan" it is
            // "/data/scan.DOX".
            const fs::path older =
                channelPath.parent_path() / (channelPath.filename().stem().string() + ".DOX");
            if (readFile(older.string())) {
                // Moved under the store's own name: on a file system that tells letter cases
                // apart, keeping the old ".DOX" would hide the file from every later load.
                std::error_code ec;
                fs::rename(older, m_path, ec);
                if (ec) {
                    drawobj::log("object file " + older.string() + " cannot move into " + channels + ": " +
                                 ec.message());
                    return nullptr;
                }
            }
        }
    } else {
        // A plain image's older ".DO" file is not moved. m_path follows it instead, so a later
        // save goes back to that same file.
        fs::path older(m_path);
        older.replace_extension(".DO");
        if (readFile(older.string()))
            m_path = older.string();
    }
    return m_objects.get();
}

bool DBAccess::save(std::span<const MDrawObject* const> objects)
{
    std::error_code ec;
    const fs::file_status status = fs::status(m_path, ec);
    if (fs::exists(status)) {
        constexpr auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        // Checked up front because removing a file needs write permission on its folder, not on
        // the file, so a read-only file would not protect itself.
        if ((status.permissions() & writeBits) == fs::perms::none) {
            AfxMessageBox(drawobj::kReadOnlyMessage, MB_ICONSTOP);
            return false;
        }
    }
    if (objects.empty()) {
        // An image without objects has no object file.
        fs::remove(m_path, ec);
        // Removing a file that is not there is no error, so saving an empty list for an image
        // without an object file succeeds.
        if (ec) {
            drawobj::log("object file " + m_path + " cannot be removed: " + ec.message());
            return false;
        }
        return true;
    }
    // The bytes are complete before the file is opened, so an exception while building them leaves
    // the old file alone.
    const std::string bytes = drawobj::writeObjectList(objects);
    std::string error;
    os::AtomicFile file(m_path);
    if (!file.write(bytes) || !file.commit(&error)) {
        // Only commit fills in the text; after a failed write it is taken from the file object.
        if (error.empty())
            error = file.error();
        const std::string text = "Objects could not be saved to " + m_path + ": " + error;
        drawobj::log(text);
        AfxMessageBox(text.c_str(), MB_ICONSTOP);
        return false;
    }
    return true;
}
