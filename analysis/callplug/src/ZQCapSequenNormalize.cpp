// ZQCapSequenNormalize.cpp -- procedure 2: normalisation of the channels to a common peak height.
#include <callplug/ZQCapSequen.h>
namespace callplug { }
bool callplug::ZQCapSequen::normalize(int)
{
    return false;
}
