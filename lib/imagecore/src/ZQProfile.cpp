// ZQProfile.cpp -- CZQProfile: its line parser, searches, reads and rewrites.
#include "core/ZQProfile.h"

#include <os/AtomicFile.h>
#include <os/FileLookup.h>
#include <os/LockFile.h>
#include <os/Numbers.h>
#include <os/Root.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

// Reads and rewrites text profiles made of [section] headers and key=value lines, which
// GetKeyValue sorts into headers, comments and keys. Reading takes two steps on one stream:
// FindSection stops just behind the wanted header, and FindKeyValue carries on from there.
// ZQWritePrivateProfileString and ZQWritePrivateProfileSection take a lock, read the whole file
// into memory, let FindWriteSection produce the new text and hand it to os::replaceFile. Section
// and key names match without regard to case.
IMPLEMENT_DYNCREATE(CZQProfile, CObject)

namespace {

// The lengths are compared first because a string_view need not end in a NUL: "Key" matches "KEY"
// but not "Keys".
bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

fs::path resolve(const char* file)
{
    fs::path p = os::hostPath(file);
    if (auto found = os::findFileNoCase(p))
        return *found;
    return p;
}

bool fileExists(const fs::path& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// One whole line without its line end (LF, or CR LF as written on disk).
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void writeLine(std::ostream& out, std::string_view line)
{
    out << line << "\r\n";
}

// Splits a block of NUL-ended strings that closes with an empty one, so an empty line cannot be
// passed in it. A null pointer gives no strings.
std::vector<std::string> strings(const char* text)
{
    std::vector<std::string> out;
    for (const char* p = text; p && *p; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

// A copy of `text` into `buffer` of `size`, cut to size - 1 characters and NUL-ended; its length.
std::uint32_t copyText(std::string_view text, char* buffer, std::uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// Ends a list built by BufferCopy within size - 2 characters: one more NUL when it fit, else a NUL
// at size - 1; the characters of the list.
std::uint32_t endList(char* buffer, std::uint32_t size, std::uint32_t count, bool fitted, bool lessOne)
{
    if (size < 2) {
        if (buffer && size == 1)
            buffer[0] = '\0';
        return 0;
    }
    // With a size of 10 a list may fill 8 characters. The names ab and cd take 6 with their NULs;
    // a further NUL at 6 closes the list, and the result is 6, or 5 when `lessOne` leaves out the
    // last item's NUL.
    if (fitted) {
        buffer[count] = '\0';
        return lessOne && count > 0 ? count - 1 : count;
    }
    buffer[size - 1] = '\0';
    buffer[size - 2] = '\0';
    return size - 2;
}

// The temporary and backup names: the last character replaced, or the letter appended when the
// replacement would name the file itself.
fs::path sibling(const fs::path& file, char letter)
{
    std::string name = file.filename().string();
    // With 'B', app.ini becomes app.inB, but app.tab already ends in that letter and becomes
    // app.tabB. `letter` must be upper case for this test to work.
    if (!name.empty() && std::toupper(static_cast<unsigned char>(name.back())) != letter)
        name.back() = letter;
    else
        name += letter;
    return file.parent_path() / name;
}

// The lock is a file of its own, such as app.ini.lock, so it can be taken before the profile
// exists.
os::LockFile lockFor(const fs::path& file)
{
    fs::path lockPath = file;
    lockPath += ".lock";
    return os::LockFile(lockPath, os::LockFile::Kind::Exclusive, 0644);
}

} // namespace

// Returns the kind of line and splits it. Leading blanks are skipped but those around '=' are
// kept: "A = 1" gives the key "A " and the value " 1". A line without '=' counts as a key with an
// empty value, and a blank line as an empty key, so callers that must tell them apart look for the
// '=' themselves.
int CZQProfile::GetKeyValue(const char* line, std::string& key, std::string& value) const
{
    key.clear();
    value.clear();
    if (!line)
        return kNone;
    std::string_view s(line);
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    s.remove_prefix(i);
    if (!s.empty() && s[0] == ';')
        return kComment;
    const bool header = !s.empty() && s[0] == '[';
    if (header)
        s.remove_prefix(1);
    const std::size_t eq = s.find('=');
    key = std::string(s.substr(0, eq));
    if (header) {
        if (!key.empty() && key.back() == ']')
            key.pop_back();
        if (eq != std::string_view::npos)
            value = std::string(s.substr(eq + 1));
        return kSection;
    }
    if (eq != std::string_view::npos) {
        std::size_t v = eq + 1;
        // Further '=' right after the first are dropped: "A==1" gives the value "1", so no value
        // can start with one.
        while (v < s.size() && (s[v] == '=' || s[v] == '\r' || s[v] == '\n'))
            ++v;
        value = std::string(s.substr(v));
    }
    return kKey;
}

// `count` is the fill level, kept by the caller over many calls. Characters past `maximum` are
// dropped without a sign, so callers compare the two afterwards. No NUL is added here; the list
// callers include it in `length`.
std::uint32_t CZQProfile::BufferCopy(char* target, const char* source, std::uint32_t& count,
                                     std::uint32_t length, std::uint32_t maximum)
{
    for (std::uint32_t taken = 0; taken < length && count < maximum; ++taken)
        target[count++] = source[taken];
    return count;
}

// With `name` it returns 1 and leaves the stream just behind the matching header, where
// FindKeyValue has to start. Without it the whole file is read, the section names go into `list`
// with their NULs, and the result is 0.
int CZQProfile::FindSection(std::istream& file, const char* name, char* list, std::uint32_t& count,
                            std::uint32_t maximum)
{
    std::string line, key, value;
    while (readLine(file, line)) {
        if (GetKeyValue(line.c_str(), key, value) != kSection)
            continue;
        if (name) {
            if (same(key, name))
                return 1;
        } else if (list) {
            BufferCopy(list, key.c_str(), count, static_cast<std::uint32_t>(key.size() + 1), maximum);
        }
    }
    return 0;
}

// With `key` it returns 1 at the first match, so the upper one of two equal keys counts. Without
// `key` it lists the keys, as bare names when `value` is given and as "key=value" otherwise. A
// result of 2 means the next header ended the search, 0 the end of the file.
int CZQProfile::FindKeyValue(std::istream& file, const char* key, std::string* value, int stopAtSection,
                             char* list, std::uint32_t& count, std::uint32_t maximum)
{
    std::string line, k, v;
    while (readLine(file, line)) {
        const int code = GetKeyValue(line.c_str(), k, v);
        if (code == kNone)
            return 0;
        if (code == kSection) {
            if (stopAtSection)
                return 2;
            continue;
        }
        if (code != kKey)
            continue;
        // The empty key is a key like any other when asked for (a change log keeps its count
        // under it); a blank line, with no "=", is no key at all.
        const bool keyLine = !k.empty() || line.find('=') != std::string::npos;
        // In a list of names an empty one would read as the end of the list, so listing passes it
        // over.
        if (!keyLine || (!key && k.empty()))
            continue;
        if (key) {
            if (same(k, key)) {
                if (value)
                    *value = v;
                return 1;
            }
        } else if (list) {
            const std::string item = value ? k : k + "=" + v;
            BufferCopy(list, item.c_str(), count, static_cast<std::uint32_t>(item.size() + 1), maximum);
        }
    }
    return 0;
}

// A null section lists the section names and a null key the key names of the section. With both
// given, the value is copied, or the default when file, section or key is not found. The result
// does not count the closing NUL.
std::uint32_t CZQProfile::ZQGetPrivateProfileString(const char* section, const char* key,
                                                    const char* defaultValue, char* buffer,
                                                    std::uint32_t size, const char* file)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    const std::string fallback = defaultValue ? defaultValue : "";
    if (!file || !fileExists(resolve(file)))
        return copyText(fallback, buffer, size);
    std::ifstream in(resolve(file), std::ios::binary);
    std::uint32_t count = 0;
    const std::uint32_t maximum = size >= 2 ? size - 2 : 0;
    if (!section) {
        FindSection(in, nullptr, buffer, count, maximum);
        return endList(buffer, size, count, count < maximum || size < 2, true);
    }
    if (!FindSection(in, section, nullptr, count, 0))
        return copyText(fallback, buffer, size);
    if (key) {
        std::string found;
        if (FindKeyValue(in, key, &found, 1, nullptr, count, 0) == 1)
            return copyText(found, buffer, size);
        return copyText(fallback, buffer, size);
    }
    // `names` is never filled; passing it only tells FindKeyValue to list bare key names.
    std::string names;
    FindKeyValue(in, nullptr, &names, 1, buffer, count, maximum);
    return endList(buffer, size, count, count < maximum, true);
}

// Lists the section as "key=value" items. Unlike the name lists of ZQGetPrivateProfileString, the
// result counts the last item's NUL. It is 0 for a missing section as well as for an empty one.
std::uint32_t CZQProfile::ZQGetPrivateProfileSection(const char* section, char* buffer, std::uint32_t size,
                                                     const char* file)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    if (!file || !section || !*section || !fileExists(resolve(file)))
        return 0;
    std::ifstream in(resolve(file), std::ios::binary);
    std::uint32_t count = 0;
    if (!FindSection(in, section, nullptr, count, 0))
        return 0;
    const std::uint32_t maximum = size >= 2 ? size - 2 : 0;
    FindKeyValue(in, nullptr, nullptr, 1, buffer, count, maximum);
    return endList(buffer, size, count, count < maximum, false);
}

unsigned CZQProfile::ZQGetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                            const char* file)
{
    if (!section || !key || !file || !fileExists(resolve(file)))
        return static_cast<unsigned>(defaultValue);
    // The value is cut to 19 characters. "none" is the sign for a missing key, so a key set to
    // that very word gives the default too.
    char text[20];
    ZQGetPrivateProfileString(section, key, "none", text, sizeof text, file);
    if (std::strcmp(text, "none") == 0)
        return static_cast<unsigned>(defaultValue);
    return static_cast<unsigned>(os::strtol(text, nullptr, 10));
}

// Copies `source` to `target` with one edit and returns 1 if it was made. With `replace` the
// section's contents become `sectionText`. Otherwise `key` and `value` set a key, `key` without
// `value` removes it, and a null `key` removes the whole section.
int CZQProfile::FindWriteSection(std::istream& source, std::ostream& target, const char* section,
                                 const char* key, const char* value, const char* sectionText, int replace)
{
    const std::vector<std::string> text = strings(sectionText);
    const auto writeText = [&](std::string_view header) {
        writeLine(target, header);
        for (const std::string& s : text)
            writeLine(target, s);
        writeLine(target, "");
    };
    bool inSection = false, seen = false, changed = false, textWritten = false;
    std::string line, k, v;
    while (readLine(source, line)) {
        const int code = GetKeyValue(line.c_str(), k, v);
        if (code == kNone)
            return 0;
        if (code == kSection) {
            if (same(k, section)) {
                inSection = seen = true;
                if (replace && sectionText) {
                    writeText(line);
                    changed = textWritten = true;
                } else if (!key) {
                    changed = true; // the header goes: the section is deleted or replaced
                } else {
                    writeLine(target, line);
                }
                continue;
            }
            // The section ended without the key, so it is added before the next header. The
            // section's blank lines were not copied, so the new key directly follows the last old
            // one and one empty line is put back.
            if (inSection && !changed && key && value) {
                writeLine(target, std::string(key) + "=" + value);
                writeLine(target, "");
                changed = true;
            }
            inSection = false;
            writeLine(target, line);
            continue;
        }
        if (code == kComment) {
            if (!inSection)
                writeLine(target, line);
            continue;
        }
        if (!inSection) {
            writeLine(target, line);
        } else if (replace || !key) {
            // the section's old contents go
        } else if (same(k, key) && (!k.empty() || line.find('=') != std::string::npos)) {
            if (value)
                writeLine(target, k + "=" + value);
            // From here the rest of the section is copied as it stands, so a second line with the
            // same key is kept.
            inSection = false;
            changed = true;
        } else if (!k.empty()) {
            writeLine(target, line);
        }
    }
    if (replace && sectionText && !textWritten) {
        writeText(std::string("[") + section + "]");
        changed = true;
    } else if (!changed && key && value) {
        // If the section was seen, it is the last in the file and still lacks the key, so the new
        // line simply joins it.
        if (!seen)
            writeLine(target, std::string("[") + section + "]");
        writeLine(target, std::string(key) + "=" + value);
        changed = true;
    }
    return changed ? 1 : 0;
}

int CZQProfile::ZQWritePrivateProfileString(const char* section, const char* key, const char* value,
                                            const char* file)
{
    if (!section || !*section || !file || !*file)
        return 0;
    const fs::path path = resolve(file);
    // Locked before the read, so that two writers using this lock cannot start from the same old
    // text and lose one change.
    const os::LockFile lock = lockFor(path);
    std::string old;
    if (fileExists(path)) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return 0;
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (!key || !value) {
        return 1; // nothing to delete
    } else {
        // A new file ends its first section with an empty line, as a section appended later does.
        return os::replaceFile(path, std::string("[") + section + "]\r\n" + key + "=" + value + "\r\n\r\n")
                   ? 1
                   : 0;
    }
    std::istringstream source(old);
    std::ostringstream target;
    if (!FindWriteSection(source, target, section, key, value, nullptr, 0))
        return !key || !value ? 1 : 0; // a key or section that is not there is deleted already
    return os::replaceFile(path, target.str()) ? 1 : 0;
}

int CZQProfile::ZQWritePrivateProfileSection(const char* section, const char* text, const char* file)
{
    if (!section || !*section || !text || !*text || !file || !*file)
        return 0;
    const fs::path path = resolve(file);
    const os::LockFile lock = lockFor(path);
    // For a file that does not exist yet the bare header serves as the old text, so
    // FindWriteSection finds the section and fills it.
    std::string old = std::string("[") + section + "]\r\n";
    if (fileExists(path)) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return 0;
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::istringstream source(old);
    std::ostringstream target;
    if (!FindWriteSection(source, target, section, nullptr, nullptr, text, 1))
        return 0;
    // The backup holds the file as it stood before the change: a new file is its header alone.
    if (!os::replaceFile(sibling(path, 'B'), old))
        return 0;
    return os::replaceFile(path, target.str()) ? 1 : 0;
}

// Lines of the copy end in CR LF, the last one included, whatever ended them in the source. The
// source is read in full before the target is replaced, so both may name the same file.
int CZQProfile::FileTextCopy(const char* source, const char* target)
{
    if (!source || !target)
        return 0;
    std::ifstream in(resolve(source), std::ios::binary);
    if (!in)
        return 0;
    std::ostringstream out;
    std::string line;
    while (readLine(in, line))
        writeLine(out, line);
    return os::replaceFile(resolve(target), out.str()) ? 1 : 0;
}
