// PlateFile.h -- one plate record on disk: an extended-header stream in the catalog folder, named
// after the plate and its run ID.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CPlateCatalogBoxTavik;

class CPlateFile {
public:
    /// One value of a plate file bound for a record variable (`well` 0 for plate-level ones).
    struct CAssignment {
        int nVarID = 0;
        int nWell = 0;
        bool bInt = false;
        std::string value;
    };

    CPlateFile();

    /// Reads and parses the file; read errors go to the main window as their text, parse errors
    /// give FALSE silently. `created` receives the file's time (its modification time).
    BOOL Load(const char* path, time_t* created);
    /// Writes the data whole beside the file and renames it over; a replaced file keeps its time
    /// (and so its place in the catalog). Errors are shown in a message box; the old file stays.
    BOOL Save(const char* path, time_t* created);
    void SetData(std::vector<std::uint8_t> data) { m_data = std::move(data); }
    const std::vector<std::uint8_t>& GetData() const { return m_data; }
    /// Parses `bytes` as a plate file's contents (what Load does after reading).
    BOOL Parse(std::span<const std::uint8_t> bytes);

    std::string GetPlateID() const { return value("PLATE ID"); }
    std::string GetApplication() const { return value("CHEMISTRY.APPLICATION"); }
    const std::string& GetRunID() const { return m_runID; }
    void SetRunID(std::string runID) { m_runID = std::move(runID); }
    time_t GetCreationTime() const { return m_created; }
    void SetCreationTime(time_t t) { m_created = t; }
    const std::map<std::string, std::string>& KeyValues() const { return m_values; }
    const std::map<std::string, std::string>& KeyTypes() const { return m_types; }

    /// The record values the parsed keys give, and the keys kept as extra attributes (as stored),
    /// by the translation of the application (type 2: plate sets).
    void Resolve(int nAppType, std::vector<CAssignment>& values,
                 std::vector<std::pair<std::string, std::string>>& extras) const;
    /// Writes the parsed values into the box's current record.
    BOOL WriteToBox(CPlateCatalogBoxTavik* pBox);

    /// The plate files of `folder` (Windows-style), oldest first, ties by name: plate names and run
    /// IDs. A missing folder is an empty catalog; one that cannot be read shows "Invalid path:\n"
    /// and the folder, and gives FALSE.
    static BOOL ListPlateFiles(const char* folder, std::vector<std::string>* names,
                               std::vector<std::string>* runIDs);
    static BOOL RemoveFile(const char* path, int bReport);
    static BOOL ConvertPlateSetKey(std::string& key, std::string* pUpper, int nDirection);
    /// Splits a file name without extension into plate name and run ID.
    static void SplitFileName(const std::string& stem, std::string& name, std::string& runID);
    /// The variable (and well) of an upper-case plate-file key; false for keys without one.
    static bool LookUpKey(const std::string& upperKey, int& nVarID, int& nWell);

private:
    std::string value(const char* key) const;
    bool parseList(const std::string& prefix, int depth);
    bool parseItems(const std::string& prefix, const std::uint8_t*& cursor, long long pairs, int depth);

    std::map<std::string, std::string> m_types;
    std::map<std::string, std::string> m_values;
    std::vector<std::uint8_t> m_data;
    std::string m_runID;
    time_t m_created = 0;
};
