// quantwx/CDefineGridCellsDlg.h -- "Define Grid Cells": the rows and columns of the grids the user
// is about to draw, stored as the grid class's defaults.
#pragma once

#include <corewx/ModalDialogs.h>

#include <cstdint>

/// Control IDs of template 163.
inline constexpr int IDC_GRID_ROWS = 1061;
inline constexpr int IDC_GRID_COLUMNS = 1062;

class CDefineGridCellsDlg : public CXModalDlg {
    DECLARE_DYNAMIC(CDefineGridCellsDlg)
public:
    explicit CDefineGridCellsDlg(wxWindow* parent = nullptr);

    /// Values refused: the caller shows a fresh dialog.
    static constexpr std::int32_t kRefused = 0;
    static constexpr std::int32_t kStored = 1;
    static constexpr std::int32_t kCancelled = 2;
    std::int32_t result = kRefused;

    static constexpr const char* kBadValues =
        "Row and column values must be integers greater than %d and less than %d!";

protected:
    BOOL OnInitDialog() override;
    /// Stores valid values, or shows why they were refused; closes with OK either way.
    void OnOK() override;
    void OnCancel() override;
};
