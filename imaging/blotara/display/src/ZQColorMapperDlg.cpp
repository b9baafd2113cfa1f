// ZQColorMapperDlg.cpp -- the Gray/Color Adjust window.
#include "display/ZQColorMapperDlg.h"

#include "display/AdjustRules.h"
#include "display/ColorMapperContrastPage.h"
#include "display/ColorMapperPaletteCombo.h"
#include "display/ColorMapperWindows.h"
#include "display/DispXCanvas.h"
#include "display/DispXContainer.h"
#include "display/DispXFrame.h"

#include <imag/Img.h>

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace blotara {
namespace {

using ui::ControlKind;

// Lets the user set each channel's range, palette and contrast curve, with a live preview and
// histogram, and applies the result to the document's views. The mapper holds the working state as
// slider positions, while the edits show the same range as scaled values. A handler typically
// reads the controls with UpdateData(1), changes the mapper, writes back with UpdateData(0) and
// asks the preview and histogram to redraw. OnInitDialog has to create the controls and count the
// histograms before the slider ranges can be set. ApplyColorMap carries the state to the document;
// OK applies and closes, Cancel goes back to the kept palettes.
constexpr int kPreviewChecks[4] = {1018, 1017, 1016, 1015};
// Indexed by channel like the check boxes above, whose IDs run the other way: channel 0 has check
// box 1018 and swatch 1011.
constexpr int kSwatchIds[4] = {1011, 1012, 1013, 1014};
constexpr int kHighSwatch = 1019;
constexpr int kLowSwatch = 1020;
constexpr int kLowLabel = 1157; // the "Low" label has no ID of its own; it hides with its edit

// A 16 × 16 picture of a palette: its ramp from top to bottom.
wxBitmap paletteIcon(const Palette& p)
{
    wxImage img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // 17 is 255 / 15, so the 16 rows span the whole palette: row 0 takes entry 255 and row
            // 15 takes entry 0.
            const PaletteEntry e = p[static_cast<std::size_t>(255 - y * 17)];
            img.SetRGB(x, y, static_cast<unsigned char>(e >> 16), static_cast<unsigned char>(e >> 8),
                       static_cast<unsigned char>(e));
        }
    return wxBitmap(img);
}

// The mode buttons' pictures: a range bracket over a ramp, and a curve.
wxBitmap modeIcon(bool lookup)
{
    wxImage img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char v = 255;
            if (!lookup) {
                if (y >= 6 && y <= 11)
                    v = static_cast<unsigned char>(x * 17);
                if ((x == 3 || x == 12) && y >= 3 && y <= 14)
                    v = 0;
            } else {
                // The curve is a square root, flipped because y grows downwards. At x = 4 the root
                // gives 7.75, rounded to 8, so the point lies in row 7.
                const int cy = 15 - static_cast<int>(std::lround(15.0 * std::pow(x / 15.0, 0.5)));
                if (y == cy || y == cy + 1 || x == 0 || y == 15)
                    v = 0;
            }
            img.SetRGB(x, y, v, v, v);
        }
    return wxBitmap(img);
}

} // namespace

// Positions are in dialog units. The place of the contrast page, 96 to 170 across and 179 to 282
// down, lies over the High and Low edits and the Autoscale button, so the two groups must not be
// visible together; ShowModeControls sees to that. The placeholders only reserve room until
// createChildren replaces them.
const ui::DialogTemplate& ZQColorMapperDlg::Template()
{
    static const ui::DialogTemplate tpl{
        197,
        "Gray/Color Adjust",
        186,
        319,
        {
            {ControlKind::Placeholder, IDC_ADJUST_TABS, "", 5, 5, 175, 14},
            {ControlKind::GroupBox, IDC_STATIC, "Preview Channels", 11, 21, 163, 121},
            {ControlKind::Placeholder, IDC_ADJUST_PREVIEW, "", 17, 32, 152, 105},
            {ControlKind::CheckBox, 1018, "Channel1", 111, 40, 50, 10},
            {ControlKind::CheckBox, 1017, "Channel2", 111, 52, 50, 10},
            {ControlKind::CheckBox, 1016, "Channel3", 111, 64, 50, 10},
            {ControlKind::CheckBox, 1015, "Channel4", 111, 77, 50, 10},
            {ControlKind::Placeholder, 1011, "", 112, 41, 9, 8},
            {ControlKind::Placeholder, 1012, "", 112, 52, 9, 8},
            {ControlKind::Placeholder, 1013, "", 112, 64, 9, 8},
            {ControlKind::Placeholder, 1014, "", 112, 77, 9, 8},
            {ControlKind::CheckBox, IDC_ADJUST_OVERLAY, "Show High/Low Overlay", 31, 98, 94, 9},
            {ControlKind::GroupBox, IDC_ADJUST_HISTOGRAM_GROUP, "Histogram", 11, 143, 163, 143},
            {ControlKind::Static, IDC_STATIC, "Color:", 17, 159, 22, 8},
            {ControlKind::Placeholder, IDC_ADJUST_PALETTE, "", 47, 157, 41, 14},
            {ControlKind::Placeholder, IDC_ADJUST_HIGHLOW, "", 119, 153, 20, 19},
            {ControlKind::Placeholder, IDC_ADJUST_LOOKUP, "", 144, 153, 20, 19},
            {ControlKind::CheckBox, IDC_ADJUST_INVERT, "Invert Mode", 17, 174, 59, 9},
            {ControlKind::Placeholder, IDC_ADJUST_HIGH_SLIDER, "", 13, 184, 80, 12},
            {ControlKind::Placeholder, IDC_ADJUST_HISTOGRAM, "", 19, 196, 69, 59},
            {ControlKind::Placeholder, IDC_ADJUST_LOW_SLIDER, "", 13, 256, 80, 12},
            {ControlKind::Static, IDC_ADJUST_RANGE_START, "0000", 17, 274, 34, 8},
            {ControlKind::StaticRight, IDC_ADJUST_RANGE_END, "9999", 52, 274, 37, 8},
            {ControlKind::Static, IDC_ADJUST_HIGH_LABEL, "High", 95, 185, 17, 10},
            {ControlKind::Edit, IDC_ADJUST_HIGH, "", 115, 183, 49, 12},
            {ControlKind::Button, IDC_ADJUST_AUTOSCALE, "Autoscale", 115, 217, 50, 15},
            {ControlKind::Static, kLowLabel, "Low", 96, 257, 17, 9},
            {ControlKind::Edit, IDC_ADJUST_LOW, "", 115, 255, 49, 12},
            {ControlKind::Placeholder, IDC_ADJUST_PAGE_PLACE, "", 96, 179, 74, 103},
            {ControlKind::Placeholder, kHighSwatch, "", 53, 230, 9, 8},
            {ControlKind::Placeholder, kLowSwatch, "", 61, 217, 9, 8},
            {ControlKind::Button, IDC_ADJUST_APPLY, "Apply", 5, 298, 48, 14},
            {ControlKind::Button, IDCANCEL, "Cancel", 104, 298, 35, 14},
            {ControlKind::DefaultButton, IDOK, "OK", 144, 298, 35, 14},
        }};
    return tpl;
}

ZQColorMapperDlg::ZQColorMapperDlg(wxWindow* parent, DisplayDoc& doc, ZQColorMapper& mapper)
    : CDialog(Template(), parent), m_doc(doc), m_map(mapper)
{
    m_map.SetWindowOpen(true);
}

// SetImageList leaves the image list with its caller, unlike AssignImageList, so the window has to
// delete m_icons itself.
ZQColorMapperDlg::~ZQColorMapperDlg()
{
    m_map.SetWindowOpen(false);
    delete m_icons;
}

int ZQColorMapperDlg::ChannelCount() const
{
    return std::min(m_doc.GetSize(), kMapperChannels);
}

// Tabs and channels are numbered apart, because a channel that is not shown has no tab. With
// channels 0 and 2 shown, m_tabChannel is {0, 2} and tab 1 means channel 2. Before the tabs exist,
// or with none selected, the answer is channel 0.
int ZQColorMapperDlg::CurrentChannel() const
{
    if (!m_tabs)
        return 0;
    const int sel = m_tabs->GetSelection();
    if (sel < 0 || static_cast<std::size_t>(sel) >= m_tabChannel.size())
        return 0;
    return m_tabChannel[static_cast<std::size_t>(sel)];
}

void ZQColorMapperDlg::createChildren()
{
    // Each placeholder of the template gives its place to the control that plays its part.
    const auto take = [this](int id) {
        // The rectangle is read before Destroy, which deletes a child window at once. That also
        // frees the ID for the control that takes the place. An ID that is not found gives an
        // empty rectangle.
        wxWindow* w = GetDlgItem(id);
        const wxRect r = w ? w->GetRect() : wxRect();
        if (w)
            w->Destroy();
        return r;
    };
    wxRect r = take(IDC_ADJUST_TABS);
    m_tabs = new wxNotebook(this, ui::wxIdOf(IDC_ADJUST_TABS), r.GetPosition(), r.GetSize());
    m_icons = new wxImageList(16, 16, false, 4);
    // One picture for each of the four channels, shown or not, so that a picture's index is its
    // channel number; AddPage and SetPageImage count on this.
    for (int c = 0; c < 4; ++c)
        m_icons->Add(paletteIcon(m_map.WorkingPalette(m_map.WorkingIndex(c))));
    m_tabs->SetImageList(m_icons);

    r = take(IDC_ADJUST_PREVIEW);
    m_previewWnd =
        new ColorMapperPreviewWnd(*this, this, ui::wxIdOf(IDC_ADJUST_PREVIEW), r.GetPosition(), r.GetSize());
    for (int c = 0; c < 4; ++c) {
        r = take(kSwatchIds[c]);
        m_swatches[static_cast<std::size_t>(c)] =
            new ColorMapperSwatch(*this, this, ui::wxIdOf(kSwatchIds[c]), r.GetPosition(), r.GetSize(), c, 0);
        m_swatches[static_cast<std::size_t>(c)]->Hide();
        GetDlgItem(kPreviewChecks[c])->Hide();
    }
    // Hidden, not removed: DoDataExchange still reads and writes this box and the four channel
    // boxes, so they must go on existing.
    GetDlgItem(IDC_ADJUST_OVERLAY)->Hide();
    r = take(kHighSwatch);
    m_highSwatch = new ColorMapperSwatch(*this, this, ui::wxIdOf(kHighSwatch), r.GetPosition(), r.GetSize(),
                                         -1, MakeEntry(255, 0, 0));
    m_highSwatch->Hide();
    r = take(kLowSwatch);
    m_lowSwatch = new ColorMapperSwatch(*this, this, ui::wxIdOf(kLowSwatch), r.GetPosition(), r.GetSize(), -1,
                                        MakeEntry(0, 0, 255));
    m_lowSwatch->Hide();

    r = take(IDC_ADJUST_PALETTE);
    m_palette = new ColorMapperPaletteCombo(this, ui::wxIdOf(IDC_ADJUST_PALETTE), r.GetPosition(),
                                            wxSize(r.width, -1), m_map, [this] { TakePaletteSelection(); });
    m_palette->SetToolTip("Select Color Palette");

    r = take(IDC_ADJUST_HIGHLOW);
    m_highLowButton = new wxBitmapToggleButton(this, ui::wxIdOf(IDC_ADJUST_HIGHLOW), modeIcon(false),
                                               r.GetPosition(), r.GetSize());
    m_highLowButton->SetToolTip("Edit High/Low");
    r = take(IDC_ADJUST_LOOKUP);
    m_lookupButton = new wxBitmapToggleButton(this, ui::wxIdOf(IDC_ADJUST_LOOKUP), modeIcon(true),
                                              r.GetPosition(), r.GetSize());
    m_lookupButton->SetToolTip("Edit LookupTable");

    r = take(IDC_ADJUST_HIGH_SLIDER);
    m_highSlider = new wxSlider(this, ui::wxIdOf(IDC_ADJUST_HIGH_SLIDER), 0, 0, 255, r.GetPosition(),
                                r.GetSize(), wxSL_HORIZONTAL);
    r = take(IDC_ADJUST_HISTOGRAM);
    m_histogram = new ColorMapperHistogramWnd(*this, this, ui::wxIdOf(IDC_ADJUST_HISTOGRAM), r.GetPosition(),
                                              r.GetSize());
    r = take(IDC_ADJUST_LOW_SLIDER);
    m_lowSlider = new wxSlider(this, ui::wxIdOf(IDC_ADJUST_LOW_SLIDER), 0, 0, 255, r.GetPosition(),
                               r.GetSize(), wxSL_HORIZONTAL);
    GetDlgItem(IDC_ADJUST_AUTOSCALE)->SetToolTip("Activate Autoscale");

    r = take(IDC_ADJUST_PAGE_PLACE);
    m_page =
        new ColorMapperContrastPage(this, r, {[this] { OnContrastChanged(); }, [this] { ApplyColorMap(); }});

    auto* high = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_ADJUST_HIGH));
    auto* low = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_ADJUST_LOW));

    // Skip() lets the notebook finish its own handling of the page change.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        OnTabSelChange();
    });
    const auto scrolled = [this](wxCommandEvent&) { OnHScroll(); };
    m_highSlider->Bind(wxEVT_SLIDER, scrolled);
    m_lowSlider->Bind(wxEVT_SLIDER, scrolled);
    high->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnHighEditUpdate(); });
    low->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnLowEditUpdate(); });
    for (int id : kPreviewChecks)
        GetDlgItem(id)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPreviewChannelCheck(); });
    GetDlgItem(IDC_ADJUST_OVERLAY)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        UpdateData(1);
        UpdateOverlayMarks();
    });
    GetDlgItem(IDC_ADJUST_INVERT)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnInvertMode(); });
    GetDlgItem(IDC_ADJUST_APPLY)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyColorMap(); });
    GetDlgItem(IDC_ADJUST_AUTOSCALE)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAutoscale(); });
    m_highLowButton->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
        // Clicking a pressed toggle button releases it, so both states are set here to make the
        // pair act like radio buttons. This has to come before OnHighLowMode, whose UpdateData(1)
        // takes m_mode from the buttons.
        m_highLowButton->SetValue(true);
        m_lookupButton->SetValue(false);
        OnHighLowMode();
    });
    m_lookupButton->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
        m_lookupButton->SetValue(true);
        m_highLowButton->SetValue(false);
        OnLookupMode();
    });
    Bind(wxEVT_PAINT, &ZQColorMapperDlg::onPaint, this);
}

void ZQColorMapperDlg::layoutTabs()
{
    // The tab row is as tall as the window system draws it, with its (empty) pages: what lies
    // below moves down by what it needs beyond the template's room.
    const int room = ConvertDialogToPixels(wxPoint(0, 21)).y;
    m_tabs->InvalidateBestSize();
    const int height =
        std::max(m_tabs->CalcSizeFromPage(wxSize(m_tabs->GetSize().x, 1)).y + 2, m_tabs->GetBestSize().y);
    // With room 40, the tabs at 8 and a height of 36, the shift is 8 + 36 + 2 - 40 = 6, and the
    // notebook becomes 40 - 8 - 2 + 6 = 36 high. If everything fits, the shift is 0 and the
    // notebook just fills the room.
    const int shift = std::max(0, m_tabs->GetPosition().y + height + 2 - room);
    m_tabs->SetSize(m_tabs->GetSize().x, room - m_tabs->GetPosition().y - 2 + shift);
    if (shift > 0) {
        // Hidden children move too, or they would turn up in the old place when shown. Top-level
        // children are passed over, since the wait box is still open at this point and is placed
        // on the screen, not in this window.
        for (wxWindow* child : GetChildren())
            if (child != m_tabs && !child->IsTopLevel())
                child->Move(child->GetPosition() + wxPoint(0, shift));
        SetClientSize(GetClientSize() + wxSize(0, shift));
    }
}

BOOL ZQColorMapperDlg::OnInitDialog()
{
    createChildren();

    // A small box says what the wait is for while the histograms are counted.
    auto* wait =
        new wxDialog(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    auto* waitText = new wxStaticText(wait, wxID_ANY, "Calculating histogram...", wxPoint(12, 12));
    wait->SetClientSize(waitText->GetBestSize() + wxSize(24, 24));
    wait->CentreOnParent();
    wait->Show();
    // Paints the box at once; the counting below keeps the event loop from doing it.
    wait->Update();

    SetTitle(
        wxString::FromUTF8(m_doc.GetTitle().empty() ? std::string("Gray/Color Adjust") : m_doc.GetTitle()));
    m_map.CopyPalettes(true);

    const int n = ChannelCount();
    m_previewWnd->Unfit();
    m_histogram->SetCurrentChannel(0);
    if (m_map.PreviewImages().empty() && n > 0 && m_doc.GetAt(0) != nullptr) {
        // Opened without a view's visible part: the whole image.
        const Img* first = m_doc.GetAt(0);
        m_map.SetPreviewRegion(m_doc, CRect(0, 0, first->getWidth(), first->getHeight()));
    }
    // Needs the preview region set above, and must come before OnChannelChanged: SetSliderRanges
    // asks the histogram for the channel's lowest and highest data.
    m_histogram->ComputeHistograms(*m_doc.pGetImageArray(), m_map.PreviewRegion());

    // The overlay view: whether the first visible view of the document shows all channels.
    m_overlayView = 1;
    // The first shown container with a canvas decides, and the search stops there. Without one,
    // the window assumes that all channels are shown.
    for (ui::DocumentView* v : m_doc.GetViews()) {
        auto* container = dynamic_cast<DispXContainer*>(v);
        if (!container || !container->IsShown() || !container->GetDisplayFrame())
            continue;
        if (DispXCanvas* canvas = container->GetDisplayFrame()->GetCanvas()) {
            canvas->Refresh();
            m_overlayView = canvas->GetChannel() == -1 ? 1 : 0;
            break;
        }
    }
    // The view shows a single channel, so the choice of preview channels is locked, and in a
    // document of several channels the palette too. OnTabSelChange then picks the preview channel
    // from the tab.
    if (!m_overlayView) {
        for (int id : kPreviewChecks)
            GetDlgItem(id)->Disable();
        if (n > 1)
            m_palette->Disable();
    }

    // A channel the document does not show gets no tab; a document of one channel always has its.
    m_tabChannel.clear();
    for (int c = 0; c < 4; ++c) {
        const bool present = c < n && (n == 1 || m_doc.IsChannelShown(c));
        m_preview[static_cast<std::size_t>(c)] = present && m_overlayView ? 1 : 0;
        if (!present)
            continue;
        m_tabChannel.push_back(c);
        // The pages are empty and serve only to make a row of tabs. The controls below belong to
        // the dialog, so changing tabs swaps their contents, not the controls.
        m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(1, 1)),
                        "Ch" + std::to_string(c + 1), false, c);
    }
    selectPalette(m_map.CommittedIndex(0));
    // ChangeSelection sends no page-changed event, so OnTabSelChange does not run before the
    // settings are loaded; OnChannelChanged fills the controls further down.
    if (m_tabs->GetPageCount() > 0)
        m_tabs->ChangeSelection(0);

    m_map.LoadSettings(m_doc);
    m_page->SetFirstSliderPos(m_map.Bend(0));
    m_page->SetSecondSliderPos(m_map.Bright(0));

    OnChannelChanged();
    UpdateOverlayMarks();
    m_mode = 0;
    UpdateData(0);
    redrawImageViews();
    setRangeLabels();

    m_page->Hide();
    m_map.CopyPalettes(true);
    UpdateTabIcons();
    m_histogram->Show();
    // The pages and their pictures have to be in place by now, because the height of the tab row
    // is measured with them.
    layoutTabs();
    ShowModeControls();
    UpdateHistogramTitle();

    wait->Destroy();
    // OnCancel goes back to this state.
    m_savedInvert = m_invert;
    GetDlgItem(IDCANCEL)->Enable();
    // Has to come after the last UpdateData of the set-up, as each exchange enables Apply again.
    GetDlgItem(IDC_ADJUST_APPLY)->Disable();
    dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_ADJUST_HIGH))->SetMaxLength(12);
    dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_ADJUST_LOW))->SetMaxLength(12);
    updateToolTips();
    return 1;
}

void ZQColorMapperDlg::DoDataExchange(CDataExchange* dx)
{
    const auto edit = [this, dx](int id, double& value) {
        if (dx->m_bSaveAndValidate) {
            DDX_Text(dx, id, value);
            // The range is checked only for text that could be read as a number. A number outside
            // it brings up the message and is moved to the nearer limit: -5 becomes 0.
            if (!dx->failed() && (value < 0.0 || value > kAdjustValueMax)) {
                AfxMessageBox("Please enter a number between 0 and 100009.", MB_ICONEXCLAMATION);
                value = std::clamp(value, 0.0, kAdjustValueMax);
            }
            return;
        }
        // The text is put only when it changes, so the caret of an edit being typed in stays.
        char text[64];
        // Fifteen significant digits hide the rounding tail of a double: 0.1 + 0.2 is written as
        // 0.3.
        std::snprintf(text, sizeof text, "%.*g", 15, value);
        if (GetDlgItemText(id) != text)
            SetDlgItemText(id, text);
    };
    edit(IDC_ADJUST_HIGH, m_high);
    edit(IDC_ADJUST_LOW, m_low);
    const auto check = [this, dx](int id, int& value) {
        auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id));
        if (!box)
            return;
        if (dx->m_bSaveAndValidate)
            value = box->GetValue() ? 1 : 0;
        else
            box->SetValue(value != 0);
    };
    for (int c = 0; c < 4; ++c)
        check(kPreviewChecks[c], m_preview[static_cast<std::size_t>(c)]);
    check(IDC_ADJUST_OVERLAY, m_overlay);
    check(IDC_ADJUST_INVERT, m_invert);
    if (m_highLowButton && m_lookupButton) {
        if (dx->m_bSaveAndValidate)
            m_mode = m_lookupButton->GetValue() ? 1 : 0;
        else {
            m_highLowButton->SetValue(m_mode == 0);
            m_lookupButton->SetValue(m_mode == 1);
        }
    }
    // Runs on exchanges in both directions, so writing to the controls also enables Apply and
    // Cancel. Code that wants them disabled must do it after its last UpdateData, as OnInitDialog
    // and ApplyColorMap do.
    GetDlgItem(IDC_ADJUST_APPLY)->Enable();
    GetDlgItem(IDCANCEL)->Enable();
}

namespace {

// The channel image's file tag and pixel scale. An image without a usable scale (a zero numerator
// or denominator) shows raw positions: with a factor of 0 every value would read 0 and typing one
// back would set the range to 0, so opening the window would lose the stored range.
struct ValueScale {
    int fileTag = 0;
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
};

ValueScale scaleOf(Img* image)
{
    ValueScale v;
    if (!image)
        return v;
    ImgInfo r;
    image->getImgInfo(r);
    v.fileTag = r.dataType;
    // If either number is zero, both stay 1, so no half-valid scale is used.
    if (r.scalePixel.numerator != 0 && r.scalePixel.denominator != 0) {
        v.numerator = r.scalePixel.numerator;
        v.denominator = r.scalePixel.denominator;
    }
    return v;
}

} // namespace

// Converts with the scale of the channel whose tab is selected, as does ValueToPosition. A
// position that belongs to another channel must not be passed in.
double ZQColorMapperDlg::PositionToValue(int position) const
{
    const ValueScale v = scaleOf(m_doc.GetAt(CurrentChannel()));
    return ZQColorMapper::PositionToValue(position, v.fileTag, v.numerator, v.denominator);
}

int ZQColorMapperDlg::ValueToPosition(double value) const
{
    const ValueScale v = scaleOf(m_doc.GetAt(CurrentChannel()));
    return ZQColorMapper::ValueToPosition(value, v.fileTag, v.numerator, v.denominator);
}

// A slot outside the list leaves the selection as it was.
void ZQColorMapperDlg::selectPalette(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(m_palette->GetCount()))
        m_palette->SetSelection(slot);
}

// Changes only the two members, from the positions the mapper holds; the caller has to follow with
// UpdateData(0) to bring them into the edits.
void ZQColorMapperDlg::setEditsFromPositions()
{
    const int c = CurrentChannel();
    m_high = TruncateTwoDecimals(PositionToValue(m_map.High(c)));
    m_low = TruncateTwoDecimals(PositionToValue(m_map.Low(c)));
}

void ZQColorMapperDlg::OnChannelChanged()
{
    const int c = CurrentChannel();
    selectPalette(m_map.WorkingIndex(c));
    m_histogram->SetCurrentChannel(c);
    m_histogram->RequestRedraw();
    setEditsFromPositions();
    UpdateData(0);
    // Setting up one edit is enough, because editUpdate reads and applies both of them.
    OnLowEditUpdate();
}

void ZQColorMapperDlg::OnTabSelChange()
{
    const int c = CurrentChannel();
    // Where the view shows one channel, the preview follows the tab. Otherwise the channels
    // already chosen for the preview stay on.
    if (!m_overlayView) {
        m_preview = {0, 0, 0, 0};
        m_preview[static_cast<std::size_t>(c)] = 1;
    }
    UpdateData(0);
    selectPalette(m_map.WorkingIndex(c));
    setEditsFromPositions();
    UpdateData(0);
    // Until SetCurrentChannel below, the histogram still stands on the channel of the tab before,
    // while CurrentChannel() already gives the new one; it is marked busy for that time.
    m_histogram->SetBusy(true);
    UpdateHistogramTitle();
    OnLowEditUpdate();
    OnHighEditUpdate();
    m_histogram->SetCurrentChannel(c);
    m_histogram->SetBusy(false);
    UpdateOverlayMarks();
}

// Does more than set the title: it also turns the selected channel on in the preview, so a tab
// change always makes its channel visible there. The title counts channels from 1.
void ZQColorMapperDlg::UpdateHistogramTitle()
{
    const int n = CurrentChannel() + 1;
    GetDlgItem(IDC_ADJUST_HISTOGRAM_GROUP)->SetLabel("Histogram (Channel " + std::to_string(n) + ")");
    m_preview[static_cast<std::size_t>(n - 1)] = 1;
    UpdateData(0);
}

void ZQColorMapperDlg::SetSliderRanges(int lo, int hi)
{
    const int c = CurrentChannel();
    // Both sliders get the same range, which is why other methods may read the bounds from either.
    // The upper bound is kept at least one above the lower: bounds of 500 and 500 become 500 and
    // 501. A page step is ten line steps.
    const SliderRange r = SliderRangeFor(lo, hi, m_histogram->DataMin(c), m_histogram->DataMax(c));
    for (wxSlider* s : {m_highSlider, m_lowSlider}) {
        s->SetRange(r.lo, std::max(r.hi, r.lo + 1));
        s->SetLineSize(r.step);
        s->SetPageSize(10 * r.step);
    }
    // The contrast page is loaded here as well, so a change of channel brings its curve settings
    // along with its range.
    m_page->SetFirstSliderPos(m_map.Bend(c));
    m_page->SetSecondSliderPos(m_map.Bright(c));
    m_page->SetCurveMode(m_map.CurveMode(c));
}

void ZQColorMapperDlg::OnHScroll()
{
    const int c = CurrentChannel();
    // The high end is never left below the low one: it snaps back, and what the channel keeps is
    // what the sliders show.
    if (m_highSlider->GetValue() < m_lowSlider->GetValue())
        m_highSlider->SetValue(m_lowSlider->GetValue());
    const int high = m_highSlider->GetValue(), low = m_lowSlider->GetValue();
    // A scroll event that leaves both positions as stored does not rewrite the edits.
    if (high != m_map.High(c) || low != m_map.Low(c)) {
        m_map.SetRange(c, low, high);
        setEditsFromPositions();
        UpdateData(0);
        m_previewWnd->Refresh();
    }
    m_histogram->RequestRedraw();
    updateToolTips();
}

void ZQColorMapperDlg::OnHighEditUpdate()
{
    editUpdate(IDC_ADJUST_HIGH);
}

void ZQColorMapperDlg::OnLowEditUpdate()
{
    editUpdate(IDC_ADJUST_LOW);
}

// Reads and applies both edits, whichever one changed; the ID only says whose text is checked for
// being unfinished. While such a text waits, the range stays as it is.
void ZQColorMapperDlg::editUpdate(int id)
{
    // Putting the values back into the edits must not start this again.
    if (m_inEditLogic || EditTextWaits(GetDlgItemText(id)))
        return;
    m_inEditLogic = true;
    // A text that is no number is refused with a message; the values before it go back into the
    // edits, so the field never keeps text the sliders do not show.
    UpdateData(1);
    m_high = std::clamp(m_high, 0.0, kAdjustValueMax);
    m_low = std::clamp(m_low, 0.0, kAdjustValueMax);
    UpdateData(0);
    // The range comes before the positions, since a slider cannot hold a value outside its range.
    SetSliderRanges(ValueToPosition(m_low), ValueToPosition(m_high));
    ApplyEditsToSliders();
    // Keeps the stored range in order: if the sliders end up at 100 for high and 300 for low, the
    // high one moves to 300 and the channel keeps 300 to 300.
    if (m_highSlider->GetValue() < m_lowSlider->GetValue())
        m_highSlider->SetValue(m_lowSlider->GetValue());
    m_map.SetRange(CurrentChannel(), m_lowSlider->GetValue(), m_highSlider->GetValue());
    m_previewWnd->Refresh();
    m_histogram->RequestRedraw();
    updateToolTips();
    // A return added after the flag is set must clear it as well, or both edits would be ignored
    // from then on.
    m_inEditLogic = false;
}

// Moves the sliders to the values of the edits and fits their common range to them. Each end is
// treated alike: place the slider, pull the bound in if the value moved inwards, then place the
// slider again. s_lastHigh and s_lastLow hold the positions of the previous call and tell which
// way the value moved.
void ZQColorMapperDlg::ApplyEditsToSliders()
{
    const int c = CurrentChannel();
    const int highPos = static_cast<std::uint16_t>(ValueToPosition(m_high));
    const int lowPos = static_cast<std::uint16_t>(ValueToPosition(m_low));
    m_highSlider->SetValue(highPos);
    m_lowSlider->SetValue(lowPos);
    // The upper bound comes down only if it lies above the data and the high position did not
    // rise. With data up to 4000, a bound of 10000 and a last position of 9000, entering 6000 asks
    // for a range that ends at 6000.
    if (m_histogram->DataMax(c) < m_highSlider->GetMax() && highPos <= s_lastHigh)
        SetSliderRanges(m_highSlider->GetMin(), highPos);
    if (highPos == m_highSlider->GetMax())
        SetSliderRanges(m_highSlider->GetMin(), m_highSlider->GetMax());
    // Placed again because a change of range can move or clip a slider's position. The position
    // remembered next is therefore the one the slider really took.
    m_highSlider->SetValue(highPos);
    s_lastHigh = m_highSlider->GetValue();
    // The same for the lower end, the other way round: with data from 200, a bound of 0 and a last
    // position of 50, entering 100 asks for a range that starts at 100.
    if (m_histogram->DataMin(c) > m_lowSlider->GetMin() && lowPos >= s_lastLow)
        SetSliderRanges(lowPos, m_lowSlider->GetMax());
    if (lowPos == m_lowSlider->GetMin())
        SetSliderRanges(std::max(m_lowSlider->GetMin(), 0), m_highSlider->GetMax());
    m_lowSlider->SetValue(lowPos);
    // The histogram takes over the final bounds, so its scale matches the sliders above and below
    // it.
    m_histogram->SetRangeMax(c, m_highSlider->GetMax());
    m_histogram->SetRangeMin(c, m_highSlider->GetMin());
    s_lastLow = m_lowSlider->GetValue();
    setRangeLabels();
}

void ZQColorMapperDlg::setRangeLabels()
{
    SetDlgItemText(IDC_ADJUST_RANGE_START, FormatTwoDecimals(PositionToValue(m_highSlider->GetMin())));
    SetDlgItemText(IDC_ADJUST_RANGE_END, FormatTwoDecimals(PositionToValue(m_highSlider->GetMax())));
}

void ZQColorMapperDlg::updateToolTips()
{
    m_histogram->SetToolTip("Scale: " + FormatTwoDecimals(PositionToValue(m_highSlider->GetMin())) + " - " +
                            FormatTwoDecimals(PositionToValue(m_highSlider->GetMax())));
    m_highSlider->SetToolTip("High: " + FormatTwoDecimals(PositionToValue(m_highSlider->GetValue())));
    m_lowSlider->SetToolTip("Low: " + FormatTwoDecimals(PositionToValue(m_lowSlider->GetValue())));
}

void ZQColorMapperDlg::OnPreviewChannelCheck()
{
    UpdateData(1);
    m_high = std::clamp(m_high, 0.0, kAdjustValueMax);
    m_low = std::clamp(m_low, 0.0, kAdjustValueMax);
    m_previewWnd->Refresh();
}

void ZQColorMapperDlg::UpdateOverlayMarks()
{
    m_map.UpdateOverlayMarks(m_invert != 0, m_overlay != 0);
    if (!m_overlayView) {
        m_highSwatch->SetFixedColour(MakeEntry(255, 0, 0));
        m_lowSwatch->SetFixedColour(MakeEntry(0, 0, 255));
    } else {
        // The last mapped channel gives the colours: with three channels, channel 2. The inner max
        // keeps the index at 0 when the document is empty.
        const Palette& p = m_map.WorkingPalette(m_map.WorkingIndex(std::max(ChannelCount() - 1, 0)));
        m_highSwatch->SetFixedColour(p[255]);
        m_lowSwatch->SetFixedColour(p[0]);
    }
    m_histogram->RequestRedraw();
    m_previewWnd->Refresh();
}

void ZQColorMapperDlg::ApplyColorMap()
{
    const int high = ValueToPosition(m_high), low = ValueToPosition(m_low);
    // The range is only ever asked to grow here, so that both positions fit before they are set; a
    // value inside the present bounds leaves them as requested before.
    SetSliderRanges(std::min(low, m_highSlider->GetMin()), std::max(high, m_highSlider->GetMax()));
    m_highSlider->SetValue(high);
    m_lowSlider->SetValue(low);
    // If nothing was applied, the views are not redrawn and the Apply and Cancel buttons stay as
    // they are.
    if (!m_map.ApplyColorMap(m_doc))
        return;
    redrawImageViews();
    GetDlgItem(IDCANCEL)->Disable();
    GetDlgItem(IDC_ADJUST_APPLY)->Disable();
}

void ZQColorMapperDlg::OnAutoscale()
{
    UpdateData(1);
    const int c = CurrentChannel();
    // The lowest and highest data counted for the channel become its range. They replace the
    // values just read from the edits; the reading above is still needed for the check boxes,
    // which UpdateData(0) writes back.
    m_map.SetRange(c, m_histogram->DataMin(c), m_histogram->DataMax(c));
    setEditsFromPositions();
    m_high = std::clamp(m_high, 0.0, kAdjustValueMax);
    m_low = std::clamp(m_low, 0.0, kAdjustValueMax);
    UpdateData(0);
    SetSliderRanges(ValueToPosition(m_low), ValueToPosition(m_high));
    ApplyEditsToSliders();
    // ApplyEditsToSliders may have changed the range several times, so both positions are set once
    // more at the end.
    m_highSlider->SetValue(ValueToPosition(m_high));
    m_lowSlider->SetValue(ValueToPosition(m_low));
    UpdateData(0);
    m_previewWnd->Refresh();
    m_histogram->RequestRedraw();
    updateToolTips();
}

void ZQColorMapperDlg::OnInvertMode()
{
    // Read first, because UpdateOverlayMarks hands m_invert on to the mapper. The rest redraws
    // what shows palette colours.
    UpdateData(1);
    m_map.InvertPalettes();
    UpdateOverlayMarks();
    m_previewWnd->Refresh();
    for (ColorMapperSwatch* s : m_swatches)
        s->Refresh();
    m_palette->Refresh();
    m_histogram->RequestRedraw();
    UpdateTabIcons();
}

void ZQColorMapperDlg::OnHighLowMode()
{
    // Takes m_mode from the two mode buttons, which their click handlers have already set;
    // ShowModeControls goes by that.
    UpdateData(1);
    ShowModeControls();
}

void ZQColorMapperDlg::OnLookupMode()
{
    UpdateData(1);
    ShowModeControls();
}

void ZQColorMapperDlg::showControl(int id, bool show)
{
    if (wxWindow* w = GetDlgItem(id))
        w->Show(show);
}

void ZQColorMapperDlg::ShowModeControls()
{
    // The overlay follows the mode: it is switched on for high/low and off for the lookup table.
    // The marks are updated only if that changes m_overlay.
    const bool highLow = m_mode == 0;
    if (highLow) {
        if (!m_overlay) {
            m_overlay = 1;
            UpdateData(0);
            UpdateOverlayMarks();
        }
        m_page->Hide();
    } else {
        m_page->Show();
        if (m_overlay) {
            m_overlay = 0;
            UpdateData(0);
            UpdateOverlayMarks();
        }
    }
    // The edits' labels go with their edits: the contrast page takes their place.
    for (int id : {int(IDC_ADJUST_AUTOSCALE), int(IDC_ADJUST_INVERT), int(IDC_ADJUST_HIGH),
                   int(IDC_ADJUST_LOW), int(IDC_ADJUST_HIGH_LABEL), kLowLabel})
        showControl(id, highLow);
}

void ZQColorMapperDlg::TakePaletteSelection()
{
    const int slot = m_palette->GetSelection();
    UpdateOverlayMarks();
    // Nothing selected: the channel keeps its palette, and the buttons are left alone.
    if (slot < 0)
        return;
    // Does not check whether another channel uses the same palette; OnOK does that before it
    // closes the window.
    m_map.SetWorkingIndex(CurrentChannel(), slot);
    UpdateTabIcons();
    m_previewWnd->Refresh();
    for (ColorMapperSwatch* s : m_swatches)
        s->Refresh();
    m_histogram->RequestRedraw();
    GetDlgItem(IDC_ADJUST_APPLY)->Enable();
    GetDlgItem(IDCANCEL)->Enable();
}

void ZQColorMapperDlg::OnContrastChanged()
{
    UpdateData(1);
    if (m_overlay) {
        m_overlay = 0;
        UpdateData(0);
        UpdateOverlayMarks();
    }
    // Stores the settings for the selected channel only. The overlay is off by now, so the preview
    // shows the curve without the marks.
    m_map.SetCurve(CurrentChannel(), m_page->GetFirstSliderPos(), m_page->GetSecondSliderPos(),
                   m_page->GetCurveMode());
    m_previewWnd->Refresh();
    m_histogram->RequestRedraw();
}

void ZQColorMapperDlg::UpdateTabIcons()
{
    if (!m_icons)
        return;
    for (int c = 0; c < ChannelCount(); ++c) {
        const int slot = m_map.WorkingIndex(c);
        // The spectrum and the empty slots have no picture: the tab keeps the one it had.
        if (slot <= kPaletteYellow)
            m_icons->Replace(c, paletteIcon(BuiltInPalette(slot)));
    }
    // Pictures are numbered by channel and pages by tab, so the list of tabs has to translate
    // between them.
    for (std::size_t page = 0; page < m_tabChannel.size(); ++page)
        m_tabs->SetPageImage(page, m_tabChannel[page]);
    m_tabs->Refresh();
}

void ZQColorMapperDlg::redrawImageViews()
{
    // Goes through all views, including hidden ones, unlike the search in OnInitDialog. Each map
    // window is updated before its canvas is redrawn.
    for (ui::DocumentView* v : m_doc.GetViews()) {
        auto* container = dynamic_cast<DispXContainer*>(v);
        if (!container || !container->GetDisplayFrame())
            continue;
        if (DispXCanvas* canvas = container->GetDisplayFrame()->GetCanvas()) {
            canvas->UpdateMapWindow();
            canvas->Redraw();
        }
    }
}

// Kept twice, in screen coordinates: m_ownRect for this window when it is shown again, and
// s_lastRect for one that has no place of its own yet.
void ZQColorMapperDlg::rememberRect()
{
    const wxRect r = GetScreenRect();
    m_ownRect = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
    s_lastRect = m_ownRect;
}

void ZQColorMapperDlg::OnOK()
{
    UpdateData(1);
    m_high = std::clamp(m_high, 0.0, kAdjustValueMax);
    m_low = std::clamp(m_low, 0.0, kAdjustValueMax);
    // Compares each pair of channels once. Palettes 1, 2, 1 clash at channels 0 and 2; the message
    // then appears and the window stays open with nothing applied.
    const int n = std::min(static_cast<int>(m_doc.pGetDiscImage()->size()), kMapperChannels);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (m_map.WorkingIndex(a) == m_map.WorkingIndex(b)) {
                AfxMessageBox(
                    "At least two channels have the same color!\nCan not apply changes to the image!",
                    MB_ICONEXCLAMATION);
                return;
            }
    // The overlay is switched off in the mapper before ApplyColorMap, so the images are not
    // updated with the marks on.
    m_overlay = 0;
    UpdateData(0);
    UpdateOverlayMarks();
    ApplyColorMap();
    rememberRect();
    EndDialog(IDOK);
}

void ZQColorMapperDlg::OnCancel()
{
    // Put back before UpdateOverlayMarks, which passes m_invert on to the mapper.
    if (m_invert != m_savedInvert)
        m_invert = m_savedInvert;
    m_overlay = 0;
    UpdateData(0);
    m_map.CopyPalettes(true);
    UpdateOverlayMarks();
    m_map.CopyPalettes(false);
    redrawImageViews();
    rememberRect();
    EndDialog(IDCANCEL);
}

void ZQColorMapperDlg::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    // A rectangle of all zeros means that no place has been kept yet. The first window shown then
    // records where it is; a later one without a place of its own goes to the shared one, and a
    // window closed before returns to its own. Only the corner is used, not the size.
    const bool sharedEmpty =
        s_lastRect.Width() == 0 && s_lastRect.Height() == 0 && s_lastRect.left == 0 && s_lastRect.top == 0;
    if (sharedEmpty) {
        const wxRect r = GetScreenRect();
        s_lastRect = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
    } else if (m_ownRect.Width() == 0 && m_ownRect.Height() == 0) {
        Move(s_lastRect.left, s_lastRect.top);
    } else {
        Move(m_ownRect.left, m_ownRect.top);
    }
}

void ZQColorMapperDlg::onPaint(wxPaintEvent&)
{
    // Made before the early return, because a paint handler has to create a wxPaintDC even if it
    // draws nothing; on Windows the paint events would otherwise keep coming.
    wxPaintDC dc(this);
    if (!m_histogram)
        return;
    // The bracket under the histogram that the range labels stand at: 25 pixels below it, or
    // just above the labels where the low slider takes that place at this font.
    const wxRect r = m_histogram->GetRect();
    const int labels = GetDlgItem(IDC_ADJUST_RANGE_START)->GetRect().GetTop();
    // With the histogram ending at 200, the slider at 228 and the labels starting at 240, the
    // choice is between 226 and min(230, 233), so the line is drawn at 230. The 7 leaves room for
    // the 5-pixel ticks above the labels.
    const int y =
        std::max(r.GetBottom() + 1 + 25, std::min(m_lowSlider->GetRect().GetBottom() + 2, labels - 7));
    dc.SetPen(*wxBLACK_PEN);
    // DrawLine leaves out its end point, hence the + 1 to reach the right-hand tick.
    dc.DrawLine(r.GetLeft(), y, r.GetRight() + 1, y);
    dc.DrawLine(r.GetLeft(), y, r.GetLeft(), y + 5);
    dc.DrawLine(r.GetRight(), y, r.GetRight(), y + 5);
}

} // namespace blotara
