// BrickListCtrl.h -- the capillary brick display: a header of numbered columns, one brick per
// capillary under it with the capillaries that are not used marked above, and the pseudo image of
// the run below, each capillary's history a stripe coloured by its dominant channel.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <tavikui/BrickGelPicture.h>
#include <tavikcore/BrickScanState.h>
#include <ui/View.h>

class CBrickListCtrl;
struct CBrickColors;
class wxTimer;

/// The lens that shows five bricks W pixels wide over columns too narrow to read.
class CBrickMagnifier {
public:
    explicit CBrickMagnifier(CBrickListCtrl& owner) : m_owner(owner) { }
    bool IsShown() const { return m_shown; }
    int GetCentre() const { return m_centre; }
    /// The lens rectangle and the five magnified bricks (index centre - 2 + i; bricks off the
    /// control are left empty).
    const CRect& GetRect() const { return m_rect; }
    const std::array<CRect, 5>& GetBricks() const { return m_bricks; }
    void SetVerticalExtent(int top, int bottom)
    {
        m_top = top;
        m_bottom = bottom;
    }
    /// Places the lens around `centre`, whose real brick's middle lies at `x`.
    void Layout(int centre, int x);
    void Show();
    void Hide();
    /// The magnified brick under `x`, or -1.
    int HitTest(int x) const;
    /// Hides the lens once the cursor has left the centre brick's magnified span.
    void OnTimer(CPoint cursor);
    void Draw(CDC* dc);

private:
    CBrickListCtrl& m_owner;
    bool m_shown = false;
    int m_centre = -1, m_top = 0, m_bottom = 0;
    CRect m_rect;
    std::array<CRect, 5> m_bricks{};
};

class CBrickListCtrl : public CView {
public:
    static constexpr int kBrickBand = 20;
    static constexpr int kMagnifierTimer = 121;

    /// `columns` header columns of CapillaryRows() bricks each; `rowStep` is also the mark band's
    /// height. More than 384 bricks are refused (std::invalid_argument). In run mode (the run
    /// image view's display) narrow rows are repainted every second packet only.
    CBrickListCtrl(int columns, int rowStep, BOOL runMode, int historyRows, int windowRows);
    /// Not in run mode.
    CBrickListCtrl(int columns, int rowStep, int historyRows, int windowRows)
        : CBrickListCtrl(columns, rowStep, FALSE, historyRows, windowRows)
    { }
    ~CBrickListCtrl() override;

    /// Bricks per column, process-wide (8 for the 96-capillary instruments, 16 for 384).
    static int& CapillaryRows();
    /// The magnified brick width, computed once per process at the first layout (0 before).
    static int& MagnifiedWidth();

    /// Takes the place of the placeholder `id` of `parent`.
    BOOL SubclassControl(int id, wxWindow* parent);
    void SetColumnTitles();
    void CreateColumns(BOOL full);
    /// Six display colours (background, channels 1 to 4, dividers) and four channel minimum
    /// colours; either may be null to keep what is set.
    void SetColors(const COLORREF* colors, const COLORREF* minimumColors);
    /// The colour settings as CBaseColorDlg::ApplyColors fills them: the switches, the row step and
    /// both colour sets.
    void SetColors(const CBrickColors& settings);
    /// With a step, walks from `index` past bricks not used and past `skip`; see the source.
    void SelectBrick(int index, int step, int skip);
    void EnableSelection(BOOL enable) { m_bSelectionAllowed = enable; }
    BOOL IsSelectionEnabled() const { return m_bSelectionAllowed; }
    void SetPosition(const CRect& rect);
    /// The width of one header column, as a drag of its divider leaves it; columns running past
    /// the client area scroll sideways.
    void SetColumnWidth(int column, int width);
    /// How far the columns are scrolled to the left, in pixels.
    int GetScrollX() const { return m_nScrollX; }

    // The scan data (CBrickScanState) as the run document reaches it.
    CBrickScanState& State() { return *m_state; }
    BOOL SetImageParameters(int windowRows, float rawMultiplier, float separatedMultiplier,
                            BOOL hideBelowNoise, BOOL spectralSeparation, BOOL recompute);
    void AddScanData(std::span<const std::uint32_t> values, std::span<const std::uint32_t> currents);
    void ResetData(BOOL redraw, BOOL resetMarks);
    /// In run mode with rows of at most 2 pixels, after an odd number of packets: the document
    /// leaves this packet's repaint to the next one.
    BOOL IsRepaintDeferred() const;
    BOOL IsRunMode() const { return m_bRunMode; }
    void MarkCapillaryUnused(int capillary) { m_state->MarkCapillaryUnused(capillary); }
    void InitUnusedMarks(BOOL rebuild) { m_state->InitUnusedMarks(rebuild); }
    /// With a brick selected: the four baselines while separation is on, else null; with none
    /// selected `out` is left as it was.
    void GetSelectedCapillaryData(const float** out) const;
    static int BrickToCapillary(int brick);
    static int CapillaryToBrick(int capillary);

    int GetSelectedBrick() const { return m_nSelected; }
    int GetBrickCount() const { return m_n; }
    int GetColumnCount() const { return m_nColumns; }
    int GetFirstVisibleRow() const { return m_nFirstVisibleRow; }
    int GetColumnWidth(int column) const { return m_columnWidths[std::size_t(column)]; }
    bool IsColumnNarrow(int column) const { return m_narrow[std::size_t(column)]; }
    const std::vector<CRect>& GetBrickRects() const { return m_brickRects; }
    const std::vector<COLORREF>& GetGradient(int channel) const { return m_gradients[std::size_t(channel)]; }
    const std::string& GetRowLetters() const { return m_rowLetters; }
    const std::string& GetColumnTitle(int column) const { return m_titles[std::size_t(column)]; }
    CBrickMagnifier& GetMagnifier() { return m_magnifier; }
    /// The header's height, where the painted item starts.
    int GetItemTop() const;

    /// What a selected brick asks of the other windows: show the capillary and load its
    /// electropherogram. FALSE undoes the selection. Unset: the selection stands.
    std::function<BOOL(int capillary)> onConfirmCapillary;
    /// The run image view shows the selected capillary's sample name.
    std::function<void(int capillary)> onShowSampleName;

    // Switches the colour settings and the run document set.
    int m_nRowStep;
    BOOL m_bSpaceBetweenRows = FALSE, m_bNoGradation = TRUE, m_bFullPaint = TRUE, m_bOneShotFullPaint = FALSE;

    /// Paints `count` bricks from `first` at `rects` (all N from the item, five from the lens).
    void DrawBricks(CDC* dc, int first, int count, std::span<CRect> rects, bool allBricks);
    /// Divides the client width into equal columns; a header click widens them all.
    void DivideColumns();
    void FitColumns();
    void OnColumnClick(int column);
    void LayoutBricks(int x0, std::span<CRect> rects, int first, int count);

    /// Mouse messages in client pixels: a header click or a brick selected; the magnifier.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    /// The horizontal scroll bar of columns wider than the client area.
    void OnHScroll(UINT code, UINT pos, wxScrollBar* bar) override;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    friend class CBrickMagnifier;
    void computeFirstVisibleRow(int clientHeight);
    // DrawBricks's steps.
    struct BrickPaint;
    void drawUnusedMarks(const BrickPaint& paint);
    void drawBrickFaces(const BrickPaint& paint);
    void drawPseudoImage(const BrickPaint& paint, int itemRight);
    int brickAt(int x) const;
    void drawHeader(CDC* dc, int width);
    void repaint();
    /// Shows the horizontal scroll bar while the columns run past the client area, else hides it
    /// and scrolls back to the left edge.
    void updateScrollBar();
    int totalColumnWidth() const;

    std::unique_ptr<CBrickScanState> m_state;
    int m_nColumns, m_n, m_nMarkBand;
    int m_nSelected = -1, m_nFirstVisibleRow = 0, m_nCtrlId = 0;
    BOOL m_bSelectionAllowed = FALSE, m_bRunMode = FALSE;
    int m_nScrollX = 0;
    bool m_columnsCreated = false, m_fitted = false, m_overflow = false;
    std::vector<int> m_columnWidths;
    std::vector<bool> m_narrow, m_wide;
    std::vector<CRect> m_brickRects;
    std::string m_rowLetters;
    std::vector<std::string> m_titles;
    std::array<COLORREF, 6> m_colors;
    std::array<COLORREF, 4> m_minColors;
    std::array<std::vector<COLORREF>, 4> m_gradients;
    std::array<CFont, 12> m_fonts;
    CBrickMagnifier m_magnifier{*this};
    /// The pseudo image as last shown; a packet's paint fills its cells over it.
    CBrickGelPicture m_gel;
    std::unique_ptr<wxTimer> m_timer;
};
