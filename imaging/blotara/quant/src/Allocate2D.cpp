// Allocate2D.cpp -- the message of a table the spot finder could not have.
#include "quant/Allocate2D.h"

#include <ui/MessageBox.h>

void showInsufficientMemory()
{
    AfxMessageBox("Insufficient memory to perform operation", MB_ICONINFORMATION);
}
