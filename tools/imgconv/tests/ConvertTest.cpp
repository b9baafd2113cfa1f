// ConvertTest.cpp -- raw files written through Sampleio from hand-made packets, converted into the
// six images, whose pixels are read back; capture files; what stops a conversion.
#include "RawPackets.h"

#include <imgconv/Convert.h>

#include <sampleio/Sampleio.h>

#include <pktcodec/Pktcodec.h>

#include <os/ByteOrder.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace imgconv {
namespace {

// Records what the dialog would show; cancels after `cancelAfter` progress steps when set.
struct RecordingUi : ConvertUi {
    std::vector<std::string> messages;
    int steps = 0;
    int cancelAfter = -1;
    int ShowProgress(std::uint64_t, std::uint64_t total) override
    {
        if (total == 0)
            return 1;
        return cancelAfter < 0 || ++steps <= cancelAfter;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const CErrorCode& error) override
    {
        messages.push_back("library: " + error.ComposeText());
    }
};

// Pixel (x, y) of a gel image written by this writer.
std::uint16_t pixel(const fs::path& gel, std::uint32_t width, std::uint32_t x, std::uint32_t y)
{
    const std::string b = testkit::readFile(gel);
    const std::uint32_t offset = os::loadLE32(std::as_bytes(std::span(b.data(), b.size())), 10 + 12 * 8 + 8);
    return os::loadLE16(std::as_bytes(std::span(b.data(), b.size())), offset + 2 * (y * width + x));
}

std::uint16_t heightOf(const fs::path& gel)
{
    const std::string b = testkit::readFile(gel);
    return os::loadLE16(std::as_bytes(std::span(b.data(), b.size())), 10 + 12 * 2 + 8);
}

TEST(Convert, FourChannelScanIntoSixImages)
{
    testkit::TempRoot root;
    // Forward strokes carry channels 0 and 1, reverse strokes channels 2 and 3.
    writeRaw(root / "run.RAW",
             {packet('F', 4, 2, 5, 100), packet('R', 4, 2, 5, 200), packet('F', 4, 2, 5, 300)});
    RecordingUi ui;
    ASSERT_EQ(ConvertRawFile((root / "run.RAW").string(), ui), 1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Converting successfully completed "});
    const struct {
        const char* name;
        std::uint16_t rows;
        std::uint32_t width;
        std::uint16_t at00, at41, atLast; // (0,0), (4,1) when there is a row 1, last pixel of row 0
    } images[] = {
        {"sep1.gel", 2, 5, 100, 304, 104},       {"sep2.gel", 2, 5, 110, 314, 114},
        {"sep3.gel", 1, 5, 200, 0, 204},         {"sep4.gel", 1, 5, 210, 0, 214},
        {"unsep0.gel", 2, 48, 1000, 1004, 1047}, {"unsep1.gel", 2, 48, 1048, 1052, 1095},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        const fs::path gel = root / image.name;
        ASSERT_TRUE(fs::exists(gel));
        EXPECT_EQ(heightOf(gel), image.rows);
        EXPECT_EQ(pixel(gel, image.width, 0, 0), image.at00);
        EXPECT_EQ(pixel(gel, image.width, image.width - 1, 0), image.atLast);
        if (image.rows > 1) {
            EXPECT_EQ(pixel(gel, image.width, 4, 1), image.at41);
        }
    }

    // A second file of the folder replaces every image: the names do not follow the input.
    writeRaw(root / "other.raw", {packet('F', 2, 2, 3, 7)});
    ASSERT_EQ(ConvertRawFile((root / "other.raw").string(), ui), 1);
    EXPECT_EQ(heightOf(root / "sep1.gel"), 1);
    EXPECT_EQ(heightOf(root / "sep3.gel"), 0);
}

TEST(Convert, WhatStopsAConversionKeepsTheOlderImages)
{
    testkit::TempRoot root;
    writeRaw(root / "good.raw", {packet('F', 2, 2, 4, 1), packet('F', 2, 2, 4, 2)});
    RecordingUi ok;
    ASSERT_EQ(ConvertRawFile((root / "good.raw").string(), ok), 1);
    const std::string before = testkit::readFile(root / "sep1.gel");

    writeRaw(root / "empty.raw", {});
    writeRaw(root / "short.raw", {packet('F', 2, 2, 4, 1), packet('F', 2, 2, 3, 2)});
    writeRaw(root / "channels.raw", {packet('F', 4, 3, 4, 1), packet('R', 4, 3, 4, 2)});
    const struct {
        std::string file;
        int cancelAfter;
        std::string message; // the last message shown
    } cases[] = {
        {"empty.raw", -1, "The .raw file is empty. Can't continue"},
        {"NoFile", -1, "Type of file Unknown "},
        {"picture.tif", -1, "Type of file Unknown "},
        {"short.raw", -1, "A packet carries fewer scans than the first packet. Can't continue"},
        {"channels.raw", -1, "library: "}, // channels 2 to 4: refused by the sample file library
        {"good.raw", 3, ""}, // cancelled while writing
        {"missing.raw", -1, "library: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingUi ui;
        ui.cancelAfter = c.cancelAfter;
        EXPECT_EQ(ConvertRawFile((root / c.file).string(), ui), 0);
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_EQ(ui.messages.back().substr(0, c.message.size()), c.message);
        }
        EXPECT_EQ(testkit::readFile(root / "sep1.gel"), before);
    }
}

// A capture record: 32-byte descriptor (type at 24, bytes that follow at 30), for scan records
// 57 more header bytes (convert flag at 77) and the body.
std::string record(std::uint16_t type, std::span<const std::uint8_t> headerTail,
                   std::span<const std::uint8_t> body)
{
    std::string r(32, '\0');
    const std::size_t follow = headerTail.size() + body.size();
    r[24] = static_cast<char>(type);
    r[30] = static_cast<char>(follow & 0xff);
    r[31] = static_cast<char>(follow >> 8);
    r.append(headerTail.begin(), headerTail.end());
    r.append(body.begin(), body.end());
    return r;
}

TEST(Convert, CaptureFilesBecomeRawFilesFirst)
{
    testkit::TempRoot root;
    // A scan record is the packet's first 89 bytes and its data.
    const CPktcodec scan = packet('F', 2, 2, 6, 50);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(scan.GetDataPacket());
    std::vector<std::uint8_t> tail(bytes + 32, bytes + 89);
    const std::size_t dataBytes = scan.NumOfData();
    const std::span<const std::uint8_t> body(bytes + 89, dataBytes);
    tail[77 - 32] = 1; // converted
    std::vector<std::uint8_t> skipped = tail;
    skipped[77 - 32] = 0;
    const std::uint8_t other[10] = {};

    std::string dat = record(3, {}, other) + record(14, tail, body) + record(14, skipped, body) +
                      record(14, tail, body) + std::string(60, '\0'); // fewer than 89 bytes left
    testkit::writeFile(root / "X.DAT", dat);
    RecordingUi ui;
    ASSERT_EQ(ConvertRawFile((root / "X.DAT").string(), ui), 1)
        << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_TRUE(fs::exists(root / "X.raw"));
    EXPECT_EQ(heightOf(root / "sep1.gel"), 2) << "two records are marked for conversion";
    EXPECT_EQ(pixel(root / "sep2.gel", 6, 5, 1), 65);

    // A body longer than a packet holds is refused, not copied past the buffer.
    std::vector<std::uint8_t> longBody(kDatDataBytes + 1, 0);
    testkit::writeFile(root / "long.dat", record(14, tail, longBody));
    RecordingUi refused;
    EXPECT_EQ(ConvertRawFile((root / "long.dat").string(), refused), 0);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0],
              "A record of the .dat file is longer than a scan packet holds. Can't continue");

    RecordingUi missing;
    EXPECT_EQ(ConvertRawFile((root / "none.dat").string(), missing), 0);
    EXPECT_EQ(missing.messages, std::vector<std::string>{"Error when opening .dat file for reading"});

    // A capture stopped halfway (here by Cancel) leaves the raw file that was there as it was, and
    // no part of a new one.
    testkit::writeFile(root / "Y.raw", "an older raw file");
    testkit::writeFile(root / "Y.dat", record(14, tail, body) + record(14, tail, body));
    RecordingUi cancelled;
    cancelled.cancelAfter = 1;
    EXPECT_EQ(ConvertRawFile((root / "Y.dat").string(), cancelled), 0);
    EXPECT_EQ(testkit::readFile(root / "Y.raw"), "an older raw file");
    EXPECT_FALSE(fs::exists(root / ".Y.raw.part"));
}

} // namespace
} // namespace imgconv
