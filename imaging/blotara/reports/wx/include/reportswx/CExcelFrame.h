// CExcelFrame.h -- the frame of a spreadsheet report: a document tab of the main window in which
// File Save and File Print are unavailable (the data is saved from the spreadsheet program), and
// closing asks the report document first.
#pragma once

#include <ui/MDIFrame.h>

class CExcelFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CExcelFrame)
public:
    CExcelFrame();
};
