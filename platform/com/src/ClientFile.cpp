// ClientFile.cpp -- client file names; whole-file writes through os::AtomicFile (a new-only write
// links the complete file, a replacing one renames it); the creation check; whole-file reads.
#include <com/ClientFile.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace com {

namespace {

std::string reason(const std::string& what, const std::filesystem::path& path, int err)
{
    return what + " " + path.string() + ": " + std::strerror(err);
}

} // namespace

std::filesystem::path clientPath(const std::string& name)
{
    return os::hostPath(name);
}

bool writeWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool mustBeNew,
                    std::string* error)
{
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (target.empty() || target.filename().empty())
        return fail("No file name was given");
    {
        // A dangling symbolic link counts as a file: a new-only write never writes through it.
        std::error_code ec;
        if (mustBeNew && std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
            return fail("The file " + target.string() + " exists already");
    }
    os::AtomicFile file(target);
    file.write(os::bytesOf(bytes));
    std::string why;
    if (mustBeNew ? file.commitNew(&why) : file.commit(&why))
        return true;
    // The name may have been taken between the check and the link.
    std::error_code ec;
    if (mustBeNew && std::filesystem::exists(target, ec))
        return fail("Unable to create the file (it exists): " + why);
    return fail("Unable to write the file: " + why);
}

bool canCreate(const std::filesystem::path& target, std::string* error)
{
    if (target.empty() || target.filename().empty()) {
        if (error)
            *error = "No file name was given";
        return false;
    }
    os::AtomicFile probe(target);
    if (!probe.ok()) {
        if (error)
            *error = "Unable to create the file: " + probe.error();
        return false;
    }
    probe.discard();
    return true;
}

bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes, std::string* error)
{
    const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (error)
            *error = reason("Unable to open the file", path, errno);
        return false;
    }
    std::string data;
    if (const os::IoResult r = os::readAll(fd.get(), data); !r.ok()) {
        if (error)
            *error = reason("Unable to read the file", path, r.error);
        return false;
    }
    bytes->assign(data.begin(), data.end());
    return true;
}

} // namespace com
