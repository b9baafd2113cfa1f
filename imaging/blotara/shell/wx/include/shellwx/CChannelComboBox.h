// shellwx/CChannelComboBox.h -- the channel selection box of the multichannel toolbar: choosing
// channel n shows that channel alone in the active frame.
#pragma once

#include <wx/choice.h>

/// Entries "1" to "n", one per channel of the active image.
class CChannelComboBox : public wxChoice {
public:
    static constexpr int kId = 11085;
    /// View Channel 1 Only; entries 0 to 3 send this command plus their index.
    static constexpr int kFirstChannelCommand = 10081;

    CChannelComboBox(wxWindow* parent, wxPoint position, wxSize size);

    /// Sends View Channel n Only for entries 0 to 3 to the main window's active frame (its active
    /// document frame, or the main window itself without one); other entries send nothing.
    void OnSelChange();

private:
    void onChoice(wxCommandEvent& event);
};
