// RunPreparationPending.cpp -- the run path, the injection's headers and the disk check as the
// protocol start calls them; they accept every injection until their own work is in place.
#include <tavik/TavikDoc.h>

BOOL CTavikDoc::PrepareRunPath(BOOL record)
{
    (void)record;
    return TRUE;
}

BOOL CTavikDoc::PrepareInjection(CPSDFileAddInjection* parameterSheet, void** markerDialogOut)
{
    (void)parameterSheet;
    if (markerDialogOut)
        *markerDialogOut = nullptr;
    return TRUE;
}

BOOL CTavikDoc::CheckDiskSpace(const void* options, int* runTime)
{
    (void)options;
    (void)runTime;
    return TRUE;
}
