// RuvexWriteTest.cpp -- a new ABIF file written tag by tag: header, template, data placement,
// the final directory, and the failures of opening and writing.
#include "RuvexTestSupport.h"

#include <testkit/TempRoot.h>

namespace {

using namespace ruvextest;

class RuvexWriteTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string path(const char* name) { return (root / name).string(); }
    std::string file(const char* name) { return testkit::readFile(root / name); }

    struct Entry {
        std::string name;
        std::uint32_t number, count, size, field;
        std::uint16_t type, elementSize;
    };
    // The final directory as the header points at it.
    std::vector<Entry> directory(const std::string& b)
    {
        std::vector<Entry> out;
        const std::uint32_t n = be32(b, 18), at = be32(b, 26);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::size_t p = at + i * 28;
            out.push_back({b.substr(p, 4), be32(b, p + 4), be32(b, p + 12), be32(b, p + 16), be32(b, p + 20),
                           be16(b, p + 8), be16(b, p + 10)});
        }
        return out;
    }
};

TEST_F(RuvexWriteTest, ClosingAtOnceWritesAnEmptyDirectory)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("e.abd")), 1);
    // Opening a new name creates the file with the header and the template directory.
    const std::string opened = file("e.abd");
    ASSERT_EQ(opened.size(), 2368u);
    EXPECT_EQ(opened.substr(0, 4), "ABIF");
    EXPECT_EQ(be32(opened, 18), 67u); // entries
    EXPECT_EQ(be32(opened, 22), 2240u); // directory size
    EXPECT_EQ(be32(opened, 26), 128u); // directory offset
    EXPECT_EQ(opened.substr(128, 4), "AEPt");
    EXPECT_EQ(abif.close(), 1);
    std::string b = file("e.abd");
    ASSERT_EQ(b.size(), 2368u + 364u);
    EXPECT_EQ(b.substr(0, 4), "ABIF");
    EXPECT_EQ(be16(b, 4), 101);
    EXPECT_EQ(b.substr(6, 4), "tdir");
    EXPECT_EQ(be32(b, 10), 1u);
    EXPECT_EQ(be16(b, 14), 1023);
    EXPECT_EQ(be16(b, 16), 28);
    EXPECT_EQ(be32(b, 18), 0u); // entries
    EXPECT_EQ(be32(b, 22), 364u); // directory size
    EXPECT_EQ(be32(b, 26), 2368u); // directory offset
    EXPECT_EQ(be32(b, 30), 0u); // handle
    EXPECT_EQ(b.substr(34, 94), std::string(94, '\xFF'));
    // The template directory stays at 128: 67 entries, the first AEPt 1, shorts.
    EXPECT_EQ(b.substr(128, 4), "AEPt");
    EXPECT_EQ(be16(b, 136), 4);
    EXPECT_EQ(b.substr(128 + 66 * 28, 4), "drty");
    EXPECT_EQ(b.substr(128 + 67 * 28, 364), std::string(364, '\0'));
}

TEST_F(RuvexWriteTest, TemplateDirectoryByteForByte)
{
    // The 67 entries a new file starts with, as laid out for the template: name, number, element
    // type and size, element count, data size, data field; every data handle 0.
    struct Row {
        const char* name;
        std::uint32_t number;
        std::uint16_t type, elementSize;
        std::uint32_t count, size, field;
    };
    std::vector<Row> rows;
    auto add = [&](const char* name, std::initializer_list<std::uint32_t> numbers, std::uint16_t type,
                   std::uint16_t elementSize, std::uint32_t count = 0, std::uint32_t size = 0,
                   std::uint32_t field = 0) {
        for (std::uint32_t n : numbers)
            rows.push_back({name, n, type, elementSize, count, size, field});
    };
    add("AEPt", {1, 2}, 4, 2);
    add("ASPF", {1}, 4, 2, 1, 2, 0);
    add("ASPt", {1, 2}, 4, 2);
    add("AUTO", {1}, 13, 1, 3, 3);
    add("B1Pt", {1, 2}, 4, 2);
    add("CAGT", {1}, 13, 1, 4, 4);
    add("CMBF", {1}, 18, 1, 1, 1);
    add("CMNT", {1}, 18, 1, 1, 1);
    add("CTTL", {1}, 18, 1, 1, 1);
    add("DATA", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4, 2);
    add("EVNT", {1, 2}, 18, 1, 1, 1);
    add("FWO_", {1}, 2, 1);
    add("GELN", {1}, 18, 1, 1, 1);
    add("GELP", {1}, 18, 1, 1, 1);
    add("LANE", {1}, 4, 2);
    add("MCHN", {1}, 18, 1, 1, 1);
    add("MODL", {1}, 2, 1);
    add("MTRX", {1, 101, 102, 103}, 4, 2);
    add("MTXF", {1, 2}, 18, 1, 1, 1);
    add("NAVG", {1}, 4, 2, 1, 2, 0x00000003);
    add("NChn", {1}, 4, 2);
    add("NLNE", {1}, 4, 2);
    add("PBAS", {1, 2}, 2, 1);
    add("PDMF", {1, 2}, 18, 1, 1, 1);
    add("PLOC", {1, 2}, 4, 2);
    add("PPOS", {1}, 4, 2);
    add("PPOS", {2}, 4, 2, 1, 2, 0x00000604);
    add("RSPN", {1}, 4, 2, 1, 2, 0x00000003);
    add("RUND", {1, 2}, 10, 4);
    add("RUNT", {1, 2}, 11, 4);
    add("S/N%", {1}, 4, 2);
    add("SMPL", {1}, 18, 1, 1, 1);
    add("SPAC", {1}, 7, 4, 1, 4, 0x41325D17); // 11.147727 as a big-endian float (struct.pack('>f'))
    add("SPAC", {2}, 18, 1, 1, 1);
    add("SPAC", {3}, 7, 4, 1, 4, 0x41325D17);
    add("SVER", {1, 2}, 18, 1, 1, 1);
    add("KUKU", {1, 2}, 12, 10, 1, 10);
    add("TRKC", {1}, 4, 2);
    add("TRKI", {1}, 4, 2, 1, 2, 0x00000020);
    add("TRKP", {1}, 4, 2);
    add("drty", {1}, 4, 2, 1, 2, 0);
    ASSERT_EQ(rows.size(), 67u);

    RuvexObject abif;
    ASSERT_EQ(abif.open(path("template.abd")), 1);
    EXPECT_EQ(abif.close(), 1);
    const std::string b = file("template.abd");
    ASSERT_GE(b.size(), 2368u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::size_t p = 128 + i * 28;
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
        EXPECT_EQ(b.substr(p, 4), r.name);
        EXPECT_EQ(be32(b, p + 4), r.number);
        EXPECT_EQ(be16(b, p + 8), r.type);
        EXPECT_EQ(be16(b, p + 10), r.elementSize);
        EXPECT_EQ(be32(b, p + 12), r.count);
        EXPECT_EQ(be32(b, p + 16), r.size);
        EXPECT_EQ(be32(b, p + 20), r.field);
        EXPECT_EQ(be32(b, p + 24), 0u);
    }
}

TEST_F(RuvexWriteTest, DataPlacementAndFinalDirectory)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("d.abd")), 1);
    std::vector<int> trace(1000);
    for (int i = 0; i < 1000; ++i)
        trace[i] = i * 33 - 16000;
    EXPECT_EQ(abif.write("DATA", 9, shorts(trace)), S_OK);
    EXPECT_EQ(abif.write("SMPL", 1, text("AB")), S_OK); // 3 bytes: inline
    EXPECT_EQ(abif.write("CMNT", 1, text("ABCD")), S_OK); // 5 bytes: data area
    EXPECT_EQ(abif.write("NChn", 1, shortValue(4)), S_OK);
    EXPECT_EQ(abif.write("FWO_", 1, chars("CAGT")), S_OK);
    EXPECT_EQ(abif.write("SMPR", 1, shortValue(2)), S_OK); // not in the template
    EXPECT_EQ(abif.write("QVAL", 1, shorts({1, 2})), S_OK); // not in the template
    EXPECT_EQ(abif.write("DATA", 13, shorts({1, 2})), S_OK); // no such number
    EXPECT_EQ(abif.write("SPAC", 1, shortValue(12)), S_OK); // a float tag takes a number as a float
    EXPECT_EQ(abif.close(), 1);

    std::string b = file("d.abd");
    // DATA 9 first, 2000 big-endian bytes from 2368; then the 5 bytes of CMNT.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(static_cast<std::int16_t>(be16(b, 2368 + 2 * i)), trace[i]) << i;
    EXPECT_EQ(b.substr(4368, 5), std::string("\x04"
                                             "ABCD",
                                             5));
    EXPECT_EQ(be32(b, 26), 4373u);

    auto dir = directory(b);
    ASSERT_EQ(dir.size(), 6u);
    // Sorted by name, then number.
    const char* order[] = {"CMNT", "DATA", "FWO_", "NChn", "SMPL", "SPAC"};
    for (std::size_t i = 0; i < dir.size(); ++i)
        EXPECT_EQ(dir[i].name, order[i]);
    EXPECT_EQ(be32(b, 22), 6u * 28 + 364);
    EXPECT_EQ(b.size(), 4373u + 6 * 28 + 364);

    const Entry& data = dir[1];
    EXPECT_EQ(data.number, 9u);
    EXPECT_EQ(data.type, 4);
    EXPECT_EQ(data.elementSize, 2);
    EXPECT_EQ(data.count, 1000u);
    EXPECT_EQ(data.size, 2000u);
    EXPECT_EQ(data.field, 2368u);

    const Entry& cmnt = dir[0];
    EXPECT_EQ(cmnt.count, 5u);
    EXPECT_EQ(cmnt.size, 5u);
    EXPECT_EQ(cmnt.field, 4368u);

    const Entry& smpl = dir[4];
    EXPECT_EQ(smpl.type, 18);
    EXPECT_EQ(smpl.count, 3u); // a length-prefixed string counts its length byte
    EXPECT_EQ(smpl.size, 3u);
    EXPECT_EQ(smpl.field, 0x02414200u);

    EXPECT_EQ(dir[3].field, 0x00040000u); // NChn: the short in the first two bytes
    EXPECT_EQ(dir[2].field, 0x43414754u); // FWO_ "CAGT"
    EXPECT_EQ(dir[2].type, 2);
    EXPECT_EQ(dir[5].type, 7);
    EXPECT_EQ(dir[5].field, 0x41400000u); // 12.0f
}

TEST_F(RuvexWriteTest, DatesAndTimesInTheStandardLayout)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("t.abd")), 1);
    // 3 February 2001, 14:05:09, as the batch caller passes them.
    EXPECT_EQ(abif.write("RUND", 1, shorts({2 + 256 * 3, 2001})), S_OK);
    EXPECT_EQ(abif.write("RUNT", 1, bytes({0, 9, 5, 14})), S_OK);
    EXPECT_EQ(abif.close(), 1);
    auto dir = directory(file("t.abd"));
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].name, "RUND");
    EXPECT_EQ(dir[0].type, 10);
    EXPECT_EQ(dir[0].count, 1u);
    EXPECT_EQ(dir[0].size, 4u);
    EXPECT_EQ(dir[0].field, 0x07D10203u); // year 2001, month 2, day 3
    EXPECT_EQ(dir[1].name, "RUNT");
    EXPECT_EQ(dir[1].type, 11);
    EXPECT_EQ(dir[1].count, 1u);
    EXPECT_EQ(dir[1].field, 0x0E050900u); // 14:05:09.00
}

TEST_F(RuvexWriteTest, RepeatedTagGetsAnEntryEachTime)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("r.abd")), 1);
    abif.write("LANE", 1, shortValue(5));
    abif.write("PBAS", 1, chars("ACGTACGT"));
    abif.write("LANE", 1, shortValue(96));
    abif.write("PBAS", 1, chars("TTTTTTTTTT"));
    EXPECT_EQ(abif.close(), 1);
    const std::string b = file("r.abd");
    auto dir = directory(b);
    ASSERT_EQ(dir.size(), 4u);
    // Sorted by name and number; the entries of one tag in the order written, each with its data.
    EXPECT_EQ(dir[0].name, "LANE");
    EXPECT_EQ(dir[0].field, 0x00050000u);
    EXPECT_EQ(dir[1].name, "LANE");
    EXPECT_EQ(dir[1].field, 0x00600000u);
    EXPECT_EQ(dir[2].name, "PBAS");
    EXPECT_EQ(dir[2].count, 8u);
    EXPECT_EQ(b.substr(dir[2].field, 8), "ACGTACGT");
    EXPECT_EQ(dir[3].count, 10u);
    EXPECT_EQ(b.substr(dir[3].field, 10), "TTTTTTTTTT");
}

TEST_F(RuvexWriteTest, CloseRuvexFileKeepsWhatWasWrittenToANewFile)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("c.abd")), 1);
    abif.write("PBAS", 1, chars("ACGTACGT"));
    LONG ok = 0;
    EXPECT_EQ(abif->CloseRuvexFile(&ok), S_OK);
    EXPECT_EQ(ok, 1);
    // The header still points at the template directory; the data follow it.
    const std::string b = file("c.abd");
    ASSERT_EQ(b.size(), 2368u + 8u);
    EXPECT_EQ(be32(b, 18), 67u);
    EXPECT_EQ(b.substr(2368), "ACGTACGT");

    // A file that was there before the open is left as it was.
    testkit::writeFile(root / "old.abd", "precious");
    ASSERT_EQ(abif.open(path("old.abd")), 1);
    abif.write("PBAS", 1, chars("ACGTACGT"));
    EXPECT_EQ(abif->CloseRuvexFile(&ok), S_OK);
    EXPECT_EQ(file("old.abd"), "precious");
}

TEST_F(RuvexWriteTest, ValuesThatDoNotFitTheTagAreRefused)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("m.abd")), 1);
    EXPECT_EQ(abif.write("NChn", 1, text("four")), E_INVALIDARG);
    EXPECT_NE(com::takeErrorText().find("NChn 1"), std::string::npos);
    EXPECT_EQ(abif.write("RUND", 1, shorts({770})), E_INVALIDARG);
    EXPECT_EQ(abif.write("RUNT", 1, bytes({1, 2, 3})), E_INVALIDARG);
    VARIANT empty;
    VariantInit(&empty);
    EXPECT_EQ(abif.write("LANE", 1, empty), S_OK); // an empty VARIANT writes nothing
    EXPECT_EQ(abif.close(), 1);
    EXPECT_TRUE(directory(file("m.abd")).empty());

    // Nothing open: writing fails and so does closing, with the flag 0.
    EXPECT_EQ(abif.write("LANE", 1, shortValue(1)), E_FAIL);
    EXPECT_EQ(abif.close(), 0);
}

TEST_F(RuvexWriteTest, OpeningFailures)
{
    RuvexObject abif;
    testing::internal::CaptureStdout();
    EXPECT_EQ(abif.open(""), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "An Output Filename is Needed.\n");
    EXPECT_EQ(abif.open(path("missing/folder/x.abd")), 0);
    EXPECT_NE(com::takeErrorText().find("missing/folder/x.abd"), std::string::npos);
}

TEST_F(RuvexWriteTest, ExistingFileIsReplacedOnlyWhenComplete)
{
    testkit::writeFile(root / "x.abd", std::string(9000, 'z'));
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("x.abd")), 1);
    abif.write("NChn", 1, shortValue(4));
    EXPECT_EQ(file("x.abd"), std::string(9000, 'z'));
    EXPECT_EQ(abif.close(), 1);
    std::string b = file("x.abd");
    EXPECT_EQ(b.size(), 2368u + 28 + 364); // no tail of the old file
    EXPECT_EQ(b.substr(0, 4), "ABIF");

    // A folder that is gone between open and close: flag 0 and a failure with the path.
    std::filesystem::create_directory(root / "gone");
    ASSERT_EQ(abif.open((root / "gone" / "y.abd").string()), 1);
    std::filesystem::remove_all(root / "gone");
    LONG ok = 1;
    EXPECT_EQ(abif->CloseWriteFile(&ok), E_FAIL);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(com::takeErrorText().find("gone/y.abd"), std::string::npos);
}

TEST_F(RuvexWriteTest, WindowsStyleNamesMapUnderTheRoot)
{
    std::filesystem::create_directories(root / "drive_d" / "Export");
    RuvexObject abif;
    ASSERT_EQ(abif.open("D:\\Export\\A01.abd"), 1);
    abif.write("NChn", 1, shortValue(4));
    EXPECT_EQ(abif.close(), 1);
    EXPECT_EQ(file("drive_d/Export/A01.abd").substr(0, 4), "ABIF");
}

// Names with real characters, as a client makes them from wide literals: the folder on disk has the
// UTF-8 name.
TEST_F(RuvexWriteTest, UnicodeFileNames)
{
    const std::string rootText = root.path().string();
    const std::wstring base(rootText.begin(), rootText.end());
    for (const auto& [folder, wide] :
         {std::pair<std::string, std::wstring>{"L\xC3\xA4ufe", L"/L\u00e4ufe/3730.ab1"},
          {"\xCE\x94", L"/\u0394/3730.ab1"}}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(root / folder);
        BSTR name = SysAllocString((base + wide).c_str());
        RuvexObject abif;
        LONG ok = 0;
        ASSERT_EQ(abif->OpenFile(&name, 0, &ok), S_OK);
        ASSERT_EQ(ok, 1) << com::takeErrorText();
        for (SHORT n = 1; n <= 12; ++n)
            ASSERT_EQ(abif.write("DATA", n, shorts({n, 2 * n})), S_OK);
        ASSERT_EQ(abif.close(), 1) << com::takeErrorText();
        EXPECT_EQ(testkit::readFile(root / folder / "3730.ab1").substr(0, 4), "ABIF");

        ok = 0;
        ASSERT_EQ(abif->RuvexOpenReadFile(&name, &ok), S_OK);
        ASSERT_EQ(ok, 1) << com::takeErrorText();
        com::Variant data;
        EXPECT_EQ(abif.get("DATA", 12, &data), S_OK);
        EXPECT_EQ(values(data), (std::vector<int>{12, 24}));
        SysFreeString(name);
    }
}

TEST_F(RuvexWriteTest, WriteDummyClearsBytes)
{
    RuvexObject abif;
    ASSERT_EQ(abif.open(path("w.abd")), 1);
    LONG offset = 2368, amount = 10;
    EXPECT_EQ(abif->WriteDummy(&offset, &amount), S_OK);
    offset = -1;
    EXPECT_EQ(abif->WriteDummy(&offset, &amount), E_INVALIDARG);
    abif.write("CMNT", 1, text("hello world"));
    EXPECT_EQ(abif.close(), 1);
    EXPECT_EQ(file("w.abd").substr(2368, 12), std::string("\x0Bhello world", 12));
}

} // namespace
