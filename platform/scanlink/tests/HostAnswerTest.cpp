// HostAnswerTest.cpp -- what a host status record answers, and a node error's texts.
#include <scanlink/HostAnswer.h>
#include <scanlink/HostWatch.h>
#include <scanlink/NodeErrors.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>

namespace {

// Checks how a raw host status record is decoded into an answer, when script lines are refused,
// and which texts a node error gives. This helper builds the records by writing little-endian
// words at the fields' offsets, and the tests then change single bytes where they need more. It
// puts node 5 and code 48 into every record, so a test can tell whether the decoder passes them on
// or holds them back.
HOST_STATUS record(std::uint32_t code, std::uint32_t instrumentState = 61, std::uint32_t fileState = 0)
{
    HOST_STATUS host;
    auto bytes = std::span(reinterpret_cast<std::byte*>(host.bytes), kHostStatusSize);
    os::storeLE32(bytes, kHostStateCode, code);
    os::storeLE32(bytes, kHostInstrumentState, instrumentState);
    os::storeLE32(bytes, kHostFileState, fileState);
    os::storeLE32(bytes, kHostErrorNode, 5);
    os::storeLE32(bytes, kHostErrorCode, 48);
    return host;
}

} // namespace

TEST(HostAnswer, StateCodesBecomeResultCodes)
{
    struct Case {
        std::uint32_t code, instrumentState;
        // Passed as the decoder's second argument, which the session sets when the record's
        // sequence is that of its last send.
        bool ours;
        int result, errorFlag;
    };
    // The instrument state can outweigh the code: 54 gives 30 in state 61 but 32 in state 59, and
    // 47 gives 31 in state 61 but 33 in state 60.
    const Case
        cases
            [] =
                {
                    {54, 61, true, 30, 0}, // completed: "Done"
                    {48, 61, true, 7, 1}, // node error, node and code from the record
                    {52, 61, true, 4, 1},   {50, 61, true, 3, 1},
                    {50, 61, false, 31, 0}, // somebody else's script was refused
                    {39, 61, true, 1, 1},   {40, 61, true, 0, 1},
                    {41, 61, true, 2, 1},   {53, 61, true, 6, 1},
                    {47, 61, true, 31, 0},  {0, 61, true, 31, 0},
                    {49, 61, true, 12, 1}, // no answer from the instrument: another close reason
                    {66, 62, true, 12, 1},  {54, 59, true, 32, 1},
                    {47, 60, true, 33, 1},
                };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " in state " << c.instrumentState);
        HostAnswer a = TranslateHostRecord(record(c.code, c.instrumentState), c.ours);
        EXPECT_EQ(a.code, c.result);
        EXPECT_EQ(a.errorFlag, c.errorFlag);
        EXPECT_EQ(a.downOrReboot, c.instrumentState == 59 || c.instrumentState == 60);
        // Every record carries node 5 and code 48, yet they may show only with result 7; any other
        // result must report zeros.
        EXPECT_EQ(a.node, c.result == 7 ? 5 : 0);
        EXPECT_EQ(a.nodeCode, c.result == 7 ? 48 : 0);
    }
}

TEST(HostAnswer, ReadingsTemperatureAndStates)
{
    HOST_STATUS host = record(47, 62, 2);
    auto bytes = std::span(reinterpret_cast<std::byte*>(host.bytes), kHostStatusSize);
    // A full-scale byte of 255 reads as 1100, so 51, a fifth of it, must read as 220. The other
    // two readings are not set here and must come out as -1.
    host.bytes[kHostReading1] = 255;
    host.bytes[kHostReading2] = 51;
    // 40.00 degrees, as the oven's block keeps it: big-endian hundredths.
    host.bytes[kHostTemperature] = 0x0F;
    // The bytes 0x0F 0xA0 make 4000, hence 40.00; read in the other order they would make 40975.
    host.bytes[kHostTemperature + 1] = 0xA0;
    os::storeLE32(bytes, kHostPaused, 1);
    os::storeLE32(bytes, kHostLastSequence, 4242);
    std::memcpy(host.bytes + kHostInstrumentId, "CVX0012345ZZZZ", 14); // not terminated in its field
    // The length of 42 is the sentence's 41 characters and its terminator.
    std::memcpy(host.bytes + kHostAutofocusText, "New focus position is 12 steps from home.", 42);
    HostAnswer a = TranslateHostRecord(host, false);
    EXPECT_EQ(a.readings[0], 1100);
    EXPECT_EQ(a.readings[1], 220);
    EXPECT_EQ(a.readings[2], -1);
    EXPECT_EQ(a.readings[3], -1);
    EXPECT_FLOAT_EQ(a.temperature, 40.0f);
    EXPECT_EQ(a.instrumentId, "CVX0012345Z") << "at most the field's 11 bytes";
    EXPECT_EQ(a.autofocusText, "New focus position is 12 steps from home.");
    EXPECT_EQ(a.sequence, 4242u);
    EXPECT_TRUE(a.acquiring);
    EXPECT_TRUE(a.pausing);
    EXPECT_FALSE(a.pelixDown);
    // Takes a fresh record, since the one above is in state 62 and must not count as down.
    EXPECT_TRUE(TranslateHostRecord(record(0, 59, 4), false).pelixDown);
}

TEST(HostAnswer, ScriptsAreRefusedWhileTheyWouldBeDropped)
{
    struct Case {
        std::uint32_t instrumentState, fileState;
        bool refused;
    };
    // States 59 and 60 refuse whatever the file state; in state 61 the file state decides, with 4
    // refusing and 0 not.
    for (Case c :
         {Case{59, 0, true}, Case{60, 3, true}, Case{61, 4, true}, Case{61, 0, false}, Case{62, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.instrumentState << "/" << c.fileState);
        EXPECT_EQ(HostRefusesScripts(record(47, c.instrumentState, c.fileState)), c.refused);
    }
}

TEST(NodeErrors, TextIsTheNodeNameAndLinesItsErrorWord)
{
    CNodeErrors errors;
    std::string text;
    std::vector<std::string> lines;
    errors.GetString(5, 48, &text, lines);
    // Code 48 is 0x30, row 16 of the interface table counted from zero, which gives the number in
    // the first line.
    EXPECT_EQ(text, "Intc: ");
    EXPECT_EQ(lines, (std::vector<std::string>{"Intc error 16",
                                               "Intc - Anode step not completed within time limit"}));
    // 0x11 has the bits 0x01 and 0x10 set, so two lines are due, in table order.
    errors.GetString(7, 0x11, &text, lines);
    EXPECT_EQ(text, "Tmpr: ");
    EXPECT_EQ(lines, (std::vector<std::string>{"Tmpr - The temperature is not at setpoint",
                                               "Tmpr - The electrophoresis compartment door is open"}));
    // 9 is the first index past the nine nodes. Both outputs still hold the previous node's texts,
    // so this also shows that they are cleared, and the full word shows that it is the index that
    // empties them.
    for (int node : {9, -1, 1000}) {
        errors.GetString(node, 0xFFFF, &text, lines);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(lines.empty());
    }
}
