// InterfaceBox.cpp -- transfers between attached member variables and record values.
#include <ledgrid/InterfaceBox.h>

#include <os/Numbers.h>

// Moves values between variables owned by the caller and the values of a ledgrid record, in either
// direction. Attach ties an address to a variable ID, and Require, which finds only addresses
// already attached, decides which of them take part; the rest are skipped without an error. A walk
// over the attached entries works out element, value and copy numbers and hands each value to
// ReadAttribute or WriteAttribute. Calls that give a record name store their request in members
// and start a search, and OnFindRecord then runs the walk on the record being visited. A failed
// read leaves its variable ID and copy behind for GetFailedControl.
void CInterfaceBox::Attach(int nVarID, void* pAddress, int bMultiCopy)
{
    CVarInfo info;
    info.m_pAddress = pAddress;
    info.m_bMultiCopy = bMultiCopy;
    m_attached[nVarID] = info;
}

// Describes an array rather than one variable: the walks make one pass over nInts elements and
// another over nStrs, and a count of 0 drops that pass. Attaching an ID again replaces its earlier
// entry.
void CInterfaceBox::Attach(int nVarID, void* pAddress, int nInts, int nStrs, int bMultiCopy)
{
    CVarInfo info;
    info.m_pAddress = pAddress;
    info.m_bMultiCopy = bMultiCopy;
    info.m_bWhole = FALSE;
    info.m_nInts = nInts;
    info.m_nStrs = nStrs;
    m_attached[nVarID] = info;
}

// A null address stands for all attached addresses. With an address, setting the flag returns TRUE
// even when nothing attached matches and nothing was inserted; clearing it returns whether the
// address was required before.
int CInterfaceBox::Require(int bFlag, void* pAddress)
{
    if (!pAddress) {
        // Emptied even when the flag is set, so addresses left over from replaced attachments drop
        // out before the present ones go in.
        m_required.clear();
        if (bFlag)
            for (const auto& [id, info] : m_attached)
                m_required.insert(info.m_pAddress);
        return TRUE;
    }
    if (bFlag) {
        for (const auto& [id, info] : m_attached)
            if (info.m_pAddress == pAddress)
                m_required.insert(pAddress);
        return TRUE;
    }
    return m_required.erase(pAddress) > 0;
}

// Floats count as non-integers because they are kept in the record as text. VAR_VIRTUAL alone
// heeds bIntPart, as it can hold both sorts; a kind not listed here is taken as an integer.
int CInterfaceBox::IsIntAttribute(int nKind, int bIntPart)
{
    switch (nKind) {
    case VAR_STRING:
    case VAR_FLOAT:
    case VAR_SUBBOX:
        return FALSE;
    case VAR_VIRTUAL:
        return bIntPart;
    default:
        return TRUE;
    }
}

// Copies one record value into its variable. TRUE also covers an address that is not required,
// where nothing is read; on FALSE the variable keeps its old contents.
BOOL CInterfaceBox::ReadAttribute(int bSelected, CAttributeInfo* a, int nValIndex, int nCopy)
{
    if (!m_required.count(a->m_pAddress))
        return TRUE;
    LoadEntireRecord(bSelected ? GetCurRecordIndex() : -1, nullptr, nullptr);
    const unsigned id = a->m_nVarID;
    const unsigned vi = unsigned(nValIndex);
    auto fail = [&] {
        m_nFailedVarID = int(id);
        m_nFailedCopy = nCopy;
        return FALSE;
    };
    int set = 0, def = 0;
    const BOOL statusOK = a->m_bInt ? (bSelected ? GetCurIntValueStatus(id, set, def, vi, nCopy)
                                                 : GetIntValueStatus(id, set, def, vi, nCopy))
                                    : (bSelected ? GetCurStrValueStatus(id, set, def, vi, nCopy)
                                                 : GetStrValueStatus(id, set, def, vi, nCopy));
    if (!statusOK)
        return fail();
    // A read can change the record: an unset value is first given the default in the record and
    // then fetched by the ordinary path below, so it gets the same conversion as a stored one.
    // With neither default present the read fails.
    if (!set) {
        if (a->m_bInt && a->m_pDefaultInt) {
            if (bSelected)
                WriteCurIntValue(id, *a->m_pDefaultInt, vi, nCopy);
            else
                WriteIntValue(id, *a->m_pDefaultInt, vi, nCopy);
        } else if (a->m_pDefaultStr) {
            if (bSelected)
                WriteCurStrValue(id, a->m_pDefaultStr, vi, nCopy);
            else
                WriteStrValue(id, a->m_pDefaultStr, vi, nCopy);
        } else {
            return fail();
        }
    }
    // walkMulti sets m_nElement to value index times number of copies, so copies of one value lie
    // side by side. Value 2 with 3 copies starts at element 6, and its copy 1 lands in element 7.
    const int element = a->m_nElement + nCopy;
    if (a->m_bInt) {
        int value = 0;
        if (!(bSelected ? ReadCurIntValue(id, value, vi, nCopy) : ReadIntValue(id, value, vi, nCopy)))
            return fail();
        static_cast<int*>(a->m_pAddress)[element] = value;
        return TRUE;
    }
    std::string text;
    if (!(bSelected ? ReadCurStrValue(id, text, vi, nCopy) : ReadStrValue(id, text, vi, nCopy)))
        return fail();
    if (a->m_nKind == VAR_FLOAT) {
        // Text that does not start with a number gives 0 here, not a failure.
        static_cast<float*>(a->m_pAddress)[element] = float(_ttof(text.c_str()));
        return TRUE;
    }
    // An empty reference to a sub-box record counts as a failed read, while empty text is accepted
    // for the other string kinds.
    if (a->m_nKind == VAR_SUBBOX && text.empty())
        return fail();
    static_cast<std::string*>(a->m_pAddress)[element] = text;
    return TRUE;
}

// Returns TRUE even when the record refuses the value, which is why the walks ignore the result; a
// refused write merely does not mark the record.
BOOL CInterfaceBox::WriteAttribute(int bSelected, CAttributeInfo* a, int nValIndex, int nCopy)
{
    if (!m_required.count(a->m_pAddress))
        return TRUE;
    LoadEntireRecord(bSelected ? GetCurRecordIndex() : -1, nullptr, nullptr);
    const unsigned id = a->m_nVarID;
    const unsigned vi = unsigned(nValIndex);
    const int element = a->m_nElement + nCopy;
    BOOL written;
    if (a->m_bInt) {
        const int value = static_cast<int*>(a->m_pAddress)[element];
        written = bSelected ? WriteCurIntValue(id, value, vi, nCopy) : WriteIntValue(id, value, vi, nCopy);
    } else {
        // Two decimals are all that survive: 3.14159 is stored as 3.14, and a later read returns
        // that.
        const std::string text = a->m_nKind == VAR_FLOAT
                                     ? os::format("%.2f", double(static_cast<float*>(a->m_pAddress)[element]))
                                     : static_cast<std::string*>(a->m_pAddress)[element];
        written = bSelected ? WriteCurStrValue(id, text.c_str(), vi, nCopy)
                            : WriteStrValue(id, text.c_str(), vi, nCopy);
    }
    // The first successful write marks the current record, and m_bMarked holds back further
    // marking until the next Set call. A record visited by a search is reported through bRename in
    // OnFindRecord instead.
    if (written && bSelected && !m_bMarked) {
        MarkCurRecordAsNew();
        m_bMarked = true;
    }
    return TRUE;
}

// Handles the entries not attached as multi-copy. In a read, a failing whole variable ends the
// walk at once, but a failing array element ends just its own run; variables filled before a
// failure keep their new values.
BOOL CInterfaceBox::walkSingle(int bSelected, bool set)
{
    for (auto& [id, info] : m_attached) {
        if (info.m_bMultiCopy)
            continue;
        CVarType kind = VAR_INT;
        GetResourceID(unsigned(id), &kind);
        CAttributeInfo a;
        a.m_nVarID = unsigned(id);
        a.m_pAddress = info.m_pAddress;
        a.m_nKind = kind;
        if (info.m_bWhole) {
            a.m_bInt = IsIntAttribute(kind, TRUE);
            if (set)
                WriteAttribute(bSelected, &a, 0, 0);
            else if (!ReadAttribute(bSelected, &a, 0, 0))
                return FALSE;
            continue;
        }
        // Pass 0 covers the integers and pass 1 the strings. The pass number changes the type only
        // for VAR_VIRTUAL; a VAR_STRING array attached with counts 0 and 3 skips pass 0 and moves
        // strings 0 to 2 in pass 1.
        for (int part = 0; part < 2; ++part) {
            a.m_bInt = IsIntAttribute(kind, part == 0);
            const int n = part == 0 ? info.m_nInts : info.m_nStrs;
            for (int i = 0; i < n; ++i) {
                a.m_nElement = i;
                if (set) {
                    WriteAttribute(bSelected, &a, i, 0);
                } else if (!ReadAttribute(bSelected, &a, i, 0)) {
                    // Remembered because the walk continues. A later failure overwrites the failed
                    // ID, so GetFailedControl names the last one.
                    m_bWalkFailed = true;
                    break; // only this run ends; the walk goes on
                }
            }
        }
    }
    return !m_bWalkFailed;
}

// Unlike walkSingle, a read stops at the first failing element, even within an array.
BOOL CInterfaceBox::walkMulti(int bSelected, bool set)
{
    for (auto& [id, info] : m_attached) {
        if (!info.m_bMultiCopy)
            continue;
        CVarType kind = VAR_INT;
        CMultiCopy* mc = nullptr;
        GetResourceID(unsigned(id), &kind, nullptr, &mc);
        // A variable without a CMultiCopy is treated as having one copy.
        const int copies = mc ? mc->GetNumItems() : 1;
        CAttributeInfo a;
        a.m_nVarID = unsigned(id);
        a.m_pAddress = info.m_pAddress;
        a.m_nKind = kind;
        if (!set) {
            a.m_pDefaultInt = m_pDefaultInt;
            a.m_pDefaultStr = m_pDefaultStr;
        }
        const int runs = info.m_bWhole ? 1 : 2;
        for (int part = 0; part < runs; ++part) {
            a.m_bInt = info.m_bWhole ? IsIntAttribute(kind, TRUE) : IsIntAttribute(kind, part == 0);
            const int n = info.m_bWhole ? 1 : (part == 0 ? info.m_nInts : info.m_nStrs);
            for (int i = 0; i < n; ++i) {
                // The stride is the full number of copies, selected or not, so the layout does not
                // depend on the selection: with 4 copies, value 1 occupies elements 4 to 7. A copy
                // skipped below leaves its element untouched.
                a.m_nElement = i * copies;
                for (int c = 0; c < copies; ++c) {
                    if (!copySelected(c))
                        continue;
                    if (set)
                        WriteAttribute(bSelected, &a, i, c);
                    else if (!ReadAttribute(bSelected, &a, i, c))
                        return FALSE;
                }
            }
        }
    }
    return TRUE;
}

BOOL CInterfaceBox::GetSingleCopyAttributes(int bSelected)
{
    m_nFailedVarID = m_nFailedCopy = -1;
    m_bWalkFailed = false;
    return walkSingle(bSelected, false);
}

BOOL CInterfaceBox::SetSingleCopyAttributes(int bSelected)
{
    m_nFailedVarID = m_nFailedCopy = -1;
    m_bMarked = false;
    return walkSingle(bSelected, true);
}

BOOL CInterfaceBox::GetMultiCopyAttributes(int bSelected, int* pCopies, const int* pDefaultInt,
                                           const char* pszDefaultStr)
{
    m_nFailedVarID = m_nFailedCopy = -1;
    m_pCopies = pCopies;
    m_pDefaultInt = pDefaultInt;
    m_pDefaultStr = pszDefaultStr;
    const BOOL ok = walkMulti(bSelected, false);
    // The defaults are borrowed for this one walk and dropped here, so the members do not outlast
    // the caller's data.
    m_pDefaultInt = nullptr;
    m_pDefaultStr = nullptr;
    return ok;
}

BOOL CInterfaceBox::SetMultiCopyAttributes(int bSelected, int* pCopies)
{
    m_nFailedVarID = m_nFailedCopy = -1;
    m_pCopies = pCopies;
    m_bMarked = false;
    return walkMulti(bSelected, true);
}

// Reads the visited record, not the selected one. If the single-copy part fails, the multi-copy
// variables are not touched.
BOOL CInterfaceBox::GetRecordAttributes()
{
    if (!GetSingleCopyAttributes(FALSE))
        return FALSE;
    return GetMultiCopyAttributes(FALSE, nullptr, nullptr, "");
}

// Carries out the request stored by the name-based calls. Their defaults have members of their own
// because GetMultiCopyAttributes clears m_pDefaultInt and m_pDefaultStr when it ends.
BOOL CInterfaceBox::runWalk(int bSelected)
{
    if (m_bSingle)
        return m_bSet ? SetSingleCopyAttributes(bSelected) : GetSingleCopyAttributes(bSelected);
    return m_bSet ? SetMultiCopyAttributes(bSelected, m_pCopies)
                  : GetMultiCopyAttributes(bSelected, m_pCopies, m_pPendingDefaultInt, m_pPendingDefaultStr);
}

// A null name means the current selection and needs no search. Otherwise success takes two things:
// a record was found, and the walk on it succeeded.
BOOL CInterfaceBox::byName(const char* pszName, int nSecondVarID, const char* pszSecond)
{
    if (!pszName)
        return runWalk(TRUE);
    // Set just for the duration of the search, so that OnFindRecord ignores searches started for
    // other purposes.
    m_bPending = TRUE;
    m_bPendingResult = FALSE;
    const BOOL found = FindItemByTwoStrings(nullptr, int(GetItemNameID()), nSecondVarID, pszName, pszSecond);
    m_bPending = FALSE;
    return found && m_bPendingResult;
}

BOOL CInterfaceBox::GetSingleCopyAttributes(const char* pszName, int nSecondVarID, const char* pszSecond)
{
    m_bSingle = TRUE;
    m_bSet = FALSE;
    return byName(pszName, nSecondVarID, pszSecond);
}

BOOL CInterfaceBox::SetSingleCopyAttributes(const char* pszName, int nSecondVarID, const char* pszSecond)
{
    m_bSingle = TRUE;
    m_bSet = TRUE;
    return byName(pszName, nSecondVarID, pszSecond);
}

BOOL CInterfaceBox::GetMultiCopyAttributes(const char* pszName, int* pCopies, int nSecondVarID,
                                           const char* pszSecond, const int* pDefaultInt,
                                           const char* pszDefaultStr)
{
    m_bSingle = FALSE;
    m_bSet = FALSE;
    m_pCopies = pCopies;
    m_pPendingDefaultInt = pDefaultInt;
    m_pPendingDefaultStr = pszDefaultStr;
    const BOOL ok = byName(pszName, nSecondVarID, pszSecond);
    m_pPendingDefaultInt = nullptr;
    m_pPendingDefaultStr = nullptr;
    return ok;
}

BOOL CInterfaceBox::SetMultiCopyAttributes(const char* pszName, int* pCopies, int nSecondVarID,
                                           const char* pszSecond)
{
    m_bSingle = FALSE;
    m_bSet = TRUE;
    m_pCopies = pCopies;
    return byName(pszName, nSecondVarID, pszSecond);
}

// The base class filters first, so the walk never runs on a record it rejects. A failed walk still
// returns TRUE: the record was found, and the failure travels in m_bPendingResult.
BOOL CInterfaceBox::OnFindRecord(std::string& strName, int& bRename, int nPos)
{
    if (!CItemListBaseBox::OnFindRecord(strName, bRename, nPos))
        return FALSE;
    if (!m_bPending)
        return TRUE;
    m_bPendingResult = runWalk(FALSE);
    if (m_bSet)
        bRename = TRUE; // the visited record is changed: uncommitted, re-sorted, redrawn
    return TRUE;
}

// With no failure on record it returns unsigned(-1) and leaves the outputs alone. When the control
// has no parent window of its own, pWnd gets the box's parent.
unsigned CInterfaceBox::GetFailedControl(CLedgridWnd*& pWnd, int* pnVarID, int* pnCopy)
{
    if (m_nFailedVarID == -1)
        return unsigned(-1);
    if (pnVarID)
        *pnVarID = m_nFailedVarID;
    if (pnCopy)
        *pnCopy = m_nFailedCopy;
    CVarType kind = VAR_INT;
    CLedgridWnd* parent = nullptr;
    const unsigned id = GetResourceID(unsigned(m_nFailedVarID), &kind, &parent);
    pWnd = parent ? parent : GetParentWnd();
    return id;
}
