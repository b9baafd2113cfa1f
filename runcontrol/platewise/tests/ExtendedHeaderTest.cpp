// ExtendedHeaderTest.cpp -- the plate-file and injection forms of a record's header, read back by
// an independent reader of the format.
#include "PlateTestKit.h"

#include <platewise/ExtendedHeader.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

/// The values the independent reader finds (path -> "type|value"); fails the test on its errors.
std::map<std::string, std::string> readIndependently(const testkit::TempRoot& root,
                                                     const std::vector<std::uint8_t>& bytes)
{
    std::map<std::string, std::string> out;
    const auto file = root / "header.bin";
    // Building the string from the range keeps zero bytes, which a C string would cut off.
    testkit::writeFile(file, std::string(bytes.begin(), bytes.end()));
    std::string text;
    const int status = testkit::runTool(
        std::string(testkit::kPython) + " " + CORVEX_TEST_DATA + "/xhdr_reader.py " + file.string(), &text);
    EXPECT_EQ(status, 0) << text;
    std::istringstream lines(text);
    std::string line;
    int ends = 0;
    while (std::getline(lines, line)) {
        // A line is path, tab, type, tab, value. "RUN TIME", 42 and -25536 become the entry "RUN
        // TIME" with "42|-25536". Just the first two tabs separate, so a tab inside a value
        // survives.
        const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        // The end marker is counted and kept out of the map. Exactly one is required, which
        // catches both a lost marker and one left behind when a header is extended.
        if (line.rfind("END\t", 0) == 0) {
            ++ends;
            continue;
        }
        out[line.substr(0, t1)] = line.substr(t1 + 1, t2 - t1 - 1) + "|" + line.substr(t2 + 1);
    }
    EXPECT_EQ(ends, 1);
    return out;
}

} // namespace

// Writes the same record for each instrument type. Most keys must not change; the third PMT
// voltage and beamsplitter C belong to one type, and the two index keys to another.
TEST(ExtendedHeader, PlateFileFormPerInstrumentType)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    for (CInstrumentType type : {kInstrument96, kInstrument96On384, kInstrument384}) {
        // Created anew in each pass, because the instrument type is set through it and decides
        // which keys are written.
        platetest::CatalogRoot cat(type);
        CAttributes a = platetest::plateRecord("P1");
        a.nRunTime = 40000; // does not fit a short: its low 16 bits are kept
        // Index 2 is the third tube, which the file calls "PMT3 VOLTAGE".
        a.nPMTVoltage[2] = 700;
        a.nDefaultIndex = 2;
        a.csIndexPositions = "01";
        a.csaSampleNames[3].clear(); // no name item for that well
        const auto bytes = platetest::plateBytes(a, nullptr, 0, "D:\\Data\\P1Run01");
        ASSERT_FALSE(bytes.empty());
        // The length of a header is a multiple of four bytes.
        EXPECT_EQ(bytes.size() % 4, 0u);
        const auto v = readIndependently(cat.root, bytes);
        // 40000 - 65536 = -25536, the low 16 bits read as a signed short. at() throws if a key is
        // missing, so required keys are read with it and absent ones are checked with count().
        EXPECT_EQ(v.at("RUN TIME"), "42|-25536");
        EXPECT_EQ(v.at("RUN VOLTAGE"), "36|9.5");
        EXPECT_EQ(v.at("PLATE ID"), "1|P1");
        EXPECT_EQ(v.at("COMMENT"), "1|"); // written even when empty
        EXPECT_EQ(v.at("RSD PATH"), "1|D:\\Data\\P1Run01");
        EXPECT_EQ(v.at("CHEMISTRY.CHANNEL4.FILTER"), "1|F4");
        EXPECT_EQ(v.at(Sampleio::GetCapFileSuffix(0, false) + ".NAME"), "1|S0");
        EXPECT_EQ(v.count(Sampleio::GetCapFileSuffix(3, false) + ".NAME"), 0u);
        EXPECT_EQ(v.count("MACHINE ID"), 0u);
        EXPECT_EQ(v.count("PMT3 VOLTAGE"), type == kInstrument384 ? 1u : 0u) << type;
        EXPECT_EQ(v.count("CHEMISTRY.BEAMSPLITTER C"), type == kInstrument384 ? 1u : 0u) << type;
        EXPECT_EQ(v.count("DEFAULT INDEX"), type == kInstrument96On384 ? 1u : 0u) << type;
        EXPECT_EQ(v.count("INDEX POSITIONS"), type == kInstrument96On384 ? 1u : 0u) << type;
    }
}

TEST(ExtendedHeader, InjectionFormOfOneCapillary)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    platetest::CatalogRoot cat;
    CAttributes a = platetest::plateRecord("P1");
    // Keys and values are parallel lists for each well, so the entries of wellKeys[0] and
    // wellValues[0] must stay in step.
    CRecordExtras extras(96);
    extras.wellKeys[0] = {"BASE CALLER"};
    extras.wellValues[0] = {"qk"};
    platewise::HeaderInput in;
    // The input holds pointers to the record and the extras, so both must live until the second
    // call has returned.
    in.attributes = &a;
    in.extras = &extras;
    in.source = FALSE;
    // This selects the injection form: the machine ID comes in, while run time and RSD path stay
    // out, as the checks at the end show.
    in.fileForm = FALSE;
    std::vector<std::uint8_t> bytes;
    // The plate part once, then the well part of capillary 0 in front of the same end marker.
    ASSERT_TRUE(platewise::buildExtendedHeader(bytes, -1, nullptr, in));
    // Must get the same vector as the first call. A fresh one would hold no plate part, and the
    // single end marker could not be checked.
    ASSERT_TRUE(platewise::buildExtendedHeader(bytes, 0, nullptr, in));
    const auto v = readIndependently(cat.root, bytes);
    // Capillary 0 is well H12 here. The well's values carry no well prefix, since this header is
    // about one capillary.
    EXPECT_EQ(v.at("WELL ID"), "1|H12");
    EXPECT_EQ(v.at("SAMPLE NAME"), "1|S0");
    EXPECT_EQ(v.at("BASE CALLER"), "1|qk"); // the well's extra key, unprefixed
    std::string host;
    ASSERT_TRUE(platewise::machineName(host));
    // The name depends on the host that runs the test, so it is asked for rather than written out.
    EXPECT_EQ(v.at("MACHINE ID"), "1|" + host);
    EXPECT_EQ(v.count("RUN TIME"), 0u);
    EXPECT_EQ(v.count("RSD PATH"), 0u);
}

TEST(ExtendedHeader, PlateSetApplicationKeys)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    platetest::CatalogRoot cat;
    CAttributes a = platetest::plateRecord("S1");
    a.csComment = "note";
    a.csPlateSet = "S1 S2";
    a.nNumInjections = 3;
    a.csaMarkerNames[0] = "M0";
    CRecordExtras extras(96);
    // The record has a comment of its own and the extras bring another. In a plate-set file the
    // record's becomes SET.COMMENT, which leaves the plain COMMENT to the extra one. In the same
    // way PLATE SET.MODE is written as SET.MODE.
    extras.plateKeys = {"PLATE SET.MODE", "COMMENT"};
    extras.plateValues = {"fast", "extra"};
    const auto v = readIndependently(cat.root, platetest::plateBytes(a, &extras, 2));
    EXPECT_EQ(v.at("SET.COMMENT"), "1|note");
    EXPECT_EQ(v.at("SET.MODE"), "1|fast");
    EXPECT_EQ(v.at("COMMENT"), "1|extra");
    EXPECT_EQ(v.at("NUMBER OF INJECTIONS"), "42|3");
    EXPECT_EQ(v.at("PLATE SET"), "1|S1 S2");
    // Marker 0 belongs to capillary 0, so its key begins with H12.
    EXPECT_EQ(v.at("H12.MARKER NAME"), "1|M0");
    EXPECT_EQ(v.count("INTERVAL TIME"), 1u);
}
