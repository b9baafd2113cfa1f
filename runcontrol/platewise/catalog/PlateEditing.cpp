// PlateEditing.cpp -- how an edit of a plate starts and ends: from the chemistry box, on the Edit
// button, by a cancel or a save, and what the main window asks before it leaves the page.
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/RunIds.h>

#include <ui/MessageBox.h>

#include <cstring>

namespace {

// Wraps the base box's edit, cancel and save steps in the plate page's own state: the values
// handed over for a new plate, the chemistry picked in the parameter view, and the flags that mark
// a simulated new plate. OnEdit, OnUndoModify and PostSave run the CInterfaceBox step first and
// then adjust that state; a cancel and a save both end with the hand-over values blank. Leaving
// the page is an exchange over a state number, in which a failed control can hold the user on the
// plate.
constexpr const char* kStr50003 =
    "Some values are missing in the %1 (not specified in the database).\nYou must set them if you want to "
    "proceed with this plate. \nDo you want to set the values now? Otherwise the plate will not be copied "
    "to other windows.";

} // namespace

void CPlateCatalogBoxTavik::clearHandOver()
{
    // Refilling with the present size blanks each name but keeps the length, so a position that
    // was valid before still is.
    m_capFileNames.assign(m_capFileNames.size(), {});
    m_markerNames.assign(m_markerNames.size(), {});
    m_strBarcode.clear();
    m_extraAttr.SetFromMap({}, false);
    m_strEditedPlateName.clear();
    m_strMarkerName.clear();
    m_strPlateID.clear();
    m_strPlateSet.clear();
    m_nDefaultIndex = 0;
    m_bNewFromSelPlateDlg = 0;
}

BOOL CPlateCatalogBoxTavik::EditOrNew(CLedgrid* pCaller, int bHasSelection, int bFromSubBox)
{
    // The parameter view changes the chemistry itself while it loads a plate.
    if (m_bSkipSelChangeInSubBox)
        return TRUE;
    if (m_static_bAutomation && bFromSubBox) {
        // The run-control program edits plates through the box alone: the list stays on its plate.
        if (bHasSelection)
            SelectRecord(GetCurRecordIndex());
        return TRUE;
    }
    // Read before the base call, which may change the modified state. m_bSimulatedNew is set only
    // when no edit was under way, so a second call in the middle of an edit keeps the first
    // answer.
    const BOOL wasModified = IsModified();
    const BOOL result = CInterfaceBox::EditOrNew(pCaller, bHasSelection, bFromSubBox);
    if (!wasModified)
        m_bSimulatedNew = !bHasSelection && !m_bNewStartedDirectly;
    SetSaveButtonTitle(!IsInEditRegime() && !IsInSimulatedNewMode());
    return result;
}

void CPlateCatalogBoxTavik::OnEdit(CLedgridWnd* pView)
{
    CInterfaceBox::OnEdit(pView);
    CPlateViewLink* v = m_pParamView;
    if (!v || !pView || !pView->IsItemListView())
        return;
    v->DisableControl(50198);
    SetMaxSampleNameLen();
    // Remembers the selection as the edit starts; a cancel or a save empties it again.
    m_strPlateChemistry = v->GetChemistrySelection();
}

void CPlateCatalogBoxTavik::SetMaxSampleNameLen()
{
    CPlateViewLink* v = m_pParamView;
    if (!v)
        return;
    v->SetMaxSampleNameLen(platewise::maxSampleNameLength(ms_csFileSystemPath, v->GetPlateName()));
}

void CPlateCatalogBoxTavik::OnUndoModify(CLedgridWnd* pView)
{
    CInterfaceBox::OnUndoModify(pView);
    clearHandOver();
    m_strPlateChemistry.clear();
    m_pLog->WriteLine("Canceled");
    m_pLog->Close();
    m_pLog->SetNewLog(FALSE);
    m_bSimulatedNew = 0;
    m_bSavedSinceEdit = 0;
    if (CPlateViewLink* v = m_pParamView) {
        v->EnablePlateID(FALSE);
        v->SetImportPlateParameters(FALSE);
        v->ClearFocusToPlateName();
    }
    // Comes last, so the selection handling meets the flags, the chemistry and the hand-over
    // values already reset.
    OnSelChange();
}

void CPlateCatalogBoxTavik::PostSave(CLedgridWnd* pView)
{
    CInterfaceBox::PostSave(pView);
    m_bSavedSinceEdit = 0;
    m_strPlateChemistry.clear();
    // The saved plate goes to its file now; a plate that cannot be written is not shown as saved.
    if (!StoreNewItems(TRUE, FALSE))
        SelectRecord(-1);
    // The hand-over values stay in place while StoreNewItems runs, and are dropped whether or not
    // it succeeds.
    clearHandOver();
}

// TRUE only for the last item of the box with an empty column 1: with 5 items the cursor must map
// to box index 4. An empty list or no current record gives FALSE.
BOOL CPlateCatalogBoxTavik::CursorOnLastNewPlate()
{
    const int count = GetTotNumItems();
    const int r = GetCurRecordIndex();
    if (count <= 0 || r < 0 || GetBoxIndex(r) != count - 1)
        return FALSE;
    return GetStrValue(1, r).empty();
}

void CPlateCatalogBoxTavik::SetAutomationMode(int bAutomation)
{
    SetAutomation(bAutomation);
    if (bAutomation)
        DisableAllButtons(TRUE);
    else
        RestoreAllButtons(TRUE);
}

// TRUE means the user wants to fill in the missing values. FALSE covers both a No and a chemistry
// box that has no failed control to show. A failed variable of -1 sends the search to the
// chemistry box instead of this one.
BOOL CPlateCatalogBoxTavik::ShowFailedControl()
{
    CLedgridWnd* wnd = nullptr;
    unsigned id = unsigned(-1);
    std::string what;
    if (m_nFailedVarID == -1) {
        auto* sub = dynamic_cast<CInterfaceBox*>(m_pChemistryBox);
        if (!sub)
            return FALSE;
        id = sub->GetFailedControl(wnd, nullptr, nullptr);
        if (id == unsigned(-1))
            return FALSE;
        what = sub->GetTitle();
        if (what.empty())
            what = "Chemistry Parameters";
    } else {
        id = GetFailedControl(wnd, nullptr, nullptr);
        what = "plate";
    }
    if (ShowMessage(platewise::formatText(kStr50003, {what}).c_str(), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return FALSE;
    // The view is asked to show the control only if it lies in the view's own window; the answer
    // is TRUE either way.
    CPlateViewLink* v = m_pParamView;
    if (v && wnd && id != 0 && id != unsigned(-1) && wnd == v->GetLedgridWnd())
        v->ShowControl(id);
    return TRUE;
}

// State 0 asks whether leaving is possible: a modified plate moves it to 1 and returns FALSE.
// State 2 offers the failed control: Yes returns FALSE and the user stays, No returns TRUE with
// bOK FALSE. Other states, and a null pState read as -1, return TRUE with bOK TRUE.
BOOL CPlateCatalogBoxTavik::IsOkToLeaveThePlateView(int* pState, int& bOK)
{
    bOK = TRUE;
    const int state = pState ? *pState : -1;
    if (state == 0) {
        if (IsModified()) {
            *pState = 1;
            return FALSE;
        }
        return TRUE;
    }
    if (state == 2) {
        if (ShowFailedControl())
            return FALSE;
        bOK = FALSE;
        return TRUE;
    }
    return TRUE;
}
