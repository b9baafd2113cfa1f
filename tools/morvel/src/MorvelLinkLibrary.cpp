// MorvelLinkLibrary.cpp -- the shared library's own unit; its contents are the core's objects.
#include <morvel/MorvelLink.h>
