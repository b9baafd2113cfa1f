// Cellform.h -- CCellform, the modal "Plate Sample List" dialog: the 96 sample names of a 96-well
// plate in a table, with import and export of name files, a name check, a wider and a two-table
// layout, and a context menu for the selected cells.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <wx/font.h>
#include <wx/menu.h>

#include <cellform/SampleNames.h>
#include <cellform/TableCtrl.h>
#include <ui/Dialog.h>

class CCellform : public CDialog {
public:
    explicit CCellform(wxWindow* parent = nullptr);
    ~CCellform() override;

    void SetSampleName(int index, const char* name);
    std::string GetSampleName(int index) const;
    BOOL IsModified() const { return m_modified; }
    void SetTitleTail(const char* tail) { m_titleTail = tail ? tail : ""; }
    void SetViewOnlyMode(BOOL viewOnly) { m_viewOnly = viewOnly; }
    void SetMaxNameLength(int length) { m_maxNameLength = length; }
    void SetInitialLoadDir(const char* dir) { m_loadDir = dir ? dir : ""; }
    const std::string& GetInitialLoadDir() const { return m_loadDir; }
    void SetInitialSaveDir(const char* dir) { m_saveDir = dir ? dir : ""; }
    const std::string& GetInitialSaveDir() const { return m_saveDir; }

    /// Asks for a file and reads it into `names` (96 entries); TRUE after a successful import.
    BOOL ImportSamples(std::string* names);
    /// Asks for a file name and writes `names` there; TRUE after a successful export.
    BOOL ExportSamples(const std::string* names);
    static BOOL ReadSampleFile(std::string* names, const char* path, BOOL showMessages,
                               std::string* errorText);

    /// The full table (8 columns, plate rows A..H, by 12 rows, plate columns 1..12) and the halves
    /// (0: A..D, 1: E..H).
    CTableCtrl* GetFullTable() const { return m_tables[0].get(); }
    CTableCtrl* GetHalfTable(int half) const { return m_tables[1 + half].get(); }
    BOOL IsOneTable() const { return m_oneTable; }
    int GetSizeState() const { return m_sizeState; }

    // Hooks for derived dialogs.
    virtual void OnImport(const char* path, const std::string* names);
    virtual void OnExport(const char* path, const std::string* names);
    virtual BOOL CheckSyntaxOnExport() { return TRUE; }
    virtual BOOL CopyNamesOnClose() { return FALSE; }
    virtual BOOL ShowMsgOnClose() { return m_modified; }

protected:
    BOOL CheckNameSyntax();
    void ClearCells();
    static std::string GetDir(const char* path);
    void OnCommand(int command);
    void OnExpand();
    void OnShrink();
    void OnImportSamples();
    void OnExportSamples();
    void OnOK() override;
    void OnCancel() override;
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void CopySampleNames(std::string* names, BOOL copy);
    void CopyState(BOOL toFull);
    void SetSampleNames(const std::string* names);
    void SwitchSize(BOOL expand);
    void CalcWidths();
    void ShowHideCtrls(BOOL full);
    void setAllSelected(const std::string& value);

    std::string m_loadDir;
    std::string m_saveDir;
    std::array<std::unique_ptr<CTableCtrl>, 3> m_tables;
    BOOL m_firstShow = TRUE;
    std::array<int, 3> m_widths{};
    int m_sizeState = 0;
    int m_initialWidth = 0;
    std::array<int, 6> m_buttonOffsets{};
    int m_gap = 0;
    std::array<std::string, cellform::kWells> m_names;
    BOOL m_modified = FALSE;
    int m_oneTableHeight = 0;
    int m_twoTableHeight = 0;
    int m_rightHalfOffset = 0;
    BOOL m_oneTable = TRUE;
    std::string m_titleTail;
    BOOL m_viewOnly = FALSE;
    int m_maxNameLength = 2147483647;
    wxMenu m_menu;
    wxFont m_font;
};
