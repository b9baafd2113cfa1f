// OnLineDBTest.cpp -- records written here are what the scan controller's side reads back.
#include <scanlink/OnLineDB.h>

#include <hoststate/ZQStatus.h>

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

#include <algorithm>
#include <vector>

namespace {

// Checks that records written through ZQIPC_WriteOnLineDB come back byte for byte through
// ZQStatus::ReadOnLineDB. A write before Create must return 0, so that check has to precede
// pelix.Create(). Afterwards two full-size records are stored and four bad requests refused, and
// both sections are read back last, so that a refused write which still altered a section would
// show.
TEST(OnLineDB, RecordsReadBackThroughTheDatabase)
{
    testkit::TempRoot root;
    std::vector<unsigned char> headers(kOnLineSection0Size), names(kOnLineSection1Size);
    for (std::size_t i = 0; i < headers.size(); ++i)
        headers[i] = static_cast<unsigned char>(i * 7);
    names[0] = 'A';
    EXPECT_EQ(ZQIPC_WriteOnLineDB(headers.data(), int(headers.size()), 1, 0), 0) << "no scan controller";

    ZQStatus pelix;
    ASSERT_NE(pelix.Create(), 0);
    const struct {
        const char* name;
        const std::vector<unsigned char>* record;
        int length, section, written;
    } cases[] = {
        {"96 headers", &headers, int(kOnLineSection0Size), 0, 1},
        {"96 file names", &names, int(kOnLineSection1Size), 1, 1},
        {"one header too many", &headers, int(kOnLineSection0Size) + 632, 0, 0},
        {"one name slot too many", &names, int(kOnLineSection1Size) + 256, 1, 0},
        {"no such section", &names, 256, 2, 0},
        {"negative length", &names, -1, 1, 0},
    };
    std::vector<unsigned char> big(kOnLineSection0Size + 632);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The max keeps a length of -1 from turning into a huge size_t and choosing big. Lengths
        // beyond the record borrow the all-zero big buffer, which would also wipe the headers
        // pattern if it were stored.
        const void* data =
            std::size_t(std::max(c.length, 0)) > c.record->size() ? big.data() : c.record->data();
        EXPECT_EQ(ZQIPC_WriteOnLineDB(data, c.length, 1, c.section), c.written);
    }
    std::vector<unsigned char> back(kOnLineSection0Size);
    ASSERT_NE(pelix.ReadOnLineDB(back.data(), back.size(), 0), 0);
    EXPECT_EQ(back, headers) << "a refused record changed nothing";
    // Filled with 0xFF because names is zero after its first byte; a read that left bytes
    // untouched would otherwise pass.
    back.assign(kOnLineSection1Size, 0xFF);
    ASSERT_NE(pelix.ReadOnLineDB(back.data(), back.size(), 1), 0);
    EXPECT_EQ(back, names);
    pelix.Close();
}

} // namespace
