// NodeMenusTest.cpp -- the high-voltage and oven menus: what their items send, and how readings and
// error words are shown, over a board whose answers a test sets.
#include <scsidiag/Scsidiag.h>

#include <os/Clock.h>
#include <os/Root.h>
#include <scanlink/NodeErrorTable.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FakeTarget.h"

using namespace scsidiag;
using namespace scsidiagtest;

namespace {

/// A node behind the scan controller: polls answer idle, a result NV answers `results[nv]`.
class Board : public ::testing::Test {
protected:
    // Builds a fresh program over the fake target and installs the rule that answers each RECEIVE
    // with no queued reply. A request carries its command code at byte 24, its NV at 26 and its
    // data from 32. The answer has the same shape, because packet() puts 24 header bytes before
    // the 8 bytes and data built here.
    void SetUp() override
    {
        os::setClock(&clock);
        // The rule captures the fixture itself, so a test may change results or silent after SetUp
        // and the next request sees the change.
        target.echo = [this](const Bytes& request) {
            const std::uint16_t nv = os::loadLE16(request, 26);
            Bytes data(28);
            // NVs 6 and 8 are tested first, so an entry for either in results has no effect. An NV
            // without an entry answers 28 zero bytes.
            if (nv == 6 || nv == 8)
                data[0] = std::byte{2};
            else if (const auto it = results.find(nv); it != results.end())
                data = it->second;
            Bytes body(8 + data.size());
            os::storeLE16(body, 0, os::loadLE16(request, 24));
            os::storeLE16(body, 2, nv);
            // Silence is a status of 0x81 in a well-formed reply, not a timeout; the count and the
            // data still follow.
            os::storeLE16(body, 4, silent ? 0x81 : 1);
            os::storeLE16(body, 6, static_cast<std::uint16_t>(data.size()));
            std::copy(data.begin(), data.end(), body.begin() + 8);
            return packet(0x80, 0x80, body);
        };
        program =
            std::make_unique<Scsidiag>(console, [this](int) { return scsi::makeInProcessPort(target); });
        // The tests enter at commandLoop and not at run, so the target is chosen and the port
        // opened here first. The 4 matches the device that FakeTarget lists.
        program->settings().target = 4;
        program->layer().openPort();
    }
    // The clock handed to os::setClock is a member of the fixture, so it is taken back before that
    // member is destroyed.
    void TearDown() override { os::setClock(nullptr); }

    // Plays a script of typed lines through the command loop and returns what the console printed.
    // One program serves every call until SetUp runs again, so settings and packet contents left
    // by one script carry over to the next.
    std::string keys(const std::string& k)
    {
        console.feed(k);
        try {
            // ProgramEnd is an accepted way out of the loop; catching it here lets the test go on
            // to read the output.
            program->commandLoop();
        } catch (const ProgramEnd&) { }
        return console.take();
    }
    /// The data of the last packet sent to `nv`.
    Bytes sentTo(std::uint16_t nv) const
    {
        // Searches from the newest packet back, so earlier packets to the same NV are hidden but
        // not removed. Tests clear target.sent where an old packet could satisfy a check. Each
        // packet must have at least 32 bytes.
        for (auto it = target.sent.rbegin(); it != target.sent.rend(); ++it)
            if (os::loadLE16(*it, 26) == nv)
                return Bytes(it->begin() + 32, it->end());
        // An empty result means nothing went to that NV, so check the size, or use at(), before
        // reading a byte that may be absent.
        return {};
    }
    // Makes result data of `size` zero bytes with one word stored high byte first at `at`. For
    // example reading(1234) has 0x04 in byte 1 and 0xD2 in byte 2.
    static Bytes reading(std::uint16_t word, std::size_t at = 1, std::size_t size = 28)
    {
        Bytes d(size);
        os::storeBE16(d, at, word);
        return d;
    }

    testkit::TempRoot root;
    os::ScaledClock clock{0.0001}; // the 300 ms pauses between polls
    FakeTarget target;
    // Entries stay in force for the rest of the test unless they are overwritten or erased.
    std::map<std::uint16_t, Bytes> results;
    bool silent = false;
    ScriptConsole console;
    // Declared last and so destroyed first, while the console and the target it was built on still
    // exist.
    std::unique_ptr<Scsidiag> program;
};

} // namespace

// Each case checks both directions: the typed value as scaled into the data sent to NV 0x1F, and
// the reading from NV 0x20 as scaled back for display.
TEST_F(Board, HighVoltageDiagnosticsScaleTheirValuesAndReadings)
{
    struct Case {
        std::string item;
        std::string value;
        std::vector<int> sent; // data bytes from 1
        std::uint16_t reading;
        std::string shown;
    };
    // Item 3 sends volts divided by 5: 20000 gives 4000, which is 0x0FA0. Its reading is shown
    // times 2.5 as millivolts and times 5 as volts. Item 4 sends 4/3 of the microamps, so 3000
    // also gives 4000. Item 5 sends 2 for a typed 3 and shows the plain counts.
    const Case cases[] = {
        {"3",
         "20000",
         {0x0F, 0xA0},
         4000,
         "     = 10000 mVolts at TP6; the voltage setpoint DAC output\n     = 20000 Volts at the High "
         "Voltage output\n"},
        {"3", "85536", {0x0F, 0xA0}, 4000, "     = 4000 ADC counts\n"}, // taken modulo 65536 first
        {"4", "3000", {0x0F, 0xA0}, 4000, "     = 3000 uAmps Max limit at the High Voltage output\n"},
        {"5", "3", {2}, 77, "The ADC reading is = 77 counts\n"},
    };
    for (const Case& c : cases) {
        results[0x20] = reading(c.reading);
        const std::string out = keys("i51\n6\n" + c.item + "\n" + c.value + "\n255\n99\n");
        const Bytes sent = sentTo(0x1F);
        // Byte 0 is the sub-command, so the expected bytes begin at index 1; the assertion keeps
        // the indexing below within the data.
        ASSERT_GE(sent.size(), 1 + c.sent.size());
        for (std::size_t k = 0; k < c.sent.size(); ++k)
            EXPECT_EQ(std::to_integer<int>(sent[1 + k]), c.sent[k]) << c.item << " " << c.value;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_NE(out.find("\nUnknown Command\n\n"), std::string::npos); // 255 leaves with the text
    }
    // The newest packet to 0x1F is the one from the last case, so this is the sub-command of item
    // 5.
    EXPECT_EQ(std::to_integer<int>(sentTo(0x1F)[0]), 0x26);
}

// Each set bit that has a row adds one line of text. The cases cover two rows at once, a bit
// without a row, and a zero word, for the high-voltage and the oven menus.
TEST_F(Board, ErrorWordsShowTheirRowsInTableOrder)
{
    struct Case {
        std::string menu;
        std::uint16_t word;
        std::string shown;
    };
    // The high-voltage menu prints its heading even for 0x0100, which has no row, and keeps "No
    // Errors" for a word of zero. The oven menu adds nothing after its readings for 0x0100. 0x0041
    // has bits 0 and 6 set and gives two lines.
    const Case cases[] = {
        {"51\n1\n20000\n", 0x0005,
         "ERROR CONDITION(s):  error status = 5 hex\n    Electrophoresis Voltage has been shut off\n"
         "    A High Voltage interlock is open\n\n1. Set Voltage"},
        {"51\n1\n20000\n", 0x0100, "ERROR CONDITION(s):  error status = 100 hex\n\n1. Set Voltage"},
        {"51\n1\n20000\n", 0, "ERROR CONDITION(s):  error status = 0 hex\n   No Errors\n\n1. Set Voltage"},
        {"52\n1\n\n", 0x0100, "Temperature Setpoint  = 0.00 degC\n\n1. Set Temperature"},
        {"52\n1\n\n", 0x0041,
         "degC\n    The temperature is not at setpoint\n    Heaters on; temperture not rising.  Oven shut "
         "down!\n\n"},
    };
    for (const Case& c : cases) {
        // NV 0x2E serves the high-voltage cases and 0x32 the oven cases. Both are set each time,
        // so the loop need not know which menu a case opens.
        results[0x2E] = reading(c.word, 1, 20);
        results[0x32] = reading(c.word, 1, 20);
        const std::string out = keys("i" + c.menu + "255\n99\n");
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
    // Set Voltage sends its sub-command and the value high byte first.
    const Bytes sent = sentTo(0x31);
    // Later oven cases do not hide this packet, since the search goes by NV. 20000 is 0x4E20, so
    // byte 1 holds 0x4E and byte 2 holds 0x20.
    EXPECT_EQ(std::to_integer<int>(sentTo(0x2D)[0]), 1);
    EXPECT_EQ(os::loadBE16(sentTo(0x2D), 1), 20000);
    // The oven cases answered the temperature question with Enter alone, and 4400 went out: 44.00
    // degrees in hundredths.
    EXPECT_EQ(os::loadBE16(sent, 1), 4400);

    silent = true;
    const std::string out = keys("i51\n5\n255\n99\n");
    EXPECT_NE(out.find("\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n"),
              std::string::npos);
}

// The same 16-bit deviation is printed in two ways. The status reads it as signed hundredths of a
// degree, the PID read-out as an unsigned count.
TEST_F(Board, OvenDeviationIsSignedInTheStatusAndUnsignedInThePidReadOut)
{
    Bytes status(20);
    os::storeBE16(status, 3, 4400);
    // As a 16-bit word -50 is 65536 - 50 = 65486. The status shows it as -0.50 degC, the PID
    // read-out below as 65486.
    os::storeBE16(status, 7, static_cast<std::uint16_t>(-50));
    results[0x32] = status;
    std::string out = keys("i52\n3\n255\n99\n");
    EXPECT_NE(out.find("Temperature Setpoint  = 44.00 degC\n"), std::string::npos) << out;
    EXPECT_EQ(sentTo(8).at(0), std::byte{3}); // the number chosen goes with the status polls
    EXPECT_NE(out.find("Error from setpoint   = -0.50 degC\n"), std::string::npos);

    Bytes pid(28);
    // The PID result has its own layout: the heater PWM at byte 1 and the deviation at byte 3,
    // where the status has the setpoint at 3 and the deviation at 7.
    os::storeBE16(pid, 1, 500);
    os::storeBE16(pid, 3, static_cast<std::uint16_t>(-50));
    results[0x24] = pid;
    out = keys("i52\n4\n22\n255\n99\n");
    EXPECT_NE(out.find("The Error from setpoint = 65486 1/100s Deg C\n"), std::string::npos) << out;
    EXPECT_NE(out.find("The Heater PWM = 500 out of 1000\n"), std::string::npos);
    EXPECT_EQ(std::to_integer<int>(sentTo(0x23)[0]), 0x33);
    // The oven menu's text has a blank before the line end, which the high-voltage menu's text
    // does not have.
    EXPECT_NE(keys("i52\n255\n99\n").find("\nUnknown Command \n\n"), std::string::npos);
}

// Values are converted when sent and converted back when shown, with the fraction dropped each
// time, so a power may come back lower than it was typed.
TEST_F(Board, AcquisitionFrequencyAndPmtPowerGoAndComeBackTruncated)
{
    struct Case {
        std::string keys; // after the item number
        std::string item;
        std::size_t at; // first data byte the item sets
        std::vector<int> sent;
        std::string shown;
    };
    // The frequency goes as 2500 divided by the KHz: 100 gives 25 (0x0019), and 3 gives 833
    // (0x0341), which comes back as 3. Zero goes and returns as zero, with no division by it. The
    // power goes as volts times 255 / 1100: 1000 gives 231, and 231 comes back as 996.
    const Case cases[] = {
        {"100\n\n\n\n", "1", 1, {0x00, 0x19}, "Sampling Frequency 100KHz\n"},
        {"3\n\n\n\n", "1", 1, {0x03, 0x41}, "Sampling Frequency 3KHz\n"},
        {"0\n\n\n\n", "1", 1, {0, 0}, "Sampling Frequency 0KHz\n"},
        {"1100\n1000\n", "2", 6, {255, 231}, "PMT1 Power 1100V\nPMT2 Power 996V\n"},
    };
    for (const Case& c : cases) {
        target.sent.clear();
        // The board answers with what was sent, its error word 0x0011 and a 16-bit converter.
        target.echo = [base = target.echo](const Bytes& request) {
            // Other NVs, the polls among them, still get the fixture's answers through the copy of
            // the rule taken before this one replaced it.
            if (os::loadLE16(request, 26) != 0x30)
                return base(request);
            Bytes body(8 + 16);
            os::storeLE16(body, 0, 0x11);
            os::storeLE16(body, 2, 0x30);
            os::storeLE16(body, 4, 1);
            os::storeLE16(body, 6, 16);
            // The ten bytes are taken from the request for NV 0x30 itself. The check therefore
            // holds just when that request's data area still carries the values sent to 0x2F a
            // moment before.
            std::copy(request.begin() + 32, request.begin() + 42, body.begin() + 8);
            body[8 + 5] = std::byte{3}; // a conversion without a line
            // 0x0011 has bits 0 and 4 set, which give the two failure lines expected below.
            os::storeBE16(body, 8 + 10, 0x0011);
            body[8 + 12] = std::byte{16};
            return packet(0x80, 0x80, body);
        };
        // The empty lines answer the item's remaining questions with Enter.
        const std::string out = keys("i55\n" + c.item + "\n" + c.keys + "255\n99\n");
        const Bytes sent = sentTo(0x2F);
        ASSERT_GE(sent.size(), 12u);
        // Byte 0 carries the number of the menu item that was chosen.
        EXPECT_EQ(std::to_integer<int>(sent[0]), std::stoi(c.item));
        for (std::size_t k = 0; k < c.sent.size(); ++k)
            EXPECT_EQ(std::to_integer<int>(sent[c.at + k]), c.sent[k]) << c.keys;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_NE(
            out.find(
                "    The offset calibration for preamp channel #1 failed.\n"
                "    The linearity test for preamp channel #1 failed.\n\n\tData Acquisition Parameters\n"),
            std::string::npos);
        // The conversion value 3 must print neither of the known conversion lines.
        EXPECT_EQ(out.find("Convert Ch"), std::string::npos);
        EXPECT_EQ(out.find("Convert both"), std::string::npos);
        EXPECT_NE(out.find("ADC size = 16 bits\n"), std::string::npos);
        // Restores the fixture's own rule, so the next case does not wrap the wrapper of this one,
        // and starts it with a new program.
        SetUp();
    }
}

// The network error is printed and the parameters follow it. The silent reply still has 28 zero
// data bytes, which agrees with the 0KHz and the 0 channels expected.
TEST_F(Board, ASilentAcquisitionBoardSaysSoAndStillShowsTheParameters)
{
    silent = true;
    const std::string out = keys("i56\n5\n255\n99\n");
    EXPECT_NE(out.find("\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n"
                       "\n\tData Acquisition Parameters\nSampling Frequency 0KHz\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Number of Electrophoretic Channels is 0\n"), std::string::npos);
    EXPECT_EQ(sentTo(0x47).at(0), std::byte{5});
}

// Takes the first board through menu 55 with NVs 0x21 and 0x22, then the second through menu 56
// with 0x45 and 0x46, and ends with the second board's self-tests on 0x43 and 0x44.
TEST_F(Board, AcquisitionDiagnosticsOfBothBoards)
{
    // Item 12 sends the ground input without a wait, then the reading with its wait.
    results[0x22] = reading(1234);
    // The first 255 leaves the diagnostics menu and the second leaves the board's menu.
    std::string out = keys("i55\n6\n12\n2\n255\n255\n99\n");
    EXPECT_NE(out.find("The ADC reading is = 1234 counts\n"), std::string::npos) << out;
    // Records the sub-commands sent to NV 0x21 and marks polls of NV 7 with -1. Polls before the
    // first sub-command are ignored, and a run of polls counts once because the last entry is then
    // no longer positive.
    std::vector<int> order;
    for (const Bytes& p : target.sent) {
        const std::uint16_t nv = os::loadLE16(p, 26);
        if (nv == 0x21)
            order.push_back(std::to_integer<int>(p[32]));
        else if (nv == 7 && !order.empty() && order.back() > 0)
            order.push_back(-1); // a poll
    }
    ASSERT_GE(order.size(), 3u);
    // Had the program waited after the ground input, a -1 would stand between these two
    // sub-commands.
    EXPECT_EQ(order[0], 0x2C);
    EXPECT_EQ(order[1], 0x22);
    EXPECT_EQ(order[2], -1);

    // Board 2: the same heading, its own NVs; a linearity result read back.
    Bytes linearity = reading(0, 1);
    // Byte 1 is the channel and byte 2 the outcome, where 1 reads as failed.
    linearity[1] = std::byte{2};
    linearity[2] = std::byte{1};
    // Thirteen words from byte 3: the last one's low byte lies past the 28 bytes and reads 0.
    for (std::size_t i = 0; i < 12; ++i)
        os::storeBE16(linearity, 3 + 2 * i, static_cast<std::uint16_t>(100 + i));
    // The thirteenth word begins at 3 + 2 * 12 = 27. A high byte of 1 with a low byte of 0 makes
    // the 256 that ends the expected line.
    linearity[27] = std::byte{1};
    results[0x46] = linearity;
    target.sent.clear();
    out = keys("i56\n6\n7\n2\n3\n255\n255\n99\n");
    EXPECT_NE(out.find("\nADAQ Diagnostics Menu:\n"), std::string::npos);
    EXPECT_NE(
        out.find("Linearity test on channel 2 failed\nThe linearity data is: 100 101 102 103 104 105 106 107 "
                 "108 109 110 111 256\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(std::to_integer<int>(sentTo(0x45)[0]), 0x26);
    EXPECT_EQ(std::to_integer<int>(sentTo(0x45)[2]), 3);

    // Self-tests: the result word is data byte 0 high, byte 1 low.
    Bytes self(28);
    // The result word is 0x0020, so just bit 5 is set, and that bit is the linearity test of
    // channel 2.
    self[1] = std::byte{0x20};
    results[0x44] = self;
    out = keys("i56\n7\n255\n99\n");
    EXPECT_NE(out.find("    The linearity test for preamp channel #2 failed.\n"), std::string::npos) << out;
    EXPECT_EQ(sentTo(0x43).at(0), std::byte{7}); // the menu's number goes with the self-test request
    // A zero result word is the pass; the entry is replaced because the failing one would
    // otherwise stay in force.
    results[0x44] = Bytes(28);
    EXPECT_NE(keys("i56\n7\n255\n99\n").find("All Selftests Passed!\n"), std::string::npos);
}

// Checks the NV and the data bytes behind each motor item. This menu is left with 99, not with
// 255, so the scripts end in two of them.
TEST_F(Board, MotorItemsAreTypedAsWrittenAndReadAsHexadecimal)
{
    struct Case {
        std::string item;
        std::uint16_t nv;
        std::vector<std::pair<std::size_t, int>> bytes;
    };
    // Item 29 takes a value: 300 is 0x012C, sent high byte first as 1 and 44 in bytes 6 and 7.
    const Case cases[] = {
        {"10", 0x37, {{0, 0x1B}, {2, 2}}},
        {"13", 0x37, {{0, 0x1B}, {3, 2}}},
        {"20", 0x39, {{0, 0x0A}, {4, 1}}},
        {"27", 0x39, {{0, 0x1B}, {1, 2}, {4, 2}}},
        {"29\n300", 0x35, {{0, 0x17}, {6, 1}, {7, 44}}},
        {"31", 0x35, {{0, 0x1A}}},
    };
    for (const Case& c : cases) {
        target.sent.clear();
        const std::string out = keys("i54\n" + c.item + "\n99\n99\n");
        const Bytes sent = sentTo(c.nv);
        ASSERT_EQ(sent.size(), 32u) << c.item;
        for (const auto& [at, value] : c.bytes)
            EXPECT_EQ(std::to_integer<int>(sent[at]), value) << c.item << " byte " << at;
        // NV 0x0B is the completion poll. It must be present for the items that go to 0x35 and
        // absent for those that go to 0x37 and 0x39.
        EXPECT_EQ(sentTo(0x0B).empty(), c.nv != 0x35) << c.item; // only the stage waits
    }
    EXPECT_NE(keys("i54\nA\n99\n99\n").find("Command Unknown\n"), std::string::npos);

    // A stage that failed and reports its home flag uncovered.
    results[0x0B] = Bytes{std::byte{0x04}};
    // The 0x04 in the poll's answer makes the program fetch the error code, a big-endian word at
    // byte 8 of the 32 bytes from NV 0x36. The code 1 selects the text about the home flag.
    results[0x36] = reading(1, 8, 32);
    const std::string out = keys("i54\n31\n99\n99\n");
    EXPECT_NE(
        out.find(
            ".\nError stage home flag not covered\nStage has traveled beyond it's limits.  Suggest homing "
            "stage\n\n"),
        std::string::npos)
        << out;
}

// Item 0 runs a series of sub-tests. This board reports error codes with the first one, so the
// later ones must not be sent.
TEST_F(Board, SystemTestsDecodeTheirCodesAndStopAtTheFirstFailure)
{
    target.echo = [](const Bytes& request) {
        // Status 1 means the reply itself is good; the errors are in the data, one code per byte.
        // 0x0E is 14, which has a text, and 0x63 is 99, which has none.
        Bytes body(8 + 10);
        os::storeLE16(body, 0, os::loadLE16(request, 24));
        os::storeLE16(body, 4, 1);
        os::storeLE16(body, 6, 10);
        body[8] = std::byte{0x0E};
        body[9] = std::byte{0x63};
        return packet(0x80, 0x80, body);
    };
    const std::string out = keys("i10\n0\n255\n99\n");
    EXPECT_NE(
        out.find("\nERROR *******************\nERROR #14, ADAQ SOS from Scan Stage not received. (sensor, "
                 "stage or cables?)\nERROR #99, Error value not found\n"),
        std::string::npos)
        << out;
    // Only sub-test 3 went out, as the whole 32787-byte packet with the board's address.
    ASSERT_EQ(target.sent.size(), 1u);
    const Bytes& sent = target.sent.front();
    EXPECT_EQ(sent.size(), 32787u);
    EXPECT_EQ(std::to_integer<int>(sent[32]), 3);
    // The board's address is the last word of the packet: 32 + 32753 + 2 bytes give the 32787
    // checked above.
    EXPECT_EQ(os::loadLE16(sent, 32 + 32753), 0x500);
    EXPECT_EQ(out.find("Data from the ADAQ over"), std::string::npos);
    EXPECT_NE(keys("i10\n9\n255\n99\n").find("Invalid Diag Command = 9\n"), std::string::npos);
}

// With a template on disk its words, one decimal number to a line, go into the start packet
// without a question. The scan count of 0 brings the stop straight after the start.
TEST_F(Board, StartScanTakesTheTemplateItFinds)
{
    const auto templ = os::hostPath("c:\\temp\\template.dat");
    std::filesystem::create_directories(templ.parent_path());
    testkit::writeFile(templ, "5\n6\n");
    const std::string out = keys("ie\n0\n99\n");
    EXPECT_NE(out.find("opened scan.dat\nPacket#\n"), std::string::npos) << out;
    // The start with the words read (the others as the packet held them), then the stop at once.
    ASSERT_GE(target.sent.size(), 3u);
    // Points into target.sent, which is not changed again in this test, so the pointer stays
    // valid.
    const Bytes* start = nullptr;
    for (const Bytes& p : target.sent)
        if (os::loadLE16(p, 24) == 0x0E)
            start = &p;
    ASSERT_TRUE(start);
    // The start packet has 384 data bytes after the first 32, although the template gives two
    // words.
    EXPECT_EQ(start->size(), 416u);
    EXPECT_EQ(os::loadLE16(*start, 32), 5);
    EXPECT_EQ(os::loadLE16(*start, 34), 6);
    EXPECT_EQ(os::loadLE32(*start, 20), 0x23456789u);
    EXPECT_EQ(os::loadLE16(target.sent.back(), 24), 0x0F);
}

// An instrument reply as the scan commands read it: command code, status, count and data.
Bytes instrumentReply(std::uint16_t code, std::uint16_t ists, const Bytes& data = {})
{
    // Bytes 2 and 3, where the fixture's replies name their NV, stay zero here.
    Bytes body(8 + data.size());
    os::storeLE16(body, 0, code);
    os::storeLE16(body, 4, ists);
    os::storeLE16(body, 6, static_cast<std::uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), body.begin() + 8);
    return packet(0x80, 0x80, body);
}

// With the rule removed, the queued replies must match the program's receives one for one; a
// receive beyond them times out.
TEST_F(Board, ScanCaptureWritesEachPacketAsItsCountDeclares)
{
    target.echo = nullptr;
    target.replies.push_back(instrumentReply(0x11, 1, Bytes(16))); // the sensors: all well
    target.replies.push_back(instrumentReply(0x0E, 1)); // the start
    // The packet declares 8 data bytes and so is 40 bytes long, while 46 are moved. The file must
    // get the 40 and none of the 0xEE padding.
    Bytes padded = instrumentReply(0x0E, 0, Bytes(8)); // a scan packet, moved with 6 bytes more
    const Bytes declared = padded;
    padded.resize(padded.size() + 6, std::byte{0xEE});
    target.replies.push_back(padded);
    target.replies.push_back(instrumentReply(0x0F, 1)); // the stop
    // One packet is asked for; the empty line answers the question about the missing template.
    keys("ie\n1\n\n99\n");
    const std::string data = testkit::readFile(os::hostPath("c:\\temp\\scan.dat"));
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(declared.data()), declared.size()));
}

// A scan packet whose status is not 0 ends the capture early. For the statuses tied to a node the
// program then reads that node's status and prints its error word; the others give a text
// directly.
TEST_F(Board, ScanCaptureNamesTheNodeThatStoppedIt)
{
    struct Case {
        std::uint16_t status;
        std::uint16_t nv;
        std::size_t count;
        std::size_t at; // of the big-endian error word in the node's reply
        const char* text;
    };
    // The offsets count from the start of the reply packet, so 42 is data byte 10. A case whose NV
    // is 0 expects no request to a node.
    const Case cases[] = {
        {0x16, 0x30, 16, 42, "Adaq error 0x1234\n"},
        {0x17, 0x3A, 32, 61, "Beam error 0x1234\n"},
        {0x18, 0x3C, 32, 61, "Cmon error 0x1234\n"},
        {0x19, 0x2E, 20, 33, "Ephv error 0x1234\n"},
        {0x1A, 0x38, 32, 61, "Fltr error 0x1234\n"},
        {0x1B, 0x34, 16, 40, "Intc error 0x1234\n"},
        {0x1C, 0x36, 32, 61, "Scan error 0x1234\n"},
        {0x1D, 0x32, 20, 33, "Tmpr error 0x1234\n"},
        {0x15, 0, 0, 0, "Waiting on FIFO.  Check ADAQ, PDIO or PCIF cards\nISTAT_PRE_TIMEOUT\n"},
        {0x42, 0, 0, 0, "ISTAT = 0x42\n"},
    };
    const auto templ = os::hostPath("c:\\temp\\template.dat");
    std::filesystem::create_directories(templ.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A template on disk means the script needs no answer to the missing-template question.
        testkit::writeFile(templ, "1\n");
        target.sent.clear();
        target.echo = nullptr;
        target.replies.push_back(instrumentReply(0x11, 1, Bytes(16))); // the sensors: all well
        target.replies.push_back(instrumentReply(0x0E, 0)); // the start
        target.replies.push_back(instrumentReply(0x0E, 0, Bytes(8))); // a scan packet
        target.replies.push_back(instrumentReply(0x0E, c.status)); // the packet that stops it
        if (c.nv) {
            Bytes data(c.count);
            os::storeBE16(data, c.at - 32, 0x1234);
            target.replies.push_back(instrumentReply(0x11, 1, data));
        }
        target.replies.push_back(instrumentReply(0x0F, 1, Bytes{std::byte{7}, std::byte{0}})); // the stop
        // Five packets are asked for but two arrive, so the program itself must break off on the
        // second one's status.
        const std::string out = keys("ie\n5\n99\n");
        EXPECT_NE(out.find(" \r1; \r2;" + std::string(c.text)), std::string::npos) << out;
        if (c.nv) {
            // The four are the sensor request, the start, the node's status request and the stop.
            // Scan packets are received without a packet being sent for each.
            ASSERT_EQ(target.sent.size(), 4u);
            EXPECT_EQ(os::loadLE16(target.sent[2], 26), c.nv);
            // The request to the node is as long as the reply expected from it.
            EXPECT_EQ(target.sent[2].size(), 32 + c.count);
        }
        EXPECT_EQ(os::loadLE16(target.sent.back(), 24), 0x0F);
        EXPECT_TRUE(target.replies.empty());
        // Two packets went to the file as they came.
        EXPECT_EQ(std::filesystem::file_size(os::hostPath("c:\\temp\\scan.dat")), 2 * 32u + 8);
    }
}

// After the stop the program keeps receiving until it gets the stop's answer, a reply it cannot
// accept, or a timeout. Just the proper answer rewrites the template.
TEST_F(Board, StopScanTossesScanPacketsUntilItsAnswerOrABogusOne)
{
    struct Case {
        const char* what;
        std::vector<Bytes> after; // the receives after the stop's own reply
        const char* text;
        const char* templateText; // null: the file is left as it was
    };
    const Bytes scan = instrumentReply(0x0E, 0, Bytes(8));
    // The answer's data become template words, low byte first: 9, 0 is 9 and 4, 1 is 0x0104, or
    // 260. A stop reply whose status is 2 counts as bogus. In the silent case the queue runs dry
    // and the receive times out.
    const Case cases[] = {
        {"answered",
         {scan, scan,
          instrumentReply(0x0F, 1, Bytes{std::byte{9}, std::byte{0}, std::byte{4}, std::byte{1}})},
         "\r Tossed 0 scan pkt(s)\r Tossed 1 scan pkt(s) \nStop scan responded\n",
         "9\n260\n"},
        {"bogus", {scan, instrumentReply(0x0F, 2)}, "\r Tossed 0 scan pkt(s) \nBogus rsp ? on 1\n", nullptr},
        {"silent", {scan}, "\r Tossed 0 scan pkt(s)", nullptr},
    };
    const auto templ = os::hostPath("c:\\temp\\template.dat");
    std::filesystem::create_directories(templ.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::writeFile(templ, "old\n");
        target.echo = nullptr;
        target.replies.clear();
        // This first scan packet is not counted as tossed; the count starts at 0 with the next
        // one.
        target.replies.push_back(scan); // the stop's reply is a scan packet: the loop looks further
        for (const Bytes& b : c.after)
            target.replies.push_back(b);
        const std::string out = keys("if\n99\n");
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        EXPECT_EQ(testkit::readFile(templ), c.templateText ? c.templateText : "old\n");
        // Nothing may be left over, and in the answered case this shows that every scan packet
        // ahead of the answer was taken.
        EXPECT_TRUE(target.replies.empty());
    }
}

// Four sensor bits raise four questions before the scan starts. The first run answers them and
// goes on, the second leaves at the first question.
TEST_F(Board, StartScanAsksAboutStagesAndDoors)
{
    Bytes sensors(16);
    // Bit 8 is bit 0 of byte 1, the cathode stage up switch; set means open, hence the stage is
    // not up.
    os::storeLE32(sensors, 0, (1u << 8) | (1u << 21) | (1u << 24) | (1u << 27));
    results[0x34] = sensors;
    const auto base = target.echo;
    // The start and the stop get the statuses that the program expects; the sensor request and the
    // raise command still go to the fixture's rule.
    target.echo = [base](const Bytes& request) {
        const std::uint16_t code = os::loadLE16(request, 24);
        if (code == 0x0E || code == 0x0F)
            return instrumentReply(code, code == 0x0F ? 1 : 0);
        return base(request);
    };
    // The cathode stage raised (command 0 with byte 3 = 0x80), the anode stage left, both doors
    // passed with Enter, no template: go on.
    std::string out = keys("ie\n0\n0\n1\n\n\n0\n99\n");
    const std::string asked = "Cat Stage not up\n1. Continue, 2. Exit 0. Raise and continue (0)";
    EXPECT_NE(out.find(asked), std::string::npos) << out;
    EXPECT_NE(out.find("Anode Stage not up\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Filter door not closed up\nEnter to continue"), std::string::npos) << out;
    EXPECT_NE(out.find("Service door switch 2 open\nEnter to continue"), std::string::npos) << out;
    int raises = 0;
    // The raise for the cathode stage is sent once. The anode question was answered with 1, so it
    // must not add a second command.
    for (const Bytes& p : target.sent)
        if (os::loadLE16(p, 26) == 0x33) {
            ++raises;
            EXPECT_EQ(std::to_integer<int>(p[32]), 0);
            EXPECT_EQ(std::to_integer<int>(p[35]), 0x80);
        }
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(os::loadLE16(target.sent.back(), 24), 0x0F);

    // Exit at the first question: no scan starts.
    target.sent.clear();
    // The packets of the first run were cleared, so a start found below could come just from this
    // one.
    out = keys("ie\n0\n2\n99\n");
    EXPECT_NE(out.find(asked), std::string::npos) << out;
    for (const Bytes& p : target.sent)
        EXPECT_NE(os::loadLE16(p, 24), 0x0E);
}

// Checks which sub-tests each item sends, with what parameters and under which time-out. Ten zero
// data bytes mean no error codes, so each series runs to its end.
TEST_F(Board, SystemTestsSendTheirPacketsWithTheirTimeOuts)
{
    target.echo = [](const Bytes& request) {
        return instrumentReply(os::loadLE16(request, 24), 1, Bytes(10));
    };
    const std::chrono::seconds configured(program->settings().scsiTimeout);
    // The numbers in the names are offsets in the data: byte1 is packet byte 33, word2 is at 34
    // and word4 at 36, low byte first. The board word is at data byte 32753.
    struct Sent {
        int sub, byte1, word2, word4, board;
        std::size_t size;
        std::chrono::seconds timeout;
    };
    struct Case {
        const char* keys;
        std::vector<Sent> sent;
    };
    const std::chrono::seconds s30(30), s60(60);
    // Item 0 sends sub-tests 3, 1 and 2 in that order with 60 seconds each. Alone, 1 and 2 get 30
    // seconds and 3 keeps the configured time. Items 4 and 5 ask for the board first: 1 is 0x500
    // and 2 is 0x540. Their packets are one byte longer.
    const Case cases[] = {
        {"0\n",
         {{3, 10, 0x1000, 4, 0x500, 32787, s60},
          {1, 10, 0x1000, 4, 0x500, 32787, s60},
          {2, 10, 0x1000, 4, 0x500, 32787, s60}}},
        {"1\n", {{1, 10, 0x1000, 4, 0x500, 32787, s30}}},
        {"2\n", {{2, 10, 0x1000, 4, 0x500, 32787, s30}}},
        {"3\n", {{3, 10, 0x1000, 4, 0x500, 32787, configured}}},
        {"4\n2\n1\n100\n", {{4, 1, 100, 4, 0x540, 32788, configured}}},
        {"5\n1\n4\n3000\n", {{5, 10, 3000, 4, 0x500, 32788, configured}}},
        {"5\n2\n0\n", {{5, 10, 0x1000, 0, 0x540, 32788, configured}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        target.sent.clear();
        // Cleared together with the packets, because the checks below pair the two lists by index.
        target.timeouts.clear();
        const std::string out = keys(std::string("i10\n") + c.keys + "255\n99\n");
        EXPECT_NE(out.find("\n   TESTS PASS..   No Errors\n"), std::string::npos) << out;
        ASSERT_EQ(target.sent.size(), c.sent.size());
        for (std::size_t i = 0; i < c.sent.size(); ++i) {
            const Bytes& p = target.sent[i];
            const Sent& e = c.sent[i];
            EXPECT_EQ(std::to_integer<int>(p[32]), e.sub) << i;
            EXPECT_EQ(std::to_integer<int>(p[33]), e.byte1) << i;
            EXPECT_EQ(os::loadLE16(p, 34), e.word2) << i;
            EXPECT_EQ(os::loadLE16(p, 36), e.word4) << i;
            EXPECT_EQ(os::loadLE16(p, 32 + 32753), e.board) << i;
            EXPECT_EQ(p.size(), e.size) << i;
            EXPECT_EQ(target.timeouts[i], e.timeout) << i;
        }
        // An item's own time-out must not remain in the settings, where later commands would pick
        // it up.
        EXPECT_EQ(std::chrono::seconds(program->settings().scsiTimeout), configured);
    }
}

TEST_F(Board, MacrosAreBuiltOnTheSkeletonAndFollowedToTheirEnd)
{
    // Returns a copy of the newest packet with command code 0x16, or an empty one if there is
    // none.
    auto lastMacro = [&] {
        for (auto it = target.sent.rbegin(); it != target.sent.rend(); ++it)
            if (os::loadLE16(*it, 24) == 0x16)
                return *it;
        return Bytes{};
    };
    // A macro is a row of 36-byte records from packet byte 32. The span points into the packet, so
    // pass a named packet and not a temporary.
    auto record = [](const Bytes& p, std::size_t r) {
        return std::span<const std::byte>(p).subspan(32 + 36 * r, 36);
    };
    // The board answers every status with status word 1: complete at the first poll.
    std::string out = keys("i16\n1\n99\n99\n");
    EXPECT_NE(out.find("MACRO\n"), std::string::npos);
    EXPECT_NE(out.find("\nMacro complete\n\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("macro_step"), std::string::npos);
    Bytes fill = lastMacro();
    // 32792 is 32 + 36 * 910, so the packet is sent with room for 910 records however short the
    // macro is.
    ASSERT_EQ(fill.size(), 32792u);
    EXPECT_EQ(os::loadLE16(record(fill, 0), 0), 0x33);
    EXPECT_EQ(std::to_integer<int>(record(fill, 0)[4 + 5]), 0x89);
    EXPECT_EQ(os::loadBE16(record(fill, 10), 4 + 1), 360);
    // 370 is stored high byte first here, while the same field of record 15 holds 60 low byte
    // first.
    EXPECT_EQ(os::loadBE16(record(fill, 13), 2), 370);
    EXPECT_EQ(os::loadLE16(record(fill, 15), 2), 60);
    // The text is 16 characters, filled up with blanks, and a zero byte must follow it, since the
    // string is built up to the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record(fill, 6).data()) + 10), "Applying High   ");
    // A first word of 0 marks the end of the macro.
    EXPECT_EQ(os::loadLE16(record(fill, 34), 0), 0);

    // Flush ends at record 30; the records after it keep what the fill left.
    keys("i16\n2\n99\n99\n");
    const Bytes flush = lastMacro();
    EXPECT_EQ(os::loadLE16(record(flush, 30), 0), 0);
    EXPECT_EQ(os::loadLE16(record(flush, 31), 0), 0x0C);
    EXPECT_EQ(std::to_integer<int>(record(flush, 32)[4]), 0x1B);
    // Record 34 held the fill's end mark and reads 0x33 here, so that mark does not survive into
    // the next macro.
    EXPECT_EQ(os::loadLE16(record(flush, 34), 0), 0x33);

    EXPECT_NE(keys("i16\n4\n99\n99\n").find("\nJust had to try it didn't you!!!!!!!!!!!\n\n"),
              std::string::npos);
}

// Goes through items that send one command and wait for it on NV 0x0C, then through those that
// send nothing, and last the menu key that shares a command with an item.
TEST_F(Board, InterfaceItemsSendTheirCommandBytes)
{
    struct Case {
        std::string item;
        std::uint16_t nv;
        std::size_t count;
        std::vector<std::pair<std::size_t, int>> bytes;
    };
    // Commands to 0x33 carry 24 data bytes and those to 0x2B carry 28. Items 41, 43 and 44 share
    // command 0x31 and differ in byte 5.
    const Case cases[] = {
        {"0", 0x33, 24, {{0, 0}, {3, 0x80}}},  {"7", 0x33, 24, {{0, 7}}},
        {"17", 0x33, 24, {{0, 0x12}}},         {"30", 0x33, 24, {{0, 0x24}}},
        {"33", 0x33, 24, {{0, 0x27}}},         {"41", 0x33, 24, {{0, 0x31}, {5, 3}}},
        {"43", 0x33, 24, {{0, 0x31}, {5, 1}}}, {"44", 0x33, 24, {{0, 0x31}, {5, 4}}},
        {"52", 0x33, 24, {{0, 0x36}, {5, 2}}}, {"46", 0x33, 24, {{0, 0x33}}},
        {"81", 0x2B, 28, {{0, 0x1A}}},         {"90", 0x2B, 28, {{0, 0x17}}},
        {"92", 0x33, 24, {{0, 0x37}}},
    };
    for (const Case& c : cases) {
        target.sent.clear();
        const std::string out = keys("i53\n" + c.item + "\n255\n99\n");
        const Bytes sent = sentTo(c.nv);
        ASSERT_EQ(sent.size(), c.count) << c.item;
        for (const auto& [at, value] : c.bytes)
            EXPECT_EQ(std::to_integer<int>(sent[at]), value) << c.item << " byte " << at;
        EXPECT_FALSE(sentTo(0x0C).empty()) << c.item; // the completion wait
    }

    // Item 15 only waits; 19 is listed but unknown and sends nothing.
    target.sent.clear();
    std::string out = keys("i53\n15\n255\n99\n");
    EXPECT_NE(out.find(".\nNo Error\n"), std::string::npos) << out;
    EXPECT_TRUE(sentTo(0x33).empty());
    target.sent.clear();
    out = keys("i53\n19\n255\n99\n");
    EXPECT_NE(out.find("Command unknown\n"), std::string::npos);
    EXPECT_TRUE(sentTo(0x33).empty());

    // The solenoid tests need the PCB-test flag; with it, 38 sets its two data bytes.
    target.sent.clear();
    keys("i53\n38\n255\n99\n");
    EXPECT_TRUE(sentTo(0x2B).empty());
    // The flag is off in a new program, as the check above relies on, and stays set for the rest
    // of this test.
    program->settings().pcbTest = true;
    keys("i53\n38\n255\n99\n");
    const Bytes solenoids = sentTo(0x2B);
    ASSERT_EQ(solenoids.size(), 28u);
    EXPECT_EQ(std::to_integer<int>(solenoids[0]), 0x0D);
    EXPECT_EQ(std::to_integer<int>(solenoids[1]), 0xFB);
    EXPECT_EQ(std::to_integer<int>(solenoids[2]), 0xFF);

    // The service door of the instrument menu is the same latch command with its wait.
    target.sent.clear();
    keys("ib\n99\n");
    ASSERT_EQ(sentTo(0x33).size(), 24u);
    // 0x27 is the command that item 33 sends in the table above.
    EXPECT_EQ(std::to_integer<int>(sentTo(0x33)[0]), 0x27);
    EXPECT_FALSE(sentTo(0x0C).empty());
}

// Each typed line goes out as its own command with the text from data byte 6, in a field of 16
// characters and a closing zero.
TEST_F(Board, InterfaceLcdLinesAreBlankFilledAndTerminated)
{
    const std::string out = keys("i53\n20\nHELLO\nA LINE OF EIGHTEEN\n255\n99\n");
    const std::string ruler = "1-------------16\n";
    const std::size_t first = out.find("Enter 1st 16 char string\n" + ruler);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("Enter 2nd 16 char string\n" + ruler, first), std::string::npos) << out;
    std::vector<Bytes> lines;
    for (const Bytes& p : target.sent)
        if (os::loadLE16(p, 26) == 0x33)
            lines.emplace_back(p.begin() + 32, p.end());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::to_integer<int>(lines[0][0]), 0x17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[0].data()) + 6, 5), "HELLO");
    // HELLO fills bytes 6 to 10, so its zero is at 11 and the blanks of the field begin after it.
    EXPECT_EQ(std::to_integer<int>(lines[0][11]), 0);
    EXPECT_EQ(std::to_integer<char>(lines[0][12]), ' ');
    EXPECT_EQ(std::to_integer<int>(lines[1][0]), 0x19);
    // The typed line has 18 characters; the last two are cut, and the zero lands at 6 + 16 = 22.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[1].data()) + 6, 16), "A LINE OF EIGHTE");
    EXPECT_EQ(std::to_integer<int>(lines[1][22]), 0);
}

TEST_F(Board, InterfaceErrorsAndSensorDisplays)
{
    // A failed command: its code read from the sensor NV, shown between star lines.
    results[0x0C] = Bytes{std::byte{0x04}};
    // The error code is the big-endian word at byte 8 of the sensor data. 0x77 has no text, so the
    // fallback is shown.
    results[0x34] = reading(0x77, 8, 16);
    const std::string stars = "*******************************************************\n";
    std::string out = keys("i53\n3\n255\n99\n");
    EXPECT_NE(out.find(stars + "Error value not found\n" + stars), std::string::npos) << out;
    // The console's own wording of the array holder's code.
    results[0x34] = reading(0x4A, 8, 16);
    out = keys("i53\n3\n255\n99\n");
    EXPECT_NE(out.find(stars + "Capillary array holder is up.  Please lower.\n" + stars), std::string::npos)
        << out;
    // Without this the following items would still be answered as failed.
    results.erase(0x0C);

    // One set of sensor bytes serves the four displays below. In byte 1 a clear bit shows as
    // closed and a set bit as open, so 0x22 gives up closed and down open.
    Bytes sensors(16);
    sensors[1] = std::byte{0x22}; // Sensor1: stage up closed, not down, tank present
    sensors[2] = std::byte{0x05};
    sensors[4] = std::byte{0x31}; // Y at the back, X unknown, Z-lock disengaged
    sensors[10] = std::byte{100};
    sensors[12] = std::byte{3};
    results[0x34] = sensors;
    out = keys("i53\n32\n255\n99\n");
    EXPECT_NE(out.find("High pressure is 477 PSI\n"), std::string::npos) << out;

    // The tank line reports that the stage is not down, although the byte has the tank present.
    // The last byte set, 12, is the indexer position.
    out = keys("i53\n34\n255\n99\n");
    EXPECT_NE(out.find("\nCathode stage up mechanical *Closed*\tCathode stage down mechanical *Open*\n\n"
                       "Cathode stage in left (1) mechanical *Closed*\n"
                       "Cathode stage in right (2) mechanical *Closed*\n\n"
                       "Cathode array stage mechanical *Down*\n\n"
                       "Cathode Tank *Stage not down* \n\n"
                       "Indexer Y Position is * @ Y2(BACK) *\n"
                       "Indexer X Position is * Idx LEFT/RIGHT UNKNOWN *\n\n"
                       "Cathode Stage Z-Lock is * DISENGAGED *\n\n"
                       "Indexer Position is 3\n"),
              std::string::npos)
        << out;

    out = keys("i53\n35\n255\n99\n");
    EXPECT_NE(out.find("\nAnode stage up 2 Optical *Not Blocked*\tAnode stage up 1 Optical *Blocked*\n\n"
                       "Clamp unlocked Optical *Not Blocked*\tClamp locked Optical *Blocked*\n\n"),
              std::string::npos)
        << out;

    // Item 31 prints the raw bytes in hexadecimal without padding, so 0x05 appears as 0x5,
    // followed by a line for each bit.
    out = keys("i53\n31\n255\n99\n");
    EXPECT_NE(out.find("\nSensor1 0x22\nBIT 0    Cathode stage up mechanical           \t *Closed*\n"
                       "BIT 1    Cathode stage down mechanical         \t *Open*\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nCathode Tank *Stage not down* \n\nSensor2 0x5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Sensor Data 0\nBIT 0    Led board                  \t NOT PRESENT\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("BIT 7    Laser is at full power high true  \t FALSE\n\nLast Index Pos = 3\n"),
              std::string::npos)
        << out;
}

// Every code the interface board sends shows the shared text, but for the console's own wording of
// the array holder's; the pressure code the console once lacked has its text as well.
TEST(InterfaceErrorTexts, EveryCodeHasItsText)
{
    // 0x4A is skipped because the console words it differently; its own text is checked after the
    // loop.
    for (const NodeErrorRow& row : NodeErrorRows(NodeErrorKind::Interface))
        if (row.code != 0x4A) {
            EXPECT_STREQ(interfaceErrorText(row.code), row.text) << std::hex << row.code;
        }
    EXPECT_STREQ(interfaceErrorText(0x4A), "Capillary array holder is up.  Please lower.");
    EXPECT_STREQ(interfaceErrorText(0xC6), "High-pressure supply is too high.  Pressure not applied.");
    EXPECT_STREQ(interfaceErrorText(0x14), "Error value not found");
    // 0x1004A has 0x4A in its low bits, so this fails if the code is cut to 16 bits before the
    // lookup.
    EXPECT_STREQ(interfaceErrorText(0x1004A), "Error value not found");
}
