// PlatformBoxesRoute.cpp -- in a test program, the run-control logic's boxes reach the platform's
// from the start, as the program's own reach the screen.
#include "PlatformBoxes.h"

namespace {

const bool routed = [] {
    routeBoxesToPlatform();
    return true;
}();

} // namespace
