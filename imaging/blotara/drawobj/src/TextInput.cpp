// TextInput.cpp -- trimming, the empty-text rule and the orientation of the text dialog.
#include "drawobj/TextInput.h"

#include "drawobj/MText.h"

namespace drawobj {

int orientationButton(const CLogFont& font)
{
    if (font.lfEscapement == 0)
        return kHorizontalButton;
    return font.lfEscapement == 900 ? kUpButton : kDownButton;
}

std::optional<std::string> applyTextInput(MText* object, CLogFont& font, std::string_view typed,
                                          std::string_view caption, int button)
{
    if (!object)
        return std::nullopt;
    if (typed.empty() && caption != kCommentsCaption)
        return std::string(kTextRequiredMessage);
    const auto first = typed.find_first_not_of(' ');
    // Blanks only keep the old text; anything else, the empty comment included, replaces it.
    if (typed.empty())
        object->setText("");
    else if (first != std::string_view::npos)
        object->setText(std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1)));
    const int angle = button == kUpButton ? 900 : button == kDownButton ? 2700 : 0;
    font.lfEscapement = angle;
    font.lfOrientation = angle;
    if (angle != 0)
        font.lfOutPrecision = 7;
    object->setFont(&font);
    return std::nullopt;
}

} // namespace drawobj
