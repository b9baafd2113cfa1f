// RunFileSetTest.cpp -- the run's standard headers and file names, read back by the independent
// Python reader of sample-file headers.
#include "FakeViews.h"

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace {

// Looks up the well through the process-wide map, so instrument type and index position must be
// set first. The -1 marks a capillary for which no well was stored.
int wellOf(int capillary)
{
    int well = -1;
    Sampleio::MapCapIndex(well, capillary, 0);
    return well;
}

// Runs the Python script on one header file and splits each output line at its first space, so
// "sampleName not used" gives the value "not used". If the process cannot be started the map is
// empty, and the comparisons in the test then fail on empty values.
std::map<std::string, std::string> pythonReader(const std::filesystem::path& file)
{
    const std::string cmd = std::string("python3 '") + CORVEX_SOURCE_ROOT +
                            "/lib/sampleio/tests/data/read_sample_header.py' '" + file.string() + "'";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return fields;
    char text[512];
    while (std::fgets(text, sizeof text, pipe)) {
        std::string s(text);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        const auto space = s.find(' ');
        // A line without a space becomes a key with an empty value.
        fields[s.substr(0, space)] = space == std::string::npos ? "" : s.substr(space + 1);
    }
    pclose(pipe);
    return fields;
}

// Reads four little-endian bytes at a byte offset, whatever the byte order of the host. There is
// no bounds check, so at + 4 must stay inside the header.
float floatAt(const unsigned char* header, std::size_t at)
{
    return os::loadLEFloat(std::as_bytes(std::span(header + at, 4)));
}

class RunFileSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
        CProtocolOptions::Get().m_naDisabledCapillaries.assign(96, 0);
        CTavikDoc::ms_nUsableCapillaries = -1;
        // The tests use wellOf as a vector index after a cast to std::size_t, where -1 would turn
        // into a huge number. A broken map therefore stops the case here.
        ASSERT_GE(wellOf(95), 0);
        CTavikDoc::SetViews(&views);
        views.plate = CAttributes(96);
        views.plate.csPlateID = "P1";
        views.newRunID = "Run01";
        for (int w = 0; w < 96; ++w) {
            views.plate.csaSampleNames[std::size_t(w)] = std::string("S").append(std::to_string(w));
            views.plate.csaFinalFileNames[std::size_t(w)] = std::string("F").append(std::to_string(w));
        }
        views.plate.csBase[0] = "A";
        // Expected to appear in the header in short form, as "Std", which the first test reads
        // back.
        views.plate.csBase[3] = "standard";
    }
    void TearDown() override
    {
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        CSampleioNaming::SetInstrumentType(kInstrument96);
        // The options object is shared by the whole process, and one test disables a capillary in
        // it.
        CProtocolOptions::Get().m_naDisabledCapillaries.assign(96, 0);
    }

    FakeViews views;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

// Builds the headers for a plate with one unused and one disabled capillary and has them checked
// by separate code. The unused one is marked through its well's sample name, the disabled one
// directly by capillary number; both lose their file name, leaving 96 - 2 = 94 in use.
TEST_F(RunFileSet, HeadersReadByTheIndependentReader)
{
    const int unused = 5, disabled = 7;
    views.plate.csaSampleNames[std::size_t(wellOf(unused))] = "not used";
    CProtocolOptions::Get().m_naDisabledCapillaries[disabled] = 1;
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.InitRunHeaders();
    ASSERT_TRUE(doc.BuildRunFileSet()) << (messages.empty() ? "" : messages[0]);
    ASSERT_TRUE(messages.empty());
    const CRunFileSet& set = *doc.GetRunFileSet();
    EXPECT_EQ(set.GetUsedCount(), 94);
    EXPECT_EQ(set.GetFileNames()[unused], "");
    EXPECT_EQ(set.GetFileNames()[disabled], "");
    // File names come from the plate's final file names, stems from its sample names, both looked
    // up through the well of the capillary.
    EXPECT_EQ(set.GetFileNames()[0], "F" + std::to_string(wellOf(0)));
    EXPECT_EQ(set.GetFileStem(0), "S" + std::to_string(wellOf(0)));
    std::size_t size = 0;
    const unsigned char* headers = set.GetHeaders(&size);
    ASSERT_EQ(size, 96u * 632u);

    testkit::TempRoot root;
    for (int c : {0, unused}) {
        const auto file = root / ("cap" + std::to_string(c));
        // The temporary stream is closed at the end of the statement, so the bytes are on file
        // before Python opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(headers + std::size_t(c) * 632), 632);
        auto f = pythonReader(file);
        EXPECT_EQ(f["runId"], "Run01");
        EXPECT_EQ(f["plateId"], "P1");
        EXPECT_EQ(f["buildNumber"], "2002040400");
        EXPECT_EQ(f["baseOrder4"], "Std");
        EXPECT_EQ(f["numColumns"], "8");
        EXPECT_EQ(f["numCapillaries"], "96");
        EXPECT_EQ(f["raw"], "1");
        EXPECT_EQ(f["capUsage"], c == unused ? "0" : "2");
        EXPECT_EQ(f["sampleName"], c == unused ? "not used" : "S" + std::to_string(wellOf(c)));
    }
    // "Std" padded with zeros to the field's 10 bytes.
    for (std::size_t i = 391; i < 398; ++i)
        EXPECT_EQ(headers[i], 0) << i;
    // The read-back headers start as used raw data with the identity matrix.
    const auto& back = doc.m_readBackHeaders.at(0);
    EXPECT_EQ(back[626], 2);
    EXPECT_EQ(back[596], 1);
    EXPECT_EQ(floatAt(back.data(), 294), 1.0f);
    // Offset 354 lies 60 bytes, or 15 floats, after 294: the last diagonal element of a 4 by 4
    // matrix. Offset 298 is the element beside the first one and must be 0.
    EXPECT_EQ(floatAt(back.data(), 354), 1.0f);
    EXPECT_EQ(floatAt(back.data(), 298), 0.0f);
}

// The input values all differ, so a field written to the wrong offset shows up. nFlushTime1 is 11
// and must not appear at the three offsets checked, which begin with nFlushTime.
TEST_F(RunFileSet, FourPmtInstrumentMovesTheFlushTimesAndAddsTwoVoltages)
{
    CSampleioNaming::SetInstrumentType(kInstrument384);
    CSampleioNaming::SetIndexPosition(0);
    // The fixture's plate has 96 wells, so a plate of 384 takes its place before the names are
    // filled in.
    views.plate = CAttributes(384);
    views.run.nFlushTime1 = 11;
    views.run.nFlushTime = 21;
    views.run.nLowPressureTime1 = 22;
    views.run.nLowPressureTime2 = 23;
    views.run.nPMTVoltage[2] = 520;
    views.run.nPMTVoltage[3] = 530;
    for (int w = 0; w < 384; ++w)
        views.plate.csaFinalFileNames[std::size_t(w)] = std::string("F").append(std::to_string(w));
    CRunFileSet set(384);
    CTavikDoc doc;
    ASSERT_TRUE(set.Build(doc));
    // Looks at the fourth record, which also shows that the values are not limited to the first
    // capillary.
    const unsigned char* h = set.GetHeaders() + 632 * 3;
    EXPECT_EQ(floatAt(h, 270), 21.0f);
    EXPECT_EQ(floatAt(h, 274), 22.0f);
    EXPECT_EQ(floatAt(h, 278), 23.0f);
    EXPECT_EQ(floatAt(h, 510), 520.0f);
    EXPECT_EQ(floatAt(h, 514), 530.0f);
    EXPECT_EQ(os::loadLE16(std::as_bytes(std::span(h + 518, 2))), 384);
}

// Two names that differ in case alone count as the same file. The build fails with a single
// message that quotes both names as they were typed.
TEST_F(RunFileSet, FileNamesDifferingInCaseStopTheBuild)
{
    const int a = 2, b = 40;
    views.plate.csaFinalFileNames[std::size_t(wellOf(a))] = "Sample_X";
    views.plate.csaFinalFileNames[std::size_t(wellOf(b))] = "sample_x";
    CRunFileSet set(96);
    CTavikDoc doc;
    EXPECT_FALSE(set.Build(doc));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Data acquisition is impossible as the file names match for the wells\n'" +
                               Sampleio::GetCapFileSuffix(a, true) + "' ('Sample_X') and '" +
                               Sampleio::GetCapFileSuffix(b, true) + "' ('sample_x').");
    // A capillary that is not used never clashes.
    views.plate.csaSampleNames[std::size_t(wellOf(b))] = "NOT USED";
    messages.clear();
    EXPECT_TRUE(set.Build(doc));
    EXPECT_TRUE(messages.empty());
}

} // namespace

namespace {

// Reads the mappings by name, as another process would. An extended header is stored as a 4-byte
// little-endian length followed by its bytes: 300 is 0x012C, so the block starts 2C 01 00 00 and
// is 304 bytes long.
TEST_F(RunFileSet, MappingsHandTheExtendedHeadersAndIndexPositionOver)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(2);
    const std::string prefix = "rfs" + std::to_string(::getpid()) + "_";
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.InitRunHeaders();
    for (int c = 0; c < 96; ++c)
        doc.GetRunFileSet()->SetFileStem(c, prefix + std::to_string(c));
    doc.m_extendedHeaders[0].assign(300, 0x5A);
    ASSERT_TRUE(doc.CreateRunMappings()) << (messages.empty() ? "" : messages[0]);

    os::NamedMapping first, empty, index;
    ASSERT_TRUE(first.open(prefix + "0E HDR", false));
    ASSERT_EQ(first.size(), 304u);
    const auto* b = reinterpret_cast<const unsigned char*>(first.data());
    EXPECT_EQ((std::vector<unsigned char>(b, b + 5)), (std::vector<unsigned char>{0x2C, 0x01, 0, 0, 0x5A}));
    EXPECT_EQ(b[303], 0x5A);
    ASSERT_TRUE(empty.open(prefix + "95E HDR", false));
    // A capillary without an extended header still gets a mapping, with the length 0.
    EXPECT_EQ(os::loadLE32(std::span(empty.data(), empty.size())), 0u);
    ASSERT_TRUE(index.open("Corvex Tavik Index Position", false));
    EXPECT_EQ(os::loadLE32(std::span(index.data(), index.size())), 2u);

    // A second publisher finds the index position taken and keeps nothing of its own.
    CTavikDoc other;
    other.m_nCapillaries = 96;
    other.InitRunHeaders();
    // The index position has one fixed name without a prefix, so two documents cannot publish at
    // the same time.
    EXPECT_FALSE(other.CreateRunMappings());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Error creating file mapping for the index position");

    // The readers are closed first so that the checks below see the effect of CloseRunMappings
    // alone.
    first.close();
    empty.close();
    index.close();
    doc.CloseRunMappings();
    os::NamedMapping gone;
    EXPECT_FALSE(gone.open(prefix + "0E HDR", false));
    EXPECT_FALSE(gone.open("Corvex Tavik Index Position", false));
}

TEST_F(RunFileSet, PathLengthLeavesRoomForTheLongestSampleFile)
{
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.InitRunHeaders();
    // One stem is longer than the others. The room must be worked out from these 5 characters, not
    // from the 2 of the first capillary.
    for (int c = 0; c < 96; ++c)
        doc.GetRunFileSet()->SetFileStem(c, c == 7 ? "abcde" : "ab");
    // The storage folder is the current application's.
    CMacrosAndApps tables(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install/");
    ASSERT_TRUE(tables.LoadProtocols());
    tables.SetCurrentApplication(0);
    doc.m_csaStoragePaths.assign(std::size_t(tables.GetApplicationCount()), "0123456789");
    const std::string plate(240, 'P');
    EXPECT_FALSE(doc.CheckPathLength(plate.c_str(), nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The resulting path for at least one .RSD file would exceed the maximum allowed "
                           "length for Windows NT (260) by 11 character(s).");
    EXPECT_FALSE(doc.m_bPathLengthAccepted);
    int remaining = 0;
    // Without a plate ID the call reports the room left for one: 260 - 30 = 230 characters, where
    // 5 is the longest stem and 10 the storage folder.
    EXPECT_TRUE(doc.CheckPathLength(nullptr, &remaining));
    EXPECT_EQ(remaining, 260 - (5 + 14 + 10 + 1));
    // An earlier refusal does not stick; a short ID passes on the same document.
    EXPECT_TRUE(doc.CheckPathLength("P7", nullptr));
}

TEST_F(RunFileSet, FilesToOverwriteAreCountedCaseBlind)
{
    testkit::TempRoot root;
    for (const char* name : {"A.rsd", "b.RSD", "c.txt", "dd.rsd"})
        std::ofstream(root / name) << "x";
    std::filesystem::create_directories(root / "e.rsd");
    // "a" and "B" match A.rsd and b.RSD, which makes 2. c.txt has another extension, "d" does not
    // match dd.rsd because the whole stem is compared, and e.rsd is a folder.
    EXPECT_EQ(CTavikDoc::CountFilesToOverwrite(root.path().string(), ".rsd", {"a", "B", "c", "d", "e"}), 2);
    // A folder that does not exist counts as 0 files and is not an error.
    EXPECT_EQ(CTavikDoc::CountFilesToOverwrite((root / "none").string(), ".rsd", {"a"}), 0);
}

} // namespace
