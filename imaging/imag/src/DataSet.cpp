// DataSet.cpp -- data-set files: the marker, the keys, the channel directory and its files.
#include "imag/DataSet.h"

#include "Trash.h"

#include <os/AtomicFile.h>
#include <os/FileLookup.h>
#include <os/Numbers.h>
#include <os/Profile.h>
#include <os/Root.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

// A data set is a small profile text: this section marks the file as one, and the next holds its
// type, the channel counts and the channel file names. Only keys are read and written through
// these names; the marker test compares the literal "[ZQ_FILE]", so the two must agree.
constexpr const char* kMarkerSection = "ZQ_FILE";
constexpr const char* kDataSection = "DATASET";

// A path cut into its folder (with the trailing separator), name and extension (with its dot).
struct PathParts {
    std::string folder;
    std::string name;
    std::string ext;
    char separator = '/';
};

// Cuts at the last slash of either kind, then at the last dot of what follows: "C:\gels\run.1.DS"
// gives "C:\gels\", "run.1" and ".DS". Folder, name and extension joined again give the path
// unchanged. Without a dot the extension is empty.
PathParts split(std::string_view path)
{
    PathParts p;
    // A path counts as Windows-style only when it has backslashes and no forward slash, so names
    // appended later keep the caller's style.
    p.separator =
        path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos ? '\\' : '/';
    const auto slash = path.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    p.folder = std::string(path.substr(0, path.size() - file.size()));
    const auto dot = file.rfind('.');
    p.name = std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
    p.ext = std::string(dot == std::string_view::npos ? std::string_view() : file.substr(dot));
    return p;
}

// The lengths are compared first because the views need not end in a zero byte, and a mere prefix
// must not match.
bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Where a Windows-style or host path is on this machine: the existing entry in any case of its
// names, else the mapped path itself.
fs::path host(const std::string& path)
{
    fs::path h = os::hostPath(path);
    if (auto found = os::findFileNoCase(h))
        return *found;
    return h;
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(host(path), ec);
}

// The buffer must have room for DS_MAX_PATH characters; longer text is cut to leave space for the
// terminator. The result is the number of characters without it, so 0 stands for an empty text as
// well as for a null buffer.
int copyOut(const std::string& text, char* buffer)
{
    if (!buffer)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), DS_MAX_PATH - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// A data set can be named by its outer .DS file or by the copy kept inside its directory, and both
// must lead to the same place: "/gels/run1.DS" and "/gels/run1.DIR/run1.DS" both give
// "/gels/run1.DIR". The inner form is recognised only when directory and file share their name,
// ignoring case. The result has no trailing separator.
std::string channelDirectory(const std::string& path)
{
    const PathParts p = split(path);
    if (same(p.ext, ".DS") || same(p.ext, "DS")) {
        std::string folder = p.folder;
        // With the separators gone, split() sees the directory's own name as the last part instead
        // of an empty one.
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        const PathParts parent = split(folder);
        if (!folder.empty() && same(parent.name, p.name) &&
            (same(parent.ext, ".DIR") || same(parent.ext, "DIR")))
            return folder;
    }
    return p.folder + p.name + ".DIR";
}

// The .DS file beside its channel directory, with the data set's own name and extension.
std::string besideDirectory(const std::string& path)
{
    const PathParts p = split(path);
    const PathParts dir = split(channelDirectory(path));
    return dir.folder + p.name + p.ext;
}

// The whole source is read before the target is touched, so an unreadable source leaves the target
// as it was.
bool copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(host(from), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    return os::replaceFile(host(to), bytes);
}

// A missing key reads as 0, which callers take as no channels or no type.
int readInt(const char* path, const char* key)
{
    return static_cast<int>(GetPrivateProfileInt(kDataSection, key, 0, path));
}

bool writeInt(const char* path, const char* key, int value)
{
    return WritePrivateProfileString(kDataSection, key, std::to_string(value).c_str(), path);
}

// `keyFormat` must hold exactly one %d, which takes the channel number. A missing key gives an
// empty name.
std::string channelName(const char* path, const char* keyFormat, int n)
{
    char name[DS_MAX_PATH] = {};
    GetPrivateProfileString(kDataSection, os::format(keyFormat, n).c_str(), "", name, DS_MAX_PATH, path);
    return name;
}

// Joins the stored name to the channel directory: with SEP_CHANNEL1=SEP1.GEL, "/gels/run1.DS"
// gives "/gels/run1.DIR/SEP1.GEL". The buffer is emptied first, so a null path or a missing key
// leaves an empty string and not old contents.
int channelFullName(const char* path, const char* keyFormat, int n, char* buffer)
{
    if (buffer)
        buffer[0] = '\0';
    if (!path)
        return 0;
    const std::string name = channelName(path, keyFormat, n);
    if (name.empty())
        return 0;
    const std::string dir = channelDirectory(path);
    std::string full = dir + split(dir).separator + name;
    // An existing file is returned under its real spelling on this machine. One that does not
    // exist yet is no error: the joined path is returned in the data set's own style.
    if (auto found = os::findFileNoCase(os::hostPath(full)))
        full = found->string();
    return copyOut(full, buffer);
}

// 1 data set; 0 with `reason` 1 (cannot open), 2 (no marker), 3 (no channel directory), or 0 with
// the reason untouched (-1) when the marker's key is missing or 0.
int examine(const char* path, int& reason)
{
    if (!path)
        return reason = 1, 0;
    std::ifstream in(host(path), std::ios::binary);
    if (!in)
        return reason = 1, 0;
    // One byte longer than the read and zeroed, so the text is terminated even when the file is
    // shorter than the read asks for.
    char head[DS_MAX_PATH + 1] = {};
    in.read(head, DS_MAX_PATH);
    // The marker counts only when the first "[" of the first 20 bytes starts it.
    head[20] = '\0';
    // All nine characters must lie within the 20 bytes kept, so the bracket can stand at offset 11
    // at the latest (11 to 19); at 12 the marker is cut short and does not match.
    const char* bracket = std::strchr(head, '[');
    if (!bracket || ::strncasecmp(bracket, "[ZQ_FILE]", 9) != 0)
        return reason = 2, 0;
    if (GetPrivateProfileInt(kMarkerSection, "ZQDSFILE", 0, path) == 0)
        return reason = -1, 0;
    if (!isDirectory(channelDirectory(path)))
        return reason = 3, 0;
    return 1;
}

} // namespace

// Replaces whatever is at `path` with an empty data set. The default channel names are entered at
// once, UNSEP0 to UNSEP2 and SEP1 to SEP2, while both counts stay 0; a caller raises a count when
// the channels are there.
int CreateDSFile(const char* path, int type)
{
    if (!path || !*path)
        return 0;
    fs::path file = host(path);
    // The marker goes in first as plain text, so it stands at the very start of the file, where
    // the marker test looks for it.
    if (!os::replaceFile(file, "[ZQ_FILE]\r\n"))
        return 0;
    bool ok = WritePrivateProfileString(kMarkerSection, "ZQDSFILE", "1", path);
    ok = ok && writeInt(path, "DSFILETYPE", type);
    ok = ok && writeInt(path, "DS_UNSEP_CHANNEL_COUNT", 0);
    for (int i = 0; ok && i <= 2; ++i)
        ok = setUnSepChannelName(path, i) == 1;
    ok = ok && writeInt(path, "DS_SEP_CHANNEL_COUNT", 0);
    for (int i = 1; ok && i <= 2; ++i)
        ok = setSepChannelName(path, i) == 1;
    if (!ok)
        return 0;
    std::error_code ec;
    const fs::path dir = host(channelDirectory(path));
    // A directory that already exists is no error and keeps its files.
    fs::create_directory(dir, ec);
    return 1;
}

int IsZQDSFile(const char* path)
{
    int reason = 0;
    return examine(path, reason);
}

// Only the codes 1 to 3 reach the caller; on success, or when the marker's key is missing or 0,
// `reason` keeps the value it came in with.
int IsZQDSFileEx(const char* path, int& reason)
{
    int found = 0;
    const int result = examine(path, found);
    if (found > 0)
        reason = found;
    return result;
}

// Nothing is held open: this only tests that the set has a nonzero channel count or, failing that,
// a channel directory.
int OpenDSFile(const char* path)
{
    if (!path)
        return 0;
    if (getSepChannelCount(path) != 0 || getUnSepChannelCount(path) != 0)
        return 1;
    return isDirectory(channelDirectory(path)) ? 1 : 0;
}

// Refreshes the copy of the .DS file inside its channel directory, "/gels/run1.DS" to
// "/gels/run1.DIR/run1.DS". The result is 1 whether or not a copy was made.
int CloseDSFile(const char* path)
{
    if (!path)
        return 1;
    const std::string dir = channelDirectory(path);
    const PathParts p = split(path);
    const std::string copy = dir + split(dir).separator + p.name + p.ext;
    std::error_code ec;
    // When `path` already names the inner copy, source and target are one file and nothing is
    // copied. If the copy does not exist yet, the comparison yields false and it is made.
    if (!fs::equivalent(host(path), host(copy), ec))
        copyFile(path, copy);
    return 1;
}

int getSepChannelCount(const char* path)
{
    return path ? readInt(path, "DS_SEP_CHANNEL_COUNT") : 0;
}

int getUnSepChannelCount(const char* path)
{
    return path ? readInt(path, "DS_UNSEP_CHANNEL_COUNT") : 0;
}

// Returns -1 when the count could not be stored, unlike its unseparated counterpart, which returns
// `n` in any case.
int setSepChannelCount(const char* path, int n)
{
    return path && writeInt(path, "DS_SEP_CHANNEL_COUNT", n) ? n : -1;
}

int setUnSepChannelCount(const char* path, int n)
{
    if (path)
        writeInt(path, "DS_UNSEP_CHANNEL_COUNT", n);
    return n;
}

int getSepChannelName(const char* path, int n, char* buffer)
{
    return copyOut(path ? channelName(path, "SEP_CHANNEL%d", n) : std::string(), buffer);
}

int getUnSepChannelName(const char* path, int n, char* buffer)
{
    return copyOut(path ? channelName(path, "UNSEP_CHANNEL%d", n) : std::string(), buffer);
}

int setSepChannelName(const char* path, int n)
{
    return path && WritePrivateProfileString(kDataSection, os::format("SEP_CHANNEL%d", n).c_str(),
                                             os::format("SEP%d.GEL", n).c_str(), path)
               ? 1
               : 0;
}

int setUnSepChannelName(const char* path, int n)
{
    return path && WritePrivateProfileString(kDataSection, os::format("UNSEP_CHANNEL%d", n).c_str(),
                                             os::format("UNSEP%d.GEL", n).c_str(), path)
               ? 1
               : 0;
}

int getDSDIRFullPath(const char* path, char* buffer)
{
    return copyOut(path ? channelDirectory(path) : std::string(), buffer);
}

// The folder keeps its trailing separator, unlike the result of getDSDIRFullPath. For a path to
// the inner copy it is the channel directory itself.
int getDSFullPath(const char* path, char* buffer)
{
    return copyOut(path ? split(path).folder : std::string(), buffer);
}

int getSepChannelFullName(const char* path, int n, char* buffer)
{
    return channelFullName(path, "SEP_CHANNEL%d", n, buffer);
}

int getUnSepChannelFullName(const char* path, int n, char* buffer)
{
    return channelFullName(path, "UNSEP_CHANNEL%d", n, buffer);
}

int getDSFileType(const char* path)
{
    return path ? readInt(path, "DSFILETYPE") : 0;
}

int setDSFileType(const char* path, int type)
{
    if (path)
        writeInt(path, "DSFILETYPE", type);
    return 0;
}

// The .DS file goes first; if it cannot be moved, the channel directory is left alone. 1 means
// both are in the trash.
int DeleteDSFile(const char* path)
{
    if (!path)
        return 0;
    if (!imag::moveToTrash(host(besideDirectory(path))))
        return 0;
    return imag::moveToTrash(host(channelDirectory(path))) ? 1 : 0;
}

int DeleteDSAll(const char* path)
{
    DeleteDSFile(path);
    return 1;
}

int CopyDSFile(const char* source, const char* target)
{
    if (!source || !target)
        return 0;
    const PathParts s = split(source);
    // Goes through the channel directory so that a source given as the inner copy still leads to
    // the outer .DS file.
    const std::string sourceDs = split(channelDirectory(source)).folder + s.name + ".DS";
    const PathParts t = split(target);
    const std::string targetDir = t.folder + t.name + ".DIR";
    // The copy replaces an existing target in one step, so a failed copy keeps the old one.
    copyFile(sourceDs, target);
    std::error_code ec;
    fs::create_directory(host(targetDir), ec);
    const std::string sourceDir = channelDirectory(source);
    const std::string keptCopy = sourceDir + split(sourceDir).separator + s.name + s.ext;
    const std::string targetCopy = targetDir + t.separator + t.name + t.ext;
    // The copy kept in the source's directory is preferred; a set without one falls back on the
    // outer .DS file.
    if (copyFile(keptCopy, targetCopy))
        return 1;
    return copyFile(sourceDs, targetCopy) ? 1 : 0;
}

int RenameDSFile(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath)
        return 0;
    const std::string oldDs = besideDirectory(oldPath);
    const std::string oldDir = channelDirectory(oldPath);
    const PathParts n = split(newPath);
    const std::string newDir = n.folder + n.name + ".DIR";
    std::error_code ec;
    // The directory moves first: when it cannot (a directory of that name holds files), nothing
    // has changed yet. A .DS file moved without its directory would name channels that are not
    // there, and the old name would be gone.
    fs::rename(host(oldDir), os::hostPath(newDir), ec);
    if (ec)
        return 0;
    // A rename replaces an existing file at the new path.
    fs::rename(host(oldDs), os::hostPath(newPath), ec);
    if (ec) {
        std::error_code back;
        // Puts the directory back under its old name, so the .DS file and its channels stay
        // together.
        fs::rename(os::hostPath(newDir), host(oldDir), back);
        return 0;
    }
    const PathParts o = split(oldPath);
    // The inner copy moved along with the directory but still has its old name. The outer names
    // have changed by now, so a 0 from here concerns this copy alone.
    const std::string oldCopy = newDir + n.separator + o.name + o.ext;
    const std::string newCopy = newDir + n.separator + n.name + n.ext;
    ec.clear();
    fs::rename(host(oldCopy), os::hostPath(newCopy), ec);
    return ec ? 0 : 1;
}

int scanDS(const char* path)
{
    if (!CreateDSFile(path, DS_SCAN_TYPE))
        return 0;
    // The count must be written before CloseDSFile, which copies the file as it stands into the
    // channel directory.
    setUnSepChannelCount(path, 2);
    CloseDSFile(path);
    return 1;
}

// Opening serves to check the set and refresh its inner copy; no handle or state remains
// afterwards.
int openDSSep(const char* path)
{
    if (!OpenDSFile(path))
        return 0;
    CloseDSFile(path);
    return 1;
}

int openDSUnSep(const char* path)
{
    return openDSSep(path);
}
