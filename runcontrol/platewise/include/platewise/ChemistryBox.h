// ChemistryBox.h -- the chemistries of Chemistry.ini that fit the current application and the
// instrument's lasers, as records box 227, and the laser-mode table and filter.
#pragma once

#include <ledgrid/InterfaceBox.h>

class CPlateViewLink;

#include <map>
#include <string>
#include <vector>

class CChemistryBox : public CInterfaceBox {
public:
    enum CAppType { kSequencing = 0, kGenotyping = 1, kSNPGenotyping = 2 };

    struct CAttributes {
        std::string m_csName;
        std::string m_csBase[4];
        std::string m_csDye[4];
        std::string m_csFilter[4];
        std::string m_csBeamsplitter[3];
        std::string m_csLaserMode;
        std::string m_csApplication;
    };

    struct CLaserMode {
        int nCode;
        const char* pszName;
        const char* pszUpperName;
        const char* pszAlt1;
        const char* pszAlt2;
    };
    static const CLaserMode m_static_csLaserModes[3];
    static constexpr char m_static_sSeparator = '\t';

    CChemistryBox(CLedgridWnd* pParent, CLedgridWnd* pButtonParent);

    static int GetStyle() { return 0x1130; }
    unsigned GetID() override { return 227; }
    unsigned GetItemNameID() override { return 0; }

    const CAttributes& GetAttributes() const { return m_attributes; }
    BOOL IsValidEntry(CAttributes& entry);
    BOOL Contains(int index, const char* name) const;
    int GetLazerModeIndex(const char* name) const;
    /// The code of a laser mode name or alias, case aside; -1 for a name not in the table. The
    /// same answer as GetLazerModeIndex, for callers without a chemistry box at hand.
    static int LaserModeCode(const char* name);
    static BOOL SetLaserModeFilter(const char* name);
    static BOOL LaserModeCompatible(const char* mode, int bNeedsAll);
    static const std::string& GetLaserModeFilter() { return m_csLaserModeFilter; }
    void SetCurrentApp(const char* name, int type);
    void SetSkipSelChange(int b) { m_bSkipSelChange = b; }
    int GetCurChemistryIndex() const { return GetCurRecordIndex(); }
    int GetCount() const { return int(m_records.size()); }
    const std::vector<CAttributes>& GetRecords() const { return m_records; }

    /// The parameter view whose chemistry texts the box fills and takes (null: none).
    void SetPlateView(CPlateViewLink* pView) { m_pView = pView; }
    CPlateViewLink* GetPlateView() const { return m_pView; }

    /// Its list got the focus: the view finishes a plate ID entry.
    void OnSetFocus() override;

    int ShowMessage(unsigned nID, unsigned nType) override;
    int ShowMessage(const char* pszText, unsigned nType) override;

    /// Splits the text of a chemistry file into its entries; a header without its closing bracket
    /// ends the parse with a message and answers what the message answered.
    BOOL ParseBuffer(const std::string& text, const std::string& shownPath);

protected:
    void OnInitialize(CLedgridWnd* pView) override;
    BOOL InitRecordNamesList(CLedgridWnd* pParent, std::vector<std::string>* pNames) override;
    BOOL InitValuesForRecord(CLedgridWnd* pParent, std::string& strName, const CInitType* pInit) override;
    void OnLoadRecord(CLedgridWnd* pView, int bRecord, int bSkipEnable) override;
    void OnSaveRecord(CLedgridWnd* pView, CMultiCopy* pMC, std::string& strName, int bDefaultData, int bSave,
                      int bNewRecord) override;
    void OnEnable(CLedgridWnd* pWnd, int bEnable) override;
    void OnEnableControl(CLedgridWnd* pWnd, unsigned nCtrlID, int bEnable) override;

private:
    std::string GetErrorMsg(const std::string& path, const std::string& line) const;

    CAttributes m_attributes;
    CPlateViewLink* m_pView = nullptr;
    std::vector<CAttributes> m_records;
    int m_bSkipSelChange = 0;
    std::map<std::string, std::string> m_nameMap; // upper-case alias -> code
    std::map<int, std::string> m_codeMap; // code -> display name
    std::string m_csCurrentApp;
    int m_nCurrentAppType = kSequencing;
    BOOL m_bThreeBeamsplitters = FALSE;
    int m_nRecordIndex = 0;

    static std::string m_csLaserModeFilter;
};
