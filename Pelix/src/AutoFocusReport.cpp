// AutoFocusReport.cpp -- the readable report of a successful run (log file) and the table of every
// capillary (dump file).
#include <pelix/PelixAutoFocusThread.h>

#include <os/Clock.h>
#include <vfstore/ZQDebug.h>

#include <chrono>
#include <cstring>
#include <ctime>

void PelixAutoFocusThread::WriteReport()
{
    // The run holds its lock while the report reads the analysis; the files take their own.
    std::lock_guard<std::mutex> guard(m_lock);
    const FocusAnalysis& a = m_analysis;
    const int F = m_final;
    const int n = a.Count();
    const auto& arrays = a.Arrays();

    if (m_log)
        m_log->Open();
    logLine("\nFinal Focus Position = %d steps from home\n\n", F);
    logLine("Capillary Array Data:\n            ");
    for (int g = 1; g <= 6; ++g)
        logLine("   #%1d  ", g);
    auto row = [&](const char* title, auto value) {
        logLine("%s", title);
        for (const FocusAnalysis::ArrayStats& s : arrays)
            logLine("%7.1f", value(s));
    };
    row("\nFocus Pos.: ", [](const auto& s) { return s.mean; });
    row("\nStd. Dev.:  ", [](const auto& s) { return s.sdev; });
    row("\nTilt:       ", [](const auto& s) { return s.tilt; });
    logLine("\nRelative to Focus Position:");
    row("\nAve.Pos.:   ", [F](const auto& s) { return s.mean - F; });
    row("\nMax:        ", [F](const auto& s) { return s.highest - F; });
    row("\nMin:        ", [F](const auto& s) { return s.lowest - F; });
    logLine("\n#Bad Caps.: ");
    for (const FocusAnalysis::ArrayStats& s : arrays)
        logLine("   %2d  ", s.bad);
    logLine("\n\nStatistics for the plate as a whole:\n");
    logLine("             Ave.    Std. Dev.  Range\n");
    logLine("All Caps:  %7.1f  %7.1f   %7.1f\n", a.AllMean(), a.AllSdev(), a.AllRange());
    logLine("Good Caps: %7.1f  %7.1f   %7.1f\n", a.PlateMean(), a.PlateSdev(), a.PlateRange());
    logLine("Total Tilt: %7.1f steps across the array.\n", a.PlateTilt());
    logLine("\nCapillary Limits:  focus   Cap#\n");
    const int low = a.LowestUsed();
    const int high = a.HighestUsed();
    if (n > 0) {
        logLine("Lowest Used        %4d    %3d\n", a.Cap(low).position - F, low + 1);
        logLine("Highest Used       %4d    %3d\n", a.Cap(high).position - F, high + 1);
    }
    int lowest = 10000, lowestCap = 0, highest = -10000, highestCap = 0;
    for (int c = 0; c < n; ++c) {
        if (a.Cap(c).status >= 2)
            continue;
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
    logLine("Lowest Reliable    %4d    %3d\n", lowest, lowestCap);
    logLine("Highest Reliable   %4d    %3d\n", highest, highestCap);
    if (n > 0) {
        int lo = 0, hi = 0;
        double sum = 0.0;
        for (int c = 0; c < n; ++c) {
            if (a.Cap(c).maximum < a.Cap(lo).maximum)
                lo = c;
            if (a.Cap(c).maximum > a.Cap(hi).maximum)
                hi = c;
            sum += a.Cap(c).maximum;
        }
        logLine("\nLowest Capillary Max.  = %8.2f at Cap. %3d with rel. focus pos. %4d\n", a.Cap(lo).maximum,
                lo + 1, a.Cap(lo).position - F);
        logLine("Highest Capillary Max. = %8.2f at Cap. %3d with rel. focus pos. %4d\n", a.Cap(hi).maximum,
                hi + 1, a.Cap(hi).position - F);
        logLine("Average Capillary Max. = %8.2f\n", sum / n);
        logLine("Median Capillary Max.  = %8.2f\n", a.MedianPeak());
    }
    if (a.GoodCount() < n) {
        logLine("\nPossibly %d Bad Capillaries:\n", n - a.GoodCount());
        logLine("Cap#      Cap# in Bank#   Rel.Pos.  Max.Val.  Status\n");
        logLine("----      ----    -----   --------  --------  ------\n");
        for (int c = 0; c < n; ++c) {
            const FocusAnalysis::Capillary& cap = a.Cap(c);
            if (cap.status <= 0)
                continue;
            logLine("%3d        %2d      %2d    %6d     %6d   %s\n", c + 1, c % 16 + 1, c / 16 + 1,
                    static_cast<int>(cap.focusValue) - F, static_cast<int>(cap.maximum),
                    FocusStatusText(cap.status));
        }
        logLine("\nOverall Max. esd data = %10.1f\n\n", a.BestTotal());
    } else {
        logLine("All Capillaries are \"GOOD\"\n");
    }
    if (a.Misaligned() > 0) {
        logLine("Possibly %d Misaligned Arrays:\n", a.Misaligned());
        logLine("Array#\tRel.Pos.  Std.Dev.  Bad Caps.\n");
        logLine("------  --------  --------  ---------\n");
        for (int g = 0; g < 6; ++g)
            if (!arrays[static_cast<std::size_t>(g)].aligned)
                logLine("  %1d    %7.1f   %6.1f        %2d\n", g + 1,
                        arrays[static_cast<std::size_t>(g)].mean - F,
                        arrays[static_cast<std::size_t>(g)].sdev, arrays[static_cast<std::size_t>(g)].bad);
    } else {
        logLine("All Arrays \"ALIGNED\"\n");
    }
    logLine("\nFinal Best Focus Postion, in steps from Home:\n");
    logLine("\n............................................................. %4d\n", F);
    logLine("\nAutoFocus Finished: %s\n", LongDateTime(std::time(nullptr)).c_str());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - m_started).count();
    std::tm elapsed{};
    elapsed.tm_min = static_cast<int>(seconds / 60 % 60);
    elapsed.tm_sec = static_cast<int>(seconds % 60);
    char took[64];
    std::strftime(took, sizeof took, "%M Minutes %S Seconds", &elapsed);
    logLine("\nAutoFocus Required: %s\n\n", took);
    if (m_log)
        m_log->Close();

    dumpLine("\nBest Focus Position: %d\n\n", F);
    dumpLine("\nCapillary Data Peak Value and Positions\n");
    dumpLine("%s\n", std::string(55, '-').c_str());
    if (n > 0)
        dumpLine("(* = Used in calculating final focus position: %d to %d)\n", a.Cap(low).position - F,
                 a.Cap(high).position - F);
    dumpLine("Cap#   PkVal   PkPos  FocPos   FocRelPos        Status\n");
    for (int c = 0; c < n; ++c) {
        const FocusAnalysis::Capillary& cap = a.Cap(c);
        const int focus = static_cast<int>(cap.focusValue);
        dumpLine("%4d  %6d   %4d    %4d    %6d   %s%s\n", c + 1, static_cast<int>(cap.maximum),
                 cap.maximumPosition, focus, focus - F, cap.used ? "*" : " ", FocusStatusText(cap.status));
        if ((c + 1) % 16 == 0)
            dumpLine("\n");
    }
}
