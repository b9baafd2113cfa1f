// SplashPictures.h -- the start-up pictures built into the library (PNG bytes).
#pragma once

#include <span>

namespace platewise {
std::span<const unsigned char> splashPicture802();
std::span<const unsigned char> splashPicture145();
} // namespace platewise
