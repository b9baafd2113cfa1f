// ResultTable.cpp -- the result columns, the tab-separated export and the printed "Analysis
// Results" table with its split of a table wider than the page.
#include "quant/VBlobList.h"

#include <ui/DC.h>
#include <ui/Gdi.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using Opt = CVolumeReportOptions;

// Turns blobs into text through one static column table that serves both the tab-separated export
// and the printed report, so a column's switch, place, headers and values are set together. The
// export writes a header line, computes percents if wanted, then writes a line per blob. The print
// measures the chosen columns, splits a table wider than the page in two, and puts the second part
// of a page's rows on the page after the first part. The layout's rectangles are shared by header
// and rows: they move down row by row and return to the top for each new page.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...)
{
    // A result longer than 511 characters is cut here. Names, background types and comments are
    // joined as strings instead and keep their full length.
    char buffer[512];
    va_list args;
    va_start(args, f);
    std::vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

/// One result column: its switch, export header texts and values, printed header and value.
struct Column {
    Opt::Switch on;
    // A column that exports two values lists two headers. Each header and each value ends in its
    // own tab, so their counts must match or the later columns shift.
    std::vector<const char*> exportHeaders;
    std::string (*exportValues)(const VBlob&);
    const char* printHeader;
    std::string (*printValue)(const VBlob&, bool layout);
};

// A fraction of 0.1234 prints as 12.34, and zero or less as NA. The layout pass measures the
// number even where NA will print, so the column has room for figures either way.
std::string percentPrinted(const VBlob& b, bool layout)
{
    if (!layout && b.fraction <= 0)
        return "NA";
    return format("%6.2lf", b.fraction * 100.0);
}

const std::vector<Column>& columns()
{
    // The order here is the column order of both outputs. The table is built once and lives until
    // exit, which lets switchedOn() hand out plain pointers into it.
    static const std::vector<Column> table = {
        {Opt::ObjectName,
         {"Name\t"},
         [](const VBlob& b) { return b.name + "\t"; },
         "Name",
         [](const VBlob& b, bool) { return b.name; }},
        {Opt::Volume,
         {"Volume\t"},
         [](const VBlob& b) { return format("%12.2lf\t", b.volume); },
         "Volume",
         [](const VBlob& b, bool) { return format("%12.2lf", b.volume); }},
        {Opt::BgValue,
         {"Bg. Value\t"},
         [](const VBlob& b) { return format("%10.3lf\t", b.background); },
         "Bg. Val",
         [](const VBlob& b, bool) { return format("%10.3lf", b.background); }},
        {Opt::BgType,
         {"Bg. Type\t"},
         [](const VBlob& b) { return b.backgroundType + "\t"; },
         "Bg. Type",
         [](const VBlob& b, bool) { return b.backgroundType; }},
        {Opt::Percent,
         {"Percent\t"},
         [](const VBlob& b) {
             // Unlike in print, a fraction of zero is exported as a number; a negative one becomes
             // NA.
             return b.fraction < 0 ? std::string("NA\t") : format("%6.2lf\t", b.fraction * 100.0);
         },
         "%",
         percentPrinted},
        {Opt::Average,
         {"Average\t"},
         [](const VBlob& b) { return format("%12.3lf\t", b.average); },
         "Average",
         [](const VBlob& b, bool) { return format("%12.3lf", b.average); }},
        {Opt::StandardDeviation,
         {"Std. Dev.\t"},
         [](const VBlob& b) { return format("%12.3lf\t", b.stdDev); },
         "Std.",
         [](const VBlob& b, bool) { return format("%12.3lf", b.stdDev); }},
        {Opt::Sum,
         {"Sum\t"},
         [](const VBlob& b) { return format("%12.2lf\t", b.sum); },
         "Sum",
         [](const VBlob& b, bool) { return format("%12.2lf", b.sum); }},
        {Opt::Median,
         {"Median\t"},
         [](const VBlob& b) { return format("%12.2lf\t", b.median); },
         "Median",
         [](const VBlob& b, bool) { return format("%10.3lf", b.median); }},
        {Opt::Area,
         {"Area\t"},
         [](const VBlob& b) { return format("%d\t", b.area); },
         "Area",
         [](const VBlob& b, bool) { return format("%d", b.area); }},
        {Opt::MaxValue,
         {"Max. Int.\t"},
         [](const VBlob& b) { return format("%10.2lf\t", b.maxValue); },
         "Max. Val",
         [](const VBlob& b, bool) { return format("%10.2lf", b.maxValue); }},
        {Opt::MaxPosition,
         {"Max. X\t", "Max. Y\t"},
         [](const VBlob& b) { return format("%d\t%d\t", b.maxPosition.x, b.maxPosition.y); },
         "Max. Pos.",
         [](const VBlob& b, bool) { return format("%d, %d", b.maxPosition.x, b.maxPosition.y); }},
        {Opt::MinValue,
         {"Min. Int.\t"},
         [](const VBlob& b) { return format("%10.2lf\t", b.minValue); },
         "Min. Val",
         [](const VBlob& b, bool) { return format("%10.2lf", b.minValue); }},
        {Opt::MinPosition,
         {"Min. X\t", "Min. Y\t"},
         [](const VBlob& b) { return format("%d\t%d\t", b.minPosition.x, b.minPosition.y); },
         "Min. Pos.",
         [](const VBlob& b, bool) { return format("%d, %d", b.minPosition.x, b.minPosition.y); }},
        {Opt::Centroid,
         {"CentroidX\t", "CentroidY\t"},
         [](const VBlob& b) { return format("%10.0lf\t%10.0lf\t", b.imageCentroidX, b.imageCentroidY); },
         "Centroid",
         [](const VBlob& b, bool) {
             // The cast drops the fraction while the export rounds: 12.7 prints as 12 and exports
             // as 13.
             return format("%d, %d", static_cast<int>(b.imageCentroidX), static_cast<int>(b.imageCentroidY));
         }},
        {Opt::Perimeter,
         {"Perimeter\t"},
         [](const VBlob& b) { return format("%d\t", b.perimeter); },
         "Perimeter",
         [](const VBlob& b, bool) { return format("%d", b.perimeter); }},
        {Opt::WidthHeight,
         {"Width\t", "Height\t"},
         [](const VBlob& b) { return format("%d\t%d\t", b.right - b.left, b.bottom - b.top); },
         "Width, Height",
         [](const VBlob& b, bool) { return format("%d, %d", b.right - b.left, b.bottom - b.top); }},
        {Opt::SumAboveBg,
         {"SumAboveBG\t"},
         [](const VBlob& b) { return format("%12.2lf\t", b.sumAboveBackground); },
         "SumAboveBG",
         [](const VBlob& b, bool) { return format("%12.2lf", b.sumAboveBackground); }},
        {Opt::PixelsAboveBg,
         {"PixelsAboveBG\t"},
         [](const VBlob& b) { return format("%d\t", static_cast<int>(b.pixelsAboveBackground)); },
         "PixelsAboveBG",
         [](const VBlob& b, bool) { return format("%12.0lf", b.pixelsAboveBackground); }},
        {Opt::Comment,
         {"Comment\t"},
         [](const VBlob& b) { return b.comment + "\t"; },
         "Comment",
         [](const VBlob& b, bool) { return b.comment; }},
    };
    return table;
}

std::vector<const Column*> switchedOn(const CVolumeReportOptions& options)
{
    std::vector<const Column*> out;
    for (const Column& c : columns())
        if (options.on(c.on))
            out.push_back(&c);
    return out;
}

/// The report font selected on a device context for one scope.
class ReportFont {
public:
    ReportFont(CDC& dc, const CLogFont& font) : m_dc(dc)
    {
        m_font.CreatePointFont(font.m_pointSize, font.lfFaceName, dc.GetDeviceCaps(LOGPIXELSY));
        m_old = dc.SelectObject(&m_font);
    }
    // The old font goes back before m_font is destroyed, since members die after this body runs; a
    // font must not be deleted while a device context has it selected.
    ~ReportFont() { m_dc.SelectObject(m_old); }
    ReportFont(const ReportFont&) = delete;
    ReportFont& operator=(const ReportFont&) = delete;

private:
    CDC& m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};

// In MM_TEXT one unit is one device pixel and y grows downwards, so text extents, HORZRES and
// VERTRES can be compared directly.
void resetMapping(CDC& dc)
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
}

// Measures whichever font is selected, so callers select the report font first. tmHeight already
// holds the internal leading; adding it again leaves space between rows.
int lineHeightOf(const CDC& dc)
{
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    return tm.tmHeight + tm.tmInternalLeading;
}

// first has a rectangle for each column. With split set, second[0] belongs to column splitColumn
// and the rest follow on; without it, splitColumn is the last column and second stays empty.
struct Layout {
    std::vector<CRect> first, second;
    bool split = false;
    int splitColumn = 0;
};

// Needs at least one column. A width is the widest of the header and the printed values in the
// report font; the vertical positions set here are provisional, as printReport() moves the
// rectangles.
Layout layoutColumns(CDC& dc, const std::vector<const Column*>& cols, const std::vector<VBlob*>& blobs,
                     const CLogFont& font, int pageWidth)
{
    resetMapping(dc);
    ReportFont selected(dc, font);
    const int lh = lineHeightOf(dc);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int gap = tm.tmMaxCharWidth;
    const int n = static_cast<int>(cols.size());
    std::vector<int> width(cols.size());
    for (int i = 0; i < n; ++i)
        width[i] = dc.GetTextExtent(cols[i]->printHeader).cx;
    for (const VBlob* b : blobs)
        for (int i = 0; i < n; ++i)
            width[i] =
                std::max(width[i], static_cast<int>(dc.GetTextExtent(cols[i]->printValue(*b, true)).cx));
    Layout l;
    l.first.resize(cols.size());
    int left = 0;
    for (int i = 0; i < n; ++i) {
        l.first[i] = CRect(left, 0, left + width[i], lh);
        left = l.first[i].right + gap;
    }
    l.splitColumn = n - 1;
    // The split falls at the first column whose right edge passes the page. With widths of 100, a
    // gap of 10 and a page of 250, the right edges are 100, 210 and 320, so column 2 opens the
    // second part.
    for (int i = 0; i < n; ++i) {
        if (l.first[i].right > pageWidth) {
            // A first column wider than the page has nothing before it to split from: it prints
            // unsplit and is cut at the page edge.
            if (i > 0) {
                l.split = true;
                l.splitColumn = i;
            }
            break;
        }
    }
    if (l.split) {
        const int s = l.splitColumn;
        l.second.resize(static_cast<std::size_t>(n - s));
        for (int j = 1; j < n - s; ++j)
            l.second[j].left = l.first[s + j].left - l.first[s - 1].left;
        for (int j = 1; j < n - s; ++j) {
            l.second[j - 1].right = l.second[j].left + l.first[s - 1].right - pageWidth;
            l.second[j].left = l.second[j - 1].right + gap;
        }
        for (CRect& r : l.second) {
            r.top = 0;
            r.bottom = lh;
        }
        // The last column has no right-hand neighbour to bound it, so it takes its measured width.
        // If second holds a single column, the two loops over j do nothing and this alone sets its
        // right edge.
        l.second[n - s - 1].right = l.second[n - s - 1].left + width[n - 1];
    }
    return l;
}

CPoint printHeaderRow(CDC& dc, const std::vector<const Column*>& cols, std::vector<CRect>& rects, int first,
                      int last, const CLogFont& font)
{
    ReportFont selected(dc, font);
    for (int k = first; k <= last; ++k) {
        CRect r = rects[k - first];
        dc.DrawText(cols[k]->printHeader, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    for (int i = 0; i <= last - first; ++i) {
        dc.MoveTo(rects[i].left, rects[i].bottom);
        dc.LineTo(rects[i].right, rects[i].bottom);
    }
    return CPoint(0, rects[0].bottom);
}

// The caller must have selected the font and moved the rectangles to the row's height; rects[0]
// belongs to column first.
void printRow(CDC& dc, const std::vector<const Column*>& cols, const VBlob& blob, std::vector<CRect>& rects,
              int first, int last)
{
    for (int k = first; k <= last; ++k) {
        CRect r = rects[k - first];
        dc.DrawText(cols[k]->printValue(blob, false), &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
}
} // namespace

void VBlob::exportRow(std::FILE* file)
{
    // The switches are read afresh for each row, so exportText() relies on them not changing
    // between its header and its rows.
    options.assign(GetVolumeReportOptions());
    std::string line;
    for (const Column* c : switchedOn(options))
        line += c->exportValues(*this);
    line += "\n";
    std::fputs(line.c_str(), file);
}

void VBlobList::exportText(std::FILE* file)
{
    options.assign(GetVolumeReportOptions());
    std::string header;
    for (const Column* c : switchedOn(options))
        for (const char* h : c->exportHeaders)
            header += h;
    header += "\n";
    std::fputs(header.c_str(), file);
    // Fractions must be filled in before the first row is written, as exportRow() only formats
    // them.
    if (options.on(Opt::Percent))
        computePercents();
    for (VBlob* b : blobs())
        b->exportRow(file);
}

// Draws on a page that is already begun: BeginReportPage() is called for later pages only, while
// EndReportPage() closes each page that rows were printed on, the last included. With no rows, the
// title and any header stand alone and no page is ended here.
void VBlobList::printReport(CDC* dcp, int y, CReportPages& pages)
{
    if (!dcp)
        return;
    CDC& dc = *dcp;
    resetMapping(dc);
    options.assign(GetVolumeReportOptions());
    if (options.on(Opt::Percent))
        computePercents();
    const std::vector<const Column*> cols = switchedOn(options);
    const std::vector<VBlob*> rows = blobs();
    const int pageWidth = dc.GetDeviceCaps(HORZRES);
    const int pageHeight = dc.GetDeviceCaps(VERTRES);
    int lh = 0;
    {
        ReportFont selected(dc, reportFont);
        lh = lineHeightOf(dc);
        dc.TextOut(0, y, "Analysis Results");
    }
    columnCount = static_cast<std::int32_t>(cols.size());
    if (cols.empty())
        return; // nothing to tabulate: the title alone
    CRect footer(0, pageHeight - lh, pageWidth, pageHeight);
    const int tableTop = y + 2 * lh;
    Layout l = layoutColumns(dc, cols, rows, reportFont, pageWidth);
    const int n = columnCount;
    const int s = l.splitColumn;
    for (CRect& r : l.first) {
        r.top = tableTop;
        r.bottom = tableTop + lh;
    }
    for (CRect& r : l.second) {
        r.top = tableTop;
        r.bottom = tableTop + lh;
    }
    int part = 0;
    // Part 0 stops before the split column, or takes in the last column when there is no split, as
    // s is then n - 1. Part 1 runs from the split column to the end.
    const auto partRange = [&](int p, int& first, int& last) {
        first = p == 0 ? 0 : s;
        last = p == 0 ? (l.split ? s - 1 : s) : n - 1;
    };
    const auto header = [&](int p) {
        int first, last;
        partRange(p, first, last);
        return printHeaderRow(dc, cols, p == 0 ? l.first : l.second, first, last, reportFont);
    };
    int rowPosition = header(0).y;
    int page = options.on(Opt::ResultsOnly) ? 1 : 2;
    bool pageEnded = false;
    bool firstPage = true;
    std::size_t pageStart = 0;
    std::size_t i = 0;
    while (i < rows.size()) {
        if (pageEnded) {
            ++page;
            pages.BeginReportPage();
            rowPosition = header(part).y;
            pageEnded = false;
            pageStart = i;
        }
        std::vector<CRect>& rects = part == 0 ? l.first : l.second;
        // Rows count from the header's bottom, so one blank line follows the header: with y = 0
        // and a line height of 20, the header spans 40 to 60 and the first row 80 to 100.
        rowPosition += lh;
        for (CRect& r : rects) {
            r.top = rowPosition;
            r.bottom = rowPosition + lh;
        }
        int first, last;
        partRange(part, first, last);
        {
            ReportFont selected(dc, reportFont);
            printRow(dc, cols, *rows[i], rects, first, last);
        }
        std::size_t next = i + 1;
        // Stopping three lines short keeps rows clear of the footer on the last line. With a page
        // height of 1000 and lines of 20 the limit is 940: 43 rows fit on a first page with y = 0,
        // and 45 on later pages, whose header starts at 0.
        const bool full = rects[0].bottom >= pageHeight - 3 * lh;
        if (full || next == rows.size()) {
            {
                ReportFont selected(dc, reportFont);
                CRect f = footer;
                dc.DrawText(format("-- Page %d --", page), &f, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            pages.EndReportPage();
            pageEnded = true;
            int headerTop = 0;
            if (l.split) {
                if (part == 0) {
                    // The same rows come again with the remaining columns, so a split table ends
                    // only once part 1 has shown the last row. Both parts start at the same height
                    // and therefore break at the same row.
                    next = pageStart;
                    // The second part of the first page's rows stands where the first part did.
                    if (firstPage)
                        headerTop = tableTop;
                }
                part = 1 - part;
            }
            if (part == 0)
                firstPage = false;
            // Rows have carried these rectangles down the page, and header() takes its position
            // from them, so they must be put back before the next page starts.
            for (CRect& r : l.first) {
                r.top = headerTop;
                r.bottom = headerTop + lh;
            }
            for (CRect& r : l.second) {
                r.top = headerTop;
                r.bottom = headerTop + lh;
            }
        }
        i = next;
    }
}
