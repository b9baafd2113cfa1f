// MacrosAndApps.h -- the protocol tables: applications, protocols, status digits and step scripts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ui/Types.h>

/// A step script: its lines, each ended by a NUL, then one more NUL.
using CMacro = std::vector<char>;

/// The protocols of one application.
class CMacros {
public:
    explicit CMacros(std::string name) : m_csApplication(std::move(name)) { }

    std::vector<std::string> m_csProtocolNames;
    std::vector<std::string> m_csInstructions;
    std::vector<std::string> m_csStatusDigits;
    std::vector<bool> m_bSpecificRow;
    std::vector<std::string> m_csAbortTitles;
    std::string m_csApplication;
    std::string m_csStartDigits;
    bool m_bStartRowSeen = false;
    bool m_bStartRowSpecific = false;
    std::vector<std::vector<const CMacro*>> m_stepMacros;
    std::vector<const CMacro*> m_abortMacros;
    /// Per protocol (not per row): a specific row that overrides a general one brings its own names.
    std::vector<std::vector<std::string>> m_stepNames;
    const CMacro* m_sleepMacro = nullptr;
    const CMacro* m_abortSleepMacro = nullptr;
    int m_nType = 0;
    std::string m_csReferenceDigits, m_csReferenceRow;
    std::string m_csVersionInformation;

    int FindProtocol(const std::string& name) const;
};

/// The three protocol files of the data-system folder, loaded once at start-up.
class CMacrosAndApps {
public:
    /// `dataSystemFolder` ends with a separator; the three files lie in it.
    explicit CMacrosAndApps(const std::string& dataSystemFolder);
    ~CMacrosAndApps();
    CMacrosAndApps(const CMacrosAndApps&) = delete;
    CMacrosAndApps& operator=(const CMacrosAndApps&) = delete;

    /// The files read, for a caller that keeps them elsewhere.
    std::string m_csProtocolsFile, m_csMacroFile, m_csInstructionsFile;

    BOOL LoadProtocols();
    BOOL LoadMacros();
    BOOL LoadInstructions();

    int GetApplicationCount() const { return int(m_apps.size()); }
    CMacros* GetApplication(int i) const { return m_apps.at(std::size_t(i)).get(); }
    const std::vector<std::string>& GetStepKeys() const { return m_stepKeys; }
    const std::vector<std::string>& GetDistinctProtocols() const { return m_distinctProtocols; }

    // The current application (program-wide).
    static int GetCurrentApplication() { return ms_nCurrent; }
    void SetCurrentApplication(int i);
    static const std::vector<std::string>& GetProtocolList();
    static int GetProtocolCount();
    static std::string GetStatusDigits(int i);
    static std::string GetProtocolTitle(int i, BOOL normal);
    static int GetStepCount(int i);
    static std::string GetStepNames(int i, int j);
    static const char* GetMacroStart(int i, BOOL normal, int j);
    static const char* GetMacroEnd(int i, BOOL normal, int j);
    static std::string GetInstructions(int i);
    static std::string GetApplicationName();
    static int GetApplicationType();
    static BOOL IsGenotyping() { return GetApplicationType() == 1; }
    static BOOL UsesDyeNames() { return IsGenotyping(); }
    static BOOL IsSnp() { return GetApplicationType() == 2; }
    static BOOL IsGenotypingOrSnp() { return GetApplicationType() == 1 || GetApplicationType() == 2; }
    static BOOL IsUserCommand(const char* line);

private:
    BOOL AddRow(CMacros& app, const std::string& fullName, const std::string& protocol, bool specific,
                const std::string& digits, std::vector<std::string> stepNames);
    BOOL Preprocess(const std::vector<std::string>& lines, CMacro& macro);
    BOOL ReadMacroSection(const std::string& section, CMacro& macro);
    static const CMacro* Pick(int i, BOOL normal, int j);

    std::vector<std::string> m_stepKeys, m_keyProtocols, m_keySuffixes;
    std::vector<int> m_keyStepNumbers;
    std::vector<std::unique_ptr<CMacros>> m_apps;
    std::vector<std::string> m_abortSections, m_distinctProtocols;
    std::vector<std::unique_ptr<CMacro>> m_stepMacroStore, m_abortMacroStore;
    CMacro m_sleepMacro, m_abortSleepMacro;
    std::map<std::string, std::vector<std::string>> m_insertCache;

    static int ms_nCurrent;
    static CMacros* ms_pCurrent;
};
