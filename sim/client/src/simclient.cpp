// simclient.cpp -- runs one SCL script on the scan controller and waits for its data set to close.
// The command line follows the GNU conventions: the usage on standard output for --help, one line
// and a hint on standard error with status 2 for a bad one.
#include <simclient/SimClient.h>

#include <os/RegularFile.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    SimClientOptions options;
    std::string error;
    switch (ParseSimClientArgs(argc, argv, options, error)) {
    case SimClientArgs::help:
        std::fputs(SimClientUsage(), stdout);
        return os::flushStandardOutput("simclient") ? 0 : 1;
    case SimClientArgs::bad:
        std::fprintf(stderr, "simclient: %s\nTry 'simclient --help' for more information.\n",
                     os::printableText(error).c_str());
        return 2;
    case SimClientArgs::run:
        break;
    }
    return RunSimClient(options);
}
