// AutoFocusReport.cpp -- the readable report of a successful run (log file) and the table of every
// capillary (dump file).
#include <pelix/AutoFocusReport.h>

#include <os/Clock.h>
#include <vfstore/ZQDebug.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Turns a finished focus analysis into two texts: a readable report for the log file and a table
// with one row per capillary for the dump file. The report function takes its figures from the
// FocusAnalysis and sends each piece of text through lineTo, which does nothing for a null file,
// so either output can be left out. The array and plate figures are worked out by FindFocus for a
// fine scan, so that has to run first. The log is opened and closed here, while the dump is only
// written to.
constexpr std::size_t kLineMax = 1024;

void lineTo(ZQDebug* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Text beyond 1023 characters is cut off; vsnprintf still terminates it, so a long line is
// shortened and never overruns the buffer.
void lineTo(ZQDebug* file, const char* format, ...)
{
    if (!file)
        return;
    char text[kLineMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    file->Log(text);
}

} // namespace

// The hour is printed without padding but minutes and seconds get two digits, so five past nine
// reads "9:05:00".
std::string LongDateTime(std::time_t when)
{
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    // localtime_r fills this local struct instead of the C library's shared one, so tasks on other
    // threads cannot overwrite the result.
    std::tm local{};
    localtime_r(&when, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %d, %d, %d:%02d:%02d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

void WriteAutoFocusReport(const FocusAnalysis& a, int final, std::chrono::steady_clock::time_point started,
                          ZQDebug* log, ZQDebug* dump)
{
    const int F = final;
    const int n = a.Count();
    const auto& arrays = a.Arrays();

    if (log)
        log->Open();
    lineTo(log, "\nFinal Focus Position = %d steps from home\n\n", F);
    lineTo(log, "Capillary Array Data:\n            ");
    for (int g = 1; g <= 6; ++g)
        lineTo(log, "   #%1d  ", g);
    // Prints one table row: the title, then one seven-character column per array. The titles begin
    // with the line break, so a row ends only when the next text starts.
    auto row = [&](const char* title, auto value) {
        lineTo(log, "%s", title);
        for (const FocusAnalysis::ArrayStats& s : arrays)
            lineTo(log, "%7.1f", value(s));
    };
    row("\nFocus Pos.: ", [](const auto& s) { return s.mean; });
    row("\nStd. Dev.:  ", [](const auto& s) { return s.sdev; });
    row("\nTilt:       ", [](const auto& s) { return s.tilt; });
    lineTo(log, "\nRelative to Focus Position:");
    // From here the rows are offsets from the final position: a mean of 4210.5 with a final
    // position of 4200 prints as 10.5.
    row("\nAve.Pos.:   ", [F](const auto& s) { return s.mean - F; });
    row("\nMax:        ", [F](const auto& s) { return s.highest - F; });
    row("\nMin:        ", [F](const auto& s) { return s.lowest - F; });
    lineTo(log, "\n#Bad Caps.: ");
    for (const FocusAnalysis::ArrayStats& s : arrays)
        lineTo(log, "   %2d  ", s.bad);
    lineTo(log, "\n\nStatistics for the plate as a whole:\n");
    lineTo(log, "             Ave.    Std. Dev.  Range\n");
    lineTo(log, "All Caps:  %7.1f  %7.1f   %7.1f\n", a.AllMean(), a.AllSdev(), a.AllRange());
    lineTo(log, "Good Caps: %7.1f  %7.1f   %7.1f\n", a.PlateMean(), a.PlateSdev(), a.PlateRange());
    lineTo(log, "Total Tilt: %7.1f steps across the array.\n", a.PlateTilt());
    lineTo(log, "\nCapillary Limits:  focus   Cap#\n");
    // These are zero-based indices, printed with 1 added. They may be used to look up a capillary
    // only when n is above 0, hence the checks here and in the dump part.
    const int low = a.LowestUsed();
    const int high = a.HighestUsed();
    if (n > 0) {
        lineTo(log, "Lowest Used        %4d    %3d\n", a.Cap(low).position - F, low + 1);
        lineTo(log, "Highest Used       %4d    %3d\n", a.Cap(high).position - F, high + 1);
    }
    // The starts lie outside the expected offsets so that the first capillary with a status below
    // 2 replaces both. If there is none, the lines show 10000 and -10000 with capillary 0.
    int lowest = 10000, lowestCap = 0, highest = -10000, highestCap = 0;
    for (int c = 0; c < n; ++c) {
        if (a.Cap(c).status >= 2)
            continue;
        // The cast cuts the fraction off, whereas Position is rounded: a fit at 4210.7 with F =
        // 4200 gives 10 here but 11 in the "Used" lines above.
        const int r = static_cast<int>(a.Cap(c).focusValue) - F;
        if (r < lowest) {
            lowest = r;
            lowestCap = c + 1;
        }
        if (r > highest) {
            highest = r;
            highestCap = c + 1;
        }
    }
    lineTo(log, "Lowest Reliable    %4d    %3d\n", lowest, lowestCap);
    lineTo(log, "Highest Reliable   %4d    %3d\n", highest, highestCap);
    if (n > 0) {
        int lo = 0, hi = 0;
        double sum = 0.0;
        for (int c = 0; c < n; ++c) {
            // The strict comparisons keep the lowest-numbered capillary when several share the
            // same maximum.
            if (a.Cap(c).maximum < a.Cap(lo).maximum)
                lo = c;
            if (a.Cap(c).maximum > a.Cap(hi).maximum)
                hi = c;
            sum += a.Cap(c).maximum;
        }
        lineTo(log, "\nLowest Capillary Max.  = %8.2f at Cap. %3d with rel. focus pos. %4d\n",
               a.Cap(lo).maximum, lo + 1, a.Cap(lo).position - F);
        lineTo(log, "Highest Capillary Max. = %8.2f at Cap. %3d with rel. focus pos. %4d\n",
               a.Cap(hi).maximum, hi + 1, a.Cap(hi).position - F);
        lineTo(log, "Average Capillary Max. = %8.2f\n", sum / n);
        lineTo(log, "Median Capillary Max.  = %8.2f\n", a.MedianPeak());
    }
    if (a.GoodCount() < n) {
        lineTo(log, "\nPossibly %d Bad Capillaries:\n", n - a.GoodCount());
        lineTo(log, "Cap#      Cap# in Bank#   Rel.Pos.  Max.Val.  Status\n");
        lineTo(log, "----      ----    -----   --------  --------  ------\n");
        for (int c = 0; c < n; ++c) {
            const FocusAnalysis::Capillary& cap = a.Cap(c);
            if (cap.status <= 0)
                continue;
            // Banks hold 16 capillaries: index 37 is printed as capillary 38, which is number 6
            // (37 % 16 + 1) in bank 3 (37 / 16 + 1).
            lineTo(log, "%3d        %2d      %2d    %6d     %6d   %s\n", c + 1, c % 16 + 1, c / 16 + 1,
                   static_cast<int>(cap.focusValue) - F, static_cast<int>(cap.maximum),
                   FocusStatusText(cap.status));
        }
        lineTo(log, "\nOverall Max. esd data = %10.1f\n\n", a.BestTotal());
    } else {
        lineTo(log, "All Capillaries are \"GOOD\"\n");
    }
    if (a.Misaligned() > 0) {
        lineTo(log, "Possibly %d Misaligned Arrays:\n", a.Misaligned());
        lineTo(log, "Array#\tRel.Pos.  Std.Dev.  Bad Caps.\n");
        lineTo(log, "------  --------  --------  ---------\n");
        for (int g = 0; g < 6; ++g)
            if (!arrays[static_cast<std::size_t>(g)].aligned)
                lineTo(log, "  %1d    %7.1f   %6.1f        %2d\n", g + 1,
                       arrays[static_cast<std::size_t>(g)].mean - F, arrays[static_cast<std::size_t>(g)].sdev,
                       arrays[static_cast<std::size_t>(g)].bad);
    } else {
        lineTo(log, "All Arrays \"ALIGNED\"\n");
    }
    lineTo(log, "\nFinal Best Focus Postion, in steps from Home:\n");
    lineTo(log, "\n............................................................. %4d\n", F);
    lineTo(log, "\nAutoFocus Finished: %s\n", LongDateTime(std::time(nullptr)).c_str());
    // The duration comes from os::clock(), the clock `started` must also have been read from, so
    // setting the system time during a run does not distort it.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - started).count();
    std::tm elapsed{};
    // The remainders keep both fields within the range strftime expects; 187 seconds become "03
    // Minutes 07 Seconds".
    elapsed.tm_min = static_cast<int>(seconds / 60 % 60);
    elapsed.tm_sec = static_cast<int>(seconds % 60);
    char took[64];
    std::strftime(took, sizeof took, "%M Minutes %S Seconds", &elapsed);
    lineTo(log, "\nAutoFocus Required: %s\n\n", took);
    if (log)
        log->Close();

    lineTo(dump, "\nBest Focus Position: %d\n\n", F);
    lineTo(dump, "\nCapillary Data Peak Value and Positions\n");
    lineTo(dump, "%s\n", std::string(55, '-').c_str());
    if (n > 0)
        lineTo(dump, "(* = Used in calculating final focus position: %d to %d)\n", a.Cap(low).position - F,
               a.Cap(high).position - F);
    lineTo(dump, "Cap#   PkVal   PkPos  FocPos   FocRelPos        Status\n");
    for (int c = 0; c < n; ++c) {
        const FocusAnalysis::Capillary& cap = a.Cap(c);
        const int focus = static_cast<int>(cap.focusValue);
        // Peak and focus positions are absolute steps here, and only the FocRelPos column is
        // relative to F. The star marks the capillaries NearestHalfMean averaged.
        lineTo(dump, "%4d  %6d   %4d    %4d    %6d   %s%s\n", c + 1, static_cast<int>(cap.maximum),
               cap.maximumPosition, focus, focus - F, cap.used ? "*" : " ", FocusStatusText(cap.status));
        // A blank line closes each bank of 16, matching the bank numbers in the log.
        if ((c + 1) % 16 == 0)
            lineTo(dump, "\n");
    }
}
