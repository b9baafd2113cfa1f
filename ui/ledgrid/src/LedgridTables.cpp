// LedgridTables.cpp -- the default hooks that read and write records through linked tables. Until a
// box has a top table they keep its records in memory only.
#include "LedgridStore.h"

BOOL CLedgrid::InitRecordNamesList(CLedgridWnd*, std::vector<std::string>*)
{
    return TRUE;
}

BOOL CLedgrid::InitValuesForRecord(CLedgridWnd*, std::string&, const CInitType*)
{
    return TRUE;
}

BOOL CLedgrid::StoreItem(CLedgridWnd*, std::string&, int)
{
    return TRUE;
}

BOOL CLedgrid::OnRemoveItem(CLedgridWnd*, const char*, int)
{
    return TRUE;
}

BOOL CLedgrid::IsLazyID(unsigned, int, int)
{
    return TRUE;
}

BOOL CLedgrid::ReadCurRecord(CLinkTable*)
{
    return FALSE;
}

void CLedgrid::AnalyzeTables() { }

void CLedgrid::UndoFullInitialization(CComboRecord& rec)
{
    rec.m_bFullyLoaded = 0;
}

BOOL CLedgrid::OnFindRecord(std::string&, int&, int)
{
    return TRUE;
}

BOOL CLedgrid::AdjustFirstRecord(int bWithSubs)
{
    BOOL any = FALSE;
    if (bWithSubs)
        for (int i = 0; i < GetNumSubBoxes(); ++i)
            any = GetSubBox(i)->AdjustFirstRecord(TRUE) || any;
    return any;
}
