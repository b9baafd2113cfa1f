// FolderScan.cpp -- wildcard listings of folders, in the order a case-blind file system lists them.
#include "batchcall/FolderScan.h"

#include <os/FileIo.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace batchcall {

namespace {

// Turns wildcard paths into lists of files and subfolders. Enumerate reads, filters and sorts one
// folder; ListEntries and ListMatchingFiles build on it and append to the caller's list, the
// latter also choosing files by extension or by bytes at a given offset. FolderScan runs either
// kind of pattern through the shared Scan, which clears m_files and m_subfolders and fills them
// again. A '*' in the folder itself makes Scan walk down through the subfolders it finds.
struct Entry {
    std::string name;
    bool folder = false;
};

std::string HostFolder(const std::string& folder)
{
    // opendir fails on an empty name, so a pattern without a folder is looked up in the current
    // one.
    return folder.empty() ? std::string(".") : os::hostPath(folder).string();
}

// The entries of `folder` whose names match `pattern` without regard to case. The names are
// sorted, also without regard to case, because the listings decide the order samples are
// processed in and readdir's order is an accident of the file system.
std::vector<Entry> Enumerate(const std::string& folder, std::string pattern)
{
    // fnmatch takes the dot literally, so without this a name such as "README" would not match.
    if (pattern == "*.*") // the everything-pattern of the systems these patterns come from
        pattern = "*";
    std::vector<Entry> out;
    const std::string host = HostFolder(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
    // A folder that cannot be opened looks the same to the callers as one without a match: an
    // empty list.
    if (!dir)
        return out;
    while (const dirent* d = ::readdir(dir.get())) {
        // FNM_PERIOD is not set, so "*" also matches names that begin with a dot, "." and ".."
        // among them. The callers drop those two.
        if (::fnmatch(pattern.c_str(), d->d_name, FNM_CASEFOLD) != 0)
            continue;
        Entry e{d->d_name, false};
        if (d->d_type == DT_DIR) {
            e.folder = true;
        } else if (d->d_type == DT_UNKNOWN) {
            struct stat st;
            // Some file systems leave the type unknown. lstat does not follow links, so a link to
            // a folder counts as no folder here, just as its DT_LNK type does elsewhere, and the
            // walk in Scan cannot be led round in a circle by one.
            e.folder = ::lstat((host + "/" + e.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
        // Names that differ only in case fall back to byte order, so "A.abd" comes before "a.abd"
        // on every run.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // A slash after an empty folder would turn a relative name into a path from the root.
    return folder.empty() ? name : folder + "/" + name;
}

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The length is tested first because the subtraction would wrap round for a tail longer than
    // the string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool HoldsSignature(const std::string& path, const PatternRecord& record)
{
    // A record without a signature accepts any file that reaches this test, without opening it.
    if (record.signature.empty())
        return true;
    if (record.signatureOffset < 0)
        return false;
    os::UniqueFd fd(::open(os::hostPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    std::vector<std::byte> bytes(record.signature.size());
    os::IoResult r = os::preadAll(fd.get(), bytes, record.signatureOffset);
    // A short read is no match: a 10-byte file with a 4-byte signature wanted at offset 8 yields
    // only 2 bytes.
    return r.ok() && r.bytes == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), record.signature.begin(),
                      [](std::byte a, std::uint8_t b) { return std::to_integer<std::uint8_t>(a) == b; });
}

} // namespace

std::string SplitPath(std::string& path)
{
    // Either kind of slash separates. "a/b/c.esd" returns "c.esd" and leaves "a/b" in the caller's
    // string; "a/b/" returns an empty name.
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
        std::string name = std::move(path);
        // A moved-from string has no specified content, so it is emptied explicitly: without a
        // separator there is no folder part.
        path.clear();
        return name;
    }
    std::string name = path.substr(cut + 1);
    path.erase(cut);
    return name;
}

bool IsAbsolutePath(const std::string& path)
{
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return true;
    // A drive letter and colon are enough, so "C:x.esd" counts as absolute too.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool ListEntries(const std::string& searchPath, std::vector<std::string>& list, bool foldersOnly)
{
    std::string folder = searchPath;
    const std::string pattern = SplitPath(folder);
    const std::vector<Entry> entries = Enumerate(folder, pattern);
    for (const Entry& e : entries) {
        if (e.name == "." || e.name == "..")
            continue;
        if (foldersOnly && !e.folder)
            continue;
        std::string path = Join(folder, e.name);
        // Scan asks for the same subfolders once per pattern, so repeats are dropped here. Files
        // are not checked: one that matches two patterns is listed twice.
        if (foldersOnly && std::find(list.begin(), list.end(), path) != list.end())
            continue;
        list.push_back(std::move(path));
    }
    // The result tells whether the pattern matched any entry, not whether the list grew: for "*"
    // the entries "." and ".." already make it true.
    return !entries.empty();
}

bool ListMatchingFiles(const PatternRecord& record, std::vector<std::string>& list, bool foldersOnly)
{
    if (record.contentTest == 0 || foldersOnly)
        return ListEntries(record.pattern, list, foldersOnly);
    std::string folder = record.pattern;
    const std::string namePattern = SplitPath(folder);
    const std::size_t dot = namePattern.rfind('.');
    // "*.ABD" gives ".abd". A pattern without a dot gives an empty extension, and then the
    // signature alone decides.
    const std::string extension = dot == std::string::npos ? std::string() : Lower(namePattern.substr(dot));
    // Every name is fetched, since a file with another extension can still qualify by its content.
    const std::vector<Entry> entries = Enumerate(folder, "*");
    for (const Entry& e : entries) {
        if (e.name == "." || e.name == ".." || e.folder)
            continue;
        std::string path = Lower(Join(folder, e.name));
        // The extension is tried first, so a file is opened only when its name does not settle the
        // matter.
        if ((!extension.empty() && EndsWith(path, extension)) || HoldsSignature(Join(folder, e.name), record))
            list.push_back(std::move(path));
    }
    return !entries.empty();
}

FolderScan::FolderScan(const std::string& folder, const std::vector<PatternRecord>& records, bool skipFiles)
{
    ScanRecords(folder, records, skipFiles);
}

FolderScan::FolderScan(const std::string& folder, const std::vector<std::string>& patterns, bool skipFiles)
{
    ScanPatterns(folder, patterns, skipFiles);
}

template <class Pattern, class Lister>
void FolderScan::Scan(const std::string& folder, const std::vector<Pattern>& patterns, bool skipFiles,
                      Lister list)
{
    m_files.clear();
    m_subfolders.clear();
    if (folder.find('*') != std::string::npos) {
        ListEntries(folder, m_subfolders, true);
        // By position: the visit appends to the list it walks.
        for (std::size_t i = 0; i < m_subfolders.size(); ++i) {
            // This must be a copy: ListEntries appends to m_subfolders, and a reference into it
            // would dangle once the vector moves its storage.
            const std::string visited = m_subfolders[i];
            m_folder = visited;
            for (const Pattern& p : patterns) {
                ListEntries(visited + "/*", m_subfolders, true);
                list(visited, p);
            }
        }
        return;
    }
    m_folder = folder;
    for (const Pattern& p : patterns) {
        // Without a '*' in the folder only its direct subfolders are listed, and an empty pattern
        // list yields none.
        ListEntries(Join(folder, "*"), m_subfolders, true);
        if (!skipFiles)
            list(folder, p);
    }
}

void FolderScan::ScanRecords(const std::string& folder, const std::vector<PatternRecord>& records,
                             bool skipFiles)
{
    m_records = records;
    Scan(folder, records, skipFiles, [this](const std::string& f, const PatternRecord& r) {
        // The copy takes the folder into its pattern, while m_records keeps the patterns as they
        // were given.
        PatternRecord inFolder = r;
        inFolder.pattern = Join(f, r.pattern);
        ListMatchingFiles(inFolder, m_files, false);
    });
}

void FolderScan::ScanPatterns(const std::string& folder, const std::vector<std::string>& patterns,
                              bool skipFiles)
{
    m_patterns = patterns;
    Scan(folder, patterns, skipFiles,
         [this](const std::string& f, const std::string& p) { ListEntries(Join(f, p), m_files, false); });
}

} // namespace batchcall
