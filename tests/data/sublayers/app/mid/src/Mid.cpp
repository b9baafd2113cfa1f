/*
 * Adds base() and top(), so mid() returns 1 + 2 = 3.
 */
#include <base/Base.h>
#include <top/Top.h>

int mid()
{
    return base() + top();
}
