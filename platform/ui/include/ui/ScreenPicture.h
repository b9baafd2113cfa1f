// ScreenPicture.h -- what the X screen shows, read from the server itself.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace ui {

/// The screen's pixels of `rect` (screen coordinates, cut to the screen), read from the server's
/// root window on a connection of its own, so the picture is what the screen shows now, not what
/// the toolkit cached of it. An empty image when no display answers or nothing of `rect` lies on
/// the screen.
///
/// Pictures of the running programs are taken this way (the screenpicture program): a dump tool
/// that reads each window of a visual other than the root's on its own shows a top-level that
/// lies wholly inside another as black, though the server shows it drawn.
wxImage screenPicture(wxRect rect);

/// The whole screen.
wxImage screenPicture();

} // namespace ui
