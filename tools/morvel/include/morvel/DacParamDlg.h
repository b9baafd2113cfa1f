// DacParamDlg.h -- sets the instrument's data acquisition parameters: current monitoring, the
// channels, the two photomultiplier voltages and the data type.
#pragma once

#include <morvel/MorvelDlg.h>

class CDacParamDlg : public CMorvelDlg {
public:
    CDacParamDlg(CMorvelDoc* doc, std::function<void()> closed);
    void LoadFromDoc() override;
    void StoreToDoc() override;
    /// Apply: the DAC parameter request (id 13) with these settings; the document keeps them.
    void OnApply();
    /// Only drawn with the system colours.
    bool IsColoredCtrl(int) const override { return false; }

protected:
    BOOL OnInitDialog() override;

private:
    void showDataType();
    void bindPmt(int edit, int spin, int& volts);

    int m_currentOn = 1;
    int m_channels = 4;
    int m_dataType = 0;
    int m_pmt1 = 0;
    int m_pmt2 = 0;
};
