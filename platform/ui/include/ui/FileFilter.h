// FileFilter.h -- the file-type filters of file dialogs: "Title|pattern;pattern|...||" read into
// entries, and a file name matched against a pattern as the old dialogs matched it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct FileFilterEntry {
    std::string title;
    std::vector<std::string> patterns; // "*.ds", "*.*"; blanks around each are dropped
};

/// The entries of a filter in the "Title|patterns|Title|patterns||" form. A title without its
/// patterns (the text ends early) is left out; the empty pair the closing bars make ends the list.
std::vector<FileFilterEntry> parseFileFilter(std::string_view filter);

/// True when `name` matches `pattern`: '*' stands for any run of characters, '?' for one, letters
/// match without regard to case, and "*.*" matches every name, also one without a dot.
bool matchesFilePattern(std::string_view name, std::string_view pattern);

/// True when `name` matches one of the entry's patterns.
bool matchesFileFilter(std::string_view name, const FileFilterEntry& entry);

/// The filter with each letter of its patterns written as a class of both cases ("*.icp" becomes
/// "*.[iI][cC][pP]"), titles as they were: for a chooser that matches patterns with regard to
/// case, so that a file named in capitals (Sequencing.ICP) is listed as the old dialogs listed it.
std::string caseBlindFileFilter(std::string_view filter);

} // namespace ui
