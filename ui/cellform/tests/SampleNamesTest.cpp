// SampleNamesTest.cpp -- sample-name files read and written, without a display.
#include <cellform/SampleNames.h>

#include <os/FileIo.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Names = std::array<std::string, cellform::kWells>;

// Checks how sample names move between text files and an array with one name per well. Each test
// writes its input into a temporary folder, calls ReadSampleFile or writeSampleFile, and compares
// the names, the error text or the exact bytes. Boxes takes the place of real message boxes, so a
// test can script the user's answers and read what would have been shown. Most checks start from
// an array filled with "old", which makes an untouched well visible.
std::string writeText(const testkit::TempRoot& root, const std::string& name, const std::string& text)
{
    const std::string path = (root / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Records message boxes and answers them from a script.
class Boxes {
public:
    explicit Boxes(std::deque<int> answers = {}) : m_answers(std::move(answers))
    {
        // The handler holds a pointer to this object, so it must not outlive it; the destructor
        // takes it out again.
        ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            texts.emplace_back(text);
            types.push_back(type);
            // Once the script is used up, each further box is answered with OK, so a test only has
            // to script the answers it cares about.
            if (m_answers.empty())
                return IDOK;
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
    }
    ~Boxes() { ui::setMessageBoxHandler({}); }
    std::vector<std::string> texts;
    std::vector<unsigned> types;

private:
    std::deque<int> m_answers;
};

} // namespace

TEST(SampleNames, WellIndexesAndNamesRunBackwardsOverThePlate)
{
    // Row and column count from 0, and the index falls by 8 per column and by 1 per row: B10 is
    // row 1, column 9, so 95 - 72 - 1 = 22.
    EXPECT_EQ(cellform::wellIndex(0, 0), 95);
    EXPECT_EQ(cellform::wellIndex(7, 11), 0);
    EXPECT_EQ(cellform::wellName(95), "A01");
    EXPECT_EQ(cellform::wellName(0), "H12");
    EXPECT_EQ(cellform::wellName(cellform::wellIndex(1, 9)), "B10");
}

TEST(SampleNames, ImportLinesWithoutMessages)
{
    testkit::TempRoot root;
    struct Case {
        const char* what;
        const char* line;
        const char* well; // empty: the line is wrong
        const char* name;
    };
    const Case cases[] = {
        {"two commas", "A1,,Name", "A01", "Name"},
        {"tab and trailing blanks kept before the next tab", "A1\tName  \tx", "A01", "Name  "},
        {"a space after a comma belongs to the name", "B2, Name", "B02", " Name"},
        {"two-digit column, further fields ignored", "H12,Last,extra", "H12", "Last"},
        {"trailing letters after the number", "A1x,Name", "A01", "Name"},
        {"blanks around the well", "  C3 \tName", "C03", "Name"},
        {"CRLF line", "D4,Name\r", "D04", "Name"},
        {"no name clears the well", "A1", "A01", ""},
        {"lower case", "a1,Name", "", ""},
        {"row beyond H", "I1,Name", "", ""},
        {"column beyond 12", "A13,Name", "", ""},
        {"column 0", "A0,Name", "", ""},
        {"no column", "A,Name", "", ""},
        {"no well", ",Name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first line is a header that the reader skips, so the line under test has to come
        // second.
        const std::string path = writeText(root, "in.txt", std::string("Well\tSample\n") + c.line + "\n");
        Names names;
        names.fill("old");
        std::string error;
        // With FALSE the reader reports through the error string, and no Boxes object is needed
        // here.
        const BOOL ok = cellform::ReadSampleFile(names.data(), path.c_str(), FALSE, &error);
        if (*c.well) {
            EXPECT_TRUE(ok) << error;
            int index = -1;
            // The index is looked up through wellName, because the case gives the padded name
            // "A01" while the line may say "A1".
            for (int i = 0; i < cellform::kWells; ++i)
                if (cellform::wellName(i) == c.well)
                    index = i;
            EXPECT_EQ(names[index], c.name);
            // Exactly one well may change, so all the others must still read "old".
            EXPECT_EQ(std::count(names.begin(), names.end(), "old"), cellform::kWells - 1);
        } else {
            EXPECT_FALSE(ok);
            std::string line = c.line;
            // The two blanks after "Wrong" are part of the expected text, and the line is quoted
            // without its line end.
            EXPECT_EQ(error, "Wrong  line format: '" + line + "'");
            EXPECT_EQ(std::count(names.begin(), names.end(), "old"), cellform::kWells);
        }
    }
}

TEST(SampleNames, WholeFilesWithMessages)
{
    testkit::TempRoot root;
    Names names;
    names.fill("old");
    {
        SCOPED_TRACE("a header alone is the wrong format");
        Boxes boxes;
        EXPECT_FALSE(cellform::ReadSampleFile(
            names.data(), writeText(root, "h.txt", "Well\tSample\r\n\r\n").c_str(), TRUE, nullptr));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Wrong file format detected: must be a tab "
                                                        "delimited or comma delimited text file."});
    }
    {
        SCOPED_TRACE("an empty file succeeds and changes nothing");
        Boxes boxes;
        // An empty file has not even a header, yet it counts as success, unlike the header alone
        // above.
        EXPECT_TRUE(
            cellform::ReadSampleFile(names.data(), writeText(root, "e.txt", "").c_str(), TRUE, nullptr));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(names[0], "old");
    }
    {
        SCOPED_TRACE("OK on a wrong line goes on; a later line for a well wins");
        Boxes boxes({IDOK});
        // A1 and A01 name the same well, index 95. It gets "x" first, the lower-case line is
        // passed over after OK, and "z" then replaces "x".
        EXPECT_TRUE(cellform::ReadSampleFile(
            names.data(), writeText(root, "w.txt", "hdr\nA1,x\na1,y\nA01,z\n").c_str(), TRUE, nullptr));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Wrong  line format: 'a1,y'\nContinue?"});
        EXPECT_EQ(boxes.types, std::vector<unsigned>{MB_OKCANCEL | MB_ICONQUESTION});
        EXPECT_EQ(names[95], "z");
    }
    {
        SCOPED_TRACE("Cancel on a wrong line stops with nothing changed");
        Boxes boxes({IDCANCEL});
        // B1 is a good line read before the wrong one, yet index 94 keeps "old": names reach the
        // caller's array only if the whole read succeeds.
        EXPECT_FALSE(cellform::ReadSampleFile(
            names.data(), writeText(root, "c.txt", "hdr\nB1,new\nI1,y\n").c_str(), TRUE, nullptr));
        EXPECT_EQ(names[94], "old");
    }
    {
        SCOPED_TRACE("OK on every wrong line leaves only the header: the wrong format");
        Boxes boxes({IDOK});
        // Two boxes appear: the question about the Z1 line, answered by the script, and then the
        // wrong-format message, answered by the default OK.
        EXPECT_FALSE(cellform::ReadSampleFile(names.data(), writeText(root, "o.txt", "hdr\nZ1,y\n").c_str(),
                                              TRUE, nullptr));
        EXPECT_EQ(boxes.texts.size(), 2u);
    }
    {
        SCOPED_TRACE("a file that is not there");
        std::string error;
        EXPECT_FALSE(cellform::ReadSampleFile(names.data(), (root / "none.txt").c_str(), FALSE, &error));
        EXPECT_EQ(error, "The file could not be located.\nFile:\n" + (root / "none.txt").string());
    }
}

TEST(SampleNames, ExportWritesExactBytesAndAFailedExportKeepsTheOldFile)
{
    testkit::TempRoot root;
    Names names;
    names[95] = "first";
    names[0] = "last";
    const std::string path = (root / "out.txt").string();
    Boxes boxes;
    ASSERT_TRUE(cellform::writeSampleFile(path.c_str(), names.data()));
    // Wells are written from index 95 down, so A01 comes first. Wells with an empty name are left
    // out, and lines end in CRLF.
    EXPECT_EQ(testkit::readFile(path), "Well\tSample\r\nA01\tfirst\r\nH12\tlast\r\n");

    names[94] = "second";
    // The fault makes the next export fail part of the way, after the good file already exists at
    // the same path.
    os::testing::armWriteFault({"", 0, 5, ENOSPC});
    EXPECT_FALSE(cellform::writeSampleFile(path.c_str(), names.data()));
    EXPECT_TRUE(os::testing::disarmWriteFault());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Error during writing to the file '" + path + "'"});
    // The bytes are still those of the first export, without "second", so a failed write must not
    // touch the old file.
    EXPECT_EQ(testkit::readFile(path), "Well\tSample\r\nA01\tfirst\r\nH12\tlast\r\n");

    // A folder that does not exist: the file cannot be made.
    boxes.texts.clear();
    const std::string missing = (root / "no/such/dir/out.txt").string();
    EXPECT_FALSE(cellform::writeSampleFile(missing.c_str(), names.data()));
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Could not open the file '" + missing + "' for writing.\n"});
    // What we write reads back the same.
    Names back;
    // The file still holds the first export, so only the two names from it are expected back.
    EXPECT_TRUE(cellform::ReadSampleFile(back.data(), path.c_str(), FALSE, nullptr));
    EXPECT_EQ(back[95], "first");
    EXPECT_EQ(back[0], "last");
}
