/*
 * Builds top() on base(), so it returns 1 + 1 = 2.
 */
#include <base/Base.h>
#include <top/Top.h>

int top()
{
    return base() + 1;
}
