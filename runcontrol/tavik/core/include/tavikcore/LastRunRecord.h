// LastRunRecord.h -- per application, the plate and run of a four-pass run on a 384-well plate.
#pragma once

#include <string>
#include <vector>

#include <ui/Types.h>

// Holds one plate and run with bar code and used positions, plus the section, key and file names
// that locate its stored form.
class CTavikDoc;

class CLastRunRecord {
public:
    // Leaves the key and file names empty and the document null; Init receives the application and
    // document separately.
    CLastRunRecord() = default;
    void Init(const std::string& application, CTavikDoc* document);

    BOOL ReadOffset();
    BOOL WriteOffset();
    BOOL Read();
    BOOL Write();
    BOOL Clear();
    BOOL IsComplete() const;
    BOOL IsPositionUsed(int position) const;
    BOOL IsFinished(const char* plate, const char* run) const;
    void GetPlateRun(std::string* plate, std::string* run, std::string* barCode) const;
    void SetPlateRun(const char* plate, const char* run, const char* barCode);
    void ClearUsedPositions();

    int m_nBufferOffset = -1;
    std::string m_csPlateID, m_csRunID, m_csBarCode;
    int m_nIndexPosition = -1;
    // Starts empty, so indexing it before it is sized would be out of bounds.
    std::vector<unsigned char> m_used;
    std::string m_csSection = "4x96", m_csKey, m_csFile;
    // Not deleted with the record; copies of a record share the same document.
    CTavikDoc* m_pDoc = nullptr;
};
