// StatusBars.cpp -- the two status bars and their fields.
#include <morvel/HostRecord.h>
#include <morvel/Readback.h>
#include <morvel/StatusBars.h>

#include <ui/DC.h>
#include <ui/WxDC.h>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// Draws framed text fields and lines them up in bars for the message line, the host and instrument
// states and the readbacks. A bar's constructor makes its fields, measuring each with the bar's
// own font, and later updates only change their texts. A host record is first turned into texts by
// the morvel helpers, then passed field by field to SetText, which repaints on a change and widens
// a field that has become too narrow.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kGap = 4;

} // namespace

CStatusField::CStatusField(const CFont& font, std::string text, bool plain)
    : m_font(font), m_text(std::move(text)), m_plain(plain)
{ }

void CStatusField::SetText(const std::string& text, bool alarm)
{
    // The alarm is compared as well as the text, since the same text may have to change colour. An
    // unchanged field costs no measuring and no repaint.
    if (text == m_text && alarm == m_alarm)
        return;
    m_text = text;
    m_alarm = alarm;
    // Widths come from sizing texts that some readbacks outgrow ("Tmpr 30.0 oC"): a text never
    // shows cut, its field grows to hold it.
    const int needed = TextWidth(text) + 3 * kGap;
    // Only the minimum width is raised, never lowered, so the bar does not shift back and forth as
    // texts vary. A text 60 pixels wide needs 72: a field of 70 grows, one of 72 stays.
    if (needed > GetMinSize().x) {
        SetMinSize(wxSize(needed, GetMinSize().y));
        // The bar places its fields anew, then the window around it is laid out too. A field must
        // therefore sit in a bar that itself has a parent.
        GetParent()->Layout();
        GetParent()->GetParent()->Layout();
    }
    Invalidate();
}

int CStatusField::TextWidth(const std::string& text)
{
    wxClientDC screen(this);
    CWxDC dc(screen);
    CFont* old = dc.SelectObject(const_cast<CFont*>(&m_font));
    CRect measure(0, 0, 1, 1);
    // DT_CALCRECT draws nothing and only fits the rectangle to the text; DT_NOPREFIX keeps an
    // ampersand as a character, as in OnDraw, so both agree on the width.
    dc.DrawText(text, &measure, DT_CENTER | DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    return measure.Width();
}

void CStatusField::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_plain ? RGB(240, 240, 240) : kBlack);
    // The sunken edge: dark above and left, light below and right.
    const CRect edges[] = {{client.left, client.top, client.right, client.top + 1},
                           {client.left, client.top, client.left + 1, client.bottom},
                           {client.left, client.bottom - 1, client.right, client.bottom},
                           {client.right - 1, client.top, client.right, client.bottom}};
    // The light edges come last and so win the two corners they share with the dark ones.
    for (int i = 0; i < 4; ++i)
        dc->FillSolidRect(&edges[i], i < 2 ? RGB(128, 128, 128) : RGB(255, 255, 255));
    CFont* old = dc->SelectObject(const_cast<CFont*>(&m_font));
    // A plain field stays black on light grey even when its alarm flag is set.
    dc->SetTextColor(m_plain ? kBlack : m_alarm ? kRed : kYellow);
    dc->SetBkMode(TRANSPARENT);
    // Centred both ways, on as many lines as the text has.
    CRect measure = client;
    dc->DrawText(m_text, &measure, DT_CENTER | DT_CALCRECT | DT_NOPREFIX);
    CRect box = client;
    // In a client area 40 high, a text 26 high gets a box from 7 to 33.
    box.top = client.top + (client.Height() - measure.Height()) / 2;
    box.bottom = box.top + measure.Height();
    if (m_plain)
        box.left += kGap;
    dc->DrawText(m_text, &box, (m_plain ? DT_LEFT : DT_CENTER) | DT_NOPREFIX);
    dc->SelectObject(old);
}

CStatusField* CFieldBar::addSizedField(double chars, double lines, const std::string& sizing,
                                       const std::string& initial)
{
    CStatusField* field = addField(chars, lines, sizing);
    // The sizing text has already fixed the width, so a shorter initial text leaves the field as
    // wide as planned.
    field->SetText(initial);
    return field;
}

CFieldBar::CFieldBar(wxWindow* parent, const char* title, int weight) : wxPanel(parent, wxID_ANY)
{
    SetName(title);
    // The toolkit's sans font at 8 points stands for the dialog font the bars were drawn with.
    const wxString face = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
    // A negative height asks for the character height, not the cell height. In whole numbers -8 *
    // 96 / 72 gives -10.
    m_font.CreateFont(-8 * 96 / 72, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face.utf8_str());
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
}

CStatusField* CFieldBar::addField(double chars, double lines, const std::string& text, bool plain)
{
    // Measure with the font the field will draw with.
    wxClientDC screen(this);
    CWxDC dc(screen);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    // Lines may be fractional: 2.5 lines of 13 pixels are cut to 32, and the gaps make the field
    // 40 high.
    const int height = static_cast<int>(lines * metrics.tmHeight) + 2 * kGap;
    auto* field = new CStatusField(m_font, text, plain);
    // The field starts one pixel wide because TextWidth needs an existing window for its device
    // context; the true size follows below.
    field->Create(this, wxID_ANY, CRect(0, 0, 1, height));
    // The wider of the two measures wins, so a chars value of 0 leaves the width to the sample
    // text alone.
    const int width =
        std::max(static_cast<int>(chars * metrics.tmAveCharWidth), field->TextWidth(text)) + 2 * kGap;
    field->SetSize(wxSize(width, height));
    field->SetMinSize(wxSize(width, height));
    GetSizer()->Add(field, 0, wxALL, kGap);
    m_fields.push_back(field);
    return field;
}

wxWindow* CFieldBar::InsertTool(std::size_t position, int menuId, const wxBitmap& picture, const char* tip)
{
    auto* tool = new wxBitmapButton(this, menuId, picture, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    tool->SetToolTip(tip);
    // A tool is its command: the click goes on as the menu item's event, up to the window.
    tool->Bind(wxEVT_BUTTON, [this, menuId](wxCommandEvent&) {
        wxCommandEvent command(wxEVT_MENU, menuId);
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    });
    // The position counts sizer items, fields and earlier tools alike. Inserting a tool leaves the
    // order in m_fields untouched.
    GetSizer()->Insert(position, tool, 0, wxALIGN_CENTER_VERTICAL | wxALL, kGap);
    GetSizer()->SetSizeHints(this);
    return tool;
}

CStatusLine::CStatusLine(wxWindow* parent) : CFieldBar(parent, "Status", 400)
{
    CStatusField* message = addField(10, 1.2, "", true);
    // The message field takes the spare width of the line; the two after it keep their measured
    // size.
    GetSizer()->GetItem(message)->SetProportion(1);
    // The sample text sets the width and is then blanked; the minimum size it gave remains.
    addField(0, 1.2, "14:22:21", true)->SetText("");
    addField(0, 1.2, "Pkt:  65535", true)->SetText("");
    GetSizer()->SetSizeHints(this);
}

CHostStatusBar::CHostStatusBar(wxWindow* parent) : CFieldBar(parent, "Host and Instrument Status", FW_BOLD)
{
    addField(58, 2.5, morvel::kHostDownText);
    addField(58, 2.5, morvel::kInstrumentUnknownText);
    GetSizer()->SetSizeHints(this);
}

void CHostStatusBar::SetTexts(const std::string& host, const std::string& instrument)
{
    HostField()->SetText(host);
    InstrumentField()->SetText(instrument);
}

void CHostStatusBar::Update(const HOST_STATUS& record)
{
    morvel::HostBarTexts texts = morvel::HostBarTextsOf(record);
    SetTexts(texts.host, texts.instrument);
}

CReadbackBar::CReadbackBar(wxWindow* parent) : CFieldBar(parent, "Readback", 500)
{
    // Two lines: the cathode stage adds its index on a second one.
    for (const morvel::ReadbackLayout& layout : morvel::kReadbackLayout)
        addSizedField(layout.width, 2, layout.sizing, layout.initial);
    GetSizer()->SetSizeHints(this);
}

void CReadbackBar::Update(const HOST_STATUS& record)
{
    // Entry i goes to field i, so these texts must keep the order of kReadbackLayout, from which
    // the constructor made the fields.
    const auto fields = morvel::ReadbackTexts(record);
    for (int i = 0; i < morvel::kReadbackFields; ++i)
        Field(i)->SetText(fields[static_cast<std::size_t>(i)].text,
                          fields[static_cast<std::size_t>(i)].alarm);
}

void CReadbackBar::Clear()
{
    // A field that has grown keeps its width when its starting text returns.
    for (int i = 0; i < morvel::kReadbackFields; ++i)
        Field(i)->SetText(morvel::kReadbackLayout[static_cast<std::size_t>(i)].initial);
}
