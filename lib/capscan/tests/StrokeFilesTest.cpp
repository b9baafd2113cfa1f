// StrokeFilesTest.cpp -- recorded stroke files, capillary dumps, the location dump and the build check.
#include "capscan/StrokeFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <os/ByteOrder.h>
#include <testkit/TempRoot.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include "PacketFixture.h"

namespace {

// n strokes of the generator as .dat records (header, then the declared remainder).
std::string datRecords(int n)
{
    siminstrument::StrokeGenerator g(cleanConfig());
    std::string out;
    for (int k = 0; k < n; ++k) {
        const auto b = siminstrument::makeScanPacket(g.next());
        // The header declares how many bytes follow it, so a record is 32 bytes plus that length;
        // whatever the packet holds past that point is left out.
        const std::size_t length = os::loadLE16(os::bytesOf(b), CPktcodec::kLengthOffset);
        out.append(reinterpret_cast<const char*>(b.data()), 32 + length);
    }
    return out;
}

int strokeNumber(const CPktcodec& p)
{
    return os::loadLE16(std::span(p.GetDataPacket(), CPktcodec::kPacketSize), CPktcodec::kPacketNumberOffset);
}

std::string readAll(std::FILE* f)
{
    // The stream was last written to, and C requires a reposition before the same stream is read;
    // it also brings the start of the text back.
    std::rewind(f);
    std::string s;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

} // namespace

// Two strokes make one round trip and an odd one is dropped: 7 records give 7 / 2 = 3, and five
// fixed-size packets with 100 bytes left over give 2. The .GEL and .txt files hold the same bytes
// as the .dat file yet give 0, so the count depends on the extension.
TEST(StrokeFiles, RoundTripsByFileKind)
{
    testkit::TempRoot root;
    const std::string seven = datRecords(7);
    testkit::writeFile(root / "run.dat", seven);
    testkit::writeFile(root / "run.GEL", seven);
    testkit::writeFile(root / "run.txt", seven);
    std::string pmt(5 * CPktcodec::GetDataPacketSize() + 100, '\0');
    testkit::writeFile(root / "run.PMT", pmt);
    EXPECT_EQ(FigureOutNumRoundTrips((root / "run.dat").c_str()), 3);
    EXPECT_EQ(FigureOutNumRoundTrips((root / "run.GEL").c_str()), 0);
    EXPECT_EQ(FigureOutNumRoundTrips((root / "run.txt").c_str()), 0);
    EXPECT_EQ(FigureOutNumRoundTrips((root / "run.PMT").c_str()), 2);
    EXPECT_EQ(FigureOutNumRoundTrips((root / "absent.dat").c_str()), 0);
    // A record whose remainder is cut short does not count.
    testkit::writeFile(root / "cut.dat", seven.substr(0, seven.size() - 1));
    EXPECT_EQ(FigureOutNumRoundTrips((root / "cut.dat").c_str()), 3);
}

TEST(StrokeFiles, RawAndPbkFilesAreBothRawScanFiles)
{
    testkit::TempRoot root;
    siminstrument::StrokeGenerator g(cleanConfig());
    for (const char* name : {"run.raw", "run.PBK"}) {
        SCOPED_TRACE(name);
        const std::string path = (root / name).string();
        {
            // The inner block closes the writer before the same path is read below.
            Sampleio w;
            ASSERT_EQ(w.OpenRawFile(path.c_str(), 1), 1);
            for (int k = 0; k < 5; ++k) {
                CPktcodec p = siminstrument::makePktcodec(g.next());
                ASSERT_EQ(w.WriteRawData(&p), 1);
            }
            w.Close();
        }
        EXPECT_EQ(FigureOutNumRoundTrips(path.c_str()), 2);
        CPktcodec packet;
        ASSERT_EQ(GoToStrokeNumber(path.c_str(), 4), 1);
        ASSERT_EQ(LoadNextStroke(path.c_str(), packet, 0), 1);
        EXPECT_EQ(LoadNextStroke(path.c_str(), packet, 0), 0);
    }
}

// Neither function takes a handle: the reading position is kept between calls, so the order of the
// calls below matters. GoToStrokeNumber(n) moves past n strokes, and the load after it yields the
// packet numbered n.
TEST(StrokeFiles, SteppingThroughStrokes)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "run.dat", datRecords(5));
    const std::string path = (root / "run.dat").string();
    CPktcodec packet;
    EXPECT_EQ(GoToStrokeNumber(path.c_str(), 0), 0);
    ASSERT_EQ(GoToStrokeNumber(path.c_str(), 3), 1);
    ASSERT_EQ(LoadNextStroke(path.c_str(), packet, 0), 1);
    EXPECT_EQ(strokeNumber(packet), 3); // strokes count from 0 in the packet
    ASSERT_EQ(LoadNextStroke(path.c_str(), packet, 0), 1);
    EXPECT_EQ(LoadNextStroke(path.c_str(), packet, 0), 0); // end: the file is closed
    EXPECT_EQ(LoadNextStroke(path.c_str(), packet, 0), 0); // and stays closed for this name
    ASSERT_EQ(LoadNextStroke(path.c_str(), packet, 1), 1); // until a restart
    EXPECT_EQ(strokeNumber(packet), 0);
    EXPECT_EQ(GoToStrokeNumber(path.c_str(), 6), 0);
}

TEST(StrokeFiles, DumpSumsAnOddNumberOfPixelsAroundEachCentre)
{
    auto pkt = std::make_unique<IRSP_TYPE>();
    std::memset(pkt->bytes, 0, sizeof pkt->bytes);
    // Each sample holds its own index, so a sum in the dump shows which samples went into it.
    for (int i = 0; i < 4000; ++i)
        capscan::setSample(*pkt, i, static_cast<std::uint16_t>(i));
    ZQCapLoc loc;
    // A capillary has two centres, at entries c and 96 + c. The samples summed for one centre lie
    // two apart: around 100 they are 96, 98, 100, 102 and 104.
    loc.loc[3] = 100;
    loc.loc[96 + 3] = 101;
    loc.loc[5] = 0; // at the packet's start: samples before it count as 0
    loc.loc[96 + 5] = 1;
    int flags[96] = {};
    flags[3] = flags[5] = 1;
    std::FILE* files[96] = {};
    files[3] = std::tmpfile();
    files[5] = std::tmpfile();
    // Width 4 gives the same sums as 5: an even width is raised to the next odd one, which keeps
    // the centre in the middle. The F stroke begins a line and the R stroke ends it, so each width
    // adds one line.
    for (int width : {5, 4}) {
        pkt->bytes[74] = 'F';
        DumpData(pkt.get(), flags, loc, files, width);
        pkt->bytes[74] = 'R';
        DumpData(pkt.get(), flags, loc, files, width);
    }
    // 96 + 98 + 100 + 102 + 104 = 500; 97 + ... + 105 = 505; 0 + 2 + 4 = 6; 1 + 3 + 5 = 9.
    EXPECT_EQ(readAll(files[3]), "500 505 500 505 \n500 505 500 505 \n");
    EXPECT_EQ(readAll(files[5]), "6 9 6 9 \n6 9 6 9 \n");
    std::fclose(files[3]);
    std::fclose(files[5]);
}

TEST(StrokeFiles, LocationDumpAndBuildCheck)
{
    testkit::TempRoot root;
    const auto previous = std::filesystem::current_path();
    // OutputLocatn takes no path and writes CapLoc.txt to the current directory, so the test moves
    // into its temporary root and goes back afterwards.
    std::filesystem::current_path(root.path());
    ZQCapLoc f, r;
    for (int i = 0; i < 96; ++i) {
        // Locations are dumped halved: 200 prints as 100, and 6001 as 3000 with the odd bit
        // dropped. For capillary 95 the values 5900 and 301 print as 2950 and 150.
        f.loc[i] = static_cast<std::uint16_t>(2 * (100 + 30 * i));
        r.loc[i] = static_cast<std::uint16_t>(2 * (3000 - 30 * i) + 1);
    }
    OutputLocatn(f, r);
    const std::string text = testkit::readFile(root / "CapLoc.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(text.substr(0, 17), " 0    100   3000\n");
    EXPECT_NE(text.find("95   2950    150\n"), std::string::npos);

    std::vector<std::string> shown;
    // The handler records the text and answers OK itself. It refers to a local list, so the former
    // handler must be back before this test ends.
    auto old = ui::setMessageBoxHandler([&](std::string_view t, unsigned type) {
        shown.emplace_back(t);
        EXPECT_EQ(type & MB_ICONMASK, MB_ICONSTOP);
        return IDOK;
    });
    EXPECT_TRUE(Is_384_Capscan_DLL(false));
    EXPECT_FALSE(Is_384_Capscan_DLL(true));
    ui::setMessageBoxHandler(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Instrument Type conflict with Capscan.dll !");
}
