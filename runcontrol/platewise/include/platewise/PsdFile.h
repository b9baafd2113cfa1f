// PsdFile.h -- parameter sheets: the key/value lists of a plate sheet, and the sheet of one
// injection of a running plate with the values carried from injection to injection.
#pragma once

#include <platewise/ExtendedHeader.h>
#include <platewise/ExtraAttr.h>
#include <platewise/ParamTemplate.h>

#include <memory>
#include <set>

struct IPsdReader;

class CPSDFile : public CPlateParamTemplate {
public:
    explicit CPSDFile(CChemistryBox* pChemistryBox = nullptr);
    ~CPSDFile() override;
    CPSDFile(const CPSDFile&) = delete;
    CPSDFile& operator=(const CPSDFile&) = delete;
    BOOL IsPSDFile() override { return TRUE; }
    const std::string& GetInitError() const { return m_csInitError; }
    /// Applies a loaded sheet; the keys nothing takes go to `userDefined` as the sheet spells them.
    void SetScreenStrings(CTemplateWindow* pWnd, std::map<std::string, std::string>& userDefined);

protected:
    std::string ParseKey(const std::string& key) override;
    /// Imports the sheet through the import server; FALSE with the server's error.
    BOOL LoadFile(const char* path) override;
    void AddPlateKeyToSkip(const std::string& name) { m_plateKeysToSkip.insert(name); }
    void AddWellKeyToSkip(const std::string& name) { m_wellKeysToSkip.insert(name); }

    std::string m_csInitError;
    std::map<std::string, int> m_wellFileMap, m_wellMarkerMap;
    std::set<std::string> m_plateKeysToSkip, m_wellKeysToSkip;
    int m_nWells = 96;
    IPsdReader* m_pServer = nullptr;
};

class CPSDFileAddInjection : public CPSDFile, public platewise::CHeaderSheet {
public:
    static constexpr int m_static_nFirstInjection = 1;

    struct CValues {
        std::string csMarkerName;
        std::vector<std::string> csaSampleNames; ///< one per capillary of an injection, or none
        std::string csPlateSetRemaining;
    };
    static CValues m_static_valuesToBeCarried, m_static_BackUp_valuesToBeCarried;

    CPSDFileAddInjection(int nInjection = 1, const char* pszPath = nullptr, const char* pszBarCode = nullptr);

    /// Imports the sheet (none without a path), applies it to the catalog box and, for a later
    /// injection, takes its sample names, marker names and extra values.
    BOOL Load(int& bMarkerMissing, int& bNoSampleNames, std::string& plateID, std::string& plateSetMessage);
    std::string Modify(const std::string& key) override;
    /// Appends the injection's extra values (the plate's for -1) and its number; FALSE, with a
    /// message, when an item cannot be written for any reason but room.
    BOOL WriteAttributes(std::vector<std::uint8_t>& header, int index) override;
    BOOL IsFirstInjection() override { return m_nInjection == m_static_nFirstInjection; }
    BOOL IsPSDFile() override { return FALSE; }
    const std::string& GetPath() const { return m_csPath; }
    void SetMarkerName(const char* name);
    void SetPlateID(const char* id);
    void CopySampleNames();
    CExtraAttr* GetExtraAttr() { return m_pExtraAttr.get(); }

    static void SetInitialValuesToBeCarried(const char* pszMarkerName, const char* pszPlateSetRemaining);
    /// The names of the wells each capillary of the injection runs, by well.
    static void SetInitialValuesToBeCarried(const std::vector<std::string>& sampleNamesByWell);
    static void ClearValuesToBeCarried() { m_static_valuesToBeCarried = {}; }
    static void BackupValuesToBeCarried() { m_static_BackUp_valuesToBeCarried = m_static_valuesToBeCarried; }
    static void RestoreValuesToBeCarried() { m_static_valuesToBeCarried = m_static_BackUp_valuesToBeCarried; }
    static const std::string& GetMarkerNameToBeCarried() { return m_static_valuesToBeCarried.csMarkerName; }
    static const std::string& GetPlateSetRemaining()
    {
        return m_static_valuesToBeCarried.csPlateSetRemaining;
    }
    static void SetPlateSetRemaining(const char* text)
    {
        m_static_valuesToBeCarried.csPlateSetRemaining = text ? text : "";
    }
    static BOOL HasSampleNamesToCopy() { return !m_static_valuesToBeCarried.csaSampleNames.empty(); }
    /// Shows `pszText` (copied) in a message box that does not wait for an answer; a later call
    /// opens another box. The help context is not used. Defined by the window library, Platewise.
    static void AsyncMessageBox(const char* pszText, UINT nType, UINT nIDHelp);
    /// Closes the newest box AsyncMessageBox opened, unanswered; FALSE when it is not showing.
    static BOOL CloseMessageBox();

protected:
    CPlateSetupLog* GetPlateSetupLog() override { return nullptr; }

private:
    int m_nInjection;
    std::set<std::string> m_plateKeysPlain, m_wellKeysPlain;
    std::string m_csPrefix;
    std::string m_csPath;
    std::string m_csBarCode;
    std::unique_ptr<CExtraAttr> m_pExtraAttr;
};
