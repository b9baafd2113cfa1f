// reportswx/ImagePageHeader.h -- the header above a printed image: the volume report's header block
// with the page's caption as its file line and the lines the program's volume report options
// switch on. The program hands it to the image views (DispXContainer::SetPrintHeaderDrawer).
#pragma once

#include <display/DispXContainer.h>

#include <string>

class CDC;
class Img;

namespace reports {

/// Draws the block at the top of `dc`'s page; its rows (the comment's extra lines included) and
/// its height.
blotara::PrintedHeader drawImagePageHeader(CDC& dc, Img* image, const std::string& caption);

} // namespace reports
