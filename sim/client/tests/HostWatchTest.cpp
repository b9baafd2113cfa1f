// HostWatchTest.cpp -- the simulated run-control client: following a run through the host status
// record, its command line, and where it puts the script.
#include <scanlink/HostWatch.h>
#include <simclient/SimClient.h>

#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HOST_STATUS record(const char* instrument, const char* host, std::uint32_t fileState, std::uint32_t state,
                   std::uint32_t code = 0)
{
    HOST_STATUS r;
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

TEST(HostWatch, FollowsARunFromTheInstrumentComingUpToTheFilesClosing)
{
    std::vector<std::string> printed;
    HostWatch watch([&](const std::string& line) { printed.push_back(line); });
    // Left from an earlier run: not this run's end.
    EXPECT_EQ(watch.Take(record("Instrument State Unknown ...", "File Closed ...", 0, 59)), Outcome::Running);
    EXPECT_FALSE(watch.InstrumentUp());
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61)), Outcome::Running);
    EXPECT_TRUE(watch.InstrumentUp());
    watch.Sent();
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Nested SCLs not supported.", 0, 61, 50)),
              Outcome::Running);
    EXPECT_FALSE(watch.ResendDue()) << "the open script still runs";
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "\"init\" completed.", 0, 61, 47)), Outcome::Running);
    EXPECT_TRUE(watch.ResendDue());
    watch.Sent();
    EXPECT_FALSE(watch.ResendDue());
    EXPECT_EQ(watch.Take(record("Scanning ...", "Found capillary locations.  Collecting data ...", 2, 62)),
              Outcome::Running);
    // The "File Closed ..." line was overwritten before this record was read: the file state tells.
    EXPECT_EQ(watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61)), Outcome::Closed);
    EXPECT_EQ(printed, (std::vector<std::string>{"instrument: Instrument State Unknown ...",
                                                 "host: File Closed ...", "instrument: Instrument Up ...",
                                                 "host: Host Idle ...", "host: Nested SCLs not supported.",
                                                 "host: \"init\" completed.", "instrument: Scanning ...",
                                                 "host: Found capillary locations.  Collecting data ...",
                                                 "instrument: Instrument Up ...", "host: Host Idle ..."}));
}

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
    EXPECT_TRUE(watch.Settled(std::chrono::seconds(5)));
    os::setClock(nullptr);
}

TEST(HostWatch, FailuresEndTheRunAndSayWhy)
{
    struct Case {
        const char* what;
        std::vector<HOST_STATUS> records; ///< after the instrument came up
        bool beforeSending;
        const char* why;
    };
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
        bool ok;
        const char* name;
    };
    const Case cases[] = {
        {{"simclient", "--script", "/x/run.scl"}, true, "run"},
        {{"simclient", "--script", "/x/run.scl", "--name", "RUN1", "--timeout", "30"}, true, "RUN1"},
        {{"simclient"}, false, ""},
        {{"simclient", "--script"}, false, ""},
        {{"simclient", "--script", "a.scl", "--timeout", "0"}, false, ""},
        {{"simclient", "--script", "a.scl", "--name", "two words"}, false, ""},
        {{"simclient", "--script", "a.scl", "--name", "../up"}, false, ""},
        {{"simclient", "--script", "a.scl", "--bogus", "1"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? std::string(c.args.back()) : "no arguments");
        SimClientOptions options;
        std::string error;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ParseSimClientArgs(static_cast<int>(argv.size()), argv.data(), options, error), c.ok)
            << error;
        if (c.ok)
            EXPECT_EQ(options.name, c.name);
        else
            EXPECT_FALSE(error.empty());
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
    EXPECT_TRUE(InstallScript(options, error).empty()) << "no SclPath yet";
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string()));
    std::filesystem::path installed = InstallScript(options, error);
    EXPECT_EQ(installed, root / "scl/SIMRUN.scl") << error;
    EXPECT_EQ(testkit::readFile(installed), testkit::readFile(root / "main.txt"));
}

TEST(HostWatch, AScriptIsOpenFromItsStartUntilItEndsOrIsAborted)
{
    HostWatch watch([](const std::string&) {});
    const struct {
        std::uint32_t code;
        bool open;
    } rows[] = {{0, false}, {47, true}, {48, false}, {54, false}, {47, true}, {52, false}};
    for (const auto& row : rows) {
        watch.Take(record("Instrument Up ...", "Host Idle ...", 0, 61, row.code));
        EXPECT_EQ(watch.ScriptOpen(), row.open) << row.code;
    }
}
