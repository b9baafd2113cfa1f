// CReportHeaderInfo.cpp -- header data and the two header block styles.
#include "quant/CReportHeaderInfo.h"

#include "quant/ReportOutput.h"

#include <imag/Img.h>
#include <imag/ImgDoc.h>
#include <ui/DC.h>
#include <ui/Gdi.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Collects what a report header shows about an image and draws it as label and value rows, in an
// area and a volume style. The constructors copy the image information and switch all lines on;
// without a document or image they leave early. Both styles reset the mapping, select the report
// font, gather the switched-on lines and pass them to drawRows. They leave the end of the block in
// headerEnd for whatever is drawn below.
CReportHeaderInfo::CReportHeaderInfo(ImgDoc* document) : m_document(document)
{
    if (!document)
        return;
    document->getImgInfo(m_info);
    init();
}

CReportHeaderInfo::CReportHeaderInfo(Img* image)
{
    if (!image)
        return;
    image->getImgInfo(m_info);
    init();
}

void CReportHeaderInfo::init()
{
    // Local time follows a TZ set since the program started.
    tzset();
    showUserName = showImageName = showImageComment = 1;
    showPresentDateTime = showScanDateTime = showPrepDateTime = showGraphName = 1;
}

std::string CReportHeaderInfo::getUserName() const
{
    // Without a usable account entry the artist recorded in the image stands in for the user.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return m_info.artist;
}

std::string CReportHeaderInfo::formatDateTime(const std::tm& t)
{
    char text[64];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024:01.
    std::snprintf(text, sizeof text, "%4d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string CReportHeaderInfo::getPresentDateTime() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return formatDateTime(local);
}

std::string CReportHeaderInfo::getPrepDateTime() const
{
    return std::string(m_info.prepDate) + " " + m_info.prepTime;
}

// Counts the breaks, not the lines: "a\rb" gives 1, and an empty text gives 0.
std::uint16_t CReportHeaderInfo::countReturns(const std::string& text)
{
    return static_cast<std::uint16_t>(std::count(text.begin(), text.end(), '\r'));
}

namespace {
struct HeaderLine {
    const char* label;
    std::string value;
    // Marks the one value that may span several rows.
    bool comment = false;
};

/// Draws the rows from `top`; the bottom of the last row (top when there is none).
int drawRows(CDC& dc, const std::vector<HeaderLine>& lines, int top, int lineHeight, int gap,
             bool tallComment)
{
    int y = top;
    for (const HeaderLine& line : lines) {
        int rows = 1;
        const std::string& value = line.value;
        // Must agree with the split below: two returns make three parts and three rows.
        if (line.comment && tallComment)
            rows += CReportHeaderInfo::countReturns(value);
        const int labelWidth = dc.GetTextExtent(line.label).cx;
        CRect labelBox(0, y, labelWidth, y + lineHeight);
        dc.DrawText(line.label, &labelBox, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (line.comment && tallComment) {
            // One drawn line per comment line, from the top of the row.
            const std::string& text = line.value;
            std::size_t start = 0;
            int lineY = y;
            int width = 0;
            std::vector<std::string> parts;
            // Runs one step past the end so that the last part, which no return closes, is taken
            // too.
            for (std::size_t i = 0; i <= text.size(); ++i) {
                if (i == text.size() || text[i] == '\r') {
                    std::string part = text.substr(start, i - start);
                    // In a "\r\n" pair the split falls on the return, so the line feed would
                    // otherwise start the next part.
                    if (!part.empty() && part.front() == '\n')
                        part.erase(0, 1);
                    parts.push_back(part);
                    // All parts share the width of the widest one, so none is clipped by its box.
                    width = std::max(width, static_cast<int>(dc.GetTextExtent(part).cx));
                    start = i + 1;
                }
            }
            for (const std::string& part : parts) {
                CRect box(labelWidth + gap, lineY, labelWidth + gap + width, lineY + lineHeight);
                dc.DrawText(part, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
                lineY += lineHeight;
            }
        } else {
            const int valueWidth = dc.GetTextExtent(value).cx;
            CRect valueBox(labelWidth + gap, y, labelWidth + gap + valueWidth, y + lineHeight);
            dc.DrawText(value, &valueBox, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        y += rows * lineHeight;
    }
    return y;
}

void resetMapping(CDC& dc)
{
    // The rows are laid out in device pixels from the top left corner, so a mapping left by
    // earlier drawing must not shift or scale them.
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
}

void metrics(CDC& dc, int& lineHeight, int& gap)
{
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // tmHeight already includes the internal leading; adding it again spaces the rows. A height of
    // 16 with a leading of 3 gives 19.
    lineHeight = tm.tmHeight + tm.tmInternalLeading;
    gap = tm.tmMaxCharWidth;
}

void drawTitle(CDC& dc, const std::string& title, int lineHeight)
{
    // The title takes the second line; the rows of both styles start at the fourth, which leaves
    // one line blank.
    CRect box(0, lineHeight, dc.GetDeviceCaps(HORZRES), 2 * lineHeight);
    dc.DrawText(title, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}
} // namespace

void CReportHeaderInfo::DrawAreaReportHeader(CDC* dcp)
{
    if (!dcp)
        return;
    CDC& dc = *dcp;
    resetMapping(dc);
    CLogFont logFont = loadReportFont();
    logFont.vMap(dc);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = dc.SelectObject(&font);
    int lh = 0, gap = 0;
    metrics(dc, lh, gap);
    drawTitle(dc, "Area Quantitation Report", lh);
    std::vector<HeaderLine> lines;
    if (showUserName)
        lines.push_back({"User Name:", getUserName()});
    if (showImageName)
        lines.push_back({"Image Name:", getImageName()});
    if (showGraphName)
        lines.push_back({"Graph Name:", getTitle()});
    if (showImageComment)
        lines.push_back({"Image Comment:", getImageComment(), true});
    if (showPresentDateTime)
        lines.push_back({"Present Date/Time:", getPresentDateTime()});
    if (showScanDateTime)
        lines.push_back({"Scan Date/Time:", getScanDateTime()});
    if (showPrepDateTime)
        lines.push_back({"Prep. Date/Time:", getPrepDateTime()});
    // Without tall comments each entry takes one row, even a comment that contains returns.
    const int bottom = drawRows(dc, lines, 3 * lh, lh, gap, false);
    headerEnd = CPoint(0, lines.empty() ? lh : bottom);
    // The font must leave the device context before it is destroyed at the end of this method.
    dc.SelectObject(old);
}

void CReportHeaderInfo::DrawVolumeReportHeader(CDC* dcp, CVolumeReportOptions options, int* rowCount,
                                               const char* fileRange, int* blockHeight)
{
    if (!dcp)
        return;
    CDC& dc = *dcp;
    // The options overwrite the object's own switches, and the new values stay after the call.
    // showGraphName is left alone, as this style has no such line.
    showUserName = options.get(CVolumeReportOptions::UserName);
    showImageName = options.get(CVolumeReportOptions::ImageName);
    showImageComment = options.get(CVolumeReportOptions::ImageComment);
    showPresentDateTime = options.get(CVolumeReportOptions::PresentTimeDate);
    showScanDateTime = options.get(CVolumeReportOptions::ScanTimeDate);
    showPrepDateTime = options.get(CVolumeReportOptions::PrepTimeDate);
    resetMapping(dc);
    const CLogFont logFont = loadReportFont();
    CFont font;
    // The point size is converted with the device's vertical resolution, so the text has the same
    // physical size on screen and printer.
    font.CreatePointFont(logFont.m_pointSize, logFont.lfFaceName, dc.GetDeviceCaps(LOGPIXELSY));
    CFont* old = dc.SelectObject(&font);
    int lh = 0, gap = 0;
    metrics(dc, lh, gap);
    // Passing rowCount selects the file style: no title, rows from the top and a "File/Range:"
    // line first.
    const bool fileMode = rowCount != nullptr;
    int top = 0;
    if (!fileMode) {
        drawTitle(dc, "Volume Quantitation Report", lh);
        top = 3 * lh;
    }
    std::vector<HeaderLine> lines;
    if (fileMode)
        lines.push_back({"File/Range:", fileRange ? fileRange : ""});
    if (showUserName)
        lines.push_back({"User Name:", getUserName()});
    if (showImageName)
        lines.push_back({"Image Name:", getImageName()});
    std::uint16_t extra = 0;
    if (showImageComment) {
        lines.push_back({"Image Comment:", getImageComment(), true});
        // Returns in the comment add rows beyond the number of entries. A file line, a user name
        // and a comment with two returns are three entries but five rows.
        extra = countReturns(getImageComment());
    }
    if (showPresentDateTime)
        lines.push_back({"Present Date/Time:", getPresentDateTime()});
    if (showScanDateTime)
        lines.push_back({"Scan Date/Time:", getScanDateTime()});
    if (showPrepDateTime)
        lines.push_back({"Prep. Date/Time:", getPrepDateTime()});
    const int bottom = drawRows(dc, lines, top, lh, gap, true);
    // Leaves two blank lines between the header and what follows.
    headerEnd = CPoint(0, bottom + 2 * lh);
    if (fileMode) {
        const int rows = static_cast<int>(lines.size());
        *rowCount = rows + (rows > 0 ? extra : 0);
        // Written in the file style only, and without those two blank lines.
        if (blockHeight)
            *blockHeight = bottom - top;
    }
    dc.SelectObject(old);
}
