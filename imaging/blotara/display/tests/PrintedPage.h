// PrintedPage.h -- what the window tests read off printed pages: their count in a PostScript
// file, and a page's picture.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace blotara {
namespace fixtures {

// The pages of a PostScript file (its "%%Page: " lines).
inline int pageCount(const std::string& path)
{
    std::ifstream in(path);
    int pages = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("%%Page: ", 0) == 0)
            ++pages;
    return pages;
}

// The longest unbroken run of pixels that are not white (below 250) in any row of a binary PGM:
// an image's width where the text beside it has gaps between its letters.
inline int longestInkedRun(const std::string& pgmPath)
{
    std::ifstream in(pgmPath, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P5" || w <= 0 || h <= 0)
        return -1;
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    int longest = 0;
    for (int y = 0; y < h && in.read(reinterpret_cast<char*>(row.data()), w); ++y) {
        int run = 0;
        for (int x = 0; x < w; ++x) {
            run = row[x] < 250 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

} // namespace fixtures
} // namespace blotara
