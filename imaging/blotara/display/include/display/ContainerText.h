// display/ContainerText.h -- the texts of a display container that need no window: the numbers of
// a print caption, the caption itself, and what a status report writes into the two panes of the
// main window's status bar.
#pragma once

#include <optional>
#include <string>

namespace blotara {

/// A sample value with three decimals below 10, two below 100, one below 1000 and none above.
std::string FormatNumber(double value);

/// "<path> / <minimum>-<maximum> <units> / <zoom>" with the zoom as %f.
std::string PrintCaption(const std::string& path, double minimum, double maximum, const std::string& units,
                         double zoom);

/// The status bar's idle prompt.
inline constexpr const char* kIdleText = "Ready";

/// The texts a status report sets: pane 0 holds messages, pane 1 the mode; an empty optional
/// leaves the pane as it is.
struct StatusPanes {
    std::optional<std::string> messages;
    std::optional<std::string> mode;
    bool operator==(const StatusPanes&) const = default;
};
/// What a report of `message` (0 the mode was entered, or a mouse move, left press or left
/// release) in mouse `mode` with `text` writes.
StatusPanes ContainerStatusPanes(int mode, unsigned message, const std::string& text);

} // namespace blotara
