// LastRunRecord.cpp -- per application, the plate and run of a four-pass run on a 384-well plate.
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/Messages.h>
#include <tavikcore/ProfileText.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TextUtil.h>

#include <os/Numbers.h>
#include <os/Profile.h>
#include <sampleio/CapNaming.h>

#include <algorithm>

using namespace tavik;

namespace {

// Fallback that Read hands to the naming layer when the stored value has no usable position;
// m_nIndexPosition is not set from it.
int defaultIndexPosition()
{
    return CProtocolOptions::Get().GetIndexOrder(0, 0);
}

// The next blank-separated token of `text` from `at`; `at` moves behind it.
bool nextToken(const std::string& text, std::size_t& at, std::string& token)
{
    std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos)
        return false;
    // For the last token find returns npos, the largest size_t, so min ends the token at the end
    // of the text.
    std::size_t end = std::min(text.find(' ', start), text.size());
    token = text.substr(start, end - start);
    at = end;
    return true;
}

} // namespace

// Has to run before Read or Write, because it sets the key and file they use and sizes m_used. It
// does not set m_csSection, which the profile calls also need.
void CLastRunRecord::Init(const std::string& application, CTavikDoc* document)
{
    int capillaries = 96, wells = 96;
    CSampleioNaming::GetInstrumentType(&capillaries, &wells);
    // One flag per pass over the plate: 384 wells with 96 capillaries give 4 flags, 96 wells give
    // 1. A capillary count of zero or less also gives 1 and avoids the division.
    m_used.assign(std::size_t(capillaries > 0 ? wells / capillaries : 1), 0);
    m_csKey = std::string(kStr51635) + " " + application;
    m_pDoc = document;
    m_csFile = (document ? document->m_csDataSystemPath : std::string()) + "Preferences.ini";
}

// Falls back to -1 for a missing or unreadable offset. atoi gives 0 for text that is no number, so
// a 0 is believed only when the text is exactly "0".
BOOL CLastRunRecord::ReadOffset()
{
    std::string text = trim(readProfileString(m_csSection, kStr51636, "-1", m_csFile).substr(0, 20));
    m_nBufferOffset = os::atoi(text.c_str());
    if (m_nBufferOffset == 0 && text != "0")
        m_nBufferOffset = -1;
    return TRUE;
}

BOOL CLastRunRecord::WriteOffset()
{
    if (!WritePrivateProfileString(m_csSection.c_str(), kStr51636, os::format("%d", m_nBufferOffset).c_str(),
                                   m_csFile.c_str()))
        return showMessage("Failed to write to " + m_csFile + "\\" + m_csSection + "\\" + kStr51636);
    return TRUE;
}

// Parses what Write stores, in order: plate, run, position, flags, folder. The split is at blanks,
// so the two IDs must hold none. A value that ends early still returns TRUE, and the members not
// reached keep what they held before the call.
BOOL CLastRunRecord::Read()
{
    const std::string value = trim(readProfileString(m_csSection, m_csKey, "", m_csFile));
    std::size_t at = 0;
    std::string token;
    if (!nextToken(value, at, token))
        return TRUE;
    m_csPlateID = token;
    if (!nextToken(value, at, token))
        return TRUE;
    m_csRunID = iequals(token, "NULL") ? std::string() : token;
    if (!nextToken(value, at, token)) {
        CSampleioNaming::SetIndexPosition(defaultIndexPosition());
        return TRUE;
    }
    // The file counts positions from 1, the member from 0: "2" becomes 1, while "0" and "5" fall
    // outside 0 to 3 and become -1. A result of 0 has to come from exactly "1".
    m_nIndexPosition = os::atoi(token.c_str()) - 1;
    if (m_nIndexPosition < 0 || m_nIndexPosition > 3 || (m_nIndexPosition == 0 && token != "1")) {
        m_nIndexPosition = -1;
        CSampleioNaming::SetIndexPosition(defaultIndexPosition());
    } else
        CSampleioNaming::SetIndexPosition(m_nIndexPosition);
    // A token that is no flag ends the flags; it was read all the same, so the run folder is
    // what follows it.
    for (std::size_t flag = 0; flag < m_used.size(); ++flag) {
        if (!nextToken(value, at, token))
            break;
        int bit = os::atoi(token.c_str());
        if (bit != 0 && bit != 1)
            break;
        m_used[flag] = static_cast<unsigned char>(bit);
    }
    std::string folder = trim(value.substr(at));
    if (folder.size() > 2 && folder.front() == '"' && folder.back() == '"')
        folder = folder.substr(1, folder.size() - 2);
    if (m_pDoc)
        m_pDoc->m_csRunFolder = folder;
    return TRUE;
}

// Needs a position from 0 to 3 and otherwise returns FALSE without a message or a write. The
// current position is marked used first, so the stored flags include it: plate P1, no run ID,
// position 1, four clear flags and folder /d give P1 NULL 2 0 1 0 0 "/d".
BOOL CLastRunRecord::Write()
{
    if (m_nIndexPosition < 0 || m_nIndexPosition > 3)
        return FALSE;
    if (std::size_t(m_nIndexPosition) < m_used.size())
        m_used[std::size_t(m_nIndexPosition)] = 1;
    // An empty run ID is written as NULL to hold its place; otherwise Read would take the position
    // for the run ID.
    std::string value = os::format("%s %s %d", m_csPlateID.c_str(),
                                   m_csRunID.empty() ? "NULL" : m_csRunID.c_str(), m_nIndexPosition + 1);
    for (unsigned char flag : m_used)
        value += os::format(" %d", int(flag));
    value += " \"" + (m_pDoc ? m_pDoc->m_csRunFolder : std::string()) + "\"";
    if (!WritePrivateProfileString(m_csSection.c_str(), m_csKey.c_str(), value.c_str(), m_csFile.c_str()))
        return showMessage("Failed to write to " + m_csFile + "\\" + m_csSection + "\\" + m_csKey);
    return TRUE;
}

// Stores an empty value, which Read takes as no record. The used flags and the buffer offset stay
// as they are; ClearUsedPositions resets the flags.
BOOL CLastRunRecord::Clear()
{
    m_csPlateID.clear();
    m_csRunID.clear();
    m_csBarCode.clear();
    m_nIndexPosition = -1;
    return WritePrivateProfileString(m_csSection.c_str(), m_csKey.c_str(), "", m_csFile.c_str()) ? TRUE
                                                                                                 : FALSE;
}

// A record without a plate ID, or without flags, counts as complete: no pass is left to wait for.
BOOL CLastRunRecord::IsComplete() const
{
    return m_csPlateID.empty() || m_used.empty() ||
           std::all_of(m_used.begin(), m_used.end(), [](unsigned char f) { return f == 1; });
}

BOOL CLastRunRecord::IsPositionUsed(int position) const
{
    return position >= 0 && std::size_t(position) < m_used.size() && m_used[std::size_t(position)] == 1;
}

// Plate and run are compared only when both pointers are given, and a mismatch means not finished.
// A position of -1 counts as finished whatever the flags say.
BOOL CLastRunRecord::IsFinished(const char* plate, const char* run) const
{
    if (plate && run && (m_csPlateID != plate || m_csRunID != run))
        return FALSE;
    return m_nIndexPosition == -1 ? TRUE : IsComplete();
}

void CLastRunRecord::GetPlateRun(std::string* plate, std::string* run, std::string* barCode) const
{
    if (plate)
        *plate = m_csPlateID;
    if (run)
        *run = m_csRunID;
    if (barCode)
        *barCode = m_csBarCode;
}

// A null argument leaves its member unchanged, whereas an empty string clears it.
void CLastRunRecord::SetPlateRun(const char* plate, const char* run, const char* barCode)
{
    if (plate)
        m_csPlateID = plate;
    if (run)
        m_csRunID = run;
    if (barCode)
        m_csBarCode = barCode;
}

void CLastRunRecord::ClearUsedPositions()
{
    std::fill(m_used.begin(), m_used.end(), 0);
}
