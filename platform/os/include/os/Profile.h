// Profile.h -- INI files with the semantics of the Windows profile functions.
#pragma once

#include <cstdint>

// A file name may be Windows-style; it is mapped with os::hostPath and looked up without regard to
// case. Sections and keys compare without regard to ASCII case. Lines starting with ';' are
// comments. Writes replace the file atomically and keep the rest of it (comments, other sections,
// line order) as it was.

/// Copies the value of `key` in `section` (or `defaultValue`, or "" for a null default) into buf,
/// truncated to size-1 characters and NUL-ended; returns the characters copied, not counting the NUL.
/// Surrounding blanks of the value are dropped, as are one pair of matching quotes around it.
/// A null key lists the section's keys and a null section lists the section names, each NUL-ended,
/// with one more NUL at the end; when the list does not fit, it is cut to size-2 characters, ended
/// with two NULs, and size-2 is returned.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                      char* buf, std::uint32_t size, const char* file);
/// The leading decimal number of the value (with an optional sign; "0x" hexadecimal too), 0 when the
/// value does not start with one, `defaultValue` when the key or file is missing.
unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
/// Sets `key` in `section` to `value`, creating section, key and file as needed. A null key deletes
/// the section; a null value deletes the key. False when the file cannot be read or written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
/// Replaces the lines of `section` by `lines` ("key=value" strings, each NUL-ended, one more NUL at
/// the end; null for none), in one atomic replacement of the file; creates the section when
/// missing. False when a line holds a line break or the file cannot be read or written.
bool WritePrivateProfileSection(const char* section, const char* lines, const char* file);
/// The section names, each NUL-ended, with one more NUL at the end; truncation as for lists above.
std::uint32_t GetPrivateProfileSectionNames(char* buf, std::uint32_t size, const char* file);
/// The section's lines "key=value" (and other non-comment lines as they stand), each NUL-ended, with
/// one more NUL; truncation as for lists above.
std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size, const char* file);

#include <memory>
#include <string>
#include <vector>

namespace os {

namespace detail {
class ProfileFile;
}

/// A file read once for a caller that reads many of its sections in a row: section() gives the
/// lines GetPrivateProfileSection would give at the time of reading, without reading it again.
class ProfileSections {
public:
    /// Null when the file cannot be read.
    static std::unique_ptr<ProfileSections> read(const char* file);
    ~ProfileSections();
    ProfileSections(const ProfileSections&) = delete;
    ProfileSections& operator=(const ProfileSections&) = delete;

    /// The section's lines "key=value" (and other non-comment lines as they stand), each cut at a
    /// NUL as the list GetPrivateProfileSection fills would cut it.
    std::vector<std::string> section(const char* name) const;

private:
    explicit ProfileSections(std::unique_ptr<detail::ProfileFile> file);
    std::unique_ptr<detail::ProfileFile> m_file;
};

/// The whole value of `key` in `section` (or `defaultValue`) as GetPrivateProfileString gives it,
/// however long it is: no caller needs to guess a buffer size.
std::string readProfileString(const char* section, const char* key, const char* defaultValue,
                              const char* file);

/// True when the profile file exists but cannot be read (a folder, a FIFO or other file that is not
/// a regular one, no permission): the functions above read it as empty and never replace it, so a
/// caller that is about to ask for a change can say so first.
bool profileUnreadable(const char* file);

} // namespace os
