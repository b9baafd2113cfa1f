// LedgridTransfer.cpp -- values between records, members and controls; default data; the flat
// arrays of named settings; record bytes.
#include "LedgridStore.h"

#include <os/ByteOrder.h>
#include <os/Numbers.h>

#include <cstring>

// ---- dialog transfer ----

BOOL CLedgrid::UpdateData(int bSave)
{
    // Marks the time during which the windows exchange data. If the main parent fails, the extra
    // parents are not asked.
    m_bUpdatingDlg = 1;
    BOOL ok = TRUE;
    if (m_pParent && m_pParent->IsWindow())
        ok = m_pParent->UpdateData(bSave);
    if (ok)
        ok = UpdateExtraParents(bSave);
    m_bUpdatingDlg = 0;
    return ok;
}

BOOL CLedgrid::UpdateExtraParents(int bSave)
{
    // The main parent has had its turn in UpdateData, so it is skipped here. The first failure
    // ends the walk, and the windows after it are not updated.
    for (CLedgridWnd* p : m_extraParents)
        if (p != m_pParent && p->IsWindow() && !p->UpdateData(bSave))
            return FALSE;
    return TRUE;
}

BOOL CLedgrid::IsEnabled(CLedgridWnd* pParent, unsigned nCtrlID)
{
    // A null parent stands for the box's main parent. A control that cannot be found counts as
    // disabled.
    CLedgridWnd* parent = pParent ? pParent : m_pParent;
    CLedgridControl* c = parent ? parent->GetDlgItem(nCtrlID) : nullptr;
    return c && c->IsWindowEnabled();
}

void CLedgrid::EnableControl(CDlgVarInfo& info, int bEnable)
{
    // While m_pSavingMC is set, controls of variables outside that multi-copy group are left as
    // they are.
    if (m_pSavingMC && info.m_pMC != m_pSavingMC)
        return;
    // Enabling passes at any time, but disabling needs disable mode and no group being saved.
    if (!bEnable && (m_pSavingMC || !IsInDisableMode()))
        return;
    CLedgridWnd* parent = info.m_pParent ? info.m_pParent : m_pParent;
    CLedgridControl* c = parent ? parent->GetDlgItem(info.m_nCtrlID) : nullptr;
    if (!c)
        return;
    c->EnableWindow(bEnable);
    OnEnableControl(m_pParent, info.m_nCtrlID, bEnable);
}

void CLedgrid::EnableControl(CDlgVarInfo& info, const CRecordValue& value)
{
    // A value that is set and not default locks its control. An unset or default value leaves it
    // open for editing.
    EnableControl(info, !value.m_bSet || value.m_bDefault);
}

void CLedgrid::selectSubRecord(CLedgrid* sub, const std::string& name, const std::string* info)
{
    // An empty name keeps -1, which selects no record.
    int record = -1;
    if (!name.empty())
        record = sub->findForSelecting(name.c_str(), info ? info->c_str() : nullptr);
    // Has to come before the selection, as it is meant for the update which that selection would
    // bring.
    sub->TemporarilyDisableUpdate();
    sub->SelectRecord(record);
}

void CLedgrid::OnLoadRecordPrivate(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, int bSkipEnable)
{
    // The default layout needs its data loaded first; if that fails, variables and controls stay
    // untouched and OnLoadRecord is not called.
    if (!bRecordLayout && !LoadDefaultData())
        return;
    // The two layouts differ in length, so the slot checks below need the counts of the layout in
    // use.
    const int nInts = bRecordLayout ? m_cur.nInts : int(m_defInts.size());
    const int nStrs = bRecordLayout ? m_cur.nStrs : int(m_defStrs.size());
    for (unsigned id : m_pStore->dlgVarOrder) {
        CDlgVarInfo* v = m_pStore->var(id);
        if (!v)
            continue;
        // In the record layout a multi-copy variable has one slot per copy, counted from its base:
        // base 4 with current item 2 gives slot 6. The default layout holds a single copy, so the
        // offset is 0.
        const int copy = bRecordLayout && v->m_pMC ? v->m_pMC->GetCurItem() : 0;
        const unsigned intSlot = bRecordLayout ? v->m_nIntSlot + unsigned(copy) : v->m_nIntSlot1;
        const unsigned strSlot = bRecordLayout ? v->m_nStrSlot + unsigned(copy) : v->m_nStrSlot1;
        // bSkipEnable has an effect on the default layout alone; a record always decides about its
        // controls.
        const bool enable = !(bSkipEnable && !bRecordLayout);
        switch (v->m_nType) {
        case VAR_INT:
            if (int(intSlot) >= nInts)
                break;
            // An unset value leaves the variable alone, so what the preceding pass over the
            // defaults put there survives.
            if (pInts[intSlot].m_bSet)
                *static_cast<int*>(v->m_pVar) = pInts[intSlot].m_nValue;
            if (enable)
                EnableControl(*v, pInts[intSlot]);
            break;
        case VAR_STRING:
        case VAR_FLOAT:
            if (int(strSlot) >= nStrs)
                break;
            if (pStrs[strSlot].m_bSet) {
                // Floats have no slots of their own: they are kept as text in the string slots and
                // parsed on loading.
                if (v->m_nType == VAR_STRING)
                    *static_cast<std::string*>(v->m_pVar) = pStrs[strSlot].m_strValue;
                else
                    *static_cast<float*>(v->m_pVar) = float(_ttof(pStrs[strSlot].m_strValue.c_str()));
            }
            if (enable)
                EnableControl(*v, pStrs[strSlot]);
            break;
        case VAR_SUBBOX: {
            // When enabling is skipped, sub-boxes are left out altogether, selection included. In
            // Update and UpdateInWriteMode the record pass that follows takes care of them.
            if (!enable || int(strSlot) >= nStrs)
                break;
            if (m_pSavingMC && v->m_pMC != m_pSavingMC)
                break;
            auto* sub = static_cast<CLedgrid*>(v->m_pVar);
            const CStrValue& value = pStrs[strSlot];
            const std::string* info = nullptr;
            // The information is the variable's second value: one copy block further on.
            const unsigned infoSlot = strSlot + (bRecordLayout ? unsigned(v->copies()) : 1u);
            // Only a box with repetitions needs the information to tell equal names apart. With
            // base 4, three copies and current item 1, the name is in slot 5 and its information
            // in slot 8.
            if (sub->HasRepetitions() && int(infoSlot) < nStrs)
                info = &pStrs[infoSlot].m_strValue;
            // The value fixes the sub-box only if it is set, is not default and still names a
            // record that exists there.
            const bool valid =
                value.m_bSet && !value.m_bDefault &&
                sub->FindRecord(value.m_strValue.c_str(), -1, info ? info->c_str() : nullptr, nullptr) >= 0;
            if (sub->IsInDisableMode()) {
                // A valid value locks the sub-box and an invalid one opens it for a choice. While
                // a group is being saved it is open in either case.
                const int on = m_pSavingMC ? TRUE : !valid;
                sub->EnableWindowPrivate(on);
                sub->EnableDependents(FALSE, on, -1, TRUE);
            }
            // An unset value is passed as an empty name, which clears the selection.
            selectSubRecord(sub, value.m_bSet ? value.m_strValue : std::string(), info);
            break;
        }
        }
    }
    OnLoadRecord(m_pParent, bRecordLayout, bSkipEnable);
}

void CLedgrid::OnSaveRecordPrivate(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, CMultiCopy* pOnly)
{
    // The reverse of OnLoadRecordPrivate: dialog variables go into the slots, bounded by the
    // counts of the chosen layout. With pOnly set, variables of other groups are passed over.
    const int nInts = bRecordLayout ? m_cur.nInts : int(m_defInts.size());
    const int nStrs = bRecordLayout ? m_cur.nStrs : int(m_defStrs.size());
    for (unsigned id : m_pStore->dlgVarOrder) {
        CDlgVarInfo* v = m_pStore->var(id);
        if (!v || (pOnly && v->m_pMC != pOnly))
            continue;
        // The variable's one value is written to every selected copy, so several copies can be
        // changed together. If none is selected, nothing is written for a plain variable.
        std::vector<int> copies;
        if (!bRecordLayout || !v->m_pMC) {
            copies.push_back(0);
        } else {
            for (int c = 0; c < v->m_pMC->GetNumItems(); ++c)
                if (v->m_pMC->ItemSelected(c))
                    copies.push_back(c);
        }
        const unsigned intBase = bRecordLayout ? v->m_nIntSlot : v->m_nIntSlot1;
        const unsigned strBase = bRecordLayout ? v->m_nStrSlot : v->m_nStrSlot1;
        // A variable's values lie one copy block apart in the record layout and side by side in
        // the default layout.
        const unsigned step = bRecordLayout ? unsigned(v->copies()) : 1; // from one value to the next
        // A sub-box marked as default is stored as set but empty, whatever is selected in it. The
        // loop also empties the information that goes with the name.
        if (v->m_nType == VAR_SUBBOX && int(strBase) < nStrs && pStrs[strBase].m_bDefault) {
            for (int j = 0; j < v->m_nStrs && int(strBase + unsigned(j) * step) < nStrs; ++j) {
                pStrs[strBase + unsigned(j) * step].m_strValue.clear();
                pStrs[strBase + unsigned(j) * step].m_bSet = 1;
            }
            continue;
        }
        for (int c : copies) {
            const unsigned is = intBase + unsigned(c);
            const unsigned ss = strBase + unsigned(c);
            switch (v->m_nType) {
            case VAR_INT:
                if (int(is) < nInts) {
                    pInts[is].m_nValue = *static_cast<int*>(v->m_pVar);
                    pInts[is].m_bSet = 1;
                }
                break;
            case VAR_STRING:
                if (int(ss) < nStrs) {
                    pStrs[ss].m_strValue = *static_cast<std::string*>(v->m_pVar);
                    pStrs[ss].m_bSet = 1;
                }
                break;
            case VAR_FLOAT:
                if (int(ss) < nStrs) {
                    // "%f" keeps six digits after the point, so 0.1234567 is stored as "0.123457".
                    pStrs[ss].m_strValue = os::format("%f", double(*static_cast<float*>(v->m_pVar)));
                    pStrs[ss].m_bSet = 1;
                }
                break;
            case VAR_SUBBOX: {
                auto* sub = static_cast<CLedgrid*>(v->m_pVar);
                // Without a current record in the sub-box, the slot keeps its earlier value.
                if (sub->GetCurRecordIndex() < 0 || int(ss) >= nStrs)
                    break;
                pStrs[ss].m_strValue = sub->GetCurSelText();
                pStrs[ss].m_bSet = 1;
                if (sub->HasRepetitions() && int(ss + step) < nStrs) {
                    pStrs[ss + step].m_strValue = sub->GetCurAddInfoString();
                    pStrs[ss + step].m_bSet = 1;
                }
                break;
            }
            }
        }
    }
}

void CLedgrid::Update(CComboRecord* pRec, int nIndex)
{
    {
        // The defaults are loaded first and the record is laid over them, so values the record
        // leaves unset show the default.
        CModifiedRecordAccess access(this, m_defInts.data(), int(m_defInts.size()), m_defStrs.data(),
                                     int(m_defStrs.size()));
        // With an index other than -1 the enabling is left to the record pass below. With -1 the
        // defaults decide about the controls themselves.
        OnLoadRecordPrivate(m_defInts.data(), m_defStrs.data(), FALSE, nIndex != -1);
    }
    // Both a record and an index within range are needed; otherwise the defaults stand alone.
    if (pRec && nIndex >= 0 && nIndex < GetTotNumItems()) {
        PreLoadRecord();
        CModifiedRecordAccess access(this, *pRec, nIndex);
        OnLoadRecordPrivate(pRec->m_ints.data(), pRec->m_strs.data(), TRUE, FALSE);
    }
    // The flag works once: a caller that clears it suppresses this one transfer to the dialog, and
    // it is set again for the next.
    if (m_bUpdateAfterLoad)
        UpdateData(FALSE);
    else
        m_bUpdateAfterLoad = 1;
}

void CLedgrid::UpdateInWriteMode(CMultiCopy* pMC)
{
    // Limits the enabling in both passes to this group and must stay set until they are done. With
    // a null pMC there is no such limit.
    m_pSavingMC = pMC;
    {
        CModifiedRecordAccess access(this, m_defInts.data(), int(m_defInts.size()), m_defStrs.data(),
                                     int(m_defStrs.size()));
        // Enabling is skipped for the defaults, even if no modified record follows.
        OnLoadRecordPrivate(m_defInts.data(), m_defStrs.data(), FALSE, TRUE);
    }
    // Here the record being edited is laid over the defaults, not a stored one.
    if (m_pModified) {
        PreLoadRecord();
        CModifiedRecordAccess access(this);
        OnLoadRecordPrivate(m_pModified->m_ints.data(), m_pModified->m_strs.data(), TRUE, FALSE);
    }
    if (m_bUpdateAfterLoad)
        UpdateData(FALSE);
    else
        m_bUpdateAfterLoad = 1;
    m_pSavingMC = nullptr;
}

void CLedgrid::SaveDefaultData()
{
    CModifiedRecordAccess access(this, m_defInts.data(), int(m_defInts.size()), m_defStrs.data(),
                                 int(m_defStrs.size()));
    // Takes the variables as they stand and does not call UpdateData, so pending edits in the
    // dialog must have been transferred before.
    OnSaveRecordPrivate(m_defInts.data(), m_defStrs.data(), FALSE, nullptr);
    // Default data belongs to no record, so an empty name and a null record go to the hook.
    std::string name;
    OnSaveRecord(m_pParent, nullptr, name, 1, 1, 0);
}

void CLedgrid::RefreshRecursiveEnabled()
{
    // Puts the default values back into what the user can still edit, down through the sub-boxes,
    // and then refreshes the dialog.
    for (unsigned id : m_pStore->dlgVarOrder) {
        CDlgVarInfo* v = m_pStore->var(id);
        if (!v)
            continue;
        const unsigned is = v->m_nIntSlot1, ss = v->m_nStrSlot1;
        if (v->m_nType == VAR_SUBBOX) {
            auto* sub = static_cast<CLedgrid*>(v->m_pVar);
            // A disabled list keeps its selection, because the record above has fixed it. An unset
            // default changes nothing either.
            if (sub->m_bListEnabled && ss < m_defStrs.size() && m_defStrs[ss].m_bSet) {
                const std::string* info = sub->HasRepetitions() && ss + 1 < m_defStrs.size()
                                              ? &m_defStrs[ss + 1].m_strValue
                                              : nullptr;
                selectSubRecord(sub, m_defStrs[ss].m_strValue, info);
            }
            // Runs even if this sub-box kept its selection, since controls below it may be
            // enabled.
            sub->RefreshRecursiveEnabled();
            continue;
        }
        // The variable of a disabled control keeps its value instead of falling back to the
        // default.
        if (!IsEnabled(v->m_pParent, v->m_nCtrlID))
            continue;
        if (v->m_nType == VAR_INT && is < m_defInts.size())
            *static_cast<int*>(v->m_pVar) = m_defInts[is].m_nValue;
        else if (v->m_nType == VAR_STRING && ss < m_defStrs.size())
            *static_cast<std::string*>(v->m_pVar) = m_defStrs[ss].m_strValue;
        else if (v->m_nType == VAR_FLOAT && ss < m_defStrs.size())
            *static_cast<float*>(v->m_pVar) = float(_ttof(m_defStrs[ss].m_strValue.c_str()));
    }
    UpdateData(FALSE);
}

// ---- recursive data ----

void CLedgrid::GetNumRecursiveData(int* pnInts, int* pnStrs)
{
    int ints = m_nInts;
    // Floats count as strings because they travel as text, and a box's name counts only if it has
    // a parent. A top box with 2 ints, 3 strings and 1 float gives 2 and 4; a sub-box with 1 int,
    // 1 string and a one-string name raises this to 3 and 6.
    int strs = m_nStrs + m_nFloats + (m_pParentBox ? StringsPerBox() : 0);
    for (int i = 0; i < GetNumSubBoxes(); ++i) {
        int si = 0, ss = 0;
        GetSubBox(i)->GetNumRecursiveData(&si, &ss);
        ints += si;
        strs += ss;
    }
    if (pnInts)
        *pnInts = ints;
    if (pnStrs)
        *pnStrs = strs;
}

// The default slots a box's recursive data uses: its int variables from the start of the int
// defaults; its string, then float variables, then each sub-box's name (and information) from the
// start of the string defaults.
void CLedgrid::fillRecursive(CRecursiveData& data, bool fromDefaults)
{
    data = CRecursiveData();
    if (fromDefaults) {
        std::size_t s = 0;
        for (int i = 0; i < m_nInts; ++i)
            data.m_ints.push_back(std::size_t(i) < m_defInts.size() ? m_defInts[std::size_t(i)].m_nValue : 0);
        // Past the end of the defaults it yields an empty text but still counts on, so the result
        // has its full shape even if the defaults are short.
        auto next = [&] { return s < m_defStrs.size() ? m_defStrs[s++].m_strValue : (++s, std::string()); };
        for (int i = 0; i < m_nStrs; ++i)
            data.m_strs.push_back(next());
        for (int i = 0; i < m_nFloats; ++i)
            data.m_floats.push_back(next());
        for (int k = 0; k < GetNumSubBoxes(); ++k) {
            CLedgrid* sub = GetSubBox(k);
            CRecursiveData subData;
            // The recursion resets subData, so the names have to be added after it. They come from
            // this box's defaults, as a selection is stored with the box that refers to it.
            sub->fillRecursive(subData, true);
            for (int j = 0; j < sub->StringsPerBox(); ++j)
                subData.m_names.push_back(next());
            data.m_subs.push_back(std::move(subData));
        }
        return;
    }
    // The live branch reads the variables directly and does not look at the stored defaults.
    for (int i = 0; i < m_nInts; ++i)
        data.m_ints.push_back(*GetIntValueAddr(i));
    // A top box has no slot for its own name, which matches the count in GetNumRecursiveData.
    if (m_pParentBox) {
        data.m_names.push_back(GetCurSelText());
        if (HasRepetitions())
            data.m_names.push_back(GetCurAddInfoString());
    }
    for (int i = 0; i < m_nStrs; ++i)
        data.m_strs.push_back(*GetStrValueAddr(i));
    for (int i = 0; i < m_nFloats; ++i)
        data.m_floats.push_back(os::format("%f", double(*GetFloatValueAddr(i))));
    for (int k = 0; k < GetNumSubBoxes(); ++k) {
        CRecursiveData subData;
        GetSubBox(k)->fillRecursive(subData, false);
        data.m_subs.push_back(std::move(subData));
    }
}

static void flattenInts(const CRecursiveData& d, int*& out)
{
    // A box's own ints come before those of its sub-boxes, depth first. The pointer is passed by
    // reference so that each level continues where the last one stopped.
    for (int v : d.m_ints)
        *out++ = v;
    for (const auto& s : d.m_subs)
        flattenInts(s, out);
}

static void flattenStrs(const CRecursiveData& d, std::string*& out)
{
    // The order of names, strings, floats and then sub-boxes is a contract with setDefaultsFrom,
    // which reads the same sequence back. Change both together.
    for (const auto& v : d.m_names)
        *out++ = v;
    for (const auto& v : d.m_strs)
        *out++ = v;
    for (const auto& v : d.m_floats)
        *out++ = v;
    for (const auto& s : d.m_subs)
        flattenStrs(s, out);
}

void CLedgrid::flatten(const CRecursiveData& data, int*& ints, std::string*& strs) const
{
    // Nothing here knows the length of the target arrays. The caller must provide at least the
    // numbers that GetNumRecursiveData returns.
    flattenInts(data, ints);
    flattenStrs(data, strs);
}

void CLedgrid::GetRecursiveData(int* pInts, std::string* pStrs)
{
    CRecursiveData data;
    fillRecursive(data, false);
    flatten(data, pInts, pStrs);
}

void CLedgrid::GetDefaultRecursiveData(int* pInts, std::string* pStrs)
{
    CRecursiveData data;
    fillRecursive(data, true);
    // The top box's own names are its selection, which the default data does not hold.
    flatten(data, pInts, pStrs);
}

void CLedgrid::GetParameters(CRecursiveData* pData)
{
    if (pData)
        fillRecursive(*pData, false);
}

void CLedgrid::setDefaultsFrom(const int*& ints, const std::string*& strs)
{
    // Ints first, depth-first, over the whole tree; then the strings in the same walk.
    std::function<void(CLedgrid*)> takeInts = [&](CLedgrid* box) {
        // The source pointer advances even if the box has no default slot for the value; otherwise
        // every later box would read shifted data.
        for (int i = 0; i < box->m_nInts; ++i) {
            if (std::size_t(i) < box->m_defInts.size()) {
                box->m_defInts[std::size_t(i)].m_nValue = *ints;
                box->m_defInts[std::size_t(i)].m_bSet = 1;
            }
            ++ints;
        }
        for (int k = 0; k < box->GetNumSubBoxes(); ++k)
            takeInts(box->GetSubBox(k));
    };
    takeInts(this);
    std::function<void(CLedgrid*, std::vector<std::string>*)> takeStrs =
        [&](CLedgrid* box, std::vector<std::string>* names) {
            // The names lead a box's strings in the flat array but belong to the parent's
            // defaults, so they are handed up instead of being stored here.
            if (names)
                for (int j = 0; j < box->StringsPerBox(); ++j)
                    names->push_back(*strs++);
            std::size_t s = 0;
            // Counts the slot even when it lies past the end, so that later values keep their
            // place.
            auto put = [&](const std::string& v) {
                if (s < box->m_defStrs.size()) {
                    box->m_defStrs[s].m_strValue = v;
                    box->m_defStrs[s].m_bSet = 1;
                }
                ++s;
            };
            // Strings and floats share m_defStrs, the floats following the strings, so one loop
            // serves both.
            for (int i = 0; i < box->m_nStrs + box->m_nFloats; ++i)
                put(*strs++);
            for (int k = 0; k < box->GetNumSubBoxes(); ++k) {
                std::vector<std::string> subNames;
                // The sub-box takes its part of the array first, then its names go into the next
                // free slots here. With 2 strings and 1 float in this box, the first sub-box's
                // name lands in slot 3.
                takeStrs(box->GetSubBox(k), &subNames);
                for (const auto& n : subNames)
                    put(n);
            }
        };
    // A top box has no names in the array, so none may be consumed. A box with a parent keeps them
    // in m_ownNames.
    takeStrs(this, m_pParentBox ? &m_ownNames : nullptr);
}

void CLedgrid::SetDefaultRecursiveData(const int* pInts, const std::string* pStrs)
{
    // The walk appends to this list, so names from an earlier call have to go first.
    m_ownNames.clear();
    setDefaultsFrom(pInts, pStrs);
}

// ---- record bytes ----

namespace {

void putWord(unsigned char*& p, std::uint32_t v)
{
    // The byte order is fixed as little-endian, so the bytes do not depend on the machine.
    os::storeLE32(std::span<std::byte>(reinterpret_cast<std::byte*>(p), 4), 0, v);
    p += 4;
}

} // namespace

// Writes (or, with a null `out`, measures) one block: with the header, or the short block.
int CLedgrid::recordBytes(const CComboRecord& rec, unsigned char* out, int bHeader) const
{
    // The header is seven words of 4 bytes, an int entry four words, and a string entry three
    // words plus the text and its terminator. With name "x", one int and one string "ab" that
    // makes 28 + 16 + 2 + 15 = 61 bytes, or 31 without the header.
    std::size_t size = bHeader ? 28 : 0;
    size += 16 * rec.m_ints.size();
    if (bHeader)
        size += rec.m_strName.size() + 1;
    for (const auto& s : rec.m_strs)
        size += 12 + s.m_strValue.size() + 1;
    if (!out)
        return int(size);
    unsigned char* p = out;
    if (bHeader) {
        // The total length comes first and includes this word itself. deserializeRegion relies on
        // the order of these seven words.
        putWord(p, std::uint32_t(size));
        putWord(p, std::uint32_t(rec.m_ints.size()));
        putWord(p, std::uint32_t(rec.m_strs.size()));
        putWord(p, std::uint32_t(rec.m_bUncommitted));
        putWord(p, std::uint32_t(rec.m_bNotInDatabase));
        putWord(p, std::uint32_t(rec.m_nSortedPos));
        putWord(p, std::uint32_t(rec.m_bFullyLoaded));
    }
    for (const auto& v : rec.m_ints) {
        putWord(p, 0);
        putWord(p, std::uint32_t(v.m_bSet));
        putWord(p, std::uint32_t(v.m_bDefault));
        putWord(p, std::uint32_t(v.m_nValue));
    }
    if (bHeader) {
        // The terminator is copied as well, since the reader finds the end of a text by it.
        std::memcpy(p, rec.m_strName.c_str(), rec.m_strName.size() + 1);
        p += rec.m_strName.size() + 1;
    }
    for (const auto& s : rec.m_strs) {
        putWord(p, 0);
        putWord(p, std::uint32_t(s.m_bSet));
        putWord(p, std::uint32_t(s.m_bDefault));
        std::memcpy(p, s.m_strValue.c_str(), s.m_strValue.size() + 1);
        p += s.m_strValue.size() + 1;
    }
    // The short block has no header: its first word (the first entry's reserved word) carries the length.
    if (!bHeader && size >= 4) {
        unsigned char* first = out;
        putWord(first, std::uint32_t(size));
    }
    return int(size);
}

BOOL CLedgrid::serializeRegion(const CComboRecord& rec, unsigned char* pBuf, int nBufLen, int bWithSubs,
                               int* pnSize, int bCur, int bHeader)
{
    // Measure first: the writer never goes past nBufLen.
    std::vector<unsigned char> region;
    if (bWithSubs) {
        // The sub-boxes' parts go ahead of this record's own block, in sub-box order. The reader
        // walks the same order, and nothing else tells it which part belongs to which box.
        for (int k = 0; k < GetNumSubBoxes(); ++k) {
            CLedgrid* sub = GetSubBox(k);
            int size = 0;
            std::vector<unsigned char> part;
            bool written = false;
            if (bCur) {
                // The current selections are used here, and these parts are short blocks, since
                // SerializeCurRecord asks for no header.
                if (sub->SerializeCurRecord(nullptr, 0, bWithSubs, &size) && size > 0) {
                    part.resize(std::size_t(size));
                    written = sub->SerializeCurRecord(part.data(), size, bWithSubs, &size);
                }
            } else {
                unsigned varID = 0;
                std::string name;
                {
                    // The name is read through a copy, so the access cannot alter the record being
                    // serialized.
                    CComboRecord copy = rec;
                    CModifiedRecordAccess access(this, copy, -1);
                    if (FindSubBoxID(sub, varID))
                        ReadStrValue(varID, name, 0, 0);
                }
                // An empty or unknown name leaves the sub-box without a part of its own.
                const int found = name.empty() ? -1 : sub->FindRecord(name.c_str(), -1, nullptr, nullptr);
                if (found >= 0 && sub->SerializeRecord(found, nullptr, 0, bWithSubs, &size, FALSE, bHeader) &&
                    size > 0) {
                    part.resize(std::size_t(size));
                    written =
                        sub->SerializeRecord(found, part.data(), size, bWithSubs, &size, FALSE, bHeader);
                }
            }
            if (!written) {
                // Four zero bytes hold the place of a missing part. The reader takes a zero first
                // word as "no record" and goes on to the next sub-box.
                part.assign(4, 0);
            }
            region.insert(region.end(), part.begin(), part.end());
        }
    }
    const int own = recordBytes(rec, nullptr, bHeader);
    const std::size_t start = region.size();
    region.resize(start + std::size_t(own));
    recordBytes(rec, region.data() + start, bHeader);
    // Set before the buffer is checked, so a null buffer serves as a size query and a caller whose
    // buffer was too short learns the length it needs.
    if (pnSize)
        *pnSize = int(region.size());
    if (!pBuf)
        return TRUE;
    if (nBufLen < 0 || region.size() > std::size_t(nBufLen))
        return FALSE;
    std::memcpy(pBuf, region.data(), region.size());
    return TRUE;
}

BOOL CLedgrid::SerializeRecord(int nIndex, unsigned char* pBuf, int nBufLen, int bWithSubs, int* pnSize,
                               int bCur, int bHeader)
{
    // The index is a storage index, not a sorted position. Out of range, *pnSize stays unset.
    if (nIndex < 0 || nIndex >= GetTotNumItems())
        return FALSE;
    return serializeRegion(*m_pStore->records[std::size_t(nIndex)], pBuf, nBufLen, bWithSubs, pnSize, bCur,
                           bHeader);
}

BOOL CLedgrid::SerializeCurRecord(unsigned char* pBuf, int nBufLen, int bWithSubs, int* pnSize)
{
    // Without a current record the index is negative, and the range check in SerializeRecord turns
    // that into FALSE.
    return SerializeRecord(GetCurRecordIndex(), pBuf, nBufLen, bWithSubs, pnSize, TRUE, FALSE);
}

BOOL CLedgrid::SerializeNewRecord(unsigned char* pBuf, int nBufLen, int* pnSize)
{
    if (!m_pModified)
        return FALSE;
    const int size = recordBytes(*m_pModified, nullptr, FALSE);
    if (pnSize)
        *pnSize = size;
    // Unlike serializeRegion, a null buffer returns FALSE here although the size has been
    // delivered, so a size query must look at *pnSize and not at the result.
    if (!pBuf || size > nBufLen)
        return FALSE;
    recordBytes(*m_pModified, pBuf, FALSE);
    return TRUE;
}

namespace {

bool takeWord(const unsigned char*& p, const unsigned char* end, std::uint32_t& v)
{
    // Too few bytes leave both the pointer and the value untouched.
    if (end - p < 4)
        return false;
    v = os::loadLE32(std::span<const std::byte>(reinterpret_cast<const std::byte*>(p), 4), 0);
    p += 4;
    return true;
}

bool takeText(const unsigned char*& p, const unsigned char* end, std::string& text)
{
    // The search stops at the end of the block, so a text without a terminator is refused instead
    // of being read beyond it.
    const void* nul = std::memchr(p, 0, std::size_t(end - p));
    if (!nul)
        return false;
    const auto* q = static_cast<const unsigned char*>(nul);
    // Takes the bytes before the terminator; the pointer then moves past it to the next entry.
    text.assign(reinterpret_cast<const char*>(p), std::size_t(q - p));
    p = q + 1;
    return true;
}

} // namespace

BOOL CLedgrid::deserializeRegion(const unsigned char*& p, const unsigned char* end, int bWithSubs,
                                 int bUncommitted, int bNotInDatabase)
{
    if (bWithSubs) {
        for (int k = 0; k < GetNumSubBoxes(); ++k) {
            std::uint32_t first = 0;
            // Looks ahead without consuming: a non-zero word is the length of the sub-box's block,
            // which the recursive call must read itself.
            const unsigned char* peek = p;
            if (!takeWord(peek, end, first))
                return FALSE;
            // The placeholder for a missing part is consumed, and the sub-box gets no record.
            if (first == 0) {
                p = peek;
                continue;
            }
            if (!GetSubBox(k)->deserializeRegion(p, end, bWithSubs, bUncommitted, bNotInDatabase))
                return FALSE;
        }
    }
    const unsigned char* block = p;
    std::uint32_t length = 0, n = 0, m = 0, uncommitted = 0, notInDb = 0, pos = 0, full = 0;
    // The length counts from the start of the block, its own word included, hence the comparison
    // with block and not with p. Fewer than 28 bytes could not hold the header.
    if (!takeWord(p, end, length) || length < 28 || length > std::uint32_t(end - block))
        return FALSE;
    // From here on reads are bounded by this block, so a bad entry cannot run into the data that
    // follows.
    const unsigned char* blockEnd = block + length;
    if (!takeWord(p, blockEnd, n) || !takeWord(p, blockEnd, m) || !takeWord(p, blockEnd, uncommitted) ||
        !takeWord(p, blockEnd, notInDb) || !takeWord(p, blockEnd, pos) || !takeWord(p, blockEnd, full))
        return FALSE;
    // A record of another layout would lack slots this box addresses.
    if (n != std::uint32_t(m_nRecInts) || m != std::uint32_t(m_nRecStrs))
        return FALSE;
    // Checked once for the whole int area, which is why the loop below can ignore takeWord's
    // results. The 64-bit product cannot overflow.
    if (std::uint64_t(n) * 16 > std::uint64_t(blockEnd - p))
        return FALSE;
    // Provides a record with this box's slots, which the two loops fill in the order in which
    // recordBytes wrote them.
    CComboRecord rec = freshRecord();
    for (auto& v : rec.m_ints) {
        std::uint32_t reserved, set, def, value;
        takeWord(p, blockEnd, reserved);
        takeWord(p, blockEnd, set);
        takeWord(p, blockEnd, def);
        takeWord(p, blockEnd, value);
        v.m_bSet = int(set);
        v.m_bDefault = int(def);
        v.m_nValue = int(value);
    }
    if (!takeText(p, blockEnd, rec.m_strName))
        return FALSE;
    for (auto& s : rec.m_strs) {
        std::uint32_t reserved, set, def;
        if (!takeWord(p, blockEnd, reserved) || !takeWord(p, blockEnd, set) || !takeWord(p, blockEnd, def) ||
            !takeText(p, blockEnd, s.m_strValue))
            return FALSE;
        s.m_bSet = int(set);
        s.m_bDefault = int(def);
    }
    // The values must fill the block exactly; anything else is a block of another making.
    if (p != blockEnd)
        return FALSE;
    // The caller can add these marks but not remove them: a mark stored in the block stays. The
    // stored sorted position is read but not taken over.
    rec.m_bUncommitted = int(uncommitted) || bUncommitted;
    rec.m_bNotInDatabase = int(notInDb) || bNotInDatabase;
    rec.m_bFullyLoaded = int(full);
    // Noted now because the record is moved away by Add.
    const bool isNew = rec.m_bUncommitted;
    if (!Add(std::move(rec), TRUE))
        return FALSE;
    // Counted only after Add has accepted the record, so a refused one does not raise the number
    // of new items.
    if (isNew)
        ++m_nNewItems;
    return TRUE;
}

BOOL CLedgrid::DeSerializeNewRecord(const unsigned char* pBuf, int nBufLen, int bWithSubs, int bUncommitted,
                                    int bNotInDatabase)
{
    if (!pBuf || nBufLen <= 0)
        return FALSE;
    // The walk advances its own pointer, and pBuf stays as the base for the end of the data.
    const unsigned char* p = pBuf;
    return deserializeRegion(p, pBuf + nBufLen, bWithSubs, bUncommitted, bNotInDatabase);
}
