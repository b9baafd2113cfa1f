// PlateParamChecks.cpp -- the plate parameter view's checks of what was entered, their messages
// and the offer to open the set-up log.
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSetupLog.h>
#include <platewise/RunIds.h>

#include <cellform/SampleFormView.h>
#include <os/Root.h>
#include <os/Spawn.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include <strings.h>
#include <sys/wait.h>

#include <thread>

namespace {

/// Starts `program` with one argument, found on PATH, without a shell; FALSE when it cannot
/// be started. The child is reaped when it ends.
bool startViewer(const char* program, const std::string& argument)
{
    const pid_t pid = os::spawnProcess(program, {program, argument}, true);
    if (pid < 0)
        return false;
    // waitpid blocks until the viewer is closed, so it runs in a detached thread of its own, with
    // the pid copied into it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

std::string CPlateParamView::GetOutOfRangeMsg(const platewise::CInfo& info, BOOL bIllegal) const
{
    return platewise::outOfRangeMessage(info, GetDlgItemText(info.m_nLabelID), bIllegal);
}

// Shows the text alone, or with the offer to open the log. The offer is made on request, and also
// when the box is modified without being in its edit regime.
void CPlateParamView::ShowWrongValueMsg(const char* text, BOOL bOfferLog)
{
    const BOOL offer = bOfferLog || (m_pBox && m_pBox->IsModified() && !m_pBox->IsInEditRegime());
    // In automation the texts go to the run-control program like the catalog's own messages; its
    // answer 0 is not OK, so no log opens where nobody may be watching.
    if (!offer) {
        platewise::showMessage(text, MB_OK);
        return;
    }
    const std::string question = std::string(text) + "\n" + "Do you want to see the Plate Setup Log?";
    // The second button, Cancel, is the default, so pressing Enter without reading does not open
    // the log.
    if (platewise::showMessage(question.c_str(), MB_OKCANCEL | MB_DEFBUTTON2) != IDOK)
        return;
    if (m_pBox)
        m_pBox->GetPlateSetupLog()->Close();
    // The spreadsheet program first, a viewer of the desktop's choice when it cannot be started.
    const std::string path = os::hostPath(CPlateSetupLog::GetLogFilePath()).string();
    // Evaluated from left to right: xdg-open is tried only if localc could not be started.
    if (startViewer("localc", path) || startViewer("xdg-open", path))
        return;
    // The operator asked for the log: where no viewer can show it, they can still open the file.
    const std::string where =
        "The Plate Setup Log cannot be shown: no viewer could be started.\nThe log is the file\n" + path;
    platewise::showMessage(where.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Stops at the first entry that fails, so the operator gets one message at a time. An entry counts
// for its own application type, or for all of them when that is -1. Only a check from the screen
// switches pages and moves the focus; a check of stored values just shows the message.
BOOL CPlateParamView::checkGroup(int group, BOOL bFromScreen)
{
    const int app = appType();
    for (const platewise::CInfo& info : m_checks[std::size_t(group)]) {
        if (info.m_nApplication != -1 && info.m_nApplication != app)
            continue;
        platewise::CheckKind kind;
        if (bFromScreen)
            kind = platewise::checkText(info, GetDlgItemText(info.m_nCtrlID));
        else if (!info.m_pValue)
            continue;
        else
            kind = platewise::checkStored(info);
        if (kind == platewise::kCheckPassed)
            continue;
        const std::string message = GetOutOfRangeMsg(info, kind == platewise::kCheckIllegal);
        if (bFromScreen) {
            // The page is brought up before the message, so the field in question is already in
            // view. Group 5 belongs to no tab page and needs no switch.
            platewise::sendToMainWindow(GetMessage(SHOW_PLATE_SETUP_PAGE), 0, 0);
            if (group < 5)
                SetInstrParTabPage(group);
        }
        ShowWrongValueMsg(message.c_str(), FALSE);
        if (bFromScreen) {
            m_bPlateIDTouched = FALSE;
            if (wxWindow* w = GetDlgItem(int(info.m_nCtrlID)))
                w->SetFocus();
        }
        return FALSE;
    }
    return TRUE;
}

// Checks group 5 first, then the page in front, then the others, so an error on the visible page
// is reported before one that would switch away from it. With page 3 in front the order is 5, 3,
// 0, 1, 2, 4; for stored values it is 5, 0, 1, 2, 3, 4.
BOOL CPlateParamView::CheckValues(BOOL bFromScreen)
{
    if (bFromScreen)
        m_bPlateIDTouched = FALSE;
    if (!checkGroup(5, bFromScreen))
        return FALSE;
    const int current = m_pTab ? m_pTab->GetCurSel() : -1;
    if (bFromScreen && current >= 0 && !checkGroup(current, TRUE))
        return FALSE;
    for (int g = 0; g < 5; ++g)
        if (!(bFromScreen && g == current) && !checkGroup(g, bFromScreen))
            return FALSE;
    return TRUE;
}

// The array must hold at least m_nWells names. Without bFromTable the names are only checked, and
// blanks are refused. With it, they are merged with the sample table, tested for duplicates and
// normalized, which can change both the array and the table.
BOOL CPlateParamView::CheckSampleNameSyntax(std::string* names, BOOL bFromTable)
{
    const int wells = m_nWells;
    // Shows the message itself and returns true when the name is too long. The length counts
    // bytes: with a limit of 50, a name of 53 is reported as 3 too many.
    auto tooLong = [&](const std::string& name) {
        if (int(name.size()) <= m_nMaxSampleNameLen)
            return false;
        const std::string text =
            "Sample name '" + name +
            "' would create file path with length exceeding the maximum allowed for Windows NT (260) by " +
            std::to_string(int(name.size()) - m_nMaxSampleNameLen) + " character(s).";
        ShowWrongValueMsg(text.c_str(), FALSE);
        return true;
    };
    auto characterProblem = [](const std::string& name, int well, bool blankForbidden) {
        return platewise::sampleNameCharacterProblem(name, Sampleio::GetCapFileSuffix(well, false),
                                                     blankForbidden);
    };
    if (!bFromTable) {
        for (int i = 0; i < wells; ++i) {
            const std::string& name = names[i];
            if (const std::string problem = characterProblem(name, i, true); !problem.empty()) {
                ShowWrongValueMsg(problem.c_str(), FALSE);
                return FALSE;
            }
            if (tooLong(name))
                return FALSE;
        }
        return TRUE;
    }
    std::vector<std::string> table(static_cast<std::size_t>(wells));
    if (m_pSampleForm) {
        CTableCtrl* t = m_pSampleForm->GetSampleListCtrl();
        for (int c = 0; c < t->GetNumColumns(); ++c)
            for (int r = 0; r < t->GetNumRows(); ++r) {
                // The table's layout need not match the well order, so each cell is put at the
                // index of its well. Cells whose index is out of range are left out, and wells
                // without a cell stay empty.
                const int index = Sampleio::GetCapIndex(r, c, false, false);
                if (index >= 0 && index < wells)
                    table[std::size_t(index)] = t->GetCellText(r, c);
            }
    }
    std::vector<std::string> merged(static_cast<std::size_t>(wells));
    // A name passed in wins over the table's text; the table only fills the gaps.
    for (int i = 0; i < wells; ++i)
        merged[std::size_t(i)] = names[i].empty() ? table[std::size_t(i)] : names[i];
    if (!m_static_IniAttributes.m_bAllowDuplicateSampleNames) {
        for (int i = 0; i < wells; ++i) {
            const std::string& a = merged[std::size_t(i)];
            // Empty names, and wells whose table cell says they are not used, do not start a
            // comparison, so they may occur many times.
            if (a.empty() || Sampleio::IsNotUsedCapillary(table[std::size_t(i)].c_str()))
                continue;
            for (int j = i + 1; j < wells; ++j) {
                // Upper and lower case count as equal: "Plate1" and "PLATE1" are duplicates.
                if (::strcasecmp(a.c_str(), merged[std::size_t(j)].c_str()) != 0)
                    continue;
                SetInstrParTabPage(2);
                const std::string text = "Duplicated sample/file names detected: '" + a + "'.";
                ShowWrongValueMsg(text.c_str(), FALSE);
                return FALSE;
            }
        }
    }
    // Wells are checked and rewritten one after another, so when a later well fails, the earlier
    // ones may already have been changed.
    for (int i = 0; i < wells; ++i) {
        const std::string name = merged[std::size_t(i)];
        // The table turns blanks into underscores; control bytes and names of dots only would
        // still reach the file names.
        if (const std::string problem = characterProblem(name, i, false); !problem.empty()) {
            SetInstrParTabPage(2);
            ShowWrongValueMsg(problem.c_str(), FALSE);
            return FALSE;
        }
        // Tested here first so that the sample page is in front before tooLong shows its message.
        // Leading and trailing blanks still count, as they are removed only below.
        if (int(name.size()) > m_nMaxSampleNameLen) {
            SetInstrParTabPage(2);
            tooLong(name);
            return FALSE;
        }
        // Cuts the outer blanks and turns the inner ones into underscores: " A 1 " becomes "A_1".
        // A name of blanks only becomes empty.
        const std::size_t first = name.find_first_not_of(' ');
        const std::string trimmed = first == std::string::npos
                                        ? std::string()
                                        : name.substr(first, name.find_last_not_of(' ') - first + 1);
        std::string underscored = trimmed;
        for (char& ch : underscored)
            if (ch == ' ')
                ch = '_';
        if (underscored == name)
            continue;
        // The marker of an unused well keeps its inner blank in the table. An entry of the array
        // that was empty stays empty, even if its cell is rewritten.
        SetSampleCellByIndex(i, Sampleio::IsNotUsedCapillary(trimmed.c_str()) ? trimmed : underscored);
        if (!names[i].empty())
            names[i] = underscored;
    }
    return TRUE;
}
