// RemoteClient.h -- one remote command from a command line: sent to the run-control program under
// remote control, its answer printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

/// Runs the command `args` (without the program name) names and prints the answer: returned texts
/// on `out`, one a line, notices as "notice: KIND: TEXT" and a refusal as "refused: TEXT
/// (0xCODE)" on `err`. 0 when the command was taken, 1 when refused, 2 on a usage error or when
/// the program cannot be reached (or the awaited end did not come in time).
int RunRemoteClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text.
const char* RemoteClientUsage();
