// TextTraceTest.cpp -- the text trace and the reference sequence, with their exact messages.
#include <qcrun/Readers.h>

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qcrun;

namespace {

// Feeds text held in memory to the text trace and reference readers and compares rows, lane order
// and messages word for word. readText wraps the trace reader and gathers what it returns and
// writes into one result, with the lane order going in as the caller's choice and coming out as
// the reader's. dataLines makes rows whose values follow from their index. The last test goes
// through the file-opening entry points instead, with a path that does not exist.
struct TextResult {
    int status = 0;
    std::string lanes;
    std::vector<DataRow> rows;
    std::string err;
};

TextResult readText(const std::string& text, std::string lanes = {})
{
    std::ostringstream err;
    TextResult r;
    r.lanes = std::move(lanes);
    r.status = readTextTrace(asBytes(text), ReadContext{"qcrun", "in.txt", &err}, r.lanes, r.rows);
    r.err = err.str();
    return r;
}

std::string dataLines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + " " + std::to_string(i + 1) + ".5 -2 " + std::to_string(3 * i) + "\n";
    return text;
}

} // namespace

TEST(TextTrace, HeaderLaneOrderReplacesTheGivenOneOrFallsBackWithAWarning)
{
    struct Case {
        const char* header;
        const char* given;
        const char* lanes;
        const char* err;
    };
    // Only the first four letters of the header's order count, so ACGTTT passes as ACGT without a
    // warning. A repeated letter or too few letters give the default ACTG-, even when the caller
    // passed a valid order. The announced 4 lines are the header and three rows.
    const Case cases[] = {
        {"run GATC 4 4 1.0 0", "", "GATC-", ""},
        {"run GATC 4 4 1.0 0", "TGCA-", "GATC-", ""},
        {"run AACG 4 4 1.0 0", "", "ACTG-", "qcrun Warning: bogus header lane order [AACG], using [ACTG-]\n"},
        {"run ACGTTT 4 4 1.0 0", "", "ACGT-", ""},
        {"run AC 4 4 1.0 0", "TGCA-", "ACTG-",
         "qcrun Warning: bogus header lane order [AC], using [ACTG-]\n"},
    };
    for (const Case& c : cases) {
        const TextResult r = readText(std::string(c.header) + "\n" + dataLines(3), c.given);
        // A bad lane order is a warning only; the rows are still read.
        EXPECT_EQ(r.status, 0) << c.header;
        EXPECT_EQ(r.lanes, c.lanes) << c.header;
        EXPECT_EQ(r.err, c.err) << c.header;
        EXPECT_EQ(r.rows.size(), 3u) << c.header;
    }
}

TEST(TextTrace, ReadsOneRowPerDataLineAndStopsAtTheFileEnd)
{
    // The header announces one line more than the rows: the header line itself counts.
    TextResult r = readText("t ACGT 4 6 0 0\n" + dataLines(7));
    ASSERT_EQ(r.status, 0);
    // 6 announced lines less the header make 5 rows; the last two of the seven data lines stay
    // unread.
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_FLOAT_EQ(r.rows[4].v[0], 4.f);
    EXPECT_FLOAT_EQ(r.rows[4].v[1], 5.5f);
    EXPECT_FLOAT_EQ(r.rows[4].v[2], -2.f);
    EXPECT_FLOAT_EQ(r.rows[4].v[3], 12.f);

    r = readText("t ACGT 4 500 0 0\n" + dataLines(300));
    EXPECT_EQ(r.status, 0);
    // A header that announces more than the text holds is no error: the 300 lines present are
    // returned and no message is written.
    EXPECT_EQ(r.rows.size(), 300u);
    EXPECT_EQ(r.err, "");
}

TEST(TextTrace, BadHeadersAndShortLinesFailWithTheirMessages)
{
    struct Case {
        std::string text;
        std::string err;
    };
    const Case cases[] = {
        {"t ACGT 4 10 0.5\n", "qcrun: header error: #flds=5 (==6?) #fluor=4 (==4?) #scnl=10 (>=3?)\n"},
        {"t ACGT 3 10 0.5 1\n", "qcrun: header error: #flds=6 (==6?) #fluor=3 (==4?) #scnl=10 (>=3?)\n"},
        {"t ACGT 4 2 0.5 1\n", "qcrun: header error: #flds=6 (==6?) #fluor=4 (==4?) #scnl=2 (>=3?)\n"},
        {"", "qcrun: header error: #flds=-1 (==6?) #fluor=0 (==4?) #scnl=0 (>=3?)\n"},
        {"t ACGT 4 10 0 0\n1 2 3 4\n1 2 3\n", "qcrun: error: insufficient data on line 2.\n"},
        // A word far longer than any buffer is cut, never written past its end.
        {"t " + std::string(5000, 'A') + " 4 10 0 0\n",
         "qcrun: header error: #flds=2 (==6?) #fluor=0 (==4?) #scnl=0 (>=3?)\n"},
    };
    for (const Case& c : cases) {
        const TextResult r = readText(c.text);
        // The case text is cut to 40 characters so that a failure does not print the 5000-letter
        // word.
        EXPECT_NE(r.status, 0) << c.text.substr(0, 40);
        EXPECT_EQ(r.err, c.err) << c.text.substr(0, 40);
        // This holds for the short-line case too, although its first data line was complete.
        EXPECT_TRUE(r.rows.empty());
    }
}

TEST(TextTrace, ADataLineLongerThanItsBufferIsReadInPieces)
{
    // The first 127 characters give the row; the rest of the line is read as the next data line.
    const std::string longLine = "1 2 3 4" + std::string(200, ' ') + "5 6 7 8\n";
    // The line has 215 characters. The first piece is "1 2 3 4" and 120 spaces; the second has the
    // other 80 spaces and "5 6 7 8", which makes the second row.
    const TextResult r = readText("t ACGT 4 10 0 0\n" + longLine);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.rows.size(), 2u);
}

TEST(Reference, RemovesWhiteSpaceAndKeepsCase)
{
    std::ostringstream err;
    const std::string ref =
        readReference(asBytes("acGT ac\tgt\r\n\n  NNac\x0b\x0cgt\n"), {"qcrun", "r", &err});
    EXPECT_EQ(ref, "acGTacgtNNacgt");
    EXPECT_EQ(err.str(), "");
}

TEST(Reference, StopsAtTheLineThatPassesTheBufferWithAWarning)
{
    // 100 lines of 50 bases: line 81 brings the count of characters read (line ends included)
    // to 4131, above 4095, so 80 lines are kept.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(50, "ACGT"[i % 4]) + "\n";
    std::ostringstream err;
    const std::string ref = readReference(asBytes(text), {"qcrun", "truth.txt", &err});
    EXPECT_EQ(ref.size(), 4000u);
    // The last line kept has index 79, and 79 % 4 is 3, the T of "ACGT". Eighty lines count 80 *
    // 51 = 4080 characters, still within the limit.
    EXPECT_EQ(ref.substr(3950), std::string(50, 'T'));
    EXPECT_EQ(err.str(), "qcrun: [truth.txt] exceeds 4096 characters. Taking 1st 4096.\n");

    // One long line is read in pieces of 63 characters: the piece that passes 4095 is dropped.
    const std::string flat = readReference(asBytes(std::string(5000, 'A')), {"qcrun", "flat", nullptr});
    // 65 pieces make exactly 4095, which does not pass the limit; the 66th would bring the count
    // to 4158. There is no stream for the warning here.
    EXPECT_EQ(flat.size(), 63u * 65);
}

TEST(Reference, AFileThatIsNotSequenceTextIsFound)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> fault;
    };
    // The fault is the offset of the first byte that cannot be text. Text that has no base gives
    // its own length instead: 13 for the digits and punctuation, 0 for the empty file. The case
    // with a zero byte needs its length spelled out, or the string would end at that byte.
    const Case cases[] = {
        {"bases and white space", "acGT ac\tgt\r\n\x0b\x0cNN\n", std::nullopt},
        {"ambiguity codes and gaps", "RYKM-SWBDHV\n", std::nullopt},
        {"a zero byte", std::string("ACGT\0ACGT", 9), 4},
        {"a byte above text", "ACG\xC3\x28", 3},
        {"text without a base", "1234 ... ;;;\n", 13},
        {"an empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(referenceFault(asBytes(c.bytes)), c.fault);
    }
}

TEST(InputReaders, AFileThatCannotBeReadGivesEachKindsMessage)
{
    struct Case {
        InputKind kind;
        std::string err;
    };
    const std::string path = "/nonexistent/qcrun/input";
    // The ABIF reader writes a line of its own before the general one, so its message has two
    // lines.
    const Case cases[] = {
        {InputKind::abif, "can't open " + path + "\nqcrun: failed to read data from " + path + "\n"},
        {InputKind::esd, "qcrun: failed to read data from " + path + "\n"},
        {InputKind::rsd, "qcrun: failed to read data from " + path + "\n"},
        {InputKind::scf, "qcrun: failed to open SCF file [" + path + "].\n"},
        {InputKind::txt, "qcrun: failed to open [" + path + "] for reading\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        std::string lanes;
        std::vector<DataRow> rows;
        EXPECT_NE(readTrace(c.kind, {"qcrun", path, &err}, lanes, rows), 0);
        EXPECT_EQ(err.str(), c.err);
        // The stored bases come back empty, with neither an error stream nor a place for qualities
        // given.
        EXPECT_EQ(storedCalledBases(c.kind, {"qcrun", path, nullptr}, nullptr), "");
    }
}
