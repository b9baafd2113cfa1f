// TaskViewCore.cpp -- starting a workflow task and the checks before an injection.
#include <tavikcore/Messages.h>
#include <tavikcore/Events.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/Password.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TaskList.h>
#include <tavikcore/TaskViewCore.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>
#include <tavikcore/WorkflowStrings.h>

#include <os/Numbers.h>
#include <os/Root.h>
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

using namespace tavik;

namespace {

// Takes a workflow task from the operator's choice to a started run event. StartTask is the main
// path: for an injection SelectPlate settles plate and run, laser mode and existing files are
// checked, then the commands are listed and the event is started and logged. OverrideStep asks for
// a password, selects the plate itself and calls StartTask in mode 1, which skips that selection.
// Position guards undo a change of index position, plate and run on early returns until disarmed.
// The button methods at the end share the start, stop and idle flags.
bool isType1()
{
    return CSampleioNaming::GetInstrumentType() == kInstrument96On384;
}

// The protocol and step the command log lists, for a refill without arguments.
int s_nListedProtocol = -1, s_nListedStep = -1;

const char* const kMacroError = "Error in the 'Macro.ini'";

// Pairs before from are left out, and a from at or past the end gives an empty list.
CEventOut::CCommandArray toCommands(const std::vector<CTavikDoc::CommandPair>& pairs, std::size_t from = 0)
{
    CEventOut::CCommandArray commands;
    for (std::size_t i = from; i < pairs.size(); ++i)
        commands.push_back({pairs[i].first, pairs[i].second});
    return commands;
}

void refreshTitle(void*)
{
    if (CTavikDoc* doc = CTavikDoc::GetDocument())
        doc->RefreshTitle();
}

} // namespace

CRunPositionGuard::CRunPositionGuard(void (*refresh)(void*), void* context)
    : m_refresh(refresh), m_context(context)
{
    if (!isType1())
        return;
    // Both the record's position and the global one are saved, since the two can differ and are
    // put back separately.
    if (CLastRunRecord* record = CTavikDoc::GetLastRunRecord()) {
        m_nRecordPosition = record->m_nIndexPosition;
        record->GetPlateRun(&m_csPlate, &m_csRun, nullptr);
        m_nIndexPosition = CSampleioNaming::GetIndexPosition();
    }
}

CRunPositionGuard::~CRunPositionGuard()
{
    // -2 in either position means there is nothing to put back; Disarm sets both once the change
    // is to stand.
    if (m_nRecordPosition == -2 || m_nIndexPosition == -2)
        return;
    if (CLastRunRecord* record = CTavikDoc::GetLastRunRecord()) {
        record->m_nIndexPosition = m_nRecordPosition;
        record->m_csPlateID = m_csPlate;
        record->m_csRunID = m_csRun;
    }
    CSampleioNaming::SetIndexPosition(m_nIndexPosition);
    if (m_refresh)
        m_refresh(m_context);
}

void CRunPositionGuard::Disarm()
{
    m_nRecordPosition = m_nIndexPosition = -2;
    m_csPlate.clear();
    m_csRun.clear();
}

// An empty result means the mode fits. Application type 1 needs both modes and has a message of
// its own; otherwise the message names the plate's mode.
std::string CTaskViewCore::CheckLaserMode(const CAttributes& plate, int applicationType)
{
    const BOOL needsBoth = applicationType == 1;
    if (CChemistryBox::LaserModeCompatible(plate.csLaserMode.c_str(), needsBoth))
        return {};
    if (needsBoth)
        return kStrDualLaser;
    return os::format(kStrLaserMode, plate.csLaserMode.c_str());
}

std::string CTaskViewCore::RunFolder(const std::string& plate, const std::string& run)
{
    CTavikDoc* doc = CTavikDoc::GetDocument();
    // Without a document, plate P1 and run R2 give "\P1R2".
    return doc ? doc->ComposeRunFolder(plate, run) : "\\" + plate + run;
}

int CTaskViewCore::ShowMessage(const std::string& text, unsigned type)
{
    if (CTavikViews* views = CTavikDoc::GetTaskView())
        return views->FrameMessages().ShowMessage(text, type, 1);
    return tavik::MessageBoxes().Show(text, type);
}

CPlateCatalogBoxTavik* CTaskViewCore::GetCatalogBox()
{
    return CPlateCatalogBoxTavik::Existing();
}

// Without a catalog box the count is 0, so StartTask asks no question. Empty names are samples
// without a file and are left out.
int CTaskViewCore::CountFilesToOverwrite(const std::string& folder)
{
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    if (!box)
        return 0;
    std::vector<std::string> names;
    for (const std::string& name : box->GetAttributeCopy()->csaFinalFileNames)
        if (!name.empty())
            names.push_back(name);
    return CTavikDoc::CountFilesToOverwrite(os::hostPath(folder).string(),
                                            CSampleioNaming::GetCapFileExtension(), names);
}

BOOL CTaskViewCore::CanStart(BOOL injection)
{
    CTavikDoc* doc = CTavikDoc::GetDocument();
    if (!doc || !doc->CanStartProtocol())
        return FALSE;
    // The run's file set is built for injections only, and only after the document has allowed a
    // start.
    return !injection || doc->BuildRunFileSet();
}

BOOL CTaskViewCore::StartProtocolEvent(int step, int commandMode)
{
    CEventSendNew* event = CEventSendNew::Create(CEventInOut::kRunId, step, commandMode, -1);
    return event && event->Start();
}

BOOL CTaskViewCore::RunEventExists()
{
    return CEventInOut::FindEvent(CEventInOut::kRunId) != nullptr;
}

BOOL CTaskViewCore::IsRunEventLogged()
{
    const CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId);
    return event && event->IsLogged();
}

void CTaskViewCore::SetRunEventLogged()
{
    if (CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId))
        event->SetLogged();
}

void CTaskViewCore::RecordInjectionStart(const std::string& runFolder)
{
    CTavikDoc* doc = CTavikDoc::GetDocument();
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    const std::string run = m_bRunIDChosen ? m_csRunID : m_csNewRunID;
    if (doc)
        doc->SetRunTitle(m_csPlateID.c_str(), run.c_str());
    if (box) {
        const CAttributes* copy = box->GetAttributeCopy();
        // A chosen run and a new one go in different arguments, and the one not used is null. The
        // marker fields are passed only when SelectPlate went through the marker dialog, the index
        // positions only for the type 1 instrument.
        box->SetMissingData(m_csPlateID.c_str(), m_bRunIDChosen ? m_csRunID.c_str() : nullptr,
                            m_bRunIDChosen ? nullptr : m_csNewRunID.c_str(),
                            m_bRunIDChosen ? nullptr : copy->csInstrumentID.c_str(), runFolder.c_str(),
                            m_bMarkerStepDone ? copy->csMarkerName.c_str() : nullptr,
                            m_bMarkerStepDone ? copy->csPlateID.c_str() : nullptr,
                            isType1() ? copy->csIndexPositions.c_str() : nullptr);
    }
    if (CLastRunRecord* record = CTavikDoc::GetLastRunRecord())
        record->SetPlateRun(m_csPlateID.c_str(), run.c_str(),
                            box ? box->GetAttributeCopy()->csBarCode.c_str() : "");
}

// TRUE does not always mean that something runs: it is also returned when the step menu has opened
// and when there is no task. Mode 0 offers the menu, and mode 1 is the call from OverrideStep.
BOOL CTaskViewCore::StartTask(int task, int step, int mode, BOOL sleepAfterRun)
{
    CTaskList& list = TaskList();
    if (sleepAfterRun)
        list.SelectRow(task);
    else if (mode == 0 && ShowStepMenu(task))
        return TRUE; // the start follows when a step is picked
    if (!UpdateAllData(TRUE))
        return FALSE;
    // The test for 0 or more is needed because the inject row is -1 when the list has no
    // injection, and a task of -1 would then match.
    const BOOL injection = task >= 0 && task == list.GetInjectRow();
    BOOL overwriteAgreed = FALSE;
    // In mode 1 OverrideStep has already run SelectPlate, and clearing the flag would lose the
    // marker step done there.
    if (mode != 1)
        m_bMarkerStepDone = FALSE;
    if (injection && mode != 1 && !SelectPlate(nullptr, nullptr, &overwriteAgreed))
        return FALSE;

    auto refresh = [](void* context) {
        (void)context;
        if (CTavikDoc* doc = CTavikDoc::GetDocument())
            doc->RefreshTitle();
    };
    // Made after SelectPlate, so a refusal returns to the position as the plate choice left it. In
    // mode 1 the guard of OverrideStep then goes back further.
    CRunPositionGuard guard(refresh, this);
    if (task < 0) {
        guard.Disarm();
        return TRUE;
    }
    // An injection has had its parameters saved by SelectPlate, so each refusal from here on must
    // load them again.
    auto refuse = [&] {
        if (injection)
            ReloadParameters();
        return FALSE; // the guard puts the index position, plate and run back
    };
    if (!CanStart(injection))
        return refuse();

    const std::string run = m_bRunIDChosen ? m_csRunID : m_csNewRunID;
    const std::string folder = RunFolder(m_csPlateID, run);
    if (injection) {
        if (CPlateCatalogBoxTavik* box = GetCatalogBox()) {
            const std::string refusal =
                CheckLaserMode(*box->GetAttributeCopy(), CMacrosAndApps::GetApplicationType());
            if (!refusal.empty()) {
                ShowMessage(refusal, MB_OK | MB_ICONEXCLAMATION);
                return refuse();
            }
        }
        // Agreement given in the plate dialog is not asked for twice. In mode 1 it stays FALSE, so
        // the question comes here, with No as the default button.
        if (!overwriteAgreed) {
            const int count = CountFilesToOverwrite(folder);
            if (count > 0 && ShowMessage(ui::formatString(kStr59167, {std::to_string(count), folder}),
                                         MB_YESNO | MB_DEFBUTTON2 | MB_ICONSTOP) != IDYES)
                return refuse();
        }
    }

    // Sleeping after the run uses the index one past the last protocol: with 8 protocols, numbered
    // 0 to 7, it is 8.
    const int protocol = sleepAfterRun ? CMacrosAndApps::GetProtocolCount() : task;
    if (!ListProtocolCommands(protocol, step))
        return refuse();
    if (!StartProtocolEvent(step, sleepAfterRun ? 3 : 0))
        return refuse();

    // If no run event is left after the start, there is nothing to log or mark as running, and the
    // parameters are opened for editing.
    if (!RunEventExists())
        EnableParameterEditing(TRUE, TRUE);
    else {
        if (injection)
            RecordInjectionStart(folder);
        // The logged mark keeps one event from being entered twice. The task becomes the running
        // row only once its entry has been made.
        if (!IsRunEventLogged() && LogProtocolSent(protocol)) {
            SetRunEventLogged();
            SetIdle(FALSE);
            list.SetActiveTask(task, FALSE);
        }
    }
    if (injection && isType1()) {
        CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
        const BOOL next = CProtocolOptions::Get().m_nNextPositionMode == 1;
        if (record) {
            // In next-position mode the record takes over the current global position; in the
            // other modes its own value stays.
            if (next)
                record->m_nIndexPosition = CSampleioNaming::GetIndexPosition();
            // A new run starts with no used positions. A chosen run keeps them, and once it is
            // complete the working plate is cleared.
            if (!m_bRunIDChosen)
                record->ClearUsedPositions();
            else if (record->IsComplete()) {
                if (CPlateCatalogBoxTavik* box = GetCatalogBox())
                    box->SetWorkingPlate("", "");
            }
            CTavikDoc::ReadWriteLastRuns(FALSE, !next);
        }
    }
    // The start has succeeded, so the new position, plate and run must survive the end of this
    // method.
    guard.Disarm();
    return TRUE;
}

// A protocol of -1 repeats the last listing from the two remembered numbers; before any listing
// these are -1 as well, and the result is FALSE.
BOOL CTaskViewCore::ListProtocolCommands(int protocol, int step)
{
    const BOOL refill = protocol == -1;
    // Compared before the remembered protocol is overwritten below, or a change would never show.
    const BOOL newProtocol = !refill && protocol != s_nListedProtocol;
    if (refill) {
        protocol = s_nListedProtocol;
        step = s_nListedStep;
    } else {
        s_nListedProtocol = protocol;
        s_nListedStep = step;
    }
    CTavikDoc* doc = CTavikDoc::GetDocument();
    if (!doc || protocol < 0)
        return FALSE;
    std::vector<CTavikDoc::CommandPair> listing, dryRun;
    if (!doc->GetProtocolCommands(protocol, step, listing, FALSE)) {
        ShowMessage(kMacroError, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The dry run also expands the step's abort script; what it adds is what an abort sends.
    CEventInOut::BeginCheck();
    const BOOL dry = doc->GetProtocolCommands(protocol, step, dryRun, FALSE);
    // Both calls come before the result is looked at, so a failed dry run does not leave the check
    // open.
    CEventInOut::EndCheck();
    CEventInOut::EndListing();
    if (!dry) {
        ShowMessage(kMacroError, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The dry run repeats the listing first, so its size marks where the rest begins: with 5 pairs
    // listed and 7 in the dry run, the last 2 are the abort commands.
    ShowCommandListing(toCommands(listing), toCommands(dryRun, listing.size()), refill, newProtocol);
    return TRUE;
}

BOOL CTaskViewCore::AskPassword()
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    return views && tavik::AskRunControlPassword(*views);
}

void CTaskViewCore::SelectAllSteps()
{
    if (CTavikViews* views = CTavikDoc::GetTaskView())
        views->CommandOverride().SelectAllSteps();
}

BOOL CTaskViewCore::OverrideStep(int task, int step)
{
    // Stands before the plate choice, so that a cancel in any later dialog puts the old position
    // back.
    CRunPositionGuard guard(refreshTitle, this);
    if (!UpdateAllData(TRUE) || !AskPassword())
        return FALSE;
    CTaskList& list = TaskList();
    const BOOL injection = task >= 0 && task == list.GetInjectRow();
    std::string plate, run;
    if (injection && !SelectPlate(&plate, &run, nullptr))
        return FALSE;
    CTavikDoc* doc = CTavikDoc::GetDocument();
    std::vector<CTavikDoc::CommandPair> listing;
    if (!doc || !doc->GetProtocolCommands(task, step, listing, FALSE)) {
        ShowMessage(kMacroError, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    std::vector<std::string> lines;
    for (const auto& [line, comment] : listing)
        lines.push_back(line);
    // An empty run after the selection means a new one was found for the plate, and the title
    // shows that. StartTask makes the same choice from the members.
    if (injection && run.empty())
        run = m_csNewRunID;
    const std::string plateText = plate.empty() ? std::string() : run.empty() ? plate : plate + " - " + run;
    if (RunOverrideDialog(task, lines, list.GetTaskName(task, TRUE), plateText,
                          CMacrosAndApps::GetStepNames(task, step)) != IDOK) {
        if (injection)
            ReloadParameters();
        return FALSE;
    }
    // Mode 1 keeps StartTask from showing the step menu or asking for the plate again.
    if (StartTask(task, step, 1, FALSE)) {
        guard.Disarm();
        TaskList().EnableTask(task);
        return TRUE;
    }
    SelectAllSteps();
    if (injection)
        ReloadParameters();
    return FALSE;
}

// With a limit of 10, a plate with 25 injections asks and becomes 10, one with 0 becomes 10
// unasked, and one with 4 stays. A limit of 0 or less switches this off, and Cancel returns FALSE.
BOOL CTaskViewCore::LimitInjections(CAttributes& plate)
{
    const int maximum = CPlateParamSettings::m_static_IniAttributes.m_nMaxInjections;
    if (maximum <= 0)
        return TRUE;
    if (plate.nNumInjections > maximum) {
        const std::string text =
            ui::formatString(kStr59168, {std::to_string(plate.nNumInjections), std::to_string(maximum)});
        if (ShowMessage(text, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return FALSE;
        plate.nNumInjections = maximum;
    } else if (plate.nNumInjections == 0)
        plate.nNumInjections = maximum;
    return TRUE;
}

BOOL CTaskViewCore::SelectPlate(std::string* plate, std::string* run, BOOL* overwriteAgreed)
{
    auto refresh = [](void*) {
        if (CTavikDoc* doc = CTavikDoc::GetDocument())
            doc->RefreshTitle();
    };
    CRunPositionGuard guard(refresh, this);
    // Saved before anything changes, because abandon loads the parameters again on each way out
    // that fails.
    SaveParameters();
    m_bRunIDChosen = FALSE;
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    auto abandon = [&] {
        ReloadParameters();
        return FALSE;
    };
    if (!box)
        return abandon();
    CPlateChoice choice;
    if (RunSelectPlateDialog(*box, choice) != IDOK || choice.plateID.empty())
        return abandon();
    m_csPlateID = choice.plateID;
    m_csRunID = choice.runID;
    // No run ID in the choice means a new run, whose ID is looked up below and kept in
    // m_csNewRunID.
    m_bRunIDChosen = !choice.runID.empty();
    if (CTavikDoc* doc = CTavikDoc::GetDocument())
        doc->m_csParameterSheetName = choice.sheetName;
    if (overwriteAgreed)
        *overwriteAgreed = choice.overwriteAgreed;
    if (plate)
        *plate = m_csPlateID;
    if (run)
        *run = m_csRunID;

    const char* runID = m_bRunIDChosen ? m_csRunID.c_str() : nullptr;
    if (!box->GetAttributes(m_csPlateID.c_str(), runID) || !box->GetSampleNames(m_csPlateID.c_str(), runID))
        return abandon();
    CAttributes* record = box->GetAttributesForUpdate();
    if (box->IsSNPApp())
        box->SetPlateSet(m_csPlateID.c_str());
    record->csRunID = m_csRunID;
    box->CopyAttributes(TRUE);
    if (!m_bRunIDChosen && !box->FindNewRunID(m_csPlateID.c_str(), &m_csNewRunID))
        return abandon();
    // Only application type 0 with automatic base calling needs this check. Here the user may
    // accept missing base callers and go on.
    if (CMacrosAndApps::GetApplicationType() == 0 &&
        CProtocolOptions::Get().m_BaseCallOptions.m_bAutomaticBaseCalling &&
        !CheckBaseCallers(*box, 0, nullptr, nullptr))
        return abandon();
    if (!LimitInjections(*record))
        return abandon();
    if (CMacrosAndApps::IsSnp()) {
        // The dialog asks for what the plate lacks.
        std::string marker = record->csMarkerName, plateID = record->csPlateID;
        if (RunMarkerDialog(marker, plateID) != IDOK)
            return abandon();
        // The dialog's answers only fill blanks; a marker or plate ID the plate already has is not
        // replaced.
        if (record->csMarkerName.empty())
            record->csMarkerName = marker;
        if (record->csPlateID.empty())
            record->csPlateID = plateID;
        m_bMarkerStepDone = TRUE;
    }
    // Repeated because the injection limit and the marker fields may have changed the record since
    // the first call.
    box->CopyAttributes(TRUE);
    PreparePlateDisplays();
    guard.Disarm();
    return TRUE;
}

// Works out one base caller per well in mode 0 and per capillary otherwise. Only a plate where
// none is left is a problem: mode 0 then asks, mode 1 reports and returns FALSE, and other modes
// return TRUE and leave the judgement to the caller through emptyCount.
BOOL CTaskViewCore::CheckBaseCallers(CPlateCatalogBoxTavik& box, int mode, std::vector<std::string>* names,
                                     int* emptyCount)
{
    const CAttributes* plate = box.GetAttributeCopy();
    const std::string system = CPlateParamSettings::m_static_IniAttributes.m_csDefaultBaseCaller;
    std::string fallback = trim(plate->csBaseCaller);
    auto ask = [&](const std::string& text) {
        return tavik::askMessage(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    };
    // The plate's own base caller comes first; the system default steps in when the plate names
    // none or none of its names is known.
    if (fallback.empty())
        fallback = system;
    else {
        std::string unknown;
        const std::string found = CPlateParamSettings::FindBaseCaller(fallback.c_str(), &unknown);
        if (mode == 0 && !unknown.empty()) {
            // A comma in the list of unknown names means more than one, which selects the plural
            // wording.
            const char* form = unknown.find(',') != std::string::npos
                                   ? "'%s' are not valid base callers. They will be ignored"
                                   : "'%s' is not a valid base caller. It will be ignored";
            if (!ask(os::format(form, unknown.c_str())))
                return FALSE;
        }
        if (found.empty())
            fallback = system;
    }
    int capillaries = 0, wells = 0;
    CSampleioNaming::GetInstrumentType(&capillaries, &wells);
    const int count = mode == 0 ? wells : capillaries;
    int empty = 0;
    // A negative count would turn into a huge size in the cast, hence the lower limit of 0.
    if (names)
        names->assign(std::size_t(std::max(count, 0)), std::string());
    for (int i = 0; i < count; ++i) {
        int well = i, capillary = i;
        if (mode != 0)
            CSampleioNaming::MapCapIndex(well, capillary, 0); // the well of this capillary
        std::string value;
        // The fallback is used only where the well has no entry. An entry that is there but blank
        // or unknown counts as empty, so it hides the default.
        if (!box.FindExtraWellValue(well, "BASE CALLER", value))
            value = fallback;
        value = trim(value);
        if (!value.empty())
            value = CPlateParamSettings::FindBaseCaller(value.c_str(), nullptr);
        if (value.empty())
            ++empty;
        if (names)
            (*names)[std::size_t(i)] = value;
    }
    if (emptyCount)
        *emptyCount = empty;
    // One usable base caller is enough: 95 empty wells of 96 still pass, and so does a count of 0.
    if (count <= 0 || empty < count)
        return TRUE;
    const std::string text =
        fallback.empty()
            ? "No Base Caller specified in the definition of this plate and\nno Default Base Caller "
              "available."
            : "The Default Base Caller has been overridden by empty or invalid\nsample-specific base "
              "callers in the PSD file for every sample.";
    if (mode == 0)
        return ask(text + "\n\nAutomatic Base Calling will be skipped.");
    if (mode == 1) {
        tavik::askMessage(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CTaskViewCore::SetIdle(BOOL idle)
{
    // Set before the two calls, because EnableButton hands the flag on to ShowButtons. Button 1 is
    // stop and button 0 is start, so the two are opposites here.
    m_bIdle = idle;
    EnableButton(1, !idle);
    EnableButton(0, idle);
}

void CTaskViewCore::EnableButton(int button, BOOL enable)
{
    (button == 0 ? m_bStartState : m_bStopState) = enable;
    // In automation mode the state is still stored, only not shown.
    if (!IsAutomationMode())
        ShowButtons(m_bStartState, m_bStopState, m_bIdle);
}

void CTaskViewCore::EnableButtons(BOOL enable)
{
    // The stored states are not touched when the buttons are switched off, so switching on again
    // shows each as it last was.
    if (enable)
        ShowButtons(m_bStartState, m_bStopState, m_bIdle);
    else
        ShowButtons(FALSE, FALSE, m_bIdle);
}

void CTaskViewCore::EnableStart(BOOL enable)
{
    // Ignored unless idle, so the start button cannot come on during a run; SetIdle enables it
    // afterwards.
    if (m_bIdle)
        EnableButton(0, enable);
}
