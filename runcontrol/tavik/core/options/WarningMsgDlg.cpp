// WarningMsgDlg.cpp -- the warning filter of the scan controller's packet texts.
#include <tavikcore/TavikDoc.h>
#include <tavikcore/WarningMsgDlg.h>

#include <sclutil/SclUtil.h>

#include <os/Profile.h>
#include <algorithm>

namespace {

// The scan controller's client library reports its instrument errors with the texts of the
// command utility's error table: indexes 0 to 12, 13 meaning none.
constexpr int kEscErrorTexts = 13;

int numTotalEscErrors()
{
    return kEscErrorTexts;
}

const char* errorMsg(const int* index)
{
    return ESCErrMsg(nullptr, index);
}

std::string trimBlanks(const char* text)
{
    std::string s(text);
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

CWarningMsgDlg::CWarningMsgDlg(void* parent)
{
    (void)parent;
    m_nCount = numTotalEscErrors();
    if (m_nCount <= 0) {
        m_nCount = 0;
        return;
    }
    const std::size_t count = std::size_t(m_nCount);
    m_naEnabled.assign(count, 1);
    m_naSuppressed.assign(count, 0);
    m_csaTexts.assign(count, {});
    for (int i = 0; i < m_nCount; ++i) {
        const char* text = errorMsg(&i);
        m_csaTexts[std::size_t(i)] = text ? text : "";
    }
    const std::string file = CTavikDoc::GetDataSystemPath() + "Preferences.ini";
    for (int i = 0; i < m_nCount; ++i) {
        char value[5] = {};
        const std::string key = std::to_string(i);
        GetPrivateProfileString("Warning Messages", key.c_str(), "1", value, sizeof value, file.c_str());
        // Only an explicit "0" hides a text; anything else a site wrote shows it.
        m_naEnabled[std::size_t(i)] = trimBlanks(value) == "0" ? 0 : 1;
        m_index[m_csaTexts[std::size_t(i)]] = i;
    }
}

BOOL CWarningMsgDlg::IsWarningShown(const std::string& text) const
{
    // A text the library does not list is not the site's to filter: it is shown.
    const auto it = m_index.find(text);
    if (it == m_index.end())
        return TRUE;
    const std::size_t i = std::size_t(it->second);
    return m_naEnabled[i] != 0 && m_naSuppressed[i] == 0;
}

void CWarningMsgDlg::SuppressWarning(const std::string& text)
{
    const auto it = m_index.find(text);
    if (it != m_index.end())
        m_naSuppressed[std::size_t(it->second)] = 1;
}

void CWarningMsgDlg::ClearSuppressions()
{
    std::fill(m_naSuppressed.begin(), m_naSuppressed.end(), 0);
}
