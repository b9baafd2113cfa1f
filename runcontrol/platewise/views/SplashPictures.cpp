// SplashPictures.cpp -- the PNG files of resources/, as the build embeds them.
#include "SplashPictures.h"

namespace platewise {
namespace {
const unsigned char kPicture802[] = {
#include "splash802.inc"
};
const unsigned char kPicture145[] = {
#include "splash145.inc"
};
} // namespace

std::span<const unsigned char> splashPicture802()
{
    return kPicture802;
}
std::span<const unsigned char> splashPicture145()
{
    return kPicture145;
}
} // namespace platewise
