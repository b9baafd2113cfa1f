/*
 * Forwards from the logic folder to frame(), whose result is 1.
 */
#include <windows/Frame.h>

int window()
{
    return frame();
}
