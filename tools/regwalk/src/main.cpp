// main.cpp -- regwalk: handle, key, then optionally findSubstr and ReplaceWith.
#include "regwalk/Regwalk.h"

#include <os/FileIo.h>

#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string out;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        (void)os::writeAll(STDOUT_FILENO, regwalk::UsageText());
        return 0;
    }
    std::string error;
    const int status = regwalk::RunRegwalk(std::vector<std::string>(argv + 1, argv + argc), out, &error);
    (void)os::writeAll(STDOUT_FILENO, out);
    (void)os::writeAll(STDERR_FILENO, error);
    return status;
}
