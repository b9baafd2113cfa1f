// TraceExportTest.cpp -- SCF and ABIF exports read back by io_lib, Biopython and EMBOSS: scaling,
// channel maps, base positions, comments and tags, the failed-sample forms, and the dispatch of
// a sample's operations.
#include "ExportFixture.h"

#include <batchcall/BaseCallerManager.h>
#include <com/Bstr.h>

using namespace batchcall;
using fixture::kPython;
using testkit::haveTool;
using testkit::runTool;

namespace {

// Sections of scf_dump's output by their bracketed names.
std::map<std::string, std::vector<std::string>> DumpSections(const std::string& text)
{
    // Lines before the first bracketed name go under an empty key and blank lines are dropped. A
    // section without lines gets no entry, so a lookup with [] yields an empty list for it.
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            current = line.substr(1, line.find(']') - 1);
        else if (!line.empty())
            sections[current].push_back(line);
    }
    return sections;
}

std::vector<int> Column(const std::vector<std::string>& lines)
{
    std::vector<int> out;
    // std::stoi reads the leading number and throws on a line without one, so malformed output
    // cannot pass as a shorter column.
    for (const std::string& l : lines)
        out.push_back(std::stoi(l));
    return out;
}

// The letters and peak indices of scf_dump's bases ("A 00002 000 000 000 000 ..."), as "A 2".
std::vector<std::string> Bases(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        char letter = 0;
        int peak = 0;
        // The -1 start values make a line with missing columns differ from one whose four
        // probabilities are all zero; both a missing and a nonzero value add the suffix that the
        // expected lists lack.
        int probabilities[4] = {-1, -1, -1, -1};
        in >> letter >> peak >> probabilities[0] >> probabilities[1] >> probabilities[2] >> probabilities[3];
        out.push_back(
            std::string(1, letter) + " " + std::to_string(peak) +
            (probabilities[0] == 0 && probabilities[1] == 0 && probabilities[2] == 0 && probabilities[3] == 0
                 ? ""
                 : " with probabilities"));
    }
    return out;
}

class ScfExportTest : public fixture::ExportTest {
protected:
    std::filesystem::path scf = plateOut / "SCF" / "A01.scf";
    std::map<std::string, std::vector<std::string>> dump()
    {
        // Reads the file afresh on each call, so it must follow the export it is meant to check.
        std::string out;
        EXPECT_EQ(runTool("scf_dump '" + scf.string() + "'", &out), 0);
        return DumpSections(out);
    }
};

TEST_F(ScfExportTest, SamplesAreScaledToTwoThousandThroughTheChannelMap)
{
    if (!haveTool("scf_dump") || !haveTool("scf_info"))
        GTEST_SKIP() << "scf_dump or scf_info (io_lib, staden-io-lib-utils) is not installed";
    // The channels carry G, A, T and C: A from the second, C the fourth, G the first, T the third.
    setTrace(1000, 11, [](int ch, int i) {
        // Over i = 0 to 10 the four channels together span 350 to 1350. Subtracting 350 and
        // doubling brings that to 0 to 2000: the second channel falls from 2000 to 0, the first
        // rises by 200 a sample, the fourth by 100, and the constant 850 becomes 1000.
        const double values[4] = {350.0 + 100 * i, 1350.0 - 100 * i, 850.0, 350.0 + 50 * i};
        return values[ch];
    });
    setBases("ACGT", {1002.0f, 1005.9f, 1008.5f, 1011.0f});
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    // The map is a global that the export reads when it runs. The second export picks up this
    // order and replaces the file the first one wrote.
    AcgtChannelMap = {1, 3, 0, 2};
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    auto s = dump();
    std::vector<int> a, cc, g, t;
    for (int i = 0; i <= 10; ++i) {
        a.push_back(2000 - 200 * i);
        cc.push_back(100 * i);
        g.push_back(200 * i);
        t.push_back(1000);
    }
    EXPECT_EQ(Column(s["A_Trace"]), a);
    EXPECT_EQ(Column(s["C_Trace"]), cc);
    EXPECT_EQ(Column(s["G_Trace"]), g);
    EXPECT_EQ(Column(s["T_Trace"]), t);
    // Peaks truncated, relative to the first sample; the base at the processed end takes the last.
    EXPECT_EQ(Bases(s["Bases"]), (std::vector<std::string>{"A 2", "C 5", "G 8", "T 10"}));
    const std::vector<std::string> comments = {
        "DYEP=Dye Set",  "MACH=Corvex # M7", "NAME=S1",
        "SampleRemark=", "BCSW=Callplug",    "DATE=Sat Feb  3 14:05:09 2001"};
    // The whole list is compared, so the order counts, and so does SampleRemark, which is written
    // even with an empty value.
    EXPECT_EQ(s["Comments"], comments);
    std::string info;
    ASSERT_EQ(runTool("scf_info '" + scf.string() + "'", &info), 0);
    EXPECT_NE(info.find("Version_number       3.00"), std::string::npos) << info;
    EXPECT_NE(info.find("Number_of_samples    11"), std::string::npos) << info;
    EXPECT_NE(info.find("Number_of_bases      4"), std::string::npos) << info;
    EXPECT_NE(basecallLog().find("exported to SCF file format " + scf.string() + "\r\n"), std::string::npos);
    EXPECT_NE(logXml().find(scf.string()), std::string::npos);
}

TEST_F(ScfExportTest, FlatChannelsGiveZeroAndTheGoodRegionNarrowsTheWindow)
{
    if (!haveTool("scf_dump"))
        GTEST_SKIP() << "scf_dump (io_lib, staden-io-lib-utils) is not installed";
    // With one value everywhere, the smallest value is also the largest: the span is zero and the
    // samples must come out as 0.
    setTrace(1100, 400, [](int, int) { return 500.0; });
    setBases("ACGTA", {1150.0f, 1203.6f, 1250.0f, 1260.2f, 1400.0f});
    // Good bases 1 to 3 are C, G and T, so the A at either end must be missing from the file.
    // Positions count from the window's start: 1203.6 - 1200 is cut to 3, and the window up to
    // 1264 gives 64 samples.
    trace->calledBases.goodFirst = 1;
    trace->calledBases.goodLength = 3;
    c->manager->goodRegionOnly = 1;
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    auto s = dump();
    // The first good base at 1203.6 (scan 1204) opens the window at 1200, the last (1260) closes
    // it at 1264.
    EXPECT_EQ(Column(s["A_Trace"]), std::vector<int>(64, 0));
    EXPECT_EQ(Bases(s["Bases"]), (std::vector<std::string>{"C 3", "G 50", "T 60"}));

    // Values that all lie above 1000 are measured from 1000.
    setTrace(1100, 400, [](int, int) { return 1500.0; });
    // Measured from 1000, the constant 1500 leaves 500, which is also the largest value and so
    // scales to the full 2000.
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    EXPECT_EQ(Column(dump()["T_Trace"]), std::vector<int>(64, 2000));
}

TEST_F(ScfExportTest, SequenceReadersAgreeWithTheFastaExport)
{
    if (!haveTool("extract_seq") || !haveTool("seqret"))
        GTEST_SKIP() << "extract_seq (io_lib) or seqret (EMBOSS) is not installed";
    setTrace(1000, 600, [](int ch, int i) { return 100.0 * ch + (i % 37) * 20.0; });
    setEvenBases(51);
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    ASSERT_EQ(sample->ExportFasta(holder, "", 0), 1);
    std::string fasta = testkit::readFile(plateOut / "FASTA" / "A01.seq");
    // Drops the header line; the line ends go too, so that only the letters are compared, however
    // the export breaks its lines.
    fasta = fasta.substr(fasta.find('\n') + 1);
    std::erase(fasta, '\r');
    std::erase(fasta, '\n');
    std::string out;
    ASSERT_EQ(runTool("extract_seq '" + scf.string() + "'", &out), 0);
    std::erase(out, '\n');
    EXPECT_EQ(out, fasta);
    // The scf:: prefix names the format, so that seqret reads the file as SCF instead of trying
    // formats in turn.
    ASSERT_EQ(
        runTool("seqret -auto -sequence scf::'" + scf.string() + "' -outseq raw::stdout 2>/dev/null", &out),
        0);
    std::erase(out, '\n');
    EXPECT_EQ(out, fasta);
}

TEST_F(ScfExportTest, FailedSamplesRerunsAndServerErrors)
{
    if (!haveTool("scf_info") || !haveTool("scf_dump"))
        GTEST_SKIP() << "scf_info or scf_dump (io_lib, staden-io-lib-utils) is not installed";
    // A failed sample: the five comments alone, which scf_info reads.
    ASSERT_EQ(sample->ExportScfFailed(), 1);
    std::string info;
    ASSERT_EQ(runTool("scf_info '" + scf.string() + "'", &info), 0);
    EXPECT_NE(info.find("Number_of_samples    0"), std::string::npos) << info;
    auto s = dump();
    // The lookup gives an empty list whether the dump leaves the section out or prints it without
    // lines.
    EXPECT_TRUE(s["Bases"].empty());
    EXPECT_EQ(s["Comments"].size(), 5u);
    EXPECT_EQ(s["Comments"][1], "MACH=Corvex # M7");

    // A rerun replaces the earlier file.
    setTrace(1000, 20, [](int, int i) { return 100.0 * i; });
    setEvenBases(1);
    ASSERT_EQ(sample->ExportScf(*holder), 1);
    s = dump();
    // The failed form had no samples, so 20 of them can only come from the rerun.
    EXPECT_EQ(s["A_Trace"].size(), 20u);
    // ... and log.xml lists it each time it is written.
    const std::string listed = logXml();
    const std::size_t first = listed.find(scf.string());
    ASSERT_NE(first, std::string::npos) << listed;
    // The failed form and the rerun each added the path, hence a second occurrence after the
    // first.
    EXPECT_NE(listed.find(scf.string(), first + 1), std::string::npos) << listed;

    // Excluded failures write nothing.
    std::filesystem::remove(scf);
    c->manager->excludeFailed = 1;
    // An excluded failure still counts as success. The file was removed beforehand, so its absence
    // shows that this call wrote nothing.
    EXPECT_EQ(sample->ExportScfFailed(), 1);
    EXPECT_FALSE(std::filesystem::exists(scf));

    // No samples to give: the server refuses, the export fails and says why, nothing is logged
    // as written.
    std::filesystem::remove(plate / "log.xml");
    setTrace(1000, 0, [](int, int) { return 0.0; });
    ::testing::internal::CaptureStderr();
    // A window without samples is an error with result 0, unlike the excluded failure above, which
    // returns 1.
    EXPECT_EQ(sample->ExportScf(*holder), 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(basecallLog().find("\nUnspecified error\r\n"), std::string::npos) << basecallLog();
    EXPECT_NE(errors.find("batchcall: " + scf.string() + ": Unspecified error: "), std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(scf));
    // Earlier exports had listed this same path; with log.xml removed before the call, a match
    // here could only come from the refused export.
    EXPECT_EQ(logXml().find(scf.string()), std::string::npos);
}

TEST(AbifTables, StepAndLane)
{
    // The results agree with count / 32767 + 1 in whole numbers: 32766 gives 0 + 1, 32767 gives 1
    // + 1 and 65535 gives 2 + 1.
    EXPECT_EQ(AbifStep(32766), 1);
    EXPECT_EQ(AbifStep(32767), 2);
    EXPECT_EQ(AbifStep(65535), 3);
    // Lanes are zero-based and run backwards through the plate, column by column: H12 is 0, A12 is
    // 7 and A01 is 95. In steps, A01 lies 11 columns of 8 from the last one, plus 7 rows up from
    // H. The row letter may be lower case.
    EXPECT_EQ(WellToLane("A01", 8, 12) + 1, 96);
    EXPECT_EQ(WellToLane("H01", 8, 12) + 1, 89);
    EXPECT_EQ(WellToLane("a12", 8, 12) + 1, 8);
    EXPECT_EQ(WellToLane("H12", 8, 12) + 1, 1);
}

// What Biopython makes of an ABIF file, one "key<TAB>value" line each.
const char* const kBiopythonScript = R"(import sys
from Bio import SeqIO
r = SeqIO.read(sys.argv[1], "abi")
raw = r.annotations["abif_raw"]
print("id\t" + r.id)
print("seq\t" + str(r.seq))
print("run_start\t" + str(r.annotations.get("run_start")))
for tag in sorted(raw):
    v = raw[tag]
    if isinstance(v, bytes):
        v = v.decode("latin-1")
    elif isinstance(v, tuple):
        v = " ".join(str(x) for x in v)
    print(tag + "\t" + str(v))
)";

std::map<std::string, std::string> Biopython(const std::filesystem::path& file)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(fixture::python(kBiopythonScript, file));
    std::string line;
    while (std::getline(in, line))
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
            fields[line.substr(0, tab)] = line.substr(tab + 1);
        else
            fields["?"] += line + "\n";
    return fields;
}

std::size_t Count(const std::string& values)
{
    // The script joins a tuple's values with single spaces, so there is one value more than there
    // are spaces; a lone value counts as 1.
    return values.empty() ? 0 : static_cast<std::size_t>(std::count(values.begin(), values.end(), ' ') + 1);
}

// Exports to the plate's ABD folder and reads the file back through outside readers. Biopython's
// raw tags are keyed by name and number run together, such as DATA9 or PLOC2.
class AbifExportTest : public fixture::ExportTest {
protected:
    std::filesystem::path abd = plateOut / "ABD" / "A01.abd";
};

TEST_F(AbifExportTest, BiopythonReadsSequenceNameDataAndRunStart)
{
    if (!fixture::haveBiopython())
        GTEST_SKIP() << "Biopython (python3-biopython) is not installed";
    // The channels carry G, A, T and C.
    CagtChannelMap = {3, 1, 0, 2};
    setTrace(1000, 100, [](int ch, int i) { return 500.0 * ch + i; });
    setBases("ACGTACGTAC", {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100});
    trace->usedMatrix = std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1};
    ASSERT_EQ(sample->ExportAbif(*holder, 0, 0), 1);
    auto f = Biopython(abd);
    ASSERT_EQ(f.count("seq"), 1u) << f["?"];
    EXPECT_EQ(f["seq"], "ACGTACGTAC");
    EXPECT_EQ(f["id"], "S1");
    EXPECT_EQ(f["FWO_1"], "CAGT");
    EXPECT_EQ(f["run_start"], "2001-02-03 14:05:09");
    // Well A01 of an 8 by 12 plate is lane 96, as in the table test above.
    EXPECT_EQ(f["LANE1"], "96");
    EXPECT_EQ(f["MCHN1"], "Corvex # M7");
    EXPECT_EQ(f["GELN1"], "A01.rsd");
    // Raw data of 400 scans: the last scan is not written.
    for (const char* tag : {"DATA1", "DATA2", "DATA3", "DATA4", "DATA6"})
        EXPECT_EQ(Count(f[tag]), 399u) << tag;
    EXPECT_EQ(Count(f["DATA5"]), 1u);
    // Processed channels C, A, G, T from the fourth, second, first and third channel, measured
    // from the smallest value; a span between 1000 and 2000 keeps the values' size.
    EXPECT_EQ(f["DATA9"].substr(0, 10), "1500 1501 ");
    EXPECT_EQ(f["DATA10"].substr(0, 8), "500 501 ");
    EXPECT_EQ(f["DATA11"].substr(0, 4), "0 1 ");
    EXPECT_EQ(f["DATA12"].substr(0, 10), "1000 1001 ");
    EXPECT_EQ(Count(f["DATA12"]), 100u);
    // The base at the processed end (scan 1100) takes the last sample.
    EXPECT_EQ(f["PLOC2"], "10 20 30 40 50 60 70 80 90 99");
    // Rows and columns are both put in C, A, G, T order. The 0.25 at row 3, column 1 moves to row
    // 0, column 1, because C is on channel 3 and A on channel 1.
    EXPECT_EQ(f["MTRX1"].substr(0, 12), "1000 250 0 0");
    EXPECT_EQ(f["SVER2"], "Callplug");
    EXPECT_EQ(f.count("SMPR1"), 0u);
    EXPECT_EQ(f.count("QVAL1"), 0u);
    EXPECT_NE(basecallLog().find("exported to ABD file format \r\n"), std::string::npos);
    EXPECT_NE(logXml().find(abd.string()), std::string::npos);
}

TEST_F(AbifExportTest, TheSystemsOwnPluginsMatrixIsWrittenInThousandths)
{
    if (!fixture::haveBiopython())
        GTEST_SKIP() << "Biopython (python3-biopython) is not installed";
    // The identity map leaves the matrix in its own order, so the expected strings show the
    // scaling alone.
    CagtChannelMap = {0, 1, 2, 3};
    setTrace(1000, 100, [](int ch, int i) { return 500.0 * ch + i; });
    setBases("ACGT", {1010, 1020, 1030, 1040});
    // In thousandths, 2 becomes 2000 and 0.5 becomes 500. Scaled to an average diagonal of 1000,
    // the factor is 500 instead, which gives 1000 and 250.
    trace->usedMatrix = std::array<float, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0.5f, 0, 2};
    // By the plug-in's file name in any case, whatever its folder or its platform's ending; any
    // other plug-in's matrix is scaled to a diagonal of 1000 on average.
    const struct {
        const char* dll;
        const char* matrix;
    } cases[] = {
        {"Callplug.dll", "2000 0 0 0 0 2000 0 0 0 0 2000 0 0 500 0 2000"},
        {"/opt/corvex/plugins/CALLPLUG.so", "2000 0 0 0 0 2000 0 0 0 0 2000 0 0 500 0 2000"},
        {"Callplugx.dll", "1000 0 0 0 0 1000 0 0 0 0 1000 0 0 250 0 1000"},
    };
    // Kept so that the loop can put it back after an export; the local entry lives for one turn of
    // the loop only.
    batchcall::BaseCallerEntry* const loaded = trace->entry;
    for (const auto& c : cases) {
        batchcall::BaseCallerEntry entry;
        entry.dll = c.dll;
        trace->entry = &entry;
        ASSERT_EQ(sample->ExportAbif(*holder, 0, 0), 1) << c.dll;
        trace->entry = loaded;
        auto f = Biopython(abd);
        EXPECT_EQ(f["MTRX1"], c.matrix) << c.dll;
        EXPECT_EQ(f["MTRX101"], c.matrix) << c.dll;
    }
}

TEST_F(AbifExportTest, TheGoodRegionWindowStaysInsideTheProcessedTrace)
{
    if (!fixture::haveBiopython())
        GTEST_SKIP() << "Biopython (python3-biopython) is not installed";
    // Good bases within five scans of both ends: the window is the processed trace, not beyond.
    setTrace(1000, 100, [](int ch, int i) { return 500.0 * ch + i; });
    setBases("TACGTA", {1001.0f, 1002.0f, 1050.0f, 1060.0f, 1098.0f, 1100.0f});
    // Good bases 1 to 4 are A, C, G and T; the T at 1001 and the A at 1100 lie outside.
    trace->calledBases.goodFirst = 1;
    trace->calledBases.goodLength = 4;
    // Here the second argument asks for the good region; the SCF test above sets the manager's
    // goodRegionOnly instead.
    ASSERT_EQ(sample->ExportAbif(*holder, 1, 0), 1);
    auto f = Biopython(abd);
    ASSERT_EQ(f.count("seq"), 1u) << f["?"];
    EXPECT_EQ(f["seq"], "ACGT");
    EXPECT_EQ(f["ASPt1"], "1000");
    EXPECT_EQ(f["AEPt1"], "100");
    EXPECT_EQ(f["B1Pt1"], "1005");
    EXPECT_EQ(Count(f["DATA9"]), 100u);
    // The window starts at 1000 rather than before it, so the good bases at 1002, 1050, 1060 and
    // 1098 stand at 2, 50, 60 and 98.
    EXPECT_EQ(f["PLOC1"], "2 50 60 98");

    // An empty good region writes the failed form.
    trace->calledBases.goodLength = 0;
    // An empty good region is no error: the export still returns 1.
    ASSERT_EQ(sample->ExportAbif(*holder, 1, 0), 1);
    f = Biopython(abd);
    EXPECT_EQ(f["seq"], "");
    EXPECT_EQ(f.count("DATA9"), 0u);
}

TEST_F(AbifExportTest, IoLibAndSeqretReadTheFile)
{
    if (!haveTool("convert_trace") || !haveTool("extract_seq") || !haveTool("seqret"))
        GTEST_SKIP() << "convert_trace, extract_seq (io_lib) or seqret (EMBOSS) is not installed";
    setTrace(1000, 300, [](int ch, int i) { return 200.0 * ch + (i % 23) * 40.0; });
    setEvenBases(20);
    ASSERT_EQ(sample->ExportAbif(*holder, 0, 0), 1);
    std::string out;
    const std::string converted = (root / "converted.scf").string();
    // The conversion makes io_lib parse the ABIF file itself; extract_seq then reads the letters
    // from the converted SCF.
    ASSERT_EQ(
        runTool("convert_trace -in_format abi -out_format scf < '" + abd.string() + "' > '" + converted + "'",
                &out),
        0);
    ASSERT_EQ(runTool("extract_seq '" + converted + "'", &out), 0);
    std::erase(out, '\n');
    EXPECT_EQ(out, "ACGTACGTACGTACGTACGT");
    ASSERT_EQ(
        runTool("seqret -auto -sequence abi::'" + abd.string() + "' -outseq raw::stdout 2>/dev/null", &out),
        0);
    std::erase(out, '\n');
    EXPECT_EQ(out, "ACGTACGTACGTACGTACGT");
}

TEST_F(AbifExportTest, FailedFormIsReadAndAnExcludedOneIsNotWritten)
{
    if (!fixture::haveBiopython())
        GTEST_SKIP() << "Biopython (python3-biopython) is not installed";
    ASSERT_EQ(sample->ExportAbifFailed(0, 0), 1);
    auto f = Biopython(abd);
    ASSERT_EQ(f.count("id"), 1u) << f["?"];
    EXPECT_EQ(f["id"], "S1");
    EXPECT_EQ(f["seq"], "");
    // The failed form keeps the raw data, one scan short as in a full export, but has neither
    // processed channels nor called bases.
    EXPECT_EQ(Count(f["DATA1"]), 399u);
    EXPECT_EQ(f.count("DATA9"), 0u);
    EXPECT_EQ(f.count("PBAS2"), 0u);
    std::filesystem::remove(abd);
    // The first argument set to 1 excludes the failed sample: the call reports success and leaves
    // no file.
    EXPECT_EQ(sample->ExportAbifFailed(1, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(abd));
}

// Adds nothing to the fixture. These tests queue operations on the manager and let ProcessSample
// choose the exports, where the tests above call them directly.
class ExportDispatchTest : public fixture::ExportTest { };

TEST_F(ExportDispatchTest, AFailedSampleTakesTheFailedFormsOrNothingWithNoEmpty)
{
    ::setenv("FAKEPLUG_FAIL_AT", "0", 1);
    for (const char* op : {"-BC", "-SCF", "-ABD", "-FA", "-PROC_TXT"})
        c->manager->AddOperation(op);
    // The plug-in is told to fail through the environment variable set above, and the sample's
    // result is 0. SCF and ABIF have a failed form to write; FASTA and text do not.
    EXPECT_EQ(c->manager->ProcessSample(*sample, -1, -1), 0);
    EXPECT_TRUE(std::filesystem::exists(plateOut / "SCF" / "A01.scf"));
    EXPECT_TRUE(std::filesystem::exists(plateOut / "ABD" / "A01.abd"));
    EXPECT_FALSE(std::filesystem::exists(plateOut / "FASTA" / "A01.seq"));
    EXPECT_FALSE(std::filesystem::exists(plateOut / "Text" / "A01.txt"));

    // Emptied so that the count below covers the second run alone; the queued operations still
    // stand.
    std::filesystem::remove_all(plateOut);
    std::filesystem::create_directories(plateOut);
    c->manager->excludeFailed = 1;
    EXPECT_EQ(c->manager->ProcessSample(*sample, -1, -1), 0);
    // Subfolders count as entries too, so not even an empty SCF or ABD folder may be left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(plateOut), {}), 1) << "only the .fsd";
}

TEST_F(ExportDispatchTest, PlateAndRunFastaFiles)
{
    // Without base calling the sample's processed trace is empty: a record of no letters.
    c->manager->AddOperation("-FAP");
    c->manager->AddOperation("-FAG");
    EXPECT_EQ(c->manager->ProcessSample(*sample, -1, -1), 1);
    // The header line ends in CRLF, and the second CRLF closes the empty line where the letters
    // would stand.
    const std::string record = ">" + (plateOut / "A01.esd").string() + "\t0\tCorvex\r\n\r\n";
    EXPECT_EQ(testkit::readFile(plateOut / "FASTA" / "p1_M_ZQ1.seq"), record);
    // The same record goes to the plate's own file and to the one for the whole run, which lies
    // directly in the output folder.
    EXPECT_EQ(testkit::readFile(output / "out.seq"), record);
}

} // namespace
