// RunPreparationPending.cpp -- the run path, the injection's headers, the disk check and the
// publishing of the run as the protocol start and the first send of the run folder call them;
// they accept every injection until their own work is in place.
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

BOOL CTavikDoc::PublishRun()
{
    return TRUE;
}
