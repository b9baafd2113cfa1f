// PlateFile.cpp -- listing, reading, parsing, writing and deleting plate files.
#include <platewise/Messages.h>
#include <platewise/PlateFile.h>

#include <os/AtomicFile.h>
#include <os/FileLookup.h>
#include <os/Root.h>
#include <os/TextCase.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <xhdr/xhdr.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// Plate files are a few tens of kilobytes; anything far beyond is not one, and reading it whole
// would only spend memory on a hostile file.
constexpr std::size_t kMaxPlateFile = 4u << 20;
// Plate files nest two lists deep; deeper nesting is refused rather than recursed into.
constexpr int kMaxDepth = 8;

// The length test must come first: with a shorter string the start of the substring would wrap
// below zero and substr would throw.
bool endsWithNoCase(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && os::upperAscii(s.substr(s.size() - n)) == os::upperAscii(tail);
}

// Maps an upper-case key to its variable id and well index. The -1 matches no real well count, so
// the first call fills the table.
struct KeyMap {
    int wells = -1;
    std::unordered_map<std::string, std::pair<int, int>> map;
};

// Built for the plate size of the instrument type in force; rebuilt only when that changes.
const KeyMap& keyMap()
{
    // The table is shared by all callers, so the size check and the rebuild happen under one lock.
    static std::mutex lock;
    static KeyMap km;
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    std::lock_guard guard(lock);
    if (km.wells == wells)
        return km;
    km.map.clear();
    km.wells = wells;
    const std::pair<const char*, int> scalars[] = {
        {"PLATE ID", 0},
        {"PLATE SET ID", 45},
        {"CHEMISTRY.APPLICATION", 2},
        {"RSD PATH", 13},
        {"BAR CODE", 14},
        {"COMMENT", 15},
        {"BASE CALLER", 16},
        {"CHEMISTRY.NAME", 17},
        {"CHEMISTRY.BEAMSPLITTER A", 30},
        {"CHEMISTRY.BEAMSPLITTER B", 31},
        {"CHEMISTRY.BEAMSPLITTER C", 32},
        {"CHEMISTRY.LASER MODE", 33},
        {"INJECTION VOLTAGE", 39},
        {"INJECTION TIME", 40},
        {"INTERVAL VOLTAGE", 41},
        {"INTERVAL TIME", 42},
        {"NUMBER OF INJECTIONS", 43},
        {"MARKER NAME", 44},
        {"PLATE SET", 46},
        {"INDEX POSITIONS", 47},
        {"DEFAULT INDEX", 48},
        {"RUN VOLTAGE", 49},
        {"RUN TIME", 50},
        {"RUN TEMPERATURE", 51},
    };
    // Keys that belong to the whole plate carry well 0.
    for (const auto& [key, id] : scalars)
        km.map[key] = {id, 0};
    // The channel ids fill the gaps in the table above: channel 1 gets 18, 22, 26 and 52, channel
    // 4 gets 21, 25, 29 and 55. A new scalar id must stay out of 18 to 29 and 52 to 55.
    for (int c = 1; c <= 4; ++c) {
        const std::string ch = "CHEMISTRY.CHANNEL" + std::to_string(c);
        km.map[ch + ".BASE"] = {17 + c, 0};
        km.map[ch + ".DYE"] = {21 + c, 0};
        km.map[ch + ".FILTER"] = {25 + c, 0};
        km.map["PMT" + std::to_string(c) + " VOLTAGE"] = {51 + c, 0};
    }
    // Ids 5 to 8 repeat for each well, and only the index tells the wells apart. The label in
    // front of the dot must match what the plate file uses, once that is in upper case.
    for (int i = 0; i < wells; ++i) {
        const std::string label = Sampleio::GetCapFileSuffix(i, false) + ".";
        km.map[label + "NAME"] = {5, i};
        km.map[label + "FILE"] = {6, i};
        km.map[label + "FINAL FILE"] = {7, i};
        km.map[label + "MARKER NAME"] = {8, i};
    }
    return km;
}

void reportReadError(const std::string& text)
{
    // The message carries a bare pointer into the caller's string, so a receiver must not keep it
    // beyond that string's life.
    platewise::sendToMainWindow(platewise::kMsgFileError, WPARAM(text.c_str()));
}

std::string fileError(const char* what, const std::string& path, int err)
{
    return std::string(what) + ":\n" + path + "\n" + std::strerror(err) + "\n";
}

// The host path of a Windows-style plate path, taking an existing file of another case.
fs::path resolve(const char* path)
{
    fs::path host = os::hostPath(path ? path : "");
    if (auto found = os::findFileNoCase(host))
        return *found;
    // With no match the path stays as given, so a new plate is saved under the caller's own
    // spelling.
    return host;
}

// Reads up to the first zero unit, so the input must end in one. That also makes the look at p[1]
// for a surrogate pair stay inside the text.
std::string utf16ToUtf8(const char16_t* p)
{
    std::string out;
    for (; *p; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, which then takes the four-byte branch. The extra step of p skips the
            // second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Builds the key table ahead of the first lookup.
CPlateFile::CPlateFile()
{
    (void)keyMap();
}

// A key that is absent and a key stored with empty text both give an empty string.
std::string CPlateFile::value(const char* key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

// The key must already be in upper case, as the table is matched exactly. "PLATE SET ID" gives
// variable 45 and well 0; an unknown key leaves both outputs untouched.
bool CPlateFile::LookUpKey(const std::string& upperKey, int& nVarID, int& nWell)
{
    const KeyMap& km = keyMap();
    auto it = km.map.find(upperKey);
    if (it == km.map.end())
        return false;
    nVarID = it->second.first;
    nWell = it->second.second;
    return true;
}

// Splits off a five-character tail that starts with "Run": "Plate1Run07" gives "Plate1" and
// "Run07". The two characters after "Run" are not checked, and the match minds case. The stem must
// be longer than the tail, so a plate called just "Run07" keeps its name and gets an empty run ID.
void CPlateFile::SplitFileName(const std::string& stem, std::string& name, std::string& runID)
{
    if (stem.size() > 5 && stem.compare(stem.size() - 5, 3, "Run") == 0) {
        name = stem.substr(0, stem.size() - 5);
        runID = stem.substr(stem.size() - 5);
    } else {
        name = stem;
        runID.clear();
    }
}

// Fills two parallel lists, where the same index means the same file, ordered from the oldest
// change to the newest.
BOOL CPlateFile::ListPlateFiles(const char* folder, std::vector<std::string>* names,
                                std::vector<std::string>* runIDs)
{
    names->clear();
    runIDs->clear();
    const fs::path dir = resolve(folder);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A folder that does not exist counts as an empty catalog; any other error is shown and fails
    // the call.
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return TRUE;
        platewise::showMessage((std::string("Invalid path:\n") + (folder ? folder : "")).c_str(), 0);
        return FALSE;
    }
    struct Entry {
        std::string stem;
        struct timespec mtime;
    };
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.empty() || file[0] == '.' || !endsWithNoCase(file, ".plt"))
            continue;
        // stat follows links, so a link to a regular file is listed, while a folder named like a
        // plate is not.
        struct stat st { };
        if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({file.substr(0, file.size() - 4), st.st_mtim});
    }
    // Files with the same time to the nanosecond fall back to the stem, which keeps the order the
    // same from one listing to the next.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.mtime.tv_sec != b.mtime.tv_sec)
            return a.mtime.tv_sec < b.mtime.tv_sec;
        if (a.mtime.tv_nsec != b.mtime.tv_nsec)
            return a.mtime.tv_nsec < b.mtime.tv_nsec;
        return a.stem < b.stem;
    });
    for (const Entry& e : entries) {
        std::string name, run;
        SplitFileName(e.stem, name, run);
        names->push_back(name);
        runIDs->push_back(run);
    }
    return TRUE;
}

// Opens, checks and reads the whole file, then hands the bytes to Parse. Failures up to that point
// are reported to the main window; a FALSE from Parse is passed on without a message from here.
BOOL CPlateFile::Load(const char* path, time_t* created)
{
    const std::string shown = path ? path : "";
    const fs::path host = resolve(path);
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reportReadError(fileError("Could not open the file", shown, errno));
        return FALSE;
    }
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks the open descriptor, not the path, so size and type belong to the very file that is
    // read even if the path is replaced meanwhile.
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        reportReadError("Could not get the file status\n" + shown + "\n");
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        reportReadError(fileError("Could not read the file", shown, EISDIR));
        return FALSE;
    }
    // This is the time of the last change. It is handed out before the size checks, so a caller
    // may receive it even when the load then fails.
    if (created)
        *created = st.st_mtim.tv_sec;
    m_created = st.st_mtim.tv_sec;
    if (st.st_size == 0) {
        reportReadError("Corrupted file (zero length):\n" + shown + "\n");
        return FALSE;
    }
    if (std::size_t(st.st_size) > kMaxPlateFile) {
        reportReadError(fileError("Could not read the file", shown, EFBIG));
        return FALSE;
    }
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so the loop goes on until the buffer is full. An
    // interrupted read is repeated; an end of file before the expected size counts as an I/O
    // error.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reportReadError(fileError("Could not read the file", shown, n < 0 ? errno : EIO));
            return FALSE;
        }
        got += std::size_t(n);
    }
    return Parse(bytes);
}

// Keeps its own copy of the bytes, because the parser's pointers run through m_data and Save
// writes the same buffer. After a failed parse the maps hold the pairs read before the failure.
BOOL CPlateFile::Parse(std::span<const std::uint8_t> bytes)
{
    m_data.assign(bytes.begin(), bytes.end());
    m_values.clear();
    m_types.clear();
    return parseList({}, 0) ? TRUE : FALSE;
}

bool CPlateFile::parseList(const std::string& prefix, int depth)
{
    if (m_data.empty())
        return false;
    const std::uint8_t* cursor = m_data.data();
    // A pair count of -1 means there is no count to go by: the top level runs until its end
    // marker.
    return parseItems(prefix, cursor, -1, depth);
}

// One pass over the pairs from `cursor`, descending into each list where it stands: looking every
// list up again by its path from the top would walk the wells before it each time, and a plate of
// 384 wells would cost hundreds of times its own length.
bool CPlateFile::parseItems(const std::string& prefix, const std::uint8_t*& cursor, long long pairs,
                            int depth)
{
    // The top level is depth 0, so a list at depth 8 is still read and one at depth 9 fails the
    // parse.
    if (depth > kMaxDepth)
        return false;
    const std::uint8_t* bound = m_data.data() + m_data.size();
    for (long long n = 0; pairs < 0 || n < pairs; ++n) {
        const char* raw = nullptr;
        xhdr_item item;
        // A length of 0 stands for a pair that cannot be read and 1 for the end marker. The cursor
        // is shared by reference with the nested calls, so after a list it stands at the pair that
        // follows it.
        const std::uint32_t pairLength = xhdr_next_pair(&raw, cursor, &item, true, bound);
        if (pairLength == 0)
            return false;
        if (pairLength == 1)
            return pairs < 0; // the end marker closes the top level only
        const std::string key = raw;
        // Nested keys are joined with dots, which is the form the key table uses: NAME inside
        // CHEMISTRY becomes "CHEMISTRY.NAME".
        const std::string full = prefix.empty() ? key : prefix + "." + key;
        // The list's count covers keys and values separately: 6 items are 3 pairs, and an odd
        // count is refused. An empty list is accepted and adds nothing.
        if (item.type == XHDR_LIST) {
            if (item.count % 2 != 0 || !parseItems(full, cursor, item.count / 2, depth + 1))
                return false;
            continue;
        }
        std::string text;
        if (item.type == XHDR_UNICODE) {
            // The buffer starts zeroed and its last 4 bytes are withheld from the conversion, so
            // the text ends in zeros however long it is.
            std::vector<char> buf(std::size_t(pairLength) * 2 + 4);
            if (!xhdr_value_to_text(buf.data(), item.type, item.count, item.data, buf.size() - 4))
                return false;
            // Copied into real 16-bit units, since a char buffer should not be read as such. For a
            // pair length of 20 the buffer has 44 bytes and this has 23 units, one zero unit more
            // than the copy fills.
            std::vector<char16_t> units(buf.size() / 2 + 1, 0);
            std::memcpy(units.data(), buf.data(), buf.size());
            text = utf16ToUtf8(units.data());
        } else {
            // A number prints in at most 24 characters and ", " joins them.
            const std::size_t limit =
                item.type == XHDR_ASCII ? std::size_t(pairLength) : std::size_t(item.count) * 26 + 32;
            // The extra zeroed byte ends the string even when the conversion uses the whole limit.
            std::vector<char> buf(limit + 1);
            if (!xhdr_value_to_text(buf.data(), item.type, item.count, item.data, limit))
                return false;
            text = buf.data();
        }
        const bool isInt = (item.type == XHDR_BOOLEAN || item.type == XHDR_BYTE || item.type == XHDR_SHORT ||
                            item.type == XHDR_LONG);
        // A key that occurs twice keeps its last value, and the type is replaced along with it.
        // "Y" is what Resolve later turns into the integer flag.
        m_values[full] = text;
        m_types[full] = isInt ? "Y" : "N";
    }
    return true;
}

// Renames a key between its "SET." and "PLATE SET." forms: a nonzero direction turns "Set.Owner"
// into "PLATE SET.Owner", zero goes back to "SET.Owner". The key and its upper-case twin change
// together, so a caller that passes pUpper must have filled it from the same key. FALSE means that
// nothing was renamed.
BOOL CPlateFile::ConvertPlateSetKey(std::string& key, std::string* pUpper, int nDirection)
{
    std::string own;
    std::string& up = pUpper ? *pUpper : own;
    if (!pUpper)
        up = os::upperAscii(key);
    if (nDirection) {
        if (up == "SET.COMMENT") {
            key = "COMMENT";
            up = "COMMENT";
            return TRUE;
        }
        // "SET.COMMENT" takes over the plain name in this direction, so a plain comment must not
        // be found as a variable. Emptying only the upper-case form makes Resolve file it under
        // the extras with its key intact.
        if (up == "COMMENT") {
            up.clear();
            return TRUE;
        }
        if (up.rfind("SET.", 0) == 0) {
            key = "PLATE SET." + key.substr(4);
            up = "PLATE SET." + up.substr(4);
            return TRUE;
        }
        return FALSE;
    }
    if (up == "COMMENT") {
        key = "SET.COMMENT";
        up = "SET.COMMENT";
        return TRUE;
    }
    if (up.rfind("PLATE SET.", 0) == 0) {
        key = "SET." + key.substr(10);
        up = "SET." + up.substr(10);
        return TRUE;
    }
    return FALSE;
}

// Sorts the parsed pairs into assignments for known variables and extras for the rest, replacing
// whatever both lists held.
void CPlateFile::Resolve(int nAppType, std::vector<CAssignment>& values,
                         std::vector<std::pair<std::string, std::string>>& extras) const
{
    values.clear();
    extras.clear();
    for (const auto& [stored, text] : m_values) {
        std::string key = stored;
        std::string up = os::upperAscii(key);
        bool isInt = m_types.count(stored) && m_types.at(stored) == "Y";
        if (nAppType == 2) {
            // A renamed value is treated as text, even if the file stored it as an integer.
            if (ConvertPlateSetKey(key, &up, 1))
                isInt = false;
        } else if (endsWithNoCase(up, "FINAL FILE")) {
            // For other application types these entries go into neither list, although the key
            // table knows them.
            continue;
        }
        int var = 0, well = 0;
        if (up.empty() || !LookUpKey(up, var, well)) {
            extras.emplace_back(key, text);
            continue;
        }
        values.push_back({var, well, isInt, text});
    }
}

// Writes the bytes held in m_data as they are. The parsed maps play no part, so a change to a
// value must be in m_data before this call.
BOOL CPlateFile::Save(const char* path, time_t* created)
{
    const std::string shown = path ? path : "";
    const fs::path host = resolve(path);
    // A read-only plate file is refused as a write into it would be; the rename alone would not.
    if (::access(host.c_str(), F_OK) == 0 && ::access(host.c_str(), W_OK) != 0) {
        platewise::showMessage(fileError("Could not write the file", shown, errno).c_str(), 0);
        return FALSE;
    }
    // A fresh installation has no catalog folder yet: the first plate saved makes it. Only the
    // catalog's own folder is made; a missing installation above it stays an error.
    std::error_code ec;
    if (host.has_parent_path() && !fs::exists(host.parent_path(), ec))
        fs::create_directory(host.parent_path(), ec);
    os::AtomicFile file(host);
    file.setKeepTimes(true);
    std::string error;
    // The commit runs only after a complete write. A commit failure fills the error string itself;
    // after a failed write it is still empty and the text comes from the file object.
    if (!file.write(std::as_bytes(std::span(m_data))) || !file.commit(&error)) {
        if (error.empty())
            error = file.error();
        platewise::showMessage(("Could not write the file:\n" + shown + "\n" + error + "\n").c_str(), 0);
        return FALSE;
    }
    // Taken after the commit, so the time is that of the file now in place. If this fails, the
    // call returns FALSE although the plate has been written.
    struct stat st { };
    if (::stat(host.c_str(), &st) != 0) {
        platewise::showMessage(("Could not get the file status\n" + shown + "\n").c_str(), 0);
        return FALSE;
    }
    m_created = st.st_mtim.tv_sec;
    if (created)
        *created = m_created;
    return TRUE;
}

// With bReport zero a failure shows only in the return value; that includes a file that was not
// there.
BOOL CPlateFile::RemoveFile(const char* path, int bReport)
{
    const fs::path host = resolve(path);
    if (::unlink(host.c_str()) != 0) {
        if (bReport)
            platewise::showMessage(fileError("Could not delete the file", path ? path : "", errno).c_str(),
                                   0);
        return FALSE;
    }
    return TRUE;
}
