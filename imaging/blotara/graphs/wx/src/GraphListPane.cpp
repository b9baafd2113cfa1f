// GraphListPane.cpp -- the profile list, switches and area report of the graph panes that report.
#include "GraphListPane.h"

#include <reportswx/AreaReportOutputWx.h>
#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>

#include <algorithm>

namespace blotara {

// Builds the multiple-choice profile list and reads a pane's choices and check boxes for its
// report. The list takes over the placeholder's position and size, and its events are handled by
// the pane, so the callback must stay valid as long as the pane does.
wxListBox* makeGraphList(wxWindow& pane, int id, std::function<void()> chosen)
{
    auto* list = static_cast<wxListBox*>(ui::replacePlaceholder(
        pane.FindWindow(ui::wxIdOf(id)), [&pane, id](const wxPoint& at, const wxSize& size) {
            return new wxListBox(&pane, ui::wxIdOf(id), at, size, 0, nullptr,
                                 wxLB_EXTENDED | wxLB_NEEDED_SB | wxBORDER_SIMPLE);
        }));
    pane.Bind(
        wxEVT_LISTBOX, [chosen = std::move(chosen)](wxCommandEvent&) { chosen(); }, ui::wxIdOf(id));
    return list;
}

std::vector<int> chosenEntries(const wxListBox* list)
{
    // A null list leaves this empty, so the result is empty too.
    wxArrayInt chosen;
    if (list)
        list->GetSelections(chosen);
    std::vector<int> entries(chosen.begin(), chosen.end());
    // Sorted because callers take the first element as the topmost entry.
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool isChecked(const wxWindow& pane, int id)
{
    // A missing check box counts as not ticked.
    auto* box = dynamic_cast<wxCheckBox*>(pane.FindWindow(ui::wxIdOf(id)));
    return box && box->GetValue();
}

bool reportAreas(const wxWindow& pane, const C2DDataVect& doc,
                 const std::vector<const CImageLineData*>& series, int displayId, int printId)
{
    // The pane's own label serves as the report's caption.
    return reports::areaReportOutput(doc, series, pane.GetLabel().utf8_string(), isChecked(pane, displayId),
                                     isChecked(pane, printId));
}

} // namespace blotara
