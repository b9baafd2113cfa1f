// InspVolumeReview.cpp -- the Volume Review pane over its manager document; the choice of result
// and the field texts live in BlotaraQuant (VolumeReview.h).
#include "quantwx/InspVolumeReview.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/VolumeReview.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/stattext.h>

// Shows the statistics of one object, the first in the manager's selection, as a column of
// captioned text fields. OnUpdate picks the object while the pane is shown, and showStatistics
// fills the fields from its result or blanks them. The pane keeps a plain pointer to the object
// between updates, so onShowWindow first checks that the manager still holds it.
IMPLEMENT_DYNCREATE(InspVolumeReview, InspectorPane)

using namespace volumereview;

const ui::DialogTemplate& InspVolumeReview::Template()
{
    constexpr int captionX = 4, captionW = 80, valueX = 88, valueW = 118, rowH = 11, firstRow = 18;
    static const std::pair<const char*, int> rows[] = {
        {"Object Name:", ObjectName},
        {"Volume:", Volume},
        {"Background:", Background},
        {"Average:", Average},
        {"Std. Dev:", StdDev},
        {"Sum:", Sum},
        {"Median:", Median},
        {"Area:", Area},
        {"Perimeter:", Perimeter},
        {"Centroid:", Centroid},
        {"Width, Height:", WidthHeight},
        {"Max. Val(pos):", MaxValue},
        {"Min. Val(pos):", MinValue},
        {"Sum Above BG:", SumAboveBg},
        {"# Pixels Above BG:", PixelsAboveBg},
    };
    static const ui::DialogTemplate tpl = [&] {
        // The height counts the fifteen rows of the table: 18 + 15 * 11 + 4 = 187. A sixteenth row
        // would lie at 183 to 192, past the bottom, unless the 15 is raised with it.
        ui::DialogTemplate t{kTemplateId, "", 212, firstRow + 15 * rowH + 4, {}};
        t.controls.push_back(
            {ui::ControlKind::Static, IDC_STATIC, "Volume Quantitation Statistics:", 4, 4, 150, 9});
        int y = firstRow;
        // The id in each row becomes the id of its value control, which is how setField and
        // fieldText find it later. Captions all share IDC_STATIC.
        for (const auto& [caption, id] : rows) {
            t.controls.push_back(
                {ui::ControlKind::StaticRight, IDC_STATIC, caption, captionX, y, captionW, 9});
            t.controls.push_back({ui::ControlKind::Static, id, "", valueX, y, valueW, 9});
            y += rowH;
        }
        return t;
    }();
    return tpl;
}

InspVolumeReview::InspVolumeReview() : InspectorPane(Template())
{
    // The Inspector's close sends its pane a close request.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        onShowWindow(event.IsShown());
        // Skip passes the event on, so other handlers of the show event still run.
        event.Skip();
    });
}

// The manager may already be gone; the pane forgets it and its object.
InspVolumeReview::~InspVolumeReview()
{
    m_currentObject = nullptr;
    m_manager = nullptr;
}

void InspVolumeReview::setField(int id, const std::string& text)
{
    if (auto* field = dynamic_cast<wxStaticText*>(GetDlgItem(id)))
        field->SetLabel(wxString::FromUTF8(text));
}

std::string InspVolumeReview::fieldText(int id) const
{
    auto* field = dynamic_cast<wxStaticText*>(GetDlgItem(id));
    // An empty result means either a blank field or an id without a text control.
    return field ? field->GetLabel().utf8_string() : std::string();
}

void InspVolumeReview::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!IsShown())
        return;
    ui::CWaitCursor wait;
    if (auto* manager = dynamic_cast<MDrawObjectMgr*>(GetDocument()))
        m_manager = manager;
    if (!m_manager) {
        if (m_currentObject) {
            m_currentObject = nullptr;
            clearStatistics();
        }
        return;
    }
    const MDrawObjectMgr::Selection selected = m_manager->getSelectedObjects();
    // With several objects selected, only the first is shown.
    m_currentObject = selected.empty() ? nullptr : selected.front();
    if (!m_currentObject) {
        clearStatistics();
        return;
    }
    setField(ObjectName, MDrawObject::makeObjectKey(m_currentObject));
    showStatistics();
}

void InspVolumeReview::showStatistics()
{
    if (!m_currentObject) {
        clearStatistics();
        return;
    }
    const std::string key = MDrawObject::makeObjectKey(m_currentObject);
    // An object that is not reviewable and one without a result end the same way: the name alone
    // is shown.
    const VBlob* blob = isReviewable(m_currentObject) ? reviewResult(*m_currentObject) : nullptr;
    if (!blob) {
        clearStatistics();
        // Written after the clearing, so the name stays whichever fields the clearing blanks.
        setField(ObjectName, key);
        return;
    }
    for (const FieldText& f : fieldTexts(*blob))
        setField(f.field, f.text);
}

void InspVolumeReview::clearStatistics()
{
    for (Field f : clearOrder())
        setField(f, "");
}

// A hidden pane is not refreshed, so the object it showed may have left the manager since.
bool InspVolumeReview::currentObjectHeld() const
{
    if (!m_currentObject || !m_manager)
        return false;
    // Only addresses are compared. The kept pointer is not followed, because its object may have
    // been destroyed.
    for (const auto& object : m_manager->getObjectList())
        if (object.get() == m_currentObject)
            return true;
    return false;
}

void InspVolumeReview::onShowWindow(bool shown)
{
    if (!shown)
        return;
    // This must come before isReviewable and showStatistics, which both use the object.
    if (!currentObjectHeld())
        m_currentObject = nullptr;
    if (!m_currentObject) {
        clearStatistics();
        return;
    }
    if (isReviewable(m_currentObject))
        setField(ObjectName, MDrawObject::makeObjectKey(m_currentObject));
    showStatistics();
}

void InspVolumeReview::OnClose()
{
    Show(false);
    // The next showing therefore starts blank, until an update picks the selected object again.
    m_currentObject = nullptr;
}
