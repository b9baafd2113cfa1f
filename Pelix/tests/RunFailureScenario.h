// RunFailureScenario.h -- a whole run on the simulated instrument (escsim, pelix as the service and
// simclient running a data-set script) as a shell script of steps, for tests of runs cut short.
#pragma once

#include <os/Root.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace runfailure {

/// Starts simclient on a script that records `$DATA/Run001` (a long scan, so that it is still
/// running when a step cuts it short).
inline constexpr const char* kStartRun =
    "mkdir -p \"$DATA\"\nprintf 'DACPARM RAW, CURON, CHAN 4\\ndataset \"%s/Run001\" esd scans "
    "4000\\nstartscan\\n' \"$DATA\" > "
    "main.scl\n"
    "\"$SIMCLIENT\" --script main.scl --name SIMRUN --timeout 1000000 > sc.log 2>&1 & C=$!";

/// Runs the steps (shell lines) in the root folder after escsim serves its port and pelix has
/// started; $E, $P are their processes, $DATA the data folder (`data` unless a step sets it
/// before kStartRun). Helpers: `wait_for FILE TEXT` waits for TEXT in FILE, `wait_file FILE` for
/// FILE to hold something, `lines_of RUN` checks the sample files of RUN (tools/sample_lines.py),
/// `wait_count FILE TEXT N` for N lines with TEXT, `client_ends` waits for
/// simclient to end and prints "simclient ended <status>", `start_pelix` starts pelix again. Each
/// wait is for what can be seen, up to two minutes of real time (the machine may be loaded, the
/// programs sanitized); a wait that runs out prints TIMEOUT and the later waits give up at once.
/// The output is the steps' own, then the logs of simclient and pelix.
inline std::string runScenario(const std::vector<std::string>& steps, const std::string& escsimArgs = "",
                               const std::string& scale = "0.05")
{
    const std::filesystem::path bin(CORVEX_BINARY_DIR);
    std::string script =
        "set -u\ntrap '' PIPE\nLATE=\ncd \"$CORVEX_ROOT\"\nexport CORVEX_TIME_SCALE=" + scale +
        "\nDATA=\"$CORVEX_ROOT/data\"\nSIMCLIENT=\"" SIMCLIENT_PATH "\"\nPELIX=\"" +
        (bin / "pelix").string() + "\"\nE=; P=; C=\n";
    script +=
        "wait_for() { [ -z \"$LATE\" ] || return 0; for i in $(seq 1 6000); do grep -qF -- \"$2\" \"$1\" "
        "2>/dev/null && return 0; sleep 0.02; done; echo \"TIMEOUT waiting for $2 in $1\"; LATE=1; }\n"
        "client_ends() { for i in $(seq 1 6000); do kill -0 $C 2>/dev/null || break; sleep 0.02; done;"
        " if kill -0 $C 2>/dev/null; then echo 'TIMEOUT waiting for simclient to end'; kill $C; fi;"
        " wait $C; echo \"simclient ended $?\"; C=; }\n"
        "start_pelix() { \"$PELIX\" >> pelix.log 2>&1 & P=$!; }\n"
        "wait_file() { [ -z \"$LATE\" ] || return 0; for i in $(seq 1 6000); do [ -s \"$1\" ] && return 0;"
        " sleep 0.02; done; echo \"TIMEOUT waiting for $1\"; LATE=1; }\n"
        "wait_count() { [ -z \"$LATE\" ] || return 0; for i in $(seq 1 6000); do [ \"$(grep -cF -- \"$2\" "
        "\"$1\")\" -ge $3 ] && return 0; sleep 0.02; done; echo \"TIMEOUT waiting for $3 of $2 in $1\"; "
        "LATE=1; }\n"
        "lines_of() { python3 \"" PELIX_TESTS_DIR "/tools/sample_lines.py\" \"$1\"; }\n"
        "stop_all() { for p in $C $P $E; do kill $p 2>/dev/null; done; for p in $C $P $E; do wait $p "
        "2>/dev/null; done; }\n"
        "trap stop_all EXIT\n";
    script += "\"" ESCSIM_PATH "\" --setup > /dev/null\n";
    // The instrument holds strokes for a host that falls behind on a busy machine.
    script += "\"" ESCSIM_PATH "\" --boot --fifo 2000 " + escsimArgs + " > esc.log 2>&1 & E=$!\n" +
              "wait_for esc.log 'escsim: Scsi0: target'\nstart_pelix\n";
    for (const std::string& step : steps)
        script += step + "\n";
    script += "stop_all\necho '==== simclient'; cat sc.log 2>/dev/null; echo '==== pelix'; cat pelix.log\n";
    testkit::writeFile(os::rootDir() / "scenario.sh", script);
    std::string out;
    EXPECT_EQ(testkit::runTool("sh \"" + (os::rootDir() / "scenario.sh").string() + "\" 2>&1", &out), 0);
    EXPECT_EQ(out.find("TIMEOUT"), std::string::npos) << out;
    return out;
}

} // namespace runfailure
