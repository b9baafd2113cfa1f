// quantwx/CPenStyleDlg.h -- "Pen Style": the pen colour and size the caller gives the selected
// draw objects; the dialog only edits the two values.
#pragma once

#include <corewx/ModalDialogs.h>
#include <quantwx/ColourChooser.h>
#include <ui/Types.h>

#include <cstdint>
#include <functional>
#include <optional>

/// Control IDs of template 168.
inline constexpr int IDC_PEN_HELP = 9;
inline constexpr int IDC_PEN_SAMPLE = 1065;
inline constexpr int IDC_PEN_COLOR = 1066;
inline constexpr int IDC_PEN_SIZE = 1067;

class CPenStyleDlg : public CXModalDlg {
    DECLARE_DYNAMIC(CPenStyleDlg)
public:
    /// The active window is the parent when `parent` is null.
    explicit CPenStyleDlg(wxWindow* parent = nullptr);

    COLORREF penColor = 0;
    std::int32_t penSize = 0;

    static constexpr const char* kBadSize = "Te pen size must be integers greater than %d and less than %d!";

    /// The colour dialog of the quantitation windows (quantwx/ColourChooser.h).
    using ColourChooser = quantwx::ColourChooser;
    /// Answers the chooser it replaces; an empty one restores the toolkit's.
    static ColourChooser setColourChooser(ColourChooser chooser);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnColor();
    /// Paints the sample in penColor.
    void showSample();
};
