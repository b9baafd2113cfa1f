/*
 * Includes a wxWidgets header beside toolkit(), which returns the constant 2.
 */
#include <wx/frame.h>

int toolkit()
{
    return 2;
}
