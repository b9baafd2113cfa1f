// DataSetFilesTest.cpp -- the raw, current and capillary-error files of a data set, read back.
#include <vfstore/ZQCDErr.h>
#include <vfstore/ZQCurrentFile.h>
#include <vfstore/ZQDatFile.h>

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A scan packet of one value pair per capillary, as the instrument sends it, inside a buffer of
// `buffer` bytes (the receive buffer is larger than the packet).
std::vector<std::byte> pairPacket(std::uint16_t number, char direction, std::size_t buffer = 2048)
{
    const std::size_t whole = 665 + 2 * 96;
    std::vector<std::byte> p(std::max(buffer, whole), std::byte{0x5a});
    std::fill(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(whole), std::byte{0});
    os::storeLE32(p, 0, pktcodec::kPacketMagic);
    os::storeLE16(p, 6, static_cast<std::uint16_t>(whole - 24));
    os::storeLE16(p, 24, 14);
    os::storeLE16(p, 60, number);
    os::storeLE16(p, 64, 3);
    p[74] = std::byte(direction);
    p[75] = std::byte{0};
    for (int cap = 0; cap < 96; ++cap)
        os::storeLE16(p, 89 + 2 * static_cast<std::size_t>(95 - cap), static_cast<std::uint16_t>(cap + 1));
    for (int i = 0; i < 96; ++i)
        os::storeLE16(p, 665 + 2 * static_cast<std::size_t>(i), 1);
    pktcodec::sealPacket(p);
    return p;
}

void clearFlag(std::vector<std::byte>& p, int strokeIndex)
{
    os::storeLE16(p, 665 + 2 * static_cast<std::size_t>(strokeIndex), 0);
    pktcodec::sealPacket(p);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(ZQDatFile, KeepsEachPacketWholeAndNothingOfTheBufferBeyond)
{
    testkit::TempRoot root;
    std::string name = (root / "data/Run001").string(); // the folder does not exist yet
    ZQDatFile raw;
    ASSERT_TRUE(raw.Open(name.c_str(), 1, ZQDatFile::kAccessWrite)) << raw.GetError();
    EXPECT_EQ(raw.Path(), root / "data/Run001/cap.dat");
    auto first = pairPacket(1, 'F');
    auto second = pairPacket(2, 'R', 29024);
    ASSERT_TRUE(raw.Write(first));
    ASSERT_TRUE(raw.Write(second));
    // A packet whose header counts more bytes than came is refused and leaves the file as it was.
    EXPECT_FALSE(raw.Write(std::span(second).first(100)));
    EXPECT_EQ(raw.GetError(), EINVAL);
    ASSERT_TRUE(raw.Close());

    std::string bytes = testkit::readFile(raw.Path());
    ASSERT_EQ(bytes.size(), 2u * (665 + 192));
    // Read back by the header's count alone: each packet passes the receiver's check.
    auto all = std::as_bytes(std::span(bytes.data(), bytes.size()));
    std::size_t at = 0;
    for (std::uint16_t number : {1, 2}) {
        std::size_t whole = 24 + os::loadLE16(all, at + 6);
        auto packet = all.subspan(at, whole);
        EXPECT_EQ(pktcodec::checkPacket(packet), pktcodec::PacketCheck::Ok);
        EXPECT_EQ(os::loadLE16(packet, 60), number);
        at += whole;
    }
}

TEST(ZQDatFile, ModeZeroWritesBesideTheDataName)
{
    testkit::TempRoot root;
    std::string name = (root / "Run007").string();
    ZQDatFile raw;
    ASSERT_TRUE(raw.Open(name.c_str(), 0, ZQDatFile::kAccessRead));
    EXPECT_EQ(raw.Path(), root / "Run007.dat");
    ASSERT_TRUE(raw.Write(pairPacket(9, 'F')));
    ASSERT_TRUE(raw.Close());
    EXPECT_EQ(testkit::readFile(root / "Run007.dat").size(), 665u + 192);
}

TEST(DataSetFiles, OpenFailuresGiveTheSystemError)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "plain", "x");
    std::string under = (root / "plain/Run001").string();
    ZQDatFile raw;
    EXPECT_FALSE(raw.Open(under.c_str(), 1, ZQDatFile::kAccessWrite));
    EXPECT_NE(raw.GetError(), 0);
    EXPECT_FALSE(raw.Write(pairPacket(1, 'F')));
    ZQCurrentFile current;
    EXPECT_FALSE(current.Open(""));
    ZQCDErr errors;
    EXPECT_FALSE(errors.Open(under.c_str(), 1));
    EXPECT_NE(errors.GetError(), 0);
}

TEST(ZQCurrentFile, OneLineOfMicroamperesPerPacketInCapillaryOrder)
{
    testkit::TempRoot root;
    std::string name = (root / "Run001").string();
    ZQCurrentFile current;
    ASSERT_TRUE(current.Open(name.c_str()));
    ASSERT_TRUE(current.Write(pairPacket(41, 'F')));
    auto shortPacket = pairPacket(42, 'F');
    os::storeLE16(shortPacket, 6, 100); // the header counts too few bytes for the currents
    EXPECT_FALSE(current.Write(shortPacket));
    ASSERT_TRUE(current.Close());

    auto text = lines(testkit::readFile(root / "Run001/current.txt"));
    ASSERT_EQ(text.size(), 1u);
    std::vector<std::string> fields;
    std::istringstream in(text[0]);
    for (std::string f; std::getline(in, f, '\t');)
        fields.push_back(f);
    ASSERT_EQ(fields.size(), 97u);
    EXPECT_EQ(fields[0], "41");
    // Capillary c carries c counts here; 0.13098039 uA a count.
    EXPECT_EQ(fields[1], "0.131");
    EXPECT_EQ(fields[2], "0.262");
    EXPECT_EQ(fields[96], "12.574");
}

TEST(ZQCDErr, ListsMissedCapillariesPerPacketAndTotalsAtClose)
{
    testkit::TempRoot root;
    std::string name = (root / "Run001").string();
    ZQCDErr errors;
    ASSERT_TRUE(errors.Open(name.c_str(), 1));
    auto forward = pairPacket(1, 'F');
    clearFlag(forward, 0);
    clearFlag(forward, 10);
    auto reverse = pairPacket(2, 'R');
    clearFlag(reverse, 0); // a reverse stroke starts at capillary 96
    auto raw = pairPacket(3, 'F');
    raw[75] = std::byte{1}; // raw pixels: the flag words are pixel values, not flags
    clearFlag(raw, 5);
    ASSERT_TRUE(errors.Write(forward));
    ASSERT_TRUE(errors.Write(reverse));
    ASSERT_TRUE(errors.Write(raw));
    ASSERT_TRUE(errors.Close());

    auto perPacket = lines(testkit::readFile(root / "Run001/CapErr.txt"));
    EXPECT_EQ(perPacket, (std::vector<std::string>{"1\t3\t1\t11", "2\t3\t96", "3\t3"}));
    auto total = lines(testkit::readFile(root / "Run001/TotalErr.txt"));
    ASSERT_EQ(total.size(), 96u);
    EXPECT_EQ(total[0], "1\t1");
    EXPECT_EQ(total[1], "2\t0");
    EXPECT_EQ(total[10], "11\t1");
    EXPECT_EQ(total[95], "96\t1");
}
