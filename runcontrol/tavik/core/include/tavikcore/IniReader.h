// IniReader.h -- one section of an INI file read whole, as lines, a joined text or a table.
#pragma once

#include <os/Profile.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavik {

/// What a section read found.
enum class SectionRead { Ok, Missing, OpenFailed, ReadFailed };

/// The lines of `section` as they stand in `file` (comments left out), read whole however long
/// they are. A section without lines counts as missing.
SectionRead readSectionLines(const std::string& file, const std::string& section,
                             std::vector<std::string>& lines);

/// While one lives, readSectionLines on this thread reads each file once and takes every further
/// section of it from that reading: loading the tables reads dozens of sections of one file, and
/// each read of the whole file again cost more than the rest of the loading.
class SectionCache {
public:
    SectionCache();
    ~SectionCache();
    SectionCache(const SectionCache&) = delete;
    SectionCache& operator=(const SectionCache&) = delete;

    /// The file as read first while this cache lives; null when it cannot be read.
    const os::ProfileSections* file(const std::string& path);

private:
    std::map<std::string, std::unique_ptr<os::ProfileSections>> m_files;
    SectionCache* m_outer;
};

/// Appends `line` to `joined` as an instruction text joins its lines: a line ending in the two
/// characters backslash and n gets a line break in their place, a line ending (after blanks) in a
/// backslash loses it and is continued by the next line, any other line is followed by a break.
/// `pendingBreak` carries, from one call to the next, whether a break is owed before the next line.
void appendIniLine(std::string& joined, const std::string& line, bool& pendingBreak);

/// The lines split into `columns` columns at tab characters (runs of tabs count as one); each
/// value is trimmed, a missing column reads as "", a line without any token gives no row.
std::vector<std::vector<std::string>> splitTable(const std::vector<std::string>& lines, int columns);

} // namespace tavik
