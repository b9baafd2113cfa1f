// main.cpp -- the scan controller program pelix.
#include <pelix/PelixService.h>

int main(int argc, char** argv)
{
    return PelixMain(argc, argv);
}
