// FolderScan.h -- finding sample files and plate folders: path splitting, wildcard listings and the
// folder scan that the command line and every sample listing use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace batchcall {

/// One file-name pattern with an optional content test: with `contentTest` set a file whose name
/// lacks the pattern's extension still matches when it holds `signature` at `signatureOffset`.
struct PatternRecord {
    std::string pattern;
    std::int32_t contentTest = 0;
    std::vector<std::uint8_t> signature;
    std::int32_t signatureOffset = 0;
};

/// The last component of `path` (the text after its last "\" or "/"); `path` keeps the text before
/// that separator. A path without either separator is all name and becomes empty.
std::string SplitPath(std::string& path);

/// True for a path that does not depend on the current folder: a leading "/" or "\", or a drive
/// letter and ":".
bool IsAbsolutePath(const std::string& path);

/// Appends to `list` the entries matching `searchPath` (a folder, a separator and a name pattern
/// with "*" and "?"), as the folder part + "/" + the entry's name, in name order without regard to
/// case; "." and ".." are skipped, links are never taken for folders. With `foldersOnly` only
/// folders are listed, each once. True when the folder held at least one match.
bool ListEntries(const std::string& searchPath, std::vector<std::string>& list, bool foldersOnly);

/// ListEntries with the record's pattern, and its content test when set and not `foldersOnly`.
bool ListMatchingFiles(const PatternRecord& record, std::vector<std::string>& list, bool foldersOnly);

/// The sample files and subfolders of one folder. A folder text holding "*" names every folder it
/// matches and every folder below them, breadth first.
class FolderScan {
public:
    FolderScan() = default;
    FolderScan(const std::string& folder, const std::vector<PatternRecord>& records, bool skipFiles);
    FolderScan(const std::string& folder, const std::vector<std::string>& patterns, bool skipFiles);

    void ScanRecords(const std::string& folder, const std::vector<PatternRecord>& records, bool skipFiles);
    void ScanPatterns(const std::string& folder, const std::vector<std::string>& patterns, bool skipFiles);

    const std::string& folder() const { return m_folder; }
    const std::vector<std::string>& files() const { return m_files; }
    const std::vector<std::string>& subfolders() const { return m_subfolders; }

private:
    template <class Pattern, class Lister>
    void Scan(const std::string& folder, const std::vector<Pattern>& patterns, bool skipFiles, Lister list);

    std::string m_folder;
    std::vector<PatternRecord> m_records;
    std::vector<std::string> m_patterns;
    std::vector<std::string> m_files;
    std::vector<std::string> m_subfolders;
};

} // namespace batchcall
