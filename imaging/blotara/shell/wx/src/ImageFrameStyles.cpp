// ImageFrameStyles.cpp -- the font and the pen of the selected objects. Side by side, objects
// made in the overlay display (names in parentheses) are left alone, and the user is told once.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"

#include <drawobj/MDrawObjectExt.h>
#include <drawobj/MDrawObjectMgrExt.h>
#include <drawobj/MText.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CPenStyleDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/FontDialog.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

namespace {

// Applies a font or a pen chosen in a dialog to the objects selected in the active image view.
// Both commands take their manager from styleTarget, start the dialog from the first selected
// object and give two flags to finishStyleChange, which shows the notice and marks the manager as
// changed. Side by side, the font is set object by object; in other arrangements the manager's
// setLabelFont takes it whole. bindStyleCommands ties both handlers to their menu ids.
int styleId(int command)
{
    return ui::wxIdOf(command);
}

// Invalidates the rectangle the object reports at the moment of the call, so a change of its
// extent needs one call before and one after.
void repaint(MDrawObjectMgr& manager, MDrawObject& object)
{
    CRect area;
    object.getInvalidRect(area);
    manager.invalidateRect(area);
}

// A label or text font differs from `font`.
bool differs(MText& text, const CLogFont& font)
{
    // A text with no font of its own counts as different, so it still receives the chosen one.
    const CLogFont* current = text.getFont();
    return current == nullptr || *current != font;
}

} // namespace

// Null tells both commands to do nothing.
MDrawObjectMgr* CBlotaraImageMDI::styleTarget() const
{
    CBlotaraImageView* view = ActiveImageView();
    MDrawObjectMgr* manager = view ? view->GetActiveObjectManager() : nullptr;
    if (manager == nullptr)
        return nullptr;
    // In layouts 3 to 8 this kind of manager is accepted only while the active document has its
    // DOMgrDoc; layout 2 or 9 skips the test.
    if (dynamic_cast<BLOTARA41MDrawObjectMgr*>(manager) && m_nChannelLayout >= 3 && m_nChannelLayout <= 8) {
        auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
        if (doc == nullptr || doc->GetDOMgrDoc() == nullptr)
            return nullptr;
    }
    return manager;
}

void CBlotaraImageMDI::OnSetFont()
{
    ui::CWaitCursor wait;
    MDrawObjectMgr* manager = styleTarget();
    if (manager == nullptr)
        return;
    const MDrawObjectMgr::Selection selection = manager->getSelectedObjects();
    if (selection.empty()) {
        if (CView* view = GetActiveView())
            view->SetFocus();
        return;
    }
    CLogFont font;
    // The name label speaks for a labelled object. A first object of neither kind, or one without
    // a font, leaves the dialog on a default CLogFont.
    if (auto* labelled = dynamic_cast<MDrawObjectExt*>(selection.front())) {
        if (const CLogFont* first = labelled->getNameLabel()->getFont())
            font = *first;
    } else if (auto* text = dynamic_cast<MText*>(selection.front())) {
        if (const CLogFont* own = text->getFont())
            font = *own;
    }
    if (!font.bEdit(nullptr, CF_SCREENFONTS | CF_EFFECTS))
        return;
    // The overlay test, the comparison and finishStyleChange below are for side by side only.
    if (m_nArrangement != blotara::kArrangementSideBySide) {
        manager->setLabelFont(font);
        return;
    }
    if (dynamic_cast<MDrawObjectMgrExt*>(manager) == nullptr)
        return;
    bool overlayNoted = false;
    bool changed = false;
    for (MDrawObject* object : selection) {
        // Tested before the object's kind, so an overlay object raises the notice even if it has
        // no text to change.
        if (blotara::IsOverlayObjectName(object->getName())) {
            overlayNoted = true;
            continue;
        }
        if (auto* labelled = dynamic_cast<MDrawObjectExt*>(object)) {
            // One differing label is enough: if only the comment label differs, both labels are
            // set again.
            if (!differs(*labelled->getNameLabel(), font) && !differs(*labelled->getCommentLabel(), font))
                continue;
            // The first call covers the text at its old size, the second at its new one; without
            // the first, a smaller font could leave old pixels behind.
            repaint(*manager, *object);
            labelled->getNameLabel()->setFont(&font);
            labelled->getCommentLabel()->setFont(&font);
            repaint(*manager, *object);
            changed = true;
        } else if (auto* text = dynamic_cast<MText*>(object)) {
            if (!differs(*text, font))
                continue;
            repaint(*manager, *object);
            text->setFont(&font);
            repaint(*manager, *object);
            changed = true;
        }
    }
    finishStyleChange(*manager, overlayNoted, changed);
}

void CBlotaraImageMDI::OnPenStyle()
{
    ui::CWaitCursor wait;
    MDrawObjectMgr* manager = styleTarget();
    if (manager == nullptr)
        return;
    const MDrawObjectMgr::Selection selection = manager->getSelectedObjects();
    if (selection.empty())
        return;
    CPenStyleDlg dialog(this);
    dialog.penSize = 1;
    // Black when the first object has no pen of its own to start from.
    dialog.penColor = RGB(0, 0, 0);
    if (auto* first = dynamic_cast<MDrawObjectExt*>(selection.front())) {
        dialog.penSize = first->getPenSize();
        dialog.penColor = first->getPenColor();
    }
    if (dialog.DoModal() == IDCANCEL)
        return;
    if (dynamic_cast<MDrawObjectMgrExt*>(manager) == nullptr)
        return;
    bool overlayNoted = false;
    bool changed = false;
    for (MDrawObject* object : selection) {
        // This loop runs in every arrangement, unlike the font's, so the arrangement is tested
        // along with the name.
        if (m_nArrangement == blotara::kArrangementSideBySide &&
            blotara::IsOverlayObjectName(object->getName())) {
            overlayNoted = true;
            continue;
        }
        // Skipped only when both size and colour match; going from size 1 black to size 2 black
        // runs both setters.
        if (object->getPenSize() == dialog.penSize && object->getPenColor() == dialog.penColor)
            continue;
        object->setPenSize(dialog.penSize);
        object->setPenColor(dialog.penColor);
        repaint(*manager, *object);
        changed = true;
    }
    finishStyleChange(*manager, overlayNoted, changed);
}

// The flags are independent: one overlay object and one changed object give both the notice and
// the modified mark, while a selection that already has the style gives neither.
void CBlotaraImageMDI::finishStyleChange(MDrawObjectMgr& manager, bool overlayNoted, bool changed)
{
    if (overlayNoted)
        AfxMessageBox(kOverlayObjectsRefused, MB_ICONEXCLAMATION);
    if (changed) {
        manager.setModified(1);
        manager.setRedraw(TRUE);
    }
}

void CBlotaraImageMDI::bindStyleCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnSetFont(); }, styleId(ID_SET_FONT));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPenStyle(); }, styleId(ID_PEN_STYLE));
}
