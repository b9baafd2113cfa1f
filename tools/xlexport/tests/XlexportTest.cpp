// XlexportTest.cpp -- the exports of built sample files, checked as exact text and, for workbooks,
// through an independent reader (openpyxl); the command line; damaged files.
#include <xlexport/Xlexport.h>

#include <sampleio/CapFileInfo.h>
#include <sampleio/SampleFileFormat.h>

#include <xhdr/xhdr.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace xlexport {
namespace {

// An extended header with a list, arrays, a one-byte text and the XML fields at two levels.
std::vector<std::uint8_t> extendedHeader()
{
    // The buffer starts larger than needed, since the put calls write within a fixed capacity and
    // move end forward as fields are added.
    std::vector<std::uint8_t> buffer(1024);
    std::uint8_t* start = buffer.data();
    const std::uint8_t* capacity = start + buffer.size();
    std::uint8_t* end = start;
    EXPECT_TRUE(xhdr_init(start, capacity));
    const auto text = [&](const char* path, const char* value) {
        EXPECT_EQ(xhdr_put_string(path, value, start, capacity, end), xhdr_put_result::ok) << path;
    };
    text("CHEMISTRY.NAME", "BigDye");
    const float gains[] = {1.5f, 2.5f, 0.25f};
    EXPECT_EQ(xhdr_put_floats("CHEMISTRY.GAIN", gains, 3, start, capacity, end), xhdr_put_result::ok);
    // Shares its last name with a top-level XML field. As the filter compares whole paths,
    // "-noxml" must keep this one.
    text("CHEMISTRY.XML_WARNINGS", "nested");
    const std::int32_t ids[] = {7, 8, -9};
    EXPECT_EQ(xhdr_put_longs("RUN ID", ids, 3, start, capacity, end), xhdr_put_result::ok);
    // The byte e9 is a Latin-1 letter; the exports must show it as the UTF-8 pair c3 a9.
    text("SAMPLE", "caf\xe9");
    text("XML_WARNINGS", "<w/>");
    text("XML_THRESHOLDS", "<t/>");
    const std::uint8_t flag = 1;
    EXPECT_EQ(xhdr_put_checked("FLAG", start, capacity, XHDR_BOOLEAN, 1, &flag, end), xhdr_put_result::ok);
    // Cuts the buffer one past the offset in end, so the byte that end points to is kept.
    buffer.resize(static_cast<std::size_t>(end - start) + 1);
    return buffer;
}

std::vector<std::uint8_t> scanLines(std::uint32_t count)
{
    std::vector<std::uint8_t> lines;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t word : {1000 + i, 10 + i, 20 + i, 30 + i, 4000000000u + i})
            for (int b = 0; b < 4; ++b)
                lines.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    return lines;
}

// The values are picked to reach the branches of the text export: a version above 3.0 with '2' as
// third character of the instrument ID, a laser mode without a name, a named scan rate and an
// interval time of 0.
ZQCapFileInfo standardHeader()
{
    ZQCapFileInfo h;
    SetHeaderText(h.sampleName, "A01 caf\xe9");
    SetHeaderText(h.instrumentId, "3A2-0001");
    h.version = 3.1f;
    h.runVoltage = 12.5f;
    h.laserMode = 7;
    h.pmtVoltage3 = 610;
    h.numCapillaries = 96;
    h.runStartTime = 1700000000; // 11/14/2023 22:13:20 UTC
    h.scanRate = 1;
    h.intervalTime = 0;
    return h;
}

// A failed ASSERT leaves this helper only; the calling test goes on.
void writeSample(const fs::path& path, std::uint32_t lines, std::span<const std::uint8_t> ext)
{
    CErrorCode error;
    ASSERT_TRUE(WriteSampleFile(path, standardHeader(), scanLines(lines), ext, error));
}

struct Result {
    int status;
    std::string out, err;
};

// Runs the tool inside the test process with both streams captured, so the wording and the status
// can be checked without starting a program.
Result run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = RunXlexport(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(Xlexport, ExtendedHeaderAsTextColumns)
{
    testkit::TempRoot root;
    const auto ext = extendedHeader();
    writeSample(root / "A01.rsd", 2, ext);

    const Result r = run({"-t", (root / "A01.rsd").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Xlexport 1.5\nSample file headers and scan data to spreadsheets and text.\nConverting '" +
                  (root / "A01.rsd").string() + "' ...\nDone.\n");
    // The columns do not follow the order of the put calls: the values of the top level come
    // first, by name, and then those of the CHEMISTRY list. The three-element fields give three
    // rows, and each line ends with a tab because one follows each column, the last included.
    EXPECT_EQ(testkit::readFile(root / "A01.txt"),
              "FLAG\tRUN ID\tSAMPLE\tXML_THRESHOLDS\tXML_WARNINGS\tCHEMISTRY.GAIN\tCHEMISTRY.NAME\t"
              "CHEMISTRY.XML_WARNINGS\t\r\n"
              "True\t7\tcaf\xC3\xA9\t<t/>\t<w/>\t1.5\tBigDye\tnested\t\r\n"
              "\t8\t\t\t\t2.5\t\t\t\r\n"
              "\t-9\t\t\t\t0.25\t\t\t\r\n");

    // Only the top-level XML fields go; the path may leave out the extension.
    ASSERT_EQ(run({"-t", "-noxml", (root / "A01").string(), (root / "out").string()}).status, 0);
    // The folder "out" did not exist before; the run creates it.
    EXPECT_EQ(testkit::readFile(root / "out" / "A01.txt"),
              "FLAG\tRUN ID\tSAMPLE\tCHEMISTRY.GAIN\tCHEMISTRY.NAME\tCHEMISTRY.XML_WARNINGS\t\r\n"
              "True\t7\tcaf\xC3\xA9\t1.5\tBigDye\tnested\t\r\n"
              "\t8\t\t2.5\t\t\t\r\n"
              "\t-9\t\t0.25\t\t\t\r\n");
}

TEST(Xlexport, WorkbookReadByAnIndependentReader)
{
    // The workbook is checked with openpyxl, so a machine without it skips the test rather than
    // failing it.
    if (testkit::runTool(std::string(testkit::kPython) + " -c 'import openpyxl' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "openpyxl is not installed";
    testkit::TempRoot root;
    writeSample(root / "A01.esd", 1, extendedHeader());
    ASSERT_EQ(run({(root / "A01.esd").string()}).status, 0);
    ASSERT_EQ(run({"-noxml", (root / "A01.esd").string(), (root / "noxml").string()}).status, 0);

    // Printing with repr keeps the types apart: a text shows quotes, a number or True does not,
    // and an empty cell prints as nothing.
    testkit::writeFile(root / "dump.py", "import sys, openpyxl\n"
                                         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "for row in ws.iter_rows(values_only=True):\n"
                                         "    print('|'.join('' if v is None else repr(v) for v in row))\n");
    const auto dump = [&](const fs::path& book) {
        std::string out;
        EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root / "dump.py").string() + " " +
                                       book.string(),
                                   &out),
                  0);
        return out;
    };
    // Row 1 holds the paths; a three-element field fills rows 2 to 4, a text row 2 only.
    EXPECT_EQ(dump(root / "A01.xlsx"),
              "'FLAG'|'RUN ID'|'SAMPLE'|'XML_THRESHOLDS'|'XML_WARNINGS'|'CHEMISTRY.GAIN'|'CHEMISTRY.NAME'|"
              "'CHEMISTRY.XML_WARNINGS'\n"
              "True|7|'caf\xC3\xA9'|'<t/>'|'<w/>'|1.5|'BigDye'|'nested'\n"
              "|8||||2.5||\n"
              "|-9||||0.25||\n");
    // Dropping the two XML fields must close the gap, so CHEMISTRY.GAIN moves from column 6 to
    // column 4.
    EXPECT_EQ(dump(root / "noxml" / "A01.xlsx"),
              "'FLAG'|'RUN ID'|'SAMPLE'|'CHEMISTRY.GAIN'|'CHEMISTRY.NAME'|'CHEMISTRY.XML_WARNINGS'\n"
              "True|7|'caf\xC3\xA9'|1.5|'BigDye'|'nested'\n"
              "|8||2.5||\n"
              "|-9||0.25||\n");
}

TEST(Xlexport, StandardHeaderLines)
{
    testkit::TempRoot root;
    writeSample(root / "A01.rsd", 1, {}); // no extended header: still exported
    const Result r = run({"-ts", (root / "A01.rsd").string()});
    EXPECT_NE(r.out.find("Conversion will only extract Standard Header data.\n"), std::string::npos);
    const std::string text = testkit::readFile(root / "A01.txt");
    // Fragments that span several lines also check the order: PMT Voltage 3 and 4 must sit between
    // PMT Voltage 2 and Beam Splitter A. The checksum is matched only up to "0x", so its value is
    // not fixed here.
    for (const char* line :
         {"Sample Name\tA01 caf\xC3\xA9\r\n", "Run Voltage\t12.5\r\n", "Laser Mode\t0x7\r\n",
          "PMT Voltage 2\t0\r\nPMT Voltage 3\t610\r\nPMT Voltage 4\t0\r\nBeam Splitter A\t\r\n",
          "Spectral Separation Matrix[ 1 ]\t0, 1, 0, 0\r\n", "Magic Number\t826561349\r\n",
          "Extended Header Length\t0\r\n", "Number of Columns\t0\r\n",
          "Number of Capillaries\t96\r\nRun ID\t\r\n", "Version\t3.10\r\n",
          "Run Start Time\t11/14/2023 22:13:20 UTC\r\n", "Number of Lines\t1\r\n", "Scan Rate\t3 Hz\r\n",
          "Cap Usage\t2\r\nChecksum\t0x"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("Interval Time"), std::string::npos) << "an interval time of 0 is left out";
    // The first and the last match are at the same place, so the version 3.1 header gets the
    // 16-bit count and not the one-byte count as well.
    EXPECT_EQ(text.rfind("Number of Capillaries"), text.find("Number of Capillaries")) << "one line of it";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(Xlexport, ScanDataAsText)
{
    testkit::TempRoot root;
    writeSample(root / "A01.rsd", 2, extendedHeader());
    // This file has an extended header but no scan lines, so a reader that did not subtract the
    // header's length would take header bytes for data.
    writeSample(root / "empty.rsd", 0, extendedHeader());
    ASSERT_EQ(run({"-c", (root / "A01.rsd").string()}).status, 0);
    // The current is word 0 of each line, written under a heading; the trace output below has
    // words 1 to 4 and no heading.
    EXPECT_EQ(testkit::readFile(root / "A01.cur"), "Current\r\n1000\r\n1001\r\n");
    const Result r = run({"-d", (root / "A01.rsd").string()});
    EXPECT_NE(r.out.find("Conversion will only extract trace data.\n"), std::string::npos);
    EXPECT_EQ(testkit::readFile(root / "A01.txt"),
              "10\t20\t30\t4000000000\t\r\n11\t21\t31\t4000000001\t\r\n");
    // A file without scan lines gives no data lines (not its first 20 header bytes).
    ASSERT_EQ(run({"-c", (root / "empty.rsd").string()}).status, 0);
    EXPECT_EQ(testkit::readFile(root / "empty.cur"), "Current\r\n");
}

TEST(Xlexport, CommandLines)
{
    testkit::TempRoot root;
    // The two files differ in extension and in case, which shows both the order of the lookup and
    // that it ignores case.
    writeSample(root / "X.RSD", 1, {});
    writeSample(root / "X.esd", 1, {});
    fs::create_directory(root / "plates");
    const std::string x = (root / "X").string();
    // The flags stand in the order text, currentOnly, traceOnly, standardOnly, noXml, folder. For
    // refused arguments only ok is checked.
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string path; // expected path, relative to the root
        bool text, currentOnly, traceOnly, standardOnly, noXml, folder;
    } cases[] = {
        {{x}, true, "X.esd", false, false, false, false, false, false}, // .ESD before .RSD
        {{"-t"}, false, "", false, false, false, false, false, false}, // alone it is the path
        {{"-t", x}, true, "X.esd", true, false, false, false, false, false},
        {{"-ts", x}, true, "X.esd", true, false, false, true, false, false},
        {{"-c", x}, true, "X.esd", false, true, false, false, false, false},
        {{"-d", (root / "X.RSD").string()}, true, "X.RSD", false, false, true, false, false, false},
        {{"-noxml", x}, true, "X.esd", false, false, false, false, true, false},
        {{"-t", "-noxml", x}, true, "X.esd", true, false, false, false, true, false},
        {{"-noxml", "-t", x}, false, "", false, false, false, false, false, false}, // "-t" taken as the path
        {{"-ts", "-noxml", x}, false, "", false, false, false, false, false, false},
        {{"-c", "-noxml", x}, false, "", false, false, false, false, false, false},
        {{"-T", x}, false, "", false, false, false, false, false, false}, // case counts
        {{(root / "plates/").string()}, true, "plates", false, false, false, false, false, true},
        {{(root / "nothing").string()}, false, "", false, false, false, false, false, false},
        {{}, false, "", false, false, false, false, false, false},
        {{"-t", x, "a", "b", "c"}, false, "", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        // A fresh object for each case, since parsing sets flags and does not clear them.
        Options o;
        ASSERT_EQ(ParseArguments(c.args, o), c.ok);
        if (!c.ok)
            continue;
        // The parsed path is absolute and has no final separator, so "plates/" must compare equal
        // to "plates".
        EXPECT_EQ(o.path, (root / c.path).string());
        EXPECT_EQ(std::tuple(o.text, o.currentOnly, o.traceOnly, o.standardHeaderOnly, o.noXml, o.isFolder),
                  std::tuple(c.text, c.currentOnly, c.traceOnly, c.standardOnly, c.noXml, c.folder));
    }

    // The output folder is made one level deep, not more.
    Options o;
    // The final slash is dropped before the folder is made, so the stored name has none.
    EXPECT_TRUE(ParseArguments({x, (root / "out/").string()}, o));
    EXPECT_EQ(o.outputFolder, (root / "out").string());
    EXPECT_TRUE(fs::is_directory(root / "out"));
    // The parent "a" does not exist, so creating "b" fails and the arguments are refused.
    EXPECT_FALSE(ParseArguments({x, (root / "a" / "b").string()}, o));

    EXPECT_EQ(OutputName("/d/run.1/A01.rsd", ".txt", ""), "/d/run.1/A01.txt");
    EXPECT_EQ(OutputName("/d/run.1/A01", ".txt", ""), "/d/run.1/A01.txt") << "a dot of a folder is kept";
    EXPECT_EQ(OutputName("/d/A01.rsd", ".cur", "/out"), "/out/A01.cur");

    // Without arguments the reason is empty, so the usage text alone is the answer, with status 1.
    const Result usage = run({});
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.out.find(UsageText()), std::string::npos);
    EXPECT_EQ(UsageText().substr(0, 23), "Usage: Xlexport [-t | -");
}

// The folder holds five names that count as sample files, of which only A01 can be exported. The
// other four each fail in a different way, and none of them may stop the run or harm an existing
// output.
TEST(Xlexport, FoldersAndDamagedFilesLoseNothing)
{
    testkit::TempRoot root;
    const fs::path plates = root / "plates";
    fs::create_directory(plates);
    writeSample(plates / "A01.rsd", 1, extendedHeader());
    // A valid file without an extended header, which a text export reports as a failure; "-ts"
    // would accept such a file.
    writeSample(plates / "B01.ESD", 1, {});
    testkit::writeFile(plates / "C01.rsd", std::string(100, '\0')); // shorter than a standard header
    testkit::writeFile(plates / "notes.txt", "not a sample file");
    // Extended header said to start before the file does.
    auto bytes = testkit::readFile(plates / "A01.rsd");
    // The standard header is the last 632 bytes, and 454 + 3 is the top byte of its little-endian
    // offset word. With 0x7f there, the offset is at least 2130706432, far more than the file's
    // size.
    bytes[bytes.size() - 632 + 454 + 3] = 0x7f;
    testkit::writeFile(plates / "D01.rsd", bytes);
    // A malformed extended header keeps an older export in place.
    bytes = testkit::readFile(plates / "A01.rsd");
    // A01 has one scan line of 20 bytes, so its extended header starts at byte 20.
    const std::size_t extStart = 20;
    bytes[extStart] = static_cast<char>(0xff);
    testkit::writeFile(plates / "E01.rsd", bytes);
    testkit::writeFile(plates / "E01.txt", "older export");

    const Result r = run({"-t", plates.string()});
    EXPECT_EQ(r.status, 1) << "a file that was not exported fails the run";
    EXPECT_NE(r.out.find("Converting all files in '" + plates.string() + "' ...\n"), std::string::npos);
    // A01, B01, C01, D01 and E01 are counted; notes.txt is not, as its name does not end like a
    // sample file's.
    EXPECT_NE(r.out.find("Files converted : 5\n"), std::string::npos) << "failures count too";
    // This message goes to out and not to err, although the file still makes the status 1.
    EXPECT_NE(r.out.find((plates / "B01.ESD").string() + " : No extended header.\n"), std::string::npos);
    // Two levels report here: the reader gives the indented reason first, then the conversion
    // names the file.
    EXPECT_NE(r.err.find("    Couldn't get Standard Header\nFailed to open '" +
                         (plates / "C01.rsd").string() + "'.\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("    Couldn't get Extended Header\nFailed to open '" +
                         (plates / "D01.rsd").string() + "'.\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("    Failed to parse header buffer\n"), std::string::npos);
    // Parsing fails before any output is opened, so the older text must be unchanged.
    EXPECT_EQ(testkit::readFile(plates / "E01.txt"), "older export");
    EXPECT_TRUE(fs::exists(plates / "A01.txt"));
    EXPECT_FALSE(fs::exists(plates / "B01.txt"));

    // Scan data of a file whose extended header is longer than the file.
    bytes = testkit::readFile(plates / "A01.rsd");
    // Sets the top byte of the length word, which follows the offset word. The header export would
    // take so great a length as no extended header, so the scan data export is the one run here.
    bytes[bytes.size() - 632 + 458 + 3] = 0x7f;
    testkit::writeFile(plates / "F01.rsd", bytes);
    const Result scan = run({"-c", (plates / "F01.rsd").string()});
    EXPECT_NE(scan.err.find("    Couldn't get Extended Header\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(plates / "F01.cur"));
    EXPECT_EQ(scan.status, 1);
    // "Done." is printed after a failure too, so a script has to look at the status.
    EXPECT_NE(scan.out.find("Done.\n"), std::string::npos);

    // Arguments that cannot be used say why before the usage text.
    const struct {
        std::vector<std::string> args;
        std::string why;
    } refused[] = {
        {{(root / "nothing").string()}, "xlexport: '" + (root / "nothing").string() + "' not found"},
        {{"-c", "-noxml", (plates / "A01.rsd").string()}, "xlexport: -noxml cannot go with -c, -d or -ts\n"},
        {{(plates / "A01.rsd").string(), (plates / "A01.rsd").string()},
         "xlexport: cannot create the output folder '" + (plates / "A01.rsd").string() + "'"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        const Result bad = run(c.args);
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.err.substr(0, c.why.size()), c.why);
        EXPECT_NE(bad.out.find(UsageText()), std::string::npos);
    }
}

// Starts the built program itself, which covers what the tests above bypass: main's handling of
// "--help" and the exit status.
TEST(Xlexport, Program)
{
    std::string out;
    EXPECT_EQ(testkit::runTool(std::string(XLEXPORT_PATH) + " --help", &out), 0);
    EXPECT_EQ(out.substr(0, 16), "Usage: Xlexport ");
    // With err joined to out, the banner must still come first: a run without arguments has no
    // reason to report ahead of the usage text.
    EXPECT_EQ(testkit::runTool(std::string(XLEXPORT_PATH) + " 2>&1", &out), 1);
    EXPECT_EQ(out.substr(0, 13), "Xlexport 1.5\n");
    EXPECT_NE(out.find("       Output directory specifies where to put output (optional).\n"),
              std::string::npos);
}

} // namespace
} // namespace xlexport
