// quantwx/InspVolumeReview.h -- the "Volume Review" pane: the quantitation statistics of the first
// selected object of its manager. It only shows; it edits nothing.
#pragma once

#include <inspector/InspectorPane.h>

class MDrawObject;
class MDrawObjectMgr;

class InspVolumeReview : public InspectorPane {
    DECLARE_DYNCREATE(InspVolumeReview)
public:
    static constexpr int kTemplateId = 140;
    static const ui::DialogTemplate& Template();

    InspVolumeReview();
    ~InspVolumeReview() override;

    /// While visible: the manager document's first selected object is shown (its key and, when it
    /// has a result, its statistics); without a manager the fields are cleared.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// Writes the current object's statistics, or only its key when it has no result to show.
    void showStatistics();
    /// Empties every value field.
    void clearStatistics();
    /// Hides the pane and forgets its object.
    void OnClose();

    MDrawObject* currentObject() const { return m_currentObject; }
    /// The text of value field `id` (volumereview::Field).
    std::string fieldText(int id) const;

private:
    void setField(int id, const std::string& text);
    void onShowWindow(bool shown);
    bool currentObjectHeld() const;

    MDrawObject* m_currentObject = nullptr;
    MDrawObjectMgr* m_manager = nullptr;
};
