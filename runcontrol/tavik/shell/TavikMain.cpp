// TavikMain.cpp -- the run-control program.
#include <tavik/TavikApp.h>

wxIMPLEMENT_APP(CTavikApp);
