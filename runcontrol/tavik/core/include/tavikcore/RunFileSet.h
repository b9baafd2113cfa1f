// RunFileSet.h -- the standard headers, file names and file-name stems of the run being prepared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <ui/Types.h>

class CTavikDoc;

/// One 632-byte standard header, one final file name and one file-name stem per capillary, in
/// capillary order; what the run document hands to the scan controller for the run's files.
class CRunFileSet {
public:
    static constexpr std::size_t kHeaderSize = 632;

    explicit CRunFileSet(int capillaries);

    void SetFileStem(int capillary, const std::string& text);
    std::string GetFileStem(int capillary) const;
    /// The header bytes of every capillary; their size in bytes goes to `size` when given.
    const unsigned char* GetHeaders(std::size_t* size = nullptr) const;
    const std::vector<std::string>& GetFileNames() const { return m_csaFileNames; }
    int GetCount() const { return m_nCount; }
    int GetUsedCount() const { return m_nUsed; }

    /// Fills every header from the current plate and the run and sleep parameters, and the file
    /// names from the wells' final file names; FALSE after a message when two used capillaries
    /// would write the same file.
    BOOL Build(const CTavikDoc& document);

private:
    std::vector<unsigned char> m_headers;
    std::vector<std::string> m_csaFileNames;
    std::vector<std::string> m_csaStems;
    int m_nCount = 0;
    int m_nUsed = 0;
};
