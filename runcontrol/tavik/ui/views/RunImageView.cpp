// RunImageView.cpp -- the run image view's form, its layout and the capillary navigation.
#include <tavikui/RunImageView.h>

#include <tavikcore/RunImageParameters.h>

#include <sampleio/Sampleio.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>

#include <algorithm>
#include <cstddef>

#include <wx/stattext.h>

namespace {

const ui::DialogTemplate kRunImageForm{
    161,
    "",
    400,
    200,
    {
        {ui::ControlKind::Static, CRunImageView::kLabelId, "Sample Name:", 7, 4, 300, 9},
        {ui::ControlKind::Placeholder, CRunImageView::kBricksId, "", 7, 16, 386, 180},
    },
};

// The accelerator commands and the menu commands of the navigation, with their steps.
struct StepCommand {
    int accelerator, menu, step;
};
constexpr StepCommand kStepCommands[] = {
    {32806, 32812, +1},
    {32808, 32813, -1},
    {32807, 32814, +8},
    {32809, 32815, -8},
};

// The label's text before any sample name, kept for the whole process.
std::string& labelPrefix()
{
    static std::string prefix;
    return prefix;
}

} // namespace

IMPLEMENT_DYNCREATE(CRunImageView, CFormView)

CRunImageView::CRunImageView() : CFormView(kRunImageForm) { }

CRunImageView::~CRunImageView() = default;

BOOL CRunImageView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    int capillaries = 0, rows = 0;
    Sampleio::GetInstrumentType(&capillaries, nullptr, &rows);
    CBrickListCtrl::CapillaryRows() = std::max(rows, 1);
    int columns = getPlateColumns ? getPlateColumns() : 12;
    if (columns >= 12)
        columns = capillaries / std::max(rows, 1);
    auto bricks = std::make_unique<CBrickListCtrl>(columns, 8, TRUE, 600, 300);
    bricks->SetColumnTitles();
    if (!bricks->SubclassControl(kBricksId, this))
        return FALSE;
    m_pBricks = bricks.release(); // owned by its parent window from here on
    m_pBricks->CreateColumns(TRUE);
    m_pBricks->onConfirmCapillary = [this](int capillary) { return ConfirmCapillary(capillary); };
    m_pBricks->onShowSampleName = [this](int capillary) { ShowSampleName(capillary); };
    for (const StepCommand& c : kStepCommands) {
        for (int command : {c.accelerator, c.menu})
            Bind(
                wxEVT_MENU, [this, step = c.step](wxCommandEvent&) { StepCapillary(step); }, command);
    }
    ui::installAccelerators(this, {{wxMOD_NONE, WXK_RIGHT, 32806},
                                   {wxMOD_NONE, WXK_LEFT, 32808},
                                   {wxMOD_CONTROL, WXK_RIGHT, 32807},
                                   {wxMOD_CONTROL, WXK_LEFT, 32809}});
    // A form view routes no size messages of its own: without this the brick display would keep
    // its first size when the pane changes.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        CRect client;
        GetClientRect(&client);
        OnSize(0, client.Width(), client.Height());
        e.Skip();
    });
    const wxSize client = GetClientSize();
    LayoutControls(client.x, client.y);
    return TRUE;
}

void CRunImageView::ShowSampleName(int capillary)
{
    wxWindow* label = GetDlgItem(kLabelId);
    if (!label)
        return;
    if (labelPrefix().empty())
        labelPrefix() = label->GetLabel().ToStdString();
    std::string name;
    if (capillary >= 0) {
        int well = -1, cap = capillary;
        Sampleio::MapCapIndex(well, cap, 0);
        if (well >= 0 && m_pSampleNames && std::size_t(well) < m_pSampleNames->size())
            name = (*m_pSampleNames)[std::size_t(well)];
    }
    label->SetLabel(wxString::FromUTF8(labelPrefix() + "  " + name));
}

BOOL CRunImageView::ConfirmCapillary(int capillary)
{
    if (onShowCapillary)
        onShowCapillary(capillary + 1);
    return onLoadElectropherogram ? onLoadElectropherogram() : TRUE;
}

void CRunImageView::StepCapillary(int step)
{
    if (!m_pBricks || !m_pBricks->IsSelectionEnabled() || step == 0)
        return;
    const int n = m_pBricks->GetBrickCount();
    const int selected = m_pBricks->GetSelectedBrick();
    m_pBricks->m_bOneShotFullPaint = TRUE;
    if (selected < 0) {
        m_pBricks->SelectBrick(0, step > 0 ? 1 : -1, -1);
        return;
    }
    const int brick = CBrickListCtrl::CapillaryToBrick(CBrickListCtrl::BrickToCapillary(selected));
    int target = brick + step;
    if (target >= n)
        target -= n;
    else if (target < 0)
        target += n;
    target = std::clamp(target, 0, n - 1);
    m_pBricks->SelectBrick(target, step > 0 ? 1 : -1, brick);
}

void CRunImageView::OnSize(UINT, int cx, int cy)
{
    LayoutControls(cx, cy);
}

void CRunImageView::LayoutControls(int cx, int cy)
{
    wxWindow* label = GetDlgItem(kLabelId);
    if (cx == 0 || cy == 0 || !m_pBricks || !label)
        return;
    const wxRect l = label->GetRect();
    // The label takes the row across the view (a fixed 1000 pixels would reach past a narrow
    // pane), keeping its height.
    label->SetSize(l.x, l.y, std::max(cx - 2 * l.x, 1), l.height);
    const wxPoint at = m_pBricks->GetPosition();
    const int width = cx - 2 * at.x;
    const int height = GetSize().y - (l.y + l.height + l.y + l.x);
    if (width > 0 && height > 0)
        m_pBricks->SetPosition(CRect(at.x, at.y, at.x + width, at.y + height));
}

void CRunImageView::OnActivate()
{
    // The toolkit may fold the two sizes into none, so the layout runs itself as well.
    const wxSize size = GetSize();
    SetSize(size.x - 1, size.y);
    SetSize(size);
    const wxSize client = GetClientSize();
    LayoutControls(client.x, client.y);
}

void CRunImageView::AddBrickScanData(std::span<const std::uint32_t> values,
                                     std::span<const std::uint32_t> currents)
{
    if (m_pBricks)
        m_pBricks->AddScanData(values, currents);
}

void CRunImageView::SetBrickCurrentClass(int brick, int currentClass)
{
    if (m_pBricks && brick >= 0 && brick < int(m_pBricks->State().currentClass.size()))
        m_pBricks->State().currentClass[std::size_t(brick)] = currentClass;
}

void CRunImageView::SetBrickFullPaint(BOOL on)
{
    if (m_pBricks)
        m_pBricks->m_bFullPaint = on;
}

void CRunImageView::SetBrickImageParameters(const CRunImageParameters& p, BOOL recompute)
{
    if (m_pBricks)
        m_pBricks->SetImageParameters(p.m_nWindowRows, p.m_fRawNoiseMultiplier, p.m_fSeparatedNoiseMultiplier,
                                      p.m_bHideBelowNoise, p.m_bSpectralSeparation, recompute);
}

void CRunImageView::ResetBrickDisplay(BOOL redraw, BOOL resetScale)
{
    if (m_pBricks)
        m_pBricks->ResetData(redraw, resetScale);
}

void CRunImageView::MarkCapillaryUnused(int capillary)
{
    if (m_pBricks)
        m_pBricks->MarkCapillaryUnused(capillary);
}

void CRunImageView::GetTraceSwitches(BOOL& separation, BOOL& normalise)
{
    separation = m_pImageParameters ? m_pImageParameters->m_bSpectralSeparation : FALSE;
    normalise = m_pImageParameters ? m_pImageParameters->m_bNormalise : TRUE;
}

BOOL CRunImageView::IsBrickRepaintDeferred()
{
    return m_pBricks ? m_pBricks->IsRepaintDeferred() : FALSE;
}

void CRunImageView::RedrawBricks()
{
    if (!m_pBricks)
        return;
    // The packet's cells are painted now; the next paint (an exposure, say) paints everything.
    // The display paints through its own picture, which only an invalidation renders anew: a
    // plain refresh would show the picture of the run's start again.
    m_pBricks->Invalidate(FALSE);
    m_pBricks->Update();
    m_pBricks->m_bFullPaint = TRUE;
    m_pBricks->m_bOneShotFullPaint = FALSE;
}

const float* CRunImageView::GetSelectedBrickBaseline()
{
    const float* baseline = nullptr;
    if (m_pBricks)
        m_pBricks->GetSelectedCapillaryData(&baseline);
    return baseline;
}
