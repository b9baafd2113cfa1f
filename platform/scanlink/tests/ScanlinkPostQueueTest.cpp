// ScanlinkPostQueueTest.cpp -- the posts a window behind the scan controller finds at its turn.
#include <scanlink/HostAnswer.h>
#include <scanlink/HostWatch.h>
#include <scanlink/ScanlinkPostQueue.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

using Edit = std::function<void(HOST_STATUS&)>;

// A view onto the record's own bytes, not a copy: what os::storeLE32 writes through it changes
// host, which must outlive the span.
std::span<std::byte> bytesOf(HOST_STATUS& host)
{
    return std::span(reinterpret_cast<std::byte*>(host.bytes), kHostStatusSize);
}

// A record of a ready instrument running script 7, edited by `edit`.
ScanlinkPost answer(const Edit& edit = {})
{
    auto host = std::make_shared<HOST_STATUS>();
    os::storeLE32(bytesOf(*host), kHostInstrumentState, 61);
    os::storeLE32(bytesOf(*host), kHostLastSequence, 7);
    // An empty std::function tests false, and calling it would throw. The edit runs after the
    // defaults, so it can replace state 61 or sequence 7.
    if (edit)
        edit(*host);
    return {kScanlinkAnswerMessage, host, nullptr};
}

// All four bytes carry the number, so a test can tell packets apart by their first byte.
ScanlinkPost packet(std::uint8_t number)
{
    return {kScanlinkPacketMessage, nullptr,
            std::make_shared<const std::vector<std::byte>>(4, std::byte(number))};
}

std::vector<ScanlinkPost> turn(ScanlinkPostQueue& queue)
{
    std::vector<ScanlinkPost> taken;
    // StartTurn is asked once and its count bounds the loop, so posts added later stay for another
    // turn. An empty Next is skipped and still uses up one step.
    for (std::size_t n = queue.StartTurn(); n > 0; --n)
        if (std::optional<ScanlinkPost> post = queue.Next())
            taken.push_back(std::move(*post));
    return taken;
}

Edit word(std::size_t at, std::uint32_t value)
{
    // Captures by value, because the edit runs after word has returned.
    return [=](HOST_STATUS& host) { os::storeLE32(bytesOf(host), at, value); };
}

Edit text(std::size_t at, const char* value)
{
    // Copies the characters without their terminator, so where the text ends depends on the bytes
    // already in the record.
    return [=](HOST_STATUS& host) { std::memcpy(host.bytes + at, value, std::strlen(value)); };
}

} // namespace

// Records that differ only in readings replace one another while they wait. Add returns true only
// for the first of the 200, so the sum of its results is 1, and the single post left holds reading
// 200.
TEST(ScanlinkPostQueue, ABurstOfReadingsAsksForOneTurnAndLeavesTheLatest)
{
    ScanlinkPostQueue queue;
    int asked = 0;
    for (std::uint8_t reading = 1; reading <= 200; ++reading)
        asked += queue.Add(answer([=](HOST_STATUS& host) {
            host.bytes[kHostReading1] = reading;
            host.bytes[kHostTemperature + 1] = reading;
        }));
    EXPECT_EQ(asked, 1);
    const std::vector<ScanlinkPost> taken = turn(queue);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].answer->bytes[kHostReading1], 200);
    // Integer arithmetic: 200 * 1100 / 255 is 220000 / 255, which gives 862.
    EXPECT_EQ(TranslateHostRecord(*taken[0].answer, false).readings[0], 200 * 1100 / 255);
    EXPECT_FALSE(queue.Next());
    // The next post after the turn began asks for another.
    EXPECT_TRUE(queue.Add(answer()));
}

// Each case changes something other than a reading, so the record must neither replace the one
// before it nor be replaced by the one after. Losing it would hide an event from the window, such
// as a refusal or a finished script.
TEST(ScanlinkPostQueue, ARecordThatSaysMoreThanItsReadingsIsKept)
{
    struct Case {
        const char* what;
        Edit edit;
    };
    const Case cases[] = {
        {"a finished script", word(kHostStateCode, 54)},
        {"another script's answer", word(kHostLastSequence, 8)},
        {"a refusal", word(kHostStateCode, 50)},
        {"a node error",
         [](HOST_STATUS& host) {
             // Both words are set here: the node number 5 goes together with state code 48.
             word(kHostStateCode, 48)(host);
             word(kHostErrorNode, 5)(host);
         }},
        {"an instrument rebooting", word(kHostInstrumentState, 60)},
        {"acquiring", word(kHostFileState, 2)},
        {"pausing", word(kHostPaused, 1)},
        {"an autofocus text", text(kHostAutofocusText, "Focus 3")},
        {"the instrument's line", text(kHostInstrumentLine, "Instrument down")},
        {"the instrument's identifier", text(kHostInstrumentId, "ZQ02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record that says more, then the state before it again: neither gives way.
        ScanlinkPostQueue queue;
        queue.Add(answer());
        queue.Add(answer(c.edit));
        // Back to the first record's state apart from the reading. Three posts must remain,
        // although the first and third differ only in that reading.
        queue.Add(answer([&](HOST_STATUS& host) { host.bytes[kHostReading1] = 9; }));
        const std::vector<ScanlinkPost> taken = turn(queue);
        ASSERT_EQ(taken.size(), 3u);
        // Compares the whole record with one freshly built from the same edit, so a merge that
        // changed any byte would show.
        EXPECT_EQ(std::memcmp(taken[1].answer->bytes, answer(c.edit).answer->bytes, kHostStatusSize), 0);
        EXPECT_EQ(taken[2].answer->bytes[kHostReading1], 9);
    }
}

// Only neighbouring records may merge. Eight posts go in and seven remain: reading 3 replaces
// reading 2, while reading 1 stays because packets stand between them. The two equal packets are
// both kept, since packets are not merged even when their bytes match.
TEST(ScanlinkPostQueue, PacketsAndAnnouncementsStayInOrderBetweenRecords)
{
    ScanlinkPostQueue queue;
    const auto reading = [](std::uint8_t value) {
        return answer([=](HOST_STATUS& host) { host.bytes[kHostReading1] = value; });
    };
    EXPECT_TRUE(queue.Add({kScanlinkConnectedMessage, nullptr, nullptr}));
    EXPECT_FALSE(queue.Add(reading(1)));
    EXPECT_FALSE(queue.Add(packet(1)));
    EXPECT_FALSE(queue.Add(packet(1)));
    EXPECT_FALSE(queue.Add(reading(2)));
    EXPECT_FALSE(queue.Add(reading(3)));
    EXPECT_FALSE(queue.Add(packet(2)));
    EXPECT_FALSE(queue.Add({kScanlinkGoneMessage, nullptr, nullptr}));
    // A turn handles the posts queued when it began; what arrives meanwhile asks for the next.
    EXPECT_EQ(queue.StartTurn(), 7u);
    // Added after StartTurn, so it returns true although seven posts are still waiting, and it is
    // not among those seven.
    EXPECT_TRUE(queue.Add(reading(4)));
    std::vector<unsigned> messages;
    std::vector<int> numbers;
    // Takes exactly the seven posts counted above; one more call to Next would take reading 4 too
    // early.
    for (int n = 0; n < 7; ++n) {
        std::optional<ScanlinkPost> post = queue.Next();
        ASSERT_TRUE(post);
        messages.push_back(post->message);
        // Reduces each post to one number: the reading of a record, the first byte of a packet, or
        // -1 for an announcement that carries neither.
        numbers.push_back(post->answer   ? post->answer->bytes[kHostReading1]
                          : post->packet ? int(post->packet->front())
                                         : -1);
    }
    EXPECT_EQ(messages,
              (std::vector<unsigned>{kScanlinkConnectedMessage, kScanlinkAnswerMessage,
                                     kScanlinkPacketMessage, kScanlinkPacketMessage, kScanlinkAnswerMessage,
                                     kScanlinkPacketMessage, kScanlinkGoneMessage}));
    EXPECT_EQ(numbers, (std::vector<int>{-1, 1, 1, 1, 3, 2, -1}));
    // Reading 4 is the one post left for the second turn.
    EXPECT_EQ(turn(queue).size(), 1u);
}
