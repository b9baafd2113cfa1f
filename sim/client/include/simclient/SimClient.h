// SimClient.h -- the run-control program's side of the scan controller's pipe, for simulated runs.
#pragma once

#include <filesystem>
#include <string>

struct SimClientOptions {
    std::filesystem::path script; ///< the script file to run
    std::string name; ///< its name in the SCL folder; the file's stem when empty
    double timeoutSeconds = 600; ///< of os::clock(), from the start
};

/// What the command line asks for.
enum class SimClientArgs {
    run, ///< the options are set
    help, ///< "--help" (or "-h"): the usage text on standard output, status 0
    bad, ///< the reason is in `error`; the usage hint on standard error, status 2
};

/// The usage text --help prints.
const char* SimClientUsage();
/// Reads the command line by the GNU conventions (getopt_long: "--name=N" or "--name N", unique
/// abbreviations, "--" ends the options); `error` gets getopt's wording for an unknown option or
/// a missing value, and says so for an operand, a bad time-out, a missing --script or a name
/// that is not one plain word.
SimClientArgs ParseSimClientArgs(int argc, char** argv, SimClientOptions& options, std::string& error);
/// Copies the script to "<SclPath>/<name>.scl" (the registry value "SclPath" of the key "Corvex");
/// the path written, or empty with the reason in `error`. A script that is not a regular file
/// (a folder, a FIFO, a device), is larger than 1 MiB or holds nothing but blanks is refused.
std::filesystem::path InstallScript(const SimClientOptions& options, std::string& error);
/// Says hello, waits for the instrument to be up, sends the script's name and follows the run
/// until its files close. 0 when they closed; 1 when the files could not be made, the service
/// refused the script ("Invalid Scl") or the script ended without opening a data set, the service
/// went down or stopped answering (a request it leaves unanswered for 20 s of os::clock(), asked at
/// least every 30 s: "pelix does not answer"), standard output cannot be written, or the time ran
/// out. Every wait, for the pipe, for an answer or for the run, ends by the time-out.
int RunSimClient(const SimClientOptions& options);
