// Profile.cpp -- the Windows profile functions on ProfileFile: file look-up, buffers, truncation.
#include "os/Profile.h"

#include "ProfileFile.h"
#include "os/AtomicFile.h"
#include "os/FileIo.h"
#include "os/FileLookup.h"
#include "os/LockFile.h"
#include "os/Numbers.h"
#include "os/RegularFile.h"
#include "os/Root.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using os::detail::ProfileFile;

namespace {

// Read-modify-write of one file by two threads must not lose a change.
std::mutex g_writeMutex;

// The read-modify-replace holds an exclusive lock on "<file>.lock" beside the profile, so two
// processes writing different keys of one file do not each rename over the other's change. The
// profile itself cannot carry the lock: every write replaces it with a new file. When the folder
// takes no lock file the write goes on unlocked; it then fails at the replace anyway.
os::LockFile lockProfile(const fs::path& profile)
{
    fs::path lockPath = profile;
    lockPath += ".lock";
    return os::LockFile(lockPath, os::LockFile::Kind::Exclusive, 0644);
}

// Where a profile file name points: a bare name lies in the Windows folder, as on Windows; the
// rest is mapped with hostPath and found without regard to case. The Windows folder always exists
// on Windows, so a write to a bare name makes it when a fresh root lacks it.
fs::path resolve(const char* file, bool forWrite = false)
{
    std::string name = file;
    bool bare = name.find_first_of("/\\") == std::string::npos && !(name.size() >= 2 && name[1] == ':');
    fs::path path = bare ? os::hostPath("C:\\Windows\\" + name) : os::hostPath(name);
    if (bare && forWrite && !os::findFileNoCase(path.parent_path())) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec); // a failure shows when the file is written
    }
    if (auto found = os::findFileNoCase(path))
        return *found;
    // A new file: keep the found spelling of its folder.
    if (path.has_parent_path())
        if (auto dir = os::findFileNoCase(path.parent_path()))
            return *dir / path.filename();
    return path;
}

enum class ReadResult { Ok, Missing, Error };

ReadResult readText(const fs::path& path, std::string& text)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return ReadResult::Missing;
    // A FIFO or a device in a settings file's place is no settings file: never waited on or read.
    const os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    if (!file)
        return file.error == ENOENT ? ReadResult::Missing : ReadResult::Error;
    text.clear();
    return os::readAll(file.fd.get(), text).ok() ? ReadResult::Ok : ReadResult::Error;
}

// The file's contents; a missing or unreadable file reads as an empty one, as on Windows.
std::optional<ProfileFile> load(const char* file)
{
    if (!file)
        return std::nullopt;
    std::string text;
    try {
        if (readText(resolve(file), text) != ReadResult::Ok)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return ProfileFile::parse(text);
}

std::uint32_t copyString(std::string_view s, char* buf, std::uint32_t size)
{
    if (!buf || size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(s.size(), size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

// A list of strings, each NUL-ended, and one more NUL. When it does not fit, the first size-2
// characters are kept, followed by two NULs, and size-2 is returned.
std::uint32_t copyList(const std::vector<std::string>& items, char* buf, std::uint32_t size)
{
    if (!buf || size == 0)
        return 0;
    if (size == 1) {
        buf[0] = '\0';
        return 0;
    }
    std::string packed;
    for (const auto& s : items) {
        packed.append(s.data(), std::strlen(s.c_str())); // a string ends at its first NUL
        packed += '\0';
    }
    if (packed.size() + 1 <= size) {
        std::memcpy(buf, packed.data(), packed.size());
        buf[packed.size()] = '\0';
        if (packed.empty())
            buf[1] = '\0'; // an empty list still reads as two NULs
        return static_cast<std::uint32_t>(packed.size());
    }
    std::memcpy(buf, packed.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

// One pair of matching quotes around a value is dropped.
std::string_view unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

} // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                      char* buf, std::uint32_t size, const char* file)
{
    if (!buf || size == 0)
        return 0;
    buf[0] = '\0';
    std::optional<ProfileFile> ini = load(file);
    if (!section)
        return copyList(ini ? ini->sectionNames() : std::vector<std::string>{}, buf, size);
    if (!key)
        return copyList(ini ? ini->keyNames(section) : std::vector<std::string>{}, buf, size);
    if (ini)
        if (auto v = ini->value(section, key))
            return copyString(unquote(*v), buf, size);
    // Windows drops trailing blanks of the default.
    std::string_view def = defaultValue ? defaultValue : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.remove_suffix(1);
    return copyString(def, buf, size);
}

unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    char buf[32];
    if (!section || !key || GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0)
        return static_cast<unsigned>(defaultValue);
    // Leading blanks, a sign, then decimal digits, or 0x / 0o / 0b and digits of that base.
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) {
        base = 8;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
        base = 2;
        p += 2;
    }
    unsigned value = 0;
    for (;; ++p) {
        const int d = os::hexDigit(*p);
        if (d < 0)
            break;
        const auto digit = static_cast<unsigned>(d);
        if (digit >= base)
            break;
        value = value * base + digit; // wraps like the 32-bit original
    }
    return negative ? 0u - value : value;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !*file)
        return false;
    if (!section)
        return !key && !value; // all null: a cache flush, nothing to do here
    // A line break would split the entry into lines that read back as other keys or sections.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    std::lock_guard<std::mutex> lock(g_writeMutex);
    try {
        fs::path path = resolve(file, true);
        // The file is read only under the lock, so the change applies to the latest contents.
        const os::LockFile fileLock = lockProfile(path);
        std::string text;
        ReadResult r = readText(path, text);
        if (r == ReadResult::Error)
            return false; // never replace a file we could not read
        ProfileFile ini = ProfileFile::parse(text);
        if (!key) {
            if (!ini.removeSection(section))
                return true;
        } else if (!value) {
            if (!ini.removeKey(section, key))
                return true;
        } else {
            ini.set(section, key, value);
        }
        return os::replaceFile(path, ini.text());
    } catch (const std::exception&) {
        return false;
    }
}

bool WritePrivateProfileSection(const char* section, const char* lines, const char* file)
{
    if (!file || !*file || !section || hasLineBreak(section))
        return false;
    std::vector<std::string> list;
    for (const char* p = lines; p && *p; p += std::strlen(p) + 1) {
        if (hasLineBreak(p))
            return false;
        list.emplace_back(p);
    }
    std::lock_guard<std::mutex> lock(g_writeMutex);
    try {
        fs::path path = resolve(file, true);
        const os::LockFile fileLock = lockProfile(path);
        std::string text;
        if (readText(path, text) == ReadResult::Error)
            return false;
        ProfileFile ini = ProfileFile::parse(text);
        ini.replaceSection(section, list);
        return os::replaceFile(path, ini.text());
    } catch (const std::exception&) {
        return false;
    }
}

std::uint32_t GetPrivateProfileSectionNames(char* buf, std::uint32_t size, const char* file)
{
    std::optional<ProfileFile> ini = load(file);
    return copyList(ini ? ini->sectionNames() : std::vector<std::string>{}, buf, size);
}

std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size, const char* file)
{
    std::optional<ProfileFile> ini = load(file);
    return copyList(ini && section ? ini->entries(section) : std::vector<std::string>{}, buf, size);
}

os::ProfileSections::ProfileSections(std::unique_ptr<ProfileFile> file) : m_file(std::move(file)) { }

os::ProfileSections::~ProfileSections() = default;

std::unique_ptr<os::ProfileSections> os::ProfileSections::read(const char* file)
{
    std::optional<ProfileFile> ini = load(file);
    if (!ini)
        return nullptr;
    return std::unique_ptr<ProfileSections>(
        new ProfileSections(std::make_unique<ProfileFile>(std::move(*ini))));
}

std::vector<std::string> os::ProfileSections::section(const char* name) const
{
    std::vector<std::string> lines = name ? m_file->entries(name) : std::vector<std::string>{};
    for (std::string& line : lines)
        line.resize(std::strlen(line.c_str())); // a string ends at its first NUL, as in a list
    return lines;
}

std::string os::readProfileString(const char* section, const char* key, const char* defaultValue,
                                  const char* file)
{
    // A value that fills the buffer may have been cut: read it again with a larger one.
    for (std::size_t size = 512;; size *= 4) {
        std::vector<char> buffer(size);
        std::uint32_t got =
            GetPrivateProfileString(section, key, defaultValue, buffer.data(), std::uint32_t(size), file);
        if (got + 1 < size || size > (std::size_t(1) << 28))
            return std::string(buffer.data(), got);
    }
}

bool os::profileUnreadable(const char* file)
{
    if (!file)
        return false;
    std::string text;
    try {
        return readText(resolve(file), text) == ReadResult::Error;
    } catch (const std::exception&) {
        return true;
    }
}
