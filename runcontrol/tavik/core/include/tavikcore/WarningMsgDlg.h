// WarningMsgDlg.h -- which of the scan controller's warning texts the operator is shown: the
// site's choice in Preferences.ini and the texts the operator silenced for the current run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <ui/Types.h>

/// The filter the main frame owns. Its settings window is never made, so the class is the filter
/// alone and needs no window toolkit.
class CWarningMsgDlg {
public:
    /// Loads the texts of the scan controller's client library and the enabled flags of section
    /// "Warning Messages" of the data-system folder's Preferences.ini; nothing is suppressed.
    explicit CWarningMsgDlg(void* parent = nullptr);

    BOOL IsWarningShown(const std::string& text) const;
    void SuppressWarning(const std::string& text);
    void ClearSuppressions();

    int GetCount() const { return m_nCount; }

private:
    int m_nCount = 0;
    std::vector<int> m_naEnabled, m_naSuppressed;
    std::vector<std::string> m_csaTexts;
    std::map<std::string, int> m_index;
};
