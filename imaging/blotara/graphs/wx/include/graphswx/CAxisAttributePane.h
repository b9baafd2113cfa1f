// graphswx/CAxisAttributePane.h -- the "Axis Attributes" pane: the axis font, the axis extents,
// the value readout and the axis modes of the selected graphs of a graph or histogram document.
// It shows the first selected graph pane and applies every change to all selected ones.
#pragma once

#include <inspector/InspectorPane.h>
#include <ui/LogFont.h>

#include <string>
#include <vector>

class C2DDataVect;
class C2DGraphVect;
class C2DGraphView;
class CDblRange;

class CAxisAttributePane : public InspectorPane {
    DECLARE_DYNCREATE(CAxisAttributePane)
public:
    static constexpr int kTemplateId = 1003;
    enum Control {
        IDC_FACE = 112,
        IDC_STYLE = 114,
        IDC_POINT_SIZE = 117,
        IDC_SWATCH = 119,
        IDC_FONT = 121,
        IDC_X_UNITS = 127,
        IDC_Y_UNITS = 1129,
        IDC_X_MIN = 107,
        IDC_Y_MIN = 106,
        IDC_X_MAX = 104,
        IDC_Y_MAX = 105,
        IDC_VALUE_DISPLAY = 123,
        IDC_HORIZ_LABEL = 155,
        IDC_HORIZ_AXIS = 108,
        IDC_VERT_LABEL = 156,
        IDC_VERT_AXIS = 109,
        IDC_SET = 125,
    };
    static const ui::DialogTemplate& Template();

    /// Starts with the printed-report font of the program's preferences.
    CAxisAttributePane();

    void OnInitialUpdate() override;
    /// Hints 0, 1, 4, 5, 8 and 11 show the first selected graph pane's state.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void ShowFontInfo(bool shown);
    void ShowAxisExtents(C2DGraphVect* graphDoc);
    /// Reads the four extent fields; a bad one is named in a message box and selected.
    BOOL ReadAxisExtents(CDblRange& x, CDblRange& y);

    void OnSet();
    void OnFont();
    void OnSelChangeHorizAxis();
    void OnSelChangeVertAxis();
    void OnValueDisplay();
    /// Hides the pane; the active graph view no longer counts it as shown.
    void OnClose();

    /// The text of a static, edit or group box, for tests.
    std::string controlText(int id) const;
    const CLogFont& font() const { return m_font; }

    CLogFont m_font;

private:
    C2DDataVect* dataDoc() const;
    /// The document's graph panes whose selection flag is set, in pane order.
    std::vector<C2DGraphView*> selectedPanes() const;
    void setText(int id, const std::string& text);
    void fillModes(int listId, int labelId, int count, int current, const std::vector<std::string>& names);
};
