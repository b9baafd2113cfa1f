// shell/ImageFrameRules.h -- the rules of the image frame's commands that need no window: the
// undo and redo item texts, the magnification check mark, the side-by-side column widths, the
// channel toggle, the Save As enabling and the names of objects made in the overlay.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace blotara {

/// An item's text and enabled state as its update handler sets them.
struct UndoItemState {
    std::string text;
    bool enabled = false;
};

/// The name of undo action `code` ("Move Objects" for 59); empty outside 0 to 59.
std::string_view UndoActionName(int code);
/// The Undo (`redo` false) or Redo item: "Can't Undo\tCtrl+Z" and disabled when the record list
/// or the code list is empty, else "Undo " + name + "\tCtrl+Z" (plain "Undo\tCtrl+Z" for a code
/// without a name) and enabled. `headCode` is the code list's first entry when `codes` > 0.
UndoItemState UndoItem(bool redo, std::size_t records, std::size_t codes, int headCode);

/// The magnification item of `factor` carries the check mark at display zoom `zoom`: the zoom as
/// its nearest fraction (tolerance 0.001), compared in whole ten-thousandths, so 1/3 checks no
/// item and 0.3 checks "30%".
bool IsMagnificationChecked(double zoom, double factor);

/// Save As is offered unless the path ends in "tif" in any letter case.
bool SaveAsAllowed(std::string_view pathName);

/// An object made in the overlay display: its name starts with "(" and ends with ")".
bool IsOverlayObjectName(std::string_view name);

/// The widths of the side-by-side columns and the column left active.
struct ColumnLayout {
    std::vector<int> widths;
    int activeColumn = 0;
};
/// Columns whose channel exists (below `channels`) and is shown get (client width / shown) - 8,
/// the others 0; the last shown column is left active. With no channel shown channel 0 is shown
/// alone (its flag is set), rather than dividing by zero.
ColumnLayout SideBySideColumns(int clientWidth, int columns, int channels, std::span<int> shown);

/// Switches channel `index` of the first `columns` columns: off when it is shown and another
/// channel is too, otherwise on (the last shown channel stays). An index past the channels does
/// nothing. Returns the number of channels shown afterwards.
int ToggleChannelFlag(std::span<int> shown, int columns, int channels, int index);

} // namespace blotara
