// remoteclient.cpp -- one remote command to the run-control program (see RemoteClientUsage).
#include <remoteclient/RemoteClient.h>

#include <os/RegularFile.h>

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return os::endProgram("remoteclient", RunRemoteClient(args, std::cout, std::cerr));
}
