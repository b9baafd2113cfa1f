// main.cpp -- the scan controller program pelix.
#include <pelix/PelixService.h>

#include <os/RegularFile.h>

int main(int argc, char** argv)
{
    return os::endProgram("pelix", PelixMain(argc, argv));
}
