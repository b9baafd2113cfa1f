// Report.cpp -- the printed texts of the read checker, column for column.
#include <qcrun/Report.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qcrun {

namespace {

// Builds the printed texts of a run as strings: the report line, its header, the failure line, the
// aligned sequences and the quality listing. The functions keep no state between calls and leave
// the printing to their caller. Widths and blanks in the format strings form the column layout, so
// the header and the lines under it have to be changed together. The helper here measures each
// piece before formatting it, so long texts are not cut by a fixed buffer.
template <typename... Args>
void append(std::string& out, const char* fmt, Args... args)
{
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0)
        return;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, args...);
    text.resize(static_cast<std::size_t>(n));
    out += text;
}

void appendCrossTalk(std::string& out, const ReadResult& result)
{
    out += "  ";
    for (const float v : result.crossTalk)
        append(out, " %4.2f", static_cast<double>(v));
}

} // namespace

std::string libraryIdentification(const char* name, float version)
{
    const double v = version;
    const double major = std::floor(v);
    const double fraction = (v - major) * 100.0;
    const double minor = std::floor(fraction);
    // The version packs two digits per part: 1.0203 gives major 1, fraction 2.03, minor 2 and
    // patch 3, printed as 01.02.03. The added 0.5 rounds the patch, since the float rarely holds
    // the decimal exactly.
    const double patch = std::floor(0.5 + (fraction - minor) * 100.0);
    std::string out;
    append(out, "%s, ver=%02.f.%02.f.%02.f", name ? name : "", major, minor, patch);
    return out;
}

std::string failureLine(const std::string& name, const ReadResult& result, bool crossTalk)
{
    std::string out;
    // The name is cut to 20 characters but not padded, so shorter names shift the columns. Zeros
    // and dashes take the place of the positions, bases and lengths.
    append(out, "%.20s    0    0 ----------   %3d %3d    0    0     0     0", name.c_str(), result.bgnR,
           result.endR);
    if (crossTalk)
        appendCrossTalk(out, result);
    out += "\n";
    return out;
}

std::string reportColumnsHelp()
{
    // The report line carries no labels of its own; --help names its columns.
    return "The report line, column by column: the input's name; bp1 and bpN, the reference positions\n"
           "where the read starts and where its 98.5 % stretch ends; the first 11 bases called; bgnR and\n"
           "endR, the first and last scan line of the read; the lengths read at 100 %, 99.5 %, 98.5 % and\n"
           "98.0 % accuracy; the reference position where the alignment starts; then, for each window of\n"
           "10 reference bases (70 windows), its matches and its other positions; with -p the cross-talk\n"
           "matrix. -v prints the labels (THRESH:) above it and the counts of matches (same), deletions,\n"
           "insertions, ambiguities and mismatches. Exit status 0 with a report, 1 otherwise.\n";
}

std::string reportLine(const ReportInput& in)
{
    // Stands in when no result was given, so the line still prints with the record's default
    // values.
    static const ReadResult none;
    const ReadResult& r = in.result ? *in.result : none;
    const AccuracyLengths& l = in.lengths;
    // A zero 100 % length makes both positions 0. Otherwise start 4 with refStart 10 gives 15, and
    // a 98.5 % length of 500 puts the end at 515.
    const int a = l.l100 != 0 ? l.start + in.refStart + 1 : 0;
    const int b = l.l100 != 0 ? a + l.l985 : 0;
    std::string out;
    append(out, "%.20s %4d %4d %10s  %3d %3d  %3d  %3d   %3d   %3d  ", in.name.c_str(), a, b,
           r.first11.c_str(), r.bgnR, r.endR, l.l100, l.l995, l.l985, l.l98);
    append(out, "%3d ", in.refStart);
    for (const Window& w : in.windows)
        append(out, "%d %d ", w.matches, w.counted - w.matches);
    if (in.crossTalk)
        appendCrossTalk(out, r);
    out += "\n";
    return out;
}

std::string reportHeader(const std::string& library, const std::string& patents, const CallCounts& c,
                         bool crossTalk, std::string_view laneOrder)
{
    std::string out;
    append(out, "%s\n", library.c_str());
    append(out, "\t<<<%s>>>\n", patents.c_str());
    out += "\n";
    append(out, "REPORT: bgn=%3d cnt=%3d same=%3d del=%3d ins=%3d amb=%3d mis=%3d\n", c.bgn, c.cnt, c.same,
           c.del, c.ins, c.amb, c.mis);
    out += "THRESH:  [bp1..bpN] 1st10bases  bgnR endR  100% 99.5% 98.5% 98.0%";
    if (crossTalk) {
        // A lane order shorter than four letters prints blanks for the lanes it lacks.
        const auto lane = [&](std::size_t i) { return i < laneOrder.size() ? laneOrder[i] : ' '; };
        append(out, " Cross-talk matrix, row %c => %c => %c => %c", lane(0), lane(1), lane(2), lane(3));
    }
    out += "\n";
    return out;
}

std::string alignedTexts(std::string_view ref, std::string_view called, int from)
{
    std::string out;
    // Only the part both texts share is shown, so the two lines of a block have the same length.
    const std::size_t n = std::min(ref.size(), called.size());
    const auto block = [&](const char* title, std::string_view text, std::size_t at, std::size_t end) {
        out += title;
        for (std::size_t k = at; k < end; ++k) {
            out += text[k];
            // Counting from the block's start puts a blank after each ten characters, wherever the
            // first block begins.
            if ((k - at) % 10 == 9)
                out += ' ';
        }
        out += "\n";
    };
    // A negative start counts as 0; one at or past the shared length gives an empty text.
    for (std::size_t at = static_cast<std::size_t>(std::max(from, 0)); at < n; at += 50) {
        const std::size_t end = std::min(n, at + 50);
        block("KNOWN: ", ref, at, end);
        block("UNKWN: ", called, at, end);
        out += "\n";
    }
    return out;
}

std::string qualityListing(std::string_view ref, std::string_view called,
                           std::span<const std::uint8_t> matches, const std::vector<float>& quality,
                           int calledStart)
{
    std::string out;
    std::size_t q = static_cast<std::size_t>(std::max(calledStart, 0));
    // Past the end of the list the quality is 0, and the index still moves on.
    const auto next = [&] { return static_cast<double>(q < quality.size() ? quality[q++] : (++q, 0.0f)); };
    const std::size_t n = std::min({ref.size(), called.size(), matches.size()});
    for (std::size_t k = 0; k < n; ++k) {
        // A gap in the reference is an inserted base, which has a quality and uses one up. A gap
        // in the called text has no base behind it, so it prints a fixed -1.00 and leaves the
        // index alone; otherwise all later qualities would shift by one.
        if (ref[k] == kGapChar)
            append(out, "\t+1 %4.2f 0\n", next());
        else if (called[k] == kGapChar)
            out += "\t-1 -1.00 1\n";
        else
            append(out, "\t 0 %4.2f %d\n", next(), static_cast<int>(matches[k]));
    }
    return out;
}

} // namespace qcrun
