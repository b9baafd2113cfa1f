// LedgridValues.cpp -- construction, declarations, values by variable ID and the current data.
#include "LedgridStore.h"

#include <ledgrid/BoxButton.h>
#include <ledgrid/LedgridStrings.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <os/Numbers.h>

namespace ledgrid::detail {

// Orders two strings by their lower-cased bytes and returns exactly -1, 0 or 1. When one is a
// prefix of the other the shorter sorts first, so "ab" against "ABC" gives -1 and "AB" against
// "ab" gives 0.
int compareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned char makes bytes above 127 sort after the ASCII ones, whether or
        // not plain char is signed.
        const int ca = static_cast<unsigned char>(os::lowerAscii(a[i]));
        const int cb = static_cast<unsigned char>(os::lowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // std::isspace is undefined for negative arguments, hence the cast. For a string of blanks
    // only, b runs up to e, the second loop stops at once and the result is an empty string.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace ledgrid::detail

// ---- records and multi-copies ----

BOOL CComboRecord::SameValues(const CComboRecord& o) const
{
    // Records of different slot counts never match, and this check also keeps the loops below
    // within both vectors.
    if (m_ints.size() != o.m_ints.size() || m_strs.size() != o.m_strs.size())
        return FALSE;
    for (std::size_t i = 0; i < m_ints.size(); ++i) {
        if (m_ints[i].m_bSet != o.m_ints[i].m_bSet)
            return FALSE;
        // A value that is unset on both sides counts as equal whatever it still holds. The
        // m_bDefault flags are not compared, so a default and a typed value with the same content
        // are the same here.
        if (m_ints[i].m_bSet && m_ints[i].m_nValue != o.m_ints[i].m_nValue)
            return FALSE;
    }
    for (std::size_t i = 0; i < m_strs.size(); ++i) {
        if (m_strs[i].m_bSet != o.m_strs[i].m_bSet)
            return FALSE;
        if (m_strs[i].m_bSet && m_strs[i].m_strValue != o.m_strs[i].m_strValue)
            return FALSE;
    }
    return m_varSzInts == o.m_varSzInts && m_varSzStrs == o.m_varSzStrs;
}

// Takes a snapshot of the selection as it is now, for ItemSelected to answer from while
// m_bUseSaved is on.
void CMultiCopy::SaveRegionMargins()
{
    for (int i = 0; i < m_nItems; ++i)
        m_savedSel[i] = IsItemSelected(i);
}

int CMultiCopy::ItemSelected(int i)
{
    // The saved selection is read only while OnSelChange is storing values, and an index outside
    // the items then counts as not selected. At other times the question goes to the live
    // selection.
    if (m_bUseSaved)
        return i >= 0 && i < m_nItems ? m_savedSel[i] : 0;
    return IsItemSelected(i);
}

void CMultiCopy::OnSelChange()
{
    if (!m_pBox)
        return;
    // By the time this runs the selection has already changed, but the values to be stored belong
    // to the items that were selected before. m_bUseSaved makes ItemSelected report that earlier
    // selection during Save, and the snapshot is renewed only afterwards. Taking it first would
    // direct the values to the newly selected items.
    if (!m_bViewMode) {
        m_bUseSaved = 1;
        m_pBox->Save(FALSE, this);
        m_bUseSaved = 0;
        SaveRegionMargins();
    } else {
        m_pBox->OnSelChange();
    }
}

// ---- construction ----

CLedgrid::CLedgrid(CLedgridWnd* pParent, unsigned nListID, int nFlags, unsigned nNewID, unsigned nSaveID,
                   unsigned nDeleteID, unsigned nDuplicateID, unsigned nEditID, unsigned nCancelID,
                   int bCombo, CLedgridWnd* pButtonParent)
    : m_pStore(std::make_unique<Store>()), m_nListID(nListID),
      m_nFlags(nFlags), m_nButtonIDs{nNewID, nSaveID, nDeleteID, nDuplicateID, nEditID, nCancelID},
      m_pParent(pParent), m_pButtonParent(pButtonParent), m_bCombo(bCombo)
{
    ledgrid::registerStrings();
    CLedgridWnd* buttonParent = pButtonParent ? pButtonParent : pParent;
    const bool hasCancel = nCancelID != 0;
    // The entries follow the order of m_nButtonIDs: new, save, delete, duplicate, edit, cancel.
    // With a cancel ID the row is {1, 0, 0, 0, 1, 1}, without one {0, 0, 0, 0, 0, 1}. A button
    // whose ID is 0 is not created, and its m_pButtons entry stays null.
    const int noPush[6] = {hasCancel, 0, 0, 0, hasCancel, 1};
    for (int kind = 0; kind < 6; ++kind)
        if (m_nButtonIDs[kind])
            m_pButtons[kind] = std::make_unique<CBoxButton>(kind, this, noPush[kind], buttonParent);
}

CLedgrid::~CLedgrid()
{
    CleanOnCloseWindow();
}

int CLedgrid::ShowMessage(unsigned nID, unsigned nType)
{
    return AfxMessageBox(ui::loadString(nID).c_str(), nType);
}

int CLedgrid::ShowMessage(const char* pszText, unsigned nType)
{
    return AfxMessageBox(pszText, nType);
}

double CLedgrid::_ttof(const char* text)
{
    return text ? os::atof(text) : 0.0;
}

// ---- declarations ----

namespace {

// The map owns the new object. The raw pointer stays good after the move because only ownership
// changes hands, but it dies when the same ID is declared again.
template <class Info>
Info* declare(std::map<unsigned, std::unique_ptr<CDlgObjectInfo>>& objects, unsigned id)
{
    auto info = std::make_unique<Info>();
    Info* raw = info.get();
    objects[id] = std::move(info); // a second declaration of an ID replaces the first
    return raw;
}

} // namespace

// Slots of a new object come from this box's running totals, which advance by its values.
void CLedgrid::placeSlots(CDlgObjectInfo& info)
{
    // Each object gets two positions: one in a full record, which has room for all copies, and one
    // in the single-copy layout. With recInts at 4 and oneInts at 2, an object of 2 ints and 3
    // copies gets slots 4 and 2, and the totals move on to 10 and 4. The object's counts must be
    // filled in before this call.
    SlotTotals& t = m_declTotals;
    const int copies = info.copies();
    info.m_nIntSlot = unsigned(t.recInts);
    info.m_nIntSlot1 = unsigned(t.oneInts);
    info.m_nStrSlot = unsigned(t.recStrs);
    info.m_nStrSlot1 = unsigned(t.oneStrs);
    t.recInts += copies * info.m_nInts;
    t.oneInts += info.m_nInts;
    t.recStrs += copies * info.m_nStrs;
    t.oneStrs += info.m_nStrs;
}

static void noteParent(std::vector<CLedgridWnd*>& parents, CLedgridWnd* p)
{
    // Null windows and ones already noted are skipped, so the list keeps the order in which
    // windows were first seen.
    if (p && std::find(parents.begin(), parents.end(), p) == parents.end())
        parents.push_back(p);
}

// Every declaration that takes copies hands its owner to the copy set once, whatever it declares.
static void attachMultiCopy(CLedgrid* owner, std::vector<CMultiCopy*>& list, CMultiCopy* pMC)
{
    if (!pMC)
        return;
    pMC->SetLedgrid(owner);
    if (std::find(list.begin(), list.end(), pMC) == list.end())
        list.push_back(pMC);
}

// Shared by the value variables and sub-boxes. The fields are set before placeSlots because it
// reads the counts from the object, and dlgVarOrder keeps the sequence of the declarations, which
// the map, sorted by ID, would lose.
CDlgVarInfo* CLedgrid::declareVariable(const VarDecl& decl, int nType, int nInts, int nStrs)
{
    auto* info = declare<CDlgVarInfo>(m_pStore->objects, decl.nVarID);
    info->m_nInts = nInts;
    info->m_nStrs = nStrs;
    info->m_pMC = decl.pMC;
    info->m_nCtrlID = decl.nCtrlID;
    info->m_pVar = decl.pVar;
    info->m_pParent = decl.pParent;
    info->m_nType = nType;
    placeSlots(*info);
    noteParent(m_extraParents, decl.pParent);
    attachMultiCopy(this, m_multiCopies, decl.pMC);
    m_pStore->dlgVarOrder.push_back(decl.nVarID);
    return info;
}

// A value variable takes one slot: an int an int slot, a string or a float (kept as its text) a
// string slot.
BOOL CLedgrid::addValueVariable(const VarDecl& decl, int nType, std::vector<unsigned>& ids, int& count)
{
    // Declarations are accepted only between beginDeclaring and endDeclaring, because the record
    // size is fixed from the totals when the round ends.
    if (!m_bDeclaring)
        return FALSE;
    // An int gives the counts 1 and 0, a string or float 0 and 1.
    const int isInt = nType == VAR_INT ? 1 : 0;
    declareVariable(decl, nType, isInt, 1 - isInt);
    ids.push_back(decl.nVarID);
    ++count;
    return TRUE;
}

BOOL CLedgrid::AddIntVariable(int* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent,
                              CMultiCopy* pMC)
{
    return addValueVariable({pVar, nCtrlID, nVarID, pParent, pMC}, VAR_INT, m_pStore->intIDs, m_nInts);
}

BOOL CLedgrid::AddStrVariable(std::string* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent,
                              CMultiCopy* pMC)
{
    return addValueVariable({pVar, nCtrlID, nVarID, pParent, pMC}, VAR_STRING, m_pStore->strIDs, m_nStrs);
}

BOOL CLedgrid::AddFloatVariable(float* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent,
                                CMultiCopy* pMC)
{
    return addValueVariable({pVar, nCtrlID, nVarID, pParent, pMC}, VAR_FLOAT, m_pStore->floatIDs, m_nFloats);
}

// A sub-box takes part in this box's record as a block of string slots, StringsPerBox for each
// copy. That number is read once, here, so it has to be final before the sub-box is added.
BOOL CLedgrid::AddSubBox(unsigned nVarID, CLedgrid* pSubBox, CLedgridWnd* pParent, CMultiCopy* pMC)
{
    if (!m_bDeclaring || !pSubBox)
        return FALSE;
    CDlgVarInfo* info = declareVariable({pSubBox, pSubBox->GetBoxID(), nVarID, pParent, pMC}, VAR_SUBBOX, 0,
                                        pSubBox->StringsPerBox());
    if (!pParent)
        info->m_pParent = pSubBox->GetParentWnd();
    // The windows the sub-box draws its own controls from are taken over, so this box's list
    // covers them as well.
    for (CLedgridWnd* p : pSubBox->m_extraParents)
        noteParent(m_extraParents, p);
    // The sub-box learns where its block starts in the parent's full-record layout and how many
    // copies it has. Both come from placeSlots, so this must follow declareVariable.
    pSubBox->m_pParentBox = this;
    pSubBox->m_nSubSlot = int(info->m_nStrSlot);
    pSubBox->m_nSubCopies = info->copies();
    m_pStore->subIDs.push_back(nVarID);
    ++m_nSubBoxes;
    return TRUE;
}

// Reserves slots for values that have no control or bound variable. The entry is a plain
// CDlgObjectInfo and does not go into dlgVarOrder, and GetResourceID reports it as VAR_VIRTUAL.
// Counts of 0 are allowed, negative ones refused.
BOOL CLedgrid::AddVirtualControl(unsigned nVarID, int nInts, int nStrs, CMultiCopy* pMC)
{
    if (!m_bDeclaring || nInts < 0 || nStrs < 0)
        return FALSE;
    auto* info = declare<CDlgObjectInfo>(m_pStore->objects, nVarID);
    info->m_nInts = nInts;
    info->m_nStrs = nStrs;
    info->m_pMC = pMC;
    placeSlots(*info);
    attachMultiCopy(this, m_multiCopies, pMC);
    return TRUE;
}

// Variable-size arrays keep their values beside the record's slots, one array per copy.
BOOL CLedgrid::declareVarSzArray(unsigned nVarID, CMultiCopy* pMC, int nGrowBy, int bInt)
{
    if (!m_bDeclaring)
        return FALSE;
    // Int and string arrays are numbered separately, each copy taking one number. If 3 string
    // arrays exist and one with 2 copies is added, it gets m_nFirst 3 and the count becomes 5. The
    // number of copies is fixed at this moment.
    int& arrays = bInt ? m_nVarSzInts : m_nVarSzStrs;
    CVarSzArrayInfo info;
    info.m_pMC = pMC;
    info.m_bInt = bInt;
    info.m_nCopies = pMC ? pMC->GetNumItems() : 1;
    info.m_nFirst = unsigned(arrays);
    info.m_nGrowBy = nGrowBy;
    arrays += info.m_nCopies;
    m_pStore->arrays[nVarID] = info;
    attachMultiCopy(this, m_multiCopies, pMC);
    return TRUE;
}

BOOL CLedgrid::AddVarSzIntArray(unsigned nVarID, CMultiCopy* pMC, int nGrowBy)
{
    return declareVarSzArray(nVarID, pMC, nGrowBy, 1);
}

BOOL CLedgrid::AddVarSzStrArray(unsigned nVarID, CMultiCopy* pMC, int nGrowBy)
{
    return declareVarSzArray(nVarID, pMC, nGrowBy, 0);
}

// Opens a new round of declarations and drops the previous one. The record sizes used by
// freshRecord are not reset here; they keep their old values until endDeclaring.
void CLedgrid::beginDeclaring()
{
    m_pStore->clearDeclarations();
    m_nInts = m_nStrs = m_nFloats = m_nSubBoxes = 0;
    m_extraParents.clear();
    m_multiCopies.clear();
    m_declTotals = SlotTotals{};
    m_nVarSzInts = m_nVarSzStrs = 0;
    m_bDeclaring = 1;
}

void CLedgrid::endDeclaring()
{
    // From here on the Add methods refuse to work, and the totals gathered by placeSlots become
    // the sizes for new records and for single-copy data.
    m_bDeclaring = 0;
    m_nRecInts = m_declTotals.recInts;
    m_nRecStrs = m_declTotals.recStrs;
    m_nOneInts = m_declTotals.oneInts;
    m_nOneStrs = m_declTotals.oneStrs;
}

// Builds an empty record in the current layout. One made before a later round of declarations
// keeps its old size, which is why the slot lookups check their bounds against the record itself.
CComboRecord CLedgrid::freshRecord() const
{
    CComboRecord rec(m_nRecInts, m_nRecStrs);
    rec.m_varSzInts.resize(std::size_t(m_nVarSzInts));
    rec.m_varSzStrs.resize(std::size_t(m_nVarSzStrs));
    return rec;
}

// ---- current data ----

void CLedgrid::pushData(const CurRecInfo& info)
{
    m_stack.push_back(m_cur);
    m_cur = info;
}

void CLedgrid::popData()
{
    // With nothing to return to, an extra call leaves m_cur as it is.
    if (m_stack.empty())
        return;
    m_cur = m_stack.back();
    m_stack.pop_back();
}

void CLedgrid::SetDataPointers(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, int nInts, int nStrs)
{
    CurRecInfo info;
    info.ints = pInts;
    info.strs = pStrs;
    // A negative count means "as declared": the full-record size or the single-copy size,
    // depending on the layout. The caller's arrays must then be at least that long, since
    // targetSlots checks slots against these numbers.
    info.nInts = nInts >= 0 ? nInts : (bRecordLayout ? m_nRecInts : m_nOneInts);
    info.nStrs = nStrs >= 0 ? nStrs : (bRecordLayout ? m_nRecStrs : m_nOneStrs);
    info.bRecordLayout = bRecordLayout;
    pushData(info);
}

void CLedgrid::SetDataPointers(CComboRecord& rec, int nIndex)
{
    CurRecInfo info;
    // The pointers lead into the record's own vectors, so the record must outlive this access and
    // its slot vectors must not be resized meanwhile. The counts come from the record and not from
    // the declarations, which lets targetSlots refuse slots that a record of another layout lacks.
    info.ints = rec.m_ints.data();
    info.nInts = int(rec.m_ints.size());
    info.strs = rec.m_strs.data();
    info.nStrs = int(rec.m_strs.size());
    info.bRecordLayout = 1;
    info.rec = &rec;
    info.nIndex = nIndex;
    pushData(info);
}

void CLedgrid::RestoreDataPointers()
{
    popData();
}

// Makes a record current for the lifetime of the object; the destructor brings back the previous
// data on every way out of the scope. This form uses the box's m_pModified record, created on
// first need and then kept, with index -1 because it is not one of the stored records.
CLedgrid::CModifiedRecordAccess::CModifiedRecordAccess(CLedgrid* box) : m_pBox(box)
{
    if (!box->m_pModified)
        box->m_pModified = std::make_unique<CComboRecord>(box->freshRecord());
    box->SetDataPointers(*box->m_pModified, -1);
}

CLedgrid::CModifiedRecordAccess::CModifiedRecordAccess(CLedgrid* box, CComboRecord& rec, int nIndex)
    : m_pBox(box)
{
    box->SetDataPointers(rec, nIndex);
}

CLedgrid::CModifiedRecordAccess::CModifiedRecordAccess(CLedgrid* box, CIntValue* ints, int nInts,
                                                       CStrValue* strs, int nStrs)
    : m_pBox(box)
{
    // FALSE selects the single-copy layout, where copy numbers play no part in finding a slot.
    box->SetDataPointers(ints, strs, FALSE, nInts, nStrs);
}

CLedgrid::CModifiedRecordAccess::~CModifiedRecordAccess()
{
    m_pBox->RestoreDataPointers();
}

// ---- values ----

CDlgObjectInfo* CLedgrid::findObject(unsigned nVarID) const
{
    auto it = m_pStore->objects.find(nVarID);
    return it == m_pStore->objects.end() ? nullptr : it->second.get();
}

// Finds where a value begins, for copy 0 in the record layout; targetSlots adds the copy. The
// unnamed parameter, the copy number, is not used.
BOOL CLedgrid::GetValueLocation(unsigned nVarID, int bInt, unsigned nValIndex, int, CMultiCopy*& pMC,
                                unsigned& nSlot, unsigned& nStep)
{
    CDlgObjectInfo* info = findObject(nVarID);
    if (!info)
        return FALSE;
    // A value index past the declaration would address another variable's slots.
    if (nValIndex >= unsigned(bInt ? info->m_nInts : info->m_nStrs))
        return FALSE;
    pMC = info->m_pMC;
    const unsigned copies = unsigned(info->copies());
    if (m_cur.bRecordLayout) {
        // Each value's copies lie side by side: value j of copy c at s + j * copies + c.
        nSlot = (bInt ? info->m_nIntSlot : info->m_nStrSlot) + nValIndex * copies;
        nStep = 1;
    } else {
        // Only one copy exists in this layout, so the values of an object simply follow each
        // other.
        nSlot = (bInt ? info->m_nIntSlot1 : info->m_nStrSlot1) + nValIndex;
        nStep = 1;
    }
    return TRUE;
}

// Turns a variable, value index and copy into slots of the current data. An explicit copy wins;
// with a negative one the copy set decides, by its current item in view mode and otherwise by its
// selection. TRUE with an empty list is a valid result and means that no item is selected. FALSE
// means the value cannot be addressed.
BOOL CLedgrid::targetSlots(unsigned nVarID, int bInt, unsigned nValIndex, int nCopy, bool write,
                           std::vector<unsigned>& slots)
{
    slots.clear();
    CMultiCopy* mc = nullptr;
    unsigned slot = 0, step = 1;
    if (!GetValueLocation(nVarID, bInt, nValIndex, nCopy, mc, slot, step))
        return FALSE;
    const int copies = mc ? mc->GetNumItems() : 1;
    auto add = [&](int c) {
        if (c >= 0 && c < copies)
            slots.push_back(m_cur.bRecordLayout ? slot + unsigned(c) * step : slot);
    };
    // Single-copy data ignores nCopy altogether, and a variable without a copy set has just the
    // one slot. After this branch a negative nCopy implies that mc is not null.
    if (!m_cur.bRecordLayout || (nCopy < 0 && !mc)) {
        slots.push_back(slot);
    } else if (nCopy >= 0) {
        if (nCopy >= copies)
            return FALSE;
        add(nCopy);
    } else if (mc->IsInViewMode()) {
        const int c = mc->GetCurItem();
        if (c < 0 || c >= copies)
            return FALSE;
        add(c);
    } else if (write) {
        // A write reaches every selected copy. With slot 4, 3 copies and items 0 and 2 selected,
        // the list is {4, 6}.
        for (int c = 0; c < copies; ++c)
            if (mc->ItemSelected(c))
                add(c);
    } else {
        // A read needs one answer, so the selected copy with the highest index stands for them
        // all: slot 6 in the same example.
        for (int c = copies - 1; c >= 0; --c)
            if (mc->ItemSelected(c)) {
                add(c);
                break;
            }
    }
    const unsigned limit = unsigned(bInt ? m_cur.nInts : m_cur.nStrs);
    const void* data = bInt ? static_cast<const void*>(m_cur.ints) : static_cast<const void*>(m_cur.strs);
    // The whole list is checked before the caller touches a value, so a failing write changes none
    // of the copies.
    for (unsigned s : slots)
        if (s >= limit || !data)
            return FALSE; // a record of another layout (read from bytes, say) lacks the slot
    return TRUE;
}

CRecordValue& CLedgrid::curValue(int bInt, unsigned slot)
{
    if (bInt)
        return m_cur.ints[slot];
    return m_cur.strs[slot];
}

// Reads go to the one slot the copy rule picks (none: the value reads as unset and empty); writes
// and clean-ups go to every slot it picks.
BOOL CLedgrid::onValueSlots(unsigned nVarID, int bInt, unsigned nValIndex, int nCopy, bool write,
                            const std::function<void(CRecordValue*)>& fn)
{
    std::vector<unsigned> slots;
    if (!targetSlots(nVarID, bInt, nValIndex, nCopy, write, slots))
        return FALSE;
    // Only a read can pass null to fn, when no copy is selected. Write functions may therefore use
    // their pointer unchecked, and a write with nothing selected returns TRUE without storing
    // anything.
    if (!write)
        fn(slots.empty() ? nullptr : &curValue(bInt, slots[0]));
    else
        for (unsigned s : slots)
            fn(&curValue(bInt, s));
    return TRUE;
}

BOOL CLedgrid::ReadIntValue(unsigned nVarID, int& nValue, unsigned nValIndex, int nCopy)
{
    // The cast matches because the TRUE passed here makes curValue pick from the int slots. If the
    // call returns FALSE, nValue is left as it was.
    return onValueSlots(nVarID, TRUE, nValIndex, nCopy, false,
                        [&](CRecordValue* v) { nValue = v ? static_cast<CIntValue*>(v)->m_nValue : 0; });
}

BOOL CLedgrid::ReadStrValue(unsigned nVarID, std::string& strValue, unsigned nValIndex, int nCopy)
{
    return onValueSlots(nVarID, FALSE, nValIndex, nCopy, false, [&](CRecordValue* v) {
        strValue = v ? static_cast<CStrValue*>(v)->m_strValue : std::string();
    });
}

BOOL CLedgrid::WriteIntValue(unsigned nVarID, int nValue, unsigned nValIndex, int nCopy)
{
    // Writing marks the value as set and no longer default, also when the number is the same as
    // before.
    return onValueSlots(nVarID, TRUE, nValIndex, nCopy, true, [&](CRecordValue* v) {
        static_cast<CIntValue*>(v)->m_nValue = nValue;
        v->m_bSet = 1;
        v->m_bDefault = 0;
    });
}

BOOL CLedgrid::WriteStrValue(unsigned nVarID, const char* pszValue, unsigned nValIndex, int nCopy)
{
    return onValueSlots(nVarID, FALSE, nValIndex, nCopy, true, [&](CRecordValue* v) {
        // Null is stored as an empty string that counts as set; to make a value unset, use
        // CleanStrValue.
        static_cast<CStrValue*>(v)->m_strValue = pszValue ? pszValue : "";
        v->m_bSet = 1;
        v->m_bDefault = 0;
    });
}

BOOL CLedgrid::getValueStatus(unsigned nVarID, int bInt, int& bSet, int& bDefault, unsigned nValIndex,
                              int nCopy)
{
    // With no copy selected both flags come back as 0, and the call still succeeds.
    return onValueSlots(nVarID, bInt, nValIndex, nCopy, false, [&](CRecordValue* v) {
        bSet = v ? v->m_bSet : 0;
        bDefault = v ? v->m_bDefault : 0;
    });
}

BOOL CLedgrid::GetIntValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex, int nCopy)
{
    return getValueStatus(nVarID, TRUE, bSet, bDefault, nValIndex, nCopy);
}

BOOL CLedgrid::GetStrValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex, int nCopy)
{
    return getValueStatus(nVarID, FALSE, bSet, bDefault, nValIndex, nCopy);
}

BOOL CLedgrid::CleanIntValue(unsigned nVarID, unsigned nValIndex, int nCopy)
{
    return onValueSlots(nVarID, TRUE, nValIndex, nCopy, true, [](CRecordValue* v) { v->Clear(); });
}

BOOL CLedgrid::CleanStrValue(unsigned nVarID, unsigned nValIndex, int nCopy)
{
    return onValueSlots(nVarID, FALSE, nValIndex, nCopy, true, [](CRecordValue* v) { v->Clear(); });
}

BOOL CLedgrid::GetNumValues(unsigned nVarID, int& nInts, int& nStrs, int& nCopies)
{
    CDlgObjectInfo* info = findObject(nVarID);
    if (!info)
        return FALSE;
    nInts = info->m_nInts;
    nStrs = info->m_nStrs;
    nCopies = info->copies();
    return TRUE;
}

BOOL CLedgrid::OneOfValuesWasSet(unsigned nVarID, std::vector<unsigned>& arrCopies)
{
    arrCopies.clear();
    int nInts = 0, nStrs = 0, nCopies = 0;
    if (!GetNumValues(nVarID, nInts, nStrs, nCopies))
        return FALSE;
    // A copy is listed once for each of its values that was set, ints first.
    for (int c = 0; c < nCopies; ++c)
        for (int bInt : {TRUE, FALSE})
            for (int i = 0; i < (bInt ? nInts : nStrs); ++i) {
                int set = 0, def = 0;
                if (!getValueStatus(nVarID, bInt, set, def, unsigned(i), c))
                    return FALSE;
                if (set)
                    arrCopies.push_back(unsigned(c));
            }
    return TRUE;
}

// Prefers the current record and falls back to m_nLastRecord when there is none. The range check
// covers a remembered index that is past the end of the list; -1 means no usable record.
int CLedgrid::lastSelectedRecord()
{
    int r = GetCurRecordIndex();
    if (r < 0)
        r = m_nLastRecord;
    return r >= 0 && r < GetTotNumItems() ? r : -1;
}

// Runs fn with the last selected record as the current data. With onCopy it works on a temporary,
// so nothing fn does can reach the stored record.
BOOL CLedgrid::curForm(const std::function<BOOL()>& fn, bool onCopy)
{
    const int r = lastSelectedRecord();
    if (r < 0)
        return FALSE;
    if (onCopy) {
        CComboRecord copy = *m_pStore->records[std::size_t(r)];
        // The access is declared after the copy and so destroyed before it, which restores the
        // previous pointers while the copy still exists.
        CModifiedRecordAccess access(this, copy, r);
        return fn();
    }
    // Without the copy, fn's changes land directly in the stored record.
    CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(r)], r);
    return fn();
}

// The Cur methods wrap their plain counterparts in curForm: reads and status queries use a copy,
// writes the stored record itself and not m_pModified. They return FALSE when there is no selected
// record.
BOOL CLedgrid::ReadCurIntValue(unsigned id, int& v, unsigned i, int c)
{
    return curForm([&] { return ReadIntValue(id, v, i, c); }, true);
}
BOOL CLedgrid::ReadCurStrValue(unsigned id, std::string& v, unsigned i, int c)
{
    return curForm([&] { return ReadStrValue(id, v, i, c); }, true);
}
BOOL CLedgrid::WriteCurIntValue(unsigned id, int v, unsigned i, int c)
{
    return curForm([&] { return WriteIntValue(id, v, i, c); }, false);
}
BOOL CLedgrid::WriteCurStrValue(unsigned id, const char* v, unsigned i, int c)
{
    return curForm([&] { return WriteStrValue(id, v, i, c); }, false);
}
BOOL CLedgrid::GetCurIntValueStatus(unsigned id, int& s, int& d, unsigned i, int c)
{
    return curForm([&] { return GetIntValueStatus(id, s, d, i, c); }, true);
}
BOOL CLedgrid::GetCurStrValueStatus(unsigned id, int& s, int& d, unsigned i, int c)
{
    return curForm([&] { return GetStrValueStatus(id, s, d, i, c); }, true);
}

BOOL CLedgrid::MarkCurRecordAsNew()
{
    const int r = lastSelectedRecord();
    if (r < 0)
        return FALSE;
    CComboRecord& rec = *m_pStore->records[std::size_t(r)];
    // The counter moves only when the flag does, so marking a record twice counts it once.
    if (!rec.m_bUncommitted) {
        rec.m_bUncommitted = 1;
        ++m_nNewItems;
    }
    return TRUE;
}

// An index out of range and an undeclared variable both give an empty string, just like an empty
// value. With the copy given as -1, a variable with copies is read from the current or last
// selected one.
std::string CLedgrid::GetStrValue(unsigned nVarID, int nRecord)
{
    std::string value;
    if (nRecord < 0 || nRecord >= GetTotNumItems())
        return value;
    CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(nRecord)], nRecord);
    ReadStrValue(nVarID, value, 0, -1);
    return value;
}

// Returns 0 for virtual controls, arrays and unknown IDs alike. For an unknown ID the outputs are
// not touched, so callers that must tell these cases apart should ask IsDeclared. Each output
// pointer may be null.
unsigned CLedgrid::GetResourceID(unsigned nVarID, CVarType* pType, CLedgridWnd** ppParent, CMultiCopy** ppMC)
{
    if (CDlgObjectInfo* info = findObject(nVarID)) {
        auto* var = dynamic_cast<CDlgVarInfo*>(info);
        if (pType)
            *pType = var ? CVarType(var->m_nType) : VAR_VIRTUAL;
        // A variable declared without its own window belongs to the box's parent window.
        if (ppParent)
            *ppParent = var ? (var->m_pParent ? var->m_pParent : m_pParent) : nullptr;
        if (ppMC)
            *ppMC = info->m_pMC;
        return var ? var->m_nCtrlID : 0;
    }
    auto it = m_pStore->arrays.find(nVarID);
    if (it == m_pStore->arrays.end())
        return 0;
    if (pType)
        *pType = it->second.m_bInt ? VAR_VARSZ_INT : VAR_VARSZ_STRING;
    if (ppParent)
        *ppParent = nullptr;
    if (ppMC)
        *ppMC = it->second.m_pMC;
    return 0;
}

BOOL CLedgrid::IsDeclared(unsigned nVarID) const
{
    return findObject(nVarID) || m_pStore->arrays.count(nVarID);
}

// Searches by the address of the sub-box; nVarID is changed only when it is found.
BOOL CLedgrid::FindSubBoxID(CLedgrid* pSub, unsigned& nVarID)
{
    for (unsigned id : m_pStore->subIDs)
        if (CDlgVarInfo* v = m_pStore->var(id); v && v->m_pVar == pSub) {
            nVarID = id;
            return TRUE;
        }
    return FALSE;
}

// The index counts sub-boxes in order of declaration and is not a variable ID. The address getters
// below count the ints, strings and floats in the same way.
CLedgrid* CLedgrid::GetSubBox(int i)
{
    if (i < 0 || i >= int(m_pStore->subIDs.size()))
        return nullptr;
    CDlgVarInfo* v = m_pStore->var(m_pStore->subIDs[std::size_t(i)]);
    return v ? static_cast<CLedgrid*>(v->m_pVar) : nullptr;
}

int* CLedgrid::GetIntValueAddr(int i)
{
    if (i < 0 || i >= int(m_pStore->intIDs.size()))
        return nullptr;
    CDlgVarInfo* v = m_pStore->var(m_pStore->intIDs[std::size_t(i)]);
    return v ? static_cast<int*>(v->m_pVar) : nullptr;
}

std::string* CLedgrid::GetStrValueAddr(int i)
{
    if (i < 0 || i >= int(m_pStore->strIDs.size()))
        return nullptr;
    CDlgVarInfo* v = m_pStore->var(m_pStore->strIDs[std::size_t(i)]);
    return v ? static_cast<std::string*>(v->m_pVar) : nullptr;
}

float* CLedgrid::GetFloatValueAddr(int i)
{
    if (i < 0 || i >= int(m_pStore->floatIDs.size()))
        return nullptr;
    CDlgVarInfo* v = m_pStore->var(m_pStore->floatIDs[std::size_t(i)]);
    return v ? static_cast<float*>(v->m_pVar) : nullptr;
}

int CLedgrid::GetTotNumItems() const
{
    return int(m_pStore->records.size());
}

BOOL CLedgrid::IsNewRecord(int i) const
{
    return i >= 0 && i < GetTotNumItems() && m_pStore->records[std::size_t(i)]->m_bUncommitted;
}

// The record stays owned by the store, so the pointer must not be kept beyond its removal. An
// index out of range gives null.
const CComboRecord* CLedgrid::GetRecord(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTotNumItems() ? m_pStore->records[std::size_t(nIndex)].get() : nullptr;
}

// ---- variable-size arrays ----

template <class T>
static BOOL arraysOf(CComboRecord* rec, const CVarSzArrayInfo& info, int nCopy,
                     std::vector<std::vector<T>>& all, std::vector<std::vector<T>*>& out)
{
    out.clear();
    if (!rec)
        return FALSE;
    if (nCopy >= info.m_nCopies)
        return FALSE;
    // A negative copy means all copies, without regard to the selection. With m_nFirst 3 and 2
    // copies, -1 collects arrays 3 and 4, while copy 1 collects only array 4. The callers change
    // nothing until this has succeeded for the whole range.
    const int first = nCopy < 0 ? 0 : nCopy;
    const int last = nCopy < 0 ? info.m_nCopies - 1 : nCopy;
    for (int c = first; c <= last; ++c) {
        const std::size_t slot = info.m_nFirst + unsigned(c);
        if (slot >= all.size())
            return FALSE; // a record made before the array was declared
        out.push_back(&all[slot]);
    }
    return TRUE;
}

CVarSzArrayInfo* CLedgrid::findArray(unsigned nVarID, int bInt) const
{
    auto it = m_pStore->arrays.find(nVarID);
    // An ID declared with the other element type counts as not found, so an int call cannot reach
    // a string array.
    if (it == m_pStore->arrays.end() || it->second.m_bInt != bInt)
        return nullptr;
    return &it->second;
}

// For a negative nCopy the size and data are those of the first copy. The data pointer leads into
// the record itself and may become invalid as soon as the array grows or is resized.
BOOL CLedgrid::GetVarSzIntArray(unsigned nVarID, int& nSize, int** ppData, int nCopy)
{
    CVarSzArrayInfo* info = findArray(nVarID, 1);
    std::vector<std::vector<int>*> arrays;
    if (!info || !m_cur.rec || !arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzInts, arrays))
        return FALSE;
    nSize = int(arrays[0]->size());
    if (ppData)
        *ppData = arrays[0]->data();
    return TRUE;
}

BOOL CLedgrid::GetVarSzStrArray(unsigned nVarID, int& nSize, std::string** ppData, int nCopy)
{
    CVarSzArrayInfo* info = findArray(nVarID, 0);
    std::vector<std::vector<std::string>*> arrays;
    if (!info || !m_cur.rec || !arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzStrs, arrays))
        return FALSE;
    nSize = int(arrays[0]->size());
    if (ppData)
        *ppData = arrays[0]->data();
    return TRUE;
}

BOOL CLedgrid::AddVarSzArrElement(unsigned nVarID, int nValue, int nCopy)
{
    CVarSzArrayInfo* info = findArray(nVarID, 1);
    std::vector<std::vector<int>*> arrays;
    if (!info || !m_cur.rec || !arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzInts, arrays))
        return FALSE;
    // A negative nCopy appends the value to every copy, and these may differ in length.
    for (auto* a : arrays)
        a->push_back(nValue);
    return TRUE;
}

BOOL CLedgrid::AddVarSzArrElement(unsigned nVarID, const char* pszValue, int nCopy)
{
    CVarSzArrayInfo* info = findArray(nVarID, 0);
    std::vector<std::vector<std::string>*> arrays;
    if (!info || !m_cur.rec || !arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzStrs, arrays))
        return FALSE;
    for (auto* a : arrays)
        a->push_back(pszValue ? pszValue : "");
    return TRUE;
}

// Keeps the elements that still fit and fills new places with 0 or empty strings. The ID has one
// element type, so at most one of the two branches applies. The last parameter is ignored.
BOOL CLedgrid::SetVarSzArraySize(unsigned nVarID, int nSize, int nCopy, int)
{
    if (nSize < 0 || !m_cur.rec)
        return FALSE;
    if (CVarSzArrayInfo* info = findArray(nVarID, 1)) {
        std::vector<std::vector<int>*> arrays;
        if (!arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzInts, arrays))
            return FALSE;
        for (auto* a : arrays)
            a->resize(std::size_t(nSize));
        return TRUE;
    }
    if (CVarSzArrayInfo* info = findArray(nVarID, 0)) {
        std::vector<std::vector<std::string>*> arrays;
        if (!arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzStrs, arrays))
            return FALSE;
        for (auto* a : arrays)
            a->resize(std::size_t(nSize));
        return TRUE;
    }
    return FALSE;
}

BOOL CLedgrid::ClearVarSzArray(unsigned nVarID, int nCopy)
{
    return SetVarSzArraySize(nVarID, 0, nCopy, -1);
}

BOOL CLedgrid::RemoveVarSzArrElementAt(unsigned nVarID, int nCopy, int nIndex, int nCount)
{
    if (!m_cur.rec || nIndex < 0 || nCount < 0)
        return FALSE;
    // All copies are checked before the first one is changed, so a range that does not fit one of
    // them leaves all as they were. With 5 elements, index 3 and count 2 fits, while count 3
    // reaches 6 and is refused.
    auto erase = [&](auto& arrays) {
        for (auto* a : arrays) {
            if (std::size_t(nIndex) + std::size_t(nCount) > a->size())
                return false;
        }
        for (auto* a : arrays)
            a->erase(a->begin() + nIndex, a->begin() + nIndex + nCount);
        return true;
    };
    if (CVarSzArrayInfo* info = findArray(nVarID, 1)) {
        std::vector<std::vector<int>*> arrays;
        return arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzInts, arrays) && erase(arrays);
    }
    if (CVarSzArrayInfo* info = findArray(nVarID, 0)) {
        std::vector<std::vector<std::string>*> arrays;
        return arraysOf(m_cur.rec, *info, nCopy, m_cur.rec->m_varSzStrs, arrays) && erase(arrays);
    }
    return FALSE;
}

// Tries the ID as an int array, then as a string array. An empty array gives 0, and -1 is kept for
// an unknown ID, a copy out of range or no current record.
int CLedgrid::GetVarSzArraySize(unsigned nVarID, int nCopy)
{
    int size = -1;
    if (GetVarSzIntArray(nVarID, size, nullptr, nCopy) || GetVarSzStrArray(nVarID, size, nullptr, nCopy))
        return size;
    return -1;
}
