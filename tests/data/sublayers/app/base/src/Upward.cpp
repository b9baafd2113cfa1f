/*
 * Forwards to top() from within the base folder, giving 2.
 */
#include <top/Top.h>

int upward()
{
    return top();
}
