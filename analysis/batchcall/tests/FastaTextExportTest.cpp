// FastaTextExportTest.cpp -- FASTA records and text exports: exact layouts, files read back by
// Biopython and EMBOSS, and what a file that cannot be written leaves behind.
#include "ExportFixture.h"

#include <batchcall/Messages.h>

using namespace batchcall;
using fixture::kPython;

namespace {

// Checks the FASTA and text exporters by setting a trace and bases on a loaded sample, exporting,
// and comparing the bytes on disk and the entries in both logs. An empty path makes ExportFasta
// write the sample's own file in the FASTA folder, while a given path names a common file that
// grows by one record per call. Its last argument, when 1, limits the record to the good region.
// Call setTrace before setEvenBases, since the bases are placed from the trace's start.
class FastaExportTest : public fixture::ExportTest { };

// Follows the same ACGT cycle as setEvenBases, so expected text can be built from a count alone;
// Letters(51) ends in G because 50 % 4 is 2.
std::string Letters(int n)
{
    std::string s;
    for (int k = 0; k < n; ++k)
        s += "ACGT"[k % 4];
    return s;
}

TEST_F(FastaExportTest, LineLayoutsForZeroFiftyAndFiftyOneLetters)
{
    // The trace covers scans 100 to 899, so even 51 bases, at 110 to 610, lie inside it.
    setTrace(100, 800, [](int, int) { return 0.0; });
    struct Case {
        int letters;
        std::string body;
    };
    // A break follows each full 50 letters and another closes the record, so exactly 50 letters
    // leave an empty line and 51 do not.
    const Case cases[] = {
        {0, "\r\n"},
        {50, Letters(50) + "\r\n\r\n"},
        {51, Letters(50) + "\r\n" + "G\r\n"},
    };
    const std::filesystem::path file = plateOut / "FASTA" / "A01.seq";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.letters);
        setEvenBases(k.letters);
        // The same file is written in each round and must then hold this record alone, so the
        // export replaces the sample's own file instead of adding to it.
        ASSERT_EQ(sample->ExportFasta(holder, "", 0), 1);
        EXPECT_EQ(testkit::readFile(file), ">" + (plateOut / "A01.esd").string() + "\t" +
                                               std::to_string(k.letters) + "\tCorvex\r\n" + k.body);
    }
    EXPECT_NE(basecallLog().find("exported to FASTA file format \r\n"), std::string::npos);
    EXPECT_NE(logXml().find(file.string()), std::string::npos);
}

TEST_F(FastaExportTest, DescriptorTwoAndBasesOutsideTheGoodRegionAreLeftOut)
{
    setTrace(100, 800, [](int, int) { return 0.0; });
    // The second base, C, has descriptor 2 and must be missing from both exports, and the count in
    // the header must drop with it.
    setBases("ACGTTG", {110, 120, 130, 140, 150, 160}, {0, 2, 0, 0, 0, 0});
    trace->calledBases.goodFirst = 1;
    trace->calledBases.goodLength = 4; // C G T T, the C being descriptor 2
    const std::filesystem::path file = plateOut / "FASTA" / "A01.seq";
    ASSERT_EQ(sample->ExportFasta(holder, "", 0), 1);
    EXPECT_NE(testkit::readFile(file).find("\t5\tCorvex\r\nAGTTG\r\n"), std::string::npos);
    // The good region is counted over all the bases before the C is dropped: indexes 1 to 4 are C
    // G T T, which leaves GTT and a count of 3.
    ASSERT_EQ(sample->ExportFasta(holder, "", 1), 1);
    EXPECT_NE(testkit::readFile(file).find("\t3\tCorvex\r\nGTT\r\n"), std::string::npos);
}

TEST_F(FastaExportTest, ACommonFileKeepsWhatItHeldAndTakesEachRecordAtItsEnd)
{
    setTrace(100, 800, [](int, int) { return 0.0; });
    setEvenBases(3);
    const std::filesystem::path common = root / "all.seq";
    // The earlier content is not a FASTA record, which shows that the export neither checks nor
    // rewrites what is there.
    testkit::writeFile(common, "kept\r\n");
    ASSERT_EQ(sample->ExportFasta(holder, common.string(), 0), 1);
    ASSERT_EQ(sample->ExportFasta(holder, common.string(), 0), 1);
    const std::string record = ">" + (plateOut / "A01.esd").string() + "\t3\tCorvex\r\nACG\r\n";
    EXPECT_EQ(testkit::readFile(common), "kept\r\n" + record + record);
}

TEST_F(FastaExportTest, NothingForAFailedSampleOrAFileThatCannotBeWritten)
{
    setTrace(100, 800, [](int, int) { return 0.0; });
    setEvenBases(3);
    EXPECT_EQ(sample->ExportFasta(nullptr, "", 0), 0);
    // A base-calling error on the record is enough to refuse the export, even though the trace and
    // bases are present.
    sample->record.analysis.basecallError = "Signal too weak";
    EXPECT_EQ(sample->ExportFasta(holder, "", 0), 0);
    // Cleared so that the refusal further down can come only from the path.
    sample->record.analysis.basecallError.clear();
    EXPECT_FALSE(std::filesystem::exists(plateOut / "FASTA" / "A01.seq"));

    // The folder "missing" is never created, so opening the common file fails; the export does not
    // make folders for a path it is given.
    const std::string unwritable = (root / "missing" / "all.seq").string();
    EXPECT_EQ(sample->ExportFasta(holder, unwritable, 0), 0);
    EXPECT_NE(basecallLog().find("cannot open file " + unwritable + " for writing \r\n"), std::string::npos);
    // The failure is logged in place of the success line, and log.xml gets no entry for a file
    // that was not written.
    EXPECT_EQ(basecallLog().find("exported to FASTA"), std::string::npos);
    EXPECT_EQ(logXml().find(unwritable), std::string::npos);
}

TEST_F(FastaExportTest, BiopythonAndSeqretReadTheSequences)
{
    const bool biopython = fixture::haveBiopython();
    const bool seqret = testkit::haveTool("seqret");
    // Either reader is enough to run the test; it is skipped only when both are absent.
    if (!biopython && !seqret)
        GTEST_SKIP() << "neither Biopython (/usr/bin/python3 with Bio) nor EMBOSS seqret is installed";
    setTrace(100, 800, [](int, int) { return 0.0; });
    const std::filesystem::path common = root / "all.seq";
    setEvenBases(51);
    ASSERT_EQ(sample->ExportFasta(holder, common.string(), 0), 1);
    // The second record has another length, so a reader that merged the records or lost a header
    // would give different text.
    setEvenBases(7);
    ASSERT_EQ(sample->ExportFasta(holder, common.string(), 0), 1);
    const std::string expected = Letters(51) + "\n" + Letters(7) + "\n";
    if (biopython) {
        // The script uses double quotes only, because the fixture wraps it in single quotes for
        // the shell.
        EXPECT_EQ(fixture::python("import sys\nfrom Bio import SeqIO\n"
                                  "for r in SeqIO.parse(sys.argv[1], \"fasta\"): print(r.seq)",
                                  common),
                  expected);
    }
    if (seqret) {
        std::string out;
        ASSERT_EQ(testkit::runTool("seqret -auto -sequence fasta::" + common.string() +
                                       " -outseq raw::stdout 2>/dev/null",
                                   &out),
                  0);
        // Raw output wraps long lines; the letters are what counts.
        std::erase(out, '\n');
        EXPECT_EQ(out, Letters(51) + Letters(7));
    }
}

TEST_F(FastaExportTest, UnusualButValidSampleNamesKeepOneHeaderLinePerRecord)
{
    if (!fixture::haveBiopython())
        GTEST_SKIP() << "Biopython (/usr/bin/python3 with Bio) is not installed";
    // Names the plate set-up and a remote client accept: dots inside, brackets, quotes, signs and a
    // Latin-1 letter. Each header stays one line, so each record is read back whole.
    const std::vector<std::string> names = {"a.b..c", "x(1)#2",     "[A]{B}",
                                            "5'-end", "_+=~!@$%^&", "M\xfcller"};
    setTrace(100, 800, [](int, int) { return 0.0; });
    const std::filesystem::path common = root / "plate.seq";
    std::string expected;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Only the holder's path is changed, as the header takes its name from there; no file of
        // that name is needed.
        holder->path = (plateOut / (names[k] + ".rsd")).string();
        // Lengths run from 3 to 8, one for each name, so a record matched to the wrong header is
        // noticed.
        setEvenBases(int(k) + 3);
        ASSERT_EQ(sample->ExportFasta(holder, common.string(), 0), 1) << names[k];
        // The file's bytes are Latin-1, as the names are; the script prints UTF-8.
        std::string utf8;
        for (const char ch : holder->path) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x80)
                utf8 += ch;
            else {
                // Splits a Latin-1 byte into two UTF-8 bytes: 0xFC gives 0xC0 | 3 = 0xC3, then
                // 0x80 | 0x3C = 0xBC.
                utf8 += char(0xC0 | (byte >> 6));
                utf8 += char(0x80 | (byte & 0x3F));
            }
        }
        // The path comes twice because Biopython's id is the header up to the first white space,
        // here the tab, and its description is the whole header line.
        expected +=
            utf8 + "|" + utf8 + "\t" + std::to_string(k + 3) + "\tCorvex|" + Letters(int(k) + 3) + "\n";
    }
    EXPECT_EQ(fixture::python(
                  "import sys\nfrom Bio import SeqIO\n"
                  "with open(sys.argv[1], encoding=\"latin-1\", newline=\"\") as f:\n"
                  "    for r in SeqIO.parse(f, \"fasta\"):\n"
                  "        sys.stdout.buffer.write((r.id + \"|\" + r.description.rstrip(\"\\r\") + \"|\" "
                  "+ str(r.seq) + \"\\n\").encode())",
                  common),
              expected);
}

class TextExportTest : public fixture::ExportTest { };

TEST_F(TextExportTest, ProcessedFormByteForByte)
{
    // Processed values are written times 100 and cut toward zero: 12.345 becomes 1234 and -0.019
    // becomes -1. The fixture's current of 15.9 is not scaled and becomes 15.
    setTrace(1000, 2, [](int ch, int i) { return ch == 0 ? (i == 0 ? 12.345 : -0.019) : 1.0 * ch; });
    setEvenBases(51);
    SampleRecord& r = sample->record;
    r.laserMode = 1;
    // Comes out as 4294967295, since the export prints this field as an unsigned 32-bit number.
    r.analysis.endGoodSequence = -1;
    r.analysis.basesCalled = 51;
    // An empty name must be written as N/A.
    r.sampleName.clear();
    // These header words carry the bit pattern of a float, so the numbers go in by bit_cast; a
    // plain conversion would store other bits. 1234567 comes out as 1.23457e+06, with six
    // significant digits.
    r.headerWords[0] = std::bit_cast<std::uint32_t>(10000.0f);
    r.headerWords[1] = std::bit_cast<std::uint32_t>(1.5f);
    r.headerWords[2] = std::bit_cast<std::uint32_t>(1234567.0f);
    // This word is read as a signed integer, unlike the float words above, and must print as -2.
    r.headerWords[5] = static_cast<std::uint32_t>(-2);
    ASSERT_EQ(sample->ExportText(*holder), 1);

    const std::filesystem::path file = plateOut / "Text" / "A01.txt";
    const std::string text = testkit::readFile(file);
    const std::string expectedStart = "Run Info for the file : " + (plateOut / "A01.esd").string() +
                                      "\r\n"
                                      "Sample name : N/A\r\n"
                                      "Plate name : N/A\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    for (const std::string& line : {
             // The laser mode is written as the character with code 1, not as the digit.
             std::string("laserMode : \x01\r\n"),
             std::string("Chemistry name : Dye Set\r\n"),
             std::string("Run Voltage : 10000\r\nRun time : 1.5\r\n"),
             std::string("Injection voltage : 1.23457e+06\r\n"),
             std::string("Lazer Index : -2\r\n"),
             std::string("Base order : ACGT\r\n"),
             std::string("Version : 3.1\r\n"),
             std::string("Run start time : Sat Feb  3 14:05:09 2001\r\n\r\nRun stop time : Sat Feb  3 "
                         "15:05:09 2001\r\n\r\n"
                         "Number of lines : 400\r\nScan Rate : 1\r\nNumber of capillaries : 0\r\n"
                         "Bases Called : 51\r\nEnd Good Sequence : 4294967295\r\n"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The scan column counts from 0, although the trace starts at scan 1000, and the sequence
    // wraps after 50 letters as in the FASTA file.
    const std::string tail = "Start Signal : 0\r\n"
                             "\r\n"
                             "Sequence :\r\n" +
                             Letters(50) + "\r\nG\r\n\r\n" +
                             "Scan\t  Channel1\t  Channel2\t  Channel3\tChannel4\t Current\r\n\r\n"
                             "0\t\t1234\t\t100\t\t200\t\t300\t\t15\r\n"
                             "1\t\t-1\t\t100\t\t200\t\t300\t\t15\r\n";
    // Stops the test when the text is shorter than the tail; otherwise the unsigned subtraction
    // below would wrap round.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(logXml().find(file.string()), std::string::npos);
    // Unlike the FASTA export, a text export is noted in log.xml only.
    EXPECT_EQ(basecallLog().find(file.string()), std::string::npos);
}

TEST_F(TextExportTest, RawFormGoesBesideTheInputAndHasNoResults)
{
    c->manager->noExtensions = 1;
    ASSERT_EQ(sample->ExportText(*sample->raw), 1);
    const std::string text = testkit::readFile(plate / "Text" / "A01.txt");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(
        text.rfind("Run Info for the file : " + (plate / "A01.rsd").string() + "\r\nSample name : S1\r\n", 0),
        0u);
    // The table follows the capillary count directly; raw values are not scaled.
    EXPECT_NE(text.find("Number of capillaries : 0\r\nScan\t  Channel1"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n0\t\t1000\t\t2000\t\t3000\t\t4000\t\t100\r\n1\t\t1001\t\t"),
              std::string::npos);
    EXPECT_EQ(text.find("Sequence :"), std::string::npos);
}

TEST_F(TextExportTest, AFileThatCannotBeWrittenIsNeitherWrittenNorLogged)
{
    setTrace(1000, 2, [](int, int) { return 1.0; });
    // A folder that is not empty takes the file's name, so the file can be neither opened for
    // writing nor put in its place by a simple removal.
    std::filesystem::create_directories(plateOut / "Text" / "A01.txt" / "blocker");
    EXPECT_EQ(sample->ExportText(*holder), 0);
    EXPECT_EQ(logXml().find("A01.txt"), std::string::npos);
    // A subfolder that cannot be made: 0 as well.
    c->manager->exportToSubfolders = 1;
    // Neither "none" nor "deeper" exists, so the export has no parent folder to work in.
    holder->path = (root / "none" / "deeper" / "A01.esd").string();
    EXPECT_EQ(sample->ExportText(*holder), 0);
}

} // namespace
