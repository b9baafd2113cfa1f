// main.cpp -- regwalk: handle, key, then optionally findSubstr and ReplaceWith.
#include "regwalk/Regwalk.h"

#include <os/FileIo.h>
#include <os/RegularFile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string out;
    // The listing and the usage text go to standard output, as they always went; a listing that
    // does not reach it (a full disk) ends with 1 like any other failure.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        out = regwalk::UsageText();
        std::fwrite(out.data(), 1, out.size(), stdout);
        return os::flushStandardOutput("regwalk") ? 0 : 1;
    }
    std::string error;
    const int status = regwalk::RunRegwalk(std::vector<std::string>(argv + 1, argv + argc), out, &error);
    std::fwrite(out.data(), 1, out.size(), stdout);
    const bool written = os::flushStandardOutput("regwalk");
    (void)os::writeAll(STDERR_FILENO, error);
    return written ? status : 1;
}
