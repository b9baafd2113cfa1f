// TaggedLineFile.h -- line files whose tag lines ("<esd>") open sections of tab-separated lines;
// log.xml, the list of files a run produced in a sample folder, is one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace batchcall {

/// A tagged line file in memory: its entries, each a tag with the lines filed under it.
class CZQIniFile {
public:
    struct Entry {
        std::string name;
        std::vector<std::vector<std::string>> lines;
        int breakAfterName = 0; ///< 1: a line break follows the tag; 0: two tabs and a line break
        int reserved = 0;
    };

    explicit CZQIniFile(std::string path);
    virtual ~CZQIniFile() = default;

    /// Reads the file into the entries made by InitEntries. Lines under a tag no entry names, and
    /// lines before the first tag, are dropped. False when the file cannot be read.
    virtual bool Load();
    /// Files `text` (the whole content) into the entries, as Load does with the file's bytes.
    void Parse(std::string_view text);
    /// Writes the entries back: first copies the file to its name + ".temp" (a failed copy shows
    /// "Cannot create a backup copy" and writes nothing), then replaces the file through a
    /// temporary file, so a reader never meets half a file. False when nothing was written.
    /// Without `sync` the new file is whole for every reader but not yet flushed to disk; the
    /// backup, a copy of what is on disk already, never is. The reason of a failure goes to
    /// *error when given.
    bool Save(bool sync = true, std::string* error = nullptr);
    /// The text Save writes.
    std::string Text() const;

    const std::string& path() const { return m_path; }
    std::vector<Entry>& entries() { return m_entries; }
    const std::vector<Entry>& entries() const { return m_entries; }

protected:
    virtual void InitEntries() { }

    std::string m_path;
    std::string m_text;
    std::vector<Entry> m_entries;
};

/// log.xml: the fixed tags of the produced-files list.
class CHtmlFile : public CZQIniFile {
public:
    /// Section numbers of the tags that receive files.
    enum Section { kEsd = 2, kAbd = 4, kScf = 6, kFasta = 8, kTxt = 10 };

    /// Loads the file at `path` (a missing or empty file gives the bare tags).
    explicit CHtmlFile(std::string path);

protected:
    void InitEntries() override;
};

} // namespace batchcall
