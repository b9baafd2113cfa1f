// HostWatchTest.cpp -- the simulated run-control client: following a run through the host status
// record, its command line, and where it puts the script.
#include <scanlink/HostWatch.h>
#include <simclient/SimClient.h>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a status record the way the service would store it: two text lines and three
// little-endian 32-bit numbers at fixed offsets. The parameters run file state, instrument state,
// code, so in "0, 61, 50" the files are closed, the instrument is up and the code is 50.
HOST_STATUS record(const char* instrument, const char* host, std::uint32_t fileState, std::uint32_t state,
                   std::uint32_t code = 0)
{
    HOST_STATUS r;
    // strncpy fills the rest of the field with zeros but stops one byte short of its end, so a
    // line that is too long is cut and the field's last byte keeps what HOST_STATUS started with.
    std::strncpy(reinterpret_cast<char*>(r.bytes + kHostInstrumentLine), instrument,
                 kHostInstrumentLineSize - 1);
    std::strncpy(reinterpret_cast<char*>(r.bytes + kHostHostLine), host, kHostHostLineSize - 1);
    auto bytes = os::writableBytesOf(std::span(r.bytes));
    os::storeLE32(bytes, kHostFileState, fileState);
    os::storeLE32(bytes, kHostInstrumentState, state);
    os::storeLE32(bytes, kHostStateCode, code);
    return r;
}

using Outcome = HostWatch::Outcome;

} // namespace

// Feeds one watch a whole run in order. The outcome depends on what came before: file state 0
// means Running in the early records and Closed only after Sent() and a record with file state 2.
TEST(HostWatch, FollowsARunFromTheInstrumentComingUpToTheFilesClosing)
{
    std::vector<std::string> printed;
    // This callback keeps lines from before Sent() as well; leaving those out is done by
    // RunSimClient's own callback, not by HostWatch.
    HostWatch watch([&](const std::string& line) { printed.push_back(line); });
    // Left from an earlier run: not this run's end.
    EXPECT_EQ(watch.Take(record("Instrument State Unknown ...", "File Closed ...", 0, 59)), Outcome::Running);
    EXPECT_FALSE(watch.InstrumentUp());
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61)), Outcome::Running);
    EXPECT_TRUE(watch.InstrumentUp());
    // Stands for the client having sent the script's name. The nested-script answer that follows
    // is therefore about this run's request and leads to a resend, which becomes due only once the
    // other script reports its completion.
    watch.Sent();
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Nested SCLs not supported.", 0, 61, 50)),
              Outcome::Running);
    EXPECT_FALSE(watch.ResendDue()) << "the open script still runs";
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "\"init\" completed.", 0, 61, 47)), Outcome::Running);
    EXPECT_TRUE(watch.ResendDue());
    // Reporting the second send clears the due resend. Without this call RunSimClient, which asks
    // ResendDue() on its newest record, would send the name again at the next look.
    watch.Sent();
    EXPECT_FALSE(watch.ResendDue());
    EXPECT_EQ(watch.Take(record("Scanning ...", "Found capillary locations.  Collecting data ...", 2, 62)),
              Outcome::Running);
    // The "File Closed ..." line was overwritten before this record was read: the file state tells.
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61)), Outcome::Closed);
    // Only changed lines are printed, each field compared with its own last text. Six records hold
    // twelve lines, and ten come out: "Instrument Up ..." stays the same through the third and
    // fourth records. "Host Idle ..." appears twice because other host lines stood in between.
    EXPECT_EQ(printed, (std::vector<std::string>{"instrument: Instrument State Unknown ...",
                                                 "host: File Closed ...", "instrument: Instrument Up ...",
                                                 "host: Host Idle ...", "host: Nested SCLs not supported.",
                                                 "host: \"init\" completed.", "instrument: Scanning ...",
                                                 "host: Found capillary locations.  Collecting data ...",
                                                 "instrument: Instrument Up ...", "host: Host Idle ..."}));
}

// Traces the quiet time by hand: the host line changes at 4 s, which restarts the count. At 8 s
// the same line has stood for 4 s, too short for a settle time of 5 s; at 9 s it has stood for
// exactly 5 s, which is enough.
TEST(HostWatch, SettlesWhenNoLineHasChangedForAWhile)
{
    os::ManualClock clock;
    os::setClock(&clock);
    HostWatch watch([](const std::string&) {});
    watch.Take(record("Instrument Up ...", "Executing \"TMPR 40\".", 0, 61));
    clock.advance(std::chrono::seconds(4));
    watch.Take(record("Instrument Up ...", "Complete \"init\".", 0, 61));
    clock.advance(std::chrono::seconds(4));
    watch.Take(record("Instrument Up ...", "Complete \"init\".", 0, 61));
    EXPECT_FALSE(watch.Settled(std::chrono::seconds(5)));
    clock.advance(std::chrono::seconds(1));
    // No record is taken between the advance and this check, so Settled() has to read the clock
    // itself rather than rely on the time of the last Take().
    EXPECT_TRUE(watch.Settled(std::chrono::seconds(5)));
    // The clock is a local object, so its address must be withdrawn before the test returns; later
    // tests would otherwise use a destroyed clock. The checks above are EXPECTs, which let the
    // test go on to this line when they fail.
    os::setClock(nullptr);
}

TEST(HostWatch, FailuresEndTheRunAndSayWhy)
{
    struct Case {
        const char* what;
        std::vector<HOST_STATUS> records; ///< after the instrument came up
        // True leaves out the Sent() call, to show that this failure ends the watch even while no
        // script has been sent.
        bool beforeSending;
        const char* why;
    };
    // File state 2 marks the files as open. The mid-run case needs this record first, so that the
    // following drop to file state 0 with instrument state 59 is judged as a run cut short and not
    // as one that had not started.
    const HOST_STATUS scanning = record("Scanning ...", "File(s) Opened ...", 2, 62);
    const Case cases[] = {
        {"files not made",
         {record("Instrument Up ...", "Failed Creating Data Files ...", 0, 61, 36)},
         false,
         "the data set's files could not be made"},
        {"disk full", {record("Scanning ...", "Disk Space Low ...", 1, 62, 39)}, false, "the disk is full"},
        {"service down",
         {record("Instrument State Unknown ...", "Pelix Down ...", 4, 59)},
         true,
         "pelix went down"},
        // The service closes the files as at a run's end; the instrument's state tells them apart.
        {"instrument died mid-run",
         {scanning, record("Instrument Down ...", "File(s) Closed ...", 0, 59)},
         false,
         "the instrument went down during the run, the data set is cut short"},
        {"instrument died before the run",
         {record("Instrument Down ...", "Host Idle ...", 0, 59)},
         false,
         "the instrument went down before the run started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostWatch watch([](const std::string&) {});
        EXPECT_EQ(watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61)), Outcome::Running);
        if (!c.beforeSending)
            watch.Sent();
        // Each record but the last must leave the watch running, so a failure reported too early
        // is caught too. Writing i + 1 < size() avoids size() - 1, which would wrap round for an
        // empty list.
        for (std::size_t i = 0; i + 1 < c.records.size(); ++i)
            EXPECT_EQ(watch.Take(c.records[i]), Outcome::Running);
        EXPECT_EQ(watch.Take(c.records.back()), Outcome::Failed);
        EXPECT_EQ(watch.Why(), c.why);
    }
}

TEST(SimClient, CommandLine)
{
    struct Case {
        std::vector<const char*> args;
        SimClientArgs result;
        const char* name; ///< the script's name, or the error
    };
    // The script paths need not exist, since parsing only takes the stem: "/x/run.scl" gives
    // "run". "--na" works because no other long option begins that way. "-zz" names a single z
    // because parsing stops at the first bad option, and the newline in a name comes back escaped
    // so that the error stays on one line.
    const Case cases[] = {
        {{"simclient", "--script", "/x/run.scl"}, SimClientArgs::run, "run"},
        {{"simclient", "--script", "/x/run.scl", "--name", "RUN1", "--timeout", "30"},
         SimClientArgs::run,
         "RUN1"},
        {{"simclient", "--script=/x/run.scl", "--na=RUN2"}, SimClientArgs::run, "RUN2"},
        {{"simclient", "--timeout", "5", "--", "--script"}, SimClientArgs::bad, "extra operand '--script'"},
        {{"simclient", "--name", "N", "--help"}, SimClientArgs::help, ""},
        {{"simclient", "-h"}, SimClientArgs::help, ""},
        {{"simclient"}, SimClientArgs::bad, "missing --script FILE"},
        {{"simclient", "--script"}, SimClientArgs::bad, "option '--script' requires an argument"},
        {{"simclient", "--script", "a.scl", "--timeout", "0"},
         SimClientArgs::bad,
         "invalid time-out '0': seconds above 0 expected"},
        {{"simclient", "--script", "a.scl", "--name", "two words"},
         SimClientArgs::bad,
         "the script's name must be one word of letters, digits, '_' or '-': two words"},
        {{"simclient", "--script", "a.scl", "--name", "../up"},
         SimClientArgs::bad,
         "the script's name must be one word of letters, digits, '_' or '-': ../up"},
        {{"simclient", "--script", "a.scl", "--name", "a\nb"},
         SimClientArgs::bad,
         "the script's name must be one word of letters, digits, '_' or '-': a\\nb"},
        {{"simclient", "--script", "a.scl", "--bogus", "1"},
         SimClientArgs::bad,
         "unrecognized option '--bogus'"},
        {{"simclient", "-zz"}, SimClientArgs::bad, "invalid option -- 'z'"},
        {{"simclient", "--script", "a.scl", "stray"}, SimClientArgs::bad, "extra operand 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? std::string(c.args.back()) : "no arguments");
        // Fresh options for each case: the parser derives the name from the script only when the
        // name is empty, so one left from an earlier case would hide the default.
        SimClientOptions options;
        std::string error;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        // argv ends with a null pointer as in main, and the count passed below leaves it out.
        // getopt_long may reorder these pointers, which is why they are a copy and not the case's
        // own list.
        argv.push_back(nullptr);
        EXPECT_EQ(ParseSimClientArgs(static_cast<int>(argv.size() - 1), argv.data(), options, error),
                  c.result)
            << error;
        // For help the parser returns before it checks for a script or fills in a name, so only
        // the result is compared.
        if (c.result == SimClientArgs::run) {
            EXPECT_EQ(options.name, c.name);
        } else if (c.result == SimClientArgs::bad) {
            EXPECT_EQ(error, c.name);
        }
    }
}

TEST(SimClient, InstallsTheScriptInTheSclFolder)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "main.txt", "dataset \"/tmp/Run001\" esd scans 200\nstartscan\n");
    SimClientOptions options;
    options.script = root / "main.txt";
    options.name = "SIMRUN";
    std::string error;
    // The folder setting is looked up before the script is read, so this fails although main.txt
    // is a good script.
    EXPECT_TRUE(InstallScript(options, error).empty()) << "no SclPath yet";
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string()));
    // The test does not create the scl folder; InstallScript makes it. The target takes its stem
    // from options.name and its extension is fixed, so main.txt arrives as SIMRUN.scl.
    std::filesystem::path installed = InstallScript(options, error);
    EXPECT_EQ(installed, root / "scl/SIMRUN.scl") << error;
    EXPECT_EQ(testkit::readFile(installed), testkit::readFile(root / "main.txt"));

    // What is not a script is refused with the reason, and nothing is installed for it.
    std::filesystem::create_directories(root / "folder");
    testkit::writeFile(root / "blank.txt", " \n\t\n");
    const struct {
        std::filesystem::path script;
        std::string error;
    } refused[] = {
        {root / "folder", "cannot read " + (root / "folder").string() + ": is a folder"},
        {"/dev/zero", "cannot read /dev/zero: is not a regular file"},
        {root / "none.txt", "cannot read " + (root / "none.txt").string() + ": No such file or directory"},
        {root / "blank.txt", "the script " + (root / "blank.txt").string() + " is empty"},
    };
    for (const auto& r : refused) {
        options.script = r.script;
        // A name of its own, because SIMRUN.scl already exists from the successful install and
        // would make the check for a leftover file meaningless.
        options.name = "REFUSED";
        EXPECT_TRUE(InstallScript(options, error).empty()) << r.script;
        EXPECT_EQ(error, r.error);
        EXPECT_FALSE(std::filesystem::exists(root / "scl/REFUSED.scl"));
    }
}

TEST(HostWatch, AScriptThatEndsWithoutADataSetOrIsRefusedEndsTheWatch)
{
    os::ManualClock clock;
    os::setClock(&clock);
    // Shorthand for records with the instrument up (state 61). Here the code comes before the file
    // state, the reverse of record(), so up("...", 47, 2) means code 47 with files open.
    const auto up = [](const char* host, std::uint32_t code, std::uint32_t fileState = 0) {
        return record("Instrument Up ...", host, fileState, 61, code);
    };
    {
        // The name is refused: "Invalid Scl" after the script was sent, at once.
        HostWatch watch([](const std::string&) {});
        EXPECT_EQ(watch.Take(up("Invalid Scl: \"old\" - Unknown Symbol.", 54)), Outcome::Running)
            << "a refusal before the script was sent is an earlier client's";
        watch.Sent();
        EXPECT_EQ(watch.Take(up("Executing \"bad\".", 54)), Outcome::Running);
        // The three records of this block share code 54, so the code cannot tell them apart: the
        // host line and the earlier Sent() make this one a refusal. It fails at once, with no
        // grace period.
        EXPECT_EQ(watch.Take(up("Invalid Scl: \"bad\" - Unknown Symbol.", 54)), Outcome::Failed);
        EXPECT_EQ(watch.Why(), "pelix refused the script: Invalid Scl: \"bad\" - Unknown Symbol.");
    }
    {
        // The script runs to its end and no data set opens: failed once the grace has passed.
        HostWatch watch([](const std::string&) {});
        EXPECT_EQ(watch.Take(up("Complete \"init\".", 54)), Outcome::Running);
        watch.Sent();
        EXPECT_EQ(watch.Take(up("Executing \"nodata\".", 47)), Outcome::Running);
        EXPECT_EQ(watch.Take(up("Complete \"nodata\".", 54)), Outcome::Running) << "within the grace";
        // Advances by exactly the grace period, so the unchanged record that follows fails at the
        // boundary itself, not only beyond it.
        clock.advance(HostWatch::kEndGrace);
        EXPECT_EQ(watch.Take(up("Complete \"nodata\".", 54)), Outcome::Failed);
        EXPECT_EQ(watch.Why(), "the script ended without opening a data set");
    }
    {
        // A script whose files opened is followed to their close, however its lines end.
        HostWatch watch([](const std::string&) {});
        watch.Sent();
        EXPECT_EQ(watch.Take(up("Executing \"run\".", 47)), Outcome::Running);
        EXPECT_EQ(watch.Take(up("File(s) Opened ...", 47, 2)), Outcome::Running);
        EXPECT_EQ(watch.Take(up("Complete \"run\".", 54, 2)), Outcome::Running);
        // The same wait that failed the previous script has no effect here, because file state 2
        // shows an open data set whose closing is still to come.
        clock.advance(HostWatch::kEndGrace);
        EXPECT_EQ(watch.Take(up("Scanning ...", 54, 2)), Outcome::Running);
    }
    os::setClock(nullptr);
}

TEST(HostWatch, AScriptIsOpenFromItsStartUntilItEndsOrIsAborted)
{
    HostWatch watch([](const std::string&) {});
    const struct {
        std::uint32_t code;
        // The host line stays the same in each row, so the code alone decides. The second 47 opens
        // a script again so that 52 is seen to close one; 54 comes when 48 has already closed it
        // and shows only that it does not reopen.
        bool open;
    } rows[] = {{0, false}, {47, true}, {48, false}, {54, false}, {47, true}, {52, false}};
    for (const auto& row : rows) {
        watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61, row.code));
        EXPECT_EQ(watch.ScriptOpen(), row.open) << row.code;
    }
}
