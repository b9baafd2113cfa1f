// DataExchange.h -- moving int, float and string members to and from dialog controls, check boxes
// and option groups.
#pragma once

#include <string>

#include <wx/window.h>

#include <ui/Types.h>

/// One UpdateData round: to the controls (`m_bSaveAndValidate` false) or from them (true). A value
/// that does not parse stops the round: the user is told in a message box, the control gets the
/// focus and the round fails, leaving the member unchanged.
class CDataExchange {
public:
    CDataExchange(wxWindow* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    { }
    /// The control with `id`; null (and the round failed) when the dialog has none.
    wxWindow* PrepareCtrl(int id);
    /// Marks the round failed; later exchanges in it do nothing.
    void Fail() { m_failed = true; }
    bool failed() const { return m_failed; }

    BOOL m_bSaveAndValidate;
    wxWindow* m_pDlgWnd;

private:
    bool m_failed = false;
};

void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
/// A check box's state: 0 clear, 1 ticked.
void DDX_Check(CDataExchange* dx, int id, int& value);
/// The option buttons of the group that `firstId` opens (a RadioFirst and the Radio buttons after
/// it): the index of the chosen one, -1 when none is chosen (and -1 chooses none).
void DDX_Radio(CDataExchange* dx, int firstId, int& value);

/// Range checks, each right after its member's exchange: when saving, a value outside
/// [min, max] is refused with "Please enter an integer between %1 and %2." (or "a number"), the
/// control `id` gets the focus and the round fails. Nothing happens when loading or failed.
void DDV_MinMaxUInt(CDataExchange* dx, int id, long long value, unsigned min, unsigned max);
void DDV_MinMaxInt(CDataExchange* dx, int id, int value, int min, int max);
void DDV_MinMaxFloat(CDataExchange* dx, int id, float value, float min, float max);

namespace ui {
/// The text of a control: an edit's value, else its label.
std::string windowText(const wxWindow* window);
void setWindowText(wxWindow* window, const std::string& text);
} // namespace ui
