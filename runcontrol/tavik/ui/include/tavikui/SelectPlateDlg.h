// SelectPlateDlg.h -- "Select a Plate": the plate to inject before "Inject Samples and Run", typed,
// scanned or picked from the catalog's plates not finished, and on the 96-capillary instrument with
// 384-well plates the index position (the quadrant the capillaries take up).
#pragma once

#include <ui/Dialog.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/listbox.h>

class CPlateCatalogBoxTavik;
class CPlateEditCtrl;
class wxNotebook;
class wxRadioButton;

class CSelectPlateDlg : public CDialog {
public:
    enum {
        IDD_SELECT_PLATE = 219,
        IDD_SELECT_PLATE_384 = 223,
        IDC_NEW_PLATES = 1373,
        IDC_INCOMPLETE = 1434,
        IDC_TABS = 1435,
        IDC_PLATE_LABEL = 1427,
        IDC_LIST_LABEL = 1433,
        IDC_PLATE_ID = 59157,
        IDC_POSITION_0 = 1402, // top-left
        IDC_POSITION_1 = 1403, // top-right
        IDC_POSITION_2 = 1405, // bottom-right
        IDC_POSITION_3 = 1404, // bottom-left
        IDC_LABEL_0 = 1436,
        IDC_LABEL_1 = 1438,
        IDC_LABEL_2 = 1439,
        IDC_LABEL_3 = 1437,
    };

    /// What the dialog asks of the task view and the plate set-up window around it.
    struct Hooks {
        /// The run parameter page shows the catalog box's selected plate.
        std::function<void()> applyPlateParameters;
        /// The parameter pages go back to their backup.
        std::function<void()> reloadParameters;
        /// The plate set-up window imports a typed plate or sheet name as a new plate.
        std::function<BOOL(const std::string& name)> importSheet;
        /// The plate being edited in the plate set-up window, empty when none.
        std::function<std::string()> plateUnderEdit;
        /// The run image's column titles follow a newly chosen index position.
        std::function<void()> indexPositionChanged;
    };

    /// A list whose rows each carry a tip, shown for the row under the pointer.
    class CToolTipListBox : public wxListBox {
    public:
        CToolTipListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
        /// Appends a row with its tip; -1 when the list cannot take it.
        int AddString(const std::string& text, const std::string& tip = {});
        void ResetTips() { m_tips.clear(); }
        const std::string& TipOf(int row) const;

    private:
        void onMotion(wxMouseEvent& event);
        std::vector<std::string> m_tips;
        int m_nTipRow = -1;
    };

    /// One of the four index-position buttons: its place and the index position shown there.
    struct CIndexPosButton {
        int id = 0, labelId = 0, place = 0, number = 0;
        std::string label;
    };

    CSelectPlateDlg(CPlateCatalogBoxTavik& box, Hooks hooks = {}, wxWindow* parent = nullptr);
    ~CSelectPlateDlg() override;

    /// The label of a position button; see tavik::GetIndexPositionLabel.
    static std::string GetIndexPositionLabel(int place, int number);

    const std::string& GetPlateID() const { return m_csPlateID; }
    const std::string& GetRunID() const { return m_csRunID; }
    const std::string& GetSheetName() const { return m_csSheetName; }
    BOOL GetOverwriteAgreed() const { return m_bOverwrite; }
    /// The chosen place (0 to 3), -1 when none.
    int GetSelectedPlace() const { return m_nPlace; }
    /// Whether the incomplete plates' tab is the current one.
    BOOL IsIncompleteTab() const { return m_bIncompleteTab; }
    CToolTipListBox* GetNewPlatesList() const { return m_pNewList; }
    CToolTipListBox* GetIncompleteList() const { return m_pIncompleteList; }
    const std::array<CIndexPosButton, 4>& GetPositionButtons() const { return m_buttons; }
    /// Shows the tab of the new plates (0) or of the incomplete ones (1).
    void SelectTab(int tab);
    /// The dialog while one exists, so the main frame can end it for the plate set-up page.
    static CSelectPlateDlg* GetOpenDialog() { return ms_pOpen; }
    /// Ends the dialog as its Cancel button does.
    void Cancel() { OnCancel(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    BOOL Is384() const { return m_nTemplate == IDD_SELECT_PLATE_384; }
    BOOL FillLists();
    void OnNewPlateSelChange();
    void OnIncompleteSelChange();
    void OnPlateIdChange();
    void OnTabChange(int tab);
    void OnPlateEntry();
    BOOL ReadPlate(const std::string& plate, const std::string& run);
    void SelectPlace(int place);
    void UpdatePositionButtons();
    void RepaintLabels();
    std::string IndexPositionsOfSelection() const;
    void SetPlateLabel(bool verify);
    std::string PlateWord(std::string text) const;
    void EnableOK(bool enable);
    BOOL OkIncomplete();
    BOOL OkNewPlate();

    static CSelectPlateDlg* ms_pOpen;
    CPlateCatalogBoxTavik& m_box;
    Hooks m_hooks;
    int m_nTemplate;
    std::unique_ptr<CPlateEditCtrl> m_pPlateEdit;
    CToolTipListBox* m_pNewList = nullptr;
    CToolTipListBox* m_pIncompleteList = nullptr;
    wxNotebook* m_pTabs = nullptr;
    wxRadioButton* m_pNoPlace = nullptr;
    std::array<CIndexPosButton, 4> m_buttons{};
    BOOL m_bNext = FALSE; // "DEFAULT NEXT POSITION" is NEXT
    BOOL m_bIncompleteTab = FALSE;
    int m_nPlace = -1, m_nSavedPlace = -1;
    std::string m_csSavedText;
    // Per row: the new plates' bar codes and default indexes; the incomplete plates' bar codes, run
    // IDs and sheet names.
    std::vector<std::string> m_newPlates, m_newBarCodes;
    std::vector<int> m_newDefaultIndexes;
    std::vector<std::string> m_incPlates, m_incBarCodes, m_incRunIDs, m_incSheets;
    int m_nLastRow = -1;
    BOOL m_bScanner = FALSE;
    bool m_bSettingText = false;
    bool m_bEnded = false;
    std::string m_csPlateID, m_csRunID, m_csSheetName;
    BOOL m_bOverwrite = FALSE;
};

struct CPlateChoice;

namespace tavik {
/// "Select a Plate" run modally over `box`: what a task view's RunSelectPlateDialog does. IDOK with
/// plate, run, sheet and the overwrite answer in `choice`.
int RunSelectPlateDialog(CPlateCatalogBoxTavik& box, CPlateChoice& choice, CSelectPlateDlg::Hooks hooks = {},
                         wxWindow* parent = nullptr);
} // namespace tavik
