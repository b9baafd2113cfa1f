// main.cpp -- the sample header editing program tagedit.
#include <tagedit/TageditApp.h>

int main(int argc, char** argv)
{
    return TageditMain(argc, argv);
}
