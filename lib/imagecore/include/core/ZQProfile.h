// core/ZQProfile.h -- CZQProfile: INI files read and rewritten with a line parser of its own.
#pragma once

#include <ui/Object.h>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

/// The calling conventions of the private-profile functions over a parser of its own: nothing is
/// trimmed around "=" (blanks belong to key and value), keys and sections compare without regard to
/// case, lines are read whole, files are written with CR LF. A change is written to a temporary
/// file of its own beside the file and renamed over it under the file's lock ("<file>.lock"), so a
/// failed write leaves the file as it was; a section write also keeps the previous file under the
/// backup name (the last character replaced by "B"; the name with "B" appended when that would be
/// the file itself).
class CZQProfile : public CObject {
    DECLARE_DYNCREATE(CZQProfile)

public:
    // Line classes of GetKeyValue.
    static constexpr int kNone = 0;
    static constexpr int kSection = 2;
    static constexpr int kKey = 3;
    static constexpr int kComment = 4;

    /// The value of `key` in `section`, or the default (none: empty), cut to size - 1 characters and
    /// NUL-ended; the characters copied. A null section lists the section names, a null key the
    /// section's keys, each NUL-ended (cut to size - 2 characters).
    virtual std::uint32_t ZQGetPrivateProfileString(const char* section, const char* key,
                                                    const char* defaultValue, char* buffer,
                                                    std::uint32_t size, const char* file);
    /// The section's key=value strings, each NUL-ended, the list ended by one more NUL.
    virtual std::uint32_t ZQGetPrivateProfileSection(const char* section, char* buffer, std::uint32_t size,
                                                     const char* file);
    /// Sets (null value: deletes) the key, creating section and file as needed; a null key deletes
    /// the section. 1 written (or nothing to delete), 0 not.
    virtual int ZQWritePrivateProfileString(const char* section, const char* key, const char* value,
                                            const char* file);
    /// Replaces the section's contents with the NUL-ended key=value strings of `text` (ended by one
    /// more NUL); 1 written, 0 not.
    virtual int ZQWritePrivateProfileSection(const char* section, const char* text, const char* file);
    /// The leading decimal number of the value; the default when the file, section or key is missing
    /// or the value is "none".
    virtual unsigned ZQGetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                            const char* file);

    /// Classifies one line (without its line end) and splits it into key and value.
    int GetKeyValue(const char* line, std::string& key, std::string& value) const;
    /// Reads lines up to the header of section `name` (1; the stream then stands behind it) or the
    /// end (0). Without a name, lists every section name into `list`.
    int FindSection(std::istream& file, const char* name, char* list, std::uint32_t& count,
                    std::uint32_t maximum);
    /// Reads lines of the current section: 1 the key was found (its value in *value), 2 the next
    /// section was reached (when stopAtSection), 0 the end. Without a key, lists the key names (when
    /// `value` is given) or the key=value lines into `list`.
    int FindKeyValue(std::istream& file, const char* key, std::string* value, int stopAtSection, char* list,
                     std::uint32_t& count, std::uint32_t maximum);
    /// Copies `source` to `target` line by line with the change; 1 when the change was made.
    int FindWriteSection(std::istream& source, std::ostream& target, const char* section, const char* key,
                         const char* value, const char* sectionText, int replace);
    /// Copies a text file, replacing the target whole; 1 copied, 0 when either file cannot be used.
    int FileTextCopy(const char* source, const char* target);
    /// Appends characters of `source` at `count` while fewer than `length` were taken and `count` is
    /// below `maximum`; the new count.
    std::uint32_t BufferCopy(char* target, const char* source, std::uint32_t& count, std::uint32_t length,
                             std::uint32_t maximum);
};
