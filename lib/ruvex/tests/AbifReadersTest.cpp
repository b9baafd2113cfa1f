// AbifReadersTest.cpp -- files written by the server read back by Biopython, io_lib and EMBOSS, and
// real instrument files read, dumped and replaced by the server.
#include "RuvexTestSupport.h"
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <map>
#include <sstream>

namespace {

using namespace ruvextest;
using testkit::haveTool;
using testkit::runTool;

const char* const kPython = "/usr/bin/python3";

// Prints what Biopython makes of an ABIF file, one "key<TAB>value" line each.
const char* const kBiopythonScript = R"(
import sys
from Bio import SeqIO
r = SeqIO.read(sys.argv[1], "abi")
raw = r.annotations["abif_raw"]
def show(key, value):
    print(key + "\t" + str(value))
show("id", r.id)
show("seq", str(r.seq))
show("run_start", r.annotations["run_start"])
show("run_finish", r.annotations["run_finish"])
for tag in ("DATA9", "DATA12", "PLOC2", "DATA5", "LANE1", "NChn1", "MTRX1"):
    if tag in raw:
        v = raw[tag]
        show(tag, " ".join(str(x) for x in (v if isinstance(v, tuple) else (v,))))
for tag in ("FWO_1", "MCHN1", "GELN1", "SVER2", "CMBF1"):
    if tag in raw:
        v = raw[tag]
        show(tag, v.decode("latin-1") if isinstance(v, bytes) else v)
show("tags", len(raw))
)";

bool haveBiopython()
{
    // The interpreter can be there without the package, so the import itself is tried and its exit
    // status decides.
    return std::filesystem::exists(kPython) &&
           runTool(std::string(kPython) + " -c 'import Bio.SeqIO' 2>/dev/null", nullptr) == 0;
}

// Empty when Biopython cannot read the file (it refuses some older instruments' files).
std::map<std::string, std::string> biopython(const std::filesystem::path& script, const std::string& file)
{
    std::string out;
    std::map<std::string, std::string> fields;
    // Error output is merged into the text, so warnings from Python can stand between the fields.
    // A non-zero exit, as after an uncaught exception, gives the empty map.
    if (runTool(std::string(kPython) + " " + script.string() + " " + file + " 2>&1", &out) != 0)
        return fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // Lines without a tab are no fields and are passed over. The split is at the first tab, so
        // a value may contain further ones.
        std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return fields;
}

std::string joined(const std::vector<int>& v)
{
    // Builds the same form as the script's " ".join: {5, 4, 3} gives "5 4 3" and an empty list
    // gives empty text, so the two sides can be compared as strings.
    std::string s;
    for (int x : v) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(x);
    }
    return s;
}

// Each test gets its own fixture object and with it its own temporary folder, the script placed in
// it by SetUp. The tests build on writeExport for files the server writes, and on path() for every
// name they use.
class AbifReadersTest : public ::testing::Test {
protected:
    // Must stay declared before script, whose initialiser uses it; members are initialised in the
    // order of declaration.
    testkit::TempRoot root;
    std::filesystem::path script = root / "abif_fields.py";
    void SetUp() override { testkit::writeFile(script, kBiopythonScript); }
    std::string path(const std::string& name) { return (root / name).string(); }

    // Four traces, bases every 12 scans, tags as a full export writes them.
    struct Export {
        std::vector<std::vector<int>> traces; // C, A, G, T as DATA 9..12
        std::string bases;
        std::vector<int> peaks;
    };
    // Writes a made-up but complete run through the server and returns the values that went in, so
    // the tests compare the readers' output with these and not with constants.
    Export writeExport(const std::string& file)
    {
        Export e;
        const int n = 600;
        e.traces.assign(4, std::vector<int>(n));
        const char order[] = "CAGT";
        // Peaks lie at 6, 18, 30 and so on. The last one below 600 is 12 * 49 + 6 = 594, which
        // makes 50 bases.
        for (int b = 0; 12 * b + 6 < n; ++b) {
            // A fixed sequence without a short repeat: b = 0 to 5 gives (0, 7, 14, 22, 29, 36) % 4
            // = 0, 3, 2, 2, 1, 0, that is ATGGCA. A reader that shifts the bases by one would be
            // noticed.
            e.bases += "ACGT"[(b * 7 + b / 3) % 4];
            e.peaks.push_back(12 * b + 6);
        }
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                // A baseline between 20 and 69 with a different step for each channel, so that
                // swapped traces do not compare equal even away from the peaks.
                int v = 20 + (i * (ch + 3)) % 50;
                // Each base adds a triangle to its own channel only: 1500 at the peak, 300 less
                // per scan, 300 left at distance 4. With peaks 12 scans apart they never overlap.
                // Scan 6 of the A channel: 20 + 24 + 1500 = 1544, as the first base is A.
                for (std::size_t b = 0; b < e.bases.size(); ++b)
                    if (e.bases[b] == order[ch] && std::abs(i - e.peaks[b]) < 5)
                        v += 1500 - 300 * std::abs(i - e.peaks[b]);
                e.traces[ch][i] = v;
            }
        RuvexObject abif;
        EXPECT_EQ(abif.open(file), 1);
        for (SHORT k : {1, 2}) {
            abif.write("AEPt", k, shortValue(n));
            abif.write("ASPt", k, shortValue(0));
            abif.write("B1Pt", k, shortValue(6));
        }
        abif.write("CMBF", 1, text("96-well capillary"));
        abif.write("CMNT", 1, text("a remark"));
        abif.write("CTTL", 1, text("Comment:"));
        // The same four traces go into DATA 1 to 4 and again into DATA 9 to 12; the tests compare
        // the second set.
        for (SHORT k = 1; k <= 4; ++k)
            abif.write("DATA", k, shorts(e.traces[static_cast<std::size_t>(k - 1)]));
        abif.write("DATA", 5, shorts({700}));
        abif.write("DATA", 6, shorts(std::vector<int>(n, 12)));
        abif.write("DATA", 7, shorts({0}));
        abif.write("DATA", 8, shorts({25}));
        for (SHORT k = 9; k <= 12; ++k)
            abif.write("DATA", k, shorts(e.traces[static_cast<std::size_t>(k - 9)]));
        abif.write("EVNT", 1, text("Run started at:"));
        abif.write("EVNT", 2, text("Run stopped at:"));
        // Names the base of each trace in the order of DATA 9 to 12. It has to agree with the
        // order string above, or a reader assigns the traces to the wrong bases.
        abif.write("FWO_", 1, chars("CAGT"));
        abif.write("GELN", 1, text("A01_run.rsd"));
        abif.write("GELP", 1, text("/data/run"));
        abif.write("LANE", 1, shortValue(96));
        abif.write("MCHN", 1, text("Corvex # 1234"));
        abif.write("MODL", 1, chars("CV96"));
        std::vector<int> matrix(16, 0);
        // The diagonal of a 4 by 4 matrix stored row after row: indexes 0, 5, 10 and 15.
        for (int d = 0; d < 4; ++d)
            matrix[static_cast<std::size_t>(5 * d)] = 1000;
        abif.write("MTRX", 1, shorts(matrix));
        abif.write("MTRX", 101, shorts(matrix));
        abif.write("NChn", 1, shortValue(4));
        abif.write("NLNE", 1, shortValue(96));
        for (SHORT k : {1, 2}) {
            abif.write("PBAS", k, chars(e.bases));
            abif.write("PDMF", k, text("BigDye v3"));
            abif.write("PLOC", k, shorts(e.peaks));
            abif.write("PPOS", k, shortValue(6));
        }
        // The first value packs the month in the low byte and the day in the high byte, the second
        // is the year: 2 + 256 * 3 = 770 is 3 February, here of 2001. The next line gives 31
        // December 2026 the same way.
        abif.write("RUND", 1, shorts({2 + 256 * 3, 2001}));
        abif.write("RUND", 2, shorts({12 + 256 * 31, 2026}));
        // The hour comes last, after minutes and seconds: {0, 9, 5, 14} is 14:05:09. The first
        // byte does not show in the times Biopython reports.
        abif.write("RUNT", 1, bytes({0, 9, 5, 14}));
        abif.write("RUNT", 2, bytes({0, 59, 59, 23}));
        abif.write("SMPL", 1, text("A01"));
        // One of the two writes here that the server accepts with S_OK but does not store; QVAL is
        // the other. Of the 50 writes in this function 48 therefore reach the file.
        abif.write("SMPR", 1, shortValue(2));
        abif.write("SVER", 1, text("3.0"));
        abif.write("SVER", 2, text("Callplug"));
        abif.write("QVAL", 1, shorts({20, 30}));
        EXPECT_EQ(abif.close(), 1);
        return e;
    }
};

TEST_F(AbifReadersTest, BiopythonReadsTheExport)
{
    if (!haveBiopython())
        GTEST_SKIP() << "Biopython is not installed";
    std::string file = path("A01.abd");
    Export e = writeExport(file);
    // Not const, because operator[] is used below: a field the script did not print reads as empty
    // text and fails its own comparison.
    auto f = biopython(script, file);
    ASSERT_FALSE(f.empty()) << "Biopython could not read the file";
    EXPECT_EQ(f["id"], "A01");
    EXPECT_EQ(f["seq"], e.bases);
    // Put together from RUND 1 and RUNT 1; run_finish comes from number 2 of each.
    EXPECT_EQ(f["run_start"], "2001-02-03 14:05:09");
    EXPECT_EQ(f["run_finish"], "2026-12-31 23:59:59");
    EXPECT_EQ(f["DATA9"], joined(e.traces[0]));
    EXPECT_EQ(f["DATA12"], joined(e.traces[3]));
    EXPECT_EQ(f["PLOC2"], joined(e.peaks));
    EXPECT_EQ(f["DATA5"], "700");
    EXPECT_EQ(f["LANE1"], "96");
    EXPECT_EQ(f["FWO_1"], "CAGT");
    EXPECT_EQ(f["MCHN1"], "Corvex # 1234");
    EXPECT_EQ(f["SVER2"], "Callplug");
    // Every tag the template holds and nothing else (SMPR and QVAL are dropped); Biopython checks
    // each entry's size against its element count and type.
    EXPECT_EQ(f["tags"], "48");
}

// Values that do not fit their tag are refused with a text naming tag, element and value, and
// nothing is written for that tag: the file around them stays one that Biopython reads.
TEST_F(AbifReadersTest, ValuesThatDoNotFitAreRefusedAndTheFileStaysReadable)
{
    // Builds a VARIANT of exactly the given type, so the server sees the value without any
    // narrowing on the test's side. Anything but VT_I4 is stored as a double, so VT_R8 is the only
    // other type that fits.
    auto number = [](VARTYPE vt, double value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        if (vt == VT_I4)
            v.lVal = static_cast<LONG>(value);
        else
            v.dblVal = value;
        return v;
    };
    // An array of VARIANTs holding 32-bit integers, which lets values like 40000 reach the
    // server's own range check.
    auto longs = [&](const std::vector<int>& values) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ARRAY;
        // The lower bound is 0, so the index in the array is the element number the error text
        // must name.
        v.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            VARIANT e = number(VT_I4, values[i]);
            LONG index = static_cast<LONG>(i);
            // The array takes a copy of the element, so the local may go out of scope with each
            // round.
            SafeArrayPutElement(v.parray, &index, &e);
        }
        return v;
    };
    RuvexObject abif;
    std::string file = path("refused.ab1");
    ASSERT_EQ(abif.open(file), 1);
    struct Case {
        const char* tag;
        SHORT number;
        VARIANT value;
        // A part the error text must contain, not the whole of it.
        const char* text;
    };
    // The numbers lie outside the 16-bit range of -32768 to 32767, in one case by just one. 10253
    // is 13 + 256 * 40, wrong in month and day, and the month is the one named. In {0, 61, 61, 25}
    // three bytes are out of range and the hour is reported. The Greek letter follows "A01 ", so
    // its position, counted from 0, is 4.
    const Case cases[] = {
        {"LANE", 1, number(VT_I4, 70000), "Tag LANE 1, element 0: 70000 does not fit a 16-bit integer"},
        {"DATA", 9, longs({10, 40000, 20}), "Tag DATA 9, element 1: 40000 does not fit a 16-bit integer"},
        {"LANE", 1, number(VT_R8, 3.7), "Tag LANE 1, element 0: 3.7 is not a whole number"},
        {"DATA", 10, longs({-32769}), "Tag DATA 10, element 0: -32769 does not fit"},
        {"RUND", 1, shorts({13 + 256 * 40, 2002}), "Tag RUND 1, element 0: 10253 holds month 13"},
        {"RUND", 2, shorts({2 + 256 * 30, 2002}), "holds day 30, which month 2 of 2002 does not have"},
        {"RUNT", 1, bytes({0, 61, 61, 25}), "Tag RUNT 1, element 3: 25 does not fit an hour (0 to 23)"},
        {"RUNT", 2, bytes({0, 10, 61, 12}), "Tag RUNT 2, element 2: 61 does not fit minutes"},
        {"SMPL", 1, text("A01 \xCE\x94"), "Tag SMPL 1: The character \xCE\x94 (U+0394) at position 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The refusal comes from the encoding step, before any data are placed or an entry is
        // recorded, so one object can go through all cases and still be written to afterwards.
        EXPECT_EQ(abif.write(c.tag, c.number, c.value), E_INVALIDARG);
        const std::string why = com::takeErrorText();
        EXPECT_NE(why.find(c.text), std::string::npos) << why;
    }
    // From here on valid values, partly for tags refused above: a refusal must not block a later
    // write of the same tag.
    ASSERT_EQ(abif.write("SMPL", 1, text("A01")), S_OK);
    ASSERT_EQ(abif.write("CMBF", 1, text("L\xC3\xA4ufe")), S_OK); // up to U+00FF: one byte each
    ASSERT_EQ(abif.write("RUND", 1, shorts({2 + 256 * 29, 2004})), S_OK); // a leap day
    ASSERT_EQ(abif.write("RUND", 2, shorts({12 + 256 * 31, 2004})), S_OK);
    // The highest hour, minute and second allowed; the next line has the highest first byte tried
    // here with the lowest of the rest.
    ASSERT_EQ(abif.write("RUNT", 1, bytes({0, 59, 59, 23})), S_OK);
    ASSERT_EQ(abif.write("RUNT", 2, bytes({99, 0, 0, 0})), S_OK);
    // Both ends of the 16-bit range, which must come back with their signs intact.
    ASSERT_EQ(abif.write("DATA", 9, shorts({-32768, 0, 32767})), S_OK);
    ASSERT_EQ(abif.write("PBAS", 2, chars("ACG")), S_OK);
    ASSERT_EQ(abif.write("PLOC", 2, shorts({0, 1, 2})), S_OK);
    ASSERT_EQ(abif.close(), 1);

    // The refusals and the close have been checked by now; only the reading back is skipped
    // without Biopython.
    if (!haveBiopython())
        GTEST_SKIP() << "Biopython is not installed";
    auto f = biopython(script, file);
    ASSERT_FALSE(f.empty()) << "Biopython could not read the file";
    EXPECT_EQ(f["id"], "A01");
    EXPECT_EQ(f["CMBF1"], "L\xC3\xA4ufe"); // read back as one-byte text
    EXPECT_EQ(f["run_start"], "2004-02-29 23:59:59");
    EXPECT_EQ(f["run_finish"], "2004-12-31 00:00:00");
    EXPECT_EQ(f["DATA9"], "-32768 0 32767");
    // LANE 1 was only ever offered values that were refused. count() is used because operator[]
    // would create the field it is asked about.
    EXPECT_EQ(f.count("LANE1"), 0u);
    // SMPL, CMBF, two RUND, two RUNT, DATA 9, PBAS 2 and PLOC 2 make nine; any refused write that
    // left an entry behind would raise the number.
    EXPECT_EQ(f["tags"], "9");
}

TEST_F(AbifReadersTest, IoLibAndEmbossReadTheExport)
{
    std::string file = path("B01.abd");
    Export e = writeExport(file);
    std::string out;
    if (!haveTool("convert_trace") || !haveTool("scf_dump"))
        GTEST_SKIP() << "io_lib's tools are not installed";
    // The trace is converted to SCF and then dumped as text, so what is compared below has passed
    // through io_lib's ABIF reader.
    ASSERT_EQ(
        runTool("convert_trace -in_format abi -out_format scf < " + file + " > " + path("B01.scf"), &out), 0);
    ASSERT_EQ(runTool("scf_dump " + path("B01.scf"), &out), 0);
    // The bases with their peak positions, and the A trace (DATA 10) as io_lib maps it by FWO_.
    std::istringstream in(out);
    std::string line, section;
    std::size_t base = 0, sample = 0;
    while (std::getline(in, line)) {
        // A line in brackets starts a section, which holds until the next such line; sections
        // other than the two compared are read over.
        if (!line.empty() && line[0] == '[') {
            section = line;
            continue;
        }
        if (line.empty())
            continue;
        if (section == "[Bases]") {
            // Only the letter and the peak position at the start of the line are taken; whatever
            // follows is ignored.
            std::istringstream fields(line);
            char letter;
            int peak;
            fields >> letter >> peak;
            // An assertion that ends the test, since the next lines would otherwise index past the
            // end if the dump had more bases than were written.
            ASSERT_LT(base, e.bases.size());
            EXPECT_EQ(letter, e.bases[base]) << base;
            EXPECT_EQ(peak, e.peaks[base]) << base;
            ++base;
        } else if (section == "[A_Trace]") {
            ASSERT_LT(sample, e.traces[1].size());
            EXPECT_EQ(std::stoi(line), e.traces[1][sample]) << sample;
            ++sample;
        }
    }
    // The loop checks only the lines it meets, so the totals are needed to notice a dump that
    // stops early or lacks a section.
    EXPECT_EQ(base, e.bases.size());
    EXPECT_EQ(sample, e.traces[1].size());

    // A missing EMBOSS skips only the rest; the comparison with io_lib is complete at this point.
    if (!haveTool("seqret"))
        GTEST_SKIP() << "seqret (EMBOSS) is not installed";
    ASSERT_EQ(
        runTool("seqret -auto -sequence abi::" + file + " -outseq stdout -osformat2 raw 2>/dev/null", &out),
        0);
    // The raw sequence may be broken over several lines, so the line ends are removed before it is
    // compared with the 50 bases.
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    EXPECT_EQ(out, e.bases);
}

TEST_F(AbifReadersTest, RealFilesAreReadDumpedAndReplaced)
{
    // Filled with those files that are installed, so the test runs with whatever subset it finds.
    std::vector<std::filesystem::path> sources;
    const std::filesystem::path abi = "/usr/share/doc/python-biopython-doc/Tests/Abi";
    for (const char* name : {"310.ab1.gz", "3100.ab1.gz", "3730.ab1.gz", "A6_1-DB3.ab1.gz", "no_smpl1.ab1.gz",
                             "nonascii_encoding.ab1.gz", "empty.ab1.gz"})
        if (std::filesystem::exists(abi / name))
            sources.push_back(abi / name);
    if (std::filesystem::exists("/usr/share/EMBOSS/test/data/abiview.abi"))
        sources.push_back("/usr/share/EMBOSS/test/data/abiview.abi");
    if (sources.empty() || !haveBiopython())
        GTEST_SKIP() << "no instrument files or no Biopython";

    for (const auto& source : sources) {
        SCOPED_TRACE(source.filename().string());
        // The test changes its files, so it works on copies in the temporary folder. Only the last
        // extension is dropped: 310.ab1.gz becomes 310.ab1.ab1, abiview.abi becomes abiview.ab1.
        std::string file = path(source.stem().string() + ".ab1");
        std::string out;
        if (source.extension() == ".gz")
            ASSERT_EQ(runTool("gzip -dc " + source.string() + " > " + file, &out), 0);
        else
            std::filesystem::copy_file(source, file);
        // The state before any replacement, which is compared with the state after it at the end
        // of the loop.
        auto before = biopython(script, file);
        // Only Biopython's own files must be readable by it; for a file from elsewhere an empty
        // result is accepted.
        const bool fromBiopython = source.string().find("biopython") != std::string::npos;
        EXPECT_TRUE(!before.empty() || !fromBiopython) << "Biopython reads its own test files";

        // The dump lists every entry; each entry's data reads back.
        RuvexObject abif;
        com::Bstr name(file);
        // The method takes a pointer to a BSTR, so the handle needs a variable of its own; name
        // must live until the call is over.
        BSTR raw = name.get();
        ASSERT_EQ(abif->RuvexDumpFile(&raw), S_OK) << com::takeErrorText();
        std::string dump = testkit::readFile(file + ".txt");
        ASSERT_EQ(abif.openRead(file), 1) << com::takeErrorText();
        std::istringstream lines(dump);
        std::string line;
        int entries = 0;
        std::string dataLine;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string index, tag, number;
            // Lines of entries begin with a number, followed by tag name and tag number in fields
            // split by tabs; other lines are skipped. The cast is needed because isdigit is
            // undefined for negative char values.
            if (!std::getline(fields, index, '\t') || index.empty() ||
                !std::isdigit(static_cast<unsigned char>(index[0])))
                continue;
            std::getline(fields, tag, '\t');
            std::getline(fields, number, '\t');
            com::Variant v;
            EXPECT_EQ(abif.get(tag.c_str(), static_cast<SHORT>(std::stoi(number)), &v), S_OK)
                << tag << number;
            if (tag == "DATA" && number == "9")
                dataLine = joined(values(v));
            ++entries;
        }
        // Without this a dump in which no line was recognised would pass, as the checks in the
        // loop would not have run once.
        EXPECT_GT(entries, 10);
        // Asked with count(), as reading a missing DATA9 through operator[] would add it and
        // mislead the two later checks for it.
        if (before.count("DATA9")) {
            EXPECT_EQ(dataLine, before["DATA9"]);
        }

        // Replaced sample name and trace: Biopython sees the new values and the rest unchanged.
        LONG ok = 1;
        com::Bstr again(file);
        raw = again.get();
        // Opening for replacement also closes the file that was open for reading, so no separate
        // close is needed.
        ASSERT_EQ(abif->RuvexOpenReplaceFile(&raw, &ok), S_OK);
        ASSERT_EQ(ok, 1);
        if (before.count("DATA9")) {
            // Five 16-bit values take 10 bytes, too many for the entry itself, so this covers
            // appended data with a new offset in the directory.
            ASSERT_EQ(abif.replace("DATA", 9, shorts({5, 4, 3, 2, 1})), S_OK) << com::takeErrorText();
        }
        // The result is kept, not asserted: replaceData refuses a tag the file does not hold, and
        // the new name is then not expected below.
        HRESULT renamed = abif.replace("SMPL", 1, text("renamed by test"));
        // Read while the object is still open, which works because each replacement writes the
        // whole file at once.
        auto after = biopython(script, file);
        if (before.empty())
            continue; // a file Biopython cannot read: what the server itself reads is checked above
        if (renamed == S_OK) {
            EXPECT_EQ(after["id"], "renamed by test");
        }
        if (before.count("DATA9")) {
            EXPECT_EQ(after["DATA9"], "5 4 3 2 1");
        }
        EXPECT_EQ(after["seq"], before["seq"]);
        EXPECT_EQ(after["run_start"], before["run_start"]);
        // A replacement rewrites its entry in place, so the number of tags must not change.
        EXPECT_EQ(after["tags"], before["tags"]);
    }
}

} // namespace
