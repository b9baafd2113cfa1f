// SetAllCellsDlg.h -- "Set All Selected Cells": asks for the value written into every selected
// cell.
#pragma once

#include <string>

#include <ui/Dialog.h>

class CSetAllCellsDlg : public CDialog {
public:
    explicit CSetAllCellsDlg(wxWindow* parent = nullptr);
    std::string m_value;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
