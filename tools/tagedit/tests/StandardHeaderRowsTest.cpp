// StandardHeaderRowsTest.cpp -- the standard header window's rows for records of several versions.
#include <tagedit/StandardHeaderRows.h>

#include <sampleio/CapFileInfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using Rows = std::vector<tagedit::HeaderRow>;

// Builds header records in memory, encodes them and checks the name and value rows that
// StandardHeaderRows makes of them, then the text that copying rows gives. header() supplies a
// record whose version and instrument vary while the other fields stay fixed, so a row that comes
// or goes between two records can be traced to those two. byName serves checks of values, and has
// serves checks that a row is present or absent.
std::map<std::string, std::string> byName(const Rows& rows)
{
    std::map<std::string, std::string> m;
    for (const auto& r : rows)
        m.emplace(r.name, r.value); // the first of a name
    return m;
}

bool has(const Rows& rows, const std::string& name)
{
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
}

ZQCapFileInfo header(float version, const char* instrument)
{
    ZQCapFileInfo h;
    h.version = version;
    std::memcpy(h.magic, "ESD1", 4);
    SetHeaderText(h.instrumentId, instrument);
    // A single Latin-1 byte for the accented letter; the row is expected to hold it as the two
    // UTF-8 bytes C3 A9.
    SetHeaderText(h.sampleName, "Caf\xe9");
    // The two capillary counts differ so that the tests can tell which field a row was read from.
    h.numCapillaries = 96;
    h.numCapillariesPre30 = 16;
    h.laserMode = 5;
    // One day plus 1 h 1 min 1 s after the epoch, hence 01:01:01 on 2 January 1970.
    h.runStartTime = 86400 + 3661;
    h.checksum = 0xABCDEF;
    return h;
}

TEST(StandardHeaderRowsTest, RowsFollowTheVersionAndTheInstrument)
{
    const Rows v22 = tagedit::StandardHeaderRows(header(2.2f, "3700").Encode());
    const auto m22 = byName(v22);
    EXPECT_FALSE(has(v22, "Number of Columns"));
    EXPECT_FALSE(has(v22, "Number of Rows"));
    EXPECT_EQ(m22.at("Number of Capillaries"), "16"); // the byte at 625
    // The four characters read as a little-endian number: 0x31445345 is 826561349.
    EXPECT_EQ(m22.at("Magic Number"), "826561349");
    EXPECT_EQ(m22.at("Laser Mode"), "0x00000005");
    EXPECT_EQ(m22.at("Sample Name"), "Caf\xc3\xa9");
    EXPECT_EQ(m22.at("Version"), "2.20");
    EXPECT_EQ(m22.at("Run Start Time"), "Fri Jan  2 01:01:01 1970 UTC");
    EXPECT_EQ(m22.at("Checksum"), "0x00ABCDEF");
    EXPECT_EQ(m22.at("Spectral Separation Matrix[ 1 ]"), "0, 1, 0, 0");
    EXPECT_TRUE(has(v22, "Flush Time 1"));
    EXPECT_EQ(v22.front().name, "Sample Name");
    EXPECT_EQ(v22.back().name, "Checksum");

    ZQCapFileInfo second = header(3.0f, "322A");
    second.pmtVoltage3 = 650;
    second.intervalTime = 0;
    second.intervalVoltage = 0;
    const Rows v30 = tagedit::StandardHeaderRows(second.Encode());
    const auto m30 = byName(v30);
    EXPECT_EQ(m30.at("PMT Voltage 3"), "650");
    EXPECT_TRUE(has(v30, "PMT Voltage 4"));
    for (const char* name : {"Flush Time", "Low-Pressure Time 1", "Low-Pressure Time 2", "Number of Columns"})
        EXPECT_TRUE(has(v30, name)) << name;
    EXPECT_FALSE(has(v30, "Interval Time"));
    EXPECT_FALSE(has(v30, "Interval Voltage [KV]"));
    EXPECT_EQ(m30.at("Number of Capillaries"), "96"); // the 16-bit field at 518
    // Counted on the rows themselves, because byName keeps the first of a name and would hide a
    // second row.
    EXPECT_EQ(std::count_if(v30.begin(), v30.end(),
                            [](const auto& r) { return r.name == "Number of Capillaries"; }),
              1);

    // Same version as the record before but another instrument, so the instrument text alone
    // decides these rows.
    const Rows first = tagedit::StandardHeaderRows(header(3.0f, "31").Encode());
    EXPECT_FALSE(has(first, "PMT Voltage 3"));
    EXPECT_TRUE(has(first, "Flush Time 1"));
}

TEST(StandardHeaderRowsTest, CopyTakesSelectedRowsInRowOrder)
{
    const Rows rows{{"A", "1"}, {"B", "two"}, {"C", ""}};
    // The selection is given as 2, 0 yet row 0 comes out first; an empty value still gets its
    // comma and line end.
    EXPECT_EQ(tagedit::StandardHeaderCopyText(rows, {2, 0}), "A, 1\r\nC, \r\n");
    EXPECT_EQ(tagedit::StandardHeaderCopyText(rows, {}), "");
}

} // namespace
