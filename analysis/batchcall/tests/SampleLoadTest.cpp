// SampleLoadTest.cpp -- loading samples: base order by version and override, channel maps,
// chemistry, refused files; export paths; the called-base list's accessors.
#include "BatchFixture.h"

#include <batchcall/CalledBaseList.h>
#include <batchcall/CapSample.h>
#include <batchcall/Messages.h>

#include <os/ByteOrder.h>

using namespace batchcall;

namespace {

// Loads composed sample files through the batch caller's listing and checks what it makes of them.
// load() builds a header and extended header, writes the file into the plate folder and hands its
// path to the listing that SetUp opened. The tests then read the outcome from the listing's
// current sample, the global channel maps, the plate's basecall.log and the recorded message
// boxes. The maps are globals that a successful load sets, so they are checked right after the
// load they belong to. The CalledBaseList test at the end stands apart and needs no files.
class SampleLoadTest : public fixture::BatchTest {
protected:
    std::unique_ptr<BatchContext> c;
    // The folder's name matters: the loaded record takes its plate id, "p1", from it.
    std::filesystem::path plate = root / "run" / "p1";

    void SetUp() override
    {
        BatchTest::SetUp();
        c = context();
        // Fills c->listing, which load() and the tests dereference without a check.
        c->OpenListing(plate.string(), c->listing);
    }
    void TearDown() override
    {
        // The context is released before the base fixture tears down what it was built on.
        c.reset();
        BatchTest::TearDown();
    }
    std::string log() { return testkit::readFile(plate / "basecall.log"); }
    // Returns LoadSample's result, 1 for a loaded file and 0 for a refused one. `orders` must hold
    // four entries, as all four are read unchecked, and `channelBases` at most four, one for each
    // key.
    int load(const std::string& name, float version, std::vector<const char*> orders,
             std::vector<const char*> channelBases = {}, int lines = 10, const char* chemistry = nullptr)
    {
        ZQCapFileInfo h = fixture::rawHeader();
        h.version = version;
        h.numLines = lines;
        for (int k = 0; k < 4; ++k)
            SetHeaderText(h.baseOrder[k], orders[static_cast<std::size_t>(k)]);
        fixture::ExtHeader ext;
        static const char* kKeys[] = {"CHEMISTRY.CHANNEL1.BASE", "CHEMISTRY.CHANNEL2.BASE",
                                      "CHEMISTRY.CHANNEL3.BASE", "CHEMISTRY.CHANNEL4.BASE"};
        for (std::size_t k = 0; k < channelBases.size(); ++k)
            ext.text(kKeys[k], channelBases[k]);
        if (chemistry)
            ext.text("CHEMISTRY.NAME", chemistry);
        ext.text("COMMENT", "c");
        // The composer writes the true line count; a header that claims another is edited in.
        fixture::writeSample(plate / name, h, 10, ext.bytes(), [lines](std::vector<std::uint8_t>& b) {
            // The offset works out to 16 bytes before the end of the file, so it holds whatever
            // the length of the extended header. With the default of 10 lines this writes back the
            // count already there.
            os::storeLE32(os::writableBytesOf(b), b.size() - 632 + 616, static_cast<std::uint32_t>(lines));
        });
        return c->listing->LoadSample((plate / name).string(), false);
    }
};

TEST_F(SampleLoadTest, OlderFilesTakeTheirOrderFromTheHeaderAndTheirNamesFromTheFile)
{
    // The lower-case "a" comes back as "A", and an N is appended to the four letters. The file
    // name splits before the well, so the sample name keeps its underscore.
    ASSERT_EQ(load("S1_A01.esd", 1.1f, {"a", "C", "G", "T"}), 1);
    CapSample& s = *c->listing->current;
    EXPECT_EQ(s.baseOrder, std::string("ACGTN"));
    EXPECT_EQ(s.record.plateId, "p1");
    EXPECT_EQ(s.record.wellId, "A01");
    EXPECT_EQ(s.record.sampleName, "S1_");
    EXPECT_EQ(log().find("The base order is not specified"), std::string::npos);

    // One empty letter is enough to discard the header's order; the default is ACTG, not the
    // header's ACGT with a gap filled.
    ASSERT_EQ(load("S1_B01.esd", 1.1f, {"A", "", "G", "T"}), 1);
    EXPECT_EQ(c->listing->current->baseOrder, std::string("ACTGN"));
    EXPECT_NE(log().find(FormatMessage(kMsgNoBaseOrder, {"S1_B01.esd"})), std::string::npos);
    // The default order names a chemistry for a file that names none.
    EXPECT_EQ(c->listing->current->record.chemistryName, "Orvane Primers");
}

TEST_F(SampleLoadTest, NewerFilesTakeTheChannelBasesAndSetTheMaps)
{
    ASSERT_EQ(load("A01.rsd", 3.0f, {"A", "C", "G", "T"}, {"G", "A", "T", "C"}, 10, "Mine"), 1);
    EXPECT_EQ(c->listing->current->baseOrder, std::string("GATCN"));
    // Entry k is the zero-based channel that carries the k-th letter of the map's name. With
    // channels G, A, T, C, the letter A is on channel 1, C on 3, G on 0 and T on 2.
    EXPECT_EQ(AcgtChannelMap, (std::array<std::int32_t, 4>{1, 3, 0, 2}));
    EXPECT_EQ(CagtChannelMap, (std::array<std::int32_t, 4>{3, 1, 0, 2}));
    EXPECT_EQ(c->listing->current->record.chemistryName, "Mine");
    EXPECT_NE(log().find(FormatMessage(kMsgUsingBaseOrder, {"GATC"})), std::string::npos);

    ASSERT_EQ(load("A02.rsd", 1.2f, {"A", "C", "G", "T"}, {"t", "g", "c", "a"}), 1);
    EXPECT_EQ(c->listing->current->record.chemistryName, "Orvane Terminators");

    // -BO overrides every channel.
    c->manager->SetBaseOrder("TGCA");
    c->manager->overrideBaseOrder = 1;
    ASSERT_EQ(load("A03.rsd", 3.0f, {"A", "C", "G", "T"}, {"A", "C", "G", "T"}), 1);
    EXPECT_EQ(c->listing->current->baseOrder, std::string("TGCAN"));
    EXPECT_EQ(c->listing->current->record.channels[0].base, "T");
    EXPECT_EQ(AcgtChannelMap, (std::array<std::int32_t, 4>{3, 2, 1, 0}));
}

TEST_F(SampleLoadTest, FilesThatAreNoRawSamplesAreRefused)
{
    // The header claims 9 lines while the file holds 10, and that mismatch alone gets it refused.
    ASSERT_EQ(load("A01.rsd", 3.0f, {"A", "C", "G", "T"}, {}, 9), 0);
    EXPECT_NE(log().find("skipped . Wrong file format.The file may be corrupted"), std::string::npos);
    for (const char* head : {"ABIF\x00\x65tdir0000", ".scf00000000"}) {
        // The explicit length of 12 keeps the zero byte after "ABIF"; built from the pointer
        // alone, the string would end there.
        testkit::writeFile(plate / "x.esd", std::string(head, 12));
        EXPECT_EQ(c->listing->LoadSample((plate / "x.esd").string(), false), 0);
        testkit::writeFile(plate / "x.ab1", std::string(head, 12));
        EXPECT_EQ(c->listing->LoadSample((plate / "x.ab1").string(), false), 0) << head;
    }
    // The loop last left the .scf head in x.ab1, so 3 comes from the content; y.ab1 has the same
    // ending but an ABIF head and gives 2.
    EXPECT_EQ(ClassifyFile((plate / "x.ab1").string()), 3);
    testkit::writeFile(plate / "y.ab1", std::string("ABIF\x00\x65tdir0000", 12));
    EXPECT_EQ(ClassifyFile((plate / "y.ab1").string()), 2);
    EXPECT_EQ(ClassifyFile((plate / "none.rsd").string()), 4);
    EXPECT_EQ(boxes.back(), "cannot read the file");
}

TEST_F(SampleLoadTest, ExportPathsByKindAndSetting)
{
    ASSERT_EQ(load("A01.rsd", 3.0f, {"A", "C", "G", "T"}), 1);
    CapSample& s = *c->listing->current;
    const std::string out = (output / "P1_M_ZQ1").string();
    std::filesystem::create_directories(out);
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "seq"), out + "/FASTA/A01.seq");
    EXPECT_TRUE(std::filesystem::is_directory(out + "/FASTA"));
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "fsd"), out + "/A01.fsd");
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "xyz"), out + "/xyz/A01.xyz");
    c->manager->noExtensions = 1;
    // Without extensions the SCF name loses its ending, while a text export keeps .txt.
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "scf"), out + "/SCF/A01");
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "txt"), out + "/Text/A01.txt");
    c->manager->exportToSubfolders = 0;
    EXPECT_EQ(s.BuildExportPath(out + "/A01.esd", "abd"), out + "/A01");
    EXPECT_FALSE(std::filesystem::exists(out + "/ABD"));
    c->manager->exportToSubfolders = 1;
    // The folder "gone" does not exist, so the result is an empty path and a box naming the
    // subfolder.
    EXPECT_EQ(s.BuildExportPath((root / "gone/A01.esd").string(), "seq"), "");
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgPathMissing, {(root / "gone/FASTA").string()}));
}

TEST(CalledBaseListTest, AccessorsDefaultsAndCopies)
{
    CalledBaseList list;
    EXPECT_EQ(list.GetLetter(0), 'N');
    EXPECT_EQ(list.GetProbabilities(3), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(list.GetPeaks(0), nullptr);
    EXPECT_EQ(list.GetFirstGoodScan(), 0);
    EXPECT_EQ(list.GetLastGoodScan(), 0);
    PeakRecord peaks[2] = {};
    // 99.5 and 99.49 tell rounding from truncation: they must read as scans 100 and 99.
    peaks[0].location = 99.5f;
    peaks[1].location = 99.49f;
    for (int i = 0; i < 2; ++i) {
        CalledBaseRecord r{};
        r.letter = "AC"[i];
        r.numPeaks = 1;
        r.peaks = &peaks[i];
        r.descriptor = 2 * i;
        list.Append(CalledBaseNode(r));
    }
    peaks[0].location = 0; // the list holds copies
    EXPECT_EQ(list.NodeAt(2), nullptr);
    EXPECT_EQ(list.NodeAt(-1), nullptr);
    EXPECT_EQ(list.GetDescriptor(1), 2);
    EXPECT_EQ(list.GetFirstGoodScan(), 100);
    list.goodFirst = 1;
    list.goodLength = 1;
    EXPECT_EQ(list.GetLastGoodScan(), 99);
    list.goodFirst = 0;
    list.goodLength = 0;
    EXPECT_EQ(list.GetLastGoodScan(), 100); // good length 0 at good first 0 reads the first base
    list.quality = 42;
    CalledBaseList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.quality, 42.0f);
    EXPECT_NE(copy.GetPeaks(0)->data(), list.GetPeaks(0)->data());
    // The copied record must point at the copy's own peaks, not at those of the source list.
    EXPECT_EQ(copy.NodeAt(0)->record().peaks, copy.GetPeaks(0)->data());
}

} // namespace
