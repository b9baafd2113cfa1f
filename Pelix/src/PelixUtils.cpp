// PelixUtils.cpp -- hand-overs between tasks, status checks, paths, configuration lines, stroke sums.
#include <pelix/PelixUtils.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include <os/ByteOrder.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// Treats a refused message as fatal: it traces the caller's line and asks for shutdown. Callers go
// on to their own return afterwards, so the code behind a call must stay valid if Shutdown comes
// back.
void refusedPost(int line)
{
    TraceText("crash file is %s, line is %d.\n", "PelixUtils", line);
    Shutdown(kShutdownRefusedPost, 1);
}

// Takes the record over whether or not the post succeeds, so a caller must read what it needs from
// it beforehand.
bool postRequest(const SclPort& scl, std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (scl.PostRequest(std::move(msg)))
        return true;
    refusedPost(line);
    return false;
}

/// Whether a stored path begins with a drive ("C:"), which belongs to its folder even with no
/// backslash after it ("C:run.rsd" lies in the drive's current folder).
bool hasDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

/// The folder part of a stored path: its drive and folder up to its last backslash (or slash),
/// keeping the backslash only right after a drive colon.
std::string folderOf(const std::string& path)
{
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return hasDrive(path) ? path.substr(0, 2) : std::string();
    // "C:\run.rsd" has its last separator right after the colon and gives "C:\", while
    // "C:\data\run.rsd" gives "C:\data". Without the backslash, "C:" would mean the drive's
    // current folder instead of its root.
    if (cut > 0 && path[cut - 1] == ':')
        return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

// Asks Linux for the running executable's path. A failure gives an empty string, which
// ParseConfigLine reports as its own error.
std::string programPath()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

// The autofocus is the only caller of the stroke sums, so its state needs no lock.
int g_fullStrokeCount = 0;
// The mask SumStrokeData applies. It stays 0 until enough full strokes have been counted and then
// keeps its value until a call with mask 0 clears it or a later full stroke replaces it.
int g_strokeMask = 0;

constexpr std::size_t kFlagsOffset = 665;
// Both offsets count bytes. The samples are 96 pairs of 16-bit words, so they end where the flags
// begin: 281 + 96 * 4 = 665.
constexpr std::size_t kSamplesOffset = 281;

// A word that does not lie wholly inside the packet reads as 0, so callers may index past the end
// of a short packet.
std::uint16_t word16(std::span<const std::byte> packet, std::size_t at)
{
    return at + 2 <= packet.size() ? os::loadLE16(packet, at) : 0;
}

} // namespace

std::uint32_t PostSclLine(const SclPort& scl, const char* text)
{
    std::unique_ptr<SCAN_MSG> msg = MakeRecord<SCAN_MSG>(25, text);
    // Read before the move below, after which the record no longer belongs to this function. The
    // number is returned even when the post is refused.
    std::uint32_t sequence = msg ? msg->sequence : 0;
    postRequest(scl, std::move(msg), __LINE__);
    return sequence;
}

// A node number that NodeAt does not know is handled like a refused post and asks for shutdown.
// Otherwise the node's name is turned into an SCL line and parsed straight into the payload of the
// request.
void PostNodeRequest(const SclPort& scl, int node)
{
    const NodeInfo* info = NodeAt(node);
    if (!info) {
        Shutdown(kShutdownRefusedPost, 1);
        return;
    }
    char line[32];
    std::snprintf(line, sizeof line, "NODE %s", info->name);
    std::unique_ptr<SCAN_MSG> msg = MakeRecord<SCAN_MSG>(17);
    if (msg) {
        int id = 0;
        ParseSCL(line, &id, msg->payload, nullptr);
    }
    postRequest(scl, std::move(msg), __LINE__);
}

// A null text goes out as an empty one. The record passes to the multicast task together with the
// line number.
void PostStatusText(const TaskPort& multiCast, const char* text, int line)
{
    std::unique_ptr<TextRecord> copy = MakeRecord<TextRecord>(text ? text : "");
    if (!multiCast.Post(kMsgStatusText, std::move(copy), static_cast<std::uintptr_t>(line)))
        Shutdown(kShutdownRefusedPost, 1);
}

void PostNodeErrorTexts(const TaskPort& multiCast, int node, std::uint16_t word)
{
    for (const std::string& text : NodeErrorTexts(node, word))
        PostStatusText(multiCast, text.c_str(), 0);
}

// Returns 0 only for a status word of 0; everything else, a short packet included, returns 1. The
// word occupies bytes 28 and 29, hence the minimum of 30 bytes.
int CheckInstrumentStatus(std::span<const std::byte> packet)
{
    if (packet.size() < 30) {
        TraceText("*****   ESC BUG --->  Undefined ists = %d in returned packet ***\n", -1);
        return 1;
    }
    int status = os::loadLE16(packet, 28);
    if (status == 0)
        return 0;
    // These values count as defined errors and return without a trace. A status of 1, or of 38 and
    // above, is traced as undefined but gives the caller the same result.
    if (status >= 2 && status <= 37)
        return 1;
    TraceText("*****   ESC BUG --->  Undefined ists = %d in returned packet ***\n", status);
    return 1;
}

// Checks only the folder part, so the data file itself need not exist yet. The error_code
// overloads keep a file system failure from throwing; it then counts as a folder that was not
// found.
int CheckDataPath(const char* path)
{
    std::string folder = folderOf(path ? path : "");
    std::error_code error;
    std::filesystem::path host = os::hostPath(folder);
    if (folder.empty() || !std::filesystem::exists(host, error)) {
        ConsoleOut("Data path %s not found.\n", folder.c_str());
        return 0;
    }
    if (!std::filesystem::is_directory(host, error)) {
        ConsoleOut("%s is not a directory.\n", folder.c_str());
        return 0;
    }
    ConsoleOut("Data path %s is found.\n", folder.c_str());
    return 1;
}

// Reduces a path to its name without folder, drive and last extension: "C:\data\run.v2.rsd"
// becomes "run.v2". The caller's buffer must hold 260 bytes, as all of them are cleared.
void PathFileTitle(const char* path, char* out)
{
    if (!out)
        return;
    std::memset(out, 0, 260);
    std::string name = path ? path : "";
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    else if (hasDrive(name))
        name.erase(0, 2);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // Copying at most 256 of the 260 zeroed bytes leaves the result terminated even when a long
    // name is cut.
    std::memcpy(out, name.data(), name.size() < 256 ? name.size() : 256);
}

// Both settings are read and reported before the result is decided, so a missing firmware path
// does not hide the state of the file name. Only a full path that fits into out returns 1.
int GetEscConfigPath(char* out, std::size_t size)
{
    char firmware[260] = {};
    char file[260] = {};
    bool haveFirmware = _GetRegStr("Corvex", "FirmwarePath", firmware, sizeof firmware) != 0;
    if (haveFirmware)
        ConsoleOut("Firmware Path is %s.\n", firmware);
    else
        ConsoleOut("Unable to get Firmware Path.\n");
    if (!_GetRegStr("Corvex", "ConfigFile", file, sizeof file)) {
        ConsoleOut("Unable to get ESC config file name.\n");
        return 0;
    }
    ConsoleOut("ESC config file name is %s.\n", file);
    if (!haveFirmware || !out)
        return 0;
    // snprintf returns the length it needed, so n >= size means the path was cut. The shortened
    // text stays in out, and only the 0 result tells the caller not to use it.
    int n = std::snprintf(out, size, "%s\\%s", firmware, file);
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        return 0;
    ConsoleOut("Full path of config file is %s.\n", out);
    return 1;
}

int ParseConfigLine(const char* line, std::string& source, std::string& target)
{
    source.clear();
    target.clear();
    if (!line)
        return 0;
    std::string text = line;
    std::size_t drive = text.find("e:\\");
    if (drive == std::string::npos)
        return 0;
    std::string from = text.substr(0, drive);
    while (!from.empty() && (from.back() == ' ' || from.back() == '\t'))
        from.pop_back();
    ConsoleOut("Check file %s\n", from.c_str());
    if (from.rfind("..", 0) == 0) {
        char dir[260] = {};
        std::string base;
        if (_GetRegStr("Corvex", "CorvexDir", dir, sizeof dir))
            base = dir;
        else {
            const char* text1 = "Failed retrieving CORVEX_DIR registry info.  Try to use local dir.";
            LogEvent(text1);
            ErrorOut(text1);
            std::string exe = programPath();
            // Goes up two levels from the executable, so "/opt/app/bin/prog" gives "/opt/app". A
            // program directly under the root has no second slash and ends in the failure branch.
            std::size_t last = exe.find_last_of('/');
            std::size_t second =
                last == std::string::npos || last == 0 ? std::string::npos : exe.find_last_of('/', last - 1);
            const char* failure = nullptr;
            if (exe.empty())
                failure = "Failed retrieving local dir info.  Cannot continue.";
            else if (second == std::string::npos)
                failure = "Cannot build local dir";
            if (failure) {
                LogEvent(failure);
                ErrorOut(failure);
                Shutdown(15, 1);
                return 0;
            }
            base = exe.substr(0, second);
        }
        // Drops the leading ".." and the separator behind it, three characters in all, before
        // joining the rest to the base.
        from = base + "\\" + (from.size() > 3 ? from.substr(3) : std::string());
    }
    source = from;
    if (!_FileFound(source.c_str()))
        return 0;
    std::size_t end = text.find_first_of(" \t\r\n", drive);
    std::size_t length = (end == std::string::npos ? text.size() : end) - drive;
    target = text.substr(drive, length < 2048 ? length : 2048);
    return 1;
}

// Adds up the last n of the 96 flag words; n = 4 reads flags 92 to 95. A stroke counts as full
// when the total equals n, as it does when each of these words is 1. Any other total, or a packet
// too short to hold all the flags, restarts the count, and the result is true from the fourth full
// stroke in a row.
bool CountFullStrokes(std::span<const std::byte> packet, long* sum, int n)
{
    if (n < 0)
        n = 0;
    if (n > 96)
        n = 96;
    long total = 0;
    bool present = packet.size() >= kFlagsOffset + 96 * 2;
    if (present)
        for (int i = 96 - n; i < 96; ++i)
            total += os::loadLE16(packet, kFlagsOffset + 2 * static_cast<std::size_t>(i));
    if (sum)
        *sum = total;
    if (present && total == n)
        ++g_fullStrokeCount;
    else
        g_fullStrokeCount = 0;
    return g_fullStrokeCount > 3;
}

// Works in two ways. Without values, or with a nonzero type byte, it returns the plain sum of the
// packet's samples. Otherwise it adds samples to values position by position and returns 0. In
// that case values needs n entries and must be kept between calls, since an 'F' packet clears it
// and an 'R' packet adds to what is there.
long SumStrokeData(std::span<const std::byte> packet, long* values, int mask, int n)
{
    if (n < 0)
        n = 0;
    if (n > 96)
        n = 96;
    if (mask == 0)
        g_strokeMask = 0;
    long w = static_cast<long>(word16(packet, 30)) - 57;
    if (w < 0)
        w = 0;
    int type = packet.size() > 75 ? static_cast<int>(packet[75]) : 0;
    long m;
    // w is a byte count, so w / 2 is the number of words, less two or one per n depending on the
    // type. With w = 384 and n = 48, type 0 gives 96, type 3 gives 144 and type 20 gives 192. A
    // negative m simply leaves the loop below without a turn.
    if (type == 0 || (type >= 7 && type <= 16))
        m = w / 2 - 2L * n;
    else if (type <= 6)
        m = w / 2 - n;
    else
        m = w / 2;
    if (!values || type != 0) {
        long sum = 0;
        // A length word larger than the packet is not trusted past the packet's end.
        for (long i = 0; i < m; ++i)
            sum += word16(packet, kSamplesOffset + 2 * static_cast<std::size_t>(i));
        return sum;
    }
    char direction = packet.size() > 74 ? static_cast<char>(packet[74]) : 0;
    if (direction == 'F')
        for (int i = 0; i < n; ++i)
            values[i] = 0;
    // This call advances the count of full strokes, so it must run once for each packet, even when
    // nothing is added afterwards. It looks at all 96 flags whatever n is.
    if (CountFullStrokes(packet, nullptr, 96))
        g_strokeMask = mask;
    // Only positions 96 - n to n - 1 are summed, a range that is empty unless n is above 48.
    if (96 - n >= n)
        return 0;
    if (direction == 'F' && (g_strokeMask & 0x3)) {
        // Each position has two words, four bytes in all; mask bit 0x1 adds the first and 0x2 the
        // second. With n = 90 the positions run from 6 to 89.
        for (int i = 96 - n; i <= n - 1; ++i) {
            std::size_t at = kSamplesOffset + 4 * static_cast<std::size_t>(i);
            if (g_strokeMask & 0x1)
                values[i] += word16(packet, at);
            if (g_strokeMask & 0x2)
                values[i] += word16(packet, at + 2);
        }
    } else if (direction == 'R' && (g_strokeMask & 0xC)) {
        // The reverse stroke is read in the same order but stored mirrored. With n = 90, pair 6 is
        // added to values[83] and pair 89 to values[0].
        for (int k = 0; k <= 2 * n - 97; ++k) {
            std::size_t at = kSamplesOffset + 4 * static_cast<std::size_t>(96 - n + k);
            if (g_strokeMask & 0x4)
                values[2 * n - 97 - k] += word16(packet, at);
            if (g_strokeMask & 0x8)
                values[2 * n - 97 - k] += word16(packet, at + 2);
        }
    }
    return 0;
}
