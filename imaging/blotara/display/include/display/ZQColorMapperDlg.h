// display/ZQColorMapperDlg.h -- the Gray/Color Adjust window: the dialog face of a document's
// colour mapper. A tab per channel; its display range by two sliders or two edits (High/Low mode)
// or its contrast curve (Lookup mode), its palette, Invert Mode, a preview of the visible region
// and a histogram of it. Apply commits and writes into the images and their files; OK applies and
// closes; Cancel drops the palette edits.
#pragma once

#include <display/ColorMapper.h>
#include <display/ColorMapperOwner.h>
#include <display/DisplayDoc.h>

#include <ui/Dialog.h>

#include <array>
#include <string>
#include <vector>

class wxNotebook;
class wxSlider;
class wxImageList;
class wxBitmapToggleButton;
class wxTextCtrl;

namespace blotara {

class ColorMapperPreviewWnd;
class ColorMapperHistogramWnd;
class ColorMapperPaletteCombo;
class ColorMapperSwatch;
class ColorMapperContrastPage;

/// Control IDs of the window.
enum AdjustControl : int {
    IDC_ADJUST_TABS = 1102,
    IDC_ADJUST_PREVIEW = 1110,
    IDC_ADJUST_OVERLAY = 1103,
    IDC_ADJUST_HISTOGRAM_GROUP = 1156,
    IDC_ADJUST_PALETTE = 1010,
    IDC_ADJUST_HIGHLOW = 1151,
    IDC_ADJUST_LOOKUP = 1152,
    IDC_ADJUST_INVERT = 1149,
    IDC_ADJUST_HIGH_SLIDER = 1121,
    IDC_ADJUST_HISTOGRAM = 1122,
    IDC_ADJUST_LOW_SLIDER = 1119,
    IDC_ADJUST_RANGE_START = 1104,
    IDC_ADJUST_RANGE_END = 1105,
    IDC_ADJUST_HIGH_LABEL = 1143,
    IDC_ADJUST_HIGH = 1123,
    IDC_ADJUST_AUTOSCALE = 5,
    IDC_ADJUST_LOW = 1126,
    IDC_ADJUST_PAGE_PLACE = 1148,
    IDC_ADJUST_APPLY = 3,
};

class ZQColorMapperDlg : public CDialog, public ColorMapperOwner {
public:
    /// A window over `doc` and its colour mapper; `mapper` belongs to the document.
    ZQColorMapperDlg(wxWindow* parent, DisplayDoc& doc, ZQColorMapper& mapper);
    ~ZQColorMapperDlg() override;

    // ---- what the child windows read
    ZQColorMapper& Mapper() override { return m_map; }
    DisplayDoc& Doc() { return m_doc; }
    bool OverlayView() const override { return m_overlayView != 0; }
    bool PreviewFlag(int c) const override
    {
        return c >= 0 && c < 4 && m_preview[static_cast<std::size_t>(c)] != 0;
    }
    int ChannelCount() const override;
    /// The channel of the selected tab (0 when none is selected).
    int CurrentChannel() const;

    // ---- the window's steps
    void OnTabSelChange();
    void OnHScroll();
    void OnHighEditUpdate();
    void OnLowEditUpdate();
    void OnPreviewChannelCheck();
    void UpdateOverlayMarks();
    void ApplyColorMap();
    void OnAutoscale();
    void OnInvertMode();
    void OnHighLowMode();
    void OnLookupMode();
    void TakePaletteSelection();
    void OnContrastChanged();
    void OnChannelChanged();
    void UpdateHistogramTitle();
    void SetSliderRanges(int lo, int hi);
    void ApplyEditsToSliders();
    void ShowModeControls();
    void UpdateTabIcons();
    double PositionToValue(int position) const;
    int ValueToPosition(double value) const;

    int Mode() const { return m_mode; }
    wxSlider* HighSlider() const { return m_highSlider; }
    wxSlider* LowSlider() const { return m_lowSlider; }
    wxNotebook* Tabs() const { return m_tabs; }
    ColorMapperContrastPage* ContrastPage() const { return m_page; }
    ColorMapperHistogramWnd* Histogram() const { return m_histogram; }
    ColorMapperPreviewWnd* Preview() const { return m_previewWnd; }
    ColorMapperPaletteCombo* PaletteList() const { return m_palette; }

    static const ui::DialogTemplate& Template();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    void createChildren();
    void layoutTabs();
    void editUpdate(int id);
    void setRangeLabels();
    void updateToolTips();
    void redrawImageViews();
    void rememberRect();
    void selectPalette(int slot);
    void setEditsFromPositions();
    void showControl(int id, bool show);
    void onPaint(wxPaintEvent& event);

    DisplayDoc& m_doc;
    ZQColorMapper& m_map;

    // dialog data
    double m_high = 0;
    double m_low = 0;
    std::array<int, 4> m_preview{};
    int m_overlay = 0;
    int m_mode = 0;
    int m_invert = 0;

    int m_overlayView = 1;
    int m_savedInvert = 0;
    CRect m_ownRect;
    bool m_inEditLogic = false;
    std::vector<int> m_tabChannel;

    wxNotebook* m_tabs = nullptr;
    wxImageList* m_icons = nullptr;
    wxSlider* m_highSlider = nullptr;
    wxSlider* m_lowSlider = nullptr;
    wxBitmapToggleButton* m_highLowButton = nullptr;
    wxBitmapToggleButton* m_lookupButton = nullptr;
    ColorMapperPreviewWnd* m_previewWnd = nullptr;
    ColorMapperHistogramWnd* m_histogram = nullptr;
    ColorMapperPaletteCombo* m_palette = nullptr;
    std::array<ColorMapperSwatch*, 4> m_swatches{};
    ColorMapperSwatch* m_highSwatch = nullptr;
    ColorMapperSwatch* m_lowSwatch = nullptr;
    ColorMapperContrastPage* m_page = nullptr;

    // Shared by every mapper window: where the last one closed, and the last slider positions
    // the edit logic saw.
    static inline CRect s_lastRect;
    static inline int s_lastHigh = 0;
    static inline int s_lastLow = 0;
};

} // namespace blotara
