// RuvexReadTest.cpp -- reading tags back, replacing them in place, the text dump, and files that
// are refused.
#include "RuvexTestSupport.h"

#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <testkit/TempRoot.h>

namespace {

using namespace ruvextest;

// Writes sample ABIF files through the server, then checks what comes back: tag values and their
// VARIANT types, replacement within an existing file, the text dump, and the errors for damaged
// input. Most tests start from writeSample, whose tags and order fix the sizes and offsets
// expected later. Open failures show up as a result flag of 0 with an error text, while tag calls
// report theirs through the HRESULT. The final test covers registration and whether the module may
// unload while an object lives.
class RuvexReadTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string path(const char* name) { return (root / name).string(); }
    std::string file(const char* name) { return testkit::readFile(root / name); }

    // A file with the tags of a typical export.
    std::string writeSample(const char* name)
    {
        RuvexObject abif;
        EXPECT_EQ(abif.open(path(name)), 1);
        // Changing a tag here moves the numbers in the dump test. Data longer than four bytes are
        // stored in the order written: DATA takes 10 bytes at 2368, PBAS 5, PLOC 10, SMPL 11 at
        // 2393, CMBF 18 at 2404 and MTRX 32, which puts the directory at 2454. Shorter values sit
        // inside their directory entry.
        abif.write("NAVG", 1, shortValue(3));
        abif.write("DATA", 9, shorts({100, -200, 300, 32767, -32768}));
        abif.write("PBAS", 2, chars("ACGTN"));
        abif.write("PLOC", 2, shorts({4, 9, 15, 22, 30}));
        abif.write("SMPL", 1, text("A01 sample"));
        abif.write("CMBF", 1, text("96-well capillary"));
        abif.write("RUND", 1, shorts({770, 2001}));
        abif.write("RUNT", 1, bytes({0, 9, 5, 14}));
        abif.write("MTRX", 1, shorts(std::vector<int>(16, 7)));
        abif.write("LANE", 1, shortValue(96));
        abif.write("NChn", 1, shortValue(4));
        abif.write("FWO_", 1, chars("CAGT"));
        EXPECT_EQ(abif.close(), 1);
        return path(name);
    }
};

TEST_F(RuvexReadTest, TagsReadBackAsWritten)
{
    std::string p = writeSample("s.abd");
    RuvexObject abif;
    ASSERT_EQ(abif.openRead(p), 1);
    struct Case {
        const char* tag;
        SHORT number;
        VARTYPE vt;
        std::vector<int> expected;
    };
    // A single short comes back as a plain VT_I2, the others as arrays. SMPL was written as text
    // but returns one element per character, without the length byte stored in front of it.
    const Case cases[] = {
        {"NAVG", 1, VT_I2, {3}},
        {"DATA", 9, VT_ARRAY, {100, -200, 300, 32767, -32768}},
        {"PBAS", 2, VT_ARRAY, {'A', 'C', 'G', 'T', 'N'}},
        {"PLOC", 2, VT_ARRAY, {4, 9, 15, 22, 30}},
        {"SMPL", 1, VT_ARRAY, {'A', '0', '1', ' ', 's', 'a', 'm', 'p', 'l', 'e'}},
        {"RUND", 1, VT_ARRAY, {770, 2001}},
        {"RUNT", 1, VT_ARRAY, {0, 9, 5, 14}},
        {"MTRX", 1, VT_ARRAY, std::vector<int>(16, 7)},
        {"FWO_", 1, VT_ARRAY, {'C', 'A', 'G', 'T'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + std::to_string(c.number));
        com::Variant v;
        ASSERT_EQ(abif.get(c.tag, c.number, &v), S_OK) << com::takeErrorText();
        EXPECT_EQ(v.vt, c.vt);
        EXPECT_EQ(values(v), c.expected);
    }
    com::Variant none;
    // An absent tag is an argument error, unlike the E_FAIL given when no file is open.
    EXPECT_EQ(abif.get("DATA", 10, &none), E_INVALIDARG);
    EXPECT_EQ(com::takeErrorText(), "The file has no tag DATA 10");
}

TEST_F(RuvexReadTest, ReplaceInPlace)
{
    std::string p = writeSample("r.abd");
    const std::size_t before = file("r.abd").size();
    {
        // The inner block matters: the object is released before the file size is measured and the
        // file is opened again.
        RuvexObject abif;
        ASSERT_EQ(abif.openRead(p, true), 1);
        EXPECT_EQ(abif.replace("LANE", 1, shortValue(12)), S_OK); // inline
        EXPECT_EQ(abif.replace("SMPL", 1, text("renamed sample")), S_OK); // appended
        EXPECT_EQ(abif.replace("DATA", 9, shorts({1, 2, 3, 4, 5, 6, 7})), S_OK); // appended
        // Replacement neither adds a tag nor changes its type: QVAL is not in the file, and LANE
        // holds a short, not text.
        EXPECT_EQ(abif.replace("QVAL", 1, shortValue(1)), E_INVALIDARG);
        EXPECT_EQ(abif.replace("LANE", 1, text("x")), E_INVALIDARG);
    }
    // Only the two longer values add bytes: 15 for the length byte plus 14 characters of the new
    // SMPL, and 14 for seven shorts. LANE is rewritten within its entry, and the old data keep
    // their space.
    EXPECT_EQ(file("r.abd").size(), before + 15 + 14);
    RuvexObject abif;
    ASSERT_EQ(abif.openRead(p), 1);
    com::Variant lane, smpl, data, pbas;
    ASSERT_EQ(abif.get("LANE", 1, &lane), S_OK);
    EXPECT_EQ(values(lane), std::vector<int>{12});
    ASSERT_EQ(abif.get("SMPL", 1, &smpl), S_OK);
    std::vector<int> name = values(smpl);
    EXPECT_EQ(std::string(name.begin(), name.end()), "renamed sample");
    ASSERT_EQ(abif.get("DATA", 9, &data), S_OK);
    EXPECT_EQ(values(data), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(abif.get("PBAS", 2, &pbas), S_OK);
    EXPECT_EQ(values(pbas), (std::vector<int>{'A', 'C', 'G', 'T', 'N'}));
    // Replacing needs a file opened for it.
    EXPECT_EQ(abif.replace("LANE", 1, shortValue(1)), E_FAIL);
}

TEST_F(RuvexReadTest, DumpListsHeaderAndDirectory)
{
    RuvexObject writer;
    ASSERT_EQ(writer.open(path("small.abd")), 1);
    writer.write("NChn", 1, shortValue(4));
    writer.write("SMPL", 1, text("A01"));
    writer.write("PLOC", 2, shorts({4, 9, 15}));
    ASSERT_EQ(writer.close(), 1);

    RuvexObject abif;
    com::Bstr name(path("small.abd"));
    BSTR raw = name.get();
    // Fewer than 10 entries: the file is refused, so is its dump.
    EXPECT_EQ(abif->RuvexDumpFile(&raw), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("at least 10"), std::string::npos);

    writeSample("dump.abd");
    com::Bstr dumpName(path("dump.abd"));
    raw = dumpName.get();
    ASSERT_EQ(abif->RuvexDumpFile(&raw), S_OK) << com::takeErrorText();
    std::string text = file("dump.abd.txt");
    const std::string size = std::to_string(file("dump.abd").size());
    // Rows come in name order, not in the order written. The tag section is 700 bytes although 12
    // entries of 28 bytes need only 336. For values held inside the entry, the eighth column shows
    // those bytes as one number: LANE 96 fills the upper half, 96 * 65536 = 6291456.
    const std::string expected = "number of tags: 12\n"
                                 "size of the file: " +
                                 size +
                                 "\n"
                                 "offset to first tag: 2454\n"
                                 "size of tag section: 700\n"
                                 "'magic' number: ABIF\n"
                                 "\n"
                                 "Tag #\tName\tNumber\tType\tE.Lng\t# El\tRec. L\tCr. Var\tIn/p Data\n"
                                 "1\tCMBF\t1\t18\t1\t18\t18\t2404\t96-well capillary\n"
                                 "2\tDATA\t9\t4\t2\t5\t10\t2368\t100 -200 300 32767 -32768\n"
                                 "3\tFWO_\t1\t2\t1\t4\t4\t1128351572\tCAGT\n"
                                 "4\tLANE\t1\t4\t2\t1\t2\t6291456\t96\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // The search starts at the tab after the row number, so the position in the list is not
    // checked. RUND was written as 770 and 2001 but is stored as year, month, day: 2001 gives
    // bytes 7 and 209, and 770 = 2 + 256 * 3 gives 2 and 3.
    EXPECT_NE(text.find("\tRUND\t1\t10\t4\t1\t4\t131138051\t7 209 2 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tSMPL\t1\t18\t1\t11\t11\t2393\tA01 sample\n"), std::string::npos) << text;
}

TEST_F(RuvexReadTest, DamagedFilesAreRefused)
{
    std::string good = testkit::readFile(writeSample("g.abd"));
    // Takes the string by value, so each case damages its own copy and the good file stays intact.
    // In the header, offset 6 holds the directory's name, 18 its entry count and 26 its position.
    auto put32 = [](std::string b, std::size_t at, std::uint32_t v) {
        os::storeBE32(os::writableBytesOf(b), at, v);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Directory checks must cover position and length together: 100 bytes before the end leave
    // room for three entries, not twelve. With a count of 0xFFFFFFFF, a 32-bit sum would wrap, as
    // 2454 + 28 * 0xFFFFFFFF comes to 2426, which looks inside the file. The last case drops the
    // 364 unused bytes of the tag section and 20 more, cutting into the twelfth entry.
    const Case cases[] = {
        {"empty", "", "too short"},
        {"header only", good.substr(0, 100), "too short"},
        {"bad magic", "ABIX" + good.substr(4), "not an ABIF file"},
        {"no tdir", put32(good, 6, 0x74646972 + 1), "tdir"},
        {"nine entries", put32(good, 18, 9), "at least 10"},
        {"directory beyond the end", put32(good, 26, static_cast<std::uint32_t>(good.size()) - 100),
         "beyond the end"},
        {"huge entry count", put32(good, 18, 0xFFFFFFFF), "beyond the end"},
        {"truncated directory", good.substr(0, good.size() - 364 - 20), "beyond the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::writeFile(root / "bad.abd", c.bytes);
        RuvexObject abif;
        EXPECT_EQ(abif.openRead(path("bad.abd")), 0);
        EXPECT_NE(com::takeErrorText().find(c.error), std::string::npos);
        // A refused open must leave no file behind it, so even a tag the sample contains gives
        // E_FAIL.
        com::Variant v;
        EXPECT_EQ(abif.get("NChn", 1, &v), E_FAIL);
    }

    // An entry whose data lie beyond the end: the file opens, that tag fails with its text.
    const std::size_t dir = be32(good, 26);
    std::string bad = good;
    // Walks the 12 entries of 28 bytes; the data offset is at byte 20 of an entry. Only DATA is
    // damaged, so NChn must still read.
    for (std::size_t i = 0; i < 12; ++i)
        if (bad.substr(dir + i * 28, 4) == "DATA")
            bad = put32(bad, dir + i * 28 + 20, 0x7FFFFFF0);
    testkit::writeFile(root / "bad.abd", bad);
    RuvexObject abif;
    ASSERT_EQ(abif.openRead(path("bad.abd")), 1);
    com::Variant v;
    EXPECT_EQ(abif.get("DATA", 9, &v), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("beyond the end of the file"), std::string::npos);
    EXPECT_EQ(abif.get("NChn", 1, &v), S_OK);
}

TEST(RuvexModuleTest, CreationAndUnload)
{
    testkit::TempRoot root;
    EXPECT_EQ(ruvex::DllRegisterServer(), S_OK);
    const std::string classKey = "HKLM\\SOFTWARE\\Classes\\CLSID\\{361E0935-8D85-4CB8-B1EE-0F2C54220C54}";
    EXPECT_EQ(os::Registry::getString(classKey, ""), "RuvexFiles Class");
    EXPECT_EQ(os::Registry::getString(classKey + "\\ProgID", ""), "RUVEX.RuvexFiles.1");
    EXPECT_EQ(os::Registry::getString(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
    {
        RuvexObject abif;
        EXPECT_EQ(ruvex::DllCanUnloadNow(), S_FALSE);
        // OpenReplFile accepts a null name and leaves the flag alone; the preset 7 would reveal a
        // write.
        LONG ok = 7;
        EXPECT_EQ(abif->OpenReplFile(nullptr, 0, &ok), S_OK);
        EXPECT_EQ(ok, 7);
    }
    // Expected once the object is gone, even though its constructor registered the class object:
    // that registration must not keep the module loaded.
    EXPECT_EQ(ruvex::DllCanUnloadNow(), S_OK);
    EXPECT_EQ(ruvex::DllUnregisterServer(), S_OK);
    EXPECT_FALSE(os::Registry::keyExists(classKey));
}

} // namespace
