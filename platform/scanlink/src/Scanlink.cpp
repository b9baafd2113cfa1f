// Scanlink.cpp -- the current conversion of the scan-controller client library.
#include <scanlink/Scanlink.h>

double Pelix_GetUAmpsPerCount()
{
    return 33.4 / 255.0;
}
