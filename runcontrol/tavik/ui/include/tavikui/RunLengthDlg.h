// RunLengthDlg.h -- "Run Length": changes the run time of the running plate by a number of
// minutes, within what the elapsed time and the maximum run time allow.
#pragma once

#include <ui/Dialog.h>

#include <functional>

class CTavikDoc;

class CRunLengthDlg : public CDialog {
public:
    enum { IDD = 190, IDC_CHANGE = 1078 };

    /// `diskSpaceOk` is the run document's disk-space check for a run time (it shows its own
    /// message); OK closes only when it passes.
    CRunLengthDlg(int elapsedMinutes, int plateRunTime, int maxRunTime, std::function<BOOL(int)> diskSpaceOk,
                  wxWindow* parent = nullptr);
    /// The dialog for the running plate: the minutes the status bar has counted and the current
    /// plate's run time (through the document's views), the longest run, and `document`'s
    /// disk-space check with the program's options.
    static CRunLengthDlg* ForRun(CTavikDoc& document, wxWindow* parent = nullptr);

    /// The minutes to add (negative to shorten).
    int m_nChange = 0;
    /// After OK: the run time asked for, at least 1.
    int m_nNewRunTime = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    int m_nElapsedMinutes, m_nPlateRunTime, m_nMaxRunTime;
    std::function<BOOL(int)> m_diskSpaceOk;
};
