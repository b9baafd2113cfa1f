// IniReaderTest.cpp -- section reads through a cache that reads each file once give what direct
// reads give, and the cache does not see a file change while it lives.
#include <tavikcore/IniReader.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads sections of small ini files written into a temporary root, with and without a live
// SectionCache, and compares result and lines. The cache is never handed to the reader: it works
// by being in scope, so where a cache object is declared and destroyed decides which reads it
// serves.
struct Read {
    tavik::SectionRead result;
    std::vector<std::string> lines;
};

Read read(const std::string& file, const std::string& section)
{
    Read r;
    r.result = tavik::readSectionLines(file, section, r.lines);
    return r;
}

} // namespace

TEST(SectionCache, ReadsAsDirectReadsDo)
{
    testkit::TempRoot root;
    const std::string file = (root / "Macro.ini").string();
    testkit::writeFile(file, "; comment\n[Run]\nTMPR 25\n  hv 0  \nkey = value\n\n[Empty]\n; only a comment\n"
                             "[run]\nlater\n[Mixed Case]\nA=1\n");
    const std::string cases[] = {"Run", "RUN", "Empty", "Missing", "Mixed case", ""};
    for (const std::string& section : cases) {
        const Read direct = read(file, section);
        // Declared after the direct read, so that read cannot be served from it. A new cache per
        // section also makes the cached read load the file itself.
        tavik::SectionCache cache;
        const Read cached = read(file, section);
        EXPECT_EQ(cached.result, direct.result) << section;
        EXPECT_EQ(cached.lines, direct.lines) << section;
    }
    tavik::SectionCache cache;
    // Lines come back trimmed, with the spaces around "=" gone and blank lines dropped: "  hv 0  "
    // gives "hv 0".
    EXPECT_EQ(read(file, "Run").lines, (std::vector<std::string>{"TMPR 25", "hv 0", "key=value"}));
    EXPECT_EQ(read(root.path().string() + "/none.ini", "Run").result, tavik::SectionRead::OpenFailed);
}

TEST(SectionCache, KeepsTheFileAsFirstReadAndEndsWithItsScope)
{
    testkit::TempRoot root;
    const std::string file = (root / "Protocols.ini").string();
    testkit::writeFile(file, "[Applications]\nSeq\ts\n");
    {
        tavik::SectionCache cache;
        EXPECT_EQ(read(file, "Applications").lines, (std::vector<std::string>{"Seq\ts"}));
        testkit::writeFile(file, "[Applications]\nFrag\tf\n");
        // The file now holds Frag, but the cache still answers with Seq.
        EXPECT_EQ(read(file, "Applications").lines, (std::vector<std::string>{"Seq\ts"}));
    }
    EXPECT_EQ(read(file, "Applications").lines, (std::vector<std::string>{"Frag\tf"}));
}
