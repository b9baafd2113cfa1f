// ParamTemplate.h -- parameter templates: small text files of key and value lines that save the
// contents of a view's parameter controls and put them back, binding each key to a control.
#pragma once

#include <ui/Types.h>

#include <map>
#include <string>
#include <vector>

class CPlateSetupLog;
class CPlateCatalogBoxTavik;

/// The controls a template reads and fills, by control ID.
class CTemplateWindow {
public:
    virtual ~CTemplateWindow() = default;
    virtual void SetDlgItemText(UINT id, const std::string& text) = 0;
    virtual std::string GetDlgItemText(UINT id) const = 0;
    /// The sample table's cell of a well (plate layout), the base-caller combo (50312).
    virtual void SetSampleCell(int /*well*/, const std::string& /*text*/) { }
    virtual std::string GetSampleCell(int /*well*/) const { return {}; }
    /// Selects the first item beginning with `normalized`, adding it when no item equals it.
    virtual void SelectBaseCaller(const std::string& /*normalized*/) { }
};

class CParamTemplate {
public:
    static constexpr char m_static_sSeparator = '\t';

    CParamTemplate();
    virtual ~CParamTemplate() = default;

    /// Reads the entries and indexes them: of a repeated key only the last occurrence counts.
    BOOL Load(const char* path);
    /// Puts every open entry into its control; the entries no control takes go to `pLeftovers`
    /// under the key as the file spells it.
    void SetScreenStrings(CTemplateWindow* pWnd, std::map<std::string, std::string>* pLeftovers);
    /// Rebuilds the entries from the controls.
    void GetScreenStrings(CTemplateWindow* pWnd);
    /// Writes the entries (typed ones only when they hold a value); the old file stays whole until
    /// the new one is.
    BOOL Save(const char* path);

    const std::vector<std::string>& GetKeys() const { return m_keys; }
    const std::vector<std::string>& GetValues() const { return m_values; }
    /// The value of an upper-case key, last occurrence; null when absent.
    const std::string* FindValue(const std::string& upperKey) const;

    /// One line of a template file, split as the file format reads it: FALSE for a line that
    /// holds no value.
    static BOOL SplitLine(const std::string& line, std::string& key, std::string& value);

protected:
    virtual std::string ParseKey(const std::string& key) { return key; }
    virtual CPlateSetupLog* GetPlateSetupLog();
    virtual UINT GetResID(const std::string& upperKey);
    virtual CTemplateWindow* GetView(const std::string&) { return nullptr; }
    virtual BOOL LoadFile(const char* path);

    void SetKeyRecognized(const std::string& upperKey);
    /// Appends an entry read from a source, its key through ParseKey; an emptied key drops it.
    void AddEntry(const std::string& key, const std::string& value);

    std::vector<std::string> m_keys, m_values;
    std::map<std::string, std::string> m_valueMap, m_controlMap, m_typeMap, m_indexMap;
    std::vector<unsigned char> m_recognized;
    CPlateCatalogBoxTavik* m_pCatalogBox = nullptr;
};

/// The plate set-up template (.tpl): the run parameters of the plate parameter view, and the
/// sample names by well.
class CPlateParamTemplate : public CParamTemplate {
public:
    explicit CPlateParamTemplate(class CChemistryBox* pChemistryBox = nullptr);
    virtual BOOL IsPSDFile() { return FALSE; }
    /// The chemistry, the base caller and the sample names first, then the run parameters.
    void SetScreenStrings(CTemplateWindow* pWnd, std::map<std::string, std::string>* pLeftovers);
    void GetScreenStrings(CTemplateWindow* pWnd);

protected:
    std::string ParseKey(const std::string& key) override;
    UINT GetResID(const std::string& upperKey) override;

    const std::string m_csWellNameSuffix = ".NAME";
    const std::string m_csChemistryKey = "CHEMISTRY";
    const std::string m_csBaseCallerKey = "BASE CALLER";
    class CChemistryBox* m_pChemistryBox;
};
