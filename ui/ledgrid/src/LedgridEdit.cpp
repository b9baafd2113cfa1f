// LedgridEdit.cpp -- the edit cycle: new, edit, save, undo, delete, duplicate, leaving a window.
#include "LedgridStore.h"

#include <ledgrid/BoxButton.h>
#include <ledgrid/LedgridStrings.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>

using ledgrid::detail::trim;
using os::equalNoCase;

namespace {
// Shared by all boxes. While it is empty, DoModal answers IDCANCEL, so a save or copy that needs a
// name stops there.
ledgrid::NameDialogHandler g_nameDialog;
} // namespace

// Hands back the handler it replaces, so a caller can put it in for a while and then restore the
// old one.
ledgrid::NameDialogHandler ledgrid::setNameDialogHandler(NameDialogHandler handler)
{
    NameDialogHandler previous = std::move(g_nameDialog);
    g_nameDialog = std::move(handler);
    return previous;
}

CRecordNameDlg::CRecordNameDlg(CLedgrid* pBox, const char* pszName, int bNoOverwrite, const char* pszTitle)
    : m_pBox(pBox), m_strName(pszName ? pszName : ""), m_strTitle(pszTitle ? pszTitle : ""),
      m_bNoOverwrite(bNoOverwrite)
{ }

int CRecordNameDlg::DoModal()
{
    return g_nameDialog ? g_nameDialog(*this) : IDCANCEL;
}

// Decides whether the typed text can be the record's name. Syntax is checked on the raw text, the
// rest on the trimmed name. m_strName changes only when everything passes.
BOOL CRecordNameDlg::OnOK(const std::string& text)
{
    if (!m_pBox->CheckRecordNameSyntax(text.c_str()))
        return FALSE;
    const std::string name = trim(text);
    if (name.empty()) {
        m_pBox->ShowMessage(ledgrid::IDS_SPECIFY_NAME, MB_OK);
        return FALSE;
    }
    // Reset on each attempt, so a record agreed to for an earlier name is not overwritten under a
    // new one. -1 means that no record is to be replaced.
    m_nOverwrite = -1;
    // Where names may repeat, an existing name is no conflict; nothing is looked up and nothing is
    // overwritten.
    if (!m_pBox->HasRepetitions()) {
        const int found = m_pBox->FindRecord(name.c_str(), -1, nullptr, nullptr);
        if (found >= 0) {
            const BOOL committed = !m_pBox->IsNewRecord(found);
            if (m_bNoOverwrite || (!m_pBox->HasOverWriteOld() && !m_pBox->HasOverWriteNew())) {
                m_pBox->ShowMessage(ledgrid::IDS_NAME_EXISTS, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            // Permission depends on the record found: a committed one needs HasOverWriteOld, an
            // uncommitted one HasOverWriteNew. A box allowing just the latter refuses the name of
            // a committed record here.
            if ((committed && !m_pBox->HasOverWriteOld()) || (!committed && !m_pBox->HasOverWriteNew())) {
                m_pBox->ShowMessage(ledgrid::IDS_NAME_NO_OVERWRITE, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            if (m_pBox->ShowMessage(ledgrid::IDS_NAME_OVERWRITE,
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return FALSE;
            // Save takes this index as the record to replace.
            m_nOverwrite = found;
        }
    }
    m_strName = name;
    return TRUE;
}

// An override that returns empty text makes ConfirmUndo go ahead without asking.
std::string CLedgrid::GetMessageTextOnUndo()
{
    return ui::loadString(ledgrid::IDS_UNDO_CHANGES);
}

std::string CLedgrid::GetMessageTextOnDelete()
{
    return ui::loadString(ledgrid::IDS_DELETE_RECORD);
}

CLedgridButtonWnd* CLedgrid::GetSaveButtonWnd() const
{
    return m_pButtons[1] ? m_pButtons[1]->GetWnd() : nullptr;
}

// ---- state and enabling ----

void CLedgrid::SetBoxState(int bEnable, int bHasSelection, int nRecord)
{
    if (bEnable == -1)
        bEnable = m_bListEnabled;
    // Only 0 clears the selection. -1 leaves it alone and counts as selected for the buttons
    // below.
    if (bHasSelection == 0)
        SetCurSelPrivate(-1);
    EnableWindowPrivate(bEnable);
    OnEnable(m_pParent, bEnable);
    const bool list = bEnable != 0;
    const bool sel = bHasSelection != 0;
    const bool hasCancel = m_pButtons[CBoxButton::Cancel] != nullptr;
    const bool editLatched = m_pButtons[CBoxButton::Edit] && m_pButtons[CBoxButton::Edit]->IsPushed();
    const bool recordOpen = IsNewRecord(nRecord);
    // List off and nothing selected is the state Modify sets up, so Save and Cancel are on just
    // during a modification.
    const bool saveOn = !list && !sel;
    // Without a Cancel button, New stays enabled during a modification that it started. If Edit is
    // the pushed button, New is off and Edit stays enabled instead.
    if (auto& b = m_pButtons[CBoxButton::New])
        b->EnableButton((list || (!sel && !hasCancel)) && !editLatched);
    if (auto& b = m_pButtons[CBoxButton::Save])
        b->EnableButton(saveOn);
    if (auto& b = m_pButtons[CBoxButton::Cancel])
        b->EnableButton(saveOn);
    // An uncommitted record can be deleted whatever HasRemoveOld says; a committed one needs its
    // consent. Edit below follows the same rule with HasEditOld.
    if (auto& b = m_pButtons[CBoxButton::Delete])
        b->EnableButton(list && sel && (recordOpen || HasRemoveOld()));
    if (auto& b = m_pButtons[CBoxButton::Duplicate])
        b->EnableButton(list && sel);
    if (auto& b = m_pButtons[CBoxButton::Edit])
        b->EnableButton((list && sel && (recordOpen || HasEditOld())) || (editLatched && !hasCancel));
    // Plain selection (1) leaves the dependents alone. Modify's call with FALSE and 0 gives m = 1,
    // s = -1, d = 1: sub-boxes become usable without losing their selection. In such a sub-box -1
    // arrives as bHasSelection, and if its list is enabled d becomes 0, so its own dependents are
    // left out.
    if (bHasSelection != 1) {
        const bool modifying = m_pButtons[CBoxButton::Save] ? saveOn : (!list && !sel);
        const int m = modifying ? 1 : m_bListEnabled;
        const int s = modifying ? -1 : bHasSelection;
        const int d = !(m_bListEnabled && bHasSelection == -1);
        EnableDependents(m, TRUE, s, d);
    }
    PostChangeBoxState(m_pParent);
}

// Does nothing at all outside disable mode, not even the OnEnable call at the end.
void CLedgrid::EnableDependents(int bViaBoxState, int bEnable, int bHasSelection, int bWithDependents)
{
    if (!IsInDisableMode())
        return;
    if (bWithDependents) {
        for (unsigned id : m_pStore->dlgVarOrder) {
            CDlgVarInfo* v = m_pStore->var(id);
            if (!v)
                continue;
            if (v->m_nType == VAR_SUBBOX) {
                auto* sub = static_cast<CLedgrid*>(v->m_pVar);
                // Going through the box state also updates the sub-box's buttons and its
                // dependents; the other branch switches just its list window.
                if (bViaBoxState) {
                    sub->SetBoxState(bEnable, bHasSelection, sub->GetCurRecordIndex());
                } else {
                    sub->EnableWindowPrivate(bEnable);
                    sub->OnEnable(sub->m_pParent, bEnable);
                }
            } else {
                EnableControl(*v, bEnable);
            }
        }
    }
    OnEnable(m_pParent, bEnable);
}

// Pairs with RestoreAllButtons, which should get the same bRecursive value so that sub-boxes
// disabled here are released again.
void CLedgrid::DisableAllButtons(int bRecursive)
{
    if (bRecursive)
        for (int i = 0; i < GetNumSubBoxes(); ++i)
            GetSubBox(i)->DisableAllButtons(TRUE);
    for (auto& b : m_pButtons)
        if (b) {
            b->DisableForAll();
            if (b->GetWnd() && b->GetWnd()->IsWindow())
                b->GetWnd()->EnableWindow(FALSE);
        }
}

void CLedgrid::RestoreAllButtons(int bRecursive)
{
    if (bRecursive)
        for (int i = 0; i < GetNumSubBoxes(); ++i)
            GetSubBox(i)->RestoreAllButtons(TRUE);
    for (auto& b : m_pButtons)
        if (b)
            b->RestoreAfterAll();
}

// ---- starting a modification ----

void CLedgrid::New()
{
    if (!m_bViewMode)
        return;
    // When refused, nothing has changed yet; OnSelChange shows the present selection again.
    if (!PreModify(m_pParent, FALSE, FALSE, FALSE)) {
        OnSelChange();
        return;
    }
    if (auto& b = m_pButtons[CBoxButton::New])
        b->SetPushed(TRUE);
    {
        // The inner block ends this access before the window is updated and the modification
        // begins, so the defaults serve only for loading the variables.
        CModifiedRecordAccess access(this, m_defInts.data(), int(m_defInts.size()), m_defStrs.data(),
                                     int(m_defStrs.size()));
        OnLoadRecordPrivate(m_defInts.data(), m_defStrs.data(), FALSE, FALSE);
    }
    UpdateData(FALSE);
    Modify();
    OnNew(m_pParent);
}

void CLedgrid::Edit(int bFromCopy)
{
    if (!m_bViewMode)
        return;
    const int r = GetCurRecordIndex();
    if (r < 0)
        return;
    // A duplicate just made by Copy is reported as not committed without asking the store.
    const BOOL committed = bFromCopy ? FALSE : !IsNewRecord(r);
    if (!PreModify(m_pParent, !bFromCopy, committed, bFromCopy)) {
        OnSelChange();
        return;
    }
    // Pushed before Modify runs, because SetBoxState reads the latched state to decide which
    // buttons stay enabled.
    if (auto& b = m_pButtons[CBoxButton::Edit])
        b->SetPushed(TRUE);
    // Also needed before Modify, which uses it to choose between a copy of the selected record and
    // a fresh one.
    m_bEditing = 1;
    Modify();
    OnEdit(m_pParent);
}

void CLedgrid::Modify()
{
    // The selection has to be noted first, since SetBoxState below clears it. Save finds its
    // target through m_nLastRecord, and UndoModify returns to it.
    m_strLastName = GetCurSelText();
    m_nLastPos = GetCurSelPrivate();
    m_nLastRecord = GetCurRecordIndex();
    SetBoxState(FALSE, 0, -1);
    for (CMultiCopy* mc : m_multiCopies) {
        mc->SetIsInViewMode(0);
        mc->SaveRegionMargins();
    }
    m_bViewMode = 0;
    if (m_bEditing && m_nLastRecord >= 0) {
        // Work goes on in a copy, so the stored record stays as it was until Save replaces it, and
        // an undo has nothing to put back.
        m_pModified = std::make_unique<CComboRecord>(*m_pStore->records[std::size_t(m_nLastRecord)]);
    } else {
        m_pModified = std::make_unique<CComboRecord>(freshRecord());
        m_pModified->m_bNotInDatabase = 1;
    }
    // Sorting stays off for the whole modification; Save and UndoModify turn it on again.
    if (m_pSortBlock)
        m_pSortBlock->Enable(FALSE);
    OnModify(m_pParent);
}

// ---- saving ----

BOOL CLedgrid::Save(int bSave, CMultiCopy* pMC)
{
    // With bSave FALSE the function only carries the window's contents into m_pModified and leaves
    // the modification open; a real save needs one in progress.
    if (m_bViewMode && bSave)
        return FALSE;
    CModifiedRecordAccess access(this);
    if (bSave && !PreSave(m_pParent))
        return FALSE;
    m_pSavingMC = pMC;
    // Clears m_pSavingMC on each of the many return paths below.
    struct ClearSaving {
        CLedgrid* box;
        ~ClearSaving() { box->m_pSavingMC = nullptr; }
    } clearSaving{this};
    // Returning here, as at the other early exits up to OnOverWriteItem, leaves the modification
    // open so the user can correct the input.
    if (m_pParent && m_pParent->IsWindow() && !m_pParent->UpdateData(TRUE))
        return FALSE;
    if (!UpdateExtraParents(TRUE))
        return FALSE;
    const std::string title = GetNameDialogTitle();
    CRecordNameDlg dlg(this, nullptr, FALSE, title.c_str());
    bool shown = false;
    if (bSave) {
        // An open change in a sub-box would not be part of this record, so it has to be finished
        // first.
        if (!DependentsAreSaved()) {
            ShowMessage(ledgrid::IDS_SAVE_NESTED, MB_OK);
            return FALSE;
        }
        // The name is asked for new records only; an edited one starts from the name it had when
        // the edit began.
        if (!m_bEditing && PopUpNameDlgOnSaveNew()) {
            if (dlg.DoModal() != IDOK)
                return FALSE;
            shown = true;
        }
    }
    std::string name;
    if (bSave)
        name = m_bEditing ? m_strLastName : (shown ? dlg.m_strName : std::string());
    OnSaveRecordPrivate(m_pModified->m_ints.data(), m_pModified->m_strs.data(), TRUE, pMC);
    OnSaveRecord(m_pParent, pMC, name, FALSE, bSave, !m_bEditing);
    if (!bSave)
        return TRUE;

    m_pModified->m_strName = name;
    m_pModified->m_bUncommitted = 1;
    // An edit goes back to its own record, a new one to the record the user agreed to overwrite,
    // and -1 means append. Editing record 4 gives 4; a new record with an unused name gives -1.
    const int target = m_bEditing ? m_nLastRecord : (shown ? dlg.m_nOverwrite : -1);
    // The last point where the save can be refused with the modification still open. From here on
    // it is ended, whatever Add returns.
    if (target >= 0 && !OnOverWriteItem(m_pParent, name.c_str(), TRUE))
        return FALSE;
    m_bListEnabled = 1;
    EnableWindowPrivate(TRUE);
    OnEnable(m_pParent, TRUE);
    if (m_bEditing) {
        if (auto& b = m_pButtons[CBoxButton::Edit])
            b->SetPushed(FALSE);
    } else if (auto& b = m_pButtons[CBoxButton::New]) {
        b->SetPushed(FALSE);
    }
    CComboRecord saved = *m_pModified;
    bool added = true;
    if (target < 0 || target >= GetTotNumItems()) {
        // A record saved under its own name keeps the "not in database" mark only while new. One
        // the store could not take ends the modification all the same, but is neither counted
        // nor reported as saved.
        added = Add(std::move(saved), TRUE) != FALSE;
        if (added)
            ++m_nNewItems;
    } else {
        CComboRecord& stored = *m_pStore->records[std::size_t(target)];
        // Both this mark and the old position must be read before replaceRecord, which overwrites
        // the record and can move it in the list.
        const bool wasUncommitted = stored.m_bUncommitted;
        const bool same = stored.SameValues(saved);
        const int oldPos = GetBoxIndex(target);
        // Saving unchanged values neither rewrites the record nor counts it as new, though
        // selection and mirrors are still updated.
        if (!same) {
            // An edited record keeps its database mark; one saved over another takes that one's.
            saved.m_bNotInDatabase = stored.m_bNotInDatabase;
            saved.m_bFullyLoaded = stored.m_bFullyLoaded;
            if (listPresent())
                m_pList->DeleteString(UINT(oldPos));
            replaceRecord(target, saved, false);
            // GetBoxIndex is asked again after the replacement, because a changed record may sort
            // to another position than the one just deleted.
            if (listPresent())
                m_pList->InsertString(GetBoxIndex(target), saved.m_strName.c_str());
            // Counted once per record: saving an already uncommitted record again leaves the
            // number alone.
            if (!wasUncommitted)
                ++m_nNewItems;
        }
        SetCurSelPrivate(GetBoxIndex(target));
        {
            CComboRecord copy = *m_pStore->records[std::size_t(target)];
            CModifiedRecordAccess note(this, copy, target);
            // The code sent to the mirrors is 32 when this save completes a duplicate and 64
            // otherwise, so m_nPendingDup can be reset only after this call.
            NotifyMirrors(oldPos, GetBoxIndex(target), copy.m_strName.c_str(), GetTotNumItems(), target, -1,
                          m_nPendingDup >= 0 ? 32 : 64);
        }
        OnSelChange();
    }
    OnNumNewElementsChanged();
    m_bViewMode = 1;
    for (CMultiCopy* mc : m_multiCopies)
        mc->SetIsInViewMode(1);
    m_bEditing = 0;
    m_nPendingDup = -1;
    if (m_pSortBlock)
        m_pSortBlock->Enable(TRUE);
    PostSave(m_pParent);
    // FALSE can also mean that the modification has ended but the store did not take the record;
    // IsOKToExit then keeps the window open.
    return added ? TRUE : FALSE;
}

// ---- ending without saving ----

void CLedgrid::UndoModify(int bRestoreSelection)
{
    // Both buttons are released, since either may have started the modification.
    if (auto& b = m_pButtons[CBoxButton::New])
        b->SetPushed(FALSE);
    if (auto& b = m_pButtons[CBoxButton::Edit])
        b->SetPushed(FALSE);
    EnableWindowPrivate(TRUE);
    EnableDependents(FALSE, FALSE, -1, TRUE);
    // If the remembered record no longer exists, -1 is selected instead.
    if (bRestoreSelection)
        SelectRecord(m_nLastRecord >= 0 && m_nLastRecord < GetTotNumItems() ? m_nLastRecord : -1);
    for (CMultiCopy* mc : m_multiCopies)
        mc->SetIsInViewMode(1);
    m_bViewMode = 1;
    m_bEditing = 0;
    if (m_nPendingDup >= 0) {
        // The duplicate is the record the edit began on; it goes without a question.
        if (GetCurRecordIndex() != m_nLastRecord)
            SetCurSelPrivate(GetBoxIndex(m_nLastRecord));
        // m_nPendingDup holds the list position of the copied record, which is selected
        // afterwards. It must still be set during the call, because Remove takes that as the sign
        // not to ask.
        Remove(m_nPendingDup, FALSE);
        m_nPendingDup = -1;
    }
    if (m_pSortBlock)
        m_pSortBlock->Enable(TRUE);
    OnUndoModify(m_pParent);
}

BOOL CLedgrid::ConfirmUndo()
{
    const std::string text = GetMessageTextOnUndo();
    if (!text.empty() && ShowMessage(text.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    // Sub-boxes are undone before this box, while its own modification is still open.
    CancelChangesOnDependents();
    UndoModify(RestreSelectionOnUndo());
    return TRUE;
}

void CLedgrid::Cancel()
{
    if (m_pButtons[CBoxButton::Cancel])
        ConfirmUndo();
}

// ---- sub-boxes ----

BOOL CLedgrid::IsSaved(int bShowMessage)
{
    // Covers the whole tree below: DependentsAreSaved calls IsSaved on each sub-box, which looks
    // at its own sub-boxes in turn.
    if (m_bViewMode && DependentsAreSaved())
        return TRUE;
    if (bShowMessage)
        ShowMessage(ledgrid::IDS_SAVE_FIRST, MB_OK);
    return FALSE;
}

BOOL CLedgrid::DependentsAreSaved()
{
    for (int i = 0; i < GetNumSubBoxes(); ++i)
        if (!GetSubBox(i)->IsSaved(FALSE))
            return FALSE;
    return TRUE;
}

BOOL CLedgrid::CancelChangesOnDependents()
{
    for (int i = 0; i < GetNumSubBoxes(); ++i) {
        CLedgrid* sub = GetSubBox(i);
        // Works from the inside out, so a nested box is undone before the box that contains it.
        if (!sub->DependentsAreSaved())
            sub->CancelChangesOnDependents();
        if (sub->IsModified())
            sub->UndoModify(TRUE);
    }
    return TRUE;
}

// Called when a change begins in a control or a sub-box. The parent box is put into modification
// first, since the sub-box's data is part of its record; if it refuses, nothing starts here. A box
// already being modified returns TRUE at once.
BOOL CLedgrid::EditOrNew(CLedgrid*, int, int bFromSubBox)
{
    if (!m_bViewMode)
        return TRUE;
    m_bModFromSub = bFromSubBox;
    // Selected text means the change edits that record; without any, it starts a new one.
    const BOOL has = !GetCurSelText().empty();
    if (m_pParentBox && !m_pParentBox->EditOrNew(this, has, TRUE)) {
        m_bModFromSub = 0;
        return FALSE;
    }
    m_bModFromCtrl = 1;
    if (has)
        Edit(FALSE);
    else
        New();
    // The origin flags hold only while Edit or New runs, so its hooks can tell where the change
    // came from.
    m_bModFromSub = m_bModFromCtrl = 0;
    return TRUE;
}

// ---- deletion ----

void CLedgrid::Remove(int nSelectAfter, int bNotifyMirrors)
{
    int p = GetCurSelPrivate();
    const int index = GetRecordIndex(p);
    if (index < 0)
        return;
    // Dropping an unfinished duplicate needs no confirmation.
    const bool removingDup = m_bEditOnCopy && m_nPendingDup >= 0;
    if (!removingDup && MsgOnRemove()) {
        const std::string text = GetMessageTextOnDelete();
        if (ShowMessage(text.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
    }
    CComboRecord& rec = *m_pStore->records[std::size_t(index)];
    // Unless the box allows removing records in use, the parent's records are searched for a
    // reference to this one.
    if (!HasRemoveInUse() && m_pParentBox) {
        std::string info;
        // With repeated names the name alone does not identify a record, so the additional info is
        // compared as well.
        if (HasRepetitions())
            info = GetAdditionalInfo(rec.m_strName.c_str(), rec.m_ints.data(), rec.m_nInts, rec.m_strs.data(),
                                     rec.m_nStrs);
        std::string user;
        if (m_pParentBox->ValueInUse(m_nSubSlot, m_nSubCopies, rec.m_strName.c_str(),
                                     HasRepetitions() ? info.c_str() : nullptr, user)) {
            // When messages on removal are off, the refusal is silent.
            if (MsgOnRemove()) {
                std::string title = m_pParentBox->GetTitle();
                if (title.empty())
                    title = ui::loadString(ledgrid::IDS_PARENT_CATALOG);
                const std::string text =
                    ui::formatString(ui::loadString(ledgrid::IDS_RECORD_IN_USE), {title, user});
                ShowMessage(text.c_str(), MB_OK);
            }
            return;
        }
    }
    {
        // The block closes this access before RemoveRecord erases the record that rec refers to;
        // rec must not be used after that.
        CModifiedRecordAccess access(this, rec, index);
        if (!OnRemoveItem(m_pParent, rec.m_strName.c_str(), rec.m_bNotInDatabase))
            return;
    }
    RemoveRecord(index, bNotifyMirrors);
    // A value below -1 leaves nothing selected. -1 keeps the list position, moved back if the last
    // entry went: removing position 4 of 5 selects 3, and removing the sole record gives -1.
    if (nSelectAfter < -1)
        return;
    const int n = GetTotNumItems();
    if (p >= n)
        p = n - 1;
    SetCurSelPrivate(nSelectAfter == -1 ? p : nSelectAfter);
    OnSelChange();
}

// Removes without questions or the in-use check; those belong to Remove.
BOOL CLedgrid::RemoveRecord(int nIndex, int bNotifyMirrors)
{
    if (nIndex < 0 || nIndex >= GetTotNumItems())
        return FALSE;
    // Mirrors and PostRemoveItem still need the name and marks once the record is erased, so they
    // work from a copy.
    CComboRecord copy = *m_pStore->records[std::size_t(nIndex)];
    CModifiedRecordAccess access(this, copy, nIndex);
    if (copy.m_bUncommitted)
        --m_nNewItems;
    OnNumNewElementsChanged();
    // Has to be asked before eraseRecord, while the index still belongs to this record.
    const int pos = GetBoxIndex(nIndex);
    eraseRecord(nIndex);
    if (listPresent() && pos >= 0)
        m_pList->DeleteString(UINT(pos));
    // -1 keeps the list enabled or disabled as it is, and 0 clears the selection.
    SetBoxState(-1, 0, -1);
    if (bNotifyMirrors)
        NotifyMirrors(pos, -1, copy.m_strName.c_str(), GetTotNumItems(), nIndex, -1, 128);
    PostRemoveItem(m_pParent, copy.m_strName.c_str(), copy.m_bNotInDatabase);
    return TRUE;
}

BOOL CLedgrid::ValueInUse(int nSlot, int nCopies, const char* pszName, const char* pszInfo,
                          std::string& strUser)
{
    // With info, each copy takes two strings, name then info. Slot 3 with 2 copies checks names at
    // 3 and 5 and infos at 4 and 6; without info it checks 3 and 4. Case is ignored, and the first
    // record that matches is reported.
    const int k = pszInfo ? 2 : 1;
    for (auto& rec : m_pStore->records)
        for (int c = 0; c < nCopies; ++c) {
            const std::size_t slot = std::size_t(nSlot + c * k);
            // Records with fewer strings are passed over rather than read beyond their end.
            if (slot >= rec->m_strs.size())
                continue;
            if (!equalNoCase(rec->m_strs[slot].m_strValue, pszName ? pszName : ""))
                continue;
            if (pszInfo &&
                (slot + 1 >= rec->m_strs.size() || !equalNoCase(rec->m_strs[slot + 1].m_strValue, pszInfo)))
                continue;
            strUser = rec->m_strName;
            return TRUE;
        }
    return FALSE;
}

// ---- duplication ----

void CLedgrid::Copy()
{
    const int source = GetCurRecordIndex();
    if (source < 0)
        return;
    CComboRecord copy = *m_pStore->records[std::size_t(source)];
    // The duplicate counts as uncommitted and not in the database, even when its source was
    // already stored.
    copy.m_bUncommitted = 1;
    copy.m_bNotInDatabase = 1;
    const std::string sourceName = copy.m_strName;
    std::string name;
    int bRedraw = FALSE;
    {
        CModifiedRecordAccess access(this, copy, source);
        if (!PreCopyItem(m_pParent, sourceName.c_str()))
            return;
        const std::string prefix = GetCopyNamePrefix();
        const std::string suffix = GetCopyNameSuffix();
        // Either a prefix or a suffix is enough to replace the standard text.
        if (!prefix.empty() || !suffix.empty())
            name = prefix + sourceName + suffix;
        else
            name = ui::loadString(ledgrid::IDS_COPY_OF) + sourceName;
        // Trailing blanks are dropped because a name accepted by the dialog is trimmed as well.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (m_bNameDlgOnCopy) {
            const std::string title = GetNameDialogTitle();
            // TRUE forbids overwriting: the duplicate has to become a record of its own.
            CRecordNameDlg dlg(this, name.c_str(), TRUE, title.c_str());
            if (dlg.DoModal() != IDOK)
                return;
            name = dlg.m_strName;
        }
        if (!OnCopyItem(m_pParent, sourceName.c_str(), name, bRedraw))
            return;
    }
    // Noted before Add, since inserting the duplicate may shift the source in the list.
    const int sourcePos = GetBoxIndex(source);
    copy.m_strName = name;
    if (!Add(copy, !m_bEditOnCopy))
        return;
    // The new record is the last one in the store, wherever the list shows it.
    const int added = GetTotNumItems() - 1;
    if (m_bLazy && copy.m_bFullyLoaded)
        registerFullyLoaded(added);
    ++m_nNewItems;
    if (bRedraw) {
        RedrawWindowPrivate();
        OnSelChange();
    }
    OnNumNewElementsChanged();
    {
        CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(added)], added);
        PostCopyItem(m_pParent, sourceName.c_str(), name.c_str());
    }
    if (m_bEditOnCopy) {
        // Set before Edit so that the modification is known to belong to a duplicate: UndoModify
        // then removes it and returns to this position, and Save reports it to the mirrors.
        m_nPendingDup = sourcePos;
        Edit(TRUE);
    }
}

// ---- leaving a window ----

BOOL CLedgrid::IsOKToExit(int bAskCommit, int bRefreshMirrors)
{
    // Asks up to two questions. First an open modification is saved or undone; Cancel, or a save
    // that fails, keeps the window open.
    if (!m_bViewMode) {
        std::string insert;
        if (!m_strTitle.empty())
            insert = " In the " + m_strTitle;
        const std::string text = ui::formatString(ui::loadString(ledgrid::IDS_SAVE_CHANGES), {insert});
        const int answer = ShowMessage(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            if (!Save(TRUE, nullptr))
                return FALSE;
        } else {
            // The same steps as ConfirmUndo, without a second question, as the user has already
            // said no to saving.
            CancelChangesOnDependents();
            UndoModify(RestreSelectionOnUndo());
        }
    }
    // Reached with no modification left open, so the question covers a record saved just above
    // too.
    if (bAskCommit && HasNewItemsRecursive()) {
        const int answer = ShowMessage(ledgrid::IDS_COMMIT_NOW, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            if (!PreStoreNewItems(m_pParent))
                return FALSE;
            return StoreNewItems(TRUE, FALSE);
        }
        // Even after the user declines to commit, this hook can still prevent leaving.
        if (!PreLooseChanges(m_pParent))
            return FALSE;
        // Mirrors can go on showing the records after this window closes, so the records are
        // refreshed when the caller asks for it and a mirror exists.
        if (bRefreshMirrors && !m_mirrors.empty())
            RefreshRecords(FALSE, 1);
    }
    return TRUE;
}
