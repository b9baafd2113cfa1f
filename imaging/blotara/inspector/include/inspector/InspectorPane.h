// InspectorPane.h -- the base of the panes the pane windows host: a form view of its document
// that keeps out of the way while a modal dialog runs and that no window touches once it is gone.
#pragma once

#include <ui/ModalState.h>
#include <ui/View.h>

class InspectorPane : public CFormView, public ui::ModalStateWindow {
    DECLARE_DYNAMIC(InspectorPane)
public:
    /// `tpl` must outlive the pane; its id is the one the pane's entry registers.
    explicit InspectorPane(const ui::DialogTemplate& tpl);
    /// Tells every pane window that the pane is going, then leaves the document.
    ~InspectorPane() override;

    void BeginModalState() override;
    void EndModalState() override;
};
