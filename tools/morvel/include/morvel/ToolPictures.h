// ToolPictures.h -- the pictures of the main window's tool bars, one per command.
#pragma once

#include <wx/bitmap.h>

namespace morvel {

/// The picture of a command's tool; an invalid bitmap for a command no tool bar has.
wxBitmap ToolPicture(int command);

} // namespace morvel
