// simclient.cpp -- runs one SCL script on the scan controller and waits for its data set to close.
#include <simclient/SimClient.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: simclient --script FILE [--name N] [--timeout S]\n");
        return 0;
    }
    SimClientOptions options;
    std::string error;
    if (!ParseSimClientArgs(argc, argv, options, error)) {
        std::fprintf(stderr, "simclient: %s\nusage: simclient --script FILE [--name N] [--timeout S]\n",
                     error.c_str());
        return 2;
    }
    return RunSimClient(options);
}
