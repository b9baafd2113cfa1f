// ProgramsTest.cpp -- every program the build makes, as a new user first meets it: no arguments,
// --help, an unknown switch, a missing input, a damaged input, an unwritable output and no display;
// then odd inputs (a folder, a FIFO with and without a writer, an empty file, a full device, a
// read-only folder), each refused in bounded time. Each row is a command line with its environment,
// the status it must end with, a line it must print (on either stream or on the one named) and a
// file it must not leave behind.
#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Where a row's line must appear.
enum class Stream { either, out, err };
constexpr Stream out = Stream::out;
constexpr Stream err = Stream::err;

struct Row {
    const char* program; ///< the program's path
    std::string args; ///< the rest of the command line, as a shell reads it (@ is the work folder)
    std::string env; ///< "env" arguments put before the program (may unset DISPLAY; @ expands)
    int status;
    std::string line; ///< text the program must print
    std::string absent; ///< a path below the work folder that must not exist afterwards
    Stream stream = Stream::either;
};

constexpr const char* kNoDisplay = "-u DISPLAY";
constexpr const char* kDeadDisplay = "DISPLAY=:987";
const std::string kNeedsDisplay = ": needs a display: set DISPLAY or run it under xvfb-run";
// Put in a row's env: the program runs with its standard output on a full device, or thrown away
// so that only what it says on standard error is read.
constexpr const char* kStdoutFull = "sh -c 'exec \"$0\" \"$@\" >/dev/full'";
constexpr const char* kStdoutAway = "sh -c 'exec \"$0\" \"$@\" >/dev/null'";

std::string expand(std::string text, const fs::path& work)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        if (at > 0 && text[at - 1] == '$')
            continue; // a shell's "$@" in a wrapper, not the work folder
        text.replace(at, 1, work.string());
        at += work.string().size() - 1;
    }
    return text;
}

// The rows being listed: `add` takes the line on either stream, `on` on the one named.
struct RowList {
    std::vector<Row> r;

    void add(const char* program, std::string args, std::string env, int status, std::string line,
             std::string absent = {})
    {
        r.push_back({program, std::move(args), std::move(env), status, std::move(line), std::move(absent)});
    }
    void on(Stream stream, const char* program, std::string args, int status, std::string line,
            std::string env = "")
    {
        r.push_back({program, std::move(args), std::move(env), status, std::move(line), {}, stream});
    }
};

// The window programs without a display, and every program's usage on a full device.
void windowAndUsageRows(RowList& rows)
{
    // Window programs: their usage, and one line without a display, unset or unreachable.
    const std::pair<const char*, const char*> windows[] = {
        {PROGRAM_tavik, "tavik"},     {PROGRAM_blotara, "blotara"}, {PROGRAM_morvel, "morvel"},
        {PROGRAM_tagedit, "tagedit"}, {PROGRAM_imgconv, "imgconv"},
    };
    for (const auto& [path, name] : windows) {
        rows.add(path, "--help", "", 0, std::string("sage: ") + name);
        rows.add(path, "", kNoDisplay, 1, name + kNeedsDisplay);
        rows.add(path, "", kDeadDisplay, 1, name + kNeedsDisplay);
        // A live display the toolkit cannot use: one line and 1, not the toolkit's trap.
        rows.add(path, "", "GDK_BACKEND=nonesuch", 1,
                 name + std::string(": the window toolkit did not start: Unable to initialize GTK+"));
    }
    // Every program's usage on a full device: one line and a failing status, never 0.
    const std::pair<const char*, const char*> helps[] = {
        {PROGRAM_tavik, "tavik"},           {PROGRAM_blotara, "blotara"},
        {PROGRAM_morvel, "morvel"},         {PROGRAM_tagedit, "tagedit"},
        {PROGRAM_imgconv, "imgconv"},       {PROGRAM_pelix, "pelix"},
        {PROGRAM_escsim, "escsim"},         {PROGRAM_remoteclient, "remoteclient"},
        {PROGRAM_zvmspooler, "zvmspooler"}, {PROGRAM_xlexport, "xlexport"},
        {PROGRAM_simtraces, "simtraces"},   {PROGRAM_blotara_notify, "blotara_notify"},
    };
    for (const auto& [path, name] : helps)
        rows.add(path, "--help", kStdoutFull, 1,
                 name + std::string(": cannot write the standard output: No space left"));
    rows.add(PROGRAM_scsidiag, "-?", kStdoutFull, 1, "scsidiag: cannot write the standard output: ");
    rows.add(PROGRAM_tagedit, "-zz", kNoDisplay, 2, "tagedit: unknown option -zz");
    rows.add(PROGRAM_tagedit, "@/nothing.rsd", kNoDisplay, 1, "tagedit" + kNeedsDisplay);
    rows.add(PROGRAM_imgconv, "-zz", "", 2, "imgconv: takes no arguments: -zz");

    rows.add(PROGRAM_pelix, "--help", "", 0, "Pelix -install          to install the service");
    // scsidiag keeps its own command line: "-?" is its usage, and "--help" an option it lacks.
    rows.add(PROGRAM_scsidiag, "-?", "", 1, "usage: Scsidiag -f[path_name] -t[0-255] -d");
    rows.add(PROGRAM_scsidiag, "--help", "", 1, "Option --help invalid");
    rows.add(PROGRAM_scsidiag, "-zz", "", 1, "Option -zz invalid");
}

void batchcallRows(RowList& rows)
{
    // Words before its first switch are no one's and dropped: the run goes on to look for its
    // output folder, which this installation does not name.
    rows.add(PROGRAM_batchcall, "", "", 1, "Cannot read registry key AnalyzedDataPath");
    // --help needs nothing; -H is a switch of the run, read after the settings.
    rows.add(PROGRAM_batchcall, "--help", "", 0, "BATCHCALL SWITCHES");
    rows.add(PROGRAM_batchcall, "--help", kStdoutFull, 1, "batchcall: cannot write the standard output: ");
    rows.add(PROGRAM_batchcall, "-zz", "", 1, "Cannot read registry key AnalyzedDataPath");
    // A mistyped switch is named wherever it stands, the first word too.
    rows.add(PROGRAM_batchcall, "-zz", kStdoutAway, 1, "batchcall: warning: -zz is not a switch: ignored");
    rows.add(PROGRAM_batchcall, "-H", "", 1, "BATCHCALL SWITCHES");
    rows.add(PROGRAM_batchcall, "-H", kStdoutFull, 1, "batchcall: cannot write the standard output: ");
    rows.add(PROGRAM_batchcall, "-RAW_TXT -zz", kStdoutAway, 1,
             "batchcall: warning: -zz is not a switch: ignored");
    rows.add(PROGRAM_batchcall, "-od @/out -ip @/nowhere", "", 1, "Specified path doesn't exist: @/nowhere",
             "out/nowhere_M_ZQ1");
    rows.add(PROGRAM_batchcall, "-od @/out -E -bc fakeplug.so -if @/bad.rsd", "", 1,
             "Cannot load fakeplug.so");
    rows.add(PROGRAM_batchcall, "-od @/nothing/out -ip @/plate", "", 1,
             "Specified path doesn't exist: @/nothing/out");
}

void keptCommandLineRows(RowList& rows)
{
    // qcrun, regwalk and arrayset keep the command lines they have always had, where these differ
    // from the conventions: qcrun's usage (on standard error, status 1) does not name the bad
    // switch; regwalk prints its usage, with its "[findSubstr}", on standard output; arrayset takes
    // no arguments and runs as if none were given.
    rows.on(err, PROGRAM_qcrun, "", 1, "usage: qcrun -ref reff -[a|e|r|s|t] seqf");
    rows.on(out, PROGRAM_qcrun, "--help", 0, "The report line, column by column");
    rows.on(err, PROGRAM_qcrun, "-zz", 1, "usage: qcrun -ref reff");
    rows.on(err, PROGRAM_qcrun, "--help >/dev/full", 1, "qcrun: cannot write the standard output: ");
    rows.on(err, PROGRAM_qcrun, "-ref @/nothing.txt -t @/ref.txt", 1,
            "Unable to open reference file [@/nothing.txt]");
    rows.on(err, PROGRAM_qcrun, "-ref @/binary.bin -t @/ref.txt", 1,
            "qcrun: reference file [@/binary.bin] is not a sequence");

    rows.add(PROGRAM_xlexport, "", "", 1, "Usage: Xlexport");
    rows.add(PROGRAM_xlexport, "--help", "", 0, "Usage: Xlexport");
    rows.add(PROGRAM_xlexport, "-zz @/bad.rsd", "", 1, "Usage: Xlexport");
    rows.add(PROGRAM_xlexport, "-t @/nothing", "", 1, "xlexport: '@/nothing' not found");
    rows.add(PROGRAM_xlexport, "-t @/bad.rsd", "", 1, "    Couldn't get Standard Header", "bad.txt");
    rows.add(PROGRAM_xlexport, "-t @/bad.rsd @/file/out", "", 1, "xlexport: cannot create the output folder");

    const std::string regwalkUsage =
        "Syntax: Regwalk handle key [findSubstr} [ReplaceWith]\nWhere \"handle\"";
    rows.on(out, PROGRAM_regwalk, "", 1, regwalkUsage);
    rows.on(out, PROGRAM_regwalk, "--help", 0, regwalkUsage);
    rows.on(out, PROGRAM_regwalk, "-zz", 1, regwalkUsage);
    rows.on(out, PROGRAM_regwalk, "hkey_local_machine SOFTWARE", 1, regwalkUsage);
    rows.on(err, PROGRAM_regwalk, "--help >/dev/full", 1,
            "regwalk: cannot write the standard output: No space left");
    rows.on(err, PROGRAM_regwalk, "HKEY_LOCAL_MACHINE 'SOFTWARE\\No\\Such\\Key'", 1,
            "regwalk: cannot open key HKEY_LOCAL_MACHINE\\SOFTWARE\\No\\Such\\Key");

    rows.on(out, PROGRAM_arrayset, "--help", 0, "usage: arrayset");
    rows.on(out, PROGRAM_arrayset, "", 1, "Corvex DNA Analysis System"); // not installed, or too old
    rows.on(out, PROGRAM_arrayset, "-zz", 1, "Corvex DNA Analysis System");
    rows.on(err, PROGRAM_arrayset, "--help >/dev/full", 1, "arrayset: cannot write the standard output: ");
    rows.on(err, PROGRAM_arrayset, ">/dev/full", 1,
            "arrayset: cannot write the standard output: No space left");
}

void toolRows(RowList& rows)
{
    rows.add(PROGRAM_escsim, "--help", "", 0, "--setup");
    rows.add(PROGRAM_escsim, "-zz", "", 2, "escsim: ");
    rows.add(PROGRAM_simtraces, "--help", "", 0, "usage: simtraces");
    rows.add(PROGRAM_simtraces, "-zz", "", 2, "usage: simtraces");
    // simclient is our own: the GNU conventions (getopt_long's wording, a hint, status 2).
    const std::string tryHelp = "\nTry 'simclient --help' for more information.\n";
    rows.on(out, PROGRAM_simclient, "--help", 0, "usage: simclient --script FILE [--name N] [--timeout S]\n");
    rows.on(err, PROGRAM_simclient, "", 2, "simclient: missing --script FILE" + tryHelp);
    rows.on(err, PROGRAM_simclient, "--x", 2, "simclient: unrecognized option '--x'" + tryHelp);
    rows.on(err, PROGRAM_simclient, "-zz", 2, "simclient: invalid option -- 'z'" + tryHelp);
    rows.on(err, PROGRAM_simclient, "--script", 2,
            "simclient: option '--script' requires an argument" + tryHelp);
    rows.on(err, PROGRAM_simclient, "--script a.scl b", 2, "simclient: extra operand 'b'" + tryHelp);
    rows.on(err, PROGRAM_simclient, "--help >/dev/full", 1,
            "simclient: cannot write the standard output: No space");
    rows.on(err, PROGRAM_simclient, "--script @/nothing.scl", 1,
            "simclient: SclPath is not set (run escsim --setup)");
    rows.add(PROGRAM_remoteclient, "", "", 2, "remoteclient: no command");
    rows.add(PROGRAM_remoteclient, "--help", "", 0, "usage: remoteclient");
    rows.add(PROGRAM_remoteclient, "frob", "", 2, "remoteclient: unknown command frob");
    rows.add(PROGRAM_remoteclient, "list", "", 2, "no Tavik under remote control");
    rows.add(PROGRAM_zvmspooler, "--help", "", 0, "usage: zvmspooler");
    rows.add(PROGRAM_zvmspooler, "-zz", "", 2, "zvmspooler: unknown argument -zz");
    rows.add(PROGRAM_blotara_notify, "--help", "", 0, "usage: blotara_notify");
    rows.add(PROGRAM_blotara_notify, "", "", 2, "usage: blotara_notify");
    rows.add(PROGRAM_blotara_notify, "separation", "", 1, "blotara_notify: no program made the event");
}

void quantDriverRows(RowList& rows)
{
    // The quantitation test drivers: their usage on standard output, mistakes on standard error.
    const std::pair<const char*, const char*> drivers[] = {{PROGRAM_quantify_gel, "quantify_gel"},
                                                           {PROGRAM_find_spots, "find_spots"},
                                                           {PROGRAM_trace_wand, "trace_wand"}};
    for (const auto& [path, name] : drivers) {
        rows.add(path, "--help", "", 0, std::string("usage: ") + name + " ");
        rows.add(path, "--help", kStdoutFull, 1, name + std::string(": cannot write the standard output: "));
        rows.add(path, "-zz @/nothing", kStdoutAway, 2,
                 name + std::string(": unknown option -zz (try ") + name + " --help)");
        rows.add(path, "", kStdoutAway, 2, std::string("usage: ") + name);
    }
    // A number that is no number, or one out of its range, is refused with the usage.
    for (const char* method : {"zz", "7", "-1", "1x", ""})
        rows.add(PROGRAM_quantify_gel, std::string("@/gel.tif @/outlines.txt '") + method + "' @/table.txt",
                 "", 2,
                 std::string("quantify_gel: METHOD must be a method from 0 to 5, not '") + method +
                     "'\nusage: quantify_gel GEL OUTLINES METHOD OUT",
                 "table.txt");
    rows.add(PROGRAM_find_spots, "@/spot.raw 64 48 zz 0 63 47 0 800 10 1 0", "", 2,
             "find_spots: X0 must be a whole number, not 'zz'\nusage: find_spots RAW");
    // The rectangle's corners in either order find the one spot.
    for (const char* corners : {"0 0 63 47", "63 47 0 0"})
        rows.on(out, PROGRAM_find_spots, std::string("@/spot.raw 64 48 ") + corners + " 0 800 10 1 0", 0,
                "36 20 10 26 16 22.500000 12.500000\n");
    rows.add(PROGRAM_find_spots, "@/spot.raw 64 48 0 0 63 47 2 800 10 1 0", "", 2,
             "find_spots: ALGORITHM must be 0 or 1, not '2'");
    rows.add(PROGRAM_trace_wand, "@/spot.raw 64 48 800 zz 5 22,12", "", 2,
             "trace_wand: XSIZE must be a whole number from 0");
}

std::vector<Row> rows()
{
    RowList rows;
    windowAndUsageRows(rows);
    batchcallRows(rows);
    keptCommandLineRows(rows);
    toolRows(rows);
    quantDriverRows(rows);
    return rows.r;
}

// Runs one row in the work folder, bounded in time: standard output is captured, standard error
// goes to a file beside it.
void runRow(const Row& row, const fs::path& work)
{
    const std::string args = expand(row.args, work);
    const std::string env = expand(row.env, work);
    SCOPED_TRACE(fs::path(row.program).filename().string() + " " + args + " [" + env + "]");
    const fs::path errFile = work / ".row-stderr";
    // The row's own redirections come after the defaults, so they win.
    // A FIFO (without a writer, or fed without end) is refused at once: such a row has 5 s.
    const bool fifo = (row.args + row.env).find("fifo") != std::string::npos ||
                      (row.args + row.env).find("fed") != std::string::npos;
    const std::string command = "cd '" + work.string() + "' && timeout " + (fifo ? "5" : "60") + " env " +
                                env + " '" + row.program + "' </dev/null 2>'" + errFile.string() + "' " +
                                args;
    std::string out;
    EXPECT_EQ(testkit::runTool(command, &out), row.status) << out << testkit::readFile(errFile);
    const std::string err = testkit::readFile(errFile);
    const std::string line = expand(row.line, work);
    const std::string& where = row.stream == Stream::out ? out : err;
    if (row.stream == Stream::either) {
        EXPECT_TRUE(out.find(line) != std::string::npos || err.find(line) != std::string::npos)
            << "out: " << out << "\nerr: " << err;
    } else {
        EXPECT_NE(where.find(line), std::string::npos)
            << (row.stream == Stream::out ? "on standard output" : "on standard error") << "\nout: " << out
            << "\nerr: " << err;
    }
    if (!row.absent.empty()) {
        EXPECT_FALSE(fs::exists(work / row.absent)) << row.absent;
    }
}

TEST(Programs, EveryProgramSaysWhatHappened)
{
    testkit::TempRoot root;
    const fs::path work = root / "work";
    fs::create_directories(work / "plate");
    testkit::writeFile(work / "bad.rsd", "not a sample file");
    testkit::writeFile(work / "file", "a file where a folder would be");
    testkit::writeFile(work / "ref.txt", "ACGTACGTAC\n");
    testkit::writeFile(work / "binary.bin", std::string("\x7f"
                                                        "ELF\x02\x01\x01\0\0\0",
                                                        10));
    // A 64 x 48 image of 16-bit samples, dark but for one bright 6 x 6 spot at (20, 10).
    {
        std::string raw(64 * 48 * 2, '\0');
        for (int y = 10; y < 16; ++y)
            for (int x = 20; x < 26; ++x) {
                raw[static_cast<std::size_t>(2 * (y * 64 + x))] = static_cast<char>(5000 & 0xff);
                raw[static_cast<std::size_t>(2 * (y * 64 + x) + 1)] = static_cast<char>(5000 >> 8);
            }
        testkit::writeFile(work / "spot.raw", raw);
    }
    // The base-calling settings batchcall looks for first, with no plug-in in them.
    fs::create_directories(work / "settings");
    testkit::writeFile(work / "settings" / "basecall.ini", "[Base Callers]\n");
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling", "Path",
                                        (work / "settings").string()));

    for (const Row& row : rows())
        runRow(row, work);
}

// A writer that holds the FIFO open and keeps it full: a program that read it would never meet
// its end. Opened read-write, so the open does not wait for a reader.
class EndlessWriter {
public:
    explicit EndlessWriter(const fs::path& fifo)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(fifo.c_str(), O_RDWR);
            static const char block[4096] = {'A'};
            while (fd >= 0 && ::write(fd, block, sizeof block) > 0) { }
            ::_exit(0);
        }
    }
    ~EndlessWriter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    EndlessWriter(const EndlessWriter&) = delete;
    EndlessWriter& operator=(const EndlessWriter&) = delete;

private:
    pid_t m_pid = -1;
};

// A folder nobody may write in: mode 0555, or for root (whom modes do not stop) a read-only tmpfs
// mounted over it with its files in place. False when neither can be had here.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files)
        : m_folder(folder)
    {
        fs::create_directories(folder);
        if (::geteuid() != 0) {
            for (const auto& [name, text] : files)
                testkit::writeFile(folder / name, text);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
            m_ok = true;
            return;
        }
        const std::string quoted = "'" + folder.string() + "'";
        if (testkit::runTool("mount -t tmpfs -o size=1m tmpfs " + quoted + " 2>/dev/null", nullptr) != 0)
            return;
        m_mounted = true;
        for (const auto& [name, text] : files)
            testkit::writeFile(folder / name, text);
        m_ok = testkit::runTool("mount -o remount,ro " + quoted + " 2>/dev/null", nullptr) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            testkit::runTool("umount -l '" + m_folder.string() + "'", nullptr);
        else
            fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
    }
    bool ok() const { return m_ok; }

private:
    fs::path m_folder;
    bool m_mounted = false;
    bool m_ok = false;
};

std::string hive(const std::string& body)
{
    return "CORVEX REGISTRY HIVE 1\n" + body;
}

// A registry under `root` that names an installation arrayset accepts (revision 2.4) with its data
// folder `data`; the product file there is the caller's.
void arraysetRoot(const fs::path& root, const fs::path& data)
{
    fs::create_directories(root / "registry");
    testkit::writeFile(root / "registry" / "HKLM.reg",
                       hive("[SOFTWARE\\Vantorel\\Corvex]\n\"Revision\"=\"2.4\"\n\"DataSystemPath\"=\"" +
                            data.string() + "\"\n"));
}

// qcrun's inputs and reference of each odd kind, and outputs that cannot be written.
void qcrunOddRows(RowList& rows, bool readOnly)
{
    const std::string full = "cannot write the standard output: No space left on device";
    // qcrun: every input and the reference, as a folder, a FIFO without and with a writer, empty.
    for (const char* odd : {"folder", "fifo", "fed"})
        rows.on(err, PROGRAM_qcrun, std::string("-ref @/") + odd + " -t @/ref.txt", 1,
                std::string("Unable to open reference file [@/") + odd + "]");
    rows.on(err, PROGRAM_qcrun, "-ref @/empty -t @/ref.txt", 1,
            "qcrun: reference file [@/empty] is not a sequence (no base letters)");
    for (const char* odd : {"folder", "fifo", "fed"}) {
        const std::string path = std::string("@/") + odd;
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -t " + path, 1,
                "qcrun: failed to open [" + path + "] for reading");
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -r " + path, 1,
                "qcrun: failed to read data from " + path);
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -e " + path, 1,
                "qcrun: failed to read data from " + path);
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -a " + path, 1,
                "can't open " + path + "\nqcrun: failed to read data from");
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -s " + path, 1,
                "qcrun: failed to open SCF file [" + path + "].");
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -t @/ref.txt -c " + path, 1,
                "Failed to read spec-sep seed file " + path);
        rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -t @/ref.txt -m " + path, 1,
                "Failed to read spec-sep matrix file " + path);
        rows.on(out, PROGRAM_qcrun, "-ref @/ref.txt -t " + path, 1,
                "    0    0 ----------     0   0    0    0");
    }
    rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -t @/empty", 1, "qcrun: header error: #flds=-1");
    rows.on(err, PROGRAM_qcrun, "-ref @/ref.txt -r @/empty", 1, "qcrun: failed to read data from @/empty");
    const std::string called = "-ref @/A01.ref -r @/plate/A01.rsd";
    rows.on(err, PROGRAM_qcrun, called + " >/dev/full", 1, "qcrun: " + full);
    // A wave output that cannot be written is an error, though the report stands; /dev/full is
    // refused whole, never replaced by a file.
    rows.on(err, PROGRAM_qcrun, called + " -w /dev/full", 1,
            "Failed to create output trace file [/dev/full]");
    rows.on(out, PROGRAM_qcrun, called + " -w @/folder", 1, "A01.rsd ");
    if (readOnly)
        rows.on(err, PROGRAM_qcrun, called + " -w @/ro/wave.txt", 1,
                "Failed to create output trace file [@/ro/wave.txt]");
}

// regwalk's hives of each odd kind (made in `hives`).
void regwalkOddRows(RowList& rows, const fs::path& hives)
{
    const std::string full = "cannot write the standard output: No space left on device";
    // regwalk: a hive that is a folder, a FIFO without and with a writer, an empty file.
    const std::string hiveFile = "regwalk: cannot open key ";
    rows.on(err, PROGRAM_regwalk, "HKEY_CURRENT_CONFIG Software", 1,
            hiveFile + "HKEY_CURRENT_CONFIG\\Software: cannot read registry hive " +
                (hives / "HKCC.reg").string() + ": is a folder");
    rows.on(err, PROGRAM_regwalk, "HKEY_USERS Software", 1,
            hiveFile + "HKEY_USERS\\Software: cannot read registry hive " + (hives / "HKU.reg").string() +
                ": is not a regular file");
    rows.on(err, PROGRAM_regwalk, "HKEY_CLASSES_ROOT Software", 1,
            hiveFile + "HKEY_CLASSES_ROOT\\Software: cannot read registry hive " +
                (hives / "HKCR.reg").string() + ": is not a regular file");
    rows.on(err, PROGRAM_regwalk, "HKEY_CURRENT_USER Software", 1,
            hiveFile + "HKEY_CURRENT_USER\\Software: registry key not found"); // an empty hive holds no key
    rows.on(err, PROGRAM_regwalk, "HKEY_LOCAL_MACHINE 'SOFTWARE\\Vantorel\\Corvex' >/dev/full", 1,
            "regwalk: " + full);
}

void arraysetOddRows(RowList& rows, bool readOnlyIni)
{
    const std::string full = "cannot write the standard output: No space left on device";
    // arrayset: its product file of each odd kind, endless input without a line end, a full
    // standard output, and a product file in a read-only folder.
    const std::string cannotRead = "Could not read from the file: \"";
    for (const char* odd : {"as-folder", "as-fifo", "as-fed"})
        rows.on(out, PROGRAM_arrayset, "", 1, cannotRead + "@/" + odd + "/data\\Corvex.ini\"",
                std::string("CORVEX_ROOT=@/") + odd);
    rows.on(out, PROGRAM_arrayset, "<@/two.txt", 0, "Currently it is not set (default is 6)",
            "CORVEX_ROOT=@/as-empty");
    rows.on(out, PROGRAM_arrayset, "</dev/zero", 1, "The answer is longer than 4096 characters!",
            "CORVEX_ROOT=@/as-ok");
    rows.on(err, PROGRAM_arrayset, "<@/two.txt >/dev/full", 1, "arrayset: " + full, "CORVEX_ROOT=@/as-ok");
    if (readOnlyIni)
        rows.on(out, PROGRAM_arrayset, "<@/two.txt", 1,
                "Could not write to the file: \"@/as-ro/data\\Corvex.ini\"", "CORVEX_ROOT=@/as-ro");
}

// simclient's, xlexport's, the quantitation drivers' and the simulator's odd inputs.
void otherOddRows(RowList& rows)
{
    const std::string full = "cannot write the standard output: No space left on device";
    // simclient: a script of each odd kind, and a full standard output.
    rows.on(err, PROGRAM_simclient, "--script @/folder", 1, "simclient: cannot read @/folder: is a folder");
    for (const char* odd : {"fifo", "fed"})
        rows.on(err, PROGRAM_simclient, std::string("--script @/") + odd, 1,
                std::string("simclient: cannot read @/") + odd + ": is not a regular file");
    rows.on(err, PROGRAM_simclient, "--script @/empty", 1, "simclient: the script @/empty is empty");
    rows.on(err, PROGRAM_simclient, "--script @/ref.txt --timeout 5 >/dev/full", 1, "simclient: " + full);

    // xlexport: a sample file of each odd kind, alone or in a folder it exports, a good export on a
    // full device, and a name with control characters, escaped on its "Converting" line.
    for (const char* odd : {"fifo", "fed", "fifos"})
        rows.on(err, PROGRAM_xlexport, std::string("-t @/") + odd, 1, "    Failed to open file");
    rows.on(err, PROGRAM_xlexport, "-t @/plate/A01.rsd >/dev/full", 1,
            "xlexport: cannot write the standard output: ");
    rows.on(out, PROGRAM_xlexport, "-t \"$(printf '@/odd\\n\\033name.rsd')\"", 1,
            "Converting '@/odd\\n\\ename.rsd' ...\n");
    // A sample file cut short is refused by every reader that takes it whole.
    rows.on(err, PROGRAM_qcrun, "-ref @/A01.ref -r @/cut.rsd", 1,
            "qcrun: failed to read data from @/cut.rsd");
    rows.on(out, PROGRAM_xlexport, "-t @/cut.rsd", 1, "@/cut.rsd : No extended header.\n");
    // The quantitation drivers' inputs.
    rows.on(err, PROGRAM_quantify_gel, "@/fifo @/ref.txt 0 @/table.txt", 1,
            "quantify_gel: @/fifo: is not a regular file");
    for (const char* odd : {"fifo", "fed"}) {
        rows.on(err, PROGRAM_find_spots, std::string("@/") + odd + " 64 48 0 0 63 47 0 800 10 1 0", 1,
                std::string("find_spots: @/") + odd + ": ");
        rows.on(err, PROGRAM_trace_wand, std::string("@/") + odd + " 64 48 800 5 5 22,12", 1,
                std::string("trace_wand: @/") + odd + ": ");
    }
    // The simulator's set-up says what it did on standard output, which must get out.
    rows.on(err, PROGRAM_escsim, "--setup >/dev/full", 1, "escsim: " + full);
}

TEST(Programs, OddInputsAreRefusedInBoundedTime)
{
    testkit::TempRoot root;
    const fs::path work = root / "work";
    fs::create_directories(work / "folder");
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((work / "fed").c_str(), 0600), 0);
    const EndlessWriter writer(work / "fed");
    testkit::writeFile(work / "empty", "");
    testkit::writeFile(work / "ref.txt", "ACGTACGTAC\n");
    testkit::writeFile(work / "two.txt", "2\n\n");
    fs::create_directories(work / "fifos");
    ASSERT_EQ(::mkfifo((work / "fifos" / "a.rsd").c_str(), 0600), 0);
    testkit::writeFile(work / "odd\n\x1bname.rsd", "not a sample file");

    // A read of the synthetic plate writer and its truth: qcrun calls it and then must write.
    ASSERT_EQ(testkit::runTool(std::string(PROGRAM_simtraces) + " --out '" + (work / "plate").string() +
                                   "' --count 1 >/dev/null 2>&1",
                               nullptr),
              0);
    {
        const std::string fasta = testkit::readFile(work / "plate" / "truth.fasta");
        std::string truth;
        std::size_t at = fasta.find('\n') + 1;
        for (std::size_t end; at < fasta.size() && fasta[at] != '>'; at = end + 1) {
            end = fasta.find('\n', at);
            truth += fasta.substr(at, end - at);
        }
        std::string lines;
        for (std::size_t i = 0; i < truth.size(); i += 50)
            lines += truth.substr(i, 50) + "\n";
        testkit::writeFile(work / "A01.ref", lines);
        // The sample cut short, as a copy that stopped would leave it.
        testkit::writeFile(work / "cut.rsd", testkit::readFile(work / "plate" / "A01.rsd").substr(0, 40000));
    }

    // simclient's SCL folder; regwalk's hives of the odd kinds, one a hive.
    ASSERT_TRUE(
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "SclPath", (work / "scl").string()));
    const fs::path hives = root / "registry";
    fs::create_directories(hives / "HKCC.reg");
    ASSERT_EQ(::mkfifo((hives / "HKU.reg").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((hives / "HKCR.reg").c_str(), 0600), 0);
    const EndlessWriter hiveWriter(hives / "HKCR.reg");
    testkit::writeFile(hives / "HKCU.reg", "");

    // arrayset's installations, each with its product file of one odd kind.
    const auto install = [&](const std::string& name) {
        arraysetRoot(work / name, work / name / "data");
        fs::create_directories(work / name / "data");
        return work / name / "data" / "Corvex.ini";
    };
    fs::create_directories(install("as-folder"));
    ASSERT_EQ(::mkfifo(install("as-fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(install("as-fed").c_str(), 0600), 0);
    const EndlessWriter iniWriter(work / "as-fed" / "data" / "Corvex.ini");
    testkit::writeFile(install("as-empty"), "");
    testkit::writeFile(install("as-ok"), "[Arrays]\r\nINSTALLED ARRAYS\t2\r\n");
    arraysetRoot(work / "as-ro", work / "as-ro" / "data");
    const ReadOnlyFolder readOnly(work / "ro", {});
    const ReadOnlyFolder readOnlyIni(work / "as-ro" / "data",
                                     {{"Corvex.ini", "[Arrays]\r\nINSTALLED ARRAYS\t2\r\n"}});

    RowList rows;
    qcrunOddRows(rows, readOnly.ok());
    regwalkOddRows(rows, hives);
    arraysetOddRows(rows, readOnlyIni.ok());
    otherOddRows(rows);
    for (const Row& row : rows.r)
        runRow(row, work);
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "/dev/full was replaced";
    EXPECT_EQ(fs::status(work / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(work / "as-fifo" / "data" / "Corvex.ini").type(), fs::file_type::fifo);
}

} // namespace
