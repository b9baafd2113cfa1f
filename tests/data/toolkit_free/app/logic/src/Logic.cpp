/*
 * Defines logic() as 1, the value frame() passes on.
 */
#include <logic/Logic.h>

int logic()
{
    return 1;
}
