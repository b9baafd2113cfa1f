// SimClient.h -- the run-control program's side of the scan controller's pipe, for simulated runs.
#pragma once

#include <filesystem>
#include <string>

struct SimClientOptions {
    std::filesystem::path script; ///< the script file to run
    std::string name; ///< its name in the SCL folder; the file's stem when empty
    double timeoutSeconds = 600; ///< of os::clock(), from the start
};

/// Reads the command line; false with the reason in `error`.
bool ParseSimClientArgs(int argc, char** argv, SimClientOptions& options, std::string& error);
/// Copies the script to "<SclPath>/<name>.scl" (the registry value "SclPath" of the key "Corvex");
/// the path written, or empty with the reason in `error`.
std::filesystem::path InstallScript(const SimClientOptions& options, std::string& error);
/// Says hello, waits for the instrument to be up, sends the script's name and follows the run
/// until its files close. 0 when they closed; 1 when the files could not be made, the service went
/// down or stopped answering (a request it leaves unanswered for 20 s of os::clock(), asked at
/// least every 30 s: "pelix does not answer"), or the time ran out.
int RunSimClient(const SimClientOptions& options);
