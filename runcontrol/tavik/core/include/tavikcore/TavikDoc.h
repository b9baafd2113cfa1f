// TavikDoc.h -- the run document: placeholders of protocol lines, last-run records, the activity
// log's persistence and the run title.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ui/Document.h>
#include <ui/Types.h>

#include <tavikcore/Events.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/MacrosAndApps.h>

struct CAttributes;
class CBaseCallOptions;
class CRunFileSet;
namespace os {
class NamedMapping;
}
class CTavikViews;
class CPelixLink;
class CPSDFileAddInjection;
class Sampleio;
class CPktcodec;

class CTavikDoc : public CDocument {
public:
    CTavikDoc();
    ~CTavikDoc() override;

    /// The windows, or null while there are none (then run and sleep values read as 0).
    static void SetViews(CTavikViews* views) { ms_views = views; }
    static CTavikViews* GetTaskView() { return ms_views; }
    /// The program's run document, or null while there is none.
    static CTavikDoc* GetDocument() { return ms_document; }
    /// The scan controller link, or null while there is none.
    static void SetLink(CPelixLink* link) { ms_link = link; }
    static CPelixLink* GetLink() { return ms_link; }
    /// The data-system folder the document's files lie in (ends with a separator).
    std::string m_csDataSystemPath;

    // Placeholders of protocol lines.
    void BuildPlaceholderMap();
    BOOL ExpandCommand(std::string& out, const std::string& command, int protocol, BOOL injectionOnly,
                       BOOL advanceBuffer);
    std::string FillPlaceholders(const std::string& command, int protocol, BOOL injectionOnly,
                                 BOOL advanceBuffer, BOOL report);
    std::string GetPlaceholderValue(int number, const CAttributes* attributes, int protocol,
                                    BOOL injectionOnly, BOOL advanceBuffer);
    static int FindScriptKeyword(const char* line, BOOL withBeginLoop);
    static BOOL StartsWithKeyword(const char* line, int id);
    /// Every pause keyword the engine times must be a placeholder keyword.
    BOOL CheckPauseKeywords() const;
    const std::map<std::string, std::vector<int>>& GetPlaceholderMap() const { return m_placeholders; }

    std::string m_csRunID, m_csRunFolder;
    /// The parameter sheet the operator chose with the plate of the coming injection, or "".
    std::string m_csParameterSheetName;
    BOOL m_bRunFolderUsed = FALSE;
    int m_nScanRate = 0;

    // Messages: each shows its box and returns 0, which callers return as their failure.
    static int ShowMessage(const char* text, unsigned type);
    static int ShowMessageId(unsigned id, unsigned type);
    /// String `id` with %1 to %3 filled (a2 and a3 may be null) behind `prefix` (may be null).
    static int ShowFormattedMessage(const char* prefix, unsigned id, const char* a1, const char* a2,
                                    const char* a3);

    // Instructions and closing.
    /// The override text when there is one, else the instruction text of protocol `i` of the
    /// current application.
    std::string GetInstructionText(int i) const;
    void ClearInstructionOverride();
    std::string m_csInstructionOverride;
    /// Asks before a running protocol step is abandoned; TRUE lets the program close.
    BOOL SaveModified();

    // Last-run records, one per application.
    void CreateLastRunRecords(const std::vector<std::string>& applications);
    static CLastRunRecord* GetLastRunRecord();
    static void GetLastPlateRun(std::string* plate, std::string* run);
    static BOOL IsLastRunFinished(const char* plate, const char* run);
    static BOOL ReadWriteLastRuns(BOOL load, BOOL offsetOnly);
    /// Start-up (TRUE) and an application switch (FALSE): the override dialog, the chemistry and
    /// plate catalog boxes, the index position and the run title of the current application.
    void RestoreRunState(BOOL initial);
    void RecreateOverrideDialog();
    void RefreshTitle();
    void SetRunTitle(const char* plate, const char* run);
    void SetTitle(const char* title) override;
    const std::string& GetShownTitle() const { return GetTitle(); }

    /// Start-up: the placeholder map, the protocol tables, the configuration files, the activity
    /// log, the last-run records and the storage folders, in that order; FALSE after a message.
    BOOL Initialize();
    CMacrosAndApps* GetTables() const { return m_tables.get(); }
    /// One data storage folder per application.
    std::vector<std::string> m_csaStoragePaths;
    /// The current application's storage folder (empty without one).
    std::string GetStoragePath() const;
    void SetStoragePath(const std::string& folder);
    /// A folder chosen for the current application's raw data: kept here, given to the plate
    /// catalog and written to Preferences.ini ("File Storage " and the application's name).
    void ChangeStoragePath(const std::string& folder);
    int m_nCapillaries = 96;

    // Folders from the registry; each ends with "/" (an empty value gives "/" alone).
    static std::string GetDataSystemPath();
    static std::string GetInstrumentControlPath();
    static std::string GetTemplatesPath();
    static std::string GetPsdPath();
    static std::string GetSclLogPath();
    static std::string GetSclPath();
    static std::string GetBaseCallingPath();
    static std::string GetAnalyzedDataPath();

    // Configuration files read at start-up.
    /// Corvex.ini of the data-system folder; the default application becomes the current one.
    BOOL ReadOptions(CMacrosAndApps& tables);
    /// BaseCall.ini of the base-calling folder.
    BOOL ReadBaseCallers();
    /// SpectralMatrix.ini of the data-system folder, one matrix per dye-set name.
    BOOL ReadSpectralMatrices();
    /// The installed arrays of Corvex.ini for the frame's instrument type (0 96, 3 48, 4 16
    /// capillaries); 1, or 0 after a message.
    static int ReadInstalledArrays(int type, const std::string& corvexIni);
    /// Counts (+1) or uncounts (-1) the capillaries beyond the installed arrays as disabled.
    static void MarkUninstalledCapillaries(int delta);
    /// Changes the installed arrays of Corvex.ini: a count other than -1 becomes pending, -1
    /// writes the pending count and applies it; 1, or 0 after a message.
    int SetInstalledArrays(int count);
    static int ms_nPendingInstalledArrays;
    /// The pause keywords of automation, without their unit, and the seconds of one unit.
    std::string m_csPauseKeywords[20];
    int m_nPauseUnitFactors[20] = {};
    void SplitPauseKeywords(const char* entries);
    /// The sample-file library object of the run.
    Sampleio* GetSampleio() const { return m_pSampleio.get(); }

    // The commands of protocol steps: the run's script file and log, the listing, the dry run.
    using CommandPair = std::pair<std::string, std::string>;
    BOOL StoreProtocolCommands(int eventId, const CEventOut::CCommandArray& commands);
    BOOL WriteSclFile(BOOL toLog, const std::vector<std::string>& lines);
    BOOL GetProtocolCommands(int protocol, int step, std::vector<CommandPair>& listing, BOOL sendFlag);
    BOOL CheckAllProtocols();
    std::vector<CommandPair> m_protocolListing;

    /// The operator changes the length of the running injection by `addedMinutes` (from the status
    /// bar, whose full run time is `currentRunTime` and which has counted `elapsedSeconds`). The
    /// new run time ends no sooner than 70 s from now and no later than the longest run; the
    /// current plate takes it, the task view lists the step again, and "RunLength mins" and
    /// "Pause=" go to the scan controller with tag 0 and into Tavik.scl. Returns the new run time,
    /// or -1 when nothing changed: no change left after the limits, or (said so) the run is over
    /// or has not reached its main pause.
    int ChangeRunLength(int addedMinutes, int currentRunTime, long long elapsedSeconds, BOOL running,
                        BOOL mainPauseReached);

    // The run's per-capillary headers. The run file set is made for the instrument's capillaries;
    // the read-back headers start with the capillary used, raw data and the identity matrix.
    void InitRunHeaders();
    CRunFileSet* GetRunFileSet() const { return m_pRunFileSet.get(); }
    BOOL BuildRunFileSet();
    std::vector<std::vector<unsigned char>> m_readBackHeaders;

    // The extended header of every capillary and the named mappings that hand them, with the
    // index position, to the scan controller's sample-file writer.
    std::vector<std::vector<unsigned char>> m_extendedHeaders;
    void ClearExtendedHeaders();
    BOOL CreateRunMappings();
    void CloseRunMappings();
    BOOL CheckPathLength(const char* plateID, int* remaining);
    /// The mappings, then the standard headers and file names in the scan controller's status
    /// database; FALSE at the first failure, with no mapping left open.
    BOOL PublishRun();
    /// The run ID and run folder (storage folder, "\\", plate ID and run ID) of the coming
    /// injection; with `record` the plate record and the catalog box's running plate take them
    /// too. FALSE when the path would be too long.
    BOOL PrepareRunPath(BOOL record);
    /// The run folder of a plate and run: the current application's storage folder, "\\", plate ID
    /// and run ID.
    std::string ComposeRunFolder(const std::string& plateID, const std::string& runID) const;
    /// FALSE after 53208 or 53209 when the scan controller is not running or still acquiring.
    BOOL CanStartProtocol();
    /// Whether the drives of the run folder and the analysed data hold the rest of the run
    /// (`options` null: the global base-calling options; `runTime` null: the current plate's run
    /// time, minutes). FALSE after a message when the space cannot be asked or the operator
    /// declines to go on with too little.
    BOOL CheckDiskSpace(const CBaseCallOptions* options, const int* runTime);
    BOOL m_bPathLengthAccepted = TRUE;
    /// The files in `folder` named (case-blind) one of `names` followed by `extension`.
    static int CountFilesToOverwrite(const std::string& folder, const std::string& extension,
                                     const std::vector<std::string>& names);
    std::string m_csBaseCallingPath;
    std::string m_csBaseCallingVersion;
    std::string m_csDyeSetNames[20];
    int m_nSpectralMatrices = 0;
    float m_fSpectralMatrix[10][4][4] = {};
    /// The instrument's capillary count and how many of them the installed arrays make usable
    /// (-1: unset).
    static int ms_nCapillaries;
    static int ms_nUsableCapillaries;

    // The activity log in Tavik.ini.
    BOOL ReadHistoryList();
    BOOL SaveHistoryList();
    std::vector<std::string> m_csaHistoryRows;
    int m_nFirstHistoryRow = 0, m_nSavedHistoryRows = 0;

    /// The stems and every capillary's extended header of the coming injection: from the plate
    /// record for the first injection (or without a sheet), from `parameterSheet` and the marker
    /// dialog (`markerDialogOut` points to it while it runs) for a later one. FALSE after a
    /// message or a cancelled dialog; a later injection's carried values are then as before.
    BOOL PrepareInjection(CPSDFileAddInjection* parameterSheet, void** markerDialogOut);

    /// The main window's message for a program Run_Script started that ended (or could not
    /// start); its handler hands it on here.
    static constexpr UINT kMsgScriptEnded = 0x842;
    static LRESULT OnScriptEnded(WPARAM wParam, LPARAM lParam);

    // Acquisition state of the run.
    void SetAcquiring(BOOL acquiring, BOOL running);
    /// After a send error during a scan: wait for the scan to start again.
    void WaitForScanStart();
    BOOL m_bWaitingForFirstScan = FALSE, m_bAcquiring = FALSE, m_bAcquisitionStarted = FALSE;

    // Intake of the scans the scan controller writes, and the electropherogram of a capillary
    // (ScanIntake.cpp, Electropherogram.cpp).
    BOOL OnScanData(const CPktcodec& packet);
    BOOL OpenRunFiles(const CPktcodec& packet);
    /// Closes the run files; with `paths` first collects every capillary's sample-file path.
    void CloseRunFiles(std::vector<std::string>* paths);
    void FeedCurrentMonitor(const CPktcodec& packet);
    BOOL LoadElectropherogram();
    std::string GetChannelLabel(int channel) const;
    /// The brick class of a current against the current settings' thresholds (2 .. -2).
    int ClassifyCurrent(std::uint32_t current) const;
    struct CCurrentThresholds {
        std::uint32_t upperLimit = 0, upperMarginal = 0, lowerMarginal = 0, lowerLimit = 0;
    } m_currentThresholds;
    BOOL m_bRunFilesOpen = FALSE, m_bCapillaryCheckArmed = FALSE, m_bTrailerExpected = TRUE;
    BOOL m_bFirstDataPending = FALSE, m_bIntakeOpen = FALSE, m_bCurrentMonitorActive = FALSE;
    std::uint32_t m_nScansTaken = 0;
    std::uint16_t m_nScanLength = 0;
    std::uint8_t m_nChannelCount = 0;
    int m_nSelectedCapillary = 0;

private:
    /// Runs one step on a dry-run id, answering every command at once.
    BOOL RunDry(int id, int protocol, int step, int mode);
    std::map<std::string, std::vector<int>> m_placeholders;
    std::unique_ptr<CMacrosAndApps> m_tables;
    std::unique_ptr<Sampleio> m_pSampleio;
    std::unique_ptr<CRunFileSet> m_pRunFileSet;
    std::vector<std::unique_ptr<os::NamedMapping>> m_headerMappings;
    std::unique_ptr<os::NamedMapping> m_indexMapping;
    static CTavikViews* ms_views;
    static inline CPelixLink* ms_link = nullptr;
    static CTavikDoc* ms_document;
    static std::vector<std::unique_ptr<CLastRunRecord>> ms_lastRuns;
};
