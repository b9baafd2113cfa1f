// PelixUtilsTest.cpp -- node table and error texts, hand-overs, status check, paths and stroke sums.
#include <pelix/PelixTasks.h>
#include <pelix/PelixUtils.h>

#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <scanlink/ScanMsg.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {
const std::string kCorvexKey = std::string(kRegstoreRoot) + "\\Corvex";
using Texts = std::vector<std::string>;
} // namespace

TEST(NodeTable, CodesFindTheirNode)
{
    struct Case {
        std::uint32_t code;
        int node;
    };
    // Codes need not be neighbours to share a node: 47, 7 and 48 all give 0. Codes 1 and 99 both
    // give 9, an index for which NodeErrorTexts has no text even with every bit set.
    for (Case c :
         {Case{47, 0}, Case{7, 0}, Case{48, 0}, Case{57, 1}, Case{60, 2}, Case{6, 3}, Case{56, 4},
          Case{12, 5}, Case{53, 6}, Case{50, 7}, Case{66, 8}, Case{71, 8}, Case{1, 9}, Case{99, 9}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NodeIndexOfCode(c.code), c.node);
    }
}

TEST(NodeTable, ErrorTexts)
{
    // 0x0021 has bits 0 and 5 set and gives two texts, one for each bit, with the lower bit first.
    EXPECT_EQ(NodeErrorTexts(3, 0x0021), (Texts{"Ephv - Electrophoresis Voltage has been shut off",
                                                "Ephv - Electrophoresis Current above 3000uA maximum. Check "
                                                "Gel concentration and Voltage level"}));
    // Node 5 takes the value as one code, not as bits: 48 has two bits set but gives a single
    // error, and the number in its heading is 16, not the value passed. 0 and 255 have errors of
    // their own, while 4 gives an empty list.
    EXPECT_EQ(NodeErrorTexts(5, 48),
              (Texts{"Intc error 16", "Intc - Anode step not completed within time limit"}));
    EXPECT_EQ(NodeErrorTexts(5, 255),
              (Texts{"Intc error 57", "Intc - An unknown command was sent to the interface board"}));
    EXPECT_EQ(NodeErrorTexts(5, 0), (Texts{"Intc error 58", "Intc - Error value not found"}));
    EXPECT_TRUE(NodeErrorTexts(5, 4).empty());
    EXPECT_EQ(NodeErrorTexts(2, 0x1f), (Texts{"CMon - Error Code 1f"}));
    EXPECT_EQ(NodeErrorTexts(8, 0x8000),
              (Texts{"PDio - An unknown command was just sent to the preamp board."}));
    // Only the prefix is compared; at(0) throws on an empty list, so a missing text fails the test
    // instead of reading past the end.
    EXPECT_EQ(NodeErrorTexts(6, 0x20).at(0).substr(0, 7), "Scan - ");
    EXPECT_TRUE(NodeErrorTexts(7, 0).empty());
    EXPECT_TRUE(NodeErrorTexts(9, 0xFFFF).empty());
}

// Gives the shared scl and multiCast tasks their queues with Init but never starts them. No task
// thread can therefore take a posted record before the test dequeues it.
class Handover : public testing::Test {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        Tasks().scl.Init();
        Tasks().multiCast.Init();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        Tasks().scl.Release();
        Tasks().multiCast.Release();
    }
    // As a member it is made before SetUp and destroyed after TearDown, so the root folder is
    // there from Init to Release.
    testkit::TempRoot m_root;
};

TEST_F(Handover, NodeErrorTextsArePostedAsInstrumentLines)
{
    PostNodeErrorTexts(Tasks().LinksForScl().multiCast, 5, 48);
    ZQQueue* queue = Tasks().multiCast.Queue();
    Texts posted;
    QMSG msg;
    // The posts were made on this same thread, so a wait of 0 is enough: the loop ends at the
    // first empty queue. Each text is copied out because the next Dequeue fills msg again.
    while (queue->Dequeue(msg, 0)) {
        EXPECT_EQ(msg.id, 56u);
        EXPECT_EQ(msg.param[1], 0u);
        posted.emplace_back(*msg.Get<TextRecord>());
    }
    EXPECT_EQ(posted, (Texts{"Intc error 16", "Intc - Anode step not completed within time limit"}));
}

TEST_F(Handover, SclLinesAndNodeRequestsGoToTheSclTaskAsRecords)
{
    const SclPort scl = Tasks().LinksForMultiCast().scl;
    std::uint32_t sequence = PostSclLine(scl, "stoprun");
    PostNodeRequest(scl, 6);
    ZQQueue* requests = Tasks().scl.RequestQueue();
    QMSG msg;
    // The line was posted before the node request, so it has to come out first. The assertions
    // stop the test before a record that did not arrive is read.
    ASSERT_TRUE(requests->Dequeue(msg, 0));
    const SCAN_MSG* line = msg.Get<SCAN_MSG>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(msg.id, 25u);
    EXPECT_EQ(line->sequence, sequence);
    EXPECT_EQ(ScanMsgText(*line), "stoprun");
    ASSERT_TRUE(requests->Dequeue(msg, 0));
    const SCAN_MSG* node = msg.Get<SCAN_MSG>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(msg.id, 17u);
    EXPECT_EQ(node->status, 66u);
    EXPECT_NE(node->payload[0] | node->payload[1] | node->payload[2] | node->payload[3], 0)
        << "NODE SCAN parsed";
}

TEST(InstrumentStatus, ZeroIsGoodTwoToThirtySevenBadOthersUndefined)
{
    struct Case {
        int status;
        int result;
        bool undefined;
    };
    // The cases sit on both sides of each limit. 1 and 38 return 1 just as 2 and 37 do, so only
    // the printed line tells an undefined status from a bad one.
    for (Case c :
         {Case{0, 0, false}, Case{1, 1, true}, Case{2, 1, false}, Case{37, 1, false}, Case{38, 1, true}}) {
        SCOPED_TRACE(c.status);
        std::array<std::byte, 64> packet{};
        // The status is a 16-bit little-endian word at byte 28; the rest of the packet stays zero.
        os::storeLE16(packet, 28, static_cast<std::uint16_t>(c.status));
        testing::internal::CaptureStdout();
        EXPECT_EQ(CheckInstrumentStatus(packet), c.result);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.empty(), !c.undefined);
        if (c.undefined) {
            EXPECT_EQ(out, "*****   ESC BUG --->  Undefined ists = " + std::to_string(c.status) +
                               " in returned packet ***\n");
        }
    }
    testing::internal::CaptureStdout();
    // An empty packet has no status word to read and counts as bad.
    EXPECT_EQ(CheckInstrumentStatus(std::span<const std::byte>()), 1);
    testing::internal::GetCapturedStdout();
}

TEST(Paths, FileTitleAndDataPath)
{
    char title[260];
    PathFileTitle("C:\\Data\\Run 7\\cap01.rsd", title);
    EXPECT_STREQ(title, "cap01");
    PathFileTitle("plain", title);
    EXPECT_STREQ(title, "plain");
    PathFileTitle("C:cap01.rsd", title);
    EXPECT_STREQ(title, "cap01") << "a drive without a folder is no part of the name";
    std::string longName(400, 'n');
    PathFileTitle(longName.c_str(), title);
    // 400 characters do not fit the 260-byte buffer: the title is cut to 256 and still ends with
    // its terminator.
    EXPECT_EQ(std::string(title).size(), 256u);

    testkit::TempRoot root;
    std::filesystem::create_directories(root / "drive_c/Data");
    // A plain file where the path needs a folder: C:\file exists, yet the check must fail, with a
    // message other than the one for a missing path.
    testkit::writeFile(root / "drive_c/file", "x");
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckDataPath("C:\\Data\\cap01.rsd"), 1);
    EXPECT_EQ(CheckDataPath("C:\\Missing\\cap01.rsd"), 0);
    EXPECT_EQ(CheckDataPath("C:\\file\\cap01.rsd"), 0);
    EXPECT_EQ(CheckDataPath("C:cap01.rsd"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Data path C:\\Data is found.\nData path C:\\Missing not found.\nC:\\file is not a "
              "directory.\nData path C: is found.\n");
}

TEST(ConfigFile, LinesSplitIntoSourceAndTarget)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "drive_c/Corvex/Firmware");
    testkit::writeFile(root / "drive_c/Corvex/Firmware/esc.bin", "x");
    ASSERT_TRUE(os::Registry::setString(kCorvexKey, "CorvexDir", "C:\\Corvex"));
    std::string source, target;
    testing::internal::CaptureStdout();
    // The leading .. is replaced by the CorvexDir value, so ..\Firmware\esc.bin becomes
    // C:\Corvex\Firmware\esc.bin. The mixed run of blanks and tab counts as one separator, and the
    // word after the target is ignored.
    EXPECT_EQ(ParseConfigLine("..\\Firmware\\esc.bin \t e:\\boot\\esc.bin trailing", source, target), 1);
    EXPECT_EQ(source, "C:\\Corvex\\Firmware\\esc.bin");
    EXPECT_EQ(target, "e:\\boot\\esc.bin");
    EXPECT_EQ(ParseConfigLine("C:\\Corvex\\Firmware\\missing.bin e:\\x", source, target), 0);
    // Without a drive the line is turned down before any file is looked for, so it leaves no
    // "Check file" line in the output compared below.
    EXPECT_EQ(ParseConfigLine("no drive here", source, target), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Check file ..\\Firmware\\esc.bin\nCheck file C:\\Corvex\\Firmware\\missing.bin\n");

    ASSERT_TRUE(os::Registry::setString(kCorvexKey, "FirmwarePath", "C:\\Corvex\\Firmware"));
    char path[260];
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetEscConfigPath(path), 0);
    ASSERT_TRUE(os::Registry::setString(kCorvexKey, "ConfigFile", "esc.cfg"));
    EXPECT_EQ(GetEscConfigPath(path), 1);
    EXPECT_STREQ(path, "C:\\Corvex\\Firmware\\esc.cfg");
    char small[10];
    // The full path has 26 characters and a terminator, so 10 bytes cannot hold it; the call fails
    // rather than give a shortened path.
    EXPECT_EQ(GetEscConfigPath(small, sizeof small), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the lines of the failed first call.
    EXPECT_EQ(out.rfind("Firmware Path is C:\\Corvex\\Firmware.\nUnable to get ESC config file name.\n", 0),
              0u)
        << out;
    EXPECT_NE(
        out.find(
            "ESC config file name is esc.cfg.\nFull path of config file is C:\\Corvex\\Firmware\\esc.cfg.\n"),
        std::string::npos);
}

namespace {
// Builds a 900-byte packet whose values show where they came from. Pair i holds 100 + i and then
// 1000 + i, so 136 can only be the first word of pair 36 and 1036 its second. The 96 pairs fill
// bytes 281 to 664 and the found flags follow directly from 665 to 856.
std::vector<std::byte> strokePacket(char direction, int type, std::uint16_t lengthWord, bool allFound)
{
    std::vector<std::byte> packet(900);
    packet[74] = static_cast<std::byte>(direction);
    packet[75] = static_cast<std::byte>(type);
    os::storeLE16(packet, 30, lengthWord);
    for (int i = 0; i < 96; ++i) {
        os::storeLE16(packet, 281 + 4 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(100 + i));
        os::storeLE16(packet, 283 + 4 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(1000 + i));
        os::storeLE16(packet, 665 + 2 * static_cast<std::size_t>(i), allFound ? 1 : 0);
    }
    return packet;
}
} // namespace

TEST(StrokeSums, TheFourthFullPacketInARowCounts)
{
    auto full = strokePacket('F', 0, 0, true);
    auto partial = strokePacket('F', 0, 0, false);
    long sum = -1;
    // The partial packet comes first because the count of full packets is kept between calls; it
    // breaks any row that earlier calls have left. The sum starts at -1 to show that 0 is really
    // written.
    EXPECT_FALSE(CountFullStrokes(partial, &sum, 96));
    EXPECT_EQ(sum, 0);
    EXPECT_FALSE(CountFullStrokes(full, &sum, 96));
    EXPECT_EQ(sum, 96);
    EXPECT_FALSE(CountFullStrokes(full, nullptr, 96));
    EXPECT_FALSE(CountFullStrokes(full, nullptr, 96));
    EXPECT_TRUE(CountFullStrokes(full, nullptr, 96));
    EXPECT_TRUE(CountFullStrokes(full, nullptr, 96));
    // 700 bytes end in the middle of the flag for index 17 (bytes 699 and 700), so the packet is
    // refused although the row before it was long enough.
    EXPECT_FALSE(CountFullStrokes(std::span<const std::byte>(full).first(700), nullptr, 96)) << "too short";
}

TEST(StrokeSums, SumsOfDataWordsAndPerCapillaryValues)
{
    // Type 3 with n = 10: m = (77 - 57) / 2 - 10 = 0 words; length 117 gives 20 words.
    auto typeThree = strokePacket('F', 3, 77, true);
    EXPECT_EQ(SumStrokeData(typeThree, nullptr, 0, 10), 0);
    os::storeLE16(typeThree, 30, 117);
    long expected = 0;
    // The 20 words are the first ten pairs read in order: even words add 100 to 109, odd words
    // 1000 to 1009, in all 1045 + 10045 = 11090.
    for (int i = 0; i < 20; ++i)
        expected += (i % 2 == 0) ? 100 + i / 2 : 1000 + i / 2;
    EXPECT_EQ(SumStrokeData(typeThree, nullptr, 0, 10), expected);
    // This length would mean (65535 - 57) / 2 - 10 = 32729 words, far more than 900 bytes can
    // hold.
    os::storeLE16(typeThree, 30, 0xFFFF);
    EXPECT_GT(SumStrokeData(typeThree, nullptr, 0, 10), 0) << "a length past the packet stops at its end";

    // Type 0, n = 60: capillaries 36..59 of forward strokes once four full packets have passed.
    auto forward = strokePacket('F', 0, 0, true);
    // Filled with 7 so that the 0 expected in value 35 must have been written by the call.
    std::vector<long> values(60, 7);
    for (int i = 0; i < 4; ++i)
        SumStrokeData(forward, values.data(), 0x1, 60);
    EXPECT_EQ(values[35], 0);
    // 100 + 36 is the first word of pair 36 from one packet, not a sum over the four calls.
    EXPECT_EQ(values[36], 136);
    EXPECT_EQ(values[59], 159);

    // A reverse stroke takes the second word of each pair, hence values from 1000 up, and stores
    // them in mirrored order.
    auto reverse = strokePacket('R', 0, 0, true);
    std::vector<long> back(60, 0);
    SumStrokeData(reverse, back.data(), 0x8, 60);
    // Pair 96 - 60 + k goes to value 2 * 60 - 97 - k: pair 36 to value 23, pair 59 to value 0.
    EXPECT_EQ(back[23], 1036);
    EXPECT_EQ(back[0], 1059);
    // Pairs 36 to 59 are 24 in number and fill values 23 down to 0, so value 24 is the first that
    // gets none.
    EXPECT_EQ(back[24], 0);
}
