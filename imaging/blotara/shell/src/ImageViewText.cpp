// ImageViewText.cpp -- the image view's title, channel and import-name rules.
#include "shell/ImageViewText.h"

#include <array>
#include <cctype>

namespace blotara {

int ImageViewChannelIndex(int arrangement, bool inSplitter, int column)
{
    if (arrangement == kArrangementSingle || !inSplitter)
        return 0;
    return column > 4 ? -1 : column;
}

bool ImageViewTitleNamesChannel(const ImageViewTitleInput& input)
{
    return input.channelIndex >= 0 && input.channelIndex < 4 && input.arrangement != kArrangementOverlay &&
           input.visible && input.channelImages > 1;
}

std::string ImageViewTitle(const ImageViewTitleInput& input)
{
    // Paths of this program may carry either separator; a bare name has no folder part and so
    // shows no name, as the title has always done.
    const std::size_t slash = input.pathName.find_last_of("/\\");
    std::string title =
        slash == std::string_view::npos ? std::string() : std::string(input.pathName.substr(slash + 1));
    if (ImageViewTitleNamesChannel(input))
        title += "  :Channel" + std::to_string(input.channelIndex + 1);
    if (input.readOnly)
        title += " (Read Only)";
    return title;
}

bool IsDrawObjectImportName(std::string_view path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    std::string extension;
    for (char c : path.substr(dot))
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".dox" || extension == ".do";
}

} // namespace blotara
