// FileTypesTest.cpp -- the save dialog's filter entries and extension check, and the keys that
// find an open document by file.
#include "shell/OpenDocumentKey.h"
#include "shell/ZQFileTypes.h"

#include <imag/DataSet.h>

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

#include <string>

TEST(FileTypes, FilterEntriesFromTypeBits)
{
    ZQFileTypes types;
    const std::uint32_t masks[] = {ZQFileTypes::kGel, ZQFileTypes::kTiff};
    types.BuildFilter("Gel Files\0TIFF Files\0", masks);
    ASSERT_EQ(types.filter().size(), 2u);
    EXPECT_EQ(types.filter()[0].first, "Gel Files (*.gel)");
    EXPECT_EQ(types.filter()[0].second, "*.gel;");
    EXPECT_EQ(types.filter()[1].first, "TIFF Files (*.tif)");
    EXPECT_EQ(types.m_allowedTypes, 0x104u);
    static const char kText[] = "Gel Files (*.gel)\0*.gel;\0TIFF Files (*.tif)\0*.tif;\0";
    EXPECT_EQ(types.filterText(), std::string(kText, sizeof kText));

    ZQFileTypes objects;
    objects.BuildFilter({{"Draw Object Files", ZQFileTypes::kDrawObjects}});
    EXPECT_EQ(objects.filter()[0].first, "Draw Object Files (*.do;*.dox)");
    EXPECT_EQ(objects.filter()[0].second, "*.do;*.dox;");

    // No fixed buffer: a long list of titles is kept whole.
    ZQFileTypes many;
    std::vector<std::pair<std::string, std::uint32_t>> entries(
        40, {std::string(30, 'T'), ZQFileTypes::kAllKinds});
    many.BuildFilter(entries);
    EXPECT_EQ(many.filter().size(), 40u);
    EXPECT_GT(many.filterText().size(), 679u);
}

TEST(FileTypes, ChosenNamesAreCheckedByExtension)
{
    struct Case {
        std::uint32_t offered;
        const char* path;
        bool valid;
        std::uint32_t type;
    } cases[] = {
        {ZQFileTypes::kGel, "C:\\Gels\\blot.gel", true, 0x4},
        {ZQFileTypes::kGel, "/home/u/BLOT.GEL", true, 0x4}, // case ignored
        {ZQFileTypes::kGel, "C:\\Gels\\blot.tif", false, 0x100},
        {ZQFileTypes::kGel, "C:\\Gels\\my.image.gel", false, 0x4}, // a dot before the extension
        {ZQFileTypes::kGel, "C:\\my.dir\\blot.gel", true, 0x4}, // dots of folders do not count
        {ZQFileTypes::kGel, "C:\\Gels\\blot", false, 0},
        {ZQFileTypes::kAnyFile, "C:\\Gels\\blot", true, 0},
        {ZQFileTypes::kDrawObjectsToWrite, "lane.dox", true, 0x400},
        {ZQFileTypes::kDrawObjectsToWrite, "lane.do", false, 0}, // several-extension kinds never decide
        {ZQFileTypes::kDrawObjects, "lane.dox", false, 0x400},
        {ZQFileTypes::kDataSet, "run.DS", true, 0x2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ZQFileTypes types;
        types.BuildFilter({{"Files", c.offered}});
        EXPECT_EQ(types.HasValidExtension(c.path), c.valid);
        EXPECT_EQ(types.m_fileType, c.type);
    }
}

TEST(FileTypes, OpenDocumentsMatchWithoutCaseAndDataSetsByTheirFolder)
{
    testkit::TempRoot root;
    const std::string dataSet = (root / "Run1.DS").string();
    ASSERT_EQ(CreateDSFile(dataSet.c_str(), DS_SCAN_TYPE), 1);
    char folder[DS_MAX_PATH] = {};
    getDSDIRFullPath(dataSet.c_str(), folder);
    const std::string channel = std::string(folder) + "/SEP2.GEL";

    // A path that differs only in case finds the open document.
    EXPECT_TRUE(OpenDocumentKey("C:\\Gels\\Blot.GEL").matchesDocument("c:\\gels\\blot.gel"));
    EXPECT_FALSE(OpenDocumentKey("C:\\Gels\\Blot2.GEL").matchesDocument("c:\\gels\\blot.gel"));
    // Letters outside ASCII are compared as they are, not bent.
    EXPECT_FALSE(OpenDocumentKey("C:\\Gels\\\xc3\x84.gel").matchesDocument("C:\\Gels\\\xc3\xa4.gel"));

    // The data set matches itself through its channel folder, and a channel gel of an open data
    // set is found among its channel images.
    EXPECT_EQ(OpenDocumentKey(dataSet).target(), OpenDocumentKey::lower(folder));
    EXPECT_TRUE(OpenDocumentKey(dataSet).matchesDocument(dataSet));
    EXPECT_TRUE(OpenDocumentKey(channel).matchesChannel(channel));
    EXPECT_FALSE(OpenDocumentKey(channel).matchesDocument(dataSet));
    // A .DS name that is not a data set compares as a path.
    EXPECT_EQ(OpenDocumentKey("C:\\None\\X.DS").target(), "c:\\none\\x.ds");
}
