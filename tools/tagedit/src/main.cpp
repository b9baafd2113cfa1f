// main.cpp -- the sample header editing program tagedit.
#include <tagedit/TageditApp.h>

#include <os/RegularFile.h>

int main(int argc, char** argv)
{
    return os::endProgram("tagedit", TageditMain(argc, argv));
}
