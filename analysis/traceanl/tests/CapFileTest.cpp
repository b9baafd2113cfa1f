// CapFileTest.cpp -- the capillary's text layouts written and read back, 1 Hz conversion, sample data
// file input, and bad files.
#include <traceanl/ZQCap.h>

#include <sampleio/CapFileInfo.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using traceanl::ZQCap;

namespace {

// Records every message box and answers OK.
struct Boxes {
    std::vector<std::string> texts;
    // The handler that was installed before this object. The destructor puts it back, because the
    // lambda below captures this and must not be called once the object is gone.
    ui::MessageBoxHandler previous;
    Boxes()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            texts.emplace_back(text);
            return IDOK;
        });
    }
    ~Boxes() { ui::setMessageBoxHandler(previous); }
};

// Holds what one read hands back and releases the sample block at the end. The odd starting values
// (99, -7) are ones the tests never expect from a successful read, so a failed read that touches
// an output shows up.
struct Read {
    int result = 99;
    int traces = -7, scans = -7;
    double rate = -7;
    double** data = nullptr;
    ~Read() { ZQCap::ReleasePointer(data); }
    // Copies one channel out for comparison. It needs a successful read, since it dereferences
    // data and trusts scans as the length.
    std::vector<double> channel(int c) const { return std::vector<double>(data[c], data[c] + scans); }
};

Read readFile(const std::filesystem::path& path, bool convert = false)
{
    Read r;
    const ZQCap cap;
    // Both calls fill the same outputs. Only input turns 1 Hz data into 3 Hz; read keeps the scans
    // and the rate as the file gives them.
    r.result = convert ? cap.input(path.c_str(), r.traces, r.scans, r.rate, &r.data)
                       : cap.read(path.c_str(), r.traces, r.scans, r.rate, &r.data);
    return r;
}

TEST(ZQCapFiles, OutputWritesTheCapillaryLayoutByteForByte)
{
    testkit::TempRoot root;
    ZQCap four(4, 3);
    // Each value names its own place: 21.5 is channel 2, scan 1 (2 * 10 + 1 + 0.5). Swapped rows
    // and columns would therefore show in the text.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            four.setValue(c, i, c * 10 + i + 0.5);
    ASSERT_EQ(four.output((root / "four.txt").c_str()), 1);
    // The number on the first line counts scans, the one before Traces counts channels. Each row
    // is one scan across all channels, with a space after every value, the last included.
    EXPECT_EQ(testkit::readFile(root / "four.txt"), "C_A_G_T:     3\n"
                                                    "THIS_IS_3_Hz_DATA:\n"
                                                    "4Traces:\n"
                                                    "0.500000 10.500000 20.500000 30.500000 \n"
                                                    "1.500000 11.500000 21.500000 31.500000 \n"
                                                    "2.500000 12.500000 22.500000 32.500000 \n");
    // The heading depends on the channel count: two channels get another label before the scan
    // count, and three get no count line at all.
    ZQCap two(2, 1), three(3, 1);
    ASSERT_EQ(two.output((root / "two.txt").c_str()), 1);
    ASSERT_EQ(three.output((root / "three.txt").c_str()), 1);
    EXPECT_EQ(testkit::readFile(root / "two.txt"), "unknown_standard:     1\nTHIS_IS_3_Hz_DATA:\n2Traces:\n"
                                                   "0.000000 0.000000 \n");
    EXPECT_EQ(testkit::readFile(root / "three.txt"),
              "THIS_IS_3_Hz_DATA:\n3Traces:\n0.000000 0.000000 0.000000 \n");

    // What output wrote, input reads back into the first four channels.
    ZQCap back(4);
    ASSERT_EQ(back.input((root / "four.txt").c_str(), nullptr), 1);
    EXPECT_EQ(back.getNumData(), 3);
    EXPECT_EQ(back(2, 1), 21.5);
    // The end point is the index of the last scan, not a count, so three scans give 2.
    EXPECT_EQ(back.getPnterToTrace(3)->getSignalEndPnt(), 2);
    EXPECT_EQ(ZQCap(3).input((root / "four.txt").c_str(), nullptr), -1); // fewer than four channels
}

TEST(ZQCapFiles, ReadsTheThreeTraceLayouts)
{
    testkit::TempRoot root;
    // The first line is the number of rows, and the first column is a scan index that is dropped,
    // so three columns give two channels.
    testkit::writeFile(root / "counted.txt", "3\n0 1.5 2.5\n1 2 3\n2 4 5\n");
    // After the keyword and one free word come channels, scans, rate and a number that the read
    // returns as its result, here 7. Rows have no index column.
    testkit::writeFile(root / "processed.txt", "pRoCeSsEd anything 2 3 2.5 7\n1 2\n3 4\n5 6\n");
    // The count is the number of rows, and every column is a channel, so nothing is dropped here.
    testkit::writeFile(root / "lines.txt", "N_LINES: 2 a b\n1 2 3\n4 5 6\n");

    const Read counted = readFile(root / "counted.txt");
    EXPECT_EQ(counted.result, 0);
    EXPECT_EQ(counted.traces, 2);
    // This layout carries no rate, and 1.0 is reported for it.
    EXPECT_EQ(counted.rate, 1.0);
    EXPECT_EQ(counted.channel(0), (std::vector<double>{1.5, 2, 4}));
    EXPECT_EQ(counted.channel(1), (std::vector<double>{2.5, 3, 5}));
    EXPECT_EQ(counted.data[2], nullptr); // four slots, null beyond the channels

    const Read processed = readFile(root / "processed.txt");
    EXPECT_EQ(processed.result, 7);
    EXPECT_EQ(processed.traces, 2);
    EXPECT_EQ(processed.scans, 3);
    EXPECT_EQ(processed.rate, 2.5);
    EXPECT_EQ(processed.channel(0), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(processed.channel(1), (std::vector<double>{2, 4, 6}));

    const Read lines = readFile(root / "lines.txt");
    EXPECT_EQ(lines.result, 0);
    EXPECT_EQ(lines.traces, 3);
    EXPECT_EQ(lines.channel(2), (std::vector<double>{3, 6}));

    double rate = 0, *first = nullptr, *second = nullptr;
    // This overload returns the scan count instead of 0 and hands out two separate arrays, which
    // the caller frees with delete[] rather than ReleasePointer.
    EXPECT_EQ(ZQCap().read((root / "counted.txt").c_str(), rate, &first, &second), 3);
    EXPECT_EQ(std::vector<double>(second, second + 3), (std::vector<double>{2.5, 3, 5}));
    EXPECT_EQ(first[2], 4);
    delete[] first;
    delete[] second;
}

TEST(ZQCapFiles, InputConvertsOneHertzDataToThreeHertz)
{
    testkit::TempRoot root;
    std::string text = "10\n";
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i) + " " + std::to_string(i * i) + " " + std::to_string(2 * i) + "\n";
    testkit::writeFile(root / "slow.txt", text);
    const Read r = readFile(root / "slow.txt", true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.scans, 30);
    EXPECT_EQ(r.rate, 3.0);
    for (int i = 0; i < 10; ++i) {
        // Every third converted scan is an original sample, unchanged: scan 4 lands at index 12
        // and still reads 16.
        EXPECT_EQ(r.data[0][3 * i], i * i);
        // Index 3 * i + 1 lies a third of a scan after sample i. For i = 9 that is index 28, past
        // the last original sample at 27, so the line must also continue beyond the data.
        EXPECT_DOUBLE_EQ(r.data[1][3 * i + 1], 2 * (i + 1.0 / 3)); // the straight channel stays straight
    }

    // Data already at 3 Hz must pass through input untouched, with two scans staying two.
    testkit::writeFile(root / "fast.txt", "pRoCeSsEd x 1 2 3.0 0\n1\n2\n");
    const Read fast = readFile(root / "fast.txt", true);
    EXPECT_EQ(fast.scans, 2);
    EXPECT_EQ(fast.rate, 3.0);
    EXPECT_EQ(fast.channel(0), (std::vector<double>{1, 2}));
}

TEST(ZQCapFiles, Input2ReadsTheSampleDataFileOfTheSameName)
{
    testkit::TempRoot root;
    const auto folder = root / "Run";
    {
        Sampleio w;
        ZQCapFileInfo header;
        ASSERT_EQ(w.Open(folder.c_str(), 3, header, nullptr), 1) << w.GetError().ComposeText();
        // Sample k of channel c is 1000 * c + k, so channel 2 must come back as 2000 to 2004.
        std::vector<std::uint32_t> current(5, 1), ch[4];
        for (int c = 0; c < 4; ++c)
            for (std::uint32_t k = 0; k < 5; ++k)
                ch[c].push_back(1000 * c + k);
        const void* channels[4] = {ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
        ASSERT_EQ(w.Write(3, current.data(), channels, 5), 1) << w.GetError().ComposeText();
        w.Close();
        // The one file the run wrote, under a name of our own.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::rename(entry.path(), folder / "sample.esd");
    }
    Read r;
    const ZQCap cap;
    // The path ends in .txt, but the folder holds only sample.esd: input2 swaps the extension and
    // does not need the text file to exist.
    EXPECT_EQ(cap.input2((folder / "sample.txt").c_str(), r.traces, r.scans, r.rate, &r.data), 0);
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.traces, 4);
    EXPECT_EQ(r.scans, 5);
    EXPECT_EQ(r.rate, 1.75);
    EXPECT_EQ(r.channel(2), (std::vector<double>{2000, 2001, 2002, 2003, 2004}));

    Read missing;
    EXPECT_EQ(
        cap.input2((folder / "none.txt").c_str(), missing.traces, missing.scans, missing.rate, &missing.data),
        -1);
    // A two-character name fails like a missing file. The same Read serves both calls, so the
    // checks below cover both.
    EXPECT_EQ(cap.input2("ab", missing.traces, missing.scans, missing.rate, &missing.data), -1);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.traces, -7);
}

TEST(ZQCapFiles, BadFilesReturnMinusOneAndHandOutNothing)
{
    testkit::TempRoot root;
    Boxes boxes;
    struct Case {
        const char* name;
        const char* text; // null: no file
        // True when the start of the text matches none of the trace layouts. Only then is a
        // message box expected; other failures are silent.
        bool wrongFormat;
    };
    // The huge counts must be refused because the file is too short to hold that many rows. The
    // capillary layout counts as a wrong format here, since these calls take only the trace
    // layouts.
    const Case cases[] = {
        {"missing file", nullptr, false},
        {"empty file", "", false},
        {"capillary layout", "C_A_G_T:     1\nTHIS_IS_3_Hz_DATA:\n4Traces:\n1 2 3 4 \n", true},
        {"truncated rows", "3\n0 1.5 2.5\n1 2\n", false},
        {"count beyond the bytes", "2000000000\n0 1 2\n", false},
        {"negative count", "-5\n", true}, // not a digit: no layout
        {"count without rows", "3x\n", false},
        {"processed without header", "pRoCeSsEd x 2", false},
        {"processed with five channels", "pRoCeSsEd x 5 1 1.0 0\n1 2 3 4 5\n", false},
        {"processed count beyond the bytes", "pRoCeSsEd x 4 900000000 1.0 0\n1\n", false},
        {"line count without values", "N_LINES: 2 a b\n\n", false},
        {"line count truncated", "N_LINES: 3 a b\n1 2\n3\n", false},
        {"letters for values", "2\n0 a b\n1 c d\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        const auto path = root / "bad.txt";
        // Removes the previous case's file, so that a null text really means a missing file.
        std::filesystem::remove(path);
        if (c.text)
            testkit::writeFile(path, c.text);
        for (bool convert : {false, true}) {
            const Read r = readFile(path, convert);
            EXPECT_EQ(r.result, -1);
            EXPECT_EQ(r.data, nullptr);
            EXPECT_EQ(r.traces, -7);
        }
        // Two boxes are expected for a wrong format, one from read and one from input in the loop
        // above.
        EXPECT_EQ(boxes.texts, c.wrongFormat ? std::vector<std::string>(2, "Wrong Data Format")
                                             : std::vector<std::string>{});
        double rate = 0, *first = nullptr, *second = nullptr;
        if (!c.wrongFormat) {
            EXPECT_EQ(ZQCap().read(path.c_str(), rate, &first, &second), -1);
        }
        EXPECT_EQ(first, nullptr);
    }
    // Releasing null must be harmless, as Read's destructor does it after every failed read.
    ZQCap::ReleasePointer(nullptr);

    // The capillary layout: a failed read leaves the capillary as it was.
    const char* capillaryCases[] = {
        nullptr,
        "",
        "C_A_G_T:     2\nTHIS_IS_3_Hz_DATA:\n4Traces:\n1 2 3 4\n5 6\n",
        "C_A_G_T:     900000000\nTHIS_IS_3_Hz_DATA:\n4Traces:\n1 2 3 4\n",
        "C_A_G_T:",
    };
    for (const char* text : capillaryCases) {
        SCOPED_TRACE(text ? text : "missing file");
        const auto path = root / "bad.txt";
        std::filesystem::remove(path);
        if (text)
            testkit::writeFile(path, text);
        ZQCap four(4, 2);
        // A marker in the second scan. In the third case the file's first row is complete and its
        // second is cut after 5 6, so a reader storing values as it goes would leave 5 here
        // instead of 9.
        four.setValue(0, 1, 9);
        EXPECT_EQ(four.input(path.c_str(), nullptr), -1);
        EXPECT_EQ(four.getNumData(), 2);
        EXPECT_EQ(four(0, 1), 9);
    }
    // Unlike the trace readers, a capillary's own input reports a bad layout through its result
    // alone, without a message box.
    EXPECT_TRUE(boxes.texts.empty());
}

} // namespace
