// TranslateRunID.h -- the run ID column of a catalog table: an empty run ID is kept as "NULL".
#pragma once

#include <ledgrid/LinkTable.h>

class CTranslateRunID : public CTranslateStrValue {
    DECLARE_DYNCREATE(CTranslateRunID)
public:
    BOOL OnReadFromDB(std::string* pValue, const void* pField) override;
    void OnWriteToDB(std::string* pValue, const void* pField) override;
};
