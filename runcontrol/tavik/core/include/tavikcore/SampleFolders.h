// SampleFolders.h -- the sample file folders of automation mode: how a folder is listed and
// whether the listed folders can be reached.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavik {

/// The folder as a newly added row lists it: the share's own name when it lies on a network file
/// system, else the folder itself.
std::string SampleFolderRow(const std::string& folder);
/// A folder is reachable when it can be listed (a Windows-style path is mapped to the host's).
bool IsSampleFolderReachable(const std::string& folder);
/// The rows differ from the accepted list in count or in any row (case counts).
bool SampleFoldersDiffer(const std::vector<std::string>& rows, const std::vector<std::string>& accepted);

/// What the check tells while it runs: before a folder its name, after it the count done.
struct SampleFolderProgress {
    std::function<void(const std::string& folder)> checking;
    std::function<void(int done)> done;
};
/// Checks every folder in order; the unreachable ones, each followed by "\n".
std::string CheckSampleFolders(const std::vector<std::string>& folders, const SampleFolderProgress& progress);

inline constexpr const char* kStr59145 = "Could not access following Sample Folder(s):\n";
inline constexpr const char* kDiscardChanges = "Do you want to discard your changes?";

} // namespace tavik
