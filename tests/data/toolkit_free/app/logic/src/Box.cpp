/*
 * Defines box() as the constant 3, calling nothing else.
 */
#include <logic/Box.h>

int box()
{
    return 3;
}
