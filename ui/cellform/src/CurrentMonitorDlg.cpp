// CurrentMonitorDlg.cpp -- the capillary current window.
#include <cellform/CurrentMonitorDlg.h>

#include <cellform/SampleFormView.h>
#include <sampleio/CapNaming.h>
#include <scanlink/Scanlink.h>
#include <ui/WxDC.h>

#include <cstdio>
#include <cstring>

#include <wx/dcclient.h>

namespace {

// Shows the latest current of each capillary, in a table laid out like the plate, together with a
// packet number. SetCurrValues converts raw counts to microamps and keeps them even without a
// window, so OnInitDialog can show what arrived earlier. SetSellTexts then writes the cells, but
// only when the values differ from those last shown; EmptyControls blanks the display and makes
// the next values count as new. The instrument type read in the constructor fixes the table's
// shape and affects its font and width.
const ui::DialogTemplate kTemplate{
    26714,
    "Current Monitor",
    166,
    125,
    {
        {ui::ControlKind::Static, IDC_STATIC, "Units:  uAmp", 8, 9, 42, 9},
        {ui::ControlKind::StaticRight, 26716, "Packet Number:", 62, 9, 56, 9},
        {ui::ControlKind::StaticSunken, 26717, "", 124, 7, 32, 13},
        {ui::ControlKind::Button, IDCANCEL, "Close", 62, 104, 43, 14},
        {ui::ControlKind::Placeholder, 26715, "", 8, 24, 148, 72},
    },
};

// A count of -1 means none was set, and then the full number of wells applies.
bool showsSecondModelCount(int type)
{
    return (type == 0 || type == 3) && CSampleFormView::GetNumSparvexCapillaries() != -1;
}

} // namespace

CCurrentMonitorDlg::CCurrentMonitorDlg(wxWindow* parent) : CDialog(kTemplate, parent)
{
    int wells = 0;
    int capRows = 0;
    int wellRows = 0;
    m_instrumentType = CSampleioNaming::GetInstrumentType(&m_capillaries, &wells, &capRows, &wellRows);
    const int cells =
        showsSecondModelCount(m_instrumentType) ? CSampleFormView::GetNumSparvexCapillaries() : wells;
    // The column count is rounded down: 96 cells in 8 rows give 12 columns, 16 cells give 2. The
    // max keeps a row count of 0 from dividing by zero.
    m_table = std::make_unique<CTableCtrl>(26715, cells / std::max(wellRows, 1), wellRows);
    m_table->SetEnableEditing(FALSE);
    for (int c = 0; c < m_table->GetNumColumns(); ++c)
        m_table->SetColumnCaption(c, std::to_string(c + 1).c_str());
    for (int r = 0; r < m_table->GetNumRows(); ++r)
        m_table->SetRowCaption(r, std::string(1, char('A' + r)).c_str());
    m_values.assign(std::size_t(m_capillaries), 0.0f);
    m_lastShown.assign(std::size_t(m_capillaries), 0.0f);
    // All bits set is a NaN pattern that no converted count yields, so the first comparison in
    // SetCurrValues finds a change.
    std::memset(m_lastShown.data(), 0xFF, m_lastShown.size() * sizeof(float));
}

CCurrentMonitorDlg::~CCurrentMonitorDlg()
{
    m_table.reset();
}

BOOL CCurrentMonitorDlg::Create()
{
    return CDialog::Create(nullptr);
}

// counts must hold at least m_capillaries entries. With a factor of 0.05, for example, a count of
// 200 is stored as 10.0.
void CCurrentMonitorDlg::SetCurrValues(const WORD* counts, WORD packetNumber)
{
    m_valuesPresent = TRUE;
    const double factor = Pelix_GetUAmpsPerCount();
    for (int i = 0; i < m_capillaries; ++i)
        m_values[std::size_t(i)] = float(counts[i] * factor);
    m_packetNumber = packetNumber;
    if (!GetHandle())
        return;
    // Compares bytes, which also works for the NaN filler. Unchanged values skip the cell writes,
    // but the packet number is still updated.
    const bool changed =
        std::memcmp(m_values.data(), m_lastShown.data(), m_values.size() * sizeof(float)) != 0;
    SetSellTexts(changed);
    if (changed)
        m_lastShown = m_values;
}

void CCurrentMonitorDlg::EmptyControls()
{
    m_valuesPresent = FALSE;
    if (GetHandle()) {
        SetDlgItemText(26717, "");
        for (int c = 0; c < m_table->GetNumColumns(); ++c)
            for (int r = 0; r < m_table->GetNumRows(); ++r)
                m_table->SetCellText(r, c, "");
    }
    // Without this, readings equal to those before the blanking would be taken as already shown,
    // and the cells would stay empty.
    std::memset(m_lastShown.data(), 0xFF, m_lastShown.size() * sizeof(float));
}

void CCurrentMonitorDlg::SetSellTexts(BOOL changed)
{
    if (changed) {
        ++m_cellWrites;
        // With a count of 16 the loop starts at 80 and fills only the last 16 positions.
        const int start =
            showsSecondModelCount(m_instrumentType) ? 96 - CSampleFormView::GetNumSparvexCapillaries() : 0;
        for (int i = std::max(start, 0); i < m_capillaries; ++i) {
            char text[32] = "";
            // Values are taken in reverse: with 96 capillaries, position 80 shows value 15 and
            // position 95 shows value 0.
            if (m_valuesPresent)
                std::snprintf(text, sizeof text, "%.1f",
                              double(m_values[std::size_t(m_capillaries - 1 - i)]));
            int row = 0;
            int column = 0;
            CSampleioNaming::GetCapOffsets(i, &row, &column, true, true);
            m_table->SetCellText(row, column, text);
        }
    }
    SetDlgItemText(26717, m_valuesPresent ? std::to_string(m_packetNumber) : std::string());
}

// Returns how much wider the table must be for its columns to hold the sample text, or 0 if it
// fits, so the table is never narrowed. A 30 pixel sample over 12 columns is 360, times 1.2 is
// 432; a 400 wide table needs 32 more.
int CCurrentMonitorDlg::CalcWidthShift(const wxFont& font) const
{
    wxClientDC dc(const_cast<CCurrentMonitorDlg*>(this));
    dc.SetFont(font);
    int needed = dc.GetTextExtent(m_widthSample).x * m_table->GetNumColumns();
    if (m_instrumentType != 2)
        needed = int(needed * 1.2);
    CRect table;
    m_table->GetRectInOwner(&table);
    return needed > table.Width() ? needed - table.Width() : 0;
}

BOOL CCurrentMonitorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_table->Create(this, TRUE);
    SetSellTexts(TRUE);
    const CRect placeholder = m_table->GetInitialRect();
    const wxSize client = GetClientSize();
    // Holds four margins, not a rectangle; right and bottom are distances to the client edges,
    // kept when the dialog is resized below.
    const CRect margins(placeholder.left, placeholder.top, client.x - placeholder.right,
                        client.y - placeholder.bottom);

    LOGFONT lf;
    lf.lfHeight = m_instrumentType == 2 ? 14 : 16;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    m_font = CWxDC::toWxFont(lf, lf.lfHeight, 96);
    if (m_font.IsOk())
        m_table->SetExternalFont(&m_font);

    const int shift = CalcWidthShift(m_font.IsOk() ? m_font : GetFont());
    CRect table = placeholder;
    table.right += shift;
    m_table->MoveWindow(&table, TRUE);
    CRect laidOut;
    // Laid out before the dialog is shown: its rectangle in the dialog, not on the screen.
    m_table->GetRectInOwner(&laidOut);
    // The bottom is read back from the table after the move, as its laid-out height may differ
    // from the height asked for.
    const int tableBottom = laidOut.bottom;
    SetClientSize(table.right + margins.right, tableBottom + margins.bottom);
    Lower();

    const int dx = table.right - placeholder.right;
    const int dy = tableBottom - placeholder.bottom;
    auto moveBy = [this](int id, int x, int y) {
        if (wxWindow* w = GetDlgItem(id))
            w->Move(w->GetPosition() + wxPoint(x, y));
    };
    // Half the growth keeps Close centred, while the packet label and field take all of it to keep
    // their distance from the right edge: a growth of 32 moves them by 16 and 32.
    moveBy(IDCANCEL, dx / 2, dy);
    moveBy(26717, dx, 0);
    moveBy(26716, dx, 0);
    return TRUE;
}
