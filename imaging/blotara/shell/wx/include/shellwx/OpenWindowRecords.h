// shellwx/OpenWindowRecords.h -- the preferences records of the main window's open image and graph
// windows, which the report setups carry a new setting into.
#pragma once

#include <vector>

class CMainFrame;
class CPreferences;

namespace blotara {

/// The own record of every top-level child of the main window's client that keeps one: image
/// windows and the frames that keep their own copy (graph windows).
std::vector<CPreferences*> openWindowRecords(CMainFrame& frame);

} // namespace blotara
