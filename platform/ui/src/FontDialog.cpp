// FontDialog.cpp -- the font dialog: wx controls for face, style, size and the effects, read into
// and out of a LOGFONT.
#include "ui/FontDialog.h"

#include "ui/MessageBox.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The order is a code: adding 1 means italic and adding 2 means bold. styleIndex, fromControls and
// updateSample all compute with it, so the entries must not be reordered.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
constexpr int kPixelsPerInch = 96;

// Weights above FW_NORMAL all count as bold, so bold with italic gives 2 + 1 = 3.
int styleIndex(const LOGFONT& f)
{
    return (f.lfWeight > FW_NORMAL ? 2 : 0) + (f.lfItalic ? 1 : 0);
}

} // namespace

// Builds and lays out the controls only; the values go in when DoModal calls toControls.
CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC* /*printer*/, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Font"), m_flags(flags)
{
    if (initial)
        m_font = *initial;
    if (!m_font.lfFaceName[0])
        std::strcpy(m_font.lfFaceName, "Arial");

    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
    // A face that is not installed is put at the head of the list, so that toControls can still
    // select it. The search ignores case.
    if (faces.Index(m_font.lfFaceName, false) == wxNOT_FOUND)
        faces.Insert(m_font.lfFaceName, 0);

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    m_face = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, faces);
    row("Font:", m_face);
    m_style = new wxChoice(this, wxID_ANY);
    for (const char* s : kStyles)
        m_style->Append(s);
    row("Font style:", m_style);
    m_size = new wxSpinCtrlDouble(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                                  1638, 10, 0.5);
    m_size->SetDigits(1);
    row("Size:", m_size);
    m_colour = new wxColourPickerCtrl(this, wxID_ANY);
    row("Color:", m_colour);
    m_underline = new wxCheckBox(this, wxID_ANY, "Underline");
    m_strikeOut = new wxCheckBox(this, wxID_ANY, "Strikeout");
    grid->AddSpacer(0);
    grid->Add(m_underline);
    grid->AddSpacer(0);
    grid->Add(m_strikeOut);
    grid->AddGrowableCol(1);
    // The effect controls are hidden, not left out, because toControls and updateSample use them
    // whatever the flags say.
    if (!(flags & CF_EFFECTS)) {
        m_colour->Hide();
        m_underline->Hide();
        m_strikeOut->Hide();
    }
    m_sample = new wxStaticText(this, wxID_ANY, "AaBbYyZz", wxDefaultPosition, wxSize(-1, 60),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(m_sample, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    for (wxWindow* w : std::initializer_list<wxWindow*>{m_face, m_style})
        w->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { updateSample(); });
    m_size->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { updateSample(); });
    m_underline->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateSample(); });
    m_strikeOut->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateSample(); });
    m_colour->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent&) { updateSample(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The controls are read before the loop ends, so the answer is ready when DoModal
            // returns. Cancel does not come through here and leaves the stored font as it was.
            fromControls();
            EndModal(wxID_OK);
        },
        wxID_OK);
}

void CFontDialog::toControls()
{
    m_face->SetStringSelection(m_font.lfFaceName);
    int style = styleIndex(m_font);
    // With CF_USESTYLE a stored style name overrides weight and italic, but only if it equals an
    // entry of kStyles exactly; otherwise the computed style stands.
    if ((m_flags & CF_USESTYLE) && !m_styleName.empty())
        for (int i = 0; i < 4; ++i)
            if (m_styleName == kStyles[i])
                style = i;
    m_style->SetSelection(style);
    // The size in points: the caller's when given, else from the font's cell height on a screen.
    double points = m_pointSize / 10.0;
    // The sign of the height is ignored: -16 gives 16 * 72 / 96 = 12 points. A height of zero
    // gives 10 points.
    if (m_pointSize <= 0)
        points = m_font.lfHeight == 0 ? 10.0 : std::abs(m_font.lfHeight) * 72.0 / kPixelsPerInch;
    // Rounds to the half-point step of the control: a height of 13 is 9.75 points and shows as 10.
    m_size->SetValue(std::round(points * 2) / 2);
    m_colour->SetColour(wxColour(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)));
    m_underline->SetValue(m_font.lfUnderline != 0);
    m_strikeOut->SetValue(m_font.lfStrikeOut != 0);
    // Setting controls from code sends no change events, so the sample has to be refreshed here.
    updateSample();
}

void CFontDialog::fromControls()
{
    const wxString face = m_face->GetStringSelection();
    // Clearing the whole array and copying at most LF_FACESIZE - 1 bytes keeps the name
    // terminated, however long it is.
    std::memset(m_font.lfFaceName, 0, sizeof m_font.lfFaceName);
    std::strncpy(m_font.lfFaceName, face.utf8_str().data(), LF_FACESIZE - 1);
    // No selection is -1, which becomes 0, Regular, and so stays a valid index into kStyles.
    const int style = std::max(0, m_style->GetSelection());
    m_styleName = kStyles[style];
    m_font.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    m_font.lfItalic = (style & 1) ? 1 : 0;
    // Kept in tenths of a point, so 10.5 points is 105.
    m_pointSize = static_cast<int>(std::lround(m_size->GetValue() * 10));
    // The reverse of toControls: 12 points is 120, and 120 * 96 / 720 = 16, stored as -16. A
    // negative lfHeight asks for the character height instead of the cell height.
    m_font.lfHeight = -static_cast<LONG>(std::lround(m_pointSize * kPixelsPerInch / 720.0));
    // Zero lets the width follow from the new height; an old width would stretch the face.
    m_font.lfWidth = 0;
    // Without CF_EFFECTS the caller's colour, underline and strikeout stay untouched.
    if (m_flags & CF_EFFECTS) {
        const wxColour c = m_colour->GetColour();
        m_color = RGB(c.Red(), c.Green(), c.Blue());
        m_font.lfUnderline = m_underline->GetValue() ? 1 : 0;
        m_font.lfStrikeOut = m_strikeOut->GetValue() ? 1 : 0;
    }
}

// Reads the controls and not m_font, so trying out fonts changes nothing that a cancelled dialog
// would have to restore.
void CFontDialog::updateSample()
{
    wxFont font(wxFontInfo(m_size->GetValue())
                    .FaceName(m_face->GetStringSelection())
                    .Bold(m_style->GetSelection() >= 2)
                    .Italic(m_style->GetSelection() % 2 == 1)
                    .Underlined(m_underline->GetValue())
                    .Strikethrough(m_strikeOut->GetValue()));
    m_sample->SetFont(font);
    m_sample->SetForegroundColour(m_colour->GetColour());
    m_sample->Refresh();
}

int CFontDialog::DoModal()
{
    // Loaded on each run, so values stored after construction count and edits from a cancelled run
    // are discarded.
    toControls();
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

// After Cancel this is still the font from before the run. A null pointer is ignored.
void CFontDialog::GetCurrentFont(LOGFONT* font) const
{
    if (font)
        *font = m_font;
}
