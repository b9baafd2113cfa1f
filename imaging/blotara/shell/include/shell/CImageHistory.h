// shell/CImageHistory.h -- the change history kept beside an image: which file an image was saved
// or copied from, how and when, in a small profile file of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// One record of an image's history.
struct CImageHistoryEntry {
    std::string fileName;
    std::string operation;
    std::string parameter;
    std::string date;
    std::string time;
};

/// The history of one image, read from and written to its ".log" file: section "number_of_changes"
/// holds the count under the empty key, section "changes" the records under the keys 1 to n, each
/// with its five fields joined by "+". The file goes through core's profile reader and writer, so
/// values are read whole and every change replaces the file in one step.
class CImageHistory {
public:
    CImageHistory() = default;
    CImageHistory(const CImageHistory&) = delete;
    CImageHistory& operator=(const CImageHistory&) = delete;

    /// Reads the history of the image at `imagePath`. A missing file or a count of 0 leaves the list
    /// as it was and gives false; otherwise the list is replaced by the records read, and a missing
    /// or empty record ends the reading with false, keeping the records before it.
    bool Load(std::string_view imagePath);
    /// Load from the history file itself.
    bool LoadFile(const std::string& historyFile);
    /// Writes the list as the history of the image at `imagePath`; always true (a write that fails,
    /// as in a read-only folder, goes unnoticed).
    bool Save(std::string_view imagePath) const;
    /// Appends the record split from one history line; always true.
    bool Add(std::string_view line);

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    std::string GetFileName(int i) const { return at(i).fileName; }
    std::string GetOperation(int i) const { return at(i).operation; }
    std::string GetParameter(int i) const { return at(i).parameter; }
    std::string GetDate(int i) const { return at(i).date; }
    std::string GetTime(int i) const { return at(i).time; }

    /// The history file of an image: its path with the extension ".log"; for a data set (".ds" in
    /// any case) the same name inside the data set's folder (the name with ".DIR").
    static std::string HistoryFilePath(std::string_view imagePath);
    /// The five fields of a line, each up to the next "+"; what follows the fifth field's "+" is
    /// dropped, fields past the end of the line stay empty.
    static CImageHistoryEntry Split(std::string_view line);
    /// The line of an entry: its fields joined by "+".
    static std::string Join(const CImageHistoryEntry& entry);

private:
    const CImageHistoryEntry& at(int i) const { return m_entries.at(static_cast<std::size_t>(i)); }

    std::vector<CImageHistoryEntry> m_entries;
};
