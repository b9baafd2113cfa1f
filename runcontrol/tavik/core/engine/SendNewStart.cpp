// SendNewStart.cpp -- the start of a protocol step: the temperature checks, the first injection's
// parameter sheet, the installed arrays of "Replace Capillaries", the run path and disk space,
// and the displays that show the step.
#include <tavikcore/EngineStrings.h>
#include <tavikcore/Events.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/ItemListBaseBox.h>
#include <platewise/Attributes.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

#include <cmath>
#include <cstdio>

// Start decides whether a protocol step may begin, and its checks run in a fixed order:
// temperature, injection sheet, installed arrays, run path, disk space. The first failure hands
// the event to DeleteEvent and returns FALSE, so a caller must not use the event after that. Only
// when Continue succeeds are the displays switched to the new step. The plate ID kept here is
// written when an SNP injection is prepared and is read and emptied when the run's files go to the
// spooler.
std::string CEventSendNew::ms_csCurrentPlateID;

namespace {

// A whole value without decimals, any other with two.
std::string formatNumber(float value)
{
    char text[64];
    // The size limit keeps the conversion to int in range. For example, 37.0 gives "37" and 37.25
    // gives "37.25".
    if (value == std::floor(value) && std::fabs(value) < 1e9f)
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

} // namespace

// Two ranges are tested. Leaving the outer one stops an injection outright, while leaving the band
// only asks. Without a link there is no reading to judge, so the step passes.
BOOL CEventSendNew::CheckTemperatures(CTavikViews& views, bool injection)
{
    CPelixLink* link = CTavikDoc::GetLink();
    if (!link)
        return TRUE;
    const float t = link->GetTemperature();
    float lowest = 0, highest = 0, bandLow = 0, bandHigh = 0, set = 0;
    views.TaskView().GetTemperatureSettings(lowest, highest, bandLow, bandHigh, set);
    if (injection && (t < lowest || t > highest)) {
        views.FrameMessages().ShowMessage(
            ui::formatString(
                tavik::kStr59142,
                {formatNumber(t), formatNumber(lowest) + " to " + formatNumber(highest), tavik::kStr51424}),
            MB_ICONERROR, 1);
        return FALSE;
    }
    if (t < bandLow || t > bandHigh) {
        const BOOL remote = views.RemoteControl().IsRemoteControl();
        std::string text = ui::formatString(tavik::kStr59143, {formatNumber(t), formatNumber(set)});
        if (!remote)
            text += tavik::kStr59144;
        const int answer = views.FrameMessages().ShowMessage(text, remote ? MB_OK : MB_YESNO, -1);
        // Only No lets the step go on; any other answer refuses it. Under remote control the box
        // offers just OK, so No is not among its buttons.
        if (answer != IDNO)
            return FALSE;
    }
    return TRUE;
}

BOOL CEventSendNew::PrepareSnpInjection(CTavikViews& views)
{
    const bool snp = CMacrosAndApps::IsSnp();
    if (snp) {
        // Values of an earlier injection are cleared first, so they cannot carry over when no
        // plate is current. This must come before the sheet below is constructed.
        CPSDFileAddInjection::ClearValuesToBeCarried();
        if (const CAttributes* record = views.PlateEditing().GetCurrentPlate()) {
            CPSDFileAddInjection::SetInitialValuesToBeCarried(record->csMarkerName.c_str(),
                                                              record->csPlateSet.c_str());
            ms_csCurrentPlateID = record->csPlateID;
        } else {
            ms_csCurrentPlateID.clear();
        }
    }
    CPSDFileAddInjection sheet(CPSDFileAddInjection::m_static_nFirstInjection);
    if (!ms_document)
        return TRUE;
    ms_document->ClearExtendedHeaders();
    // The sheet is passed on only for SNP; other applications prepare the injection without one.
    return ms_document->PrepareInjection(snp ? &sheet : nullptr, nullptr);
}

BOOL CEventSendNew::ChangeInstalledArrays(CTavikViews& views)
{
    // An array counts as 16 capillaries, so 96 usable ones give 6. The dialog starts from this
    // number and changes count in place.
    const int installed = CTavikDoc::ms_nUsableCapillaries / 16;
    int count = installed;
    if (views.FrameDialogs().RunArraysDialog(count) == IDCANCEL)
        return FALSE;
    if (count == installed)
        return TRUE;
    CItemListBaseBox* box = CItemListBaseBox::GetExistingBox(CPlateCatalogBoxTavik::kBoxID);
    // Unsaved edits in the open plate box must be given up before the arrays change. Cancel leaves
    // both the edits and the arrays as they were.
    if (box && box->IsModified()) {
        if (views.FrameMessages().ShowMessage(tavik::kStr59169, MB_OKCANCEL, 0) == IDCANCEL)
            return FALSE;
        box->UndoModify(1);
    }
    if (!ms_document || !ms_document->SetInstalledArrays(count))
        return FALSE;
    SetArraysChanged(TRUE);
    // The record selected under the old array count is deselected and the buttons are disabled
    // once the change has succeeded.
    if (box) {
        box->SelectRecord(-1);
        box->DisableAllButtons(1);
    }
    return TRUE;
}

void CEventSendNew::ResetDisplays(CTavikViews& views)
{
    views.BrickDisplay().ResetBrickDisplay(1, 1);
    if (m_nProtocol != views.TaskView().GetInjectionTask()) {
        views.SampleDataView().SetDisplayState(53000);
        return;
    }
    if (ms_document)
        ms_document->m_bWaitingForFirstScan = TRUE;
    const int usable = CTavikDoc::ms_nUsableCapillaries;
    const CAttributes* record = views.PlateEditing().GetCurrentPlate();
    int capillaries = 0;
    Sampleio::GetInstrumentType(&capillaries);
    // Usable capillaries are taken from the upper end: with 48 of 96 usable, the loop covers 48 to
    // 95. A count of -1 starts at 0, and a count above 96 gives a negative start, so nothing is
    // marked.
    for (int c = usable == -1 ? 0 : 96 - usable; c >= 0 && c < capillaries; ++c) {
        int well = -1, capillary = c;
        Sampleio::MapCapIndex(well, capillary, 0);
        if (record && well >= 0 && std::size_t(well) < record->csaFinalFileNames.size() &&
            Sampleio::IsNotUsedCapillary(record->csaFinalFileNames[std::size_t(well)].c_str()))
            views.BrickDisplay().MarkCapillaryUnused(c);
    }
    if (ms_document)
        ms_document->m_bAcquisitionStarted = FALSE;
    views.SampleDataView().SetDisplayState(53002);
}

// Sleep After Run is the protocol number at or beyond the protocol count, so it skips the
// injection, focus and array checks and the display reset.
BOOL CEventSendNew::Start()
{
    Dispatch guard;
    ResetBlock();
    if (ms_document)
        ms_document->ClearInstructionOverride();
    CTavikViews* views = CTavikDoc::GetTaskView();
    const bool sleep = m_nProtocol >= CMacrosAndApps::GetProtocolCount();
    const bool injection = views && !sleep && m_nProtocol == views->TaskView().GetInjectionTask();
    const bool focus = views && !sleep && m_nProtocol == views->TaskView().GetFocusTask();
    auto refuse = [this] {
        DeleteEvent(this);
        return FALSE;
    };
    if (!m_pPos || !m_pEnd)
        return refuse();
    if (views && m_bRun && (injection || focus)) {
        if (!CheckTemperatures(*views, injection))
            return refuse();
        if (injection && !PrepareSnpInjection(*views))
            return refuse();
    }
    if (views && m_bRun && !sleep && m_nProtocol == views->TaskView().GetReplaceCapillariesTask()) {
        const int type = Sampleio::GetInstrumentType();
        if ((type == kInstrument96 || type == 3) && !ChangeInstalledArrays(*views))
            return refuse();
    }
    if (injection && ms_document) {
        // The run path is prepared for an injection even when m_bRun is not set, and it comes
        // before the disk space check, which is made only in a run.
        if (!ms_document->PrepareRunPath(m_bRun))
            return refuse();
        if (m_bRun && !ms_document->CheckDiskSpace(nullptr, nullptr)) {
            // A refused run must not leave its ID in the plate box; the run title is also reset,
            // but only if the last run has finished.
            if (CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing())
                box->GetAttributesForUpdate()->csRunID.clear();
            if (CTavikDoc::IsLastRunFinished(nullptr, nullptr))
                ms_document->SetRunTitle(nullptr, nullptr);
            return refuse();
        }
    }
    // Displays and parameter editing are touched only after this succeeds, so a refused step
    // leaves them as they were.
    if (!Continue())
        return refuse();
    if (m_bRun && views) {
        views->StatusBar().ClearMainPauseReached();
        views->TaskView().EnableParameterEditing(FALSE,
                                                 m_nProtocol == views->TaskView().GetStoreCapillariesTask());
        if (!sleep)
            ResetDisplays(*views);
    }
    return TRUE;
}
