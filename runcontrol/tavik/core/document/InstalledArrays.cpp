// InstalledArrays.cpp -- a protocol changes the number of installed capillary arrays: Corvex.ini
// keeps the new count and the capillaries beyond it are no longer used.
#include <tavikcore/Events.h>
#include <tavikcore/Messages.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <os/Root.h>
#include <os/Numbers.h>
#include <os/Profile.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

#include <fcntl.h>
#include <unistd.h>

// Changes the array count in two steps that share one static pending value, where -1 means nothing
// is pending. A call with a count only stores it and checks that Corvex.ini opens for writing; a
// later call with -1 validates the stored count, writes it and rebuilds the capillary marks,
// windows and event catalog. Once past the open check, the second step ends with the value back at
// -1, whether it was refused, failed or succeeded.
int CTavikDoc::ms_nPendingInstalledArrays = -1;

int CTavikDoc::SetInstalledArrays(int count)
{
    if (count != -1)
        ms_nPendingInstalledArrays = count;
    const std::string file = m_csDataSystemPath + "Corvex.ini";
    // Without O_CREAT a missing file fails here just as a read-only one does.
    const int fd = ::open(os::hostPath(file).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return tavik::showMessage(
            os::format("Cannot open the file for writing:\n%s\nPlease make sure it can be "
                       "written before you start this protocol",
                       file.c_str()));
    ::close(fd);
    if (count != -1 || ms_nPendingInstalledArrays == -1)
        return 1;
    // Each array has 16 capillaries: with ms_nCapillaries at 96, counts 1 to 6 pass, while 7 needs
    // 112 and is refused.
    const int pending = ms_nPendingInstalledArrays;
    // A count the next start-up would refuse is not written: the program could not start again.
    if (pending * 16 < 1 || pending * 16 > ms_nCapillaries) {
        ms_nPendingInstalledArrays = -1;
        // showMessage returns 0 in every case, which is this method's failure result.
        return tavik::showMessage(
            ui::formatString(tavik::kStr53153, {"Arrays", file}) +
            os::format("\nNumber Of Arrays must be between 1 and %d", ms_nCapillaries / 16));
    }
    const std::string line = os::format("INSTALLED ARRAYS\t%d", pending);
    // The section text is a list that ends in two NULs: one appended here, one supplied by
    // c_str().
    if (!WritePrivateProfileSection("Arrays", std::string(line + '\0').c_str(), file.c_str())) {
        ms_nPendingInstalledArrays = -1;
        return tavik::showMessage("Error: Could not write to the file:\n" + file, MB_ICONSTOP);
    }
    if (ms_views)
        ms_views->CapillaryWindows().DropSampleForm();
    // The first call runs under the old usable count and the second under the new one, so the
    // assignment has to stay between them.
    MarkUninstalledCapillaries(-1);
    ms_nUsableCapillaries = pending * 16;
    MarkUninstalledCapillaries(+1);
    if (ms_views)
        ms_views->CapillaryWindows().RecreateCapillaryWindows();
    CEventInOut::RestoreCatalogAfterArraysChange();
    ms_nPendingInstalledArrays = -1;
    return 1;
}
