// RoundTripTest.cpp -- a sample file from the trace simulator edited and saved, then read back by
// the sample file library, the codec, an independent Python reader and cmp.
#include "TageditFixture.h"

#include <sampleio/SampleFileFormat.h>
#include <testkit/ToolRunner.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace {

using namespace tagedit_test;
namespace fs = std::filesystem;

// Takes one simulated sample through a whole edit: the simulator writes it, CTageditDoc opens a
// copy, changes one value, adds a list and saves, and readers outside the editor then check the
// result. readTail runs the Python script and turns its output into a map from name to value, once
// for the untouched original and once for the saved copy, so that the two can be compared. The
// output is split on whitespace, so a value holding a space would shift the pairs after it.
std::map<std::string, std::string> readTail(const fs::path& file)
{
    std::string out;
    EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " '" + CORVEX_TEST_DATA +
                                   "/sample_tail.py' '" + file.string() + "'",
                               &out),
              0);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string name, value;
    while (lines >> name >> value)
        fields[name] = value;
    return fields;
}

TEST(RoundTripTest, SimulatedSampleEditedSavedAndReadBack)
{
    testkit::TempRoot root;
    Messages messages;
    ASSERT_EQ(testkit::runTool(
                  std::string(SIMTRACES) + " --out '" + (root / "plate").string() + "' --count 1", nullptr),
              0);
    const fs::path original = root / "plate" / "A01.rsd";
    const fs::path file = root / "A01.esd";
    // The edit works on a copy because the closing cmp needs the original's scan data untouched.
    fs::copy_file(original, file);
    const auto before = readTail(original);

    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    CHeaderElement* base = doc.GetRoot().FindChild("CHEMISTRY")->FindChild("CHANNEL1")->FindChild("BASE");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetValue().Narrow(), "A");
    CHeaderValue text;
    ASSERT_TRUE(text.FromText(u"Tagged base", XHDR_ASCII).ok);
    // base points into the document's own tree, so changing it in place is enough for the save to
    // write it.
    base->SetValue(text);
    auto list = std::make_unique<CHeaderElement>("TAGEDIT", true);
    auto number = std::make_unique<CHeaderElement>("NUMBERS", false);
    CHeaderValue longs;
    // 70000 does not fit in 16 bits, so reading it back at index 2 shows that the full width was
    // kept.
    ASSERT_TRUE(longs.FromText(u"1,-2,70000", XHDR_LONG).ok);
    number->SetValue(longs);
    list->InsertChild(std::move(number));
    doc.GetRoot().InsertChild(std::move(list), true);
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));
    EXPECT_TRUE(messages.texts.empty());

    // The sample file library reads it whole, checksum and extended header's structure included.
    SampleFileReadOptions options;
    options.checkExtendedHeader = true;
    SampleFileContents contents;
    CErrorCode error;
    std::vector<std::uint8_t> lines;
    ASSERT_TRUE(ReadSampleFile(file, options, contents, error, &lines));
    const std::uint8_t* ext = contents.extendedHeader.data();
    const std::uint8_t* bound = ext + contents.extendedHeader.size();
    xhdr_item item;
    ASSERT_NE(xhdr_find_length("CHEMISTRY.CHANNEL1.BASE", ext, &item, bound), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "Tagged base");
    // CHANNEL2 was not edited; its old value shows that the longer text in CHANNEL1 did not
    // disturb its neighbour.
    ASSERT_NE(xhdr_find_length("CHEMISTRY.CHANNEL2.BASE", ext, &item, bound), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "C");
    // The list was stored as TAGEDIT, so this lookup also relies on labels matching without regard
    // to case.
    ASSERT_NE(xhdr_find_length("tagedit.numbers", ext, &item, bound), 0u);
    ASSERT_EQ(item.type, XHDR_LONG);
    ASSERT_EQ(item.count, 3u);
    EXPECT_EQ(xhdr_long_at(item.data, 2), 70000);

    // The independent reader: layout and checksum; the scan data are the same bytes.
    const auto after = readTail(file);
    EXPECT_EQ(after.at("magic"), "ESD1");
    EXPECT_EQ(after.at("checksumOk"), "1");
    // The offset counts back from the end of the file over the 632-byte record and the extended
    // header: a length of 16 gives 648.
    EXPECT_EQ(std::stoul(after.at("offset")), std::stoul(after.at("length")) + 632);
    EXPECT_EQ(std::stoul(after.at("length")) % 4, 0u);
    EXPECT_EQ(after.at("scanBytes"), before.at("scanBytes"));
    EXPECT_EQ(lines.size(), std::stoul(before.at("scanBytes")));
    // The comparison stops after the scan data, since the ends of the two files differ by design.
    EXPECT_EQ(testkit::runTool("cmp -n " + before.at("scanBytes") + " '" + original.string() + "' '" +
                                   file.string() + "'",
                               nullptr),
              0);
}

} // namespace
