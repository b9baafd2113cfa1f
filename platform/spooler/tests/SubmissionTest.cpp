// SubmissionTest.cpp -- the bytes of a submission and the decoder's answers to bad ones.
#include <spooler/Submission.h>

#include <gtest/gtest.h>

using spooler::Submission;

namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

} // namespace

TEST(SubmissionTest, BytesAreTheAgreedLayout)
{
    Submission s;
    s.files = {"f\xC3\xA9"}; // "fé": Latin-1 0xE9 on the wire
    s.commands = {"c"};
    s.cleanup = "";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(spooler::encodeSubmission(s, &bytes, nullptr));
    // In order: job count 1, file length 2 and its text, command length 1 and 'c', four bytes that
    // are zero here, clean-up flag 1, clean-up length 0. Counts and lengths take four bytes, low
    // byte first.
    EXPECT_EQ(bytes,
              bytesOf({1, 0, 0, 0, 2, 0, 0, 0, 'f', 0xE9, 1, 0, 0, 0, 'c', 0, 0, 0, 0, 1, 0, 0, 0, 0}));

    Submission back;
    ASSERT_TRUE(spooler::decodeSubmission(bytes, &back, nullptr));
    EXPECT_EQ(back.files, s.files);
    EXPECT_EQ(back.commands, s.commands);
    // Flag 1 with length 0 means an empty command, not an absent one.
    ASSERT_TRUE(back.cleanup.has_value());
    EXPECT_EQ(*back.cleanup, "");
}

TEST(SubmissionTest, NullCleanupAndNoJobsRoundTrip)
{
    Submission s; // what a genotyping run without a clean-up command never sends, but may
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(spooler::encodeSubmission(s, &bytes, nullptr));
    // Job count 0, four more zero bytes and clean-up flag 0; no length follows a flag of 0, so the
    // message ends at nine bytes.
    EXPECT_EQ(bytes, bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Submission back;
    // Preset so that the decoder has to clear it; a fresh object would pass even if the field were
    // left alone.
    back.cleanup = "x";
    ASSERT_TRUE(spooler::decodeSubmission(bytes, &back, nullptr));
    EXPECT_TRUE(back.files.empty());
    EXPECT_FALSE(back.cleanup.has_value());
}

TEST(SubmissionTest, TextsLatin1CannotHoldAreRefused)
{
    // The euro sign is valid UTF-8, but U+20AC lies above 0xFF; the other two are not valid UTF-8.
    for (const char* text : {"\xE2\x82\xAC" /* euro sign */, "\xC3" /* cut short */, "\xFF"}) {
        Submission s;
        s.files = {"ok"};
        s.commands = {text};
        // A marker byte: a refused encode must leave the caller's buffer as it was.
        std::vector<std::uint8_t> bytes{9};
        std::string error;
        EXPECT_FALSE(spooler::encodeSubmission(s, &bytes, &error)) << text;
        EXPECT_NE(error.find("command"), std::string::npos) << error;
        EXPECT_EQ(bytes, bytesOf({9}));
    }
}

TEST(SubmissionTest, BadBytesAreRefusedWithTheField)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // A text's offset points past its length: in "command cut" the count fills bytes 0 to 3, the
    // file length 4 to 7 and the command length 8 to 11, so the text is due at 12. A job takes at
    // least its two lengths, 8 bytes, so with a count of 1 the 11-byte input is refused at the
    // count already.
    const Case cases[] = {
        {"empty", {}, "job count at byte 0"},
        {"count beyond the bytes", bytesOf({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}), "cannot fit"},
        {"negative count", bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), "cannot fit"},
        {"text longer than the bytes", bytesOf({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
         "file 1 at byte 8"},
        {"command cut", bytesOf({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}),
         "command 1 at byte 12: needs 2 bytes, 0 left"},
        {"too few bytes for the count", bytesOf({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "job count 1 at byte 0 cannot fit"},
        {"no clean-up flag", bytesOf({0, 0, 0, 0, 0, 0, 0, 0}), "clean-up flag at byte 8"},
        {"clean-up flag 2", bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 2}), "clean-up flag at byte 8 is 2"},
        {"clean-up text cut", bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 'a'}),
         "clean-up command at byte 13"},
        {"trailing bytes", bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 7}), "1 bytes after the end at byte 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Submission out;
        // Stands for earlier contents, which a refused decode must not touch.
        out.files = {"kept"};
        std::string error;
        EXPECT_FALSE(spooler::decodeSubmission(c.bytes, &out, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(out.files, std::vector<std::string>{"kept"});
    }
}
