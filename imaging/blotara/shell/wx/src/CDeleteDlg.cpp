// CDeleteDlg.cpp -- the File Delete dialog.
#include <shellwx/CDeleteDlg.h>

IMPLEMENT_DYNAMIC(CDeleteDlg, CFileDlg)

CDeleteDlg::CDeleteDlg(int open, const char* defaultExt, const char* fileName, long /*flags*/,
                       const char* filter, wxWindow* parent)
    : CFileDlg(open, defaultExt, fileName, 0, filter, parent)
{
    SetTitle(kTitle);
}
