// PlateViewSteps.cpp -- the catalog box's steps on the plate parameter view: showing the current
// record's name, chemistry, base caller and sample table, taking the table back on a save, and
// keeping the display-only fields disabled.
#include <platewise/PlateCatalogBox.h>
#include <platewise/Messages.h>
#include <platewise/PlateSettings.h>

#include <sampleio/Sampleio.h>
#include <os/Root.h>
#include <ui/MessageBox.h>

#include <filesystem>
#include <fnmatch.h>
#include <strings.h>

namespace {

// Connects the catalog box with the plate parameter view as records are shown, created, edited,
// copied, saved and deleted. Loading a record fills the view, and saving checks the view's
// contents and writes the sample table back, with plate sets using one more sample item than plain
// plates. The Pre steps and OnRemoveItem can refuse an action by returning FALSE, so their
// questions come before anything is changed or deleted. A plate that has run or is in use is kept
// from being edited, and its run ID is what marks it as run.
bool isDisplayOnly(unsigned id)
{
    return id == 50198 || id == 50230 || (id >= 50232 && id <= 50236) || id == 50250 ||
           (id >= 50291 && id <= 50299);
}

} // namespace

// Without a record the sample table is blanked and locked. With one, the view is filled from the
// current record's items, so the order of the reads does not matter but the record must stay
// current throughout.
void CPlateCatalogBoxTavik::OnLoadRecord(CLedgridWnd*, int bRecord, int bSelChange)
{
    CPlateViewLink* v = m_pParamView;
    if (!v)
        return;
    const int wells = m_static_nPlateSize;
    // A new plate the cursor stays on keeps the main window in plate edit mode.
    const bool onNewPlate = bSelChange && CursorOnLastNewPlate();
    if (!bRecord) {
        v->SetSampleTableEditable(FALSE);
        for (int i = 0; i < wells; ++i)
            v->SetSampleCellByIndex(i, "");
        // The name and the controls are cleared only when nothing is selected and nothing is being
        // edited; otherwise the user's entries would be lost.
        if (GetCurRecordIndex() < 0 && !IsModified()) {
            v->SetPlateName("");
            v->EnableControls(FALSE);
            v->ClearControls();
        }
        if (!onNewPlate)
            platewise::sendToMainWindow(platewise::kMsgLeaveEditMode);
        return;
    }
    std::string name, chemistry, baseCaller, runID;
    ReadStrValue(unsigned(m_nItemNameID), name);
    v->SetPlateName(name);
    ReadStrValue(17, chemistry);
    // Remembered even when the view keeps another chemistry selected because of the test below.
    m_strPlateChemistry = chemistry;
    ReadStrValue(16, baseCaller);
    ReadStrValue(1, runID);
    // During an edit that has not been saved, the chemistry and base caller chosen in the view are
    // left alone, as the record still holds the old ones.
    if (!(IsModified() && !m_bSavedSinceEdit)) {
        v->SelectChemistry(chemistry);
        v->SelectBaseCallerEntry(baseCaller);
    }
    v->ClearSampleSelection();
    // A plate with a run ID shows its samples read-only, in line with PreModify, which refuses to
    // edit it.
    v->SetSampleTableEditable(runID.empty() && CPlateParamSettings::EditEnabled());
    const bool plateSet = IsSNPApp();
    for (int i = v->GetFirstSampleWell(); i < wells; ++i) {
        std::string text;
        // For a plate set the table shows item 7; item 5 then holds a second set of names, which
        // is loaded separately below.
        ReadStrValue(plateSet ? 7 : 5, text, 0, i);
        // An empty cell shows the well's file suffix, the same text saveSampleTable stores for an
        // empty cell.
        v->SetSampleCellByIndex(i, text.empty() ? Sampleio::GetCapFileSuffix(i, false) : text);
    }
    if (plateSet) {
        // The item 5 names are not on show, so the view keeps them for saveSampleTable to write
        // into a new record. Unlike the table loop, this one starts at well 0, because the array
        // is indexed by well.
        std::vector<std::string> names(std::size_t(wells > 0 ? wells : 0));
        for (int i = 0; i < wells; ++i)
            ReadStrValue(5, names[std::size_t(i)], 0, i);
        v->CleanSampleNames();
        v->SaveSampleNames(names.data(), wells);
    }
    v->EnableControls(TRUE);
    if (!CursorOnLastNewPlate())
        platewise::sendToMainWindow(platewise::kMsgLeaveEditMode);
}

// Needs a parameter view, which it uses without a test. Cells before the first sample well are not
// written.
void CPlateCatalogBoxTavik::saveSampleTable(int bNewRecord)
{
    CPlateViewLink* v = m_pParamView;
    const bool plateSet = IsSNPApp();
    for (int i = v->GetFirstSampleWell(); i < m_static_nPlateSize; ++i) {
        std::string text = v->GetSampleCellByIndex(i);
        if (text.empty())
            text = Sampleio::GetCapFileSuffix(i, false);
        if (plateSet) {
            WriteStrValue(7, text.c_str(), 0, i);
            // A new plate-set record gets the item 5 names kept at the last load, since the table
            // supplies only item 7. Empty names are skipped, and a record that already exists
            // keeps its own.
            if (bNewRecord) {
                const std::string saved = v->GetSavedSampleName(i);
                if (!saved.empty())
                    WriteStrValue(5, saved.c_str(), 0, i);
            }
        } else {
            WriteStrValue(5, text.c_str(), 0, i);
        }
    }
}

void CPlateCatalogBoxTavik::OnEnableControl(CLedgridWnd*, unsigned nCtrlID, int bEnable)
{
    // These fields only display what the record or its chemistry holds.
    if (m_pParamView && bEnable && isDisplayOnly(nCtrlID))
        m_pParamView->DisableControl(nCtrlID);
}

// FALSE stops the save. The checks run from the view's own, through the sample names and values,
// to the plate name, which comes last because it may end with an older plate being removed.
BOOL CPlateCatalogBoxTavik::PreSave(CLedgridWnd*)
{
    CPlateViewLink* v = m_pParamView;
    if (!v)
        return TRUE;
    const BOOL editingStored = IsInEditRegime();
    // Taken before m_bSimulatedNew is cleared further down, as the decision is still needed after
    // that.
    const BOOL simulatedNew = IsInSimulatedNewMode();
    if (!m_bAutoSave && !editingStored && !v->FinishPlate(TRUE)) {
        v->FocusPlateID();
        return FALSE;
    }
    if (!IsOKToSave())
        return FALSE;
    // Only a new plate has its name checked: a stored plate without a run would find its own
    // record and offer to replace it.
    if (!editingStored) {
        const std::string name = v->GetPlateName();
        // Without a bar code the plate name stands in for it, so the conflict search has something
        // to compare.
        const std::string barCode = m_strBarcode.empty() ? name : m_strBarcode;
        if (!PlateNameSyntax(name.c_str(), nullptr, barCode.c_str()))
            return FALSE;
    }
    m_bSimulatedNew = 0;
    if (simulatedNew) {
        // Only the chemistry was cleared: there is no plate to save.
        UndoModify(TRUE);
        return FALSE;
    }
    return TRUE;
}

// Each check runs only if the one before it passed, so the user deals with one kind of problem at
// a time. Without a view there is nothing to check and the save may go on.
BOOL CPlateCatalogBoxTavik::IsOKToSave()
{
    CPlateViewLink* v = m_pParamView;
    if (!v)
        return TRUE;
    SetMaxSampleNameLen();
    // Nothing is removed from the plate set here, but a successful check strips blanks from the
    // ends of m_strPlateSet.
    if (IsSNPApp() && !m_strPlateSet.empty() &&
        !CheckPlateSet(m_strPlateID.c_str(), m_strBarcode.c_str(), m_strPlateSet, FALSE, nullptr))
        return FALSE;
    // The list has one entry per well even if fewer file names are known; wells beyond those keep
    // an empty name. Both loops stop at the shorter of the two lengths.
    std::vector<std::string> files(std::size_t(m_static_nPlateSize > 0 ? m_static_nPlateSize : 0));
    for (std::size_t i = 0; i < files.size() && i < m_capFileNames.size(); ++i)
        files[i] = m_capFileNames[i];
    const BOOL namesOK = v->CheckSampleNameSyntax(files.data(), TRUE);
    // The check stores a trimmed name back where it came from.
    for (std::size_t i = 0; i < files.size() && i < m_capFileNames.size(); ++i)
        if (!m_capFileNames[i].empty())
            m_capFileNames[i] = files[i];
    return namesOK && v->CheckValues(TRUE);
}

// Name and run ID must both match, exactly and with case, so another run of the same plate stays
// free. SetMissingData keeps m_strRunningRunID up to date when the run gets its ID.
BOOL CPlateCatalogBoxTavik::PlateInUse()
{
    if (m_strRunningPlate.empty() || GetCurRecordIndex() < 0)
        return FALSE;
    const int r = GetCurRecordIndex();
    return GetStrValue(unsigned(m_nItemNameID), r) == m_strRunningPlate &&
           GetStrValue(1, r) == m_strRunningRunID;
}

void CPlateCatalogBoxTavik::MessageCanNotModifyPlate(const char* pszPlate, int nReason)
{
    if (m_static_bAutomation)
        return;
    const std::string text =
        nReason == 1
            ? std::string("You cannot modify the plate that has been run.")
            : platewise::formatText("You cannot modify the plate named '%1':\nIt is currently being used "
                                    "in the Instrument Control window.",
                                    {pszPlate ? pszPlate : ""});
    m_suppression.show(text.c_str(), MB_OK);
}

// Starting a new plate is allowed, but a stored one is refused if it has run (reason 1) or is in
// use (reason 2); the run ID is tested first, so it decides the message when both apply.
BOOL CPlateCatalogBoxTavik::PreModify(CLedgridWnd*, int bEditStored, int, int)
{
    // Under automation, a modification that begins while another is marked as going on is turned
    // down without a message.
    if (m_static_bAutomation && m_suppression.modifying)
        return FALSE;
    if (!bEditStored) {
        m_bSkipMessage = 0;
        return TRUE;
    }
    CPlateViewLink* v = m_pParamView;
    m_strEditedPlateName = v ? v->GetPlateName() : std::string();
    const std::string runID = v ? v->m_csRunID : std::string();
    const int reason = !runID.empty() ? 1 : PlateInUse() ? 2 : 0;
    if (reason == 0) {
        m_bSkipMessage = 0;
        return TRUE;
    }
    // The skip flag silences one attempt only: it is cleared on the way out whether the edit is
    // allowed or refused.
    if (!m_bSkipMessage)
        MessageCanNotModifyPlate(m_strEditedPlateName.c_str(), reason);
    m_bSkipMessage = 0;
    m_strEditedPlateName.clear();
    return FALSE;
}

// A rerun needs a plate that has already run. FALSE can also mean that a suitable plate was found
// and selected, so it does not always signal an error.
BOOL CPlateCatalogBoxTavik::PreCopyItem(CLedgridWnd*, const char* pszName)
{
    std::string runID;
    ReadStrValue(1, runID);
    if (runID.empty()) {
        if (!m_static_bAutomation)
            AfxMessageBox("You can only rerun the plates with Run ID.");
        return FALSE;
    }
    // The plate waiting for its rerun is taken instead of a second one.
    const std::string name = pszName ? pszName : "";
    for (int r = 0; r < GetTotNumItems(); ++r) {
        // The names are compared without case, and the empty run ID marks the plate as still
        // waiting.
        if (::strcasecmp(GetStrValue(unsigned(m_nItemNameID), r).c_str(), name.c_str()) == 0 &&
            GetStrValue(1, r).empty()) {
            SelectRecord(r);
            return FALSE;
        }
    }
    return IsOKToSave();
}

// Empties the items that belong to the finished run: run ID, transfer list, data path and, on the
// 96-on-384 instrument, the index positions and default index. With no run ID the copy can be
// edited and is listed among the unfinished plates.
BOOL CPlateCatalogBoxTavik::OnCopyItem(CLedgridWnd*, const char*, std::string&, int&)
{
    WriteStrValue(1, "");
    WriteStrValue(11, "");
    WriteStrValue(13, "");
    if (Sampleio::GetInstrumentType() == kInstrument96On384) {
        WriteStrValue(47, "");
        WriteIntValue(48, 0);
    }
    return TRUE;
}

void CPlateCatalogBoxTavik::PostCopyItem(CLedgridWnd*, const char*, const char*)
{
    StoreNewItems(TRUE, FALSE);
}

// Works on one folder without entering its subfolders and returns how many files were really
// removed. A folder that cannot be opened counts as empty and gives 0.
int CPlateCatalogBoxTavik::DeleteFiles(const char* folder, const char* pattern)
{
    namespace fs = std::filesystem;
    std::string glob = pattern ? pattern : "";
    // A pattern ending in "." names a file without an extension.
    if (!glob.empty() && glob.back() == '.')
        glob.pop_back();
    std::error_code ec;
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(os::hostPath(folder ? folder : ""), ec)) {
        std::error_code typeError;
        if (!e.is_regular_file(typeError))
            continue;
        const std::string name = e.path().filename().string();
        // Case is ignored, so "*.RSD" also takes "a01.rsd", and a wildcard does not match a
        // leading dot. A file that cannot be removed is not counted, and the loop goes on.
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0 &&
            fs::remove(e.path(), typeError))
            ++count;
    }
    return count;
}

// FALSE keeps the plate. Each refusal and each cancelled question returns before the first file is
// touched, so a cancelled deletion leaves nothing half done.
BOOL CPlateCatalogBoxTavik::OnRemoveItem(CLedgridWnd*, const char* pszName, int)
{
    std::string runID, name, rsdPath;
    ReadStrValue(1, runID);
    ReadStrValue(unsigned(m_nItemNameID), name);
    ReadStrValue(13, rsdPath);
    if (!m_strRunningPlate.empty() && name == m_strRunningPlate && runID == m_strRunningRunID) {
        platewise::showMessage(
            "Cannot delete the plate which is being used in the Instrument Control Window.", 0);
        return FALSE;
    }
    if (!m_strWorkingPlate.empty() && name == m_strWorkingPlate && runID == m_strWorkingRunID &&
        AfxMessageBox(
            "Running of this plate has not gone through all index positions.\nAre you sure you want to "
            "delete it?",
            MB_OKCANCEL | MB_DEFBUTTON2) == IDCANCEL)
        return FALSE;
    bool deleteData = false;
    // The question about data files is asked only for a plate with both a run and a data path.
    // Here No still deletes the plate but keeps its data, while Cancel keeps both.
    if (!runID.empty() && !rsdPath.empty()) {
        const int answer =
            AfxMessageBox("Do you want to delete the .RSD files for this plate from your hard drive?",
                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FALSE;
        deleteData = answer == IDYES;
    }
    if (!CPlateFile::RemoveFile(
            GetPlateFilePath((std::string(pszName ? pszName : name.c_str()) + runID).c_str()).c_str(), TRUE))
        return TRUE;
    if (deleteData) {
        if (!ms_bAloneTesting) {
            for (const char* pattern : {"*.RSD", "*.sts", "*.txt", "~.", "~.t"})
                DeleteFiles(rsdPath.c_str(), pattern);
            // Only the run folder itself goes, and only when it is empty now: never the data
            // folder above it, which other runs share.
            std::error_code ec;
            const std::filesystem::path folder = os::hostPath(rsdPath);
            if (std::filesystem::is_directory(folder, ec))
                std::filesystem::remove(folder, ec);
        }
        // The reservation is released only when the data goes. If the user keeps the files, it
        // stays, and FindNewRunID does not give the same run ID to new data.
        ReleaseRun(name + runID);
    }
    // The message carries pointers into local strings, so the receiver may use them only during
    // this call and must copy what it keeps.
    if (ms_bLinkedToTavik)
        platewise::sendToMainWindow(platewise::kMsgPlateRemoved, reinterpret_cast<WPARAM>(name.c_str()),
                                    reinterpret_cast<LPARAM>(runID.c_str()));
    return TRUE;
}

// Puts the view into the state of an empty plate and then loads the default template, which must
// come after the clearing or its values would be wiped again.
void CPlateCatalogBoxTavik::OnNew(CLedgridWnd* pView)
{
    CInterfaceBox::OnNew(pView);
    m_bNewStartedDirectly = !IsBeingModifiedFromSubBox();
    CPlateViewLink* v = m_pParamView;
    if (!v)
        return;
    clearHandOver();
    // Names kept from a plate set shown earlier would otherwise be written into the new record by
    // saveSampleTable.
    v->CleanSampleNames();
    v->SetPlateName("");
    v->EnableControls(TRUE);
    v->SetSampleTableEditable(CPlateParamSettings::EditEnabled());
    for (int i = v->GetFirstSampleWell(); i < m_static_nPlateSize; ++i)
        v->SetSampleCellByIndex(i, Sampleio::GetCapFileSuffix(i, false));
    // PreModify reads this run ID, so one left from the previous plate would make the new plate
    // look as if it had run.
    v->m_csRunID.clear();
    v->SetControlText(50198, "");
    // Comes after EnableControls, which would otherwise leave this display-only field enabled.
    v->DisableControl(50198);
    v->UpdateBaseCallersList();
    for (std::string& name : m_attributes.csaSampleNames)
        name.clear();
    if (!m_static_bAutomation)
        v->EnablePlateID(TRUE);

    // Opening with TRUE empties the log and resets its indent, so it covers just the latest new
    // plate.
    m_pLog->OpenLog(TRUE);
    m_pLog->WriteLineIndent("Load Default Template");
    // Only types 0 to 2 have a template entry; other values fall back to the first one.
    const std::size_t app = std::size_t(m_nAppType >= 0 && m_nAppType < 3 ? m_nAppType : 0);
    std::string tpl = CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[app];
    m_pLog->WriteLine(
        ("Default Template (Corvex.ini) - " + (tpl.empty() ? std::string("No Default Template") : tpl))
            .c_str());
    if (!tpl.empty()) {
        // A bare "Plate1" becomes "Plate1.TPL" and then gets the default folder in front, while a
        // name with a separator keeps its own path. The extension is settled first, so a dot in
        // the default folder does not count. The folder is joined without a separator and must end
        // in one.
        if (tpl.find('.') == std::string::npos)
            tpl += ".TPL";
        if (tpl.find_first_of("/\\") == std::string::npos)
            tpl = ms_csDefaultTemplDir + tpl;
        v->LoadTemplate(tpl.c_str());
    }
    m_pLog->Unindent();
    v->SetImportPlateParameters(TRUE);
    v->FocusPlateID();
    platewise::sendToMainWindow(platewise::kMsgLeaveEditMode);
}
