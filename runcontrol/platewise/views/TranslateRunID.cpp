// TranslateRunID.cpp -- "NULL" in the table stands for a plate not run yet.
#include <platewise/TranslateRunID.h>

#include <strings.h>

IMPLEMENT_DYNCREATE(CTranslateRunID, CTranslateStrValue)

BOOL CTranslateRunID::OnReadFromDB(std::string* pValue, const void*)
{
    if (pValue && ::strcasecmp(pValue->c_str(), "NULL") == 0)
        pValue->clear();
    return TRUE;
}

void CTranslateRunID::OnWriteToDB(std::string* pValue, const void*)
{
    if (pValue && pValue->empty())
        *pValue = "NULL";
}
