// CImageButton.h -- a direction button of the image rotation dialog: pictures named after its window
// text with "U" (up) and "D" (down), latched down by its owner.
#pragma once

#include <ui/BitmapButton.h>

class CImageButton : public CBitmapButton {
    DECLARE_DYNAMIC(CImageButton)
public:
    /// No pictures yet: the owner calls vSetUp or vSetDown.
    CImageButton();

    /// Shows the down look (up, selected and focused: text + "D"; disabled: text + "U") at once;
    /// the button is latched down.
    void vSetDown();
    /// Shows the up look (up, focused and disabled: text + "U"; selected: text + "D") at once; the
    /// button is no longer latched.
    void vSetUp();
    int IsDown() const { return m_bDown; }

    /// The side of the square at the top left where a released click takes the down look.
    static constexpr int kDownArea = 36;

private:
    void loadDown();
    int m_bDown = 0;
};
