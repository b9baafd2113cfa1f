// TavikDoc.cpp -- the run document: its last-run records, title and activity log.
#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/Messages.h>
#include <tavikcore/ProfileText.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <os/NamedObjects.h>
#include <os/Numbers.h>
#include <os/Profile.h>
#include <platewise/Attributes.h>
#include <platewise/PlateCatalogBox.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBoxTypes.h>

#include <algorithm>
#include <climits>

using namespace tavik;

// Keeps the run document's state: last-run records, window title, instruction override and saved
// activity log. The document and its records are reached through statics, and the records lie in
// the order of the application numbers, so the current application selects one by index. Titles
// are built from the record, the loop state and the index position. The activity log is read from
// Tavik.ini as its newest rows, and later saves append behind them.
CTavikViews* CTavikDoc::ms_views = nullptr;
CTavikDoc* CTavikDoc::ms_document = nullptr;
std::vector<std::unique_ptr<CLastRunRecord>> CTavikDoc::ms_lastRuns;

namespace {
constexpr const char* kHistorySection = "History List";
constexpr const char* kHistoryCount = "number of items";
constexpr const char* kHistoryError = "Error detected in the Activity Log";
bool isType1()
{
    return CSampleioNaming::GetInstrumentType() == kInstrument96On384;
}
} // namespace

CTavikDoc::CTavikDoc() : m_pSampleio(std::make_unique<Sampleio>())
{
    ms_document = this;
}

CTavikDoc::~CTavikDoc()
{
    // The shared pointer and records go only with the document they belong to. If a newer document
    // has registered itself meanwhile, the end of this one leaves them alone.
    if (ms_document == this) {
        ms_document = nullptr;
        ms_lastRuns.clear();
    }
}

// The names must come in the order of the application numbers, because GetLastRunRecord uses the
// current application as an index into this vector. The old records are dropped first, so pointers
// taken from it earlier no longer hold.
void CTavikDoc::CreateLastRunRecords(const std::vector<std::string>& applications)
{
    ms_lastRuns.clear();
    for (const std::string& name : applications) {
        ms_lastRuns.push_back(std::make_unique<CLastRunRecord>());
        ms_lastRuns.back()->Init(name, this);
    }
}

CLastRunRecord* CTavikDoc::GetLastRunRecord()
{
    int current = CMacrosAndApps::GetCurrentApplication();
    return current >= 0 && std::size_t(current) < ms_lastRuns.size() ? ms_lastRuns[std::size_t(current)].get()
                                                                     : nullptr;
}

// Without a record for the current application both strings stay as the caller set them, so start
// with empty ones.
void CTavikDoc::GetLastPlateRun(std::string* plate, std::string* run)
{
    if (CLastRunRecord* record = GetLastRunRecord())
        record->GetPlateRun(plate, run, nullptr);
}

// No record means no run to wait for, and the answer is TRUE.
BOOL CTavikDoc::IsLastRunFinished(const char* plate, const char* run)
{
    CLastRunRecord* record = GetLastRunRecord();
    return record ? record->IsFinished(plate, run) : TRUE;
}

// Loading goes through the records of all applications, offsets first, while saving touches the
// current application's record alone. A failed write returns FALSE before the index position is
// changed; on other instrument types nothing is done and the answer is TRUE.
BOOL CTavikDoc::ReadWriteLastRuns(BOOL load, BOOL offsetOnly)
{
    if (!isType1())
        return TRUE;
    if (load) {
        for (auto& record : ms_lastRuns)
            record->ReadOffset();
        if (!offsetOnly)
            for (auto& record : ms_lastRuns)
                record->Read();
    } else {
        CLastRunRecord* record = GetLastRunRecord();
        if (!record || !record->WriteOffset())
            return FALSE;
        if (!offsetOnly && !record->Write())
            return FALSE;
    }
    // An offset-only pass must not move the index position; a full load or save in mode 0 puts it
    // back to the first entry of the index order.
    if (!offsetOnly && CProtocolOptions::Get().m_nNextPositionMode == 0)
        CSampleioNaming::SetIndexPosition(CProtocolOptions::Get().GetIndexOrder(0, 0));
    return TRUE;
}

void CTavikDoc::SetRunTitle(const char* plate, const char* run)
{
    // Plate and run are joined without a separator, so "P12" and "R3" give "P12R3". If either is
    // null the title carries no run.
    SetTitle(plate && run ? (std::string(plate) + run).c_str() : "");
    if (isType1())
        if (auto* catalog = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200)))
            catalog->SetWorkingPlate(plate ? plate : "", run ? run : "");
}

std::string CTavikDoc::GetInstructionText(int i) const
{
    // The override is filled by the instruction blocks that CEventOut::ParseCommands meets during
    // a run. While it holds text it wins for any index i.
    return m_csInstructionOverride.empty() ? CMacrosAndApps::GetInstructions(i) : m_csInstructionOverride;
}

void CTavikDoc::ClearInstructionOverride()
{
    m_csInstructionOverride.clear();
    if (ms_views)
        ms_views->TaskView().RefreshInstructionCaption();
}

BOOL CTavikDoc::SaveModified()
{
    // A running step of -1 means that nothing runs, so closing needs no question. Otherwise Cancel
    // is the default button, and a stray Enter keeps the document open.
    if (!ms_views || ms_views->TaskView().GetRunningStep() == -1)
        return TRUE;
    return tavik::MessageBoxes().Show(kStr53303, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDOK;
}

LRESULT CTavikDoc::OnScriptEnded(WPARAM, LPARAM)
{
    // Only the run waits for a program; an abort under way goes on by its own answers.
    CEventOut::OnScriptEnded();
    return 0;
}

void CTavikDoc::RefreshTitle()
{
    CLastRunRecord* record = GetLastRunRecord();
    if (isType1() && CProtocolOptions::Get().m_nNextPositionMode == 1 && record)
        SetRunTitle(record->m_csPlateID.c_str(), record->m_csRunID.c_str());
    else
        SetRunTitle(nullptr, nullptr);
}

void CTavikDoc::SetTitle(const char* title)
{
    // The parts are added in a fixed order: application, run title, index, injection. For example:
    // "Corvex (App) P12R3 [2] [Injection 1 out of 4: P12]".
    std::string shown = "Corvex";
    shown += " (" + CMacrosAndApps::GetApplicationName() + ")";
    // An SNP injection loop runs one plate of the set per pass: the title names the pass and, with
    // no run title of its own, the plate set and run it belongs to.
    std::string injection;
    const CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId);
    const CAttributes* plate = ms_views ? ms_views->PlateEditing().GetCurrentPlate() : nullptr;
    const bool injectionLoop = event && ms_views &&
                               event->GetProtocol() == ms_views->TaskView().GetInjectionTask() &&
                               CMacrosAndApps::IsSnp() && event->IsInLoop();
    if (injectionLoop) {
        const std::string plateID = plate && !plate->csPlateID.empty() ? ": " + plate->csPlateID : "";
        // INT_MAX is what CEventOut::CheckLoop stores for a loop without a usable count, so no
        // total is shown then. The loop index starts at 0, hence the + 1.
        if (event->GetLoopCount() == INT_MAX)
            injection = os::format(" [Injection %d%s]", event->GetLoopIndex() + 1, plateID.c_str());
        else
            injection = os::format(" [Injection %d out of %d%s]", event->GetLoopIndex() + 1,
                                   event->GetLoopCount(), plateID.c_str());
    }
    if (title && *title)
        shown += std::string(" ") + title;
    else if (injectionLoop && plate)
        shown += " " + plate->csPlateSetID + plate->csRunID;
    if (isType1())
        shown += os::format(" [%d]", CProtocolOptions::Get().GetIndexAt(CSampleioNaming::GetIndexPosition()));
    shown += injection;
    CDocument::SetTitle(shown.c_str());
}

BOOL CTavikDoc::ReadHistoryList()
{
    const std::string file = m_csDataSystemPath + "Tavik.ini";
    const int n = os::atoi(readProfileString(kHistorySection, kHistoryCount, "", file).c_str());
    if (n < 0) {
        m_csaHistoryRows.emplace_back(kHistoryError);
        return TRUE;
    }
    // At most the newest 100 rows are loaded. With n = 250, first is 150 and keys 150 to 249 are
    // read; with n = 30, first is 0 and all 30 are read.
    const int first = std::max(n - 100, 0);
    m_nFirstHistoryRow = first;
    m_csaHistoryRows.assign(std::size_t(n - first), std::string());
    for (int i = 0; i < n - first; ++i) {
        // Rows are read whole whatever their length: a long row must not stop the program.
        std::string row = readProfileString(kHistorySection, os::format("%d", first + i), "", file);
        // A row that is missing or empty makes the whole list doubtful: the rows read so far give
        // way to a single error row, and numbering starts at 0 again.
        if (row.empty()) {
            m_nFirstHistoryRow = 0;
            m_csaHistoryRows.assign(1, kHistoryError);
            return TRUE;
        }
        m_csaHistoryRows[std::size_t(i)] = std::move(row);
    }
    // Rows that came from the file count as saved, so SaveHistoryList writes only what is added
    // after them.
    m_nSavedHistoryRows = n - first;
    return TRUE;
}

BOOL CTavikDoc::SaveHistoryList()
{
    if (!ms_views)
        return TRUE;
    const int count = ms_views->ActivityLog().GetActivityLogCount();
    // Nothing new since the last load or save, so the file is left untouched.
    if (count <= m_nSavedHistoryRows)
        return TRUE;
    const std::string file = m_csDataSystemPath + "Tavik.ini";
    auto failed = [&] { return showMessage("Could not write to the file:\n'" + file + "'", 0x10); };
    if (!WritePrivateProfileString(kHistorySection, kHistoryCount,
                                   os::format("%d", m_nFirstHistoryRow + count).c_str(), file.c_str()))
        return failed();
    // Log row i belongs to key m_nFirstHistoryRow + i. With first = 150, 100 rows saved and 103 in
    // the log, the count becomes 253 and keys 250 to 252 are written.
    for (int i = m_nSavedHistoryRows; i < count; ++i)
        if (!WritePrivateProfileString(kHistorySection, os::format("%d", m_nFirstHistoryRow + i).c_str(),
                                       ms_views->ActivityLog().GetActivityLogRow(i).c_str(), file.c_str()))
            return failed();
    // Moved on only after the last row is written. After a failure the next save therefore writes
    // the same rows again.
    m_nSavedHistoryRows = count;
    return TRUE;
}
