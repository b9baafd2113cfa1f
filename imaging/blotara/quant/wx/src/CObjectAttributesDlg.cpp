// CObjectAttributesDlg.cpp -- template 139, the stored preferences into the class defaults on
// opening, and OK's field-by-field store that stops at the first refused field.
#include "quantwx/CObjectAttributesDlg.h"

#include "DialogItemInt.h"
#include "quantwx/ColourChooser.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MGrid.h>
#include <os/Numbers.h>
#include <settings/CPreferences.h>
#include <ui/DataExchange.h>
#include <ui/MessageBox.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <climits>
#include <string>

// Edits the defaults for drawn objects: pen, line width, grid size, and how name and comment are
// shown. Opening reads the preferences into the controls and members, and pushes most of them into
// the MDrawObject and MGrid defaults straight away. OK then takes the fields in a fixed order,
// saving and applying each before it looks at the next. A refused number gets a message and its
// stored value back, and the dialog stays open with the earlier fields already stored. The members
// remember the last known values, so an unchanged number or tick is not saved again.
IMPLEMENT_DYNAMIC(CObjectAttributesDlg, CXModalDlg)

COLORREF CObjectAttributesDlg::editColor = 0;

namespace {

using ui::ControlKind;

// The two drop lists start empty here; OnInitDialog adds their entries from kPositions.
const ui::DialogTemplate& objectAttributesTemplate()
{
    static const ui::DialogTemplate tpl{
        139,
        "Object Attributes",
        230,
        136,
        {
            {ControlKind::GroupBox, -1, "Pen", 7, 4, 92, 54},
            {ControlKind::Button, IDC_ATTR_COLOR, "&Color:", 14, 17, 36, 14},
            {ControlKind::Placeholder, IDC_ATTR_SAMPLE, "", 56, 17, 36, 14},
            {ControlKind::Static, -1, "Si&ze:", 14, 39, 36, 10},
            {ControlKind::Edit, IDC_ATTR_PEN_SIZE, "", 56, 37, 20, 13},
            {ControlKind::GroupBox, -1, "Line/Polyline", 7, 62, 92, 34},
            {ControlKind::Static, -1, "&Width:", 14, 77, 36, 10},
            {ControlKind::Edit, IDC_ATTR_LINE_WIDTH, "", 56, 75, 20, 13},
            {ControlKind::GroupBox, -1, "Grid", 106, 4, 117, 54},
            {ControlKind::Static, -1, "&Row:", 113, 19, 36, 10},
            {ControlKind::Edit, IDC_ATTR_GRID_ROWS, "", 156, 17, 30, 13},
            {ControlKind::Static, -1, "Co&lumn:", 113, 39, 36, 10},
            {ControlKind::Edit, IDC_ATTR_GRID_COLUMNS, "", 156, 37, 30, 13},
            {ControlKind::GroupBox, -1, "Display with Object", 106, 62, 117, 50},
            {ControlKind::CheckBox, IDC_ATTR_SHOW_NAME, "N&ame:", 113, 75, 52, 12},
            {ControlKind::DropList, IDC_ATTR_NAME_POSITION, "", 168, 74, 50, 13},
            {ControlKind::CheckBox, IDC_ATTR_SHOW_COMMENT, "C&omment:", 113, 93, 52, 12},
            {ControlKind::DropList, IDC_ATTR_COMMENT_POSITION, "", 168, 92, 50, 13},
            {ControlKind::DefaultButton, IDOK, "OK", 7, 116, 50, 14},
            {ControlKind::Button, IDCANCEL, "Cancel", 63, 116, 50, 14},
        }};
    return tpl;
}

// The index of each text is its stored position code, so the order must agree with positionOf and
// selectPosition.
constexpr const char* kPositions[] = {"Top", "Center", "Bottom"};

/// The standard decimal-to-integer reading: blanks, a sign, the digits up to the first other
/// character; 0 without digits. Kept within 32 bits.
int leadingInt(const std::string& text)
{
    // The clamp matters where long is wider than int: a bare cast could turn 4294967297 into 1,
    // which would pass the range checks in OnOK.
    const long value = os::strtol(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

/// The position code of a list's text: "Top" 0, "Center" 1, anything else 2.
int positionOf(const std::string& text)
{
    // An empty text, as from a list with nothing selected, also gives 2.
    return text == kPositions[0] ? 0 : text == kPositions[1] ? 1 : 2;
}

// Selects by text rather than by index. A code other than 0 or 1 shows "Bottom", in line with
// positionOf, and the first entry is the fallback when the text is not in the list.
void selectPosition(wxWindow* window, int position)
{
    auto* list = dynamic_cast<wxChoice*>(window);
    if (!list)
        return;
    const int entry = list->FindString(kPositions[position == 0 ? 0 : position == 1 ? 1 : 2], true);
    list->SetSelection(entry == wxNOT_FOUND ? 0 : entry);
}

// Empty when the window is absent or is not a choice list.
std::string selectedText(wxWindow* window)
{
    auto* list = dynamic_cast<wxChoice*>(window);
    return list ? list->GetStringSelection().utf8_string() : std::string();
}

// An absent box, or a window of another kind, counts as not ticked.
bool ticked(wxWindow* window)
{
    auto* box = dynamic_cast<wxCheckBox*>(window);
    return box && box->GetValue();
}

} // namespace

CObjectAttributesDlg::CObjectAttributesDlg(CPreferences& preferences, wxWindow* parent)
    : CXModalDlg(objectAttributesTemplate(), parent), m_preferences(preferences)
{ }

// As in MFC, each range check directly follows the transfer of its own field. The fields here are
// the text members; OnOK reads the controls itself and applies its own checks.
void CObjectAttributesDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ATTR_PEN_SIZE, sizeText);
    DDV_MinMaxInt(dx, IDC_ATTR_PEN_SIZE, sizeText, 1, 9);
    DDX_Text(dx, IDC_ATTR_GRID_ROWS, rowsText);
    DDV_MinMaxInt(dx, IDC_ATTR_GRID_ROWS, rowsText, 1, 999);
    DDX_Text(dx, IDC_ATTR_LINE_WIDTH, widthText);
    DDV_MinMaxInt(dx, IDC_ATTR_LINE_WIDTH, widthText, 0, 99);
    DDX_Text(dx, IDC_ATTR_GRID_COLUMNS, columnsText);
    DDV_MinMaxInt(dx, IDC_ATTR_GRID_COLUMNS, columnsText, 1, 999);
}

COLORREF CObjectAttributesDlg::storedColor()
{
    // Keeps the low byte of each stored part, so a stored 300 becomes 44 and -1 becomes 255.
    const auto low = [](int v) { return v & 0xFF; };
    return RGB(low(m_preferences.LoadObjectAttrPenColorRed()),
               low(m_preferences.LoadObjectAttrPenColorGreen()),
               low(m_preferences.LoadObjectAttrPenColorBlue()));
}

BOOL CObjectAttributesDlg::OnInitDialog()
{
    CXModalDlg::OnInitDialog();
    // The entries must be in the lists before selectPosition searches them further down.
    for (int id : {IDC_ATTR_NAME_POSITION, IDC_ATTR_COMMENT_POSITION})
        if (auto* list = dynamic_cast<wxChoice*>(GetDlgItem(id)))
            for (const char* text : kPositions)
                list->Append(text);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnColor(); }, ui::wxIdOf(IDC_ATTR_COLOR));

    // The stored colour goes to three places: editColor for the sample, the class default, and
    // color, which OnOK applies again when no new colour was chosen.
    editColor = storedColor();
    MDrawObject::setDefaultPenColor(editColor);
    color = editColor;
    showSample();

    // Fills one number field and hands the value back, so that each call can set the member and
    // the class default from the same reading. The character limits 1, 2 and 3 go with the largest
    // values 9, 99 and 999.
    const auto loadEdit = [this](int id, unsigned limit, int value) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id))) {
            edit->SetMaxLength(limit);
            edit->ChangeValue(std::to_string(value));
        }
        return value;
    };
    penSize = loadEdit(IDC_ATTR_PEN_SIZE, 1, m_preferences.LoadObjectAttrPenSize());
    MDrawObject::setDefaultPenSize(penSize);
    lineWidth = loadEdit(IDC_ATTR_LINE_WIDTH, 2, m_preferences.LoadObjectAttrLineWidth());
    MDrawObject::setDefaultLineWidth(lineWidth);
    gridRows = loadEdit(IDC_ATTR_GRID_ROWS, 3, m_preferences.LoadObjectAttrGridRow());
    MGrid::setDefaultRows(gridRows);
    gridColumns = loadEdit(IDC_ATTR_GRID_COLUMNS, 3, m_preferences.LoadObjectAttrGridColumn());
    MGrid::setDefaultColumns(gridColumns);

    const int storedShowName = m_preferences.LoadObjectAttrShowName();
    namePosition = m_preferences.LoadObjectAttrNamePosition();
    const int storedShowComment = m_preferences.LoadObjectAttrShowComment();
    commentPosition = m_preferences.LoadObjectAttrCommentPosition();
    selectPosition(GetDlgItem(IDC_ATTR_NAME_POSITION), namePosition);
    selectPosition(GetDlgItem(IDC_ATTR_COMMENT_POSITION), commentPosition);

    // Reduced to 0 or 1 because OnOK compares these members with a tick read as 0 or 1. A stored 5
    // becomes 1, so a box left ticked causes no save.
    showName = storedShowName != 0 ? 1 : 0;
    showComment = storedShowComment != 0 ? 1 : 0;
    if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_ATTR_SHOW_NAME)))
        box->SetValue(showName != 0);
    if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_ATTR_SHOW_COMMENT)))
        box->SetValue(showComment != 0);
    MDrawObject::setDefaultShowName(showName);
    MDrawObject::setDefaultShowComment(showComment);
    colorChanged = 0;
    return TRUE;
}

// Paints editColor and not color, so a choice is visible before OK takes it over.
void CObjectAttributesDlg::showSample()
{
    if (wxWindow* sample = GetDlgItem(IDC_ATTR_SAMPLE)) {
        sample->SetBackgroundColour(
            wxColour(GetRValue(editColor), GetGValue(editColor), GetBValue(editColor)));
        sample->Show();
        sample->Refresh();
    }
}

void CObjectAttributesDlg::OnColor()
{
    editColor = storedColor();
    const std::optional<COLORREF> chosen = quantwx::chooseColour(editColor);
    if (!chosen)
        return;
    editColor = *chosen;
    showSample();
    // Tells OnOK to copy editColor into color and save its three parts; until then the preferences
    // keep the old colour.
    colorChanged = 1;
}

// Puts the stored number back in a field after its entry was refused.
void CObjectAttributesDlg::restore(int id, int stored)
{
    SetDlgItemText(id, std::to_string(stored));
}

void CObjectAttributesDlg::OnOK()
{
    // The colour comes before the number checks, so it stays saved even if a later field is
    // refused.
    if (colorChanged) {
        color = editColor;
        m_preferences.SaveObjectAttrPenColorRed(GetRValue(color));
        m_preferences.SaveObjectAttrPenColorGreen(GetGValue(color));
        m_preferences.SaveObjectAttrPenColorBlue(GetBValue(color));
    }
    MDrawObject::setDefaultPenColor(color);

    // Read afresh so that a refusal can show what the preferences hold now.
    int stored = m_preferences.LoadObjectAttrPenSize();
    const int size = leadingInt(GetDlgItemText(IDC_ATTR_PEN_SIZE));
    // Text without digits reads as 0 and is refused here along with a typed 0. The message gets 0
    // and 10, the nearest values outside the range.
    if (size < 1 || size > 9) {
        AfxMessageBox(quantwx::formatBounds(kBadPenSize, 0, 10).c_str(), MB_OK | MB_ICONINFORMATION);
        restore(IDC_ATTR_PEN_SIZE, stored);
        return;
    }
    if (size != penSize) {
        m_preferences.SaveObjectAttrPenSize(size);
        penSize = size;
    }
    MDrawObject::setDefaultPenSize(size);

    stored = m_preferences.LoadObjectAttrLineWidth();
    const std::string widthText = GetDlgItemText(IDC_ATTR_LINE_WIDTH);
    const int width = leadingInt(widthText);
    // Zero is a valid width, but leadingInt also gives 0 for text without digits, so it is
    // accepted only when the text is exactly "0". Both "abc" and "00" are refused.
    if (width < 0 || (width == 0 && widthText != "0")) {
        AfxMessageBox(kBadLineWidth, MB_OK | MB_ICONEXCLAMATION);
        restore(IDC_ATTR_LINE_WIDTH, stored);
        return;
    }
    if (width != lineWidth) {
        m_preferences.SaveObjectAttrLineWidth(width);
        lineWidth = width;
    }
    MDrawObject::setDefaultLineWidth(width);

    // Lets one loop serve both grid fields. Member pointers name the preference calls, kept refers
    // to the dialog's own member so that assigning to it updates the dialog, and apply sets the
    // MGrid default.
    struct GridField {
        int id;
        int (CPreferences::*load)();
        void (CPreferences::*save)(int);
        std::int32_t& kept;
        void (*apply)(int);
    };
    const GridField grid[] = {
        {IDC_ATTR_GRID_ROWS, &CPreferences::LoadObjectAttrGridRow, &CPreferences::SaveObjectAttrGridRow,
         gridRows, &MGrid::setDefaultRows},
        {IDC_ATTR_GRID_COLUMNS, &CPreferences::LoadObjectAttrGridColumn,
         &CPreferences::SaveObjectAttrGridColumn, gridColumns, &MGrid::setDefaultColumns},
    };
    // Rows are finished before columns are looked at: with 20 rows and 0 columns, the 20 is saved
    // and applied, and then the columns are refused.
    for (const GridField& field : grid) {
        stored = (m_preferences.*field.load)();
        const int value = leadingInt(GetDlgItemText(field.id));
        if (value < 1 || value > 999) {
            AfxMessageBox(quantwx::formatBounds(kBadGrid, 0, 1000).c_str(), MB_OK | MB_ICONEXCLAMATION);
            restore(field.id, stored);
            return;
        }
        if (value != field.kept) {
            (m_preferences.*field.save)(value);
            field.kept = value;
        }
        field.apply(value);
    }

    const int nameShown = ticked(GetDlgItem(IDC_ATTR_SHOW_NAME)) ? 1 : 0;
    if (nameShown != showName) {
        m_preferences.SaveObjectAttrShowName(nameShown);
        showName = nameShown;
    }
    MDrawObject::setDefaultShowName(nameShown);
    const int commentShown = ticked(GetDlgItem(IDC_ATTR_SHOW_COMMENT)) ? 1 : 0;
    if (commentShown != showComment) {
        m_preferences.SaveObjectAttrShowComment(commentShown);
        showComment = commentShown;
    }
    MDrawObject::setDefaultShowComment(commentShown);

    // The positions are saved without a comparison, unlike the fields above. They need no range
    // check because positionOf can only give 0, 1 or 2.
    namePosition = positionOf(selectedText(GetDlgItem(IDC_ATTR_NAME_POSITION)));
    m_preferences.SaveObjectAttrNamePosition(namePosition);
    MDrawObject::setDefaultNamePosition(namePosition);
    commentPosition = positionOf(selectedText(GetDlgItem(IDC_ATTR_COMMENT_POSITION)));
    m_preferences.SaveObjectAttrCommentPosition(commentPosition);
    MDrawObject::setDefaultCommentPosition(commentPosition);

    // Reached only when no field was refused; each refusal above returns first and leaves the
    // dialog open.
    CXModalDlg::OnOK();
}
