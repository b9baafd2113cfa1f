// display/ColorMapperContrastPage.h -- the contrast-curve page of the Gray/Color Adjust window:
// Bend (or Slope) and Bright sliders, the curve mode and Reset. Every change goes at once to the
// owner; Enter applies, Escape is kept from closing the window.
#pragma once

#include <ui/DialogTemplate.h>

#include <functional>
#include <string>

#include <wx/panel.h>

class wxSlider;

namespace blotara {

class ColorMapperContrastPage : public wxPanel {
public:
    struct Owner {
        std::function<void()> changed; // a slider, the mode or Reset changed
        std::function<void()> apply; // Enter
    };
    ColorMapperContrastPage(wxWindow* parent, const wxRect& place, Owner owner);

    void SetFirstSliderPos(int pos);
    int GetFirstSliderPos() const;
    void SetSecondSliderPos(int pos);
    int GetSecondSliderPos() const;
    int GetCurveMode();
    void SetCurveMode(int mode);
    /// The bend slider's labels and group title for the mode.
    void UpdateLabels();

    static const ui::DialogTemplate& Template();

private:
    void OnReset();
    void OnCharHook(wxKeyEvent& event);

    Owner m_owner;
    wxSlider* m_bend = nullptr;
    wxSlider* m_bright = nullptr;
};

} // namespace blotara
