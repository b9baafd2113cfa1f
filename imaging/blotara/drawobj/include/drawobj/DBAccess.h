// drawobj/DBAccess.h -- the object-file store of one image channel: where its object file lies,
// reading the object list (also from older names and places) and writing it back whole.
#pragma once

#include "drawobj/MDrawObject.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using ObjectList = std::vector<std::unique_ptr<MDrawObject>>;

namespace drawobj {

/// What the user sees when an object file is refused.
inline constexpr char kUnreadableMessage[] =
    "Unable to read object file. If object file is made from an older version of our product you may need "
    "to remake it with our newer version.";
inline constexpr char kReadOnlyMessage[] =
    "Object file (.dox, .do) exists but is READ-ONLY or LOCKED. Objects cannot be saved.";

/// The bytes of an object file holding `objects` in order.
std::string writeObjectList(std::span<const MDrawObject* const> objects);
/// The objects of an object file; throws ObjectFileError when the file is refused. Bytes after
/// the top object are ignored.
ObjectList readObjectList(std::span<const std::byte> bytes);

/// Where refusals and failures are logged; standard error unless a program or test sets one.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

} // namespace drawobj

/// The number of the "SyncFluors" window message, registered when the module is loaded: a manager
/// sends it (both parameters 0) to the main window so the other channels follow.
UINT SyncFluorsMessage();

class DBAccess : public CObject, public Notifier {
    // A record for type queries only: a store is neither made by class name nor written to a file.
    DECLARE_DYNAMIC(DBAccess)

public:
    /// The store of the image (or object file) at `imagePath`.
    explicit DBAccess(const std::string& imagePath);
    DBAccess(const DBAccess&) = delete;
    DBAccess& operator=(const DBAccess&) = delete;
    /// Handed over as its Notifier part, a store is destroyed through that part too.
    ~DBAccess() override;

    std::string getFileName() const { return m_path; }
    /// Points the store at the object file of another image (or at an object file).
    void setPath(const std::string& path);

    /// The objects read, reading the file first when nothing is held; null when nothing could be
    /// read. Whoever takes the objects out of the list owns them.
    ObjectList* loadObjects(const std::string& imagePath);

    /// Writes `objects` to the store's file by replacing it whole; an empty list removes the file.
    /// False (after telling the user) when nothing was written.
    virtual bool save(std::span<const MDrawObject* const> objects);

    /// The object-file path of an image path: folder and base name (data sets: the channel folder)
    /// with .dox, or the object file's own extension.
    static std::string objectFilePath(const std::string& imagePath, bool isDataSet);

private:
    /// Reads the file at `path` into the held list; false when it cannot be opened.
    bool readFile(const std::string& path);

    std::unique_ptr<ObjectList> m_objects;
    std::string m_path;
};
