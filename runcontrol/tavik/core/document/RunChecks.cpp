// RunChecks.cpp -- the checks that may refuse a protocol start (scan controller state, free disk
// space) and the publication of a prepared run to the scan controller.
#include <tavikcore/TavikDoc.h>

#include <tavikcore/BaseCallOptions.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikViews.h>

#include <os/DiskSpace.h>
#include <os/Root.h>
#include <platewise/Attributes.h>
#include <scanlink/OnLineDB.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kStr53162 = "Could not get the information about the free disk space for the path:\n%1";
constexpr const char* kStr53163 =
    "The available free disk space on drive %4 (%1 MB) is less than %2 MB needed for this run.%3";
constexpr const char* kStr53165 = "\nAre you sure you want to continue?";
constexpr const char* kStr53208 = "Pelix is not running.";
constexpr const char* kStr53209 = "You cannot start any protocol: Pelix is still acquiring data.";
constexpr std::size_t kFileNameSlot = 256;

// The folder a Windows-style path names on this machine; one not made yet is answered by its
// nearest existing parent, which lies on the drive it will be made on.
std::string folderOf(const std::string& path)
{
    return os::hostPath(path).string();
}

} // namespace

BOOL CTavikDoc::CanStartProtocol()
{
    if (!ms_link || !ms_link->IsPelixRunning())
        return ShowMessage(kStr53208, MB_OK);
    if (ms_link->IsAcquiring())
        return ShowMessage(kStr53209, MB_OK);
    return TRUE;
}

BOOL CTavikDoc::CheckDiskSpace(const CBaseCallOptions* options, const int* runTime)
{
    const CAttributes* plate = ms_views ? ms_views->PlateEditing().GetCurrentPlate() : nullptr;
    const int total = runTime ? *runTime : plate ? plate->nRunTime : 0;
    const int elapsed = ms_views ? ms_views->StatusBar().GetElapsedRunMinutes() : 0;
    const int remaining = std::max(total - elapsed, 1);

    int capillaries = ms_nUsableCapillaries < 0 ? ms_nCapillaries : ms_nUsableCapillaries;
    if (m_pRunFileSet)
        capillaries = std::min(capillaries, m_pRunFileSet->GetUsedCount());
    // 150 MB for 360 minutes and 96 capillaries, in the single precision the estimate always had.
    const float raw = float(capillaries) * (float(remaining) * 150.0f * 0.0027777778f) * 0.010416667f;
    if (!options)
        options = &CProtocolOptions::Get().m_BaseCallOptions;
    // A plate without a run time leaves the whole run still to come.
    const float share = total > 0 ? float(remaining) / float(total) : 1.0f;
    const double factor = options->GetDiskSpaceFactor(!CMacrosAndApps::IsGenotypingOrSnp(), share);
    const float analysed = float((factor - 1.0) * double(raw));

    // Under remote control nobody need be at the screen: the texts go to the controlling program
    // (a fatal error each, answered 1) and a shortage is no question but a refusal.
    CTavikViews* views = GetTaskView();
    const bool remote = views && views->RemoteControl().IsRemoteControl();
    auto check = [views, remote](const std::string& folder, float neededMb) -> BOOL {
        const std::optional<os::DiskSpace> space = os::queryDiskSpace(folder);
        if (!space) {
            const int error = errno;
            const std::string where = ui::formatString(kStr53162, {folder});
            if (remote) {
                views->FrameMessages().ShowMessage(where, MB_ICONEXCLAMATION, 1);
                views->FrameMessages().ShowMessage(std::strerror(error), MB_ICONINFORMATION, 1);
            } else {
                tavik::MessageBoxes().Show(where, MB_ICONEXCLAMATION);
                tavik::MessageBoxes().ShowCaptioned(std::strerror(error), "GetLastError", MB_ICONINFORMATION);
            }
            return FALSE;
        }
        if (space->freeBytes >> 32)
            return TRUE;
        const std::uint64_t freeMb = space->freeBytes / 1048576;
        const std::uint64_t needed = std::uint64_t(std::max(neededMb, 0.0f));
        if (freeMb >= needed)
            return TRUE;
        const std::string text = ui::formatString(kStr53163, {std::to_string(freeMb), std::to_string(needed),
                                                              remote ? "" : kStr53165, space->mountPoint});
        if (remote)
            return views->FrameMessages().ShowMessage(text, MB_ICONEXCLAMATION, 1) == 1 ? FALSE : TRUE;
        return tavik::MessageBoxes().Show(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDNO ? FALSE
                                                                                                       : TRUE;
    };

    const std::string rawFolder = folderOf(m_csRunFolder);
    const std::string analysedFolder = folderOf(GetAnalyzedDataPath());
    const std::optional<os::DiskSpace> rawSpace = os::queryDiskSpace(rawFolder);
    const std::optional<os::DiskSpace> analysedSpace = os::queryDiskSpace(analysedFolder);
    if (rawSpace && analysedSpace && rawSpace->device == analysedSpace->device)
        return check(rawFolder, raw + analysed);
    return check(rawFolder, raw) && check(analysedFolder, analysed);
}

BOOL CTavikDoc::PublishRun()
{
    if (!CreateRunMappings())
        return FALSE;
    std::size_t headerBytes = 0;
    const unsigned char* headers = m_pRunFileSet->GetHeaders(&headerBytes);
    std::vector<unsigned char> names(std::size_t(m_pRunFileSet->GetCount()) * kFileNameSlot, 0);
    const std::vector<std::string>& fileNames = m_pRunFileSet->GetFileNames();
    for (std::size_t c = 0; c < fileNames.size(); ++c)
        std::memcpy(names.data() + c * kFileNameSlot, fileNames[c].data(),
                    std::min(fileNames[c].size(), kFileNameSlot));
    if (!ZQIPC_WriteOnLineDB(headers, int(headerBytes), 1, 0) ||
        !ZQIPC_WriteOnLineDB(names.data(), int(names.size()), 1, 1)) {
        // The scan controller must not find headers without the records that go with them.
        CloseRunMappings();
        return FALSE;
    }
    return TRUE;
}
