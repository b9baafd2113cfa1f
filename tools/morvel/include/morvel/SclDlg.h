// SclDlg.h -- sends one line of the scanner control language as typed, once the parser takes it;
// and the placeholder that stands where shutter, beam and filter controls were planned.
#pragma once

#include <morvel/MorvelDlg.h>

class CSclDlg : public CMorvelDlg {
public:
    CSclDlg(CMorvelDoc* doc, std::function<void()> closed);
    bool IsColoredCtrl(int) const override { return false; }
    int HelpContext() const override { return 0; }

protected:
    BOOL OnInitDialog() override;
    /// Checks the line and sends it, or shows why not; either way the dialog then closes.
    void OnOK() override;
};

class CUnderConstructionDlg : public CMorvelDlg {
public:
    CUnderConstructionDlg(CMorvelDoc* doc, std::function<void()> closed);
    bool IsColoredCtrl(int) const override { return false; }
    int HelpContext() const override { return 0; }
};
