// TavikDoc.h -- the run document: placeholders of protocol lines, last-run records, the activity
// log's persistence and the run title.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ui/Document.h>
#include <ui/Types.h>

#include <tavik/LastRunRecord.h>

struct CAttributes;
class CTavikViews;

class CTavikDoc : public CDocument {
public:
    CTavikDoc();
    ~CTavikDoc() override;

    /// The windows, or null while there are none (then run and sleep values read as 0).
    static void SetViews(CTavikViews* views) { ms_views = views; }
    static CTavikViews* GetTaskView() { return ms_views; }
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
    BOOL m_bRunFolderUsed = FALSE;
    int m_nScanRate = 0;

    // Last-run records, one per application.
    void CreateLastRunRecords(const std::vector<std::string>& applications);
    static CLastRunRecord* GetLastRunRecord();
    static void GetLastPlateRun(std::string* plate, std::string* run);
    static BOOL IsLastRunFinished(const char* plate, const char* run);
    static BOOL ReadWriteLastRuns(BOOL load, BOOL offsetOnly);
    void RefreshTitle();
    void SetRunTitle(const char* plate, const char* run);
    void SetTitle(const char* title) override;
    const std::string& GetShownTitle() const { return GetTitle(); }

    // The activity log in Tavik.ini.
    BOOL ReadHistoryList();
    BOOL SaveHistoryList();
    std::vector<std::string> m_csaHistoryRows;
    int m_nFirstHistoryRow = 0, m_nSavedHistoryRows = 0;

private:
    std::map<std::string, std::vector<int>> m_placeholders;
    static CTavikViews* ms_views;
    static CTavikDoc* ms_document;
    static std::vector<std::unique_ptr<CLastRunRecord>> ms_lastRuns;
};
