/*
 * Forwards to logic(), so frame() returns 1 as well.
 */
#include <logic/Logic.h>
#include <windows/Frame.h>

int frame()
{
    return logic();
}
