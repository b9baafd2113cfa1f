// ZQCapSequenBaseline.cpp -- procedure 0: baseline subtraction and the trimming of the signal range.
#include <callplug/ZQCapSequen.h>
namespace callplug { }
bool callplug::ZQCapSequen::baselineRemove()
{
    return false;
}
