// The brick display's colouring against a numpy reference over a recorded stream, and the edges
// of its noise phase, history and marks.
#include <tavikcore/BrickScanState.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds packets of four channel values and one current per brick to CBrickScanState and checks
// which channel wins each cell and how strongly. The large test writes a generated Stream to a
// file, lets a script compute the expected cells from it, then replays the same packets and
// compares at chosen packet counts. The smaller tests use hand-made packets whose results can be
// worked out on paper. A winner is the channel number from 1 to 4, and 0 means a blank cell.
struct Stream {
    int n = 96, packets = 1000, noiseRows = 50;
    std::vector<std::uint32_t> data; // per packet 4N values then N currents
    // A packet takes 5n words, 480 for 96 bricks, so packet 1 has its values at 480 to 863 and its
    // currents at 864 to 959. The span points into data and is valid until data is resized.
    std::span<const std::uint32_t> values(int p) const
    {
        return {data.data() + std::size_t(p) * std::size_t(5 * n), std::size_t(4 * n)};
    }
    std::span<const std::uint32_t> currents(int p) const
    {
        return {data.data() + std::size_t(p) * std::size_t(5 * n) + std::size_t(4 * n), std::size_t(n)};
    }
};

// A seeded run: noise around a per-channel level, then peaks that move between the channels, and
// currents of which about one in ten lies outside the limits 50 to 950.
Stream makeStream(unsigned seed)
{
    Stream s;
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::uint32_t> noise(0, 300), current(0, 1000), peak(0, 6000);
    for (int p = 0; p < s.packets; ++p) {
        for (int b = 0; b < s.n; ++b) {
            for (int k = 0; k < 4; ++k) {
                std::uint32_t v = 1000 + 100 * std::uint32_t(k) + noise(gen);
                // Integer division holds the peak on one channel for 23 packets. Brick 0 peaks on
                // index 2 at packet 50 (50 / 23 = 2) and on index 3 from packet 69, and its
                // neighbour is one channel ahead.
                if (p >= s.noiseRows && (p / 23 + b) % 4 == k)
                    v += peak(gen);
                s.data.push_back(v);
            }
        }
        // Currents follow the values of the whole packet, because values() and currents() rely on
        // that layout.
        for (int b = 0; b < s.n; ++b)
            s.data.push_back(current(gen));
    }
    return s;
}

// Writes the bytes of v in the machine's own order. The argument's type sets the field width,
// hence the explicit casts at the calls.
template <class T>
void put(std::ofstream& out, T v)
{
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}

// Four rows of four, where row k holds the weights of the input channels for separated channel k.
constexpr float kMatrix[16] = {1.0f, -0.2f,  0.05f, 0.0f,   -0.3f, 1.0f, -0.1f, 0.1f,
                               0.0f, -0.15f, 1.0f,  -0.25f, 0.1f,  0.0f, -0.4f, 1.0f};

} // namespace

TEST(BrickScanState, ColouringMatchesNumpyReference)
{
    const Stream s = makeStream(20261214);
    const int unusedStart[] = {5, 95};
    const int markPacket = 500, markBrick = 40;
    // These straddle the places where behaviour changes: the end of the 50 noise rows, the 300 row
    // window and the 600 row history. They must ascend, because the loop waits for one at a time.
    const std::vector<int> checkpoints = {50, 51, 52, 300, 301, 450, 600, 601, 1000};
    const std::uint32_t lower = 50, upper = 950;
    const float rawMult = 2.5f, sepMult = 1.75f;

    for (int separation = 0; separation < 2; ++separation) {
        SCOPED_TRACE(separation ? "separated" : "raw");
        // The process id and the pass number keep concurrent runs and the two passes apart.
        const auto dir = std::filesystem::temp_directory_path() /
                         ("brick-ref-" + std::to_string(::getpid()) + "-" + std::to_string(separation));
        std::filesystem::create_directories(dir);
        const auto streamPath = dir / "stream.bin", refPath = dir / "reference.bin";
        {
            // The inner scope closes the stream, so the data is on disk before the script reads
            // it.
            std::ofstream out(streamPath, std::ios::binary);
            // A braced list in a range for needs a single element type, so the unsigned limits are
            // cast to int.
            for (int v : {s.n, s.packets, 600, 300, s.noiseRows, 1, separation, int(lower), int(upper)})
                put(out, std::int32_t(v));
            put(out, rawMult);
            put(out, sepMult);
            for (float m : kMatrix)
                put(out, m);
            for (int b = 0; b < s.n; ++b)
                put(out, std::uint8_t(b == unusedStart[0] || b == unusedStart[1]));
            put(out, std::int32_t(markPacket));
            put(out, std::int32_t(markBrick));
            put(out, std::int32_t(checkpoints.size()));
            for (int c : checkpoints)
                put(out, std::int32_t(c));
            out.write(reinterpret_cast<const char*>(s.data.data()), std::streamsize(s.data.size() * 4));
        }
        const std::string command = "/usr/bin/python3 \"" CORVEX_TEST_DATA
                                    "/brick_colours_reference.py\" \"" +
                                    streamPath.string() + "\" \"" + refPath.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream ref(refPath, std::ios::binary);

        auto& counters = CBrickScanState::NotUsedCounters();
        // The counters are shared by the whole class and read when a state is constructed. They
        // are therefore set just before that and cleared right after, which leaves the marks in
        // this state and none for later ones.
        counters.fill(0);
        for (int b : unusedStart)
            counters[std::size_t(b)] = 1;
        CBrickScanState state(s.n, 600, 300);
        counters.fill(0);
        state.onRunStart = [&] {
            CBrickScanState::RunStart start;
            std::copy(std::begin(kMatrix), std::end(kMatrix), start.matrix.begin());
            start.noiseRows = s.noiseRows;
            return start;
        };
        state.currentLimits = {lower, upper};
        state.SetImageParameters(300, rawMult, sepMult, TRUE, separation, FALSE);

        std::size_t next = 0;
        for (int p = 0; p < s.packets; ++p) {
            // Marking comes before packet index 500 is added, so 500 packets are coloured with the
            // brick in use and the checkpoints from 600 on see it marked.
            if (p == markPacket)
                state.MarkCapillaryUnused(markBrick);
            ASSERT_TRUE(state.AddScanData(s.values(p), s.currents(p)));
            if (next >= checkpoints.size() || state.GetScanCount() != checkpoints[next])
                continue;
            ++next;
            // A reference record holds two counts, then rows x n winner bytes, then as many
            // doubles. The counts are compared first, since they size the buffers and bound the
            // indexes into the state.
            std::int32_t scans = 0, rows = 0;
            ref.read(reinterpret_cast<char*>(&scans), 4);
            ref.read(reinterpret_cast<char*>(&rows), 4);
            ASSERT_TRUE(ref) << "reference ends early";
            ASSERT_EQ(scans, state.GetScanCount());
            ASSERT_EQ(rows, state.GetRowCount());
            std::vector<std::uint8_t> winners(std::size_t(rows * s.n));
            std::vector<double> fractions(winners.size());
            ref.read(reinterpret_cast<char*>(winners.data()), std::streamsize(winners.size()));
            ref.read(reinterpret_cast<char*>(fractions.data()), std::streamsize(fractions.size() * 8));
            int wrong = 0, coloured = 0; // coloured: in the newest row
            for (int r = 0; r < rows; ++r) {
                for (int b = 0; b < s.n; ++b) {
                    const std::size_t i = std::size_t(r * s.n + b);
                    coloured += r == rows - 1 && winners[i] != 0;
                    if (state.Winner(r, b) != winners[i] ||
                        std::abs(state.Fraction(r, b) - fractions[i]) > 1e-6) {
                        // Prints the first five mismatches and goes on counting the rest.
                        if (++wrong <= 5)
                            ADD_FAILURE()
                                << "packet " << scans << " row " << r << " brick " << b << ": winner "
                                << int(state.Winner(r, b)) << " fraction " << state.Fraction(r, b)
                                << ", reference " << int(winners[i]) << " " << fractions[i];
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "packet " << scans;
            // Agreement alone would also hold for two blank pictures, so after the noise phase
            // more than 24 of the 96 newest cells must be coloured.
            if (scans <= s.noiseRows)
                EXPECT_EQ(coloured, 0) << "nothing is coloured in the noise phase";
            else
                EXPECT_GT(coloured, s.n / 4) << "packet " << scans;
        }
        // A checkpoint that was never met would leave next behind and skip the comparisons after
        // it.
        EXPECT_EQ(next, checkpoints.size());
        std::filesystem::remove_all(dir);
    }
}

TEST(BrickScanState, NoisePhaseHistoryAndCurrentLimits)
{
    CBrickScanState state(8, 600, 300);
    state.onRunStart = [] {
        CBrickScanState::RunStart start;
        start.noiseRows = 20;
        return start;
    };
    state.currentLimits = {10, 100};
    // 32 values are four channels for each of the 8 bricks.
    std::vector<std::uint32_t> values(32), currents(8, 50);
    currents[3] = 100; // at the upper limit
    currents[4] = 9; // below the lower limit
    for (int p = 0; p < 620; ++p) {
        // A ripple of 0 to 49 on 1000 serves as noise. From the 21st packet the third channel of
        // each brick gains 5000, so the expected winner is 3.
        for (std::size_t c = 0; c < values.size(); ++c)
            values[c] = 1000 + std::uint32_t((p * 7 + int(c) * 13) % 50) + (p >= 20 && c % 4 == 2 ? 5000 : 0);
        ASSERT_TRUE(state.AddScanData(values, currents));
        // The row count falls when old rows are dropped, so the newest row is looked up again for
        // each packet.
        const int newest = state.GetRowCount() - 1;
        if (p < 20) {
            EXPECT_EQ(state.Winner(newest, 0), 0) << "packet " << p + 1 << " lies in the noise phase";
        } else if (p == 20) {
            // The first packet after the noise rows rescales everything and is coloured.
            EXPECT_EQ(state.Winner(newest, 0), 3);
            EXPECT_EQ(state.Winner(0, 0), 0) << "noise rows lie below the threshold";
        }
        if (p == 599) {
            EXPECT_EQ(state.GetRowCount(), 600);
        }
        // 600 rows less 10 plus the new one make 591.
        if (p == 600) {
            EXPECT_EQ(state.GetRowCount(), 591) << "the 10 oldest rows go at once";
        }
    }
    const int newest = state.GetRowCount() - 1;
    EXPECT_EQ(state.Winner(newest, 3), 0) << "a current at the upper limit leaves the cell blank";
    EXPECT_EQ(state.Winner(newest, 4), 0) << "a current below the lower limit leaves the cell blank";
    // Brick 5 has a current of 50, inside the limits, and shows that the blanks above come from
    // the currents.
    EXPECT_EQ(state.Winner(newest, 5), 3);
}

TEST(BrickScanState, SeparationFloorsAtZeroAndEqualExtremesGiveFractionZero)
{
    CBrickScanState state(1, 600, 300);
    state.onRunStart = [] {
        CBrickScanState::RunStart start;
        // The first row takes twice channel 2 from channel 1, and the other rows pass their
        // channel through.
        start.matrix = {1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Without noise rows the very first packet is already coloured.
        start.noiseRows = 0;
        return start;
    };
    state.SetImageParameters(300, 2.5f, 2.5f, FALSE, TRUE, FALSE);
    const std::vector<std::uint32_t> currents{1};
    ASSERT_TRUE(state.AddScanData(std::vector<std::uint32_t>{100, 100, 7, 7}, currents));
    // Separated values are unsigned, so without the floor -100 would wrap to a huge number.
    EXPECT_EQ(state.Separated(0), 0u) << "100 - 2 x 100 is negative";
    EXPECT_EQ(state.Separated(1), 100u);
    // One row: every extreme equals its value, so all fractions are 0 and channel 1 wins.
    EXPECT_EQ(state.Winner(0, 0), 1);
    EXPECT_EQ(state.Fraction(0, 0), 0.0);
}

TEST(BrickScanState, UnusedCapillaryKeepsItsStateAndStaysEmpty)
{
    CBrickScanState state(2, 600, 300);
    state.onRunStart = [] {
        CBrickScanState::RunStart start;
        start.noiseRows = 2;
        return start;
    };
    const std::vector<std::uint32_t> currents{1, 1};
    ASSERT_TRUE(state.AddScanData(std::vector<std::uint32_t>{10, 20, 30, 40, 10, 20, 30, 40}, currents));
    state.MarkCapillaryUnused(1);
    EXPECT_TRUE(state.IsUnusedNow(1));
    EXPECT_TRUE(state.IsMarkedDuringRun(1));
    for (std::uint32_t p = 0; p < 5; ++p) {
        // The first packet of this loop is the second and last noise row, so 99 still belongs to
        // the noise. From the next one 990 lets brick 0 be coloured.
        const std::uint32_t second = p == 0 ? 99 : 990; // above the noise after the noise rows
        ASSERT_TRUE(
            state.AddScanData(std::vector<std::uint32_t>{11, second, 31, 41, 900, 900, 900, 900}, currents));
    }
    // Its baseline moved to 455, so a separation would have given 445.
    EXPECT_EQ(state.Separated(4), 0u) << "the separated values stay those of the last used packet";
    // Index 4 is brick 1, channel 1. Its maximum is still the 10 of the packet before the mark,
    // although 900 was fed five times since.
    EXPECT_EQ(state.WindowMax(4), 10u);
    EXPECT_EQ(state.Threshold(4), 25u) << "trunc(10 x 2.5): no noise level rose";
    EXPECT_EQ(state.Winner(state.GetRowCount() - 1, 1), 0);
    EXPECT_NE(state.Winner(state.GetRowCount() - 1, 0), 0);

    // This reset drops the mark made during the run together with the rows.
    state.ResetData(TRUE);
    EXPECT_FALSE(state.IsUnusedNow(1));
    EXPECT_EQ(state.GetRowCount(), 0);
}

TEST(BrickScanState, RefusesMoreBricksThanItHoldsAndShortLines)
{
    // 384 bricks is the largest count accepted and 1 the smallest.
    EXPECT_THROW(CBrickScanState(385, 600, 300), std::invalid_argument);
    EXPECT_THROW(CBrickScanState(0, 600, 300), std::invalid_argument);
    CBrickScanState state(384, 600, 300);
    // One value short of four per brick, with the currents complete, so the refusal is due to the
    // values. The packet must not be counted either.
    std::vector<std::uint32_t> values(4 * 384 - 1), currents(384);
    EXPECT_FALSE(state.AddScanData(values, currents));
    EXPECT_EQ(state.GetScanCount(), 0);
}
