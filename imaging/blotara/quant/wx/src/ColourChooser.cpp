// ColourChooser.cpp -- the toolkit's colour dialog, or the chooser a test set.
#include "quantwx/ColourChooser.h"

#include <wx/colordlg.h>

#include <utility>

namespace quantwx {

namespace {

// Asks for a colour through one process-wide chooser: an installed function if there is one,
// otherwise the toolkit's modal dialog. The slot starts empty.
ColourChooser& installedChooser()
{
    static ColourChooser chooser;
    return chooser;
}

std::optional<COLORREF> toolkitColour(COLORREF initial)
{
    wxColourData data;
    data.SetColour(wxColour(GetRValue(initial), GetGValue(initial), GetBValue(initial)));
    wxColourDialog dialog(nullptr, &data);
    // Cancelling gives no value, which callers can tell from choosing black.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxColour chosen = dialog.GetColourData().GetColour();
    return RGB(chosen.Red(), chosen.Green(), chosen.Blue());
}

} // namespace

std::optional<COLORREF> chooseColour(COLORREF initial)
{
    return installedChooser() ? installedChooser()(initial) : toolkitColour(initial);
}

ColourChooser setColourChooser(ColourChooser chooser)
{
    // Returns the previous chooser for restoring later; an empty one brings the dialog back.
    return std::exchange(installedChooser(), std::move(chooser));
}

} // namespace quantwx
