// PelixEscsimTest.cpp -- the program pelix against the simulated instrument over a local SCSI port.
#include <os/Root.h>
#include <scsi/Port.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

/// The simulated instrument on port 0 for the life of the object.
class Escsim {
public:
    Escsim()
    {
        char program[] = ESCSIM_PATH;
        char port[] = "--port";
        char zero[] = "0";
        char* argv[] = {program, port, zero, nullptr};
        EXPECT_EQ(::posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ), 0);
        // A sanitized start on a loaded machine can take seconds: wait for the port to answer, not a
        // guess. The socket's file comes before the server listens on it, and a pelix that finds
        // it refused gives up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool served = false;
        while (!(served = scsi::openPort(0) != nullptr) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(served);
    }
    ~Escsim()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

} // namespace

TEST(PelixWithInstrument, ConsoleFindsTheScannerRunsTheTasksAndQuits)
{
    testkit::TempRoot root;
    EXPECT_EQ(testkit::runTool(std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null", nullptr), 0);
    Escsim instrument;
    std::string out;
    std::string pelix = (fs::path(CORVEX_BINARY_DIR) / "pelix").string();
    EXPECT_EQ(testkit::runTool("printf 'quit\\n' | " + pelix + " -debug 2>&1", &out), 0);
    EXPECT_EQ(out.find("ZQ Scanner NOT found"), std::string::npos) << out;
    for (const char* task : {"MultiCast", "PelixScl", "ZQTest", "WatchDog", "ZQProc", "PelixIPC", "ZQScan"}) {
        const char* init = std::string(task) == "ZQScan" ? "():  Init().\n" : "():  Init.\n";
        EXPECT_NE(out.find(std::string(task) + init), std::string::npos) << task;
        EXPECT_NE(out.find(std::string(task) + "():  Entry is down!\n"), std::string::npos) << task;
    }
    EXPECT_NE(out.find("Pelix():  Shutting down...\n"), std::string::npos);
}

namespace {

/// One run of pelix -debug against escsim on a clock `scale` times real time (20 times faster by
/// default): the console gets `steps` ("wait:TEXT" waits for TEXT, within one line, in pelix's
/// output; "record:NAME VALUE" waits for the independent reader to show that field; "watch:NAME
/// VALUE" starts the reader watching for that field in the background, before what makes it show,
/// and "seen:" waits for that watch, so a state shorter than a process start is not missed; "sh:COMMAND"
/// runs a shell command in the root folder; any other step is a console line); at the end the
/// host status record is read by the reader. The output is the commands', then pelix's, then
/// "====", then the reader's. Waits are for what can be seen, each up to two minutes of real time:
/// the machine may be loaded, the programs sanitized.
std::string runScenario(const std::string& faults, const std::vector<std::string>& steps,
                        const std::string& scale = "0.05")
{
    // A pelix that died must not take the script with it at the next console line, and after one
    // wait has timed out the others would only time out in turn: the log is what tells why.
    std::string script =
        "set -u\ntrap '' PIPE\nLATE=\ncd \"$CORVEX_ROOT\"\nexport CORVEX_TIME_SCALE=" + scale + "\n";
    script += std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null\n";
    // The instrument holds 16 strokes, 4 s of its time, for a host that falls behind. On a clock 20
    // times faster a pause of pelix's threads of a few hundred milliseconds on a busy machine would
    // lose strokes, and the focus scans place each stroke by its count: the instrument holds at
    // least the same 4 s of real time here.
    script += std::string("\"") + ESCSIM_PATH + "\" --boot --fifo 320 " + faults + " > esc.log 2>&1 & E=$!\n";
    // escsim says it serves the port once it listens; its socket's file comes before that.
    script +=
        "for i in $(seq 1 6000); do grep -q '^escsim: Scsi0: target' esc.log && break; sleep 0.02; done\n"
        "grep -q '^escsim: Scsi0: target' esc.log || echo 'TIMEOUT waiting for escsim'\n"
        "mkfifo in\n";
    script += "\"" + (fs::path(CORVEX_BINARY_DIR) / "pelix").string() + "\" -debug < in > log 2>&1 & P=$!\n";
    script +=
        std::string(
            "exec 3> in\n"
            "wait_for() { [ -z \"$LATE\" ] || return 0; for i in $(seq 1 6000); do grep -qF -- \"$1\" log"
            " && return 0; sleep 0.02; done; echo \"TIMEOUT waiting for $1\"; LATE=1; }\n"
            "record_shows() { [ -z \"$LATE\" ] || return 0; python3 \"") +
        PELIX_TESTS_DIR +
        "/tools/host_status.py\" --until \"$1\" --timeout 120 \"$CORVEX_ROOT/run\" && return 0;"
        " echo \"TIMEOUT waiting for the record to show $1\"; LATE=1; }\n";
    for (const std::string& step : steps) {
        // grep takes each line of a pattern as a pattern of its own, and an empty one matches
        // anything: a wait for text with a line end would never wait.
        EXPECT_EQ(step.find('\n'), std::string::npos) << step;
        if (step.rfind("wait:", 0) == 0)
            script += "wait_for '" + step.substr(5) + "'\n";
        else if (step.rfind("record:", 0) == 0)
            script += "record_shows '" + step.substr(7) + "'\n";
        else if (step.rfind("watch:", 0) == 0)
            // The watch counts from the version it first reads: the next step waits for that, as a
            // reader slow to start on a loaded machine would otherwise miss a state set off at once.
            script += "rm -f watching; python3 \"" + std::string(PELIX_TESTS_DIR) +
                      "/tools/host_status.py\" --ready watching --until '" + step.substr(6) +
                      "' --timeout 120 \"$CORVEX_ROOT/run\" 3>&- & W=$!\n"
                      "for i in $(seq 1 6000); do [ -e watching ] && break; sleep 0.02; done\n";
        else if (step.rfind("seen:", 0) == 0)
            script += "wait $W || { echo 'TIMEOUT waiting for the record to show " + step.substr(5) +
                      "'; LATE=1; }\n";
        else if (step.rfind("sh:", 0) == 0)
            script += step.substr(3) + "\n";
        else
            script += "echo '" + step + "' >&3\n";
    }
    script += std::string("python3 \"") + PELIX_TESTS_DIR +
              "/tools/host_status.py\" \"$CORVEX_ROOT/run\" > host.txt\n";
    script += "echo quit >&3\nwait $P\nkill $E\nwait $E\ncat log\necho ====\ncat host.txt\n";
    testkit::writeFile(os::rootDir() / "scenario.sh", script);
    std::string out;
    EXPECT_EQ(testkit::runTool("sh \"" + (os::rootDir() / "scenario.sh").string() + "\" 2>&1", &out), 0);
    EXPECT_EQ(out.find("TIMEOUT"), std::string::npos) << out;
    return out;
}

/// The reader's "name value" line for a field.
std::string field(const std::string& out, const std::string& name)
{
    std::size_t at = out.find("\n" + name + " ", out.find("===="));
    if (at == std::string::npos)
        return "(missing)";
    at += name.size() + 2;
    return out.substr(at, out.find('\n', at) - at);
}

void expectInOrder(const std::string& out, const std::vector<std::string>& texts)
{
    std::size_t from = 0;
    for (const std::string& text : texts) {
        std::size_t at = out.find(text, from);
        EXPECT_NE(at, std::string::npos) << "missing after position " << from << ": " << text << "\n" << out;
        if (at != std::string::npos)
            from = at + text.size();
    }
}

} // namespace

TEST(PelixWithInstrument, BootDownloadsFirmwarePublishesTheInstrumentAndRunsALine)
{
    testkit::TempRoot root;
    // A script of the focus step: its scan-head lines have no macro form, yet the script runs.
    std::string out = runScenario("", {"wait:Complete \"init\".", ".hv 5000", "wait:\"hv 5000\" completed.",
                                       "sh:printf 'FOCUS HOME\\r\\n' > install/Scl/foc.scl", ".foc",
                                       "wait:Complete \"foc\"."});
    // The states reach MultiCast through the watchdog, the scan task's own texts straight: only
    // the pause before the download keeps "Firmware Downloading" ahead of "Instrument Coming Up",
    // and a loaded machine can outlast it. Each path keeps its own order.
    expectInOrder(out, {"Firmware Downloading ...", "Host Idle ..."});
    expectInOrder(out, {"Instrument Coming Up ...", "Host Idle ..."});
    expectInOrder(out, {"Corvex Instrument ID:  CV00-00001; PortID 0; SCSI ID 4, Bus ID 0.\n",
                        "Executing \"hv 5000\".", "\"hv 5000\" completed.", "Executing \"FOCUS HOME\".",
                        "\"FOCUS HOME\" completed.", "Complete \"foc\"."});
    EXPECT_EQ(field(out, "instrument_state"), "61");
    EXPECT_EQ(field(out, "file_state"), "0");
    EXPECT_EQ(field(out, "instrument_id"), "CV00-00001");
    EXPECT_EQ(field(out, "type_char"), "0");
    EXPECT_EQ(field(out, "scsi_target"), "4");
    EXPECT_EQ(field(out, "error_node"), "9");
    EXPECT_EQ(field(out, "autofocus_running"), "0");
    // No scan yet, so no scan packet has gone through MultiCast (the autofocus stop waits for one).
    EXPECT_EQ(field(out, "shown_caps"), "0");
    // The init script set the temperature; its block keeps the instrument's big-endian words.
    EXPECT_EQ(field(out, "tmpr_setting"), "4000");
    EXPECT_EQ(field(out, "intc_pressure"), "210");
    EXPECT_EQ(field(out, "nodes"), "02 02 02 02 02 02 02 02 02") << "all nodes idle";
}

TEST(PelixWithInstrument, AnEphvErrorReachesTheRecordAndTheInstrumentLine)
{
    testkit::TempRoot root;
    // MultiCast traces the failure while it fills the record and publishes the record after it.
    std::string out = runScenario(
        "--fault node-error=Ephv:0x21",
        {"wait:Complete \"init\".", ".hv 5000", "wait:Ephv failed, error = 0x21.", "record:error_code 0x21"});
    expectInOrder(out, {"Executing \"hv 5000\".", "Failed executing \"hv 5000\"."});
    EXPECT_NE(out.find("Electrophoresis Voltage has been shut off\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Electrophoresis Current above 3000uA maximum"), std::string::npos) << out;
    EXPECT_EQ(field(out, "error_node"), "3");
    EXPECT_EQ(field(out, "error_code"), "0x21");
    EXPECT_EQ(field(out, "last_state"), "48");
    EXPECT_EQ(field(out, "ephv_error"), "0x21") << "the error word in the machine's order";
}

TEST(PelixWithInstrument, ALostAnswerDuringAScanIsSentAgain)
{
    testkit::TempRoot root;
    std::string out =
        runScenario("--fault drop=17x1@scan", {"wait:Complete \"init\".", ".startscan", "wait:Scanning ...",
                                               ".hv 5000", "wait:\"hv 5000\" completed."});
    expectInOrder(
        out, {"Scanning ...", "Ack not recv before time out.  Retry 1 time(s)...", "\"hv 5000\" completed."});
}

TEST(PelixWithInstrument, EveryAnswerLostAbortsTheRequestAfterThreeResends)
{
    testkit::TempRoot root;
    std::string out = runScenario("--fault drop=17xall@scan",
                                  {"wait:Complete \"init\".", ".startscan", "wait:Scanning ...", ".hv 5000",
                                   "wait:Failed recv ack 3 times.  Abort current req!"});
    expectInOrder(out, {"Retry 1 time(s)...", "Retry 2 time(s)...", "Retry 3 time(s)...",
                        "Failed recv ack 3 times.  Abort current req!"});
}

TEST(PelixWithInstrument, ARefusedStartNamesTheNodeThatFailedItsSelfTest)
{
    testkit::TempRoot root;
    std::string out = runScenario("--fault start-status=25", {"wait:Complete \"init\".", ".startscan",
                                                              "wait:Ephv Self-Test Failed ..."});
    expectInOrder(out, {"Scanning ...", "Fail Start Scanning ...", "Ephv Self-Test Failed ..."});
}

TEST(PelixWithInstrument, AStopAnswerWritesTheCapillaryTemplate)
{
    testkit::TempRoot root;
    const std::string file = "\"install/Instrument Control/CapLocTemplate.txt\"";
    std::string out = runScenario(
        "", {"wait:Complete \"init\".",
             "sh:cp " + file + " template.orig; for i in $(seq 192); do echo 0; done > " + file,
             ".DACPARM ESD, CURON, CHAN 4", "wait:Complete \"DACPARM ESD, CURON, CHAN 4\".", ".startscan",
             "wait:Scanning ...", ".stopscan", "wait:Template Updated Successfully!",
             "sh:wc -l < " + file + "; cmp " + file + " template.orig && echo TEMPLATE SAME"});
    EXPECT_EQ(out.find("Fail creating template."), std::string::npos) << out;
    EXPECT_NE(out.find("192\nTEMPLATE SAME\n"), std::string::npos)
        << "the instrument's centres, one per line\n"
        << out;
}

TEST(PelixWithInstrument, AStartWithoutCapillariesCannotMakeATemplate)
{
    testkit::TempRoot root;
    std::string out =
        runScenario("--fault fail-detect", {"wait:Complete \"init\".", ".DACPARM ESD, CURON, CHAN 4",
                                            "wait:Complete \"DACPARM ESD, CURON, CHAN 4\".", ".startscan",
                                            "wait:Fail creating template."});
    EXPECT_EQ(out.find("Template Updated Successfully!"), std::string::npos) << out;
}

TEST(PelixWithInstrument, AutofocusFindsTheBestFocusAndWritesItsReport)
{
    testkit::TempRoot root;
    const std::string logs = "\"install/Instrument Control/LogFiles/";
    const std::string file = "\"install/Instrument Control/CapLocTemplate.txt\"";
    // The run starts from a script and from an all-zero template, which it must replace; the
    // file's time is kept to see it written again.
    // The run takes longer than one wait: each step waits for the next of its console texts.
    std::string out = runScenario(
        "--focus-spread 0",
        {"wait:Complete \"init\".", "sh:printf 'AUTOFOCUS\\r\\n' > install/Scl/af.scl",
         "sh:for i in $(seq 192); do echo 0; done > " + file + "; cp " + file +
             " template.zero; stat -c %y " + file + " > template.time",
         // The record says "running" only while the focus runs: the reader watches from before.
         "watch:autofocus_running 1", ".af", "wait:Starting AutoFocusing!", "seen:autofocus_running 1",
         "wait:dataset AF$RAW1", "wait:Template update at start of coarse scan", "wait:dataset AF$RAW2",
         "wait:Template update at start of fine scan", "wait:Complete \"AF$STOP\".", "wait:Complete \"af\".",
         "sh:wc -l < " + file + "; cmp -s " + file + " template.zero || echo TEMPLATE REPLACED; stat -c %y " +
             file + " | cmp -s - template.time || echo TEMPLATE TIME NEW",
         "sh:cat " + logs + "AutoFocusLog.txt\"; echo DUMP; cat " + logs +
             "AutoFocusDump.txt\"; echo ENDDUMP"});
    EXPECT_NE(out.find("192\nTEMPLATE REPLACED\nTEMPLATE TIME NEW\n"), std::string::npos) << out;
    EXPECT_EQ(field(out, "autofocus_running"), "0");
    const std::size_t at = out.find("\nFinal Focus Position = ");
    ASSERT_NE(at, std::string::npos) << out;
    const int final = std::atoi(out.c_str() + at + 24);
    EXPECT_NEAR(final, 1350, 3);
    // The script's end copies the run's text into the record, naming the same position.
    EXPECT_EQ(field(out, "autofocus_text"),
              "'New focus position is " + std::to_string(final) + " steps from home.'")
        << out;
    expectInOrder(out,
                  {"\n---------------------------------------------------------------------"
                   "----\n\nAutoFocus Run: ",
                   "Coarse Initial Scan Completed:\t\t 0:", "Template Update Succeeded! - On attempt # 1\n",
                   "Fine Second Scan Completed:", "All Capillaries are \"GOOD\"\n",
                   "All Arrays \"ALIGNED\"\n", "AutoFocus(s) Done.\n", "DUMP"});
    const std::string dump = out.substr(out.find("DUMP"), out.find("ENDDUMP") - out.find("DUMP"));
    // Six blocks of sixteen capillaries, each followed by an empty line.
    std::size_t rows = 0, blocks = 0;
    for (std::size_t line = dump.find('\n'); line != std::string::npos; line = dump.find('\n', line + 1)) {
        if (dump.compare(line + 1, 2, "  ") == 0 && dump.size() > line + 5 && std::isdigit(dump[line + 4]))
            ++rows;
        if (dump.compare(line, 2, "\n\n") == 0 && rows > 0 && rows % 16 == 0)
            ++blocks;
    }
    EXPECT_EQ(rows, 96u) << dump;
    EXPECT_EQ(blocks, 6u) << dump;
}

TEST(PelixWithInstrument, AutofocusTestModeAndAStopDuringTheCoarseScan)
{
    {
        testkit::TempRoot root;
        std::string out = runScenario("", {"wait:Complete \"init\".", ".autofocus test 5",
                                           "wait:AutoFocus Thread Terminating Early Due To User Request.",
                                           "wait:Complete \"AF$STOP\"."});
        EXPECT_NE(out.find("\nfocus home\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("\nstoprun\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("dataset AF$"), std::string::npos) << out;
    }
    {
        testkit::TempRoot root;
        // The scan counts as running from its first stroke on: a stop before it ends the run
        // without the coarse-scan text. The data-file task traces each stroke it writes, then
        // hands it to MultiCast, which passes it to the autofocus; the stop reaches MultiCast
        // behind it. A stop after the scan's own end at its 102nd line misses the text too: the
        // trace is seen at once, where a reader of the record may take seconds to start on a
        // busy machine, and on a clock 10 times faster that end lies 5 s of real time away.
        std::string out = runScenario("--focus-spread 0",
                                      {"wait:Complete \"init\".", ".autofocus", "wait:dataset AF$RAW1",
                                       "wait:Scanning ...", "wait:WriteLineData. 358", ".AF$STOP",
                                       "wait:AutoFocus Thread Terminating Early Due To User Request."},
                                      "0.1");
        expectInOrder(out, {"Autofocus stopped by external command.\n",
                            "AutoFocus early termination requested during coarse scan.\n",
                            "AutoFocus Thread Terminating Early Due To User Request.\n"});
        EXPECT_EQ(out.find("dataset AF$RAW2"), std::string::npos) << out;
        EXPECT_EQ(field(out, "autofocus_running"), "0");
    }
}

TEST(PelixWithInstrument, AutofocusFromAGuessFindsAMisalignedArrayAndQueuesASecondRequest)
{
    testkit::TempRoot root;
    const std::string log = "\"install/Instrument Control/LogFiles/AutoFocusLog.txt\"";
    // The second request comes while the first run has all its lines still to send; it waits for
    // that run to end and then runs on the same thread, which ends (AF$STOP) once, after both.
    std::string out = runScenario("--focus-spread 0 --array-offset 2=-100",
                                  {"wait:Complete \"init\".", ".autofocus guess 1300",
                                   "wait:Starting AutoFocusing!", ".autofocus guess 1300",
                                   "wait:Complete \"AF$STOP\".", "sh:cat " + log + "; echo ENDLOG"});
    EXPECT_EQ(out.find("dataset AF$RAW1"), std::string::npos) << out;
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(out, "Starting AutoFocusing!\n"), 2u) << out;
    EXPECT_EQ(count(out, "\nComplete \"AF$STOP\".\n"), 1u) << out;
    EXPECT_EQ(field(out, "autofocus_running"), "0");
    const std::string report = out.substr(0, out.find("\nENDLOG\n") + 1);
    EXPECT_EQ(count(report, "AutoFocus Run: "), 2u) << report;
    EXPECT_EQ(count(report, "AutoFocus(s) Done.\n"), 1u) << report;
    // Each run scans, reports the shifted array and finds the focus, the second only after the
    // first has ended.
    const std::vector<std::string> run = {"AutoFocus Run: ",
                                          "Fine Second Scan Completed:",
                                          "\nFinal Focus Position = ",
                                          "Possibly 1 Misaligned Arrays:\n",
                                          "Array#\tRel.Pos.  Std.Dev.  Bad Caps.\n",
                                          "------  --------  --------  ---------\n",
                                          "  3     -10"};
    std::vector<std::string> both = run;
    both.push_back("Starting next AutoFocus in queue.\n");
    both.insert(both.end(), run.begin(), run.end());
    both.push_back("AutoFocus(s) Done.\n");
    expectInOrder(report, both);
    for (std::size_t at = report.find("\nFinal Focus Position = "); at != std::string::npos;
         at = report.find("\nFinal Focus Position = ", at + 1))
        EXPECT_NEAR(std::atoi(report.c_str() + at + 24), 1350, 3);
}
