// ProgramsTest.cpp -- every program the build makes, as a new user first meets it: no arguments,
// --help, an unknown switch, a missing input, a damaged input, an unwritable output and no display.
// Each row is a command line with its environment, the status it must end with, a line it must
// print (on either stream) and a file it must not leave behind.
#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Row {
    const char* program; ///< the program's path
    std::string args; ///< the rest of the command line, as a shell reads it (@ is the work folder)
    std::string env; ///< "env" arguments put before the program (may unset DISPLAY)
    int status;
    std::string line; ///< text the program must print
    std::string absent; ///< a path below the work folder that must not exist afterwards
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
        text.replace(at, 1, work.string());
        at += work.string().size() - 1;
    }
    return text;
}

std::vector<Row> rows()
{
    std::vector<Row> r;
    const auto add = [&r](const char* program, std::string args, std::string env, int status,
                          std::string line, std::string absent = {}) {
        r.push_back({program, std::move(args), std::move(env), status, std::move(line), std::move(absent)});
    };
    // Window programs: their usage, and one line without a display, unset or unreachable.
    const std::pair<const char*, const char*> windows[] = {
        {PROGRAM_tavik, "tavik"},     {PROGRAM_blotara, "blotara"}, {PROGRAM_morvel, "morvel"},
        {PROGRAM_tagedit, "tagedit"}, {PROGRAM_imgconv, "imgconv"},
    };
    for (const auto& [path, name] : windows) {
        add(path, "--help", "", 0, std::string("sage: ") + name);
        add(path, "", kNoDisplay, 1, name + kNeedsDisplay);
        add(path, "", kDeadDisplay, 1, name + kNeedsDisplay);
        // A live display the toolkit cannot use: one line and 1, not the toolkit's trap.
        add(path, "", "GDK_BACKEND=nonesuch", 1,
            name + std::string(": the window toolkit did not start: Unable to initialize GTK+"));
    }
    add(PROGRAM_tagedit, "-zz", kNoDisplay, 2, "tagedit: unknown option -zz");
    add(PROGRAM_tagedit, "@/nothing.rsd", kNoDisplay, 1, "tagedit" + kNeedsDisplay);
    add(PROGRAM_imgconv, "-zz", "", 2, "imgconv: takes no arguments: -zz");

    add(PROGRAM_pelix, "--help", "", 0, "Pelix -install          to install the service");
    add(PROGRAM_scsidiag, "--help", "", 0, "usage: Scsidiag");
    add(PROGRAM_scsidiag, "-zz", "", 1, "Option -zz invalid");

    // Words before its first switch are no one's and dropped: the run goes on to look for its
    // output folder, which this installation does not name.
    add(PROGRAM_batchcall, "", "", 1, "Cannot read registry key AnalyzedDataPath");
    add(PROGRAM_batchcall, "--help", "", 1, "Cannot read registry key AnalyzedDataPath");
    add(PROGRAM_batchcall, "-zz", "", 1, "Cannot read registry key AnalyzedDataPath");
    add(PROGRAM_batchcall, "-H", "", 0, "BATCHCALL SWITCHES");
    add(PROGRAM_batchcall, "-H", kStdoutFull, 1, "batchcall: cannot write the standard output: ");
    add(PROGRAM_batchcall, "-RAW_TXT -zz", kStdoutAway, 1,
        "batchcall: warning: -zz is not a switch: ignored");
    add(PROGRAM_batchcall, "-od @/out -ip @/nowhere", "", 1, "Specified path doesn't exist: @/nowhere",
        "out/nowhere_M_ZQ1");
    add(PROGRAM_batchcall, "-od @/out -E -bc fakeplug.so -if @/bad.rsd", "", 1, "Cannot load fakeplug.so");
    add(PROGRAM_batchcall, "-od @/file/out -ip @/plate", "", 1, "Specified path doesn't exist: @/file/out");

    add(PROGRAM_qcrun, "", "", 1, "usage: qcrun");
    add(PROGRAM_qcrun, "--help", "", 0, "The report line, column by column");
    add(PROGRAM_qcrun, "-zz", "", 1, "usage: qcrun");
    add(PROGRAM_qcrun, "-ref @/nothing.txt -t @/ref.txt", "", 1,
        "Unable to open reference file [@/nothing.txt]");
    add(PROGRAM_qcrun, "-ref @/binary.bin -t @/ref.txt", "", 1,
        "qcrun: reference file [@/binary.bin] is not a sequence");

    add(PROGRAM_xlexport, "", "", 1, "Usage: Xlexport");
    add(PROGRAM_xlexport, "--help", "", 0, "Usage: Xlexport");
    add(PROGRAM_xlexport, "-zz @/bad.rsd", "", 1, "Usage: Xlexport");
    add(PROGRAM_xlexport, "-t @/nothing", "", 1, "xlexport: '@/nothing' not found");
    add(PROGRAM_xlexport, "-t @/bad.rsd", "", 1, "    Couldn't get Standard Header", "bad.txt");
    add(PROGRAM_xlexport, "-t @/bad.rsd @/file/out", "", 1, "xlexport: cannot create the output folder");

    add(PROGRAM_regwalk, "", "", 1, "HKEY_LOCAL_MACHINE");
    add(PROGRAM_regwalk, "--help", "", 0, "HKEY_LOCAL_MACHINE");
    add(PROGRAM_regwalk, "HKEY_LOCAL_MACHINE 'SOFTWARE\\No\\Such\\Key'", "", 1,
        "regwalk: cannot open key HKEY_LOCAL_MACHINE\\SOFTWARE\\No\\Such\\Key");

    add(PROGRAM_arrayset, "--help", "", 0, "usage: arrayset");
    add(PROGRAM_arrayset, "", "", 1, "Corvex DNA Analysis System"); // not installed, or too old

    add(PROGRAM_escsim, "--help", "", 0, "--setup");
    add(PROGRAM_escsim, "-zz", "", 2, "escsim: ");
    add(PROGRAM_simtraces, "--help", "", 0, "usage: simtraces");
    add(PROGRAM_simtraces, "-zz", "", 2, "usage: simtraces");
    add(PROGRAM_simclient, "--help", "", 0, "usage: simclient");
    add(PROGRAM_simclient, "-zz", "", 2, "usage: simclient");
    add(PROGRAM_simclient, "--script @/nothing.scl", "", 1,
        "simclient: SclPath is not set (run escsim --setup)");
    add(PROGRAM_remoteclient, "", "", 2, "remoteclient: no command");
    add(PROGRAM_remoteclient, "--help", "", 0, "usage: remoteclient");
    add(PROGRAM_remoteclient, "frob", "", 2, "remoteclient: unknown command frob");
    add(PROGRAM_remoteclient, "list", "", 2, "no Tavik under remote control");
    add(PROGRAM_zvmspooler, "--help", "", 0, "usage: zvmspooler");
    add(PROGRAM_zvmspooler, "-zz", "", 2, "zvmspooler: unknown argument -zz");
    add(PROGRAM_blotara_notify, "--help", "", 0, "usage: blotara_notify");
    add(PROGRAM_blotara_notify, "", "", 2, "usage: blotara_notify");
    add(PROGRAM_blotara_notify, "separation", "", 1, "blotara_notify: no program made the event");

    // The quantitation test drivers: their usage on standard output, mistakes on standard error.
    const std::pair<const char*, const char*> drivers[] = {{PROGRAM_quantify_gel, "quantify_gel"},
                                                           {PROGRAM_find_spots, "find_spots"},
                                                           {PROGRAM_trace_wand, "trace_wand"}};
    for (const auto& [path, name] : drivers) {
        add(path, "--help", "", 0, std::string("usage: ") + name + " ");
        add(path, "--help", kStdoutFull, 1, name + std::string(": cannot write the standard output: "));
        add(path, "-zz @/nothing", kStdoutAway, 2,
            name + std::string(": unknown option -zz (try ") + name + " --help)");
        add(path, "", kStdoutAway, 2, std::string("usage: ") + name);
    }
    return r;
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
    // The base-calling settings batchcall looks for first, with no plug-in in them.
    fs::create_directories(work / "settings");
    testkit::writeFile(work / "settings" / "basecall.ini", "[Base Callers]\n");
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling", "Path",
                                        (work / "settings").string()));

    for (const Row& row : rows()) {
        const std::string args = expand(row.args, work);
        SCOPED_TRACE(fs::path(row.program).filename().string() + " " + args + " [" + row.env + "]");
        const std::string command = "cd '" + work.string() + "' && timeout 60 env " + row.env + " '" +
                                    row.program + "' " + args + " </dev/null 2>&1";
        std::string output;
        EXPECT_EQ(testkit::runTool(command, &output), row.status) << output;
        EXPECT_NE(output.find(expand(row.line, work)), std::string::npos) << output;
        if (!row.absent.empty())
            EXPECT_FALSE(fs::exists(work / row.absent)) << row.absent;
    }
}

} // namespace
