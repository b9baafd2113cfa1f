// ImageFrameRules.cpp -- the image frame's command rules that need no window.
#include "shell/ImageFrameRules.h"

#include <display/ZoomRules.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace blotara {

namespace {

// Decides the image frame's menu texts, checks and channel columns from plain values, without
// touching a window. The undo rules turn an action code into a menu text through the name table.
// The column rules work on the caller's array of shown flags: SideBySideColumns lays out the
// flagged channels and ToggleChannelFlag changes one flag, both counting only as far as columns,
// channels and array all reach. Both may write to that array, so its state carries over between
// calls.
constexpr std::array<std::string_view, 60> kActionNames = {
    "Add Object",
    "Add Objects",
    "Group",
    "Delete Object",
    "Delete Objects",
    "Ungroup",
    "Paste",
    "Drop",
    "Duplicate",
    "Cut",
    "Cut",
    "Cut",
    "Align Left",
    "Unalign Left",
    "Align Right",
    "Unalign Right",
    "Align Top",
    "Unalign Top",
    "Align Bottom",
    "Unalign Bottom",
    "Align Vert. Center",
    "Unalign Vert. Center",
    "Align Hor. Center",
    "Unalign Hor. Center",
    "Align None",
    "Align None",
    "Space Evenly Across",
    "Unspace Evenly Across",
    "Space Evenly Down",
    "Unspace Evenly Down",
    "Space Evenly None",
    "Unspace Evenly None",
    "Boundary Check",
    "Remove Boundary Check",
    "Font",
    "Unset Font",
    "Hide Object",
    "Hide Objects",
    "Show Object",
    "Show Objects",
    "Group Object",
    "Group Objects",
    "Ungroup Object",
    "Ungroup Objects",
    "Put To Front",
    "Put To Back",
    "Rename",
    "Unrename",
    "Show Name",
    "Hide Name",
    "Show Comment",
    "Hide Comment",
    "Rotate",
    "Unrotate",
    "Select Object",
    "Select Objects",
    "Deselect Object",
    "Deselect Objects",
    "Move Object",
    "Move Objects",
};

bool hasExistingShownChannel(std::span<const int> shown, int columns, int channels)
{
    const int n = std::min({columns, channels, static_cast<int>(shown.size())});
    for (int c = 0; c < n; ++c)
        if (shown[static_cast<std::size_t>(c)] != 0)
            return true;
    return false;
}

} // namespace

std::string_view UndoActionName(int code)
{
    // A code is a position in the table, so names that repeat, such as Cut at 9, 10 and 11, must
    // stay or later codes would shift.
    if (code < 0 || code >= static_cast<int>(kActionNames.size()))
        return {};
    return kActionNames[static_cast<std::size_t>(code)];
}

UndoItemState UndoItem(bool redo, std::size_t records, std::size_t codes, int headCode)
{
    const std::string_view verb = redo ? "Redo" : "Undo";
    const std::string_view key = redo ? "\tCtrl+R" : "\tCtrl+Z";
    UndoItemState state;
    // Both a record and a code are needed; without either the item stays disabled.
    if (records == 0 || codes == 0) {
        state.text = redo ? "Can't Redo\tCtrl+R" : "Can't Undo\tCtrl+Z";
        return state;
    }
    state.enabled = true;
    state.text = verb;
    // A code outside the table still leaves an enabled item, reading just "Undo" and its key.
    if (const std::string_view name = UndoActionName(headCode); !name.empty())
        state.text += " " + std::string(name);
    state.text += key;
    return state;
}

bool IsMagnificationChecked(double zoom, double factor)
{
    double current = 10000.0; // a zoom without a fraction counts as 1:1
    if (const auto f = ZoomToFraction(zoom, 0.001))
        current = std::trunc(f->value() * 10000.0);
    // Both sides are compared as whole ten-thousandths: a zoom resolved to 1/3 truncates to 3333
    // and matches a factor of 0.3333.
    return current == std::round(factor * 10000.0);
}

bool SaveAsAllowed(std::string_view pathName)
{
    // Only the last three characters count, in either case and without looking for a dot: "a.TIF"
    // is refused, "a.tiff" ends in "iff" and is allowed.
    if (pathName.size() < 3)
        return true;
    const std::string_view tail = pathName.substr(pathName.size() - 3);
    constexpr std::string_view tif = "tif";
    for (std::size_t i = 0; i < 3; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != tif[i])
            return true;
    }
    return false;
}

bool IsOverlayObjectName(std::string_view name)
{
    // A lone "(" fails, since it is also the last character; "()" passes.
    return !name.empty() && name.front() == '(' && name.back() == ')';
}

ColumnLayout SideBySideColumns(int clientWidth, int columns, int channels, std::span<int> shown)
{
    ColumnLayout layout;
    // A negative count would turn into a huge size in the assign below.
    columns = std::max(columns, 0);
    layout.widths.assign(static_cast<std::size_t>(columns), 0);
    const int n = std::min({columns, channels, static_cast<int>(shown.size())});
    if (n <= 0)
        return layout;
    // At least one column must show, both for the user and for the division by count below. The
    // flag is set in the caller's array and stays set.
    if (!hasExistingShownChannel(shown, columns, channels))
        shown[0] = 1;
    int count = 0;
    for (int c = 0; c < n; ++c)
        count += shown[static_cast<std::size_t>(c)] != 0 ? 1 : 0;
    for (int c = 0; c < n; ++c)
        if (shown[static_cast<std::size_t>(c)] != 0) {
            // Each shown column gives up 8 from its equal share: a width of 1000 with two shown
            // gives 492 each. Hidden columns keep 0.
            layout.widths[static_cast<std::size_t>(c)] = clientWidth / count - 8;
            // Overwritten on each pass, so the last shown column ends up active.
            layout.activeColumn = c;
        }
    return layout;
}

int ToggleChannelFlag(std::span<int> shown, int columns, int channels, int index)
{
    const int n = std::min({columns, channels, static_cast<int>(shown.size())});
    int count = 0;
    for (int c = 0; c < n; ++c)
        count += shown[static_cast<std::size_t>(c)] != 0 ? 1 : 0;
    if (index < 0 || index >= std::min(channels, static_cast<int>(shown.size())))
        return count;
    int& flag = shown[static_cast<std::size_t>(index)];
    // A channel beyond the columns can be switched but does not change the count: with 2 columns
    // and 4 channels, index 3 flips its flag and the old count is returned.
    const bool counted = index < n;
    // The last counted channel cannot be switched off; the call then falls through and returns the
    // count unchanged.
    if (flag != 0 && count > 1) {
        flag = 0;
        return counted ? count - 1 : count;
    }
    if (flag == 0) {
        flag = 1;
        return counted ? count + 1 : count;
    }
    return count;
}

} // namespace blotara
