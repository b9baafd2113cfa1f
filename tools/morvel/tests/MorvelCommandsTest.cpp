// MorvelCommandsTest.cpp -- the lines the instrument commands send, and failed queueing.
#include <morvel/HostRecord.h>
#include <morvel/MorvelCommands.h>

#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace morvel;

namespace {

// Runs MorvelCommands with no window and no link by giving it two callbacks of its own: one takes
// each outgoing message, the other takes each text meant for the user. The tests issue a command,
// then compare the recorded messages and texts with the expected ones. Setting refuse makes the
// first sends fail, which exercises the error path. The callbacks hold a pointer to their
// Recorder, so it must not be copied or moved.
struct Recorder {
    std::vector<SCAN_MSG> sent;
    std::vector<std::string> shown;
    int refuse = 0; ///< refuse this many sends first
    MorvelCommands commands{[this](std::unique_ptr<SCAN_MSG> msg) {
                                if (refuse > 0) {
                                    --refuse;
                                    return 0;
                                }
                                // Stores a copy, because the message itself is destroyed with msg
                                // when the callback returns.
                                sent.push_back(*msg);
                                return 1;
                            },
                            [this](const std::string& text) { shown.push_back(text); }};

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const SCAN_MSG& m : sent) {
            // Text can be read only from a line message, so a wrong id is flagged here without
            // stopping the test.
            EXPECT_EQ(m.id, 25u);
            out.push_back(ScanMsgText(m));
        }
        return out;
    }
};

HOST_STATUS anode(std::uint8_t bits)
{
    HOST_STATUS r;
    r.bytes[host::kAnode] = bits;
    return r;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(MorvelCommands, AnodeStageMovesOpenALockedClampFirst)
{
    struct Case {
        int id;
        std::uint8_t anodeBits;
        Lines lines;
    };
    // Bit 0x04 marks the clamp as locked. 0x26 is 0x20 + 0x04 + 0x02, so it counts as locked too,
    // while 0x08 does not. Raising closes the clamp again afterwards; lowering leaves it open.
    const Case cases[] = {
        {ID_RAISE_ANOSTAGE, 0x04, {"clamp open", "anostage raise", "clamp close"}},
        {ID_RAISE_ANOSTAGE, 0x08, {"anostage raise"}},
        {ID_LOWER_ANOSTAGE, 0x08, {"anostage lower"}},
        {ID_LOWER_ANOSTAGE, 0x26, {"clamp open", "anostage lower"}},
        {ID_RAISE_CATSTAGE, 0, {"catstage raise ignore"}},
        {ID_LASER_ON, 0, {"laser blue idle"}},
        {ID_OPEN_SERVICE_DOOR, 0, {"SrvcDoor Open"}},
        {ID_ABORT, 0, {"abort"}},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_TRUE(r.commands.RunInstrumentCommand(c.id, anode(c.anodeBits)));
        EXPECT_EQ(r.lines(), c.lines) << c.id;
    }
    Recorder r;
    // An id that is no instrument command returns false and sends nothing.
    EXPECT_FALSE(r.commands.RunInstrumentCommand(33038, anode(0)));
    EXPECT_TRUE(r.sent.empty());
}

TEST(MorvelCommands, AFailedLineIsReportedAndTheNextStillGoes)
{
    Recorder r;
    // Only the first of the three lines, "clamp open", is refused, so one text is shown and the
    // other two lines still go out in order.
    r.refuse = 1;
    r.commands.RunInstrumentCommand(ID_RAISE_ANOSTAGE, anode(0x04));
    EXPECT_EQ(r.lines(), (Lines{"anostage raise", "clamp close"}));
    EXPECT_EQ(r.shown, (Lines{"Fail sending message."}));
}

TEST(MorvelCommands, NodeCommandCarriesTheParsersRecord)
{
    Recorder r;
    ASSERT_EQ(r.commands.SendNodeCommand("Node Scan"), 1);
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].id, 17u);
    EXPECT_EQ(r.sent[0].status, 66u);
    std::uint8_t expected[kSclOutputSize] = {};
    int id = 0;
    ASSERT_EQ(ParseSCL("Node Scan", &id, expected, nullptr), 0);
    EXPECT_EQ(id, 17);
    EXPECT_EQ(std::memcmp(r.sent[0].payload, expected, kSclOutputSize), 0);
}

TEST(MorvelCommands, SclLineIsCutToThePayload)
{
    Recorder r;
    // 1008 characters fit. With "bcd" added the line has 1011, and the last three are dropped;
    // their letters differ from the filling, so a cut at the wrong end would show.
    const std::string full(1008, 'a');
    r.commands.SendSclLine(full + "bcd");
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(ScanMsgText(r.sent[0]), full);
}
