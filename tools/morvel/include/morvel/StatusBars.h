// StatusBars.h -- the host status bar and the readback bar: yellow-on-black text fields that show
// the scan controller's state from every host status record.
#pragma once

#include <hoststate/ZQStatus.h>
#include <ui/Gdi.h>
#include <ui/View.h>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <cstddef>
#include <string>
#include <vector>

/// One sunken field: its text centred, yellow on black, or red when it tells of a fault.
class CStatusField : public CView {
public:
    CStatusField(const CFont& font, std::string text, bool plain = false);
    void SetText(const std::string& text, bool alarm = false);
    const std::string& GetText() const { return m_text; }
    bool IsAlarm() const { return m_alarm; }
    /// The width the text takes in the field's font.
    int TextWidth(const std::string& text);

protected:
    void OnDraw(CDC* dc) override;

private:
    const CFont& m_font;
    std::string m_text;
    bool m_alarm = false;
    bool m_plain; ///< black on the window colour, left-aligned: the status line's panes
};

/// A bar of fields, laid out left to right with a gap between them.
class CFieldBar : public wxPanel {
public:
    CFieldBar(wxWindow* parent, const char* title, int weight);
    CStatusField* Field(int i) const { return m_fields[static_cast<std::size_t>(i)]; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    /// A tool among the bar's windows, before the one at `position`: a click is the menu command
    /// `menuId`, which reaches the window's command handler and whose rule enables the tool.
    wxWindow* InsertTool(std::size_t position, int menuId, const wxBitmap& picture, const char* tip);

protected:
    /// A field `chars` average character widths wide and `lines` text lines tall.
    CStatusField* addField(double chars, double lines, const std::string& text, bool plain = false);
    /// As addField, sized by `sizing`, then showing `initial`.
    CStatusField* addSizedField(double chars, double lines, const std::string& sizing,
                                const std::string& initial);

    CFont m_font;

private:
    std::vector<CStatusField*> m_fields;
};

/// The status line at the foot of the window: a message pane that takes the rest of the width, the
/// time of the last host record and the number of the last scan packet.
class CStatusLine : public CFieldBar {
public:
    explicit CStatusLine(wxWindow* parent);
    void SetPaneText(int pane, const std::string& text) { Field(pane)->SetText(text); }
    std::string GetPaneText(int pane) const { return Field(pane)->GetText(); }
};

/// "Host and Instrument Status": the host text and the instrument text.
class CHostStatusBar : public CFieldBar {
public:
    explicit CHostStatusBar(wxWindow* parent);
    void SetTexts(const std::string& host, const std::string& instrument);
    /// The host text (offset 60) and the instrument text (offset 0) of a record.
    void Update(const HOST_STATUS& record);
    CStatusField* HostField() const { return Field(0); }
    CStatusField* InstrumentField() const { return Field(1); }
};

/// "Readback": twelve instrument readbacks.
class CReadbackBar : public CFieldBar {
public:
    explicit CReadbackBar(wxWindow* parent);
    void Update(const HOST_STATUS& record);
    /// Back to the texts shown before any record came: nothing stale stays up once the scan
    /// controller is down.
    void Clear();
};
