// Record.h -- one record of a records box: its name, its int and string values with their status,
// its flags and its variable-size arrays; and the multi-copy selection of copies.
#pragma once

#include <string>
#include <vector>

#include <ui/Types.h>

class CLedgrid;

/// One value slot: whether it was written (`m_bSet`) and whether it holds default data.
class CRecordValue {
public:
    virtual ~CRecordValue() = default;
    virtual void Clear()
    {
        m_bSet = 0;
        m_bDefault = 0;
    }
    virtual BOOL IsInt() const = 0;

    int m_bSet = 0;
    int m_bDefault = 0;
};

class CIntValue : public CRecordValue {
public:
    void Clear() override
    {
        CRecordValue::Clear();
        m_nValue = 0;
    }
    BOOL IsInt() const override { return TRUE; }
    int m_nValue = 0;
};

class CStrValue : public CRecordValue {
public:
    void Clear() override
    {
        CRecordValue::Clear();
        m_strValue.clear();
    }
    BOOL IsInt() const override { return FALSE; }
    std::string m_strValue;
};

/// One record. A value type: copies are independent.
class CComboRecord {
public:
    CComboRecord() = default;
    CComboRecord(int nInts, int nStrs) : m_nInts(nInts), m_nStrs(nStrs), m_ints(nInts), m_strs(nStrs) { }

    /// Equality of the values only (names and flags are not compared): the set status of every
    /// slot, the value of set slots (texts case-sensitively), and every variable-size array.
    BOOL SameValues(const CComboRecord& other) const;

    std::string m_strName;
    int m_nInts = 0;
    int m_nStrs = 0;
    std::vector<CIntValue> m_ints;
    std::vector<CStrValue> m_strs;
    int m_bUncommitted = 0;
    int m_bNotInDatabase = 0;
    int m_nSortedPos = -1;
    int m_bFullyLoaded = 0;
    std::vector<std::vector<int>> m_varSzInts;
    std::vector<std::vector<std::string>> m_varSzStrs;
};

/// The copies of a multi-copy variable (one per well, say); the using program derives it and says
/// which copy is shown and which are selected.
class CMultiCopy {
public:
    explicit CMultiCopy(int nItems) : m_nItems(nItems), m_savedSel(nItems > 0 ? nItems : 0, 0) { }
    CMultiCopy(const CMultiCopy&) = default;
    CMultiCopy& operator=(const CMultiCopy&) = default;
    virtual ~CMultiCopy() = default;

    virtual void OnViewModeChange(int bViewMode) = 0;
    /// The copy shown in view mode.
    virtual int GetCurItem() = 0;
    virtual int IsItemSelected(int nItem) = 0;

    int GetNumItems() const { return m_nItems; }
    int IsInViewMode() const { return m_bViewMode; }
    CLedgrid* GetLedgrid() const { return m_pBox; }
    void SetLedgrid(CLedgrid* box) { m_pBox = box; }
    void SetIsInViewMode(int bViewMode)
    {
        m_bViewMode = bViewMode;
        OnViewModeChange(bViewMode);
    }
    /// Remembers which copies are selected now.
    void SaveRegionMargins();
    /// The remembered selection while it is in use, else the live one.
    int ItemSelected(int i);
    /// The owner tells of a change of the copy selection: in edit mode the dialog's values go into
    /// the copies selected before; in view mode the box shows the new copy.
    void OnSelChange();

private:
    int m_bViewMode = 1;
    int m_nItems;
    CLedgrid* m_pBox = nullptr;
    std::vector<int> m_savedSel;
    int m_bUseSaved = 0;
};
