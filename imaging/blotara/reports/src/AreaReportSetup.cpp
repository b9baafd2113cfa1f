// AreaReportSetup.cpp -- the two modes of the setup: defaults through the profile, or one graph.
#include <reports/AreaReportSetup.h>

#include <ui/MessageBox.h>

#include <atomic>

namespace reports {

namespace {

// Moves one area report record between the setup dialog and the places that keep it.
// areaSetupRecord fills a record from the host's preferences, and storeAreaSetup sends it back: in
// mode 1 to the profile, the main window and, after a Yes, the open windows; in any other mode to
// the active graph alone. The program-wide CImageLineData::m_GraphParam takes the same switches
// through toGraphParam. Both directions reach the windows through this host pointer, which is not
// owned and may be null.
std::atomic<AreaReportSetupHost*> g_host{nullptr};

using Opt = CAreaReportOptions;

// The profile keeps the units as 1 pixel, 0 distance, 2 x and y position.
int profileUnits(std::int32_t units)
{
    // The record's 1 is stored as 0 and its 0 as 1; 2 and every other value is stored as 2.
    return units == 1 ? 0 : units == 0 ? 1 : 2;
}

void writeProfile(CPreferences& prefs, const Opt& r)
{
    prefs.SaveAreaReportUserName(r.get(Opt::UserName));
    prefs.SaveAreaReportGraphName(r.get(Opt::GraphName));
    prefs.SaveAreaReportImageName(r.get(Opt::ImageName));
    prefs.SaveAreaReportImageComment(r.get(Opt::ImageComment));
    prefs.SaveAreaReportPresentTimeDate(r.get(Opt::PresentTimeDate));
    prefs.SaveAreaReportScanTimeDate(r.get(Opt::ScanTimeDate));
    prefs.SaveAreaReportPrepTimeDate(r.get(Opt::PrepTimeDate));
    prefs.SaveAreaReportPeakNumber(r.get(Opt::PeakNumber));
    prefs.SaveAreaReportArea(r.get(Opt::Area));
    prefs.SaveAreaReportHeight(r.get(Opt::Height));
    prefs.SaveAreaReportPercent(r.get(Opt::Percent));
    prefs.SaveAreaReportStart(r.get(Opt::Start));
    prefs.SaveAreaReportApex(r.get(Opt::Apex));
    prefs.SaveAreaReportEnd(r.get(Opt::End));
    prefs.SaveAreaReportSeparation(r.get(Opt::Separation));
    prefs.SaveAreaReportUnits(profileUnits(r.get(Opt::Units)));
    // Any nonzero value is stored as 1.
    prefs.SaveAreaReportPrintFormat(r.get(Opt::ResultsOnly) != 0 ? 1 : 0);
}

} // namespace

void setAreaReportSetupHost(AreaReportSetupHost* host)
{
    g_host = host;
}

AreaReportSetupHost* areaReportSetupHost()
{
    return g_host;
}

CGrParam toGraphParam(const CAreaReportOptions& o)
{
    CGrParam g;
    g.showUserName = o.get(Opt::UserName);
    g.showGraphName = o.get(Opt::GraphName);
    g.showImageName = o.get(Opt::ImageName);
    g.showImageComment = o.get(Opt::ImageComment);
    g.showPresentTime = o.get(Opt::PresentTimeDate);
    g.showScanTime = o.get(Opt::ScanTimeDate);
    g.showPrepTime = o.get(Opt::PrepTimeDate);
    g.peakNumberColumn = o.get(Opt::PeakNumber);
    g.areaColumn = o.get(Opt::Area);
    g.heightColumn = o.get(Opt::Height);
    g.percentColumn = o.get(Opt::Percent);
    g.varianceColumn = o.get(Opt::Variance);
    g.startColumn = o.get(Opt::Start);
    g.apexColumn = o.get(Opt::Apex);
    g.endColumn = o.get(Opt::End);
    g.separationColumn = o.get(Opt::Separation);
    // Copied in the record's own code, without the swap profileUnits makes for the profile.
    g.positionUnits = o.get(Opt::Units);
    g.printFormat = o.get(Opt::ResultsOnly);
    return g;
}

CAreaReportOptions areaSetupRecord(int mode)
{
    CAreaReportOptions record;
    AreaReportSetupHost* host = areaReportSetupHost();
    if (!host)
        return record;
    if (mode == 1) {
        if (CPreferences* prefs = host->mainPreferences())
            prefs->GetAreaReportColumns(record);
    } else if (CPreferences* prefs = host->activeGraphPreferences()) {
        prefs->ExchangeAreaReportOptions(record, 0);
    }
    return record;
}

void storeAreaSetup(int mode, const CAreaReportOptions& given)
{
    // ExchangeAreaReportOptions works both ways on a non-const record, so the const argument is
    // copied first.
    CAreaReportOptions record = given;
    AreaReportSetupHost* host = areaReportSetupHost();
    if (mode != 1) {
        CImageLineData::m_GraphParam = toGraphParam(record);
        if (CPreferences* prefs = host ? host->activeGraphPreferences() : nullptr)
            prefs->ExchangeAreaReportOptions(record, 1);
        return;
    }
    CPreferences* main = host ? host->mainPreferences() : nullptr;
    if (main) {
        writeProfile(*main, record);
        main->ExchangeAreaReportOptions(record, 1);
    }
    if (!host)
        return;
    const std::vector<CPreferences*> open = host->openWindowPreferences();
    // With no open windows the question is not asked. After a No the profile and main window keep
    // the new values, while the program-wide record stays as it was.
    if (open.empty() || AfxMessageBox(kPropagateChanges, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CImageLineData::m_GraphParam = toGraphParam(record);
    // The list is fetched again because windows can close while the question is up, which would
    // leave stale pointers in open.
    for (CPreferences* prefs : host->openWindowPreferences())
        if (prefs)
            prefs->ExchangeAreaReportOptions(record, 1);
}

} // namespace reports
