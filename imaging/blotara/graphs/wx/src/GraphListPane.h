// GraphListPane.h -- what the Slope Integration and Area Report panes share: the list of a graph
// window's profiles, of which several may be chosen, its report switches, and the report of the
// chosen profiles' areas.
#pragma once

#include <functional>
#include <vector>

class C2DDataVect;
class CImageLineData;
class wxListBox;
class wxWindow;

namespace blotara {

/// Puts the profile list (several entries may be chosen) in place of the pane's placeholder `id`;
/// `chosen` runs when the user changes the choice.
wxListBox* makeGraphList(wxWindow& pane, int id, std::function<void()> chosen);
/// The list's chosen entries, in list order (none without a list).
std::vector<int> chosenEntries(const wxListBox* list);
/// Whether the pane's check box `id` is ticked.
bool isChecked(const wxWindow& pane, int id);
/// Reports the areas of `series` under the pane's caption: on screen when the check box
/// `displayId` is ticked, on paper when `printId` is. False only when the spreadsheet's text file
/// could not be written.
bool reportAreas(const wxWindow& pane, const C2DDataVect& doc,
                 const std::vector<const CImageLineData*>& series, int displayId, int printId);

} // namespace blotara
