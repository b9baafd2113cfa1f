// ColorMapperContrastPage.cpp -- the Bend/Slope and Bright sliders, the curve mode and Reset.
#include "display/ColorMapperContrastPage.h"

#include <ui/DataExchange.h>

#include <wx/radiobut.h>
#include <wx/slider.h>

namespace blotara {
namespace {

using ui::ControlKind;

constexpr int kBendGroup = 1155;
constexpr int kBright = 1109;
constexpr int kBend = 1113;
constexpr int kTopLabel = 1153;
constexpr int kMiddleLabel = 1152;
constexpr int kBottomLabel = 1154;
constexpr int kCurve = 1124;
constexpr int kSigmoidal = 1125;
constexpr int kReset = 1128;

} // namespace

// Built on the first call and shared afterwards. The two Placeholder entries only reserve an id
// and a place; the constructor puts the sliders there.
const ui::DialogTemplate& ColorMapperContrastPage::Template()
{
    // The Mode group starts one unit lower than the sliders' groups end, so the frames do not overlap.
    static const ui::DialogTemplate tpl{194,
                                        "",
                                        74,
                                        103,
                                        {
                                            {ControlKind::GroupBox, kBendGroup, "Bend", 0, 0, 35, 58},
                                            {ControlKind::GroupBox, IDC_STATIC, "Bright", 38, 0, 35, 58},
                                            {ControlKind::Placeholder, kBend, "", 2, 8, 13, 48},
                                            {ControlKind::Placeholder, kBright, "", 40, 8, 13, 48},
                                            {ControlKind::Static, kTopLabel, "Log", 16, 10, 17, 8},
                                            {ControlKind::Static, kMiddleLabel, "Lin", 17, 29, 16, 8},
                                            {ControlKind::Static, kBottomLabel, "Exp", 17, 46, 16, 8},
                                            {ControlKind::Static, IDC_STATIC, "Low", 54, 9, 17, 8},
                                            {ControlKind::Static, IDC_STATIC, "Med.", 54, 29, 18, 8},
                                            {ControlKind::Static, IDC_STATIC, "High", 54, 47, 18, 8},
                                            {ControlKind::GroupBox, IDC_STATIC, "Mode", 0, 59, 73, 44},
                                            {ControlKind::RadioFirst, kCurve, "Curve", 6, 68, 46, 10},
                                            {ControlKind::Radio, kSigmoidal, "Sigmoidal", 6, 78, 46, 10},
                                            {ControlKind::Button, kReset, "Reset", 7, 89, 34, 12},
                                        }};
    return tpl;
}

// Builds the template's controls, swaps in the sliders and then connects the events. The owner's
// callbacks may be empty, so they are tested before each call.
ColorMapperContrastPage::ColorMapperContrastPage(wxWindow* parent, const wxRect& place, Owner owner)
    : wxPanel(parent, wxID_ANY, place.GetPosition(), place.GetSize()), m_owner(std::move(owner))
{
    ui::buildControls(this, Template());
    // Puts a slider where a placeholder stood, with the same id. The rectangle must be read before
    // Destroy, as w is unusable afterwards. w is used unchecked, so both ids have to be in
    // Template().
    const auto replace = [this](int id) {
        wxWindow* w = FindWindow(ui::wxIdOf(id));
        const wxRect r = w->GetRect();
        w->Destroy();
        auto* s = new wxSlider(this, ui::wxIdOf(id), 0, -100, 100, r.GetPosition(), r.GetSize(),
                               wxSL_VERTICAL | wxSL_AUTOTICKS);
        s->SetTickFreq(25);
        return s;
    };
    m_bend = replace(kBend);
    m_bright = replace(kBright);
    // Slider moves by the user arrive here. Setting a position from code sends no such event, so
    // the setters do not call the owner.
    const auto scrolled = [this](wxCommandEvent&) {
        if (m_owner.changed)
            m_owner.changed();
    };
    m_bend->Bind(wxEVT_SLIDER, scrolled);
    m_bright->Bind(wxEVT_SLIDER, scrolled);
    for (int id : {kCurve, kSigmoidal})
        FindWindow(ui::wxIdOf(id))->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            // The labels depend on the mode, so they change before the owner hears of it.
            UpdateLabels();
            if (m_owner.changed)
                m_owner.changed();
        });
    FindWindow(ui::wxIdOf(kReset))->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); });
    // The key hook runs before the focused control handles the key, so the page gets Escape and
    // Enter even while a slider has the focus.
    Bind(wxEVT_CHAR_HOOK, &ColorMapperContrastPage::OnCharHook, this);
}

// The first slider is the bend, which the page calls slope in sigmoidal mode; the second is the
// brightness.
void ColorMapperContrastPage::SetFirstSliderPos(int pos)
{
    m_bend->SetValue(pos);
}

int ColorMapperContrastPage::GetFirstSliderPos() const
{
    return m_bend->GetValue();
}

void ColorMapperContrastPage::SetSecondSliderPos(int pos)
{
    m_bright->SetValue(pos);
}

int ColorMapperContrastPage::GetSecondSliderPos() const
{
    return m_bright->GetValue();
}

// Returns 0 for the curve and 1 for sigmoidal, the same numbers ZQColorMapper::BuildCurveTable
// takes. The radio button is the only place the mode is kept; if it is not found, the answer is 0.
int ColorMapperContrastPage::GetCurveMode()
{
    auto* sigmoidal = dynamic_cast<wxRadioButton*>(FindWindow(ui::wxIdOf(kSigmoidal)));
    return sigmoidal && sigmoidal->GetValue() ? 1 : 0;
}

// Any mode other than 1 selects the curve button.
void ColorMapperContrastPage::SetCurveMode(int mode)
{
    auto* button = dynamic_cast<wxRadioButton*>(FindWindow(ui::wxIdOf(mode == 1 ? kSigmoidal : kCurve)));
    if (button)
        button->SetValue(true);
    // Setting a radio button from code sends no event, so the handler that normally renames the
    // labels does not run.
    UpdateLabels();
}

// Reads the mode back from the radio button, so the button has to be set before this is called.
void ColorMapperContrastPage::UpdateLabels()
{
    const bool curve = GetCurveMode() == 0;
    const auto set = [this](int id, const char* text) {
        ui::setWindowText(FindWindow(ui::wxIdOf(id)), text);
    };
    // A vertical slider has its minimum at the top: bend -100 lies beside the top label.
    set(kTopLabel, curve ? "Log" : "Low");
    set(kMiddleLabel, curve ? "Lin" : "Med");
    set(kBottomLabel, curve ? "Exp" : "High");
    set(kBendGroup, curve ? "Bend" : "Slope");
}

// Sets all three controls first and calls the owner once at the end, so it sees the finished state
// and not a half reset one. The call is needed because none of these setters sends an event.
void ColorMapperContrastPage::OnReset()
{
    SetCurveMode(0);
    m_bend->SetValue(0);
    m_bright->SetValue(0);
    if (m_owner.changed)
        m_owner.changed();
}

void ColorMapperContrastPage::OnCharHook(wxKeyEvent& event)
{
    // Only a pressed Escape or Enter is the page's: Escape must not close the window, Enter
    // applies. Every other key and every mouse message keeps its ordinary way.
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        // Returning without Skip ends the handling of the key here.
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter is used up even when no apply callback was given.
        if (m_owner.apply)
            m_owner.apply();
        return;
    default:
        // Without Skip the hook would swallow the key, and the arrow keys would no longer move the
        // sliders.
        event.Skip();
    }
}

} // namespace blotara
