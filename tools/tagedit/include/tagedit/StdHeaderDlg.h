// StdHeaderDlg.h -- CStdHeaderDlg: the modeless "Standard Header" window, the fields of a sample
// file's standard header as name and value rows, read-only, copied to the clipboard as text.
#pragma once

#include <tagedit/StandardHeaderRows.h>

#include <ui/Dialog.h>

#include <array>
#include <cstdint>

class wxListCtrl;

class CStdHeaderDlg : public CDialog {
    DECLARE_DYNAMIC(CStdHeaderDlg)
public:
    /// The window over `header` (it only reads it, once, when it is created); `ownerSlot` (may be
    /// null) is the frame's pointer to this window, set to null when the window goes away.
    CStdHeaderDlg(const std::array<std::uint8_t, 632>* header, CStdHeaderDlg** ownerSlot,
                  wxWindow* parent = nullptr);
    ~CStdHeaderDlg() override;

    wxListCtrl* GetList() const { return m_list; }
    /// Puts the selected rows on the clipboard ("name, value" and CR LF each); with no row
    /// selected the clipboard stays as it was.
    void CopySelection();

protected:
    BOOL OnInitDialog() override;
    /// Close destroys the window (and this object); Escape only hides it.
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    const std::array<std::uint8_t, 632>* m_header;
    CStdHeaderDlg** m_ownerSlot;
    std::vector<tagedit::HeaderRow> m_rows;
    wxListCtrl* m_list = nullptr;
    int m_margin = 0;
    wxRect m_closeButton;
};
