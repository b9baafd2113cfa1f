// RunPreparationPending.cpp -- the injection's headers as the protocol start asks for them; it
// accepts every injection until its own work is in place.
#include <tavik/TavikDoc.h>

BOOL CTavikDoc::PrepareInjection(CPSDFileAddInjection* parameterSheet, void** markerDialogOut)
{
    (void)parameterSheet;
    if (markerDialogOut)
        *markerDialogOut = nullptr;
    return TRUE;
}
