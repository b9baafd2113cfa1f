// quantwx/ColourChooser.h -- the colour dialog of the quantitation windows. The toolkit's dialog
// reads its answer back from its own widget once it ends, so a test cannot answer it through the
// modal hook; tests set a chooser here instead.
#pragma once

#include <ui/Types.h>

#include <functional>
#include <optional>

namespace quantwx {

/// Given the colour shown, answers the colour chosen, or nothing when the user cancelled.
using ColourChooser = std::function<std::optional<COLORREF>(COLORREF initial)>;

/// The toolkit's colour dialog (no parent) opened on `initial`, unless a chooser is set.
std::optional<COLORREF> chooseColour(COLORREF initial);
/// Answers the chooser it replaces; an empty one restores the toolkit's dialog.
ColourChooser setColourChooser(ColourChooser chooser);

} // namespace quantwx
