// main.cpp -- xlexport: [mode] [-noxml] path [output folder].
#include <xlexport/Xlexport.h>

#include <os/RegularFile.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // Help counts only as the sole argument, and it ends with status 0, whereas running without
    // arguments prints the usage text with status 1.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << xlexport::UsageText();
        return os::endProgram("xlexport", 0);
    }
    const int status =
        xlexport::RunXlexport(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    return os::endProgram("xlexport", status);
}
