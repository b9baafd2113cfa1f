/*
 * Defines base() as 1, the value top() and mid() build on.
 */
#include "base/Base.h"

int base()
{
    return 1;
}
