// ScfReadersTest.cpp -- files written by the server read back by io_lib's tools and EMBOSS, and SCF
// files that io_lib made from real instrument traces loaded by the server.
#include "SCFFile.h"
#include "ScfTestSupport.h"
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <com/Bstr.h>

#include <map>
#include <sstream>

namespace {

using scftest::ScfObject;
using testkit::haveTool;
using testkit::runTool;

// Checks the server's files against independent SCF programs, in both directions. The expected
// trace is kept in plain integers while the same values go into the server object; after saving, a
// tool's text output, or a file the tool rewrote, is compared with it. Other tests load files that
// io_lib converted from instrument traces. A test whose tool is not installed is skipped, not
// failed.
struct Written {
    std::vector<std::array<int, 4>> samples;
    struct Base {
        int peak;
        std::array<int, 4> prob;
        char letter;
    };
    std::vector<Base> bases;
    std::string comments;
};

// A trace of n points and a base every 10 points, as the batch caller fills the object.
Written fill(scfserver::SCFFile* scf, SHORT bits, int n)
{
    Written w;
    scf->put_Size(bits);
    scf->put_NumSamples(n);
    // Keeps each value within the chosen sample size: at most 255 for one byte, at most 2000 for
    // two.
    const int top = bits == 8 ? 255 : 2000;
    for (int i = 0; i < n; ++i) {
        // Four different patterns, so that swapped channels or shifted points show up. With 16
        // bits, point 1 is 37, 16, 1999 and 200.
        std::array<int, 4> s = {(i * 37) % top, (i * 11 + 5) % top, (top - i % top), (i % 10) * (top / 10)};
        w.samples.push_back(s);
        // The insert method has to fit the size set above. In the 8-bit case values over 127 pass
        // through char as a bit pattern, and the readers must show them as 0 to 255 again.
        if (bits == 8)
            scf->InsertSample1(char(s[0]), char(s[1]), char(s[2]), char(s[3]), i);
        else
            scf->InsertSample2(SHORT(s[0]), SHORT(s[1]), SHORT(s[2]), SHORT(s[3]), i);
    }
    const char letters[] = "ACGTN";
    // Whole tens only: 120 points give 12 bases, the last with its peak at 114, still inside the
    // trace.
    int count = n / 10;
    scf->put_NumBases(count);
    for (int b = 0; b < count; ++b) {
        // Base 1, for example, has its peak at 14, the values 1, 3, 40 and 1, and the letter C.
        // The remainder by 5 keeps the index off the string's closing zero.
        Written::Base base{b * 10 + 4, {b % 50, (b * 3) % 50, 40, b % 7}, letters[b % 5]};
        w.bases.push_back(base);
        scf->InsertBase(base.peak, char(base.prob[0]), char(base.prob[1]), char(base.prob[2]),
                        char(base.prob[3]), base.letter);
    }
    // Given to the object in two calls but expected as one text, so PutComments has to append and
    // not replace.
    w.comments = "DYEP=BigDye\nNAME=A01\n";
    scf->PutComments(com::Bstr("DYEP=BigDye\n").get());
    scf->PutComments(com::Bstr("NAME=A01\n").get());
    return w;
}

// Sections of scf_dump's output by their bracketed names.
std::map<std::string, std::vector<std::string>> dumpSections(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Takes the text between the brackets, so "[A_Trace]" opens the section "A_Trace".
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        // Blank lines are dropped, so an empty line at the end of the comments does not count as
        // an entry.
        if (!line.empty())
            sections[current].push_back(line);
    }
    return sections;
}

class ScfReadersTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string path(const std::string& name) { return (root / name).string(); }

    std::string write(const char* version, SHORT bits, int n, Written* w)
    {
        // Held by a raw pointer, so the reference taken here must be given back by the Release
        // below, after the last use.
        auto* scf = new scfserver::SCFFile();
        scf->AddRef();
        scf->applyVersionSetting(version);
        *w = fill(scf, bits, n);
        // The name depends on version and sample size alone; a second call with the same pair in
        // one test writes to the same path.
        std::string name = path(std::string("w") + version + "_" + std::to_string(bits) + ".scf");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_EQ(scf->SaveAsFile(com::Bstr(name).get()), S_OK) << com::takeErrorText();
        scf->Release();
        return name;
    }
};

TEST_F(ScfReadersTest, ScfDumpReadsWhatWasWritten)
{
    if (!haveTool("scf_dump"))
        GTEST_SKIP() << "scf_dump (io_lib) is not installed";
    struct Case {
        const char* version;
        SHORT bits;
    };
    // Covers both layouts, version 2 and version 3, each with two-byte and one-byte samples.
    for (const Case& c : {Case{"3.00", 16}, Case{"3.00", 8}, Case{"2.00", 16}, Case{"2.00", 8}}) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.bits));
        Written w;
        std::string file = write(c.version, c.bits, 120, &w);
        std::string out;
        ASSERT_EQ(runTool("scf_dump " + file, &out), 0);
        auto sections = dumpSections(out);

        const char* traces[4] = {"A_Trace", "C_Trace", "G_Trace", "T_Trace"};
        for (int ch = 0; ch < 4; ++ch) {
            const auto& lines = sections[traces[ch]];
            // Must be fatal, since the loop below uses the line number as an index into the
            // expected samples. A section missing from the dump shows up here as zero lines.
            ASSERT_EQ(lines.size(), w.samples.size()) << traces[ch];
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(std::stoi(lines[i]), w.samples[i][ch]) << traces[ch] << " " << i;
        }
        const auto& bases = sections["Bases"];
        ASSERT_EQ(bases.size(), w.bases.size());
        for (std::size_t b = 0; b < bases.size(); ++b) {
            std::istringstream line(bases[b]);
            char letter;
            int peak;
            std::array<int, 4> prob;
            // The columns are the letter, the peak, then the four values in the order A, C, G, T.
            line >> letter >> peak >> prob[0] >> prob[1] >> prob[2] >> prob[3];
            EXPECT_EQ(letter, w.bases[b].letter) << b;
            EXPECT_EQ(peak, w.bases[b].peak) << b;
            EXPECT_EQ(prob, w.bases[b].prob) << b;
        }
        // Guards the access to the first entry on the next line.
        ASSERT_FALSE(sections["Comments"].empty());
        EXPECT_EQ(sections["Comments"][0], "DYEP=BigDye");
    }
}

TEST_F(ScfReadersTest, AnEditWrittenOverALongerFileReadsAsTheEdit)
{
    if (!haveTool("scf_dump"))
        GTEST_SKIP() << "scf_dump (io_lib) is not installed";
    Written w;
    const std::string longer = write("3.00", 16, 400, &w);
    // Overwrites w, which is harmless here: only its comments are used later, and they are the
    // same for both files.
    const std::string fresh = write("3.00", 8, 60, &w);
    // The same content as `fresh`, written over the longer file: its old tail stays behind the
    // new end, and the readers do not see it.
    auto* scf = new scfserver::SCFFile();
    scf->AddRef();
    scf->applyVersionSetting("3.00");
    fill(scf, 8, 60);
    EXPECT_EQ(scf->SaveEdit(com::Bstr(longer).get()), S_OK) << com::takeErrorText();
    scf->Release();
    // The size is still that of the longer file: 940 + 3200 + 480 + 21 = 4641 bytes. The edit
    // itself ends at 940 + 240 + 72 + 21 = 1273, so the rest is old data.
    EXPECT_EQ(std::filesystem::file_size(longer), 940u + 400u * 8u + 40u * 12u + w.comments.size());
    std::string edited, expected;
    ASSERT_EQ(runTool("scf_dump " + longer, &edited), 0);
    ASSERT_EQ(runTool("scf_dump " + fresh, &expected), 0);
    // Equal dumps prove that the readers go by the header and do not run on into the old tail.
    EXPECT_EQ(dumpSections(edited), dumpSections(expected));
}

TEST_F(ScfReadersTest, ScfInfoAgreesOnTheHeader)
{
    if (!haveTool("scf_info"))
        GTEST_SKIP() << "scf_info (io_lib) is not installed";
    ScfObject scf;
    scf->put_Size(8);
    scf->put_NumSamples(100);
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("h.scf")).get()), S_OK);
    std::string out;
    ASSERT_EQ(runTool("scf_info " + path("h.scf"), &out), 0);
    EXPECT_NE(out.find("Number_of_samples    100"), std::string::npos) << out;
    EXPECT_NE(out.find("Samples_offset       940"), std::string::npos) << out;
    // 100 points of four channels at one byte each take 400 bytes, so the bases start at 940 +
    // 400, even with no base inserted.
    EXPECT_NE(out.find("Bases_offset         1340"), std::string::npos) << out;
    EXPECT_NE(out.find("Samples_size         1"), std::string::npos) << out;
    EXPECT_NE(out.find("Version_number       3.00"), std::string::npos) << out;
}

TEST_F(ScfReadersTest, CommentsOnlyFileOfAFailedSample)
{
    if (!haveTool("scf_dump"))
        GTEST_SKIP() << "scf_dump (io_lib) is not installed";
    // A failed sample: sample size set, comments given, neither samples nor bases.
    ScfObject scf;
    scf->put_Size(16);
    for (const char* line : {"DYEP=BigDye\n", "MACH=Corvex # N/A\n", "NAME=B02\n", "SampleRemark=\n",
                             "DATE=Sat Feb  3 14:05:09 2001\n\n"})
        scf->PutComments(com::Bstr(line).get());
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("failed.scf")).get()), S_OK);
    std::string out;
    ASSERT_EQ(runTool("scf_dump " + path("failed.scf"), &out), 0);
    auto sections = dumpSections(out);
    // Indexing a section that the dump does not have creates an empty one, so this holds whether
    // the heading is printed or left out.
    EXPECT_TRUE(sections["Bases"].empty());
    EXPECT_TRUE(sections["A_Trace"].empty());
    // The last comment was given with two line ends; the blank line this leaves is dropped by
    // dumpSections.
    EXPECT_EQ(sections["Comments"],
              (std::vector<std::string>{"DYEP=BigDye", "MACH=Corvex # N/A", "NAME=B02",
                                        "SampleRemark=", "DATE=Sat Feb  3 14:05:09 2001"}));
}

TEST_F(ScfReadersTest, SequenceExtractors)
{
    Written w;
    // 200 points give 20 bases, so the expected text is ACGTN four times over, with N included.
    std::string file = write("3.00", 16, 200, &w);
    std::string expected;
    for (const auto& b : w.bases)
        expected += b.letter;

    if (!haveTool("extract_seq"))
        GTEST_SKIP() << "extract_seq (io_lib) is not installed";
    std::string out;
    ASSERT_EQ(runTool("extract_seq " + file, &out), 0);
    // Line breaks in the tool's output are layout, not sequence, and must go before the
    // comparison.
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    EXPECT_EQ(out, expected);

    // Comes after the first comparison, so without EMBOSS the io_lib half has still been checked.
    if (!haveTool("seqret"))
        GTEST_SKIP() << "seqret (EMBOSS) is not installed";
    ASSERT_EQ(
        runTool("seqret -auto -sequence scf::" + file + " -outseq stdout -osformat2 raw 2>/dev/null", &out),
        0);
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    EXPECT_EQ(out, expected);
}

TEST_F(ScfReadersTest, ConvertTraceRewritesWhatWeWrote)
{
    if (!haveTool("convert_trace"))
        GTEST_SKIP() << "convert_trace (io_lib) is not installed";
    Written w;
    // The trace goes from the server to io_lib, which writes a file of its own, and back into a
    // new object, so both the server's writing and its reading are tested.
    std::string file = write("3.00", 16, 150, &w);
    std::string out;
    ASSERT_EQ(
        runTool("convert_trace -in_format scf -out_format scf < " + file + " > " + path("io.scf"), &out), 0);
    ScfObject back;
    ASSERT_EQ(back->LoadFromFile(com::Bstr(path("io.scf")).get()), S_OK) << com::takeErrorText();
    LONG n = 0;
    back->get_NumSamples(&n);
    // Fatal, because n is the loop's bound and also indexes the 150 expected samples.
    ASSERT_EQ(n, 150);
    for (LONG i = 0; i < n; ++i) {
        SHORT a, c, g, t;
        ASSERT_EQ(back->ExtractSample2(&a, &c, &g, &t, i), S_OK);
        EXPECT_EQ((std::array<int, 4>{a, c, g, t}), w.samples[i]) << i;
    }
    for (std::size_t b = 0; b < w.bases.size(); ++b) {
        LONG peak;
        unsigned char pa, pc, pg, pt, letter;
        // Asks for the base by its position in the list, not by its peak, so the order of the
        // bases is checked as well.
        ASSERT_EQ(back->GetBase(LONG(b), &peak, &pa, &pc, &pg, &pt, &letter), S_OK);
        EXPECT_EQ(peak, w.bases[b].peak);
        EXPECT_EQ(letter, w.bases[b].letter);
        EXPECT_EQ((std::array<int, 4>{pa, pc, pg, pt}), w.bases[b].prob);
    }
}

TEST_F(ScfReadersTest, LoadsScfMadeFromRealTraces)
{
    const std::filesystem::path abi = "/usr/share/doc/python-biopython-doc/Tests/Abi";
    if (!haveTool("convert_trace") || !haveTool("scf_info") || !std::filesystem::exists(abi))
        GTEST_SKIP() << "convert_trace, scf_info or the instrument traces are not installed";
    // Counts the traces that passed through the whole loop body; the check at the end fails if
    // none did, so the test cannot pass on nothing.
    int loaded = 0;
    for (const char* name : {"310.ab1.gz", "3100.ab1.gz", "3730.ab1.gz", "A6_1-DB3.ab1.gz"}) {
        SCOPED_TRACE(name);
        if (!std::filesystem::exists(abi / name))
            continue;
        std::string scf = path(std::string(name) + ".scf");
        std::string out;
        ASSERT_EQ(runTool("gzip -dc " + (abi / name).string() +
                              " | convert_trace -in_format abi -out_format scf > " + scf,
                          &out),
                  0);
        ASSERT_EQ(runTool("scf_info " + scf, &out), 0);
        // Reads the number that follows a label in the tool's output; stol skips the blanks
        // between them. A missing label gives -1, which no real count can equal.
        auto field = [&](const std::string& key) {
            std::size_t at = out.find(key);
            return at == std::string::npos ? -1L : std::stol(out.substr(at + key.size()));
        };
        ScfObject object;
        ASSERT_EQ(object->LoadFromFile(com::Bstr(scf).get()), S_OK) << com::takeErrorText();
        LONG samples = 0, bases = 0;
        object->get_NumSamples(&samples);
        object->get_NumBases(&bases);
        EXPECT_EQ(samples, field("Number_of_samples"));
        EXPECT_EQ(bases, field("Number_of_bases"));
        EXPECT_GT(samples, 1000);
        // Saved again by the server, io_lib still reads the same trace.
        ASSERT_EQ(object->SaveEdit(com::Bstr(scf + ".again").get()), S_OK);
        // Kept apart from out, because field reads out by reference and would otherwise see the
        // second file's header.
        std::string again;
        ASSERT_EQ(runTool("scf_info " + scf + ".again", &again), 0);
        EXPECT_NE(again.find("Number_of_samples    " + std::to_string(samples)), std::string::npos);
        ++loaded;
    }
    EXPECT_GT(loaded, 0);
}

} // namespace
