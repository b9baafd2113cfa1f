// ReportHeaderTest.cpp -- report switches and the two header block styles on a recording device.
#include "quant/CReportHeaderInfo.h"

#include <ui/DC.h>
#include <ui/Gdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Every switch defaults to 0, so a header built from `AreaOptions{}` asks for none of the optional
// rows. The height test relies on this: its area header is the title alone, one line high.
struct AreaOptions {
    int showUserName = 0, showGraphName = 0, showImageName = 0, showImageComment = 0;
    int showPresentTime = 0, showScanTime = 0, showPrepTime = 0;
};

// A new CVolumeReportOptions has most switches at 1, so each index below Count is cleared one by
// one.
CVolumeReportOptions allOff()
{
    CVolumeReportOptions o;
    for (int s = 0; s < CVolumeReportOptions::Count; ++s)
        o.set(static_cast<CVolumeReportOptions::Switch>(s), 0);
    return o;
}

// Measures the row height that the expected heights are multiples of. It must run on the device
// the header is drawn on, because the font's pixel size follows from LOGPIXELSY.
int lineHeight(CDC& dc)
{
    // The volume header's font: the report font's point size on this device.
    CFont font;
    font.CreatePointFont(100, "Arial", dc.GetDeviceCaps(LOGPIXELSY));
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // The old font goes back before `font` is destroyed at the return, since a GDI font must not
    // be deleted while it is selected.
    dc.SelectObject(old);
    return tm.tmHeight + tm.tmInternalLeading;
}

// Returns the drawn strings in drawing order. Each is cut between the first and the last quote of
// its record, so an apostrophe inside the text survives.
std::vector<std::string> texts(const CRecordingDC& dc)
{
    std::vector<std::string> out;
    for (const std::string& r : dc.records())
        if (r.rfind("text ", 0) == 0)
            out.push_back(r.substr(r.find('\'') + 1, r.rfind('\'') - r.find('\'') - 1));
    return out;
}
} // namespace

TEST(ReportOptions, DefaultsHaveEverySwitchOnButResultsOnlyAndGridColumn)
{
    const CVolumeReportOptions o;
    for (int s = 0; s < CVolumeReportOptions::Count; ++s) {
        const bool off = s == CVolumeReportOptions::ResultsOnly || s == CVolumeReportOptions::GridColumn;
        EXPECT_EQ(o.get(static_cast<CVolumeReportOptions::Switch>(s)), off ? 0 : 1) << s;
    }
}

TEST(ReportHeader, TextsAndDates)
{
    ImgInfo info;
    std::strcpy(info.sampleInfo, "one\rtwo\rthree");
    std::strcpy(info.artist, "Scanner");
    CReportHeaderInfo header(info, AreaOptions{});
    EXPECT_EQ(header.getPrepDateTime(), " ");
    EXPECT_EQ(CReportHeaderInfo::countReturns(header.getImageComment()), 2);
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 1 prints as "02". The seconds stay 0
    // from the braces.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    EXPECT_EQ(CReportHeaderInfo::formatDateTime(t), "2026:02:03 09:05:00");
    // The clock changes, so only the length is checked: 10 characters of date, a blank and 8 of
    // time.
    EXPECT_EQ(header.getPresentDateTime().size(), 19u);
    EXPECT_FALSE(header.getUserName().empty());
}

TEST(ReportHeader, BlockHeightsOfBothStyles)
{
    ImgInfo info;
    std::strcpy(info.fileName, "gel.gel");
    std::strcpy(info.sampleInfo, "lane one\rlane two\rlane three");
    CRecordingDC dc(300, CSize(2400, 3300));
    const int lh = lineHeight(dc);
    // With a line height of 0 the height checks below would compare 0 with 0 and prove nothing.
    ASSERT_GT(lh, 0);

    CReportHeaderInfo area(info, AreaOptions{});
    area.DrawAreaReportHeader(&dc);
    EXPECT_EQ(area.headerEnd.y, lh);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"Area Quantitation Report"}));

    CReportHeaderInfo volume(info, AreaOptions{});
    volume.DrawVolumeReportHeader(&dc, allOff(), nullptr, nullptr, nullptr);
    EXPECT_EQ(volume.headerEnd.y, 5 * lh);

    // A comment of three lines is three rows tall, also as the first row.
    CVolumeReportOptions comment = allOff();
    comment.set(CVolumeReportOptions::ImageComment, 1);
    dc.clear();
    volume.DrawVolumeReportHeader(&dc, comment, nullptr, nullptr, nullptr);
    // Three lines above the rows, three of comment and two below make 8. The same object drew 5
    // lines before, so headerEnd starts afresh with each drawing.
    EXPECT_EQ(volume.headerEnd.y, 3 * lh + 3 * lh + 2 * lh);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"Volume Quantitation Report", "Image Comment:", "lane one",
                                                   "lane two", "lane three"}));

    CVolumeReportOptions three = allOff();
    three.set(CVolumeReportOptions::UserName, 1);
    three.set(CVolumeReportOptions::ImageName, 1);
    three.set(CVolumeReportOptions::PresentTimeDate, 1);
    int rows = 0, height = 0;
    dc.clear();
    volume.DrawVolumeReportHeader(&dc, three, &rows, "A1:B4", &height);
    // The range row and the three switched-on rows make 4. In this form the height covers the rows
    // alone, without the five lines around them.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(height, 4 * lh);
    const auto drawn = texts(dc);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "File/Range:");
    EXPECT_EQ(drawn[1], "A1:B4");

    three.set(CVolumeReportOptions::ImageComment, 1);
    volume.DrawVolumeReportHeader(&dc, three, &rows, "A1:B4", &height);
    // Five entries, of which the comment takes three lines instead of one: 5 + 2 = 7 rows.
    EXPECT_EQ(rows, 5 + 2);
    EXPECT_EQ(height, 7 * lh);
}
