// PelixSclTest.cpp -- the SCL task's refusals: data-set names, node kinds, lines while down, nested
// scripts, short templates, and a node failure nobody waited for.
#include <pelix/PelixService.h>
#include <pelix/PelixTasks.h>

#include "PelixSclProbe.h"

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The SCL task without its thread; what it hands over is read from the other tasks' queues.
class SclTask : public ::testing::Test {
protected:
    // Folders, files and registry values are in place before the first Init, so a task that reads
    // them there already finds the temporary root.
    void SetUp() override
    {
        const std::string key = std::string(kRegstoreRoot) + "\\Corvex";
        std::filesystem::create_directories(root / "scl");
        std::filesystem::create_directories(root / "data");
        os::Registry::setString(key, "SclPath", (root / "scl").string());
        os::Registry::setString(key, "DefaultDataPath", (root / "data").string());
        os::Registry::setString(key, "CapLocTemplate", (root / "template.txt").string());
        testkit::writeFile(root / "scl" / "first.scl", "TMPR 40\n");
        testkit::writeFile(root / "scl" / "second.scl", "TMPR 30\n");
        // The service's shutdown flag is the process's: a service test before this one in the
        // same process may have left it set.
        ResetShutdownState();
        testing::internal::CaptureStdout();
        for (PelixTask* task : tasks())
            task->Init();
        PelixSclProbe::setState(Tasks().scl, kStateReady);
    }
    void TearDown() override
    {
        // Release comes before the capture is ended, so its traces are captured too; the text is
        // printed only after that, when stdout is the real one again.
        for (PelixTask* task : tasks())
            task->Release();
        // The capture holds the failure messages of the case too.
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(out.c_str(), stdout);
    }
    static std::vector<PelixTask*> tasks()
    {
        return {&Tasks().multiCast, &Tasks().scl, &Tasks().watchDog, &Tasks().proc, &Tasks().test};
    }
    /// Status texts posted to MultiCast since the last call, and the script states.
    std::vector<std::string> posted()
    {
        // The queue is emptied and messages of other kinds are thrown away, so a second call does
        // not see the same texts. A case that checks two of them keeps the returned list.
        std::vector<std::string> seen;
        QMSG msg;
        while (Tasks().multiCast.Queue()->Dequeue(msg, 0)) {
            if (msg.id == kMsgStatusText) {
                seen.emplace_back(*msg.Get<TextRecord>());
            } else if (msg.id == kMsgScriptState) {
                seen.push_back("script state " + std::to_string(msg.param[1]));
            }
        }
        return seen;
    }
    /// The data-set record the watchdog got, or null.
    std::unique_ptr<SCAN_MSG> dataSetToWatchDog()
    {
        QMSG msg;
        while (Tasks().watchDog.Queue()->Dequeue(msg, 0))
            if (msg.id == kMsgDataSet)
                return msg.Take<SCAN_MSG>();
        return nullptr;
    }
    std::string traced()
    {
        // Reading the capture also ends it, so a new one starts at once; otherwise TearDown would
        // have none to end. Each call returns only the text since the last one, and that text is
        // missing from what TearDown prints.
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    testkit::TempRoot root;
};

} // namespace

TEST_F(SclTask, DataSetNames)
{
    // 270 bytes exceed the limit of 260 whatever the length of the root's own path.
    const std::string longName(270, 'r');
    // In the accepted cases an ending .esd is dropped. For Q:\nowhere\Run002.esd the folder does
    // not exist, so only Run002 is kept and put behind the default data folder.
    struct Case {
        const char* name;
        std::string path;
        std::string sent; ///< the path the watchdog gets; empty when refused
    } cases[] = {
        {"no name", "", ""},
        {"a folder that exists keeps the path", (root / "data").string() + "/Run001",
         (root / "data").string() + "/Run001"},
        {"a missing folder takes the default one", "Q:\\nowhere\\Run002.esd",
         (root / "data").string() + "/Run002"},
        {"a drive with no folder is no part of the name", "Q:Run004.esd",
         (root / "data").string() + "/Run004"},
        {"a name of 260 bytes or more", (root / "data").string() + "/" + longName, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = std::make_unique<SCAN_MSG>(kMsgDataSet);
        // The path starts 36 bytes into the payload. No terminator is copied, so the record must
        // already hold zeros behind it; with the empty path nothing is copied at all.
        std::memcpy(request->payload + 36, c.path.data(), c.path.size());
        PelixSclProbe::request(Tasks().scl, std::move(request));
        std::unique_ptr<SCAN_MSG> sent = dataSetToWatchDog();
        const std::vector<std::string> texts = posted();
        if (c.sent.empty()) {
            EXPECT_FALSE(sent);
            EXPECT_TRUE(contains(texts, "File name not specified"));
        } else {
            ASSERT_TRUE(sent);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent->payload + 36)), c.sent);
        }
    }
}

TEST_F(SclTask, ADefaultFolderWithNoRoomForTheNameIsDropped)
{
    // The default folder exists and fits the registry's 260 bytes, but leaves no room for the name.
    std::filesystem::path deep = root / "data";
    // Each round adds 61 characters, a slash and 60 letters, so a start below 190 ends between 190
    // and 250. The last part then fills up to exactly 255: from 200, a slash and 54 letters. With
    // /Run003 that makes 262, too long for 260 bytes.
    while (deep.string().size() < 190)
        deep /= std::string(60, 'd');
    deep /= std::string(255 - deep.string().size() - 1, 'e');
    std::filesystem::create_directories(deep);
    // The value changes after Init, so the expected result needs the task to read it at the time
    // of the request.
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DefaultDataPath", deep.string());
    auto request = std::make_unique<SCAN_MSG>(kMsgDataSet);
    const std::string path = "Q:\\nowhere\\Run003.esd";
    std::memcpy(request->payload + 36, path.data(), path.size());
    PelixSclProbe::request(Tasks().scl, std::move(request));
    std::unique_ptr<SCAN_MSG> sent = dataSetToWatchDog();
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent->payload + 36)), "Run003");
}

TEST_F(SclTask, ANodeCommandOfNoNodeIsRefused)
{
    auto request = std::make_unique<SCAN_MSG>(kMsgNodeCommand);
    // The first payload word is the node code, little-endian, and 99 belongs to no node.
    os::storeLE16(os::writableBytesOf(request->payload), 0, 99);
    PelixSclProbe::request(Tasks().scl, std::move(request));
    EXPECT_NE(traced().find("PelixScl():  Unsupported msg 17.\n"), std::string::npos);
    EXPECT_EQ(PelixSclProbe::currentNode(Tasks().scl), kNoNode);
}

TEST_F(SclTask, ALineWhileTheInstrumentIsDownIsDropped)
{
    // The same line is sent twice with only the state changed, so the state alone decides. The
    // drop is silent: no status text tells the sender about it.
    PelixSclProbe::setState(Tasks().scl, kStateDown);
    PelixSclProbe::request(Tasks().scl, std::make_unique<SCAN_MSG>(kMsgSclLine, "hv 5000"));
    EXPECT_TRUE(posted().empty());
    PelixSclProbe::setState(Tasks().scl, kStateReady);
    PelixSclProbe::request(Tasks().scl, std::make_unique<SCAN_MSG>(kMsgSclLine, "hv 5000"));
    EXPECT_TRUE(contains(posted(), "Executing \"hv 5000\"."));
}

TEST_F(SclTask, ASecondScriptIsRefusedAndTheFirstRunsOn)
{
    PelixSclProbe::execute(Tasks().scl, "first");
    EXPECT_TRUE(contains(posted(), "script state 47"));
    PelixSclProbe::execute(Tasks().scl, "second");
    const std::vector<std::string> texts = posted();
    EXPECT_TRUE(contains(texts, "script state 50"));
    EXPECT_TRUE(contains(texts, "Nested SCLs not supported."));
    EXPECT_TRUE(PelixSclProbe::scriptOpen(Tasks().scl));
}

TEST_F(SclTask, ATemplateNeedsAllItsValues)
{
    std::string values;
    for (int i = 0; i < 191; ++i)
        values += std::to_string(i) + "\n";
    testkit::writeFile(root / "template.txt", values);
    EXPECT_FALSE(PelixSclProbe::ReadTemplate(Tasks().scl));
    EXPECT_TRUE(contains(posted(), "Fail reading template information"));
    testkit::writeFile(root / "template.txt", values + "191\n");
    EXPECT_TRUE(PelixSclProbe::ReadTemplate(Tasks().scl));
}

TEST_F(SclTask, AFailureOfANodeNobodyWaitsForEndsTheService)
{
    // The task waits for node 3 while the packet reports another node, with the error bit 0x04 set
    // in its state byte, so the failure belongs to no command in progress.
    PelixSclProbe::setCurrentNode(Tasks().scl, 3); // Ephv
    PelixSclProbe::setInProgress(Tasks().scl, true);
    std::unique_ptr<IRSP_TYPE> packet = NewPacket();
    os::storeLE16(os::writableBytesOf(packet->bytes), kPacketKind, kMsgNodeCommand);
    os::storeLE16(os::writableBytesOf(packet->bytes), kPacketNode, 7); // Adaq's state
    packet->bytes[kPacketBody] = 0x04;
    // The packet is passed by reference and moved on, so the test's pointer is null afterwards and
    // the packet cannot be read again.
    PelixSclProbe::nodeState(Tasks().scl, packet);
    EXPECT_EQ(packet, nullptr) << "handed to MultiCast";
    const std::string out = traced();
    EXPECT_NE(out.find("crash file is PelixScl"), std::string::npos) << out;
    EXPECT_NE(out.find("Pelix():  Shutting down...\n"), std::string::npos) << out;
    EXPECT_TRUE(ShuttingDown());
}

TEST_F(SclTask, AScriptNameEndsWhereTheParserEndsIt)
{
    // The comma ends the name, so first.scl is opened and "now" is not part of the file name.
    PelixSclProbe::execute(Tasks().scl, "first,now");
    EXPECT_TRUE(contains(posted(), "script state 47"));
    EXPECT_TRUE(PelixSclProbe::scriptOpen(Tasks().scl));
    EXPECT_EQ(traced().find("is not a file"), std::string::npos);
}
