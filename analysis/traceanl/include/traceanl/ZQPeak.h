// ZQPeak.h -- the first-generation caller's name for the peak both generations share.
#pragma once

#include <tracekit/ZQPeak.h>

namespace traceanl {

using ZQPeak = tracekit::ZQPeak;

} // namespace traceanl
