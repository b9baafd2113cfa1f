// DataExchange.cpp -- DDX for text, integer and floating-point members.
#include <ui/DataExchange.h>

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textentry.h>

namespace ui {

std::string windowText(const wxWindow* window)
{
    if (!window)
        return {};
    // wxTextEntry is not derived from wxWindow, so this casts across to a sibling base at run
    // time; a control without that base yields null and falls through to its label.
    if (auto* entry = dynamic_cast<const wxTextEntry*>(window))
        return entry->GetValue().utf8_string();
    return window->GetLabel().utf8_string();
}

void setWindowText(wxWindow* window, const std::string& text)
{
    if (!window)
        return;
    // ChangeValue, unlike SetValue, sends no text-changed event, so filling a dialog does not set
    // off its edit handlers.
    if (auto* entry = dynamic_cast<wxTextEntry*>(window))
        entry->ChangeValue(wxString::FromUTF8(text));
    else
        window->SetLabel(wxString::FromUTF8(text));
}

} // namespace ui

wxWindow* CDataExchange::PrepareCtrl(int id)
{
    // After one failure every later lookup returns null, so the remaining DDX calls leave their
    // members and controls untouched.
    if (m_failed || !m_pDlgWnd)
        return nullptr;
    wxWindow* control = m_pDlgWnd->FindWindow(ui::wxIdOf(id));
    if (!control)
        m_failed = true;
    return control;
}

namespace {

// Needs a non-null control. Focus is set after the message box closes, since the box takes the
// focus while open; Fail then makes PrepareCtrl refuse further lookups.
void failWith(CDataExchange* dx, wxWindow* control, const char* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    control->SetFocus();
    dx->Fail();
}

// Surrounding blanks are allowed; anything else after the number is not.
bool onlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    wxWindow* control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = ui::windowText(control);
    else
        ui::setWindowText(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    wxWindow* control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        ui::setWindowText(control, std::to_string(value));
        return;
    }
    const std::string text = ui::windowText(control);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
    // good number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // An end still at the start means no digits, as with empty text. "12 " passes and "12x" is
    // refused. The INT tests matter where long has 64 bits: 3000000000 fits there but not in an
    // int.
    if (end == text.c_str() || !onlyBlanks(end) || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        failWith(dx, control, "Please enter an integer.");
        return;
    }
    value = int(parsed);
}

namespace {

template <class T>
void exchangeReal(CDataExchange* dx, int id, T& value, int digits)
{
    wxWindow* control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        char text[64];
        // The caller passes the digits T can hold, so a float 0.1 shows as 0.1 and not as the
        // 0.100000001 its widened double would reveal.
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        ui::setWindowText(control, text);
        return;
    }
    const std::string text = ui::windowText(control);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow, so isfinite covers all
    // three without errno. The last test stops values such as 1e39, finite as a double but too
    // large for a float.
    if (end == text.c_str() || !onlyBlanks(end) || !std::isfinite(parsed) ||
        std::fabs(parsed) > double(std::numeric_limits<T>::max())) {
        failWith(dx, control, "Please enter a number.");
        return;
    }
    value = T(parsed);
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    exchangeReal(dx, id, value, FLT_DIG);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    exchangeReal(dx, id, value, DBL_DIG);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    // A null from PrepareCtrl stays null through the cast, so one test covers both a missing
    // control and one of another type; the latter does not mark the exchange as failed.
    auto* box = dynamic_cast<wxCheckBox*>(dx->PrepareCtrl(id));
    if (!box)
        return;
    if (dx->m_bSaveAndValidate)
        value = box->GetValue() ? 1 : 0;
    else
        box->SetValue(value != 0);
}

// The value is a zero-based index within the group, with -1 for no selection.
void DDX_Radio(CDataExchange* dx, int firstId, int& value)
{
    auto* first = dynamic_cast<wxRadioButton*>(dx->PrepareCtrl(firstId));
    if (!first)
        return;
    // The group: the first button and the siblings after it up to the next group's first.
    std::vector<wxRadioButton*> group{first};
    const wxWindowList& siblings = first->GetParent()->GetChildren();
    bool after = false;
    for (wxWindow* sibling : siblings) {
        if (sibling == first) {
            after = true;
            continue;
        }
        if (!after)
            continue;
        auto* button = dynamic_cast<wxRadioButton*>(sibling);
        // Any sibling that is not a radio button also ends the group, so a label placed between
        // two buttons cuts off the later ones.
        if (!button || button->HasFlag(wxRB_GROUP))
            break;
        group.push_back(button);
    }
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetValue())
                value = static_cast<int>(i);
        return;
    }
    // A value matching no index, such as -1, passes false to every button.
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i]->SetValue(static_cast<int>(i) == value);
}

namespace {

void refuseOutside(CDataExchange* dx, int id, bool inside, const char* kind, const std::string& min,
                   const std::string& max)
{
    // Runs after the matching DDX call. The failed test keeps a field that did not parse from
    // raising a second message about its old value.
    if (!dx->m_bSaveAndValidate || dx->failed() || inside)
        return;
    wxWindow* control = dx->PrepareCtrl(id);
    if (!control)
        return;
    const std::string text = std::string("Please enter ") + kind + " between " + min + " and " + max + ".";
    failWith(dx, control, text.c_str());
}

// %g drops trailing zeros, so a limit reads 0.5 where std::to_string would give 0.500000.
std::string shortNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

// The wider signed type keeps negatives intact: -1 compares below a min of 0, whereas as an
// unsigned it would become a huge number.
void DDV_MinMaxUInt(CDataExchange* dx, int id, long long value, unsigned min, unsigned max)
{
    refuseOutside(dx, id, value >= min && value <= max, "an integer", std::to_string(min),
                  std::to_string(max));
}

void DDV_MinMaxInt(CDataExchange* dx, int id, int value, int min, int max)
{
    refuseOutside(dx, id, value >= min && value <= max, "an integer", std::to_string(min),
                  std::to_string(max));
}

void DDV_MinMaxFloat(CDataExchange* dx, int id, float value, float min, float max)
{
    refuseOutside(dx, id, value >= min && value <= max, "a number", shortNumber(min), shortNumber(max));
}
