// CImageButton.cpp -- a click released on the button's picture shows it down until its owner says.
#include <reportswx/CImageButton.h>

// Switches a button between picture sets named after its window text plus "U" or "D". A left
// release inside the top left square only loads the down set; vSetDown and vSetUp also repaint at
// once and record the state in m_bDown.
IMPLEMENT_DYNAMIC(CImageButton, CBitmapButton)

CImageButton::CImageButton()
{
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        const wxPoint at = event.GetPosition();
        if (at.x >= 0 && at.x < kDownArea && at.y >= 0 && at.y < kDownArea)
            loadDown();
        event.Skip();
    });
}

void CImageButton::loadDown()
{
    const std::string down = GetWindowText() + "D";
    const std::string up = GetWindowText() + "U";
    // The fourth name is the disabled picture, which stays the up one in either state.
    LoadBitmaps(down.c_str(), down.c_str(), down.c_str(), up.c_str());
}

void CImageButton::vSetDown()
{
    loadDown();
    Refresh();
    Update();
    m_bDown = 1;
}

void CImageButton::vSetUp()
{
    const std::string down = GetWindowText() + "D";
    const std::string up = GetWindowText() + "U";
    LoadBitmaps(up.c_str(), down.c_str(), up.c_str(), up.c_str());
    Refresh();
    Update();
    m_bDown = 0;
}
