// plotkit/PointDragReport.h -- who hears where a baseline node is being dragged: the program that
// shows the position in its main window. The library names no window of its own for it.
#pragma once

#include <functional>
#include <string>

namespace plotkit {

/// Told at every step of a node drag with the text "P(x,y)" of the node's new data point.
using PointDragReporter = std::function<void(const std::string& text)>;

/// Installs `reporter` (an empty one removes it) and returns the one before.
PointDragReporter setPointDragReporter(PointDragReporter reporter);

} // namespace plotkit
