// SampleFolders.cpp -- the sample file folders' rows and their check.
#include <tavikcore/SampleFolders.h>

#include <os/FileSystems.h>
#include <os/Root.h>

#include <filesystem>
#include <system_error>

namespace tavik {

// Gives sample folders their network form for display and tests whether they can be opened.
// CheckSampleFolders goes through the list in order, tells the optional progress callbacks before
// and after each folder, and gathers the ones IsSampleFolderReachable refuses.
std::string SampleFolderRow(const std::string& folder)
{
    const std::string network = os::networkForm(os::hostPath(folder).string());
    return network.empty() ? folder : network;
}

bool IsSampleFolderReachable(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    // Opening a listing needs read access, which an existence test would not show. The error code
    // form reports failure without throwing.
    std::filesystem::directory_iterator listing(os::hostPath(folder), error);
    if (!error)
        return true;
    // A row in a share's own name is reached where that share is mounted.
    const std::string local = os::localForm(folder);
    if (local.empty())
        return false;
    std::filesystem::directory_iterator mounted(local, error);
    return !error;
}

bool SampleFoldersDiffer(const std::vector<std::string>& rows, const std::vector<std::string>& accepted)
{
    // Order counts: the same folders in another sequence differ.
    return rows != accepted;
}

std::string CheckSampleFolders(const std::vector<std::string>& folders, const SampleFolderProgress& progress)
{
    std::string failures;
    int done = 0;
    for (const std::string& folder : folders) {
        if (progress.checking)
            progress.checking(folder);
        if (!IsSampleFolderReachable(folder))
            failures += folder + "\n";
        if (progress.done)
            progress.done(++done);
    }
    // Empty when all folders were reached; otherwise one failed folder to a line.
    return failures;
}

} // namespace tavik
