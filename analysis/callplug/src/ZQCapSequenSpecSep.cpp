// ZQCapSequenSpecSep.cpp -- procedure 1: spectral separation measured from the sample itself.
#include <callplug/ZQCapSequen.h>
namespace callplug { }
bool callplug::ZQCapSequen::specSep(float**)
{
    return false;
}
