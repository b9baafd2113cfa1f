// shellwx/CDeleteDlg.h -- the File Delete dialog: an open dialog titled "Delete" whose flags are
// its own (the caller's do not apply: no must-exist test, no read-only box).
#pragma once

#include <shellwx/TemplateChoosers.h>

class CDeleteDlg : public CFileDlg {
    DECLARE_DYNAMIC(CDeleteDlg)
public:
    static constexpr const char* kTitle = "Delete";

    CDeleteDlg(int open, const char* defaultExt, const char* fileName, long flags, const char* filter,
               wxWindow* parent);
};
