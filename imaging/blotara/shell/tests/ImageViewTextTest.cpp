// ImageViewTextTest.cpp -- the image view's title, the channel of a splitter column and the names
// the draw-object import accepts.
#include "shell/ImageViewText.h"

#include <gtest/gtest.h>

namespace blotara {
namespace {

// The channel suffix counts from one, so index 1 reads ":Channel2", and it comes before " (Read
// Only)". It appears for indexes 0 to 3 in the side-by-side arrangement; index 4 gets none.
TEST(ImageViewText, TitleTable)
{
    struct Case {
        ImageViewTitleInput input;
        const char* title;
        bool namesChannel;
    };
    // The name is what follows the last slash or backslash. A path with neither gives an empty
    // name, yet the read-only mark is still added.
    const Case cases[] = {
        {{"/data/x.ds", 1, kArrangementSideBySide, true, 4, false}, "x.ds  :Channel2", true},
        {{"C:\\gels\\x.ds", 3, kArrangementSideBySide, true, 4, false}, "x.ds  :Channel4", true},
        {{"/data/x.ds", 4, kArrangementSideBySide, true, 5, false}, "x.ds", false},
        {{"/data/x.ds", -1, kArrangementSideBySide, true, 4, false}, "x.ds", false},
        {{"/data/x.ds", 1, kArrangementOverlay, true, 4, false}, "x.ds", false},
        {{"/data/x.ds", 1, kArrangementSideBySide, false, 4, false}, "x.ds", false},
        {{"/data/blot.gel", 0, kArrangementSingle, true, 1, false}, "blot.gel", false},
        {{"/data/blot.gel", 0, kArrangementSingle, true, 1, true}, "blot.gel (Read Only)", false},
        {{"/data/x.ds", 0, kArrangementSideBySide, true, 2, true}, "x.ds  :Channel1 (Read Only)", true},
        {{"blot.gel", 0, kArrangementSingle, true, 1, false}, "", false},
        {{"blot.gel", 0, kArrangementSingle, true, 1, true}, " (Read Only)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageViewTitle(c.input), c.title)
            << c.input.pathName << " channel " << c.input.channelIndex;
        EXPECT_EQ(ImageViewTitleNamesChannel(c.input), c.namesChannel) << c.title;
    }
}

// The single arrangement, or a false second argument, gives channel 0 whatever the column.
// Otherwise the column is the channel up to index 4, and column 5 gives -1, which the title table
// shows without a suffix.
TEST(ImageViewText, ChannelOfASplitterColumn)
{
    EXPECT_EQ(ImageViewChannelIndex(kArrangementSingle, true, 3), 0);
    EXPECT_EQ(ImageViewChannelIndex(kArrangementSideBySide, false, 3), 0);
    EXPECT_EQ(ImageViewChannelIndex(kArrangementSideBySide, true, 2), 2);
    EXPECT_EQ(ImageViewChannelIndex(kArrangementOverlay, true, 4), 4) << "fifth column: index 4, no suffix";
    EXPECT_EQ(ImageViewChannelIndex(kArrangementSideBySide, true, 5), -1) << "sixth column";
}

TEST(ImageViewText, DrawObjectImportNames)
{
    // The whole extension must be ".dox" or ".do", in any case, so ".doxx" is refused. A dot in a
    // folder name does not count: "/a.dox/noext" has no extension.
    const std::pair<const char*, bool> cases[] = {
        {"/a/objects.dox", true}, {"/a/objects.DOX", true},
        {"/a/old.do", true},      {"/a/old.Do", true},
        {"/a/notes.txt", false},  {"/a/objects.doxx", false},
        {"/a/noext", false},      {"/a.dox/noext", false},
        {"/a/x.gel", false},      {"", false},
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(IsDrawObjectImportName(path), accepted) << path;
}

} // namespace
} // namespace blotara
